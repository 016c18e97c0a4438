#!/usr/bin/env bash
# Runs the headset tests (which drive the front end through the OpenXR
# loader) a second time with the Khronos core validation layer between the
# front end and the test runtime, and fails on any message of the layer.
# The build in $BUILD_DIR (default build/) must be there already. Nothing is
# written into it: the test runner's records and the layer's messages go to
# a folder of their own, so this can run beside other work in the same build
# (with half the processors; $VDL_XR_JOBS sets another number).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="$(cd "${BUILD_DIR:-build}" && pwd)"
export XR_API_LAYER_PATH=/usr/share/openxr/1/api_layers/explicit.d
if ! ls "$XR_API_LAYER_PATH"/XrApiLayer_core_validation*.json >/dev/null 2>&1; then
  echo "xr validation: the core validation layer is not installed (tools/install-deps.sh --tests)" >&2
  exit 1
fi
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
# The test runner keeps its records beside the list of tests it reads: a
# list here that names the build's tests keeps them here.
echo "subdirs(\"$BUILD_DIR/tests\")" > "$results/CTestTestfile.cmake"
jobs="${VDL_XR_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}"
export XR_ENABLE_API_LAYERS=XR_APILAYER_LUNARG_core_validation
export XR_CORE_VALIDATION_EXPORT_TYPE=text
export XR_CORE_VALIDATION_FILE_NAME="$results/messages.txt"
# A build without tests has no headset tests: that is a failure, not a pass.
# (The list is read whole first: grep -q stops reading at its first match,
# and under pipefail the runner's broken pipe would read as "no tests".)
listed=$(ctest --test-dir "$results" -N -R '^vr_headset_')
if ! grep -q '^ *Test *#' <<<"$listed"; then
  echo "xr validation: $BUILD_DIR holds no headset tests (vr_headset_*): build them first (bash tools/test.sh)" >&2
  exit 1
fi
ctest --test-dir "$results" -R '^vr_headset_' --output-on-failure --no-tests=error -j"$jobs"
if [ -s "$XR_CORE_VALIDATION_FILE_NAME" ]; then
  cat "$XR_CORE_VALIDATION_FILE_NAME"
  echo "xr validation: the layer reported the messages above" >&2
  exit 1
fi
echo "xr validation: no message"
