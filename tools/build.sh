#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $BUILD_DIR) with
# all cores. Extra arguments go to cmake's configure step. $BUILD_TARGET
# names the targets to build (and what they need); unset, everything is
# built: the program, every test program and the benchmarks. Several targets
# are separated by spaces.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
if [ -n "${BUILD_TARGET:-}" ]; then
  read -ra targets <<<"$BUILD_TARGET"
  cmake --build "$BUILD_DIR" -j"$(nproc)" --target "${targets[@]}"
else
  cmake --build "$BUILD_DIR" -j"$(nproc)"
fi
