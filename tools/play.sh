#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program. Arguments go to
# the program (for example --desktop, --headless).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
exec ./build/vdl "$@"
