// The words of a point-ROM model: 24-bit coordinates, packed normals,
// texture coordinates in the coordinates' top bytes, and a polygon's header.
#pragma once
#include "core/types.h"

namespace pbld {

inline s32 sext24(u32 w) { return s32(w << 8) >> 8; }

// A 10-bit normal component: bit 9 set gives -1 minus the low 9 bits.
inline s32 normal_component(u32 c) { return (c & 0x200) ? -1 - s32(c & 0x1FF) : s32(c & 0x3FF); }

// A normal word's three components, as integers or as floats.
inline void unpack_normal(u32 w, s32 n[3]) {
  n[0] = normal_component(w >> 20);
  n[1] = normal_component(w >> 10);
  n[2] = normal_component(w);
}
inline void unpack_normal(u32 w, float n[3]) {
  s32 v[3];
  unpack_normal(w, v);
  for (int i = 0; i < 3; ++i) n[i] = float(v[i]);
}

// A model vertex's texture coordinates from its three words.
inline u32 vertex_tex_u(const u32* w) { return ((w[0] >> 28) & 15) * 256 + ((w[1] >> 24) & 255); }
inline u32 vertex_tex_v(const u32* w) { return ((w[0] >> 24) & 15) * 256 + ((w[2] >> 24) & 255); }

// One polygon of a model entry as its header words give it.
struct model_poly {
  u32 h, a;  // header and attribute words
  u32 n;     // vertices
  u32 shade_mode;
  u32 depth_word;  // 0 without one
  const u32* sw;   // shade words
};

}  // namespace pbld
