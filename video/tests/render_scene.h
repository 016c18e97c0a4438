// Synthetic renderer content for tests and benchmarks: renderer ROM buffers
// (point ROM, tile map, texture), models written in the point-ROM format, and
// built frames with chosen registers, palette and display-list entries.
#pragma once
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "video/builder.h"
#include "video/built_frame.h"
#include "video/render_roms.h"

namespace scene {

constexpr u32 PTROM_WORDS = 0x800100;
constexpr u32 TEX_BYTES = 32u << 20;
constexpr u32 MAP_ENTRIES = 0x200000;

// The renderer ROM buffers, allocated once per program and installed in the
// renderer's globals. `reset` clears the point ROM and lays out an identity
// tile map: tile j holds the texels of map entry j.
struct roms {
  std::vector<u32> pt = std::vector<u32>(PTROM_WORDS);
  std::vector<u8> tex = std::vector<u8>(TEX_BYTES);
  std::vector<u32> map = std::vector<u32>(MAP_ENTRIES);
  std::vector<u8> attr = std::vector<u8>(MAP_ENTRIES);
  u32 next_word = 0x1000;  // where the next model goes

  void install() {
    ptrom = pt.data();
    texrom = tex.data();
    tm_decoded = map.data();
    tattr_decoded = attr.data();
    ptrom_limit = 1;
    roms_ok = 1;
  }
  void reset() {
    std::fill(pt.begin(), pt.end(), 0);
    std::fill(tex.begin(), tex.end(), 0);
    for (u32 j = 0; j < MAP_ENTRIES; ++j) map[j] = (j & 0x1FFFF) * 256;
    std::fill(attr.begin(), attr.end(), 0);
    next_word = 0x1000;
    install();
  }
  // Texel (u, v) of the identity tile map (texture base 0, no flips).
  u8& texel(u32 u, u32 v) {
    const u32 j = ((v >> 4) << 8 | ((u >> 4) & 0xFF)) & 0x1FFFF;
    return tex[j * 256 + (v & 15) * 16 + (u & 15)];
  }
};

inline roms& shared_roms() {
  static roms* r = new roms();
  return *r;
}

// One vertex of a point-ROM polygon: 24-bit coordinates and 12-bit texture
// coordinates.
struct pvert {
  s32 x, y, z;
  u32 u, v;
};

inline void put_vertex(u32* w, const pvert& p) {
  w[0] = ((p.u >> 8) & 15) << 28 | ((p.v >> 8) & 15) << 24 | (u32(p.x) & 0xFFFFFF);
  w[1] = (p.u & 0xFF) << 24 | (u32(p.y) & 0xFFFFFF);
  w[2] = (p.v & 0xFF) << 24 | (u32(p.z) & 0xFFFFFF);
}

inline u32 normal_word(s32 x, s32 y, s32 z) {
  auto c = [](s32 v) -> u32 { return v < 0 ? (0x200u | u32(-1 - v)) : u32(v) & 0x1FF; };
  return c(x) << 20 | c(y) << 10 | c(z);
}

// Writes models into the point ROM: `begin` (model number) sets the model
// table word, each `poly` appends one polygon, and the last polygon written
// before the next `begin` is marked as the model's last.
struct model_writer {
  roms& r;
  u32 last_header = 0;
  bool open = false;

