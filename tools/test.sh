#!/usr/bin/env bash
# Installs what is missing (with the test packages), builds everything and
# runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --tests
bash tools/build.sh -DVDL_TESTS=ON -DVDL_BENCH=ON
ctest --test-dir build --output-on-failure -j"$(nproc)"
