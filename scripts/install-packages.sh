#!/usr/bin/env bash
# Installs the Debian packages the build, the data generator and the headless test bed need.
# Idempotent: it asks apt only for what is missing, so a second run costs a second.
set -euo pipefail

PACKAGES_HOST=(
    cmake make g++ pkg-config git python3
    g++-mingw-w64-i686 mingw-w64-i686-dev binutils-mingw-w64-i686
    googletest
    libstb-dev libmp3lame-dev lame espeak-ng libespeak-ng-dev sox
    xvfb x11-apps x11-utils xdotool imagemagick
)
PACKAGES_I386=(
    wine wine32:i386 wine64
    libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386 libasound2:i386
)

missing=()
for p in "${PACKAGES_HOST[@]}" "${PACKAGES_I386[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
