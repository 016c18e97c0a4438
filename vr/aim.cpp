// The aim ray cast. The gun's ray is tested against every world triangle of
// the current frame (in base coordinates, where each triangle keeps the
// camera that drew it); the nearest hit is projected back through that
// camera onto the 640 x 480 picture. Without a triangle hit the ray meets the
// flat plane 2.5 m in front, where the overlays lie. No spatial structure:
// one plain pass over at most 180,000 triangles per headset frame, four
// triangles at a time with the same single-precision steps as one at a time.
#include <cfloat>
#include <cmath>

#include "vr/scene.h"
#include "vr/scene_internal.h"

namespace {

struct vec3 {
  float x, y, z;
};
vec3 load(const float v[3]) { return {v[0], v[1], v[2]}; }

// The picture position of P (view space, in front of the camera).
bool project(const vec3& p, const qvr_camera& c, float* nx, float* ny) {
  const float column = c.cx - c.f * p.x / p.z;
  const float row = c.cy + c.f * p.y / p.z;
  *nx = column / 640.0f;
  *ny = row / 480.0f;
  return *nx >= 0.0f && *nx <= 1.0f && *ny >= 0.0f && *ny <= 1.0f;
}

// Moeller-Trumbore for triangle lane l of a block: the hit parameter t when
// the ray meets the triangle (both faces) not closer than 0.02 base units
// and nearer than `best`; otherwise a value that is no improvement.
bool hit_one(const aim_block& b, int l, const vec3& o, const vec3& d, float best, float* t_out) {
  const vec3 a = {b.ax[l], b.ay[l], b.az[l]};
  const vec3 e1 = {b.bx[l] - a.x, b.by[l] - a.y, b.bz[l] - a.z};
  const vec3 e2 = {b.cx[l] - a.x, b.cy[l] - a.y, b.cz[l] - a.z};
  const vec3 p = {d.y * e2.z - d.z * e2.y, d.z * e2.x - d.x * e2.z, d.x * e2.y - d.y * e2.x};
  const float det = e1.x * p.x + e1.y * p.y + e1.z * p.z;
  if (std::fabs(det) < 1e-7f) return false;
  const float inv = 1.0f / det;
  const vec3 t0 = {o.x - a.x, o.y - a.y, o.z - a.z};
  const float u = (t0.x * p.x + t0.y * p.y + t0.z * p.z) * inv;
  if (u < 0.0f || u > 1.0f) return false;
  const vec3 q = {t0.y * e1.z - t0.z * e1.y, t0.z * e1.x - t0.x * e1.z, t0.x * e1.y - t0.y * e1.x};
  const float w = (d.x * q.x + d.y * q.y + d.z * q.z) * inv;
  if (w < 0.0f || u + w > 1.0f) return false;
  const float t = (e2.x * q.x + e2.y * q.y + e2.z * q.z) * inv;
  if (t < 0.02f || !(t < best)) return false;
  *t_out = t;
  return true;
}

#if defined(__GNUC__)
typedef float f4 __attribute__((vector_size(16)));
typedef s32 i4 __attribute__((vector_size(16)));
f4 splat(float v) { return f4{v, v, v, v}; }
f4 lanes(const float* p) { return f4{p[0], p[1], p[2], p[3]}; }
bool any(i4 m) { return (m[0] | m[1] | m[2] | m[3]) != 0; }
#endif

// The nearest triangle the ray meets; the earlier triangle wins a tie; -1
// if none.
int nearest_hit(const vec3& o, const vec3& d, float* best_t) {
  float best = FLT_MAX;
  int found = -1;
  const int blocks = (aim_count + 3) / 4;  // the rest of the last block has no area
#if defined(__GNUC__)
  const f4 dx = splat(d.x), dy = splat(d.y), dz = splat(d.z);
  const f4 ox = splat(o.x), oy = splat(o.y), oz = splat(o.z);
  const f4 zero = splat(0.0f), one = splat(1.0f);
  const i4 abs_mask = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
  for (int bi = 0; bi < blocks; ++bi) {
    const aim_block& b = aim_blocks[bi];
    const f4 ax = lanes(b.ax), ay = lanes(b.ay), az = lanes(b.az);
    const f4 e1x = lanes(b.bx) - ax, e1y = lanes(b.by) - ay, e1z = lanes(b.bz) - az;
    const f4 e2x = lanes(b.cx) - ax, e2y = lanes(b.cy) - ay, e2z = lanes(b.cz) - az;
    const f4 px = dy * e2z - dz * e2y, py = dz * e2x - dx * e2z, pz = dx * e2y - dy * e2x;
    const f4 det = e1x * px + e1y * py + e1z * pz;
    i4 ok = ~((f4)((i4)det & abs_mask) < splat(1e-7f));
    const f4 inv = one / det;
    const f4 tx = ox - ax, ty = oy - ay, tz = oz - az;
    const f4 u = (tx * px + ty * py + tz * pz) * inv;
    ok &= ~((u < zero) | (u > one));
    if (!any(ok)) continue;
    const f4 qx = ty * e1z - tz * e1y, qy = tz * e1x - tx * e1z, qz = tx * e1y - ty * e1x;
    const f4 w = (dx * qx + dy * qy + dz * qz) * inv;
    ok &= ~((w < zero) | (u + w > one));
    const f4 t = (e2x * qx + e2y * qy + e2z * qz) * inv;
    ok &= ~(t < splat(0.02f)) & (t < splat(best));
    if (!any(ok)) continue;
    // In triangle order, as one at a time would take them.
    for (int l = 0; l < 4; ++l)
      if (ok[l] && t[l] < best) {
        best = t[l];
        found = bi * 4 + l;
      }
  }
#else
  for (int bi = 0; bi < blocks; ++bi)
    for (int l = 0; l < 4; ++l) {
      float t;
      if (hit_one(aim_blocks[bi], l, o, d, best, &t)) {
        best = t;
        found = bi * 4 + l;
      }
    }
#endif
  *best_t = best;
  return found;
}

}  // namespace

