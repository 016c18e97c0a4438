// The layout scene: the scenery of the current layout mode (a strip of
// models running along the ground, or a turning arc of models around the
// origin) with the view-centred model, one step of the layout values'
// glides, and the figures laid out for the frame.
#include <iterator>

#include "guest/placement_layout/placement_layout.h"
#include "guest/pose_maths/pose_maths.h"

using namespace placement_layout;
using g::fr;
using g::fs;

namespace {

inline fs c(u32 addr) { return g::rdf(addr); }

// One model: the three angle words at sp + 16, 20, 24, then the call.
[[nodiscard]] bool draw(u32 site, u32 model, u32 x, u32 y, u32 z, u32 ay) {
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 16u, 0);
  g::wr32(sp + 20u, ay);
  g::wr32(sp + 24u, 0);
  g::charge(3);
  return gx::call4(kModelDraw, site, model, x, y, z);
}

[[nodiscard]] bool fcall(u32 routine, u32 site, fs x, fs* out) {
  g::f(12, x);
  if (!g::call(routine, site)) return false;
  *out = g::f(0);
  return true;
}

// Time since the mode was chosen: the later player time minus the stamp,
// an unsigned count converted to single.
fr layout_time() {
  const u32 w0 = g::rd32(kPlayerTime0), w1 = g::rd32(kPlayerTime1);
  const u32 e = (w0 > w1 ? w0 : w1) - g::rd32(kLayoutStamp);
  g::charge(8);
  if (s32(e) >= 0) {
    gx::skips(4);  // the halving path
    return fs::cvt(s32(e));
  }
  const u32 u = (e >> 1) | (e & 1u);
  g::charge(4);
  const fs t0 = fs::cvt(s32(u));
  return t0 + fs::cvt(s32(u));
}

// A single as an unsigned count: above the threshold through the top bit.
s32 unsigned_of(fs x, fs threshold) {
  g::charge(6);
  return s32(pose_maths::unsigned_word(x, threshold, {.split_charge = 4, .plain_charge = 2}));
}

// The view looks across the strip: the second view angle in 0x4001..0xBFFF.
bool view_across() { return u32(g::rd16(kViewAngleY)) - 0x4001u < 0x7FFFu; }

inline u32 half(s32 v) { return u32(s32(s16(v))); }

// A negative cycle index brought into range: the entry test (two words),
// then passes of three adding the cycle length while it stays negative.
s32 raise_index(s32 v, s32 cycle) {
  g::charge(2);
  if (v >= 0) {
    gx::skips(3);  // the pass not entered
    return v;
  }
  do {
    v += cycle;
    gx::pass_end(v < 0, 3, 3);
  } while (v < 0);
  return v;
}

// The origin's three words read and the y offset added: four words before
// the draw.
[[nodiscard]] bool centre_model(u32 site, u32 turn) {
  g::charge(4);
  return draw(site, 0x7E9u, g::rd32(kCameraOrigin), g::rd32(kCameraOrigin + 4u) + 0x1DC00u, g::rd32(kCameraOrigin + 8u),
              turn);
}

// Mode 0: 24 models along z following the layout time.
[[nodiscard]] bool strip(fs* phase) {
  g::pc(0x80099584u);
  const fs t = layout_time();
  *phase = ((t * c(0x802C1288u)) / c(0x802C128Cu)) / c(0x802C1290u);
  s32 p = fs::trunc(*phase * c(0x802C1294u));
  p = p - 131072 * (p / 131072);
  s32 n = fs::trunc((*phase * c(0x802C1298u)) / c(0x802C129Cu));
  g::charge(20 + 3);
  u32 z;
  if (view_across()) {
    n -= 20;
    z = u32(p) + 0x280000u;
    gx::skips(3);  // the other offsets
  } else {
    n -= 4;
    z = u32(p) + 0x80000u;
    gx::skips(3);  // the offsets of the view across
  }
  g::charge(3);
  n = raise_index(n, 10);
  // Each remainder by 10 takes its quotient from the high word of the
  // product by 0xCCCCCCCD: a multiply, charged with its step. The strip's
  // 101 words less those of the steps above and of one pass leave 34 to the
  // first remainder, the loop's set-up and the jump to the centre model: an
  // estimate of their split.
  u32 m = u32(n) % 10u;
  gx::host_multiplies(1);
  g::charge(3 + 34);
  for (int i = 0; i < 24; ++i) {
    if (!draw(0x800996D8u, u32(s32(g::rds16(kStripModels + 2u * m))), 0, 0, z, 0)) return false;
    z += 0xFFFE0000u;
    m = (m + 1u) % 10u;
    gx::host_multiplies(1);
    gx::pass_end(i + 1 < 24, 12 + 3, 9 + 12);
  }
  return true;
}

