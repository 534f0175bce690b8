# cmake -DGENERATOR=<program> -DOUTPUT=<scratch folder> -DEXPECTED=<resources/data> -P CheckFactoryContent.cmake
# Runs the generator and fails unless every file it writes equals the committed one byte for byte.
file(REMOVE_RECURSE "${OUTPUT}")
execute_process(COMMAND "${GENERATOR}" "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the generator failed: ${result}")
endif()

file(GLOB made RELATIVE "${OUTPUT}" "${OUTPUT}/*")
if(NOT made)
    message(FATAL_ERROR "the generator wrote nothing")
endif()

foreach(name IN LISTS made)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}/${name}" "${EXPECTED}/${name}"
                    RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "${name} differs from the committed file")
    endif()
endforeach()
file(REMOVE_RECURSE "${OUTPUT}")
