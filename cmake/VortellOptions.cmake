# Project-wide compile options shared by the plug-in, the tests and the benchmarks.
add_library(vortell_options INTERFACE)
target_link_libraries(vortell_options INTERFACE juce::juce_recommended_warning_flags)

if(VORTELL_SANITIZE)
    target_compile_options(vortell_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                     -fno-sanitize-recover=undefined)
    target_link_options(vortell_options INTERFACE -fsanitize=address,undefined)
endif()