// Mode 1: the turning centre model and an arc of 18 segments, some with
// extra models. The description gives the branch's range alone: each step's
// words are an estimate, and the calls stand where they put them from the
// branch's start. The 87 words no step names are shared out over the steps
// that run once, by their estimates: the phase 12 takes 30, the remainder
// and quotient 13 take 32, the two sides' offsets 3 each take 8 and 7, the
// radii's loads 4 take 10; a segment's pass (125 words with every extra)
// stands as each pass runs it.
[[nodiscard]] bool ring_one(fs* phase) {
  g::pc(0x80099724u);
  const fs t = layout_time();
  *phase = (((t * c(0x802C12A0u)) / c(0x802C12A4u)) / c(0x802C12A8u)) / c(0x802C12ACu);
  const s32 s = unsigned_of((*phase * c(0x802C12B0u)) / c(0x802C12B4u), c(0x802C12B8u));
  // s / 3 from the high word of s x 0x55555556: a multiply.
  gx::host_multiplies(1);
  g::charge(12 + 30 + 3);  // the phase's words with their share; the multiply's cycles
  if (!centre_model(0x80099858u, half(s / 3))) return false;
  s32 r = s32(0u - u32(s)) % 1024;
  s32 q = s / 1024;
  fs angle = fs::of_bits(0);
  g::charge(13 + 32);
  if (view_across()) {
    r -= 0xC00;
    q -= 3;
    g::charge(3 + 8);
    gx::skips(3 + 7);  // the other offsets
  } else {
    r -= 0x3800;
    q -= 14;
    gx::skips(3 + 8);  // the offsets of the view across
    g::charge(3 + 7);
  }
  angle = (fs::cvt(s32(u32(r) & 0xFFFFu)) * c(0x802C12BCu)) / c(0x802C12C0u);
  q = raise_index(q, 8) & 7;
  const fs radius = c(0x802C12C4u), far = c(0x802C12C8u), near = c(0x802C12CCu);
  g::charge(4 + 10);
  constexpr int kPair = 19, kFour = 27, kOne = 2 * 27;  // the extras' words
  for (int seg = 0; seg < 18; ++seg) {
    fs cs, sn;
    if (!fcall(kCos, 0x800999B4u, angle, &cs)) return false;
    if (!fcall(kFloatSine, 0x800999BCu, angle, &sn)) return false;
    const u32 turn = half(0x8000 - r);
    const s32 x = fs::trunc(cs * radius);
    const s32 z = fs::trunc(sn * radius);
    if (!draw(0x800999E0u, u32(s32(g::rds16(kRing1Models + 2u * u32(q)))), u32(x), 0, u32(z), turn)) return false;
    g::charge(4);
    if (q == 2 || q == 7) {
      gx::skips(kFour + kOne);  // the extras of q = 4 and q = 1
      if (!fcall(kCos, 0x800999F8u, angle, &cs)) return false;
      if (!fcall(kFloatSine, 0x80099A00u, angle, &sn)) return false;
      const s32 x = fs::trunc(cs * radius);
      const s32 z = fs::trunc(sn * radius);
      g::charge(6);
      if (!draw(0x80099A3Cu, q == 2 ? 0x7EEu : 0x7EDu, u32(x), 0, u32(z), turn)) return false;
    } else if (q == 4 || q == 1) {
      gx::skips(kPair + (q == 4 ? kOne : kFour));  // the other extras
      struct extra {
        u32 c1, c2, c3, c4;
        bool held;  // the held radii f30 and f28 instead of constants
        u32 y;
      };
      const extra ex[] = {{0x802C12D0u, 0x802C12D4u, 0x802C12D8u, 0x802C12DCu, false, 0xFFFF4200u},
                          {0x802C12E0u, 0x802C12E4u, 0x802C12E8u, 0x802C12ECu, false, 0xFFFFE480u},
                          {0, 0, 0, 0, true, 0xFFFF8080u}};
      const size_t first = q == 4 ? 0 : 1, last = q == 4 ? 1 : 3;
      for (size_t i = first; i < last; ++i) {
        const u32 site = 0x80099A44u + 4u * u32(kFour) * u32(i);  // each extra's words after the other
        const fs k1 = ex[i].held ? far : c(ex[i].c1), k2 = ex[i].held ? near : c(ex[i].c2);
        fs c1, s1, s2, c2;
        if (!fcall(kCos, site, angle, &c1)) return false;
        if (!fcall(kFloatSine, site + 0x08u, angle, &s1)) return false;
        const fs t0 = c1 * k1;
        const s32 x = fs::trunc(t0 + s1 * k2);
        if (!fcall(kFloatSine, site + 0x10u, angle, &s2)) return false;
        if (!fcall(kCos, site + 0x18u, angle, &c2)) return false;
        const fs k3 = ex[i].held ? far : c(ex[i].c3), k4 = ex[i].held ? near : c(ex[i].c4);
        const fs t1 = s2 * k3;
        const s32 z = fs::trunc(t1 - c2 * k4);
        g::charge(10);
        if (!draw(site + 0x64u, 0x7ECu, u32(x), ex[i].y, u32(z), u32(s32(g::rds16(kViewAngleY))))) return false;
      }
    } else {
      gx::skips(kPair + kFour + kOne);  // no extra model
    }
    r += 1024;
    q = (q + 1) & 7;
    angle = angle + c(0x802C12F0u);
    gx::pass_end(seg + 1 < 18, 8, 25 + kPair + kFour + kOne);
  }
  return true;
}

