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
#include "vr/frame_capture.h"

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
qvr_aim_triangle triangles[QVR_MAX_TRIANGLES];
int triangle_count;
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

// The camera of the polygon's own entry; false when it is unusable.
bool own_camera(const built_frame* f, const built_poly* p, qvr_camera* c) {
  if (p->entry < 0 || p->entry >= entries_of(f)) return false;
  const render_entry& e = f->entries[p->entry];
  c->cx = 320.0f + float(e.vp_offset_x);
  c->cy = 240.0f - float(e.vp_offset_y);
  c->f = e.focal;
  return std::isfinite(c->f) && c->f > 1.0f && std::isfinite(c->cx) && std::isfinite(c->cy);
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

struct camera_score {
  qvr_camera camera;
  s32 score;
};

// The camera that draws the most triangles of the frame's world polygons
// (the first one met wins a tie; at most 64 distinct cameras take part), and
// the letterbox rows.
void vote(const built_frame* f, const u8* layers, int polys) {
  camera_score table[kMaxCameras];
  int used = 0, last = -1;
  for (int i = 0; i < polys; ++i) {
    const built_poly* p = &f->polys[i];
    if (p->count < 3 || p->count > 8) continue;
    if (layers[i] == 2) {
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
      continue;
    }
    if (layers[i] != 0) continue;
    const qvr_camera c = camera_or_main(f, p);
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
    if (at < 0) continue;
    table[at].score += p->count - 2;
    last = at;
  }
  int best = -1;
  for (int j = 0; j < used; ++j)
    if (best < 0 || table[j].score > table[best].score) best = j;
  if (best >= 0) main_camera = table[best].camera;
}

}  // namespace

int qvr_vdl_layer(const built_frame* f, const built_poly* p) {
  if (p->entry < 0 || p->entry >= entries_of(f)) return 1;
  const s32 type = f->entries[p->entry].type;
  if (type == 3) return 1;
  if (type != 1) return 0;
  const s32 m = p->model;
  if ((m >= 3474 && m <= 3477) || (m >= 5077 && m <= 5082) || m == 6083) return 1;
  if (m == 3478) return band_test(p);
  return 0;
}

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

void qvr_scene_prepare(const built_frame* f) {
  frame = f;
  triangle_count = 0;
  letterbox_top = 0;
  letterbox_bottom = 480;
  if (!f) return;
  const u32 n = ++capture_frame;
  vdl_capture_frame(f, n);
  if (!units_read) read_units();

  static u8 layers[BUILT_MAX_POLYS];
  const int polys = polys_of(f);
  for (int i = 0; i < polys; ++i) layers[i] = u8(qvr_vdl_layer(f, &f->polys[i]));
  vote(f, layers, polys);

  float nearest = FLT_MAX, farthest = 0.0f;
  for (int i = 0; i < polys; ++i) {
    const built_poly* p = &f->polys[i];
    if (layers[i] != 0 || p->count < 3 || p->count > 8) continue;
    const int count = p->count;
    const qvr_camera c = camera_or_main(f, p);
    float v[8][3];
    bool usable = true;
    for (int k = 0; k < count; ++k) {
      lift(v[k], p, k, 0, c);
      if (!std::isfinite(v[k][0]) || !std::isfinite(v[k][1]) || !std::isfinite(v[k][2]) || !(v[k][2] < 0.0f))
        usable = false;
      const float dist = -v[k][2];
      if (dist < nearest) nearest = dist;
      if (dist > farthest) farthest = dist;
    }
    if (!usable || triangle_count > QVR_MAX_TRIANGLES - 1) continue;
    for (int k = 2; k < count && triangle_count < QVR_MAX_TRIANGLES; ++k) {
      qvr_aim_triangle& t = triangles[triangle_count++];
      std::memcpy(t.v[0], v[0], sizeof t.v[0]);
      std::memcpy(t.v[1], v[k - 1], sizeof t.v[1]);
      std::memcpy(t.v[2], v[k], sizeof t.v[2]);
      t.camera = c;
    }
  }

  if (++frames % 300 == 0)
    vdl_log("[VDLVR] geometry polygons=%d triangles=%d camera=%.3f,%.3f,%.3f depth=%.3f..%.3f m units/m=%.3f\n",
            int(f->poly_count), triangle_count, double(main_camera.cx), double(main_camera.cy),
            double(main_camera.f), triangle_count ? double(nearest) : 0.0, double(farthest),
            double(qvr_units_per_meter));
}

const qvr_aim_triangle* qvr_triangles(int* count) {
  *count = triangle_count;
  return triangles;
}

qvr_camera qvr_main_camera() { return main_camera; }

void qvr_scene_reset() {
  frame = nullptr;
  main_camera = kStartCamera;
  letterbox_top = 0;
  letterbox_bottom = 480;
  triangle_count = 0;
  capture_frame = frames = 0;
  units_read = false;
  qvr_world_scale = 1.0f;
  qvr_view_distance = 0.0f;
  qvr_flat_view = 0;
  qvr_units_per_meter = 2.0f / 3.0f;
  frame_capture_reset();
}
