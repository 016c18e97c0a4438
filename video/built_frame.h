// The frame record the render worker builds from each emulated frame: chip
// RAM snapshots and the display list, then projected polygons, the 2D layer
// and the side bands. Its layout is fixed (frames are written to files).
#pragma once
#include <cstddef>
#include "core/types.h"

enum : u32 {
  RENDER_MAX_ENTRIES = 10000,
  BUILT_MAX_POLYS = 30000,
  PIC_W = 640,
  PIC_H = 480,
};

// One display-list entry as the geometry chip model makes it. The layout is
// fixed (frames are written to files): a common head, then the part of its
// type (1 model, 2 immediate polygon, 3 direct quad); unused bytes are zero.
struct render_entry {
  s32 type;
  s16 absolute_priority;
  s16 blend_factor;
  s16 light_power;
  s16 light_ambient;
  s16 tx, ty;
  s16 vp_size_x, vp_size_y;
  s16 vp_offset_x, vp_offset_y;
  float focal;
  union {
    struct {
      u16 model;
      u16 model2;  // second model for blending, 0 = none
      float scale;
      s32 transposed;
      s32 mirror;
      s16 matrix[9];
      u16 pad;
      s32 translation[3];
      s32 light_vector[3];
      u8 zero[172];
    } m;
    struct {
      u8 zero0[60];
      s16 poly_word;
      u16 pad;
      s32 vertex_count;
      s32 attr;
      s32 colour;
      s32 depth;
      s32 shade[4];
      s32 u[4];
      s32 v[4];
      s32 x[4];
      s32 y[4];
      s32 z[4];
      u8 zero[56];
    } p;
    struct {
      u8 zero0[176];
      u16 words[28];
    } d;
  };
};
static_assert(sizeof(render_entry) == 260);
static_assert(offsetof(render_entry, focal) == 24);
static_assert(offsetof(render_entry, m.scale) == 32);
static_assert(offsetof(render_entry, m.matrix) == 44);
static_assert(offsetof(render_entry, m.translation) == 64);
static_assert(offsetof(render_entry, m.light_vector) == 76);
static_assert(offsetof(render_entry, p.poly_word) == 88);
static_assert(offsetof(render_entry, p.vertex_count) == 92);
static_assert(offsetof(render_entry, p.shade) == 108);
static_assert(offsetof(render_entry, p.z) == 188);
static_assert(offsetof(render_entry, d.words) == 204);

struct render_list {
  s32 count;
  render_entry entries[RENDER_MAX_ENTRIES];
};

// One projected polygon of a built frame (260 bytes, fixed layout). Screen
// coordinates are board pixels of the entry's viewport, whose centre is
// (vp_size_x, vp_size_y). q is 1/z in view space; u, v and shade are stored
// multiplied by q so that dividing by the interpolated q gives
// perspective-correct values.
enum : u32 { PV_X, PV_Y, PV_Q, PV_UQ, PV_VQ, PV_SQ, PV_COMPONENTS };
struct built_poly {
  union {
    struct {
      float v[8][PV_COMPONENTS];  // screen x, screen y, q, u x q, v x q, shade x q
      s32 count;                  // vertices, 3..8
      s32 zkey;                   // bits 0-20 depth, bits 21-24 priority
      s32 seq;                    // the polygon count when it was made
      s32 stencil;
      s32 cmode;  // colour mode, 3 bits
      s32 tbase;  // texture base: bits 12-16 of the texel row
      s32 color;  // colour bank x 256
      s32 blend;  // translucent: averaged with the picture
      s32 poc;    // polygon class in the priority mask, always 2
      s32 alpha;  // drawn with the alpha level
      s32 vp_size_x, vp_size_y;
      s32 vp_offset_x, vp_offset_y;
      s32 entry;  // index of the display-list entry
      s32 model;  // model number, -1 for other entries
      s32 fog;    // 1: depth cue applies (colour source bit 15 clear)
    };
    u8 raw[260];  // the same bytes, for readers that take fields by offset
  };
};
static_assert(sizeof(built_poly) == 260);
static_assert(offsetof(built_poly, count) == 192);
static_assert(offsetof(built_poly, zkey) == 196);
static_assert(offsetof(built_poly, seq) == 200);
static_assert(offsetof(built_poly, stencil) == 204);
static_assert(offsetof(built_poly, cmode) == 208);
static_assert(offsetof(built_poly, tbase) == 212);
static_assert(offsetof(built_poly, color) == 216);
static_assert(offsetof(built_poly, blend) == 220);
static_assert(offsetof(built_poly, poc) == 224);
static_assert(offsetof(built_poly, alpha) == 228);
static_assert(offsetof(built_poly, vp_size_x) == 232);
static_assert(offsetof(built_poly, vp_size_y) == 236);
static_assert(offsetof(built_poly, vp_offset_x) == 240);
static_assert(offsetof(built_poly, vp_offset_y) == 244);
static_assert(offsetof(built_poly, entry) == 248);
static_assert(offsetof(built_poly, model) == 252);
static_assert(offsetof(built_poly, fog) == 256);

struct built_frame {
  u8 k5m1_regs[64];  // K5M1 registers 0x00-0x3F as in guest memory
  u8 gamma_r[256], gamma_g[256], gamma_b[256];
  u32 palette[32768];     // 0x00RRGGBB
  u8 text_vram[131072];   // copy of guest 0x06800000
  s16 scroll_ring[1024];  // text-layer line-scroll ring
  s16 yscroll;
  u16 k7b3_sram[131072];
  s32 entry_count;
  render_entry entries[RENDER_MAX_ENTRIES];
  u16 pcz_live[256];
  s32 cz_on;
  s32 params[17];
  built_poly polys[BUILT_MAX_POLYS];
  s32 poly_count;
  u32 order[BUILT_MAX_POLYS];
  u16 layer2d[PIC_W * PIC_H];  // pens, bit 15 = opaque
  u8 depth_cue[8192];
  u16 side_band[480];
};
static_assert(offsetof(built_frame, palette) == 832);
static_assert(offsetof(built_frame, text_vram) == 131904);
static_assert(offsetof(built_frame, scroll_ring) == 262976);
static_assert(offsetof(built_frame, yscroll) == 265024);
static_assert(offsetof(built_frame, k7b3_sram) == 265026);
static_assert(offsetof(built_frame, entry_count) == 527172);
static_assert(offsetof(built_frame, entries) == 527176);
static_assert(offsetof(built_frame, pcz_live) == 3127176);
static_assert(offsetof(built_frame, cz_on) == 3127688);
static_assert(offsetof(built_frame, params) == 3127692);
static_assert(offsetof(built_frame, polys) == 3127760);
static_assert(offsetof(built_frame, poly_count) == 10927760);
static_assert(offsetof(built_frame, order) == 10927764);
static_assert(offsetof(built_frame, layer2d) == 11047764);
static_assert(offsetof(built_frame, depth_cue) == 11662164);
static_assert(offsetof(built_frame, side_band) == 11670356);
static_assert(sizeof(built_frame) == 11671316);