// Mode 2: the centre model turning the other way and an arc of 20 segments,
// every fourth with an extra model. Laid out as mode 1: the 41 words no step
// names shared out over the steps that run once (the phase 14 takes 17, the
// remainder and quotient 13 take 16, the view's offsets 3 take 3, the
// radii's loads 4 take 5); a segment's pass of 43 words as it runs.
[[nodiscard]] bool ring_two(fs* phase) {
  g::pc(0x80099BB0u);
  const fs t = layout_time();
  const fs twice = t * c(0x802C12F4u);
  fs f24 = twice + twice;
  f24 = ((f24 / c(0x802C12F8u)) / c(0x802C12FCu)) / c(0x802C1300u);
  *phase = f24;
  const s32 s = unsigned_of((f24 * c(0x802C1304u)) / c(0x802C1308u), c(0x802C130Cu));
  const s32 m = s32(0u - u32(s));
  // m / 3 as in mode 1: a multiply-high.
  gx::host_multiplies(1);
  g::charge(14 + 17 + 3);  // the phase's words with their share; the multiply's cycles
  if (!centre_model(0x80099CB8u, half(m / 3))) return false;
  s32 r = m % 1024;
  s32 q = s / 1024;
  g::charge(13 + 16);
  if (view_across()) {
    r -= 0x3000;
    q -= 12;
    g::charge(3 + 3);
  } else {
    gx::skips(3 + 3);  // the offsets of the view across
  }
  fs angle = (fs::cvt(s32(u32(r) & 0xFFFFu)) * c(0x802C1310u)) / c(0x802C1314u);
  q = raise_index(q, 16) & 15;
  const fs radius = c(0x802C1318u), inner = c(0x802C131Cu);
  g::charge(4 + 5);
  constexpr int kExtra = 19;  // the extra model's words
  for (int seg = 0; seg < 20; ++seg) {
    const fs back = -angle;
    fs cs, sn;
    if (!fcall(kCos, 0x80099D84u, back, &cs)) return false;
    if (!fcall(kFloatSine, 0x80099D8Cu, back, &sn)) return false;
    const u32 turn = half(r);
    const s32 x = fs::trunc(cs * radius);
    const s32 z = fs::trunc(sn * radius);
    if (!draw(0x80099DB0u, u32(s32(g::rds16(kRing2Models + 2u * u32(q)))), u32(x), 0, u32(z), turn)) return false;
    g::charge(3);
    if ((q & 3) == 3) {
      if (!fcall(kCos, 0x80099DC4u, back, &cs)) return false;
      if (!fcall(kFloatSine, 0x80099DCCu, back, &sn)) return false;
      const s32 x = fs::trunc(cs * inner);
      const s32 z = fs::trunc(sn * inner);
      g::charge(6);
      if (!draw(0x80099E08u, 0x7EBu, u32(x), 0xF00u, u32(z), turn)) return false;
    } else {
      gx::skips(kExtra);  // the extra model
    }
    r += 1024;
    q = (q + 1) & 15;
    angle = angle + c(0x802C1320u);
    gx::pass_end(seg + 1 < 20, 8, 24 + kExtra);
  }
  return true;
}

