#!/usr/bin/env bash
# Installs what is missing, builds the program and what it needs at run time
# (not the tests: tools/test.sh builds those), and starts it. Arguments go to
# the program (for example --desktop, --headless).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
BUILD_TARGET=vdl bash tools/build.sh
exec ./build/vdl "$@"
