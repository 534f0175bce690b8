# cmake -DHELPER=<juce_lv2_helper> -DPLUGIN=<LV2 library> -DEVENT_ROOM=<LV2EventRoom.cmake>
#       -DPARAMETERS=<number of host parameters> -DSCRATCH=<folder> -P CheckLV2BuildStep.cmake
# Runs the LV2 build step on a copy of the plug-in for a builder whose settings folder holds a
# short settings file and a bank file of the wrong size, which any start-up and shut-down would
# rewrite and move aside. The step must write its manifests and leave that folder as it was.
# Then the event-room step runs on the manifest the helper wrote, and on it written in other forms.
file(REMOVE_RECURSE "${SCRATCH}")
set(prefs "${SCRATCH}/home/.config/VorlanPrefs")
file(MAKE_DIRECTORY "${prefs}" "${SCRATCH}/lv2")
file(WRITE "${prefs}/rudiruzove.dat" "^|2.3.0|^^|5|^^|7|^")
file(WRITE "${prefs}/dataevl.evl" "short")
file(GLOB before RELATIVE "${prefs}" "${prefs}/*" "${prefs}/.*")

get_filename_component(name "${PLUGIN}" NAME)
file(COPY "${PLUGIN}" DESTINATION "${SCRATCH}/lv2")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "HOME=${SCRATCH}/home" "${HELPER}" "${SCRATCH}/lv2/${name}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS "${SCRATCH}/lv2/manifest.ttl")
    message(FATAL_ERROR "the build step failed: ${result}")
endif()

file(GLOB after RELATIVE "${prefs}" "${prefs}/*" "${prefs}/.*")
file(READ "${prefs}/rudiruzove.dat" settings)
file(READ "${prefs}/dataevl.evl" banks)
if(NOT before STREQUAL after OR NOT settings STREQUAL "^|2.3.0|^^|5|^^|7|^" OR NOT banks STREQUAL "short")
    message(FATAL_ERROR "the build step touched the settings folder: ${before} -> ${after}")
endif()

# Each form of the helper's port size that Turtle allows is raised on both event ports; a manifest
# without both sizes as plain numbers stops the step.
math(EXPR room "${PARAMETERS} * 72 + 8192")
file(READ "${SCRATCH}/lv2/dsp.ttl" asIs)
string(REGEX MATCH "rsz:minimumSize ([0-9]+) ;" size "${asIs}")
if(NOT size)
    message(FATAL_ERROR "the helper wrote no event port size in the form this check knows")
endif()
set(n "${CMAKE_MATCH_1}")
string(REPLACE "${size}" "rsz:minimumSize ${n};" noSpace "${asIs}")
string(REPLACE "${size}" "rsz:minimumSize ${n}\n\t\t;" lineBreak "${asIs}")
string(REPLACE "${size}" "rsz:minimumSize  ${n} ;" twoSpacesBefore "${asIs}")
string(REPLACE "${size}" "rsz:minimumSize ${n}  ;" twoSpacesAfter "${asIs}")
string(REPLACE "${size}" "rsz:minimumSize \"${n}\" ;" quoted "${asIs}")
string(REPLACE "${size}" "" noSizes "${asIs}")
string(FIND "${asIs}" "${size}" last REVERSE)
string(LENGTH "${size}" length)
math(EXPR rest "${last} + ${length}")
string(SUBSTRING "${asIs}" 0 ${last} head)
string(SUBSTRING "${asIs}" ${rest} -1 tail)
set(oneSize "${head}${tail}")

foreach(form asIs noSpace lineBreak twoSpacesBefore twoSpacesAfter quoted noSizes oneSize)
    file(WRITE "${SCRATCH}/${form}.ttl" "${${form}}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -DTTL=${SCRATCH}/${form}.ttl -DPARAMETERS=${PARAMETERS}
                            -P "${EVENT_ROOM}"
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    file(READ "${SCRATCH}/${form}.ttl" raised)
    string(REGEX MATCHALL "rsz:minimumSize[ \t\r\n]+[0-9]+" sizes "${raised}")

    if(form MATCHES "^(quoted|noSizes|oneSize)$")
        if(result EQUAL 0)
            message(FATAL_ERROR "the event-room step let ${form} pass: ${sizes}")
        endif()
    elseif(NOT result EQUAL 0 OR NOT sizes STREQUAL "rsz:minimumSize ${room};rsz:minimumSize ${room}")
        message(FATAL_ERROR "the event-room step left ${form} at ${sizes} (${result})")
    endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH}")
