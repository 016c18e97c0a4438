// Scene re-projection and preparation. Every vertex of a built polygon is a
// picture position inside its entry's viewport plus 1/z; it is lifted back
// into view space with the camera of its own display-list entry, so that
// models drawn with another focal length or viewport still land where the
// player saw them. Once per emulated frame the preparation finds the camera
// that draws most of the frame (for flat layers and as the fallback), the
// letterbox rows, and cuts the world polygons into the aim's triangles.
#include "vr/scene.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/env.h"
#include "core/log.h"
#include "video/renderer_view.h"
#include "vr/frame_capture.h"
#include "vr/front_end.h"
#include "vr/scene_internal.h"

float qvr_world_scale = 1.0f;
float qvr_view_distance = 0.0f;
int qvr_flat_view = 0;
float qvr_units_per_meter = 2.0f / 3.0f;

namespace {

constexpr qvr_camera kStartCamera = {320.0f, 240.0f, 772.53125f};
constexpr int kMaxCameras = 64;

const built_frame* frame;
qvr_camera main_camera = kStartCamera;
int letterbox_top = 0, letterbox_bottom = 480;
u32 capture_frame;  // frames seen, numbers the dumps
u32 frames;         // the same count, for the periodic log
bool units_read;

int entries_of(const built_frame* f) {
  const s32 n = f->entry_count;
  return n < 0 ? 0 : n > s32(RENDER_MAX_ENTRIES) ? int(RENDER_MAX_ENTRIES) : int(n);
}
int polys_of(const built_frame* f) {
  const s32 n = f->poly_count;
  return n < 0 ? 0 : n > s32(BUILT_MAX_POLYS) ? int(BUILT_MAX_POLYS) : int(n);
}
// Vertices that can be read: 0..8 whatever the field holds.
int vertices_of(const built_poly* p) { return p->count < 0 ? 0 : p->count > 8 ? 8 : int(p->count); }

// The camera of a display-list entry; false when it is unusable.
bool entry_camera(const built_frame* f, int entry, qvr_camera* c) {
  const render_entry& e = f->entries[entry];
  c->cx = 320.0f + float(e.vp_offset_x);
  c->cy = 240.0f - float(e.vp_offset_y);
  c->f = e.focal;
  return std::isfinite(c->f) && c->f > 1.0f && std::isfinite(c->cx) && std::isfinite(c->cy);
}

// The camera of the polygon's own entry; false when it is unusable.
bool own_camera(const built_frame* f, const built_poly* p, qvr_camera* c) {
  if (p->entry < 0 || p->entry >= entries_of(f)) return false;
  return entry_camera(f, p->entry, c);
}

qvr_camera camera_or_main(const built_frame* f, const built_poly* p) {
  qvr_camera c;
  return own_camera(f, p, &c) ? c : main_camera;
}

// Picture position of vertex k (column, row), in this order of float steps.
void picture_position(const built_poly* p, int k, float* sx, float* sy) {
  *sx = float(p->vp_offset_x) + (float(320 - s64(p->vp_size_x)) + p->v[k][PV_X]);
  *sy = (float(240 - s64(p->vp_size_y)) + p->v[k][PV_Y]) - float(p->vp_offset_y);
}

// Band-test row of vertex k (also the letterbox rows).
float band_row(const built_poly* p, int k) {
  return ((p->v[k][PV_Y] + 240.0f) - float(p->vp_size_y)) - float(p->vp_offset_y);
}
float band_column(const built_poly* p, int k) {
  return ((p->v[k][PV_X] + 320.0f) - float(p->vp_size_x)) + float(p->vp_offset_x);
}

// Smallest and largest band-test row over the polygon's vertices.
void row_range(const built_poly* p, int n, float* lo, float* hi) {
  *lo = INFINITY;
  *hi = -INFINITY;
  for (int k = 0; k < n; ++k) {
    const float y = band_row(p, k);
    if (y < *lo) *lo = y;
    if (y > *hi) *hi = y;
  }
}

int band_test(const built_poly* p) {
  const int n = vertices_of(p);
  if (n == 0) return 1;
  float x_lo = INFINITY, x_hi = -INFINITY;
  for (int k = 0; k < n; ++k) {
    const float x = band_column(p, k);
    if (x < x_lo) x_lo = x;
    if (x > x_hi) x_hi = x;
  }
  float y_lo, y_hi;
  row_range(p, n, &y_lo, &y_hi);
  const bool full_width = x_lo <= 1.0f && x_hi >= 639.0f;
  const bool top = y_lo <= 0.0f && 0.0f < y_hi && y_hi < 240.0f;
  const bool bottom = 240.0f < y_lo && y_lo < 480.0f && y_hi >= 480.0f;
  return full_width && (top || bottom) ? 2 : 1;
}

// The layer of a polygon of a frame with `entries` usable entries.
inline int layer_of(const built_frame* f, const built_poly* p, int entries) {
  if (p->entry < 0 || p->entry >= entries) return 1;
  const s32 type = f->entries[p->entry].type;
  if (type == 3) return 1;
  if (type != 1) return 0;
  const s32 m = p->model;
  if (m < 3474) return 0;
  if (m <= 3477 || (m >= 5077 && m <= 5082) || m == 6083) return 1;
  if (m == 3478) return band_test(p);
  return 0;
}

// Vertex k in base coordinates for a polygon of the given layer, lifted with
// `camera` (its own or the main one) when it is world geometry with a usable
// depth, else placed on the 2.5 m plane with the main camera.
void lift(float out[3], const built_poly* p, int k, int layer, const qvr_camera& camera) {
  float sx, sy;
  picture_position(p, k, &sx, &sy);
  const float w = p->v[k][PV_Q];
  if (layer != 0 || !std::isfinite(w) || w <= 0.0f) {
    out[0] = (sx - main_camera.cx) * 2.5f / main_camera.f;
    out[1] = (main_camera.cy - sy) * 2.5f / main_camera.f;
    out[2] = -2.5f;
    return;
  }
  const float d = (1.0f / w) / qvr_units_per_meter;
  out[0] = d * (sx - camera.cx) / camera.f;
  out[1] = d * (camera.cy - sy) / camera.f;
  out[2] = -d;
}

void read_units() {
  units_read = true;
  const char* text = vdl_env("VDL_UNITS_PER_METER");
  if (!text) return;
  char* end = nullptr;
  errno = 0;
  const float v = std::strtof(text, &end);
  bool whole = end != text;
  for (const char* q = end; whole && *q; ++q)
    if (*q != ' ' && *q != '\t' && *q != '\n' && *q != '\r') whole = false;
  if (whole && std::isfinite(v) && v > 0.0001f) {
    qvr_units_per_meter = v;
  } else {
    vdl_log("[VDLVR] VDL_UNITS_PER_METER \"%.40s\" ignored: needs a finite number above 0.0001\n", text);
  }
}

}  // namespace

