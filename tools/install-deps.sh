#!/usr/bin/env bash
# Installs every package the build and the tests need, from Debian's archive.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
packages=(
    build-essential cmake pkg-config git
    juce-modules-source
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev libasound2-dev libgtk-3-dev
    libgtest-dev googletest libbenchmark-dev libaubio-dev
    fonts-dejavu-core fonts-dejavu-extra
    xvfb xauth openbox xdotool x11-apps wmctrl
    clang libclang-rt-14-dev llvm-14
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
