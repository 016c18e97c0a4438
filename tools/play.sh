#!/usr/bin/env bash
# Installs what the program needs, builds the program and the demonstration
# set's writer (not the tests: tools/test.sh builds those) and starts the
# program from this folder, so that a "roms" folder here is searched for the
# ROM set. Arguments go to the program
# (for example --desktop, --headless).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
# A new build folder is set up for the program alone; one that tools/test.sh
# set up keeps its tests.
opts=()
[ -f build/CMakeCache.txt ] || opts=(-DVDL_TESTS=OFF -DVDL_BENCH=OFF)
BUILD_TARGET="vdl vdl_demo_set" bash tools/build.sh "${opts[@]}"
exec ./build/vdl "$@"
