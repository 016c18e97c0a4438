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

// The words of the steps. The split between the steps is an estimate: the
// checks 10, the backward search's pass 12 (6 up to its tests, 6 after
// them), the forward search's pass 14 (8 and 6) and the end's test 4; the
// single key's evaluation, copy and code 18; the interval's two evaluations
// and its fraction 24, the copy of either end 9 each, the blend's test 3,
// the straight blend 36; each tangent's two tests 2, its three choices 2
// each and its difference 12; the chord 20; each rescale's ratio 14 and its
// scale 8; the basis 20 and the curve's output 48; the zero exit 4; the
// registers back 12. Those named come to 331 words of the 541 (the return's
// pair aside), and each estimate below holds its share of the other 210 in
// proportion to its own: the checks 16, the backward pass 20 (10 and 10),
// the forward pass 23 (13 and 10), the end's test 7, the single key 29, the
// interval 39, an end's copy 15, the blend's test 5, the straight blend 60,
// a tangent's tests 3, choices 3 and difference 20, the chord 32, a
// rescale's ratio 23 and scale 13, the basis 33, the curve's output 78, the
// zero exit 7, the registers back 20.
enum : int {
  kChecks = 16,
  kBackHead = 10,
  kBackTail = 10,
  kBackPass = kBackHead + kBackTail,
  kForwardHead = 13,
  kForwardTail = 10,
  kForwardPass = kForwardHead + kForwardTail,
  kEndTest = 7,
  kSingle = 29,
  kInterval = 39,
  kEndCopy = 15,
  kBlendTest = 5,
  kStraight = 60,
  kChoiceTest = 3,
  kChoice = 3,
  kTangent = 20,
  kTangentWords = 2 * kChoiceTest + 3 * kChoice + kTangent,
  kChord = 32,
  kRatio = 23,
  kScale = 13,
  kBasis = 33,
  kCurveOut = 78,
  kZeroExit = 7,
  kBack = 20,
  kCurve = 2 * kTangentWords + kChord + 2 * (kRatio + kScale) + kBasis + kCurveOut,
  // Everything from the single key on.
  kResults = kSingle + kInterval + 2 * kEndCopy + kBlendTest + kStraight + kCurve,
};
static_assert(kChecks + kBackPass + kForwardPass + kEndTest + kZeroExit + kResults + kBack + 2 == 543);

struct vec3 {
  fs x[3];
};

// A tangent from the raw key words: to - from, per axis.
vec3 tangent(u32 to, u32 from) {
  vec3 v;
  for (u32 j = 0; j < 3; ++j) v.x[j] = fs::cvt(s32(g::rd32(to + 4 * j) - g::rd32(from + 4 * j)));
  g::charge(kTangent);
  return v;
}
// One of three tangents: the first test's choice, else the second test's
// two; each choice charges its own words and declares the others'.
vec3 chosen_tangent(bool first, bool second, u32 a_to, u32 a_from, u32 b_to, u32 b_from, u32 c_to, u32 c_from) {
  g::charge(kChoiceTest);
  if (first) {
    g::charge(kChoice);
    gx::skips(kChoiceTest + 2 * kChoice);  // the second test and its choices
    return tangent(a_to, a_from);
  }
  g::charge(kChoiceTest + kChoice);
  gx::skips(2 * kChoice);  // the other two choices
  return second ? tangent(b_to, b_from) : tangent(c_to, c_from);
}
fr length(const vec3& v) {
  const fs zero = fs::of_bits(0);
  const fs t0 = v.x[0] * v.x[0];
  const fs t1 = t0 + v.x[1] * v.x[1];
  const fs s = t1 + v.x[2] * v.x[2];
  return g::fr(g::lt(s, zero) ? zero : fs::sqrt(s));
}
// The tangent scaled to `factor` times the chord's length L.
void rescale(vec3& v, fs chord, u32 factor) {
  const fs ratio = length(v) / chord;
  g::charge(kRatio);
  if (!g::lt(fs::of_bits(0), ratio)) {
    gx::skips(kScale);  // the scale
    return;
  }
  const fs s = g::rdf(factor) / ratio;
  for (fs& c : v.x) c = c * s;
  g::charge(kScale);
}

}  // namespace

}  // namespace hinged_paths

