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

// The test proper's steps, in their order, and their words by estimate
// (each step's estimate holds its share of the range's words that no step
// names); an early return declares the rest of them left out.
enum body_step {
  AXIS,        // the axis and its length's test: 38
  SPLIT,       // the cross product, the lengths and the end-on test: 63
  ENDS,        // end-on: the two ends and the distance, with its test: 95
  PARAM,       // the parameter and its test: 13
  END_HIT,     // the hit point: 38
  CROSS_TEST,  // the side: the cross length's test: 3
  PLANE,       // the plane: 73
  BAND_LO,     // the band's two tests: 3 each
  BAND_HI,
  T,           // t and its first test: 19
  T_MAX,       // its second: 3
  CROSS,       // the cross-axis coordinate and its first test: 35
  CROSS_HIGH,  // its second: 3
  AXIAL,       // the axial one and its first test: 29
  AXIAL_HIGH,  // its second: 3
  SIDE_HIT,    // the hit point: 48
  BODY_STEPS
};
constexpr int kBodyStep[BODY_STEPS] = {38, 63, 95, 13, 38, 3, 73, 3, 3, 19, 3, 35, 3, 29, 3, 48};
// The words of the steps from `first` to `last`, both included.
constexpr int body_words(body_step first, body_step last) {
  int n = 0;
  for (int i = first; i <= last; ++i) n += kBodyStep[i];
  return n;
}
constexpr int kBodyWords = body_words(AXIS, SIDE_HIT);

