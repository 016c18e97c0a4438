// Ray against the hit cylinder of a kind-1 or kind-2 record: nearly along the
// axis the nearer end is taken as a sphere of the radius, otherwise the ray
// must cross the plane of the axis within the radius and between the two
// ends. One test uses the stored sizes, one scales them with the record's
// depth along the ray; two wrappers gate the first on a linked record.
#include "guest/record_hit_tests/record_hit_tests.h"

using namespace record_hit_tests;
using g::le;
using g::lt;

namespace {

// The test proper from the axis on, with the sizes h0, h2, h4 (stored or
// scaled) and the code h6. Returns v0 and writes the hit point.
u32 cylinder_body(const cylinder_consts& k, const record_volume& vol, s16 h0, s16 h2, s16 h4, s16 h6) {
  const u32 o = g::r(g::A0);
  const ray_dir d{g::r(g::A1)};
  const u32 hit = g::r(g::A3);
  const u32 p = vol.position;
  // The axis: the matrix's second row, as it stands.
  const fs rx = half_f(vol.matrix + 6), ry = half_f(vol.matrix + 8), rz = half_f(vol.matrix + 10);
  const fs rlen = guarded_root((rx * rx + ry * ry) + rz * rz);
  g::charge(24);
  if (g::eq(rlen, zero())) return 0;
  const fs cx = d.y() * rz - d.z() * ry;
  const fs cy = d.z() * rx - d.x() * rz;
  const fs cz = d.x() * ry - d.y() * rx;
  const fs clen = guarded_root((cx * cx + cy * cy) + cz * cz);
  const fs dlen = guarded_root((d.x() * d.x() + d.y() * d.y()) + d.z() * d.z());
  const fs sin_a = clen / (rlen * dlen);
  const fs q = fs::cvt(h4) / (fs::cvt(h0).abs() + fs::cvt(h2).abs());
  g::charge(40);
  if (lt(sin_a, q)) {
    // End-on: the end nearer to the origin as a sphere of the radius.
    fs v1[3], v2[3];
    const fs r3[3] = {rx, ry, rz};
    fs gk = fs::cvt(h0) / rlen;
    for (u32 i = 0; i < 3; ++i) v1[i] = ((r3[i] * gk) + word_f(p + 4 * i)) - word_f(o + 4 * i);
    gk = fs::cvt(h2) / rlen;
    for (u32 i = 0; i < 3; ++i) v2[i] = ((r3[i] * gk) + word_f(p + 4 * i)) - word_f(o + 4 * i);
    const fs n1 = (v1[0] * v1[0] + v1[1] * v1[1]) + v1[2] * v1[2];
    const fs n2 = (v2[0] * v2[0] + v2[1] * v2[1]) + v2[2] * v2[2];
    const fs* v = lt(n1, n2) ? v1 : v2;
    const fs a = v[1] * d.z() - v[2] * d.y();
    const fs b = v[2] * d.x() - v[0] * d.z();
    const fs c = v[0] * d.y() - v[1] * d.x();
    const fs s = (a * a + b * b) + c * c;
    const fs d2 = (d.x() * d.x() + d.y() * d.y()) + d.z() * d.z();
    const fs rad = fs::cvt(h4);
    g::charge(60);
    if (!le(s, d2 * (rad * rad))) return 0;
    const fs w = (d.x() * v[0] + d.y() * v[1]) + d.z() * v[2];
    g::charge(8);
    if (le(d2, zero())) return 0;
    g::wr32(hit, u32(fs::trunc(((d.x() * w) / d2) + word_f(o))));
    g::wr32(hit + 4, u32(fs::trunc(((d.y() * w) / d2) + word_f(o + 4))));
    g::wr32(hit + 8, u32(fs::trunc(((d.z() * w) / d2) + word_f(o + 8))));
    g::charge(24);
    return hit_code(h6);
  }
  // Side: the crossing with the plane of the axis and the common perpendicular.
  g::charge(2);
  if (g::eq(clen, zero())) return 0;
  const fs fn = fs::cvt(h4) / clen;
  const fs nx = cx * fn, ny = cy * fn, nz = cz * fn;
  const fs fa = fs::cvt(h0) / rlen;
  const fs ax = rx * fa, ay = ry * fa, az = rz * fa;
  const fs ratio = fs::cvt(h2) / fs::cvt(h0);
  const s32 e[3] = {s32(g::rd32(o) - g::rd32(p)), s32(g::rd32(o + 4) - g::rd32(p + 4)),
                    s32(g::rd32(o + 8) - g::rd32(p + 8))};
  const fs tmax = g::rdf(k.t_limit);
  const fs mx = ny * az - nz * ay;
  const fs my = nz * ax - nx * az;
  const fs mz = nx * ay - ny * ax;
  const fs den = (mx * d.x() + my * d.y()) + mz * d.z();
  g::charge(50);
  if (lt(g::rdf(k.band_lo), den) && lt(den, g::rdf(k.band_hi))) return 0;
  const fs t = (((-mx) * fs::cvt(e[0]) - my * fs::cvt(e[1])) - mz * fs::cvt(e[2])) / den;
  g::charge(14);
  if (lt(t, zero())) return 0;
  if (lt(tmax, t)) return 0;
  const fs x[3] = {t * d.x() + fs::cvt(e[0]), t * d.y() + fs::cvt(e[1]), t * d.z() + fs::cvt(e[2])};
  const fs u = (x[0] * nx + x[1] * ny) + x[2] * nz;
  const fs nn = (nx * nx + ny * ny) + nz * nz;
  g::charge(24);
  if (lt(u, g::rdf(k.lower_fraction) * nn)) return 0;
  if (lt(nn, u)) return 0;
  const fs v = (x[0] * ax + x[1] * ay) + x[2] * az;
  const fs aa = (ax * ax + ay * ay) + az * az;
  g::charge(20);
  if (lt(v, ratio * aa)) return 0;
  if (lt(aa, v)) return 0;
  const fs add = g::rdf(k.rounding);
  for (u32 i = 0; i < 3; ++i) g::wr32(hit + 4 * i, u32(fs::trunc(x[i] + add)));
  for (u32 i = 0; i < 3; ++i) g::wr32(hit + 4 * i, g::rd32(hit + 4 * i) + g::rd32(p + 4 * i));
  g::charge(30);
  return hit_code(h6);
}

// Entry of both tests: the point cleared, the kind's fields, the guards on
// the stored sizes; `scaled` adds the depth scaling. Registers the prose
// leaves changed: v1 the kind, a2 the matrix, t0 the descriptor, t1 the
// position.
void cylinder_test(const cylinder_consts& k, bool scaled) {
  g::frame fr(scaled ? 152 : 144);
  const u32 rec = g::r(g::A2);
  clear3(g::r(g::A3));
  const s16 kind = g::rds16(rec + object_pool::REC_KIND);
  g::r(g::V1, u32(s32(kind)));
  record_volume vol;
  u32 v0 = 0;
  g::charge(8);
  if (volume_of(rec, kind, &vol)) {
    g::r(g::A2, vol.matrix);
    g::r(g::T0, vol.data);
    g::r(g::T1, vol.position);
    const u32 desc = vol.data;
    s16 h0 = g::rds16(desc);
    bool sized = true;
    g::charge(6);
    if (h0 == 0 && g::rds16(desc + 2) == 0) sized = false;
    if (sized && g::rds16(desc + 4) == 0) sized = false;
    if (sized && scaled) {
      const fs len = g::rdf(kRayLength);
      g::charge(6);
      if (le(len, g::rdf(kShortestRay))) {
        sized = false;
      } else {
        fs f = ((g::rdf(kDepthKey) * g::rdf(kScaleGain)) / len) + g::rdf(kScaleBase);
        if (lt(f, g::rdf(kScaleMin))) f = g::rdf(kScaleMin);
        if (lt(g::rdf(kScaleMax), f)) f = g::rdf(kScaleMax);
        h0 = s16(fs::trunc(fs::cvt(h0) * f));
        const s16 s2 = s16(fs::trunc(fs::cvt(g::rds16(desc + 2)) * f));
        const s16 s4 = s16(fs::trunc(fs::cvt(g::rds16(desc + 4)) * f));
        g::charge(30);
        v0 = cylinder_body(k, vol, h0, s2, s4, g::rds16(desc + 6));
      }
    } else if (sized) {
      v0 = cylinder_body(k, vol, h0, g::rds16(desc + 2), g::rds16(desc + 4), g::rds16(desc + 6));
    }
  }
  g::r(g::V0, v0);
  g::charge(4);
  fr.pop();
  g::ret();
}

// The stored cylinder behind the two gates of a kind-2 record: its kind and
// the linked record's switch.
void linked_cylinder(bool held_gate, u32 site) {
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A2);
  g::r(g::V0, 0);
  g::charge(4);
  bool run = true;
  if (held_gate && (g::rd8(kGameFlags) & 0x08u)) run = false;
  if (run && g::rds16(rec + object_pool::REC_KIND) != object_pool::KIND_PART) run = false;
  if (run) {
    const s16 linked = g::rds16(rec + K2_PARENT);
    g::charge(8);
    if (g::rds16(object_pool::record(linked) + REC_CYLINDER_OFF) < 0) run = false;
  }
  if (run) {
    if (!g::call(kCylinder, site)) return;
  }
  g::charge(4);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(8007FBA0, 80080368) { cylinder_test(kCylinderConsts, false); }
GUEST_ROUTINE(8008036C, 80080C08) { cylinder_test(kScaledConsts, true); }
GUEST_ROUTINE(80080C0C, 80080C6C) { linked_cylinder(false, 0x80080C50u); }
GUEST_ROUTINE(80080C70, 80080CE4) { linked_cylinder(true, 0x80080CC8u); }
