// The position on a key-framed path at a given time: the key whose interval
// holds the time is found from where the previous call left off, its keys
// are turned into positions, and the position is one key's, or a straight or
// cubic Hermite blend of the two keys around the time.
#include "guest/hinged_paths/hinged_paths.h"

namespace hinged_paths {

namespace {

enum : u32 { K_DURATION = 12, K_CURVE = 16, K_CODE = 20, kKeySize = 24 };
constexpr u32 kMinDivisor = 0x802C0B88u;
constexpr u32 kUpper = 0x802C0B8Cu;
constexpr u32 kWhole = 0x802C0B90u;
constexpr u32 kStartTangent = 0x802C0B94u;
constexpr u32 kEndTangent = 0x802C0B98u;
constexpr u32 kSquare = 0x802C0B9Cu;
constexpr u32 kConstant = 0x802C0BA0u;
constexpr u32 kCube = 0x802C0BA4u;
constexpr u32 kAreaA = 40, kAreaB = 56;  // frame offsets of the two key positions

s32 duration(u32 k) { return g::rds32(k + K_DURATION); }

struct vec3 {
  fs x[3];
};

// A tangent from the raw key words: to - from, per axis.
vec3 tangent(u32 to, u32 from) {
  vec3 v;
  for (u32 j = 0; j < 3; ++j) v.x[j] = fs::cvt(s32(g::rd32(to + 4 * j) - g::rd32(from + 4 * j)));
  g::charge(12);
  return v;
}
fr length(const vec3& v) {
  const fs zero = fs::of_bits(0);
  const fs t0 = v.x[0] * v.x[0];
  const fs t1 = t0 + v.x[1] * v.x[1];
  const fs s = t1 + v.x[2] * v.x[2];
  g::charge(8);
  return g::fr(g::lt(s, zero) ? zero : fs::sqrt(s));
}
// The tangent scaled to `factor` times the chord's length L.
void rescale(vec3& v, fs chord, u32 factor) {
  const fs ratio = length(v) / chord;
  g::charge(6);
  if (!g::lt(fs::of_bits(0), ratio)) return;
  const fs s = g::rdf(factor) / ratio;
  for (fs& c : v.x) c = c * s;
  g::charge(8);
}

}  // namespace

}  // namespace hinged_paths

using namespace hinged_paths;