// A value moved by its rate, stopped at its target once it passes it. The
// glides take 28 of their 56 words each; their split is an estimate: the
// rate's load and first test 4, the rising side 12 (the sum, its test and
// the jump past the falling side 8, the stop 4), the falling side 12 (its
// test 3, the sum and its test 5, the stop 4).
void glide(u32 value, u32 target, u32 rate) {
  constexpr int kStop = 4, kSide = 12;
  const fs zero = fs::of_bits(0), rt = g::rdf(rate);
  g::charge(4);
  if (g::lt(zero, rt)) {
    gx::skips(kSide);  // the falling side
    const fs v = g::rdf(value) + rt;
    g::wrf(value, v);
    g::charge(6 + 2);
    if (g::lt(g::rdf(target), v)) {
      g::wrf(value, g::rdf(target));
      g::wrf(rate, zero);
      g::charge(kStop);
    } else {
      gx::skips(kStop);  // the stop
    }
    return;
  }
  gx::skips(kSide);  // the rising side
  g::charge(3);
  if (!g::lt(rt, zero)) {
    gx::skips(kSide - 3);  // the falling side's sum and stop
    return;
  }
  const fs v = g::rdf(value) + rt;
  g::wrf(value, v);
  g::charge(5);
  if (g::lt(v, g::rdf(target))) {
    g::wrf(value, g::rdf(target));
    g::wrf(rate, zero);
    g::charge(kStop);
  } else {
    gx::skips(kStop);  // the stop
  }
}

constexpr int kKept[] = {g::RA, g::S5, g::S4, g::S3, g::S2, g::S1, g::S0};
constexpr u32 kKeptAt[] = {56, 52, 48, 44, 40, 36, 32};
constexpr int kKeptF[] = {30, 28, 26, 24, 22, 20};
constexpr u32 kKeptFAt[] = {84, 80, 76, 72, 68, 64};

// The view-centred model's step, by estimates: the origin's words with the
// y offset 4, the angle words 3, the draw's four moves and its jal pair,
// which ends the step.
constexpr gx::step kCentreSteps[] = {{.name = "origin", .words = 4},
                                     {.name = "angles", .words = 3},
                                     {.name = "arguments", .words = 4},
                                     {.name = "draw", .fixed = 2}};
constexpr gx::layout kCentreModel = gx::lay_out({.first = 0x80099E30u, .last = 0x80099E60u}, kCentreSteps);

}  // namespace