// One triangle at a time, for checks of the four-at-a-time pass.
int qvr_aim_nearest_scalar(const float origin[3], const float direction[3], float* t) {
  const vec3 o = load(origin), d = load(direction);
  float best = FLT_MAX;
  int found = -1;
  for (int i = 0; i < aim_count; ++i) {
    float hit;
    if (hit_one(aim_blocks[i >> 2], i & 3, o, d, best, &hit)) {
      best = hit;
      found = i;
    }
  }
  *t = best;
  return found;
}

int qvr_aim_nearest(const float origin[3], const float direction[3], float* t) {
  return nearest_hit(load(origin), load(direction), t);
}

bool qvr_aim(const float origin[3], const float direction[3], float* nx, float* ny, float hit[3]) {
  // A ray that is not finite aims nowhere (and writes nothing).
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(origin[i]) || !std::isfinite(direction[i])) return false;
  const vec3 d = load(direction);
  if (!qvr_flat_view && aim_count > 0) {
    // Into base coordinates: world z = base z x scale - distance.
    const float s = qvr_world_scale, v = qvr_view_distance;
    const vec3 o = {origin[0] / s, origin[1] / s, (origin[2] + v) / s};
    float t = 0.0f;
    const int i = nearest_hit(o, d, &t);
    if (i >= 0) {
      const vec3 p = {o.x + t * d.x, o.y + t * d.y, o.z + t * d.z};
      hit[0] = p.x * s;
      hit[1] = p.y * s;
      hit[2] = p.z * s - v;
      if (p.z >= -0.000001f) return false;
      return project(p, aim_triangle_camera(i), nx, ny);
    }
  }
  if (d.z >= -0.00001f) return false;
  const float b = (-2.5f - origin[2]) / d.z;
  if (b <= 0.0f) return false;
  const vec3 p = {origin[0] + b * d.x, origin[1] + b * d.y, origin[2] + b * d.z};
  hit[0] = p.x;
  hit[1] = p.y;
  hit[2] = p.z;
  if (p.z >= -0.000001f) return false;
  const qvr_camera flat = {320.0f, 240.0f, 500.0f};
  return project(p, qvr_flat_view ? flat : qvr_main_camera(), nx, ny);
}
