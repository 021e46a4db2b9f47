#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds VORTELL (Release), installs the VST3 and LV2 bundles
# into the user's plug-in folders and starts the Standalone app when a display is present.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVORTELL_BUILD_TESTS=OFF
# The LV2 step loads the plug-in at build time: keep it away from the real home folder.
build_home="$(mktemp -d)"
HOME="$build_home" cmake --build build-release -j"$(nproc)"
rm -rf "$build_home"

artefacts=build-release/Vortell_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/VORTELL.vst3" "$HOME/.lv2/VORTELL.lv2"
cp -R "$artefacts/VST3/VORTELL.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/VORTELL.lv2" "$HOME/.lv2/"
echo "Installed $HOME/.vst3/VORTELL.vst3 and $HOME/.lv2/VORTELL.lv2"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    "$artefacts/Standalone/VORTELL" &
    echo "Started the Standalone app."
fi
