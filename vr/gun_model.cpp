// The ".vdgun" gun model format: reading and checking a whole file before
// anything is uploaded. The header's counts are checked against their limits
// before any allocation, so a file can never make the loader allocate more
// than 4.8 MB of vertices, 1.2 MB of indices and 16 MB of texels.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "vr/gun.h"

namespace {

bool read_bytes(gun_source* src, void* dst, size_t n) {
  if (src->file) return std::fread(dst, 1, n, src->file) == n;
  if (src->size - src->pos < n) return false;
  std::memcpy(dst, src->data + src->pos, n);
  src->pos += n;
  return true;
}

// True when nothing follows.
bool at_end(gun_source* src) {
  if (src->file) return std::fgetc(src->file) == EOF;
  return src->pos == src->size;
}

u32 le32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

bool read_u32(gun_source* src, u32* v) {
  u8 b[4];
  if (!read_bytes(src, b, 4)) return false;
  *v = le32(b);
  return true;
}

// n little-endian floats; false on a short read or a value that is not finite.
bool read_floats(gun_source* src, float* out, int n) {
  u8 b[40];
  if (!read_bytes(src, b, size_t(n) * 4)) return false;
  for (int i = 0; i < n; ++i) {
    out[i] = bits_f32(le32(b + 4 * i));
    if (!std::isfinite(out[i])) return false;
  }
  return true;
}

bool parse(gun_source* src, gun_model* m) {
  char magic[8];
  if (!read_bytes(src, magic, 8)) return false;
  if (!std::memcmp(magic, "VDGUN001", 8)) {
    m->animated = 0;
  } else if (!std::memcmp(magic, "VDGUN002", 8)) {
    m->animated = 1;
  } else {
    return false;
  }
  if (!read_u32(src, &m->vertex_count) || !read_u32(src, &m->index_count)) return false;
  if (m->vertex_count < 1 || m->vertex_count > GUN_MAX_VERTICES) return false;
  if (m->index_count < 1 || m->index_count > GUN_MAX_INDICES || m->index_count % 3) return false;
  m->width = m->height = 1;
  if (!m->animated) {
    if (!read_u32(src, &m->width) || !read_u32(src, &m->height)) return false;
    if (m->width < 1 || m->width > GUN_MAX_TEXTURE || m->height < 1 || m->height > GUN_MAX_TEXTURE) return false;
  }
  // Read now, checked with the indices below.
  u8 mb[12];
  if (!read_bytes(src, mb, 12)) return false;
  for (int i = 0; i < 3; ++i) m->muzzle[i] = bits_f32(le32(mb + 4 * i));

  m->vertices = static_cast<float*>(std::calloc(size_t(m->vertex_count) * GUN_GPU_FLOATS, sizeof(float)));
  m->indices = static_cast<u32*>(std::malloc(size_t(m->index_count) * 4));
  m->texels = static_cast<u8*>(std::malloc(size_t(m->width) * m->height * 4));
  if (!m->vertices || !m->indices || !m->texels) return false;

  const int floats = m->animated ? 10 : 8;
  for (u32 i = 0; i < m->vertex_count; ++i) {
    float in[10];
    if (!read_floats(src, in, floats)) return false;
    float* g = m->vertices + size_t(i) * GUN_GPU_FLOATS;
    std::memcpy(g, in, 6 * sizeof(float));  // position, normal
    if (m->animated) {
      const float part = in[9];
      if (part != 0.0f && part != 1.0f && part != 2.0f) return false;
      for (int c = 6; c < 9; ++c)
        if (in[c] < 0.0f || in[c] > 1.0f) return false;
      g[6] = g[7] = 0.0f;
      for (int c = 0; c < 3; ++c) g[8 + c] = srgb_to_linear(in[6 + c]);
      g[11] = part;
    } else {
      g[6] = in[6];
      g[7] = in[7];
      g[8] = g[9] = g[10] = 1.0f;
      g[11] = 0.0f;
    }
  }
  for (u32 i = 0; i < m->index_count; ++i)
    if (!read_u32(src, &m->indices[i])) return false;
  if (m->animated) {
    std::memset(m->texels, 255, 4);
  } else if (!read_bytes(src, m->texels, size_t(m->width) * m->height * 4)) {
    return false;
  }
  if (!at_end(src)) return false;
  for (u32 i = 0; i < m->index_count; ++i)
    if (m->indices[i] >= m->vertex_count) return false;
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(m->muzzle[i])) return false;
  return true;
}

}  // namespace

float srgb_to_linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

bool gun_parse(gun_source* src, gun_model* out) {
  std::memset(out, 0, sizeof *out);
  if (parse(src, out)) return true;
  gun_model_free(out);
  return false;
}

void gun_model_free(gun_model* m) {
  std::free(m->vertices);
  std::free(m->indices);
  std::free(m->texels);
  std::memset(m, 0, sizeof *m);
}