int qvr_vdl_layer(const built_frame* f, const built_poly* p) { return layer_of(f, p, entries_of(f)); }

void base_vertex(float out[3], const built_frame* f, const built_poly* p, int k) {
  if (k < 0 || k >= 8) {
    out[0] = out[1] = out[2] = 0.0f;
    return;
  }
  lift(out, p, k, qvr_vdl_layer(f, p), camera_or_main(f, p));
}

void qvr_vdl_vertex(float out[3], const built_frame* f, const built_poly* p, int k) {
  if (k < 0 || k >= 8) {
    out[0] = out[1] = out[2] = 0.0f;
    return;
  }
  const int layer = qvr_vdl_layer(f, p);
  lift(out, p, k, layer, camera_or_main(f, p));
  if (layer != 0) return;
  out[0] *= qvr_world_scale;
  out[1] *= qvr_world_scale;
  out[2] = out[2] * qvr_world_scale - qvr_view_distance;
}

bool qvr_flat_camera(float* cx, float* cy, float* f) {
  if (qvr_flat_view) {
    *cx = 320.0f;
    *cy = 240.0f;
    *f = 500.0f;
    return false;
  }
  *cx = main_camera.cx;
  *cy = main_camera.cy;
  *f = main_camera.f;
  return true;
}

void qvr_vdl_letterbox(int* top, int* bottom) {
  *top = letterbox_top;
  *bottom = letterbox_bottom;
}

const built_frame* qvr_current_frame() { return frame; }

const renderer_view qvr_renderer_view = {
    .current_frame = qvr_current_frame,
    .layer = qvr_vdl_layer,
    .vertex = qvr_vdl_vertex,
    .flat_camera = qvr_flat_camera,
    .letterbox = qvr_vdl_letterbox,
    .world_scale = [] { return qvr_world_scale; },
    .view_distance = [] { return qvr_view_distance; },
    .flat_view = [] { return qvr_flat_view; },
};

// ---- preparation -------------------------------------------------------------

aim_block aim_blocks[BUILT_MAX_POLYS / 4];
u8 aim_tris[BUILT_MAX_POLYS];
u16 aim_camera[BUILT_MAX_POLYS];
int aim_slots;
int aim_count;

