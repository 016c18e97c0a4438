// The aim ray cast. The gun's ray is tested against every world triangle of
// the current frame (in base coordinates, where each triangle keeps the
// camera that drew it); the nearest hit is projected back through that
// camera onto the 640 x 480 picture. Without a triangle hit the ray meets the
// flat plane 2.5 m in front, where the overlays lie. No spatial structure:
// one plain pass over at most 180,000 triangles per headset frame, the fans
// of four polygons at a time with the same single-precision steps as one
// triangle at a time.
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

// Moeller-Trumbore for fan triangle k (vertices 0, k-1, k) of slot s: true
// with the hit parameter when the ray meets it (both faces) not closer than
// 0.02 base units and nearer than `best`.
bool hit_one(int s, int k, const vec3& o, const vec3& d, float best, float* t_out) {
  const aim_block& b = aim_blocks[s >> 2];
  const int l = s & 3;
  const vec3 a = {b.x[0][l], b.y[0][l], b.z[0][l]};
  const vec3 e1 = {b.x[k - 1][l] - a.x, b.y[k - 1][l] - a.y, b.z[k - 1][l] - a.z};
  const vec3 e2 = {b.x[k][l] - a.x, b.y[k][l] - a.y, b.z[k][l] - a.z};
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

// The nearest hit as (slot, fan triangle k); the earlier triangle in slot
// order, then fan order, wins a tie. Slot -1 if none.
void nearest_hit(const vec3& o, const vec3& d, int* slot, int* tri, float* best_t) {
  float best = FLT_MAX;
  int found_slot = -1, found_k = 0;
  const int blocks = (aim_slots + 3) / 4;  // the rest of the last block takes no triangle
#if defined(__GNUC__)
  const f4 dx = splat(d.x), dy = splat(d.y), dz = splat(d.z);
  const f4 zero = splat(0.0f), one = splat(1.0f);
  const i4 abs_mask = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
  for (int bi = 0; bi < blocks; ++bi) {
    const u8* n = aim_tris + 4 * bi;
    const int most = n[0] > n[1] ? n[0] : n[1], most2 = n[2] > n[3] ? n[2] : n[3];
    const int last = (most > most2 ? most : most2) + 1;  // the highest vertex used
    if (last < 2) continue;
    const i4 tris = {n[0], n[1], n[2], n[3]};
    const aim_block& b = aim_blocks[bi];
    // Shared by the fan: a, T = O - a; the edge to vertex k-1 and T x edge.
    const f4 ax = lanes(b.x[0]), ay = lanes(b.y[0]), az = lanes(b.z[0]);
    const f4 tx = splat(o.x) - ax, ty = splat(o.y) - ay, tz = splat(o.z) - az;
    f4 e1x = lanes(b.x[1]) - ax, e1y = lanes(b.y[1]) - ay, e1z = lanes(b.z[1]) - az;
    f4 qx = ty * e1z - tz * e1y, qy = tz * e1x - tx * e1z, qz = tx * e1y - ty * e1x;
    f4 dq = dx * qx + dy * qy + dz * qz;
    f4 ts[6];
    i4 oks[6];
    i4 seen = {0, 0, 0, 0};
    for (int k = 2; k <= last; ++k) {
      const f4 e2x = lanes(b.x[k]) - ax, e2y = lanes(b.y[k]) - ay, e2z = lanes(b.z[k]) - az;
      const f4 px = dy * e2z - dz * e2y, py = dz * e2x - dx * e2z, pz = dx * e2y - dy * e2x;
      const f4 det = e1x * px + e1y * py + e1z * pz;
      i4 ok = (i4{k - 2, k - 2, k - 2, k - 2} < tris) & ~((f4)((i4)det & abs_mask) < splat(1e-7f));
      const f4 inv = one / det;
      const f4 u = (tx * px + ty * py + tz * pz) * inv;
      ok &= ~((u < zero) | (u > one));
      if (any(ok)) {
        const f4 w = dq * inv;
        ok &= ~((w < zero) | (u + w > one));
        const f4 t = (e2x * qx + e2y * qy + e2z * qz) * inv;
        ok &= ~(t < splat(0.02f)) & (t < splat(best));
        ts[k - 2] = t;
      }
      oks[k - 2] = ok;
      seen |= ok;
      // The next triangle's first edge is this one's second.
      e1x = e2x;
      e1y = e2y;
      e1z = e2z;
      qx = ty * e1z - tz * e1y;
      qy = tz * e1x - tx * e1z;
      qz = tx * e1y - ty * e1x;
      dq = dx * qx + dy * qy + dz * qz;
    }
    if (!any(seen)) continue;
    // In triangle order, as one at a time would take them.
    for (int l = 0; l < 4; ++l)
      for (int k = 2; k < n[l] + 2; ++k)
        if (oks[k - 2][l] && ts[k - 2][l] < best) {
          best = ts[k - 2][l];
          found_slot = bi * 4 + l;
          found_k = k;
        }
  }
#else
  for (int s = 0; s < aim_slots; ++s)
    for (int k = 2; k < aim_tris[s] + 2; ++k) {
      float t;
      if (hit_one(s, k, o, d, best, &t)) {
        best = t;
        found_slot = s;
        found_k = k;
      }
    }
#endif
  *slot = found_slot;
  *tri = found_k;
  *best_t = best;
}

// The index in triangle order of fan triangle k of a slot.
int triangle_index(int slot, int k) {
  int i = k - 2;
  for (int s = 0; s < slot; ++s) i += aim_tris[s];
  return i;
}

}  // namespace

int qvr_aim_nearest_scalar(const float origin[3], const float direction[3], float* t) {
  const vec3 o = load(origin), d = load(direction);
  float best = FLT_MAX;
  int found = -1, index = 0;
  for (int s = 0; s < aim_slots; ++s)
    for (int k = 2; k < aim_tris[s] + 2; ++k, ++index) {
      float hit;
      if (hit_one(s, k, o, d, best, &hit)) {
        best = hit;
        found = index;
      }
    }
  *t = best;
  return found;
}

int qvr_aim_nearest(const float origin[3], const float direction[3], float* t) {
  int slot, k;
  nearest_hit(load(origin), load(direction), &slot, &k, t);
  return slot < 0 ? -1 : triangle_index(slot, k);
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
    int slot, k;
    nearest_hit(o, d, &slot, &k, &t);
    if (slot >= 0) {
      const vec3 p = {o.x + t * d.x, o.y + t * d.y, o.z + t * d.z};
      hit[0] = p.x * s;
      hit[1] = p.y * s;
      hit[2] = p.z * s - v;
      if (p.z >= -0.000001f) return false;
      return project(p, aim_slot_camera(slot), nx, ny);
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
