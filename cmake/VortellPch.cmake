# Most of each file's compile time is JUCE's module headers (about 6 s of 7): with clang (the
# sanitizer trees) every target built from our own sources parses them once, into a precompiled
# header, which halves the time per file. GCC's precompiled header of the same headers is over
# 250 MB and costs about as much to load as it saves, so GCC builds go without.
set(VORTELL_PCH_HEADERS <juce_audio_processors/juce_audio_processors.h>
    <algorithm> <array> <atomic> <cmath> <functional> <memory> <vector>)

# JUCE's own module sources configure the modules before including them, so they never take it.
file(GLOB vortell_juce_module_sources ${JUCE_MODULES_DIR}/*/*.cpp)
set_source_files_properties(${vortell_juce_module_sources} DIRECTORY ${CMAKE_SOURCE_DIR}
                            PROPERTIES SKIP_PRECOMPILE_HEADERS ON)

# Gives `target` the precompiled header, with GoogleTest's header too for test executables.
function(vortell_precompile_headers target)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        return()
    endif()
    set(options WITH_GTEST)
    cmake_parse_arguments(PCH "${options}" "" "" ${ARGN})
    set(headers ${VORTELL_PCH_HEADERS})
    if(PCH_WITH_GTEST)
        list(APPEND headers <gtest/gtest.h>)
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
