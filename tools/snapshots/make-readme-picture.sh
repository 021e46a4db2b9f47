#!/usr/bin/env bash
# Renders the window from the current code with the snapshot tool and writes the README's picture,
# docs/vortell-window.png (1x). Builds the tool into build-fast/ (the `tests` preset's folder) unless
# VORTELL_SNAPSHOT_BUILD names another build folder; needs a display or xvfb-run.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${VORTELL_SNAPSHOT_BUILD:-$root/build-fast}"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORTELL_BUILD_TESTS=ON \
          -DVORTELL_BUILD_PLUGIN_FORMATS=OFF > /dev/null
fi
cmake --build "$build" --target vortell_snapshots -j "${VORTELL_JOBS:-3}"

pictures="$(mktemp -d)"
trap 'rm -rf "$pictures"' EXIT
tool="$build/tools/snapshots/vortell_snapshots"
if [ -n "${DISPLAY:-}" ]; then "$tool" "$pictures"; else xvfb-run -a "$tool" "$pictures"; fi

mkdir -p "$root/docs"
cp "$pictures/readme/vortell-window@1x.png" "$root/docs/vortell-window.png"
echo "wrote $root/docs/vortell-window.png"
