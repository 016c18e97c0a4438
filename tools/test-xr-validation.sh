#!/usr/bin/env bash
# Runs the headset tests (which drive the front end through the OpenXR
# loader) a second time with the Khronos core validation layer between the
# front end and the test runtime, and fails on any message of the layer.
# The build in $BUILD_DIR (default build/) must be there already.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
export XR_API_LAYER_PATH=/usr/share/openxr/1/api_layers/explicit.d
if ! ls "$XR_API_LAYER_PATH"/XrApiLayer_core_validation*.json >/dev/null 2>&1; then
  echo "xr validation: the core validation layer is not installed (tools/install-deps.sh)" >&2
  exit 1
fi
messages=$(mktemp -d)
trap 'rm -rf "$messages"' EXIT
export XR_ENABLE_API_LAYERS=XR_APILAYER_LUNARG_core_validation
export XR_CORE_VALIDATION_EXPORT_TYPE=text
export XR_CORE_VALIDATION_FILE_NAME="$messages/messages.txt"
ctest --test-dir "$BUILD_DIR" -R '^vr_headset_' --output-on-failure -j"$(nproc)"
if [ -s "$XR_CORE_VALIDATION_FILE_NAME" ]; then
  cat "$XR_CORE_VALIDATION_FILE_NAME"
  echo "xr validation: the layer reported the messages above" >&2
  exit 1
fi
echo "xr validation: no message"