// No arguments: the scenery of the layout mode, the glides of A and B, then
// the placement layout with the mode's phase. The return's delay slot is an
// entry that runs on into the strip row.
GUEST_ROUTINE(80099534, 80099F88, 0x80099F88u) {
  if (gx::run_on(pc, 0x80099F88u, kStripRow)) return;
  g::pc(0x80099534u);
  g::r(g::SP, g::r(g::SP) - 88u);
  const u32 sp = g::r(g::SP);
  for (size_t i = 0; i < std::size(kKept); ++i) gx::keep_at(sp, kKept[i], kKeptAt[i]);
  for (size_t i = 0; i < std::size(kKeptF); ++i) g::wr32(sp + kKeptFAt[i], g::f(kKeptF[i]).bits);
  g::charge(gx::words(0x80099534u, 0x80099568u));
  g::pc(0x8009956Cu);
  g::wr32(kDrawPassWord, 0);
  g::wr16(kViewMarker, 2);
  g::charge(gx::words(0x8009956Cu, 0x80099574u));
  fs phase = g::f(24);
  const s16 mode = g::rds16(kLayoutMode);
  // The dispatch's three tests, and the branches that a mode leaves out.
  constexpr int kStrip = gx::words(0x80099584u, 0x80099714u), kRingOne = gx::words(0x80099724u, 0x80099BA4u),
                kRingTwo = gx::words(0x80099BB0u, 0x80099E2Cu), kCentre = gx::words(0x80099E30u, 0x80099E60u);
  constexpr int kTestOne = gx::words(0x80099718u, 0x80099720u), kTestTwo = gx::words(0x80099BA8u, 0x80099BACu);
  g::charge(gx::words(0x80099578u, 0x80099580u));
  bool centre = true;
  if (mode == 0) {
    gx::skips(kTestOne + kRingOne + kTestTwo + kRingTwo);
    if (!strip(&phase)) return;
  } else {
    gx::skips(kStrip);
    g::charge(kTestOne);
    if (mode == 1) {
      gx::skips(kTestTwo + kRingTwo + kCentre);
      if (!ring_one(&phase)) return;
      centre = false;
    } else {
      gx::skips(kRingOne);
      g::charge(kTestTwo);
      if (mode == 2) {
        gx::skips(kCentre);
        if (!ring_two(&phase)) return;
        centre = false;
      } else {
        gx::skips(kRingTwo);
      }
    }
  }
  if (centre) {
    constexpr gx::laid<kCentreModel> lay;
    g::pc(lay.at("origin"));
    if (!centre_model(lay.at("draw"), 0)) return;  // the origin's, the angles' and the moves' words charged there
  }
  g::pc(0x80099E64u);
  glide(kLayoutA, kTargetA, kRateA);
  glide(kLayoutB, kTargetB, kRateB);
  g::pc(0x80099F44u);
  g::f(12, phase);
  if (!g::call(kLayout, 0x80099F44u)) return;
  g::pc(0x80099F4Cu);
  for (size_t i = 0; i < std::size(kKept); ++i) gx::restore_at(sp, kKept[i], kKeptAt[i]);
  for (size_t i = 0; i < std::size(kKeptF); ++i) g::f(kKeptF[i], g::rdf(sp + kKeptFAt[i]));
  g::r(g::SP, sp + 88u);
  g::charge(gx::words(0x80099F4Cu, 0x80099F88u) - 2);
  g::ret();
}

// The first eight strip models in a fixed row beside the path. The split of
// the 32 words is an estimate: six of the frame, three of the loop's set-up
// (the first depth, the count, the table); a pass the draw and six of the
// next depth, the count and the branch back; six of the reloads.
GUEST_ROUTINE(80099F8C, 8009A008, 0x8009A008u) {
  if (gx::run_on(pc, 0x8009A008u, kSetMode)) return;
  constexpr int kPass = 3 + 4 + 2 + 6;
  gx::frame fr(56, 48);
  const int kept[] = {g::S3, g::S2, g::S1, g::S0};
  for (int i = 0; i < 4; ++i) fr.keep(kept[i], 44u - 4u * u32(i));
  g::charge(6 + 3);
  u32 z = 0xFFED0000u;
  for (u32 k = 0; k < 8; ++k) {
    g::pc(0x80099FB0u);  // each pass's 15 words (an estimate, as the sites it lays out)
    if (!draw(0x80099FCCu, u32(s32(g::rds16(kStripModels + 2u * k))), 0x30000u, 0, z, 0)) return;
    z -= 0x20000u;
    gx::pass_end(k + 1 < 8, 6, kPass);
  }
  g::pc(0x80099FECu);
  for (int i = 0; i < 4; ++i) fr.restore(kept[i], 44u - 4u * u32(i));
  g::charge(6);
  fr.pop();
  g::ret();
}
