#!/usr/bin/env bash
# Regenerates the shipped gun models in models/. Run by hand after changing
# the generator; the program and its build only read the files.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
c++ -std=c++20 -O2 -Wall -Wextra -o "$out/gungen" tools/gungen/gungen.cpp
mkdir -p models
"$out/gungen" models
