# The project's own libraries and the two plug-ins.

set(VORLAN_COMPANY "Vorlan")
set(VORLAN_WEBSITE "https://vorlan.example")
set(VORLAN_EMAIL "support@vorlan.example")
set(VORLAN_HOST_PARAMETERS 192)   # what the host sees: 128 program parameters and 64 sequencer steps

function(vorlan_warnings target)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
endfunction()

# Synth data model: records, banks, codecs and texts. Needs only juce_core of JUCE.
function(vorlan_add_model_library)
    file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/model/*.cpp")
    add_library(vorlan_model STATIC ${sources})
    target_include_directories(vorlan_model PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(vorlan_model PUBLIC vorlan_juce vorlan_resources)
    vorlan_warnings(vorlan_model)
endfunction()

# Everything above the model: core, widgets, pages and window. Built twice, once with the MIDI
# synchronisation feature (full build) and once without it (control build).
function(vorlan_add_app_library name midiSync)
    set(dirs core widgets pages window)
    if(NOT midiSync)
        list(APPEND dirs control)
    endif()
    set(sources)
    foreach(dir IN LISTS dirs)
        file(GLOB dirSources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
        list(APPEND sources ${dirSources})
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_definitions(${name} PUBLIC VORLAN_MIDI_SYNC=${midiSync})
    target_link_libraries(${name} PUBLIC vorlan_model vorlan_juce)
    vorlan_warnings(${name})
endfunction()

function(vorlan_add_plugin target productName pluginCode auPrefix appLibrary)
    set(formats VST3 Standalone)
    if(APPLE)
        list(APPEND formats AU)
    elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        list(APPEND formats LV2)
    endif()

    string(TOLOWER "${target}" uriName)
    set(lv2Uri "${VORLAN_WEBSITE}/plugins/${uriName}")

    juce_add_plugin(${target}
        PRODUCT_NAME "${productName}"
        COMPANY_NAME "${VORLAN_COMPANY}"
        COMPANY_WEBSITE "${VORLAN_WEBSITE}"
        COMPANY_EMAIL "${VORLAN_EMAIL}"
        BUNDLE_ID "example.vorlan.${target}"
        PLUGIN_MANUFACTURER_CODE Vrln
        PLUGIN_CODE ${pluginCode}
        AU_EXPORT_PREFIX ${auPrefix}
        LV2URI "${lv2Uri}"
        IS_SYNTH TRUE
        NEEDS_MIDI_INPUT TRUE
        NEEDS_MIDI_OUTPUT TRUE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS TRUE
        VST3_CATEGORIES Instrument Tools
        COPY_PLUGIN_AFTER_BUILD FALSE
        FORMATS ${formats})

    target_compile_definitions(${target} PUBLIC
        JUCE_VST3_CAN_REPLACE_VST2=0
        # Debian's JUCE reads the LV2 URI from this definition only.
        JucePlugin_LV2URI="${lv2Uri}")
    target_link_libraries(${target} PRIVATE ${appLibrary})
    vorlan_warnings(${target})

    if(TARGET ${target}_LV2)
        add_custom_command(TARGET ${target}_LV2 POST_BUILD
            COMMAND "${CMAKE_COMMAND}" -DTTL=$<TARGET_FILE_DIR:${target}_LV2>/dsp.ttl -DPARAMETERS=${VORLAN_HOST_PARAMETERS}
                    -P "${PROJECT_SOURCE_DIR}/cmake/LV2EventRoom.cmake"
            VERBATIM)
    endif()
endfunction()