// The test proper from the axis on, with the sizes h0, h2, h4 (stored or
// scaled) and the code h6. Returns v0 and writes the hit point.
u32 cylinder_body(const cylinder_consts& k, const record_volume& vol, s16 h0, s16 h2, s16 h4, s16 h6) {
  const u32 o = g::r(g::A0);
  const ray_dir d{g::r(g::A1)};
  const u32 hit = g::r(g::A3);
  const u32 p = vol.position;
  // The axis: the matrix's second row, as it stands.
  const fs rx = half_f(vol.matrix + 6), ry = half_f(vol.matrix + 8), rz = half_f(vol.matrix + 10);
  const fs t2 = rx * rx;
  const fs t3 = t2 + ry * ry;
  const fs rlen = guarded_root(t3 + rz * rz);
  g::charge(kBodyStep[AXIS]);
  if (g::eq(rlen, zero())) {
    gx::skips(body_words(SPLIT, SIDE_HIT));
    return 0;
  }
  const fs t4 = d.y() * rz;
  const fs cx = t4 - d.z() * ry;
  const fs t5 = d.z() * rx;
  const fs cy = t5 - d.x() * rz;
  const fs t6 = d.x() * ry;
  const fs cz = t6 - d.y() * rx;
  const fs t7 = cx * cx;
  const fs t8 = t7 + cy * cy;
  const fs clen = guarded_root(t8 + cz * cz);
  const fs t9 = d.x() * d.x();
  const fs t10 = t9 + d.y() * d.y();
  const fs dlen = guarded_root(t10 + d.z() * d.z());
  const fs sin_a = clen / (rlen * dlen);
  const fs t11 = fs::cvt(h4);
  const fs t12 = fs::cvt(h0).abs();
  const fs q = t11 / (t12 + fs::cvt(h2).abs());
  g::charge(kBodyStep[SPLIT]);
  if (lt(sin_a, q)) {
    gx::skips(body_words(CROSS_TEST, SIDE_HIT));  // the side
    // End-on: the end nearer to the origin as a sphere of the radius.
    fs v1[3], v2[3];
    const fs r3[3] = {rx, ry, rz};
    fs gk = fs::cvt(h0) / rlen;
    for (u32 i = 0; i < 3; ++i) {
      const fs t13 = r3[i] * gk;
      const fs t14 = t13 + word_f(p + 4 * i);
      v1[i] = t14 - word_f(o + 4 * i);
    }
    gk = fs::cvt(h2) / rlen;
    for (u32 i = 0; i < 3; ++i) {
      const fs t15 = r3[i] * gk;
      const fs t16 = t15 + word_f(p + 4 * i);
      v2[i] = t16 - word_f(o + 4 * i);
    }
    const fs t17 = v1[0] * v1[0];
    const fs t18 = t17 + v1[1] * v1[1];
    const fs n1 = t18 + v1[2] * v1[2];
    const fs t19 = v2[0] * v2[0];
    const fs t20 = t19 + v2[1] * v2[1];
    const fs n2 = t20 + v2[2] * v2[2];
    const fs* v = lt(n1, n2) ? v1 : v2;
    const fs t21 = v[1] * d.z();
    const fs a = t21 - v[2] * d.y();
    const fs t22 = v[2] * d.x();
    const fs b = t22 - v[0] * d.z();
    const fs t23 = v[0] * d.y();
    const fs c = t23 - v[1] * d.x();
    const fs t24 = a * a;
    const fs t25 = t24 + b * b;
    const fs s = t25 + c * c;
    const fs t26 = d.x() * d.x();
    const fs t27 = t26 + d.y() * d.y();
    const fs d2 = t27 + d.z() * d.z();
    const fs rad = fs::cvt(h4);
    g::charge(kBodyStep[ENDS]);
    if (!le(s, d2 * (rad * rad))) {
      gx::skips(body_words(PARAM, END_HIT));  // the parameter and the hit point
      return 0;
    }
    const fs t28 = d.x() * v[0];
    const fs t29 = t28 + d.y() * v[1];
    const fs w = t29 + d.z() * v[2];
    g::charge(kBodyStep[PARAM]);
    if (le(d2, zero())) {
      gx::skips(kBodyStep[END_HIT]);  // the hit point
      return 0;
    }
    const fs t30 = (d.x() * w) / d2;
    g::wr32(hit, u32(fs::trunc(t30 + word_f(o))));
    const fs t31 = (d.y() * w) / d2;
    g::wr32(hit + 4, u32(fs::trunc(t31 + word_f(o + 4))));
    const fs t32 = (d.z() * w) / d2;
    g::wr32(hit + 8, u32(fs::trunc(t32 + word_f(o + 8))));
    g::charge(kBodyStep[END_HIT]);
    return hit_code(h6);
  }
  // Side: the crossing with the plane of the axis and the common perpendicular.
  gx::skips(body_words(ENDS, END_HIT));  // end-on
  g::charge(kBodyStep[CROSS_TEST]);
  if (g::eq(clen, zero())) {
    gx::skips(body_words(PLANE, SIDE_HIT));
    return 0;
  }
  const fs fn = fs::cvt(h4) / clen;
  const fs nx = cx * fn, ny = cy * fn, nz = cz * fn;
  const fs fa = fs::cvt(h0) / rlen;
  const fs ax = rx * fa, ay = ry * fa, az = rz * fa;
  const fs t33 = fs::cvt(h2);
  const fs ratio = t33 / fs::cvt(h0);
  const s32 e[3] = {s32(g::rd32(o) - g::rd32(p)), s32(g::rd32(o + 4) - g::rd32(p + 4)),
                    s32(g::rd32(o + 8) - g::rd32(p + 8))};
  const fs tmax = g::rdf(k.t_limit);
  const fs t34 = ny * az;
  const fs mx = t34 - nz * ay;
  const fs t35 = nz * ax;
  const fs my = t35 - nx * az;
  const fs t36 = nx * ay;
  const fs mz = t36 - ny * ax;
  const fs t37 = mx * d.x();
  const fs t38 = t37 + my * d.y();
  const fs den = t38 + mz * d.z();
  g::charge(kBodyStep[PLANE] + kBodyStep[BAND_LO]);
  if (lt(g::rdf(k.band_lo), den)) {
    g::charge(kBodyStep[BAND_HI]);
    if (lt(den, g::rdf(k.band_hi))) {
      gx::skips(body_words(T, SIDE_HIT));
      return 0;
    }
  } else {
    gx::skips(kBodyStep[BAND_HI]);
  }
  const fs t39 = (-mx) * fs::cvt(e[0]);
  const fs t40 = t39 - my * fs::cvt(e[1]);
  const fs t = (t40 - mz * fs::cvt(e[2])) / den;
  g::charge(kBodyStep[T]);
  if (lt(t, zero())) {
    gx::skips(body_words(T_MAX, SIDE_HIT));
    return 0;
  }
  g::charge(kBodyStep[T_MAX]);
  if (lt(tmax, t)) {
    gx::skips(body_words(CROSS, SIDE_HIT));
    return 0;
  }
  const fs t41 = t * d.x();
  const fs t42 = t41 + fs::cvt(e[0]);
  const fs t43 = t * d.y();
  const fs t44 = t43 + fs::cvt(e[1]);
  const fs t45 = t * d.z();
  const fs x[3] = {t42, t44, t45 + fs::cvt(e[2])};
  const fs t46 = x[0] * nx;
  const fs t47 = t46 + x[1] * ny;
  const fs u = t47 + x[2] * nz;
  const fs t48 = nx * nx;
  const fs t49 = t48 + ny * ny;
  const fs nn = t49 + nz * nz;
  g::charge(kBodyStep[CROSS]);
  if (lt(u, g::rdf(k.lower_fraction) * nn)) {
    gx::skips(body_words(CROSS_HIGH, SIDE_HIT));
    return 0;
  }
  g::charge(kBodyStep[CROSS_HIGH]);
  if (lt(nn, u)) {
    gx::skips(body_words(AXIAL, SIDE_HIT));
    return 0;
  }
  const fs t50 = x[0] * ax;
  const fs t51 = t50 + x[1] * ay;
  const fs v = t51 + x[2] * az;
  const fs t52 = ax * ax;
  const fs t53 = t52 + ay * ay;
  const fs aa = t53 + az * az;
  g::charge(kBodyStep[AXIAL]);
  if (lt(v, ratio * aa)) {
    gx::skips(body_words(AXIAL_HIGH, SIDE_HIT));
    return 0;
  }
  g::charge(kBodyStep[AXIAL_HIGH]);
  if (lt(aa, v)) {
    gx::skips(kBodyStep[SIDE_HIT]);
    return 0;
  }
  const fs add = g::rdf(k.rounding);
  for (u32 i = 0; i < 3; ++i) g::wr32(hit + 4 * i, u32(fs::trunc(x[i] + add)));
  for (u32 i = 0; i < 3; ++i) g::wr32(hit + 4 * i, g::rd32(hit + 4 * i) + g::rd32(p + 4 * i));
  g::charge(kBodyStep[SIDE_HIT]);
  return hit_code(h6);
}

