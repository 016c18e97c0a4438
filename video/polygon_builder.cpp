// The polygon builder. For one built frame it derives the frame parameters
// from the K5M1 register copy (softening full-screen white flashes), walks the
// display list, turns models (from the point ROM), immediate polygons and
// direct quads into projected polygons with perspective-correct attributes,
// clips them at the near plane, culls and rejects, keys and sorts them back to
// front, and draws the 2D text layer and the side bands. This file holds the
// build's order of steps, the walk of the display list and the immediate
// polygons and direct quads; the steps' own files are named in build_steps.h.
//
// Everything the display list and the point ROM hold comes from the guest:
// indices are bounded, float-to-integer conversions go through fixed_math.h,
// and the walk over model data has a per-frame budget so that no list can
// stall the worker.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/descriptor.h"
#include "core/log.h"
#include "video/build_steps.h"
#include "video/builder.h"
#include "video/builder_settings.h"
#include "video/model_xform.h"
#include "video/poly_projection.h"
#include "video/render.h"
#include "video/render_roms.h"

int building_mid;
unsigned long vdl_render_direct;

namespace pbld {

unsigned long build_number;

}  // namespace pbld

using namespace pbld;

namespace {

constexpr u32 PTROM_WORDS = 0x800100;  // the point ROM buffer, spare words included
constexpr u32 PTROM_SPARE = 256;       // a polygon read never reaches past these
constexpr u32 PAIR_WORDS = 0x200000;   // point-ROM words of one pair of files
constexpr u32 MAX_PAIRS = 4;
// Frames whose cut model entries are logged; later ones are only counted.
constexpr u32 CUT_REPORTS = 8;

void immediate_entry(build_ctx& c, const render_entry& e, int index) {
  const u32 n = std::min<u32>((u16(e.p.poly_word) >> 8) & 15, 4);
  if (n < 3) return;
  if (store_full(c)) {
    ++c.dropped;
    return;
  }
  float in[4][PV_COMPONENTS];
  for (u32 k = 0; k < n; ++k) {
    in[k][CV_X] = float(e.p.x[k]) / 16384.0f;
    in[k][CV_Y] = float(e.p.y[k]) / 16384.0f;
    in[k][CV_Z] = float(e.p.z[k]) / 16384.0f;
    in[k][CV_U] = float(e.p.u[k]);
    in[k][CV_V] = float(e.p.v[k]);
    in[k][CV_S] = float(e.p.shade[k]);
  }
  built_poly* poly = &c.f->polys[c.count];
  poly->count = zclip(int(n), in, poly->v, settings.znear);
  poly->blend = (u32(e.p.attr) >> 10) & 1;
  if (poly->count < 3 || !finish(poly, &e, index, c.count, 2, u32(e.p.depth), 16, 0xFFFF, 0xFFFE0000u)) return;
  const u32 colour = u32(e.p.colour);
  const s32 bank = s32((colour >> 8) & 0x7F);
  keep(c, poly, s32((u32(e.p.attr) >> 11) & 1), 0, 0, bank, (colour & 0x8000) ? 0 : 1, bank != c.alpha_color);
}

void direct_entry(build_ctx& c, const render_entry& e, int index) {
  const u16* w = e.d.words;
  float vert[4][PV_COMPONENTS];
  for (int k = 0; k < 4; ++k) {
    const u16* d = w + 4 + 6 * k;
    const u32 exponent = d[4] & 0x3F;
    const float q = d[5] ? std::ldexp(float(d[5]), int(std::min<u32>(exponent, 46)) - 46) : 1.0f;
    vert[k][PV_X] = float(s16(d[2])) + 320.0f;
    vert[k][PV_Y] = float(s16(d[3])) + 240.0f;
    vert[k][PV_Q] = q;
    vert[k][PV_UQ] = (float(d[0] >> 4) + 0.5f) * q;
    vert[k][PV_VQ] = (float(d[1] >> 4) + 0.5f) * q;
    vert[k][PV_SQ] = float(d[4] >> 8) * q;
  }
  const s32 prio = s32((w[1] >> 6) & 7) + (e.absolute_priority & 7);
  const s32 depth = (w[1] & 0x20) ? 0 : s32((w[1] & 0x1F) << 12) + s32(w[0] & 0xFFF);
  const s32 bank = s32((w[2] >> 8) & 0x7F);
  static const int tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (const auto& t : tri) {
    if (store_full(c)) {
      ++c.dropped;
      continue;
    }
    built_poly* p = &c.f->polys[c.count];
    for (int k = 0; k < 3; ++k) std::memcpy(p->v[k], vert[t[k]], sizeof vert[0]);
    p->count = 3;
    p->zkey = (prio << 21) | depth;
    p->seq = c.count;
    p->blend = 0;
    p->vp_size_x = 320;
    p->vp_size_y = 240;
    p->vp_offset_x = 0;
    p->vp_offset_y = 0;
    p->entry = index;
    p->model = -1;
    keep(c, p, 0, (w[2] >> 4) & 7, s32((w[2] & 15) << 12 | ((w[2] >> 7) & 1) << 16), bank, (w[2] & 0x8000) ? 0 : 1,
         bank != c.alpha_color);
  }
}

void display_list(build_ctx& c) {
  built_frame* f = c.f;
  const s32 entries = std::clamp<s32>(f->entry_count, 0, s32(RENDER_MAX_ENTRIES));
  // The transforms of the model entries are made a block of entries ahead:
  // each waits on a square root and divisions of its own, and made one after
  // the other they wait together (an entry that yields nothing has its
  // transform made all the same, unused).
  constexpr s32 XFORM_BLOCK = 8;
  model_xform xf[XFORM_BLOCK];
  for (s32 i = 0; i < entries; ++i) {
    if (i % XFORM_BLOCK == 0)
      for (s32 k = i; k < std::min(entries, i + XFORM_BLOCK); ++k)
        if (f->entries[k].type == 1) setup_xform(f->entries[k], &xf[k - i]);
    const render_entry& e = f->entries[i];
    switch (e.type) {
      case 1:
        ++vdl_render_models;
        if (c.walk_left == 0)
          ++c.entries_unwalked;
        else
          model_entry(c, e, i, xf[i % XFORM_BLOCK]);
        break;
      case 2:
        ++vdl_render_immediate;
        immediate_entry(c, e, i);
        break;
      case 3:
        ++vdl_render_direct;
        direct_entry(c, e, i);
        break;
      default:
        break;
    }
  }
}

}  // namespace

