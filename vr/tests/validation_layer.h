// The Khronos core validation layer, which the OpenXR loader puts between
// the application and the runtime when XR_ENABLE_API_LAYERS names it (CI
// runs the headset tests a second time so).
#pragma once
#include <cstdlib>
#include <cstring>

namespace validation_layer {

constexpr const char* NAME = "XR_APILAYER_LUNARG_core_validation";
// Where the system's package puts the manifests of explicit layers.
constexpr const char* MANIFESTS = "/usr/share/openxr/1/api_layers/explicit.d";

// This process runs with the layer enabled.
inline bool enabled() {
  const char* layers = std::getenv("XR_ENABLE_API_LAYERS");
  return layers && std::strstr(layers, NAME);
}

}  // namespace validation_layer
