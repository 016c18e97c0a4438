#!/usr/bin/env bash
# Installs what the program needs to build and run (Debian 12); with --tests
# also what the tests, the benchmarks, the fuzz targets and the headset
# validation need. Installing takes root: run it as root, or as a user who may
# use sudo. Safe to run again: only missing packages are installed.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
# xfonts-base: the X core fonts that the window library draws its message
# boxes with on a display that has no dialog helper of its own.
PKGS=(
  build-essential cmake pkg-config
  libsdl2-dev zlib1g-dev libopus-dev libspeexdsp-dev libopenxr-dev libx11-dev
  libgl-dev libegl-dev libgl1-mesa-dri xfonts-base
)
if [ "${1:-}" = "--tests" ]; then
  PKGS+=(
    git clang clang-format libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev openxr-layer-corevalidation
    xvfb xauth unzip libxtst-dev iproute2 python3
  )
fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ "${#missing[@]}" -gt 0 ] || exit 0
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "tools/install-deps.sh: installing ${missing[*]} needs root: run this as root (sudo is not installed)" >&2
    exit 1
  fi
  SUDO=(sudo)
fi
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