// a0 = path kind, a2 = time, a3 = the follower's record; sp+16 = &current-key
// cell, sp+20 = &start cell, sp+24 = &output. v0 = the key code, 0 for no
// position, -1/-2 for a player's point.
GUEST_ROUTINE(8006FC20, 80070498) {
  const u32 cell = gx::arg(4), start = gx::arg(5), out = gx::arg(6);
  const s32 kind = g::rs(g::A0);
  const s32 time = s16(g::r(g::A2));
  const u32 rec = g::r(g::A3);
  gx::frame fr(128, 116);
  static constexpr int kRegs[] = {g::S0, g::S1, g::S2, g::S3, g::S4, g::S5, g::S6};
  for (int i = 0; i < 7; ++i) fr.keep(kRegs[i], 88 + 4 * u32(i));
  g::wr32(fr.sp() + 120, g::f(20).bits);
  g::r(g::S0, rec);
  const u32 area_a = fr.sp() + kAreaA, area_b = fr.sp() + kAreaB;
  auto finish = [&](u32 result) {
    g::r(g::V0, result);
    for (int i = 0; i < 7; ++i) fr.restore(kRegs[i], 88 + 4 * u32(i));
    g::f(20, fs::of_bits(g::rd32(fr.sp() + 120)));
    g::charge(12);
    fr.pop();
    g::ret();
  };
  auto zero_exit = [&] {
    g::pc(0x80070450u);
    g::wr32(out + 8, 0);
    g::wr32(out + 4, 0);
    g::wr32(out, 0);
    g::charge(4);
    finish(0);
  };
  auto key_eval = [&](u32 key, u32 area, u32 site) { return gx::call4(kKeyEval, site, u32(kind), key, rec, area); };
  auto copy_out = [&](u32 area) {
    for (u32 j = 0; j < 3; ++j) g::wr32(out + 4 * j, g::rd32(area + 4 * j));
    g::charge(6);
  };

  // Checks, then the search from where the cells stand.
  g::pc(0x8006FC60u);
  u32 e = g::rd32(cell);
  s32 s = g::rds16(start);
  g::charge(10);
  if (time < 0 || s < 0) return zero_exit();
  s32 elapsed = time - s;
  while (elapsed < 0) {
    g::pc(0x8006FC90u);
    g::charge(6);
    if (s <= 0) return zero_exit();
    e -= kKeySize;
    g::wr32(cell, e);
    if (duration(e) < 0) return zero_exit();
    g::wr16(start, u16(u32(s) - u32(duration(e))));
    s = g::rds16(start);
    elapsed = time - s;
    g::loop(6);
  }
  u32 single = 0;
  if (elapsed == 0) {
    single = e;
  } else {
    while (duration(e) < elapsed) {
      g::pc(0x8006FD00u);
      g::wr16(start, u16(u32(g::rds16(start)) + u32(duration(e))));
      e += kKeySize;
      g::wr32(cell, e);
      g::charge(8);
      if (duration(e) < 0) return zero_exit();
      s = g::rds16(start);
      elapsed = time - s;
      g::loop(6);
    }
    g::charge(4);
    if (elapsed == duration(e)) single = e + kKeySize;
  }
  auto code_of_current = [&]() -> u32 {
    if (duration(e) >= 0) return g::rd32(e + K_CODE);
    const u32 p = e - kKeySize;
    return duration(p) < 0 ? 0u : g::rd32(p + K_CODE);
  };
  auto by_player = [&](u32 r, u32 code) -> u32 { return r == 1 ? 0xFFFFFFFFu : r == 2 ? 0xFFFFFFFEu : code; };

  if (single != 0) {
    if (!key_eval(single, area_a, 0x8006FD60u)) return;
    g::pc(0x8006FD68u);
    const u32 r = g::r(g::V0);
    copy_out(area_a);
    return finish(by_player(r, code_of_current()));
  }

  // Inside the interval of e.
  const u32 n = e + kKeySize;
  if (!key_eval(e, area_a, 0x8006FDD0u)) return;
  g::pc(0x8006FDD8u);
  const u32 ra = g::r(g::V0);
  if (!key_eval(n, area_b, 0x8006FDECu)) return;
  g::pc(0x8006FDF4u);
  const u32 rb = g::r(g::V0);
  fs d = fs::cvt(duration(e));
  const fs min = g::rdf(kMinDivisor);
  if (g::lt(d, min)) d = min;
  const fs t = fs::cvt(elapsed) / d;
  const fs zero = fs::of_bits(0);
  g::charge(12);
  if (g::le(t, zero)) {
    copy_out(area_a);
    return finish(by_player(ra, g::rd32(e + K_CODE)));
  }
  if (g::le(g::rdf(kUpper), t)) {
    copy_out(area_b);
    return finish(by_player(rb, g::rd32(e + K_CODE)));
  }
  auto fa = [&](u32 j) { return fs::cvt(g::rds32(area_a + 4 * j)); };
  auto fb = [&](u32 j) { return fs::cvt(g::rds32(area_b + 4 * j)); };

  if (g::rds32(e + K_CURVE) != 1) {
    // Straight.
    g::pc(0x8006FE60u);
    const fs w = g::rdf(kWhole) - t;
    for (u32 j = 0; j < 3; ++j) {
      const fs t0 = w * fa(j);
      const fs v = t0 + t * fb(j);
      g::wr32(out + 4 * j, u32(fs::trunc(v)));
      g::charge(12);
    }
    return finish(g::rd32(e + K_CODE));
  }

  // Curve: tangents from the neighbouring keys, scaled to the chord.
  g::pc(0x8006FEA0u);
  const u32 p = e - kKeySize, nn = n + kKeySize;
  vec3 ta, tb;
  if (g::rds16(start) == 0)
    ta = tangent(n, e);
  else if (g::rds32(p + K_CURVE) == 0)
    ta = tangent(e, p);
  else
    ta = tangent(n, p);
  if (duration(n) <= 0)
    tb = tangent(n, e);
  else if (g::rds32(n + K_CURVE) == 0)
    tb = tangent(nn, n);
  else
    tb = tangent(nn, e);
  vec3 chord;
  for (u32 j = 0; j < 3; ++j) chord.x[j] = fs::cvt(s32(g::rd32(area_b + 4 * j) - g::rd32(area_a + 4 * j)));
  const fs l = length(chord);
  g::charge(12);
  if (g::lt(zero, l)) {
    rescale(ta, l, kStartTangent);
    rescale(tb, l, kEndTangent);
  }
  g::pc(0x800703A0u);
  const fs sq = t * t;
  const fs cu = sq * t;
  const fs t1 = cu + cu;
  const fs h1 = (t1 - sq * g::rdf(kSquare)) + g::rdf(kConstant);
  const fs t2 = cu * g::rdf(kCube);
  const fs h2 = t2 + sq * g::rdf(kSquare);
  const fs h3 = (cu - (sq + sq)) + t;
  const fs h4 = cu - sq;
  g::charge(20);
  for (u32 j = 0; j < 3; ++j) {
    const fs t3 = fa(j) * h1;
    const fs t4 = t3 + (fb(j) * h2);
    const fs t5 = t4 + ta.x[j] * h3;
    const fs v = t5 + tb.x[j] * h4;
    g::wr32(out + 4 * j, u32(fs::trunc(v)));
    g::charge(16);
  }
  finish(g::rd32(e + K_CODE));
}
