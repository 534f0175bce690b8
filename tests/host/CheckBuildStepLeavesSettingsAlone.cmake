# cmake -DHELPER=<juce_lv2_helper> -DPLUGIN=<LV2 library> -DSCRATCH=<folder> -P CheckBuildStepLeavesSettingsAlone.cmake
# Runs the LV2 build step on a copy of the plug-in for a builder whose settings folder holds a
# short settings file and a bank file of the wrong size, which any start-up and shut-down would
# rewrite and move aside. The step must write its manifests and leave that folder as it was.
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
file(REMOVE_RECURSE "${SCRATCH}")