using namespace hinged_paths;

// a0 = path kind, a2 = time, a3 = the follower's record; sp+16 = &current-key
// cell, sp+20 = &start cell, sp+24 = &output. v0 = the key code, 0 for no
// position, -1/-2 for a player's point. No address inside the range is
// known but the entry: the steps name none, and the key evaluations' sites
// are plausible ones, in order.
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
    g::charge(kBack);
    fr.pop();
    g::ret();
  };
  auto zero_exit = [&] {
    g::wr32(out + 8, 0);
    g::wr32(out + 4, 0);
    g::wr32(out, 0);
    g::charge(kZeroExit);
    finish(0);
  };
  // A zero exit from the searches: what of the searches is left, and every
  // result.
  auto search_exit = [&](int left) {
    gx::skips(left + kResults);
    zero_exit();
  };
  auto key_eval = [&](u32 key, u32 area, u32 site) { return gx::call4(kKeyEval, site, u32(kind), key, rec, area); };
  auto copy_out = [&](u32 area) {
    for (u32 j = 0; j < 3; ++j) g::wr32(out + 4 * j, g::rd32(area + 4 * j));
  };

  // Checks, then the search from where the cells stand.
  u32 e = g::rd32(cell);
  s32 s = g::rds16(start);
  g::charge(kChecks);
  if (time < 0 || s < 0) return search_exit(kBackPass + kForwardPass + kEndTest);
  s32 elapsed = time - s;
  if (elapsed >= 0) gx::skips(kBackPass);  // the backward search
  while (elapsed < 0) {
    g::charge(kBackHead);
    if (s <= 0) return search_exit(kBackTail + kForwardPass + kEndTest);
    e -= kKeySize;
    g::wr32(cell, e);
    if (duration(e) < 0) return search_exit(kBackTail + kForwardPass + kEndTest);
    g::wr16(start, u16(u32(s) - u32(duration(e))));
    s = g::rds16(start);
    elapsed = time - s;
    gx::pass_end(elapsed < 0, kBackTail, kBackPass);
  }
  u32 single = 0;
  if (elapsed == 0) {
    single = e;
    gx::skips(kForwardPass + kEndTest);  // the forward search
  } else {
    if (duration(e) >= elapsed) gx::skips(kForwardPass);  // the forward search's pass
    while (duration(e) < elapsed) {
      g::wr16(start, u16(u32(g::rds16(start)) + u32(duration(e))));
      e += kKeySize;
      g::wr32(cell, e);
      g::charge(kForwardHead);
      if (duration(e) < 0) return search_exit(kForwardTail + kEndTest);
      s = g::rds16(start);
      elapsed = time - s;
      gx::pass_end(duration(e) < elapsed, kForwardTail, kForwardPass);
    }
    g::charge(kEndTest);
    if (elapsed == duration(e)) single = e + kKeySize;
  }
  auto code_of_current = [&]() -> u32 {
    if (duration(e) >= 0) return g::rd32(e + K_CODE);
    const u32 p = e - kKeySize;
    return duration(p) < 0 ? 0u : g::rd32(p + K_CODE);
  };
  auto by_player = [&](u32 r, u32 code) -> u32 { return r == 1 ? 0xFFFFFFFFu : r == 2 ? 0xFFFFFFFEu : code; };

  gx::skips(kZeroExit);  // the zero exit
  if (single != 0) {
    gx::skips(kResults - kSingle);  // the interval
    g::charge(kSingle - 6);
    if (!key_eval(single, area_a, 0x8006FD60u)) return;
    const u32 r = g::r(g::V0);
    copy_out(area_a);
    return finish(by_player(r, code_of_current()));
  }
  gx::skips(kSingle);  // the single key

  // Inside the interval of e.
  const u32 n = e + kKeySize;
  if (!key_eval(e, area_a, 0x8006FDD0u)) return;
  const u32 ra = g::r(g::V0);
  if (!key_eval(n, area_b, 0x8006FDECu)) return;
  const u32 rb = g::r(g::V0);
  fs d = fs::cvt(duration(e));
  const fs min = g::rdf(kMinDivisor);
  if (g::lt(d, min)) d = min;
  const fs t = fs::cvt(elapsed) / d;
  const fs zero = fs::of_bits(0);
  g::charge(kInterval - 12);
  const int blends = kBlendTest + kStraight + kCurve;
  if (g::le(t, zero)) {
    copy_out(area_a);
    g::charge(kEndCopy);
    gx::skips(kEndCopy + blends);  // the other end and the blends
    return finish(by_player(ra, g::rd32(e + K_CODE)));
  }
  if (g::le(g::rdf(kUpper), t)) {
    copy_out(area_b);
    g::charge(kEndCopy);
    gx::skips(kEndCopy + blends);  // the other end and the blends
    return finish(by_player(rb, g::rd32(e + K_CODE)));
  }
  gx::skips(2 * kEndCopy);  // the ends
  g::charge(kBlendTest);
  auto fa = [&](u32 j) { return fs::cvt(g::rds32(area_a + 4 * j)); };
  auto fb = [&](u32 j) { return fs::cvt(g::rds32(area_b + 4 * j)); };

  if (g::rds32(e + K_CURVE) != 1) {
    // Straight.
    gx::skips(kCurve);  // the curve
    const fs w = g::rdf(kWhole) - t;
    for (u32 j = 0; j < 3; ++j) {
      const fs t0 = w * fa(j);
      const fs v = t0 + t * fb(j);
      g::wr32(out + 4 * j, u32(fs::trunc(v)));
      g::charge(kStraight / 3);
    }
    return finish(g::rd32(e + K_CODE));
  }
  gx::skips(kStraight);  // the straight blend

  // Curve: tangents from the neighbouring keys, scaled to the chord.
  const u32 p = e - kKeySize, nn = n + kKeySize;
  const bool first_key = g::rds16(start) == 0;
  vec3 ta = chosen_tangent(first_key, !first_key && g::rds32(p + K_CURVE) == 0, n, e, e, p, n, p);
  const bool end_next = duration(n) <= 0;
  vec3 tb = chosen_tangent(end_next, !end_next && g::rds32(n + K_CURVE) == 0, n, e, nn, n, nn, e);
  vec3 chord;
  for (u32 j = 0; j < 3; ++j) chord.x[j] = fs::cvt(s32(g::rd32(area_b + 4 * j) - g::rd32(area_a + 4 * j)));
  const fs l = length(chord);
  g::charge(kChord);
  if (g::lt(zero, l)) {
    rescale(ta, l, kStartTangent);
    rescale(tb, l, kEndTangent);
  } else {
    gx::skips(2 * (kRatio + kScale));  // the rescales
  }
  const fs sq = t * t;
  const fs cu = sq * t;
  const fs t1 = cu + cu;
  const fs h1 = (t1 - sq * g::rdf(kSquare)) + g::rdf(kConstant);
  const fs t2 = cu * g::rdf(kCube);
  const fs h2 = t2 + sq * g::rdf(kSquare);
  const fs h3 = (cu - (sq + sq)) + t;
  const fs h4 = cu - sq;
  g::charge(kBasis);
  for (u32 j = 0; j < 3; ++j) {
    const fs t3 = fa(j) * h1;
    const fs t4 = t3 + (fb(j) * h2);
    const fs t5 = t4 + ta.x[j] * h3;
    const fs v = t5 + tb.x[j] * h4;
    g::wr32(out + 4 * j, u32(fs::trunc(v)));
    g::charge(kCurveOut / 3);
  }
  finish(g::rd32(e + K_CODE));
}