namespace {

#if defined(__GNUC__)
// Four lanes of the same single-precision steps as the scalar code: the
// results are bit for bit those of lift().
typedef float f4 __attribute__((vector_size(16)));
typedef s32 i4 __attribute__((vector_size(16)));
f4 splat(float v) { return f4{v, v, v, v}; }
f4 select(i4 mask, f4 yes, f4 no) { return (f4)(((i4)yes & mask) | ((i4)no & ~mask)); }
bool any(i4 m) { return (m[0] | m[1] | m[2] | m[3]) != 0; }
// Lanes holding vertices h..h+3 of a polygon of n vertices, by n and half.
const i4 kLanes[9][2] = {
    {{0, 0, 0, 0}, {0, 0, 0, 0}},       {{-1, 0, 0, 0}, {0, 0, 0, 0}},       {{-1, -1, 0, 0}, {0, 0, 0, 0}},
    {{-1, -1, -1, 0}, {0, 0, 0, 0}},    {{-1, -1, -1, -1}, {0, 0, 0, 0}},    {{-1, -1, -1, -1}, {-1, 0, 0, 0}},
    {{-1, -1, -1, -1}, {-1, -1, 0, 0}}, {{-1, -1, -1, -1}, {-1, -1, -1, 0}}, {{-1, -1, -1, -1}, {-1, -1, -1, -1}}};
#endif

// The distances -z seen so far, lane by lane (vector path) and as two values.
struct depth_range {
#if defined(__GNUC__)
  f4 lo, hi;
#endif
  float nearest, farthest;
};

void depth_range_start(depth_range* r) {
  r->nearest = FLT_MAX;
  r->farthest = 0.0f;
#if defined(__GNUC__)
  r->lo = splat(FLT_MAX);
  r->hi = splat(0.0f);
#endif
}

void depth_range_end(depth_range* r) {
#if defined(__GNUC__)
  for (int l = 0; l < 4; ++l) {
    if (r->lo[l] < r->nearest) r->nearest = r->lo[l];
    if (r->hi[l] > r->farthest) r->farthest = r->hi[l];
  }
#endif
}

enum lift_result { UNUSABLE, USABLE, NEEDS_MAIN_CAMERA };

// Lifts the `count` (3..8) vertices of a world polygon with `camera` (see
// lift()) into lane `slot` of the aim blocks. Vertices without a usable
// depth go onto the flat plane with the main camera, which must be final:
// with `main_final` false such a polygon is left for later. The distances
// -z go into the range. USABLE when every coordinate is finite and every z
// below 0.
lift_result lift_world(const built_poly* p, int count, const qvr_camera& camera, bool main_final, int slot,
                       depth_range* range) {
  aim_block& blk = aim_blocks[slot >> 2];
  const int lane_of_slot = slot & 3;
#if defined(__GNUC__)
  const float ox = float(p->vp_offset_x), oy = float(p->vp_offset_y);
  const float bx = float(320 - s64(p->vp_size_x)), by = float(240 - s64(p->vp_size_y));
  f4 xs[2], ys[2], zs[2];
  i4 unusable = {0, 0, 0, 0};
  for (int h = 0, half = 0; h < count; h += 4, ++half) {
    const float(*v)[PV_COMPONENTS] = p->v + h;
    // Lanes past the last vertex read the unused vertex slots and are masked.
    const f4 xp = {v[0][PV_X], v[1][PV_X], v[2][PV_X], v[3][PV_X]};
    const f4 yp = {v[0][PV_Y], v[1][PV_Y], v[2][PV_Y], v[3][PV_Y]};
    const f4 vw = {v[0][PV_Q], v[1][PV_Q], v[2][PV_Q], v[3][PV_Q]};
    const i4 lane = kLanes[count][half];
    const f4 sx = splat(ox) + (splat(bx) + xp);
    const f4 sy = (splat(by) + yp) - splat(oy);
    const i4 good = (vw - vw == splat(0.0f)) & (vw > splat(0.0f));  // finite and positive
    const f4 d = (splat(1.0f) / vw) / splat(qvr_units_per_meter);
    f4 x = d * (sx - splat(camera.cx)) / splat(camera.f);
    f4 y = d * (splat(camera.cy) - sy) / splat(camera.f);
    f4 z = -d;
    if (any(lane & ~good)) {
      if (!main_final) return NEEDS_MAIN_CAMERA;
      const f4 fx = (sx - splat(main_camera.cx)) * splat(2.5f) / splat(main_camera.f);
      const f4 fy = (splat(main_camera.cy) - sy) * splat(2.5f) / splat(main_camera.f);
      x = select(good, x, fx);
      y = select(good, y, fy);
      z = select(good, z, splat(-2.5f));
    }
    const i4 fine = (x - x == splat(0.0f)) & (y - y == splat(0.0f)) & (z - z == splat(0.0f)) & (z < splat(0.0f));
    unusable |= lane & ~fine;
    xs[half] = x;
    ys[half] = y;
    zs[half] = z;
  }
  for (int h = 0, half = 0; h < count; h += 4, ++half) {
    const i4 lane = kLanes[count][half];
    const f4 dist = -zs[half];
    range->lo = select(lane & (dist < range->lo), dist, range->lo);
    range->hi = select(lane & (dist > range->hi), dist, range->hi);
    for (int k = 0; k < 4 && h + k < count; ++k) {
      blk.x[h + k][lane_of_slot] = xs[half][k];
      blk.y[h + k][lane_of_slot] = ys[half][k];
      blk.z[h + k][lane_of_slot] = zs[half][k];
    }
  }
  return any(unusable) ? UNUSABLE : USABLE;
#else
  if (!main_final)
    for (int k = 0; k < count; ++k) {
      const float w = p->v[k][PV_Q];
      if (!std::isfinite(w) || w <= 0.0f) return NEEDS_MAIN_CAMERA;
    }
  bool usable = true;
  for (int k = 0; k < count; ++k) {
    float v[3];
    lift(v, p, k, 0, camera);
    blk.x[k][lane_of_slot] = v[0];
    blk.y[k][lane_of_slot] = v[1];
    blk.z[k][lane_of_slot] = v[2];
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]) || !(v[2] < 0.0f)) usable = false;
    const float dist = -v[2];
    if (dist < range->nearest) range->nearest = dist;
    if (dist > range->farthest) range->farthest = dist;
  }
  return usable ? USABLE : UNUSABLE;