void build(built_frame* f) {
  load_settings();
  const bool mid = building_mid != 0;
  if (!mid) {
    ++build_number;
    flash_filter(f);
  }
  frame_params(f);
  f->poly_count = 0;
  if (vdl_game.depth_cue_table && f->cz_on) f->params[FP_DEPTH_CUE] = build_depth_cue(f->pcz_live, f->depth_cue);
  if (!mid) k5m1_logs(f);

  numbering_next_build();
  build_ctx c{};
  c.f = f;
  c.alpha_color = f->params[FP_ALPHA_COLOR];
  // The words the chip may address, and of those only the ones that hold
  // point-ROM data: past the loaded files the buffer is zero fill.
  const u32 loaded = std::min(vdl_game.point_pairs, MAX_PAIRS) * PAIR_WORDS;
  c.limit = u32(std::min<u64>({u64(ptrom_limit) << 23, PTROM_WORDS - PTROM_SPARE, loaded}));
  c.walk_left = WALK_BUDGET;
  c.mid = mid;
  if ((f->params[FP_LAYERS] & 1) && roms_ok && ptrom && f->entry_count > 0) display_list(c);
  f->poly_count = c.count;
  if (!mid && c.dropped)
    vdl_log("[3D] frame %lu: polygon store full (%u), %lu further polygons dropped\n", vdl_render_frames,
            unsigned(BUILT_MAX_POLYS), c.dropped);
  if (!mid && c.walk_left == 0)
    vdl_log("[3D] frame %lu: model data walk stopped after %llu words, %d model entries not built\n", vdl_render_frames,
            (unsigned long long)WALK_BUDGET, c.entries_unwalked);
  if (!mid && c.entries_cut) {
    static u32 cut_reports;
    if (cut_reports < CUT_REPORTS)
      vdl_log("[3D] frame %lu: %d model entries walked %u polygons without their end mark and were cut there%s\n",
              vdl_render_frames, c.entries_cut, unsigned(MODEL_HEADERS),
              ++cut_reports == CUT_REPORTS ? " (further frames with such entries are not logged)" : "");
  }

  sort_polys(f);
  layer_2d(f);
  if (!mid) {
    if ((settings.polydump_build >= 0 && long(build_number) == settings.polydump_build) ||
        (settings.polydump_frame >= 0 && long(vdl_render_frames) == settings.polydump_frame))
      poly_dump(f);
    if (settings.zfight >= 0) zfight_report(f);
  }
  vdl_render_polys += unsigned(f->poly_count);
}
