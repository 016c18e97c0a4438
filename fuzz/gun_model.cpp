// Fuzz target for the ".vdgun" gun model reader: any bytes are read without
// a fault, and a model that is accepted keeps every rule of the format (its
// counts within their limits, every index below the vertex count, every
// value finite, parts 0, 1 or 2, colours within 0..1).
#include <cmath>
#include <cstdlib>

#include "vr/gun.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  gun_source src{};
  src.data = data;
  src.size = size;
  gun_model m;
  if (!gun_parse(&src, &m)) {
    if (m.vertices || m.indices || m.texels) std::abort();  // nothing kept
    return 0;
  }
  if (m.vertex_count < 1 || m.vertex_count > GUN_MAX_VERTICES) std::abort();
  if (m.index_count < 1 || m.index_count > GUN_MAX_INDICES || m.index_count % 3) std::abort();
  if (m.width < 1 || m.width > GUN_MAX_TEXTURE || m.height < 1 || m.height > GUN_MAX_TEXTURE) std::abort();
  for (u32 i = 0; i < m.index_count; ++i)
    if (m.indices[i] >= m.vertex_count) std::abort();
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(m.muzzle[i])) std::abort();
  for (u32 i = 0; i < m.vertex_count; ++i) {
    const float* v = m.vertices + size_t(i) * GUN_GPU_FLOATS;
    for (int k = 0; k < int(GUN_GPU_FLOATS); ++k)
      if (!std::isfinite(v[k])) std::abort();
    if (v[11] != 0.0f && v[11] != 1.0f && v[11] != 2.0f) std::abort();
    for (int c = 8; c < 11; ++c)
      if (v[c] < 0.0f || v[c] > 1.0f) std::abort();
  }
  gun_model_free(&m);
  return 0;
}
