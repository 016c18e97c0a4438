#!/usr/bin/env bash
# Remakes the pictures of docs/ from the demonstration set, each with the
# command the README and tools/demo_set/README.md give for it: builds what
# it needs (the program, the set's writer and the PNG writer) into build/
# (or $BUILD_DIR), takes the two screenshots in runs without window and
# writes docs/test-menu.png and docs/stage.png.
#
# With --check it builds nothing and writes nothing: it fails, naming each
# picture of docs/ that differs from what the commands make now and where
# (the test docs_pictures runs it so, so that a picture gone stale fails the
# suite).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
elif [ -n "${1:-}" ]; then
  echo "usage: bash tools/docs-pictures.sh [--check]" >&2
  exit 2
fi
if [ "$check" = 0 ]; then
  [ -f "$BUILD_DIR/CMakeCache.txt" ] || cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD_DIR" -j"$(nproc)" --target vdl vdl_demo_set vdl_docs_picture >/dev/null
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/vdl-docs-pictures-XXXXXX")
trap 'rm -rf "$work"' EXIT

# name, frame, the run's settings and instruction limit: the test menu with
# the test switch held from frame 650, and the stage of a run with two coins.
pictures=(
  "test-menu 700 VDL_PRESS=8@650+200 2000000000"
  "stage 1900 VDL_PRESS=1@600+6,1@640+6 5400000000"
)
# Each run in a set of its own, all at once; the environment of the caller's
# runs (scripted inputs, dumps, another copy's number) is left out.
pids=()
for p in "${pictures[@]}"; do
  read -r name frame press limit <<<"$p"
  dir="$work/$name"
  mkdir "$dir"
  "$BUILD_DIR/vdl_demo_set" "$dir" >/dev/null
  cp -r "$BUILD_DIR/vdl" "$BUILD_DIR/models" "$dir/"
  (cd "$dir" && env -u VDL_INSTANCE -u VDL_SHOTS -u VDL_SHOTLIST -u VDL_AIM -u VDL_ANALOG -u VDL_REEL \
    -u VDL_REPLAY -u VDL_BACKUP "$press" "VDL_SHOT=shot.ppm:$frame" ./vdl --headless "$limit" \
    >console.txt 2>&1) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

failed=0
for p in "${pictures[@]}"; do
  read -r name frame press limit <<<"$p"
  shot="$work/$name/shot.ppm"
  if [ ! -f "$shot" ]; then
    echo "docs/$name.png: the run took no screenshot at frame $frame; its console:" >&2
    cat "$work/$name/console.txt" >&2
    failed=1
  elif [ "$check" = 1 ]; then
    if ! "$BUILD_DIR/vdl_docs_picture" same "$shot" "docs/$name.png"; then
      echo "docs/$name.png is stale: remake the pictures with bash tools/docs-pictures.sh" >&2
      failed=1
    fi
  else
    "$BUILD_DIR/vdl_docs_picture" png "$shot" "docs/$name.png" || failed=1
    echo "docs/$name.png: frame $frame"
  fi
done
exit "$failed"
