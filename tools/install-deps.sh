#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need. Idempotent:
# when everything is present it does nothing and asks no package server.
set -euo pipefail

packages=(build-essential cmake ninja-build pkgconf ccache
          juce-modules-source libgtest-dev libbenchmark-dev
          libxcursor-dev libxrender-dev libxinerama-dev libxrandr-dev
          libwebp-dev libcurl4-gnutls-dev libfreetype-dev libfontconfig-dev
          xvfb xauth xdotool imagemagick x11-utils libx11-dev libxcb1-dev libxtst-dev xclip fonts-dejavu-core python3
          openbox ardour
          clang-19 libclang-rt-19-dev llvm-19)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