#endif
}

struct camera_score {
  qvr_camera camera;
  s32 score;
};

// Entry cameras of the frame being prepared, each worked out once.
u32 entry_stamp[RENDER_MAX_ENTRIES];
u8 entry_usable[RENDER_MAX_ENTRIES];
qvr_camera entry_cam[RENDER_MAX_ENTRIES];
u32 stamp;

bool cached_camera(const built_frame* f, int entry, qvr_camera* c) {
  if (entry_stamp[entry] != stamp) {
    entry_stamp[entry] = stamp;
    entry_usable[entry] = entry_camera(f, entry, &entry_cam[entry]);
  }
  *c = entry_cam[entry];
  return entry_usable[entry];
}

// The camera vote: a table of up to 64 distinct cameras (compared bit for
// bit) with the triangles each draws.
struct camera_vote {
  camera_score table[kMaxCameras];
  int used = 0, last = -1;

  void add(const qvr_camera& c, int triangles) {
    // Neighbouring polygons mostly share a camera: try the last one first.
    int at = -1;
    if (last >= 0 && !std::memcmp(&table[last].camera, &c, sizeof c)) {
      at = last;
    } else {
      for (int j = 0; j < used; ++j)
        if (!std::memcmp(&table[j].camera, &c, sizeof c)) {
          at = j;
          break;
        }
      if (at < 0 && used < kMaxCameras) {
        at = used++;
        table[at].camera = c;
        table[at].score = 0;
      }
    }
    if (at < 0) return;  // the 65th and later cameras are not counted
    table[at].score += triangles;
    last = at;
  }
  // The highest score; the first camera wins a tie. False with no camera.
  bool winner(qvr_camera* c) const {
    int best = -1;
    for (int j = 0; j < used; ++j)
      if (best < 0 || table[j].score > table[best].score) best = j;
    if (best >= 0) *c = table[best].camera;
    return best >= 0;
  }
};

void letterbox_rows(const built_poly* p) {
  float lo, hi;
  row_range(p, p->count, &lo, &hi);
  if (hi < 240.0f) {
    const int row = int(std::ceil(hi));
    if (row > letterbox_top) letterbox_top = row;
  }
  if (lo > 240.0f) {
    const int row = int(std::floor(lo));
    if (row < letterbox_bottom) letterbox_bottom = row;
  }
}

// World polygons whose lifting waits for the frame's main camera.
struct deferred_poly {
  int slot, poly;
};
deferred_poly deferred[BUILT_MAX_POLYS];

}  // namespace

