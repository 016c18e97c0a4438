// The aim ray cast. The gun's ray is tested against every world triangle of
// the current frame (in base coordinates, where each triangle keeps the
// camera that drew it); the nearest hit is projected back through that
// camera onto the 640 x 480 picture. Without a triangle hit the ray meets the
// flat plane 2.5 m in front, where the overlays lie. No spatial structure:
// one plain pass over at most 180,000 triangles per headset frame.
#include <cfloat>
#include <cmath>

#include "vr/scene.h"

namespace {

struct vec3 {
  float x, y, z;
};
vec3 sub(const vec3& a, const vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec3 cross(const vec3& a, const vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const vec3& a, const vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec3 load(const float v[3]) { return {v[0], v[1], v[2]}; }

// The picture position of P (view space, in front of the camera).
bool project(const vec3& p, const qvr_camera& c, float* nx, float* ny) {
  const float column = c.cx - c.f * p.x / p.z;
  const float row = c.cy + c.f * p.y / p.z;
  *nx = column / 640.0f;
  *ny = row / 480.0f;
  return *nx >= 0.0f && *nx <= 1.0f && *ny >= 0.0f && *ny <= 1.0f;
}

// The nearest triangle the ray meets (Moeller-Trumbore, both faces, not
// closer than 0.02 base units; the earlier triangle wins a tie); -1 if none.
int nearest_hit(const qvr_aim_triangle* tris, int count, const vec3& o, const vec3& d, float* best_t) {
  float best = FLT_MAX;
  int found = -1;
  for (int i = 0; i < count; ++i) {
    const qvr_aim_triangle& tri = tris[i];
    const vec3 a = load(tri.v[0]);
    const vec3 e1 = sub(load(tri.v[1]), a);
    const vec3 e2 = sub(load(tri.v[2]), a);
    const vec3 p = cross(d, e2);
    const float det = dot(e1, p);
    if (std::fabs(det) < 1e-7f) continue;
    const float inv = 1.0f / det;
    const vec3 t0 = sub(o, a);
    const float u = dot(t0, p) * inv;
    if (u < 0.0f || u > 1.0f) continue;
    const vec3 q = cross(t0, e1);
    const float w = dot(d, q) * inv;
    if (w < 0.0f || u + w > 1.0f) continue;
    const float t = dot(e2, q) * inv;
    if (t < 0.02f || !(t < best)) continue;
    best = t;
    found = i;
  }
  *best_t = best;
  return found;
}

}  // namespace

bool qvr_aim(const float origin[3], const float direction[3], float* nx, float* ny, float hit[3]) {
  // A ray that is not finite aims nowhere (and writes nothing).
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(origin[i]) || !std::isfinite(direction[i])) return false;
  const vec3 d = load(direction);
  int count = 0;
  const qvr_aim_triangle* tris = qvr_triangles(&count);
  if (!qvr_flat_view && count > 0) {
    // Into base coordinates: world z = base z x scale - distance.
    const float s = qvr_world_scale, v = qvr_view_distance;
    const vec3 o = {origin[0] / s, origin[1] / s, (origin[2] + v) / s};
    float t = 0.0f;
    const int i = nearest_hit(tris, count, o, d, &t);
    if (i >= 0) {
      const vec3 p = {o.x + t * d.x, o.y + t * d.y, o.z + t * d.z};
      hit[0] = p.x * s;
      hit[1] = p.y * s;
      hit[2] = p.z * s - v;
      if (p.z >= -0.000001f) return false;
      return project(p, tris[i].camera, nx, ny);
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
