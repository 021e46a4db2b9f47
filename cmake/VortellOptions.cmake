# Project-wide compile options shared by the plug-in, the tests and the benchmarks. The plug-in's
# shared library links them publicly, so they also reach the JUCE module code compiled into it.
add_library(vortell_options INTERFACE)
target_link_libraries(vortell_options INTERFACE juce::juce_recommended_warning_flags)

if(VORTELL_SANITIZE AND VORTELL_SANITIZE_THREAD)
    message(FATAL_ERROR "VORTELL_SANITIZE and VORTELL_SANITIZE_THREAD cannot be combined")
endif()

if(VORTELL_SANITIZE)
    target_compile_options(vortell_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                     -fno-sanitize-recover=undefined)
    target_link_options(vortell_options INTERFACE -fsanitize=address,undefined)
    # Long-running tests do less work under a sanitizer's slowdown.
    target_compile_definitions(vortell_options INTERFACE VORTELL_SANITIZED_BUILD=1)
endif()

if(VORTELL_SANITIZE_THREAD)
    target_compile_options(vortell_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(vortell_options INTERFACE -fsanitize=thread)
    target_compile_definitions(vortell_options INTERFACE VORTELL_SANITIZED_BUILD=1)
endif()

if(VORTELL_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VORTELL_BUILD_FUZZERS needs clang (-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    # Coverage feedback for the fuzzers must cover the library they drive, not only their own code,
    # but not where it only costs time (the ignore list says where and why). JUCE keeps its edge
    # coverage, which steers inputs through its XML parser, without the comparison tracing: the
    # tokens that would find are in the fuzzers' dictionaries.
    configure_file(${CMAKE_SOURCE_DIR}/tests/fuzz/coverage-ignorelist.txt.in
                   ${CMAKE_BINARY_DIR}/coverage-ignorelist.txt @ONLY)
    target_compile_options(vortell_options INTERFACE -fsanitize=fuzzer-no-link
        -fsanitize-coverage-ignorelist=${CMAKE_BINARY_DIR}/coverage-ignorelist.txt)
    file(GLOB juce_module_units "${JUCE_MODULES_DIR}/*/*.cpp")
    set_property(SOURCE ${juce_module_units} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize-coverage=trace-cmp)
endif()
