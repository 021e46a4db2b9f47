#!/usr/bin/env bash
# Sets up a fresh Debian machine and proves the build:
#   1. Release build of everything (all plug-in formats), whole test suite incl. the host test;
#   2. the whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer (clang), then every
#      input of the committed fuzzing corpora replayed, then each libFuzzer target for
#      VORTELL_FUZZ_SECONDS (default 60) from its corpus;
#   3. the threading tests (gtest suites named *Threads, ctest label "threads") under ThreadSanitizer.
# Sanitizer trees build only the shared code and the tests. Any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
./tools/install-deps.sh

# Tests and the LV2 build step construct the plug-in: they get a throw-away home folder.
test_home="$(mktemp -d)"
trap 'rm -rf "$test_home"' EXIT
export HOME="$test_home"
# Temporary files of the tests stay apart from anything else running on the machine.
export TMPDIR="$test_home/tmp"
mkdir -p "$TMPDIR"
jobs="$(nproc)"
fuzz_seconds="${VORTELL_FUZZ_SECONDS:-60}"
start=$SECONDS
stage() { echo "=== $1 (at $((SECONDS - start)) s)"; }
# One X server for each test stage, shared by its parallel tests. Without -noreset it resets
# whenever its last client disconnects, and a test connecting just then loses its connection
# (a failed XOpenDisplay, or a SIGPIPE on its next write).
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")

stage "Release build"
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=Release -DVORTELL_BUILD_TESTS=ON
cmake --build build-tests -j"$jobs"
stage "Release tests"
(cd build-tests && "${xvfb[@]}" ctest --output-on-failure -j"$jobs")

# -O1 with line tables: readable reports at a fraction of a debug build's run time.
sanitizer_tree=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
                "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
                -DVORTELL_BUILD_TESTS=ON -DVORTELL_BUILD_PLUGIN_FORMATS=OFF)
supp="$root/tools/sanitizers"
export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14 TSAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"

stage "AddressSanitizer + UndefinedBehaviorSanitizer build (tests and fuzzers)"
cmake -S . -B build-asan "${sanitizer_tree[@]}" -DVORTELL_SANITIZE=ON -DVORTELL_BUILD_FUZZERS=ON
cmake --build build-asan -j"$jobs"
stage "AddressSanitizer + UndefinedBehaviorSanitizer tests"
(cd build-asan && "${xvfb[@]}" ctest --output-on-failure -j"$jobs")

fuzz_names=(project_state settings preset preset_names)
stage "Fuzzers: every committed corpus input replayed"
# Each committed input is a regression test. The state target also runs each one a second time
# after another, which proves that its inputs stay independent.
for name in "${fuzz_names[@]}"; do
    log="build-asan/fuzz/replay-$name.txt"
    mkdir -p build-asan/fuzz
    if ! VORTELL_FUZZ_CHECK_RESET=1 build-asan/tests/fuzz/vortell_fuzz_"$name" tests/fuzz/corpus/"$name"/* \
        > "$log" 2>&1; then
        echo "a committed $name input fails:"
        tail -n 60 "$log"
        exit 1
    fi
    echo "$name: $(grep -c '^Executed ' "$log") inputs replayed"
done

stage "Fuzzers, ${fuzz_seconds} s each, in parallel"
# Each fuzzer grows a scratch copy of its corpus; a crashing input is kept in build-asan/fuzz/<name>/.
# -detect_leaks=0 stops libFuzzer re-running an input to look for leaks whenever JUCE's string pool
# grows (most inputs with a new name); LeakSanitizer still checks each run at its end, as it does
# every replayed input above.
fuzz_pids=()
for name in "${fuzz_names[@]}"; do
    work="build-asan/fuzz/$name"
    rm -rf "$work" && mkdir -p "$work/corpus"
    cp tests/fuzz/corpus/"$name"/* "$work/corpus/"
    build-asan/tests/fuzz/vortell_fuzz_"$name" "$work/corpus" -dict=tests/fuzz/"$name".dict \
        -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=4096 -detect_leaks=0 -print_final_stats=1 \
        -artifact_prefix="$work/" > "$work/log.txt" 2>&1 &
    fuzz_pids+=("$!")
done
fuzz_failed=0
for i in "${!fuzz_pids[@]}"; do
    name="${fuzz_names[$i]}"
    if ! wait "${fuzz_pids[$i]}"; then
        echo "fuzzer $name found a fault:"
        tail -n 60 "build-asan/fuzz/$name/log.txt"
        fuzz_failed=1
    else
        grep -E "stat::number_of_executed_units|stat::average_exec_per_sec" "build-asan/fuzz/$name/log.txt" \
            | sed "s/^/$name: /" || true
    fi
done
[ "$fuzz_failed" -eq 0 ]

stage "ThreadSanitizer build (threading tests only)"
cmake -S . -B build-tsan "${sanitizer_tree[@]}" -DVORTELL_SANITIZE_THREAD=ON
cmake --build build-tsan -j"$jobs"
stage "ThreadSanitizer tests"
# One group at a time: the timing-sensitive threading tests get the machine to themselves.
(cd build-tsan && "${xvfb[@]}" ctest --output-on-failure -j1 -L threads)
stage "All stages passed"
