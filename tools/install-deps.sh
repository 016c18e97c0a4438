#!/usr/bin/env bash
# Installs the compiler, build tools and libraries the program and its tests
# need (Debian 12). Safe to run again: apt skips what is there.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
PKGS=(
  build-essential cmake pkg-config git
  clang libclang-rt-14-dev
  libsdl2-dev zlib1g-dev libopus-dev libspeexdsp-dev libopenxr-dev openxr-layer-corevalidation
  libgl-dev libegl-dev libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth unzip
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