// One pass over the polygons in array order: letterbox rows, the camera
// vote, and the world polygons lifted into aim slots (in order) with their
// own cameras. Those that need the main camera (their own is unusable, or a
// vertex has no usable depth) are lifted once the vote has chosen it. Then
// each slot's fan triangles are counted, at most 180,000 in all.
void qvr_scene_prepare(const built_frame* f) {
  frame = f;
  aim_slots = aim_count = 0;
  letterbox_top = 0;
  letterbox_bottom = 480;
  if (!f) return;
  const u32 n = ++capture_frame;
  vdl_capture_frame(f, n);
  if (!units_read) read_units();
  if (++stamp == 0) {
    std::memset(entry_stamp, 0, sizeof entry_stamp);
    stamp = 1;
  }

  const int polys = polys_of(f), entries = entries_of(f);
  camera_vote vote;
  depth_range range;
  depth_range_start(&range);
  int waiting = 0;
  for (int i = 0; i < polys; ++i) {
    const built_poly* p = &f->polys[i];
    const int count = p->count;
    if (count < 3 || count > 8) continue;
    const int layer = layer_of(f, p, entries);
    if (layer == 2) letterbox_rows(p);
    if (layer != 0) continue;
    qvr_camera c;
    const bool own = p->entry >= 0 && p->entry < entries && cached_camera(f, p->entry, &c);
    if (!own) c = main_camera;  // the previous frame's, for the vote
    vote.add(c, count - 2);
    const int slot = aim_slots++;
    aim_camera[slot] = own ? u16(p->entry) : u16(AIM_MAIN_CAMERA);
    const lift_result r = own ? lift_world(p, count, c, false, slot, &range) : NEEDS_MAIN_CAMERA;
    if (r == NEEDS_MAIN_CAMERA)
      deferred[waiting++] = {slot, i};
    else
      aim_tris[slot] = r == USABLE ? u8(count - 2) : 0;
  }
  vote.winner(&main_camera);
  for (int j = 0; j < waiting; ++j) {
    const built_poly* p = &f->polys[deferred[j].poly];
    const int slot = deferred[j].slot;
    qvr_camera c = main_camera;
    if (aim_camera[slot] != AIM_MAIN_CAMERA) cached_camera(f, aim_camera[slot], &c);
    const lift_result r = lift_world(p, p->count, c, true, slot, &range);
    aim_tris[slot] = r == USABLE ? u8(p->count - 2) : 0;
  }
  depth_range_end(&range);
  // The rest of the last block holds no polygon.
  for (int s = aim_slots; s & 3; ++s) aim_tris[s] = 0;
  for (int s = 0; s < aim_slots; ++s) {
    const int room = QVR_MAX_TRIANGLES - aim_count;
    if (aim_tris[s] > room) aim_tris[s] = u8(room);
    aim_count += aim_tris[s];
  }

  if (++frames % 300 == 0)
    vdl_log("[VDLVR] geometry polygons=%d triangles=%d camera=%.3f,%.3f,%.3f depth=%.3f..%.3f m units/m=%.3f\n",
            int(f->poly_count), aim_count, double(main_camera.cx), double(main_camera.cy), double(main_camera.f),
            aim_count ? double(range.nearest) : 0.0, double(range.farthest), double(qvr_units_per_meter));
}

qvr_camera aim_slot_camera(int slot) {
  qvr_camera c = main_camera;
  if (aim_camera[slot] != AIM_MAIN_CAMERA && frame) entry_camera(frame, aim_camera[slot], &c);
  return c;
}

int qvr_triangle_count() { return aim_count; }

bool qvr_triangle(int i, qvr_aim_triangle* out) {
  if (i < 0 || i >= aim_count) return false;
  int slot = 0;
  while (i >= aim_tris[slot]) i -= aim_tris[slot++];
  const aim_block& b = aim_blocks[slot >> 2];
  const int l = slot & 3, k = i + 2;
  const float v[3][3] = {{b.x[0][l], b.y[0][l], b.z[0][l]},
                         {b.x[k - 1][l], b.y[k - 1][l], b.z[k - 1][l]},
                         {b.x[k][l], b.y[k][l], b.z[k][l]}};
  std::memcpy(out->v, v, sizeof v);
  out->camera = aim_slot_camera(slot);
  return true;
}

qvr_camera qvr_main_camera() { return main_camera; }

void qvr_scene_reset() {
  frame = nullptr;
  main_camera = kStartCamera;
  letterbox_top = 0;
  letterbox_bottom = 480;
  aim_slots = aim_count = 0;
  capture_frame = frames = 0;
  units_read = false;
  qvr_world_scale = 1.0f;
  qvr_view_distance = 0.0f;
  qvr_flat_view = 0;
  qvr_units_per_meter = 2.0f / 3.0f;
  frame_capture_reset();
}
