// The polygon builder's debug logs, each asked for by a setting: the K5M1
// registers of chosen builds, a dump of a build's entries and polygons, and
// the report of polygons that may fight over depth.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "video/build_steps.h"
#include "video/builder.h"
#include "video/builder_settings.h"
#include "video/render.h"

namespace pbld {

namespace {

// Three independent log writers that read a built frame and change nothing in it. The register log
// picks its builds by the running build number. The dump and the depth report both reach polygons
// through the frame's draw order, so the sort must have run before them. Only the depth report
// keeps state between calls: the entry pairs it found last time, stored first-drawn first, which
// tell it when two entries have changed places.
struct zfight_pair {
  s32 a, b;
};
zfight_pair zf_prev[4096], zf_cur[4096];
int zf_prev_n, zf_cur_n;

// Bounds the polygon in 640 x 480 picture pixels, cut to the picture. With no vertices the box
// comes out inverted (640, 480, 0, 0), which overlaps nothing.
void picture_box(const built_poly& p, float box[4]) {
  float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
  const int n = std::clamp(p.count, 0, 8);
  for (int k = 0; k < n; ++k) {
    x0 = std::min(x0, p.v[k][PV_X]);
    x1 = std::max(x1, p.v[k][PV_X]);
    y0 = std::min(y0, p.v[k][PV_Y]);
    y1 = std::max(y1, p.v[k][PV_Y]);
  }
  // Moves viewport coordinates into the picture: sizes 320 and 240 with no offset shift by 0,
  // sizes 160 and 120 shift by 160 and 120. A positive y offset moves the box up.
  const float dx = float(p.vp_offset_x - p.vp_size_x + 320), dy = float(240 - p.vp_size_y - p.vp_offset_y);
  box[0] = std::clamp(x0 + dx, 0.0f, 640.0f);
  box[1] = std::clamp(y0 + dy, 0.0f, 480.0f);
  box[2] = std::clamp(x1 + dx, 0.0f, 640.0f);
  box[3] = std::clamp(y1 + dy, 0.0f, 480.0f);
}

// The order counts: (3, 7) does not match a stored (7, 3), which the flip test relies on.
bool pair_known(const zfight_pair* list, int n, s32 a, s32 b) {
  for (int i = 0; i < n; ++i)
    if (list[i].a == a && list[i].b == b) return true;
  return false;
}

}  // namespace

void k5m1_logs(const built_frame* f) {
  const long n = long(build_number);
  // A negative start turns the log off; both ends of the range are included.
  if (settings.k5m1_from >= 0 && n >= settings.k5m1_from && n <= settings.k5m1_to) {
    vdl_log("[K5M1] %lu:", build_number);
    for (u32 r = 0; r < 64; r += 2) vdl_log(" %02X", reg(f, r));
    vdl_log(" | list %d\n", f->entry_count);
  }
  if (settings.k5m1_dump >= 0 && n == settings.k5m1_dump) {
    vdl_log("K5M1:");
    // Prints whole 16-bit registers, where the range log above shows just their low bytes.
    for (u32 r = 0; r < 64; r += 2) vdl_log(" %04X", be16_load(f->k5m1_regs + r));
    vdl_log("\n");
  }
}

void poly_dump(const built_frame* f) {
  const s32* P = f->params;
  vdl_log("[K5M1] alpha_color %02X alpha_pen %02X alpha %02X\n", P[FP_ALPHA_COLOR], P[FP_ALPHA_PEN], P[FP_ALPHA_LEVEL]);
  const s32 entries = std::clamp<s32>(f->entry_count, 0, s32(RENDER_MAX_ENTRIES));
  for (s32 i = 0; i < entries; ++i) {
    const render_entry& e = f->entries[i];
    const s16* M = e.m.matrix;
    vdl_log(
        "[ENTRY] %4d type %d model %5d model2 %5d ap %d v %d %d %d  m %d %d %d / %d %d %d / %d %d %d  scale "
        "%.3f  blend %d\n",
        i, e.type, e.m.model, e.m.model2, e.absolute_priority, e.m.light_vector[0], e.m.light_vector[1],
        e.m.light_vector[2], M[0], M[1], M[2], M[3], M[4], M[5], M[6], M[7], M[8], double(e.m.scale), e.blend_factor);
  }
  for (s32 i = 0; i < f->poly_count; ++i) {
    const built_poly& p = f->polys[f->order[i]];
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    for (int k = 0; k < p.count; ++k) {
      x0 = std::min(x0, p.v[k][PV_X]), x1 = std::max(x1, p.v[k][PV_X]);
      y0 = std::min(y0, p.v[k][PV_Y]), y1 = std::max(y1, p.v[k][PV_Y]);
    }
    // An entry index outside the list is printed as type 0 instead of being looked up.
    const int type = (p.entry >= 0 && p.entry < entries) ? f->entries[p.entry].type : 0;
    vdl_log(
        "[POLY] %4d entry %4d type %d model %5d  x %6.1f..%6.1f y %6.1f..%6.1f  zkey %07X  tbase %05X cmode %d "
        "color %04X poc %d vp %d,%d off %d,%d blend %d alpha %d stencil %d\n",
        int(f->order[i]), p.entry, type, p.model, double(x0), double(x1), double(y0), double(y1), p.zkey, p.tbase,
        p.cmode, p.color, p.poc, p.vp_size_x, p.vp_size_y, p.vp_offset_x, p.vp_offset_y, p.blend, p.alpha, p.stencil);
  }
}

// Reports overlapping polygons of different entries whose keys lie within
// the tolerance in the same priority group: candidates for depth fighting.
void zfight_report(const built_frame* f) {
  const s32 n = f->poly_count;
  zf_cur_n = 0;
  for (s32 i = 0; i < n; ++i) {
    const built_poly& a = f->polys[f->order[i]];
    float ba[4];
    picture_box(a, ba);
    const float area_a = (ba[2] - ba[0]) * (ba[3] - ba[1]);
    // Compares with at most the next 63 polygons in draw order, which bounds the cost on a full
    // store.
    for (s32 j = i + 1; j < n && j <= i + 63; ++j) {
      const built_poly& b = f->polys[f->order[j]];
      // The bits from 21 up are the priority group. Keys 0x600010 and 0x5FFFF0 differ by only 0x20
      // but lie in groups 3 and 2, so they are skipped.
      if ((a.zkey >> 21) != (b.zkey >> 21) || a.entry == b.entry) continue;
      const s32 dz = (a.zkey & s32(MAX_DEPTH)) - (b.zkey & s32(MAX_DEPTH));
      if (std::abs(dz) > settings.zfight) continue;
      float bb[4];
      picture_box(b, bb);
      const float area_b = (bb[2] - bb[0]) * (bb[3] - bb[1]);
      const float ox0 = std::max(ba[0], bb[0]), oy0 = std::max(ba[1], bb[1]);
      const float ox1 = std::min(ba[2], bb[2]), oy1 = std::min(ba[3], bb[3]);
      if (ox1 <= ox0 || oy1 <= oy0) continue;
      const float overlap = (ox1 - ox0) * (oy1 - oy0);
      const float smaller = std::min(area_a, area_b);
      // At least a quarter of the smaller box must be shared: areas 100 and 40 need an overlap of
      // 10. Rejecting an empty box also keeps the percentage below from dividing by zero.
      if (smaller <= 0 || overlap < 0.25f * smaller) continue;
      if (pair_known(zf_cur, zf_cur_n, a.entry, b.entry)) continue;
      const bool flip = pair_known(zf_prev, zf_prev_n, b.entry, a.entry);
      if (zf_cur_n < 4096) zf_cur[zf_cur_n++] = {a.entry, b.entry};
      vdl_log("[ZFIGHT] frame %lu: entries %d/%d models %d/%d dz %d overlap %.0f%% box %.0f,%.0f-%.0f,%.0f%s\n",
              vdl_render_frames, a.entry, b.entry, a.model, b.model, dz, double(100.0f * overlap / smaller),
              double(ox0), double(oy0), double(ox1), double(oy1), flip ? " FLIP" : "");
    }
  }
  // Done after the loop, because the flip test needs the last call's pairs until the end.
  std::memcpy(zf_prev, zf_cur, sizeof(zfight_pair) * size_t(zf_cur_n));
  zf_prev_n = zf_cur_n;
}

}  // namespace pbld
