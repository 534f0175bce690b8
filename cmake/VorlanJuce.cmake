# JUCE's modules, compiled once into one static library that both plug-ins, the tests and the tools
# link. Every configuration flag is public so that all code that sees the JUCE headers agrees on it.

add_library(vorlan_juce STATIC)

target_link_libraries(vorlan_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_devices
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # Debian's JUCE drops libpng/libjpeg from the link line unless they come with the library.
    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_link_libraries(vorlan_juce PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
endif()

target_compile_definitions(vorlan_juce
    PUBLIC
        JUCER_ENABLE_GPL_MODE=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        # Parameter identifiers are the indices; hashed ids of "10" to "99" collide with the VST3
        # wrapper's MIDI controller stand-ins, which follow the legacy parameters.
        JUCE_FORCE_USE_LEGACY_PARAM_IDS=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_PLUGINHOST_AU=0
        JUCE_PLUGINHOST_LADSPA=0
    INTERFACE
        $<TARGET_PROPERTY:vorlan_juce,COMPILE_DEFINITIONS>)

target_include_directories(vorlan_juce
    INTERFACE $<TARGET_PROPERTY:vorlan_juce,INCLUDE_DIRECTORIES>)

set_target_properties(vorlan_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
