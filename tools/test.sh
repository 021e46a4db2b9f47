#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything with the tests and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
# Tests and the LV2 build step construct the plug-in: they get a throw-away home folder.
test_home="$(mktemp -d)"
trap 'rm -rf "$test_home"' EXIT
export HOME="$test_home"
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=Release -DVORTELL_BUILD_TESTS=ON
cmake --build build-tests -j"$(nproc)"
cd build-tests
xvfb-run -a ctest --output-on-failure -j"$(nproc)"
