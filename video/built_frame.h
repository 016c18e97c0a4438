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

struct render_entry {
  u8 raw[260];
};
struct built_poly {
  u8 raw[260];
};

struct built_frame {
  u8 k5m1_regs[64];         // K5M1 registers 0x00-0x3F as in guest memory
  u8 gamma_r[256], gamma_g[256], gamma_b[256];
  u32 palette[32768];       // 0x00RRGGBB
  u8 text_vram[131072];     // copy of guest 0x06800000
  s16 scroll_ring[1024];    // text-layer line-scroll ring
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