// Entry of both tests: the point cleared, the kind's fields, the guards on
// the stored sizes; `scaled` adds the depth scaling. Registers the prose
// leaves changed: v1 the kind, a2 the matrix, t0 the descriptor, t1 the
// position.
//
// The split of each range between the steps is an estimate, each step's
// estimate holding its share of the range's words that no step names (499
// words for the stored test, 552 for the scaled one, with the return's 2).
void cylinder_test(const cylinder_consts& k, bool scaled) {
  constexpr int kEntry = 13;  // the frame, the point cleared and the kind's fields
  g::frame fr(scaled ? 152 : 144);
  const u32 rec = g::r(g::A2);
  clear3(g::r(g::A3));
  const s16 kind = g::rds16(rec + object_pool::REC_KIND);
  g::r(g::V1, u32(s32(kind)));
  record_volume vol;
  u32 v0 = 0;
  g::charge(kEntry);
  // The sizes' three tests; the scaled test's ray length test, the two
  // clamps' stores and the scaling (44 words with the stores).
  constexpr int kSizeTest = 3, kRayTest = 9, kClamp = 2, kScaling = 40;
  const int scaling = scaled ? kRayTest + 2 * kClamp + kScaling : 0;
  if (volume_of(rec, kind, &vol)) {
    g::r(g::A2, vol.matrix);
    g::r(g::T0, vol.data);
    g::r(g::T1, vol.position);
    const u32 desc = vol.data;
    s16 h0 = g::rds16(desc);
    bool sized = true;
    g::charge(kSizeTest);  // h0's test
    if (h0 == 0) {
      g::charge(kSizeTest);  // h2's test
      if (g::rds16(desc + 2) == 0) {
        sized = false;
        gx::skips(kSizeTest + scaling + kBodyWords);  // h4's test and the rest
      }
    } else {
      gx::skips(kSizeTest);  // h2's test
    }
    if (sized) {
      g::charge(kSizeTest);  // h4's test
      if (g::rds16(desc + 4) == 0) {
        sized = false;
        gx::skips(scaling + kBodyWords);
      }
    }
    if (sized && scaled) {
      const fs len = g::rdf(kRayLength);
      g::charge(kRayTest);
      if (le(len, g::rdf(kShortestRay))) {
        sized = false;
        gx::skips(2 * kClamp + kScaling + kBodyWords);  // the scaling and the test proper
      } else {
        fs f = ((g::rdf(kDepthKey) * g::rdf(kScaleGain)) / len) + g::rdf(kScaleBase);
        const bool low = lt(f, g::rdf(kScaleMin));
        if (low) f = g::rdf(kScaleMin);
        gx::step_if(low, kClamp);  // the lower clamp's store
        const bool high = lt(g::rdf(kScaleMax), f);
        if (high) f = g::rdf(kScaleMax);
        gx::step_if(high, kClamp);  // the upper clamp's store
        h0 = s16(fs::trunc(fs::cvt(h0) * f));
        const s16 s2 = s16(fs::trunc(fs::cvt(g::rds16(desc + 2)) * f));
        const s16 s4 = s16(fs::trunc(fs::cvt(g::rds16(desc + 4)) * f));
        g::charge(kScaling);
        v0 = cylinder_body(k, vol, h0, s2, s4, g::rds16(desc + 6));
      }
    } else if (sized) {
      v0 = cylinder_body(k, vol, h0, g::rds16(desc + 2), g::rds16(desc + 4), g::rds16(desc + 6));
    }
  } else {
    gx::skips(3 * kSizeTest + scaling + kBodyWords);  // the sizes' tests and the rest
  }
  constexpr int kLeave = 6;  // v0 and the frame's end
  g::r(g::V0, v0);
  g::charge(kLeave);
  fr.pop();
  g::ret();
}