  void begin(u32 model) {
    end();
    r.pt[model] = r.next_word;
    open = true;
  }
  // header: bits 19-20 shade mode, 21 alpha, 24-27/31 texture base, 28-30
  // colour mode; vertex count and the depth-word bit are filled in here.
  void poly(u32 header, u32 attr, const std::vector<pvert>& v, u32 shade_word = 0x40404040,
            const std::vector<u32>& normals = {}, const u32* depth_word = nullptr) {
    const u32 n = u32(v.size());
    header = (header & ~0x10F00u) | (n << 8) | (depth_word ? 0x1000u : 0);
    last_header = r.next_word;
    u32 w = r.next_word;
    r.pt[w++] = header;
    r.pt[w++] = attr;
    if (depth_word) r.pt[w++] = *depth_word;
    if (((header >> 19) & 3) == 3)
      for (u32 k = 0; k < n; ++k) r.pt[w++] = k < normals.size() ? normals[k] : 0;
    else
      r.pt[w++] = shade_word;
    for (const pvert& p : v) {
      put_vertex(&r.pt[w], p);
      w += 3;
    }
    r.next_word = w;
  }
  void end() {
    if (open) r.pt[last_header] |= 0x10000;
    open = false;
  }
};

// Low byte of K5M1 register r in the frame's register copy.
inline void set_reg(built_frame* f, u32 r, u8 v) { f->k5m1_regs[r + 1] = v; }

struct frame_free {
  void operator()(built_frame* f) const { std::free(f); }
};
using frame_ptr = std::unique_ptr<built_frame, frame_free>;
inline frame_ptr alloc_frame() { return frame_ptr(static_cast<built_frame*>(std::calloc(1, sizeof(built_frame)))); }

// Clears a frame to: 3D polygons on, 2D layer off, no fades, identity gamma,
// an empty display list.
inline void clear_frame(built_frame* f) {
  std::memset(f, 0, sizeof(built_frame));
  set_reg(f, 0x3E, 1);
  for (int i = 0; i < 256; ++i) f->gamma_r[i] = f->gamma_g[i] = f->gamma_b[i] = u8(i);
  std::memset(f->text_vram, 0xFF, sizeof f->text_vram);
  std::memset(f->text_vram + 0x1E000, 0, 64 * 64 * 2);
}

// A model entry with the common camera: viewport 320 x 240 centred, focal
// length 320, identity matrix, translation in 2^-14 units.
inline render_entry model_entry(u16 model, s32 tx, s32 ty, s32 tz) {
  render_entry e;
  std::memset(&e, 0, sizeof e);
  e.type = 1;
  e.vp_size_x = 320;
  e.vp_size_y = 240;
  e.focal = 320.0f;
  e.m.model = model;
  e.m.scale = 1.0f;
  e.m.matrix[0] = e.m.matrix[4] = e.m.matrix[8] = 0x4000;
  e.m.translation[0] = tx;
  e.m.translation[1] = ty;
  e.m.translation[2] = tz;
  return e;
}

// Appends an entry; a scene asked for more entries than the frame holds gets
// only as many as fit (nothing is written past the table).
inline void add_entry(built_frame* f, const render_entry& e) {
  if (f->entry_count >= s32(RENDER_MAX_ENTRIES)) return;
  f->entries[f->entry_count++] = e;
}

// A built polygon straight in picture coordinates: position, 1/z, texture
// coordinates and shade per vertex (stored multiplied by q, as the builder
// leaves them), drawn in the order it is added.
struct vtx {
  float x, y, q, u, v, s;
};
inline built_poly& add_poly(built_frame* f, const std::vector<vtx>& vs, s32 bank, s32 entry) {
  const s32 i = f->poly_count++;
  built_poly& p = f->polys[i];
  std::memset(&p, 0, sizeof p);
  p.count = s32(vs.size());
  for (size_t k = 0; k < vs.size(); ++k) {
    const vtx& v = vs[k];
    const float c[6] = {v.x, v.y, v.q, v.u * v.q, v.v * v.q, v.s * v.q};
    std::memcpy(p.v[k], c, sizeof c);
  }
  p.color = bank << 8;
  p.poc = 2;
  p.vp_size_x = 320;
  p.vp_size_y = 240;
  p.entry = entry >= 0 ? entry : i;
  p.seq = i;
  f->order[i] = u32(i);
  return p;
}

// Deterministic pseudo-random numbers for scenes.
struct lcg {
  u32 s;
  u32 next() {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  }
  float unit() { return float(next() & 0xFFFF) / 65535.0f; }  // 0..1
};

// The benchmark and composite scene: a textured, lit cube model (6 quads with
// back-face culling, normals per vertex) and `count` entries of it scattered
// in front of the camera, a few straddling the near plane off to the sides.
constexpr u16 CUBE_MODEL = 7;

inline void write_cube(roms& r) {
  model_writer w{r};
  w.begin(CUBE_MODEL);
  const s32 h = 5734;  // half size: 0.35 units
  struct face {
    s32 n[3];
    s32 c[4][3];
  };
  const face faces[6] = {
      {{0, 0, -1}, {{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}}},
      {{0, 0, 1}, {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}},
      {{-1, 0, 0}, {{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}}},
      {{1, 0, 0}, {{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}}},
      {{0, -1, 0}, {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}},
      {{0, 1, 0}, {{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}}},
  };
  const u32 uv[4][2] = {{0, 0}, {0, 31}, {31, 31}, {31, 0}};
  for (int i = 0; i < 6; ++i) {
    std::vector<pvert> v;
    std::vector<u32> n;
    for (int k = 0; k < 4; ++k) {
      v.push_back({faces[i].c[k][0], faces[i].c[k][1], faces[i].c[k][2], uv[k][0] + 32 * u32(i), uv[k][1]});
      n.push_back(normal_word(faces[i].n[0] * 255, faces[i].n[1] * 255, faces[i].n[2] * 255));
    }
    // Lit (shade mode 3), 8-bit colour mode, colour bank 2 + face, culling on.
    w.poly(3u << 19, u32(2 + i) << 24 | 0x20, v, 0, n);
  }
  w.end();
  // A texture of 16-texel checks.
  for (u32 v = 0; v < 32; ++v)
    for (u32 u = 0; u < 32 * 6; ++u) r.texel(u, v) = u8(((u >> 3) ^ (v >> 3)) & 1 ? 0x21 : 0x84);
}

inline void rotation(s16 m[9], float a, float b) {
  const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  const float r[9] = {ca, 0, sa, sa * sb, cb, -ca * sb, -sa * cb, sb, ca * cb};
  for (int i = 0; i < 9; ++i) m[i] = s16(std::lround(r[i] * 16383.0f));
}

inline void palette_ramp(built_frame* f) {
  for (u32 i = 0; i < 32768; ++i) {
    const u32 bank = i >> 8, pen = i & 0xFF;
    f->palette[i] = ((pen * 3 + bank * 40) & 0xFF) << 16 | ((pen * 5 + bank * 20) & 0xFF) << 8 | ((pen * 7) & 0xFF);
  }
}

// Cubes at depths from `znear` to `znear` + `zspan` units.
inline void cube_scene(built_frame* f, int count, u32 seed, float znear = 15.0f, float zspan = 110.0f) {
  clear_frame(f);
  palette_ramp(f);
  set_reg(f, 0x10, 0x10);  // background
  set_reg(f, 0x12, 0x18);
  set_reg(f, 0x14, 0x30);
  lcg rng{seed};
  for (int i = 0; i < count; ++i) {
    s32 x, y, z;
    if (i % 500 == 0) {
      // Straddles the near plane, off to the side.
      x = s32((i & 1000 ? 6.0f : -6.0f) * 16384);
      y = s32((rng.unit() * 4 - 2) * 16384);
      z = 0;
    } else if (i % 50 == 1) {
      // Behind the eye: built and clipped away.
      x = s32((rng.unit() * 2 - 1) * 20 * 16384);
      y = 0;
      z = s32(-(2 + rng.unit() * 30) * 16384);
    } else {
      const float zz = znear + rng.unit() * zspan;
      x = s32((rng.unit() * 2 - 1) * zz * 1.1f * 16384);
      y = s32((rng.unit() * 2 - 1) * zz * 0.85f * 16384);
      z = s32(zz * 16384);
    }
    render_entry e = model_entry(CUBE_MODEL, x, y, z);
    rotation(e.m.matrix, rng.unit() * 6.283f, rng.unit() * 6.283f);
    e.light_power = 48;
    e.light_ambient = 14;
    e.m.light_vector[0] = 3000;
    e.m.light_vector[1] = -6000;
    e.m.light_vector[2] = -8000;
    e.absolute_priority = s16(i & 1);
    add_entry(f, e);
  }
}

}  // namespace scene
