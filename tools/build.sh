#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $BUILD_DIR) with
# all cores. Extra arguments go to cmake's configure step. $BUILD_TARGET
# names the one target to build (and what it needs); unset, everything is
# built: the program, every test program and the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
if [ -n "${BUILD_TARGET:-}" ]; then
  cmake --build "$BUILD_DIR" -j"$(nproc)" --target "$BUILD_TARGET"
else
  cmake --build "$BUILD_DIR" -j"$(nproc)"
fi
