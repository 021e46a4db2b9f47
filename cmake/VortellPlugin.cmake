# The VORTELL plug-in: one juce_add_plugin target whose shared code is the static
# library `Vortell`, linked by the tests and benchmarks.
set(VORTELL_FORMATS VST3 LV2 Standalone)
if(APPLE)
    list(APPEND VORTELL_FORMATS AU)
endif()

set(VORTELL_LV2_URI "https://halvorn.example/plugins/vortell")
# The one place of the host-visible name; the code reads it as JucePlugin_Name.
set(VORTELL_PLUGIN_NAME "VORTELL Instrument - MultiOut")

juce_add_plugin(Vortell
    PRODUCT_NAME "VORTELL"
    PLUGIN_NAME "${VORTELL_PLUGIN_NAME}"
    COMPANY_NAME "Halvorn"
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE Hlvn
    PLUGIN_CODE Vrtl
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    NEEDS_CURL TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    LV2URI "${VORTELL_LV2_URI}"
    VST3_CATEGORIES Instrument Fx
    FORMATS ${VORTELL_FORMATS})

# Sources are collected per folder so that new files need no edit here.
file(GLOB_RECURSE VORTELL_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/params/*.cpp
    ${CMAKE_SOURCE_DIR}/state/*.cpp
    ${CMAKE_SOURCE_DIR}/dsp/*.cpp
    ${CMAKE_SOURCE_DIR}/fx/*.cpp
    ${CMAKE_SOURCE_DIR}/plugin/*.cpp
    ${CMAKE_SOURCE_DIR}/entry/*.cpp
    ${CMAKE_SOURCE_DIR}/ui/*.cpp)
target_sources(Vortell PRIVATE ${VORTELL_SOURCES})
vortell_precompile_headers(Vortell)
target_include_directories(Vortell PUBLIC ${CMAKE_SOURCE_DIR})

target_compile_definitions(Vortell
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JucePlugin_LV2URI="${VORTELL_LV2_URI}"
        VORTELL_UPDATE_SERVER_URL="${VORTELL_UPDATE_SERVER_URL}")

# The maker's web pages, opened from the interface; each empty by default.
target_compile_definitions(Vortell
    PUBLIC
        VORTELL_HOME_PAGE_URL="${VORTELL_HOME_PAGE_URL}"
        VORTELL_MANUALS_PAGE_URL="${VORTELL_MANUALS_PAGE_URL}"
        VORTELL_PRODUCT_PAGE_URL="${VORTELL_PRODUCT_PAGE_URL}")

target_link_libraries(Vortell
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
    PUBLIC
        VortellAssets
        vortell_options
        juce::juce_recommended_config_flags)

# Sanitizer and fuzzer trees only need the shared code: the format targets stay defined (so the
# shared code is compiled exactly as for the formats) but are not part of the default build.
if(NOT VORTELL_BUILD_PLUGIN_FORMATS)
    foreach(format IN LISTS VORTELL_FORMATS)
        if(TARGET Vortell_${format})
            set_target_properties(Vortell_${format} PROPERTIES EXCLUDE_FROM_ALL TRUE)
        endif()
    endforeach()
    if(TARGET juce_lv2_helper)
        set_target_properties(juce_lv2_helper PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endif()
endif()

# What every other target built on the shared code needs (tests, fuzzers, benchmarks): JUCE's
# modules are private to `Vortell`, so its own include directories and compile definitions
# (the JucePlugin_ macros among them) are handed on here, once.
add_library(vortell_shared INTERFACE)
target_include_directories(vortell_shared INTERFACE $<TARGET_PROPERTY:Vortell,INCLUDE_DIRECTORIES>)
target_compile_definitions(vortell_shared INTERFACE $<TARGET_PROPERTY:Vortell,COMPILE_DEFINITIONS>)
target_link_libraries(vortell_shared INTERFACE Vortell vortell_options)
