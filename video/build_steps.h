// The steps of one polygon build and what they share: the per-build
// context, the polygon store's bookkeeping and the limits of the walk. The
// steps live in the builder's files named for them; build (polygon_builder.cpp)
// runs them in order.
#pragma once
#include "core/types.h"
#include "video/built_frame.h"
#include "video/fixed_math.h"

namespace pbld {

constexpr u32 MAX_DEPTH = 0x1FFFFF;
constexpr u32 MAX_MODEL_VERTS = 15;  // a header's 4-bit vertex count
// Point-ROM words walked per frame: far above what real frames read (the
// polygon store fills long before), low enough that a display list pointing
// every entry at empty data cannot stall the worker.
constexpr u64 WALK_BUDGET = u64(1) << 24;
// Polygon headers one model entry may walk. A frame holds no more polygons
// than its store, so a run of more headers than that without the model's end
// mark is no model: empty or garbage data, whose polygons of fewer than three
// vertices would otherwise be walked to the end of the point ROM.
constexpr u32 MODEL_HEADERS = BUILT_MAX_POLYS;

inline u32 reg(const built_frame* f, u32 r) { return f->k5m1_regs[r + 1]; }

// ------------------------------------------------------ per-build context

struct build_ctx {
  built_frame* f;
  s32 count;              // polygons made
  s32 alpha_color;        // parameter 3
  u32 limit;              // point-ROM words the builder may address
  u64 walk_left;          // point-ROM words the walk may still read
  u32 headers_left;       // polygon headers the current entry may still walk
  s32 entries_cut;        // model entries that ran out of headers
  unsigned long dropped;  // polygons not made because the store was full
  s32 entries_unwalked;   // model entries skipped for want of walk budget
  int uv_logged;
  bool mid;
};

inline bool store_full(const build_ctx& c) { return c.count >= s32(BUILT_MAX_POLYS); }

// The sort keys of the polygons made, kept aside so that the sort does not
// read them back from the polygon store.
extern s32 poly_keys[BUILT_MAX_POLYS];

// The polygon store is written once per frame, a few fields of each of its
// cache lines at a time and not all of them (a polygon's unused vertex slots
// keep their bytes): the lines a few polygons ahead of the one being made are
// fetched early, so that its stores do not wait for them. A fetch past the
// store's end stays inside the frame record.
constexpr int STORE_AHEAD = 8;
[[gnu::always_inline]] inline void fetch_store_ahead(const built_poly* poly) {
#if defined(__SSE2__) || defined(_M_X64)
  const char* ahead = reinterpret_cast<const char*>(poly + STORE_AHEAD);
  for (int at = 0; at < 256; at += 64) _mm_prefetch(ahead + at, _MM_HINT_T0);
#else
  (void)poly;
#endif
}

// Stores the fields every kept polygon shares and counts it.
inline void keep(build_ctx& c, built_poly* p, s32 stencil, s32 cmode, s32 tbase, s32 bank, s32 fog, s32 alpha) {
  poly_keys[c.count] = p->zkey;
  p->stencil = stencil;
  p->cmode = cmode;
  p->tbase = tbase;
  p->color = bank << 8;
  p->fog = fog;
  p->alpha = alpha;
  p->poc = 2;
  ++c.count;
}

// The number of the current build (main frames only, from 1).
extern unsigned long build_number;

// Frame set-up (frame_params.cpp): the flash filter on the register copy
// and the frame parameters.
void flash_filter(built_frame* f);
void frame_params(built_frame* f);

// The model entries of the display list (model_walk.cpp), with the entry's
// transform `x` from setup_xform (model_xform.h).
struct model_xform;
void model_entry(build_ctx& c, const render_entry& e, int index, const model_xform& x);
// A new build: forget the corner numberings of the last one (model_numbering.cpp).
void numbering_next_build();

// The draw order from the kept keys (poly_sort.cpp).
void sort_polys(built_frame* f);
// The 2D text layer and the side bands (layer_2d.cpp).
void layer_2d(built_frame* f);

// Debug logs asked for by settings (builder_diagnostics.cpp).
void k5m1_logs(const built_frame* f);
void poly_dump(const built_frame* f);
void zfight_report(const built_frame* f);

}  // namespace pbld