// The stored cylinder behind the two gates of a kind-2 record: its kind and
// the linked record's switch (a linked index outside the pool names no
// record: the part hangs on nothing and is not tested). The split between
// the steps is an estimate (only the ranges are given), each named at its
// step; the frame charges its own 2 words and the ra reload of its end.
void linked_cylinder(bool held_gate, u32 site) {
  gx::frame fr(24, 16, gx::charged);
  const u32 rec = g::r(g::A2);
  g::r(g::V0, 0);
  // The gates, in their order; a gate that closes leaves the ones after it
  // and the call.
  constexpr int kFlagGate = 5;   // the flag byte's gate (the held one only)
  constexpr int kKindTest = 4;   // v0 := 0 and the kind's test
  constexpr int kLinkTest = 11;  // the linked record's address and the test of its halfword
  constexpr int kCall = 2;       // the call's jal pair
  bool run = true;
  if (held_gate) {
    g::charge(kFlagGate);
    if (g::rd8(kGameFlags) & 0x08u) {
      run = false;
      gx::skips(kKindTest + kLinkTest + kCall);
    }
  }
  if (run) {
    g::charge(kKindTest);
    if (g::rds16(rec + object_pool::REC_KIND) != object_pool::KIND_PART) {
      run = false;
      gx::skips(kLinkTest + kCall);
    }
  }
  if (run) {
    const s16 linked = g::rds16(rec + PART_OWNER);
    g::charge(kLinkTest);
    if (!object_pool::in_pool(linked) || g::rds16(object_pool::record(linked) + OBJ_DRAW_SELECT) < 0) {
      run = false;
      gx::skips(kCall);
    }
  }
  if (run) {
    if (!g::call(kCylinder, site)) return;
  }
  constexpr int kFrameEnd = 3;  // the frame's end, but its ra reload
  g::charge(kFrameEnd);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(8007FBA0, 80080368) { cylinder_test(kCylinderConsts, false); }
GUEST_ROUTINE(8008036C, 80080C08) { cylinder_test(kScaledConsts, true); }
GUEST_ROUTINE(80080C0C, 80080C6C) { linked_cylinder(false, 0x80080C50u); }
GUEST_ROUTINE(80080C70, 80080CE4) { linked_cylinder(true, 0x80080CC8u); }
