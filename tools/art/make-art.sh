#!/usr/bin/env bash
# Redraws every interface image into resources/ with the art generator, and writes
# build-art/bg-overlay.png: the background with the window's child bounds marked.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${VORTELL_ART_BUILD:-$root/build-art}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORTELL_BUILD_TESTS=ON \
      -DVORTELL_BUILD_PLUGIN_FORMATS=OFF > /dev/null
cmake --build "$build" --target vortell_art -j "${VORTELL_JOBS:-3}"
"$build/tools/art/vortell_art" "$root/resources" --overlay "$build/bg-overlay.png"
