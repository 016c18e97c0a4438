// The strip along a path of 14 sections: a position value picks and
// interpolates a step of the path, whose point, angle and section are
// published; the 40 segments (model pairs) nearest the viewer's Z are drawn
// in the direction it faces, with one far model, then the particles and the
// flip panel field.
#include "guest/draw_pass/draw_pass.h"

using namespace draw_pass;

namespace {

constexpr u32 kSections = 0x8023DF40u;  // 14 x {A, B, steps address, step count}
constexpr u32 kStripMatrix = 0x8023DFE8u;
constexpr u32 kStripAngle = 0x802CEABCu;  // s32; its low half is returned by the angle routine
constexpr u32 kStripSection = 0x802CEACCu;
constexpr u32 kPrefixedDraw = 0x800059DCu;  // (model, x, y, z), +16 &matrix, +20 parameter
constexpr u32 kLargerProgress = 0x800A3D4Cu;
constexpr u32 kTurnedScenery = 0x80092710u;
constexpr u32 kStripDraw = 0x80095958u;

u32 sec(s32 s) { return kSections + 12u * u32(s); }
u32 steps(s32 s) { return g::rd16(sec(s) + 8); }
s32 segments(s32 s) { return s32(steps(s) / 30u); }
u32 end_record(s32 s) { return g::rd32(sec(s) + 4) + 20u * steps(s); }
s32 next(s32 s) {
  s = s16(s + 1);
  return s == 14 ? 4 : s;
}
s32 prev(s32 s) {
  s = s16(s - 1);
  if (s == 3) return 13;
  return s < 0 ? 0 : s;
}

struct walk {
  s32 s, g;
  u32 xw, zw;
  void forward() {
    g -= segments(s);
    const u32 e = end_record(s);
    zw -= g::rd32(e + 8);
    xw -= g::rd32(e);
    s = next(s);
    g::charge(16);
  }
  void backward() {
    s = prev(s);
    g += segments(s);
    const u32 e = end_record(s);
    xw += g::rd32(e);
    zw += g::rd32(e + 8);
    g::charge(16);
  }
};

// One segment's pair of models, when the section is drawn: the test 3, each
// draw its five arguments and its jal pair (`site` the first's jal).
constexpr int kPairTest = 3, kPairDraw = 5 + 2;
bool draw_pair(const walk& w, u32 site) {
  g::charge(kPairTest);
  if (s16(w.s) <= 0) {
    gx::skips(2 * kPairDraw);  // the two draws
    return true;
  }
  const u32 a = g::rd16(sec(w.s)), b = g::rd16(sec(w.s) + 2);
  if (!gx::call5(kValueDraw, site, a - u32(w.g), 0u - w.xw, 0, 0u - w.zw, kStripMatrix)) return false;
  return gx::call5(kValueDraw, site + 4u * kPairDraw, b - u32(w.g), 0u - w.xw, 0, 0u - w.zw, kStripMatrix);
}

s32 lerp(s32 a, s32 b, u32 r) { return s32(u32(a) + u32(s32((u32(b) - u32(a)) * r) / 300)); }

}  // namespace

// (position value). The words by step are an estimate, laid out in this
// order, and so are the call sites, placed by them: the section and step 22
// (with the 248 words that the named steps' own charges leave, charged
// there), a pass of the section walk 8, the interpolation 43, the view's
// segment 12 and its walk's pass 20 (a step forward 16), the heading's test
// 5; facing the strip's start the walk back's pass 19, the 40 pairs' pass 39
// (the pair 17, a step 16, the rest 6) and the end model 8 (its six
// arguments and its jal pair); facing away the walk forward's pass 20, the
// pairs' pass 39 and the end model 8; the two calls and the return 30.
GUEST_ROUTINE(80095958, 80096178) {
  constexpr int kStep = 16, kSectionPass = 8, kForwardPass = kStep + 4, kBackPass = kStep + 3;
  constexpr int kPairPass = kPairTest + 2 * kPairDraw + kStep + 6, kEndModel = 6 + 2;
  constexpr int kFacing = kBackPass + kPairPass + kEndModel, kAway = kForwardPass + kPairPass + kEndModel;
  constexpr int kEntry = 20 + 2 + 248, kInterpolation = 40 + 3, kSegment = 12, kHeading = 5;
  constexpr u32 kFacingAt =
      0x80095958u + 4u * (kEntry + kSectionPass + kInterpolation + kSegment + kForwardPass + kHeading);
  constexpr u32 kAwayAt = kFacingAt + 4u * kFacing;
  constexpr u32 kPairsAt = kFacingAt + 4u * (kBackPass + kPairTest + 5), kEndAt = kFacingAt + 4u * (kFacing - 2);
  constexpr u32 kAwayPairsAt = kAwayAt + 4u * (kForwardPass + kPairTest + 5), kAwayEndAt = kAwayAt + 4u * (kAway - 2);
  constexpr u32 kCallsAt = kAwayAt + 4u * kAway;
  const u32 pv = g::r(g::A0);
  gx::frame fr(64, 60);
  const u32 q = pv / 300, r = pv % 300;
  s32 s = 1;
  u32 t = q;
  if (q >= 1350) {
    s = 4;
    t = (q - 1350) % 6600;
  }
  gx::host_divides(2);
  g::charge(20 + 248 + 2 * 36);
  if (t < steps(s)) gx::skips(kSectionPass);  // the section walk not entered
  while (t >= steps(s)) {
    t -= steps(s);
    s = next(s);
    gx::pass_end(t >= steps(s), kSectionPass, kSectionPass);
  }
  const u32 ra = g::rd32(sec(s) + 4) + 20 * t, rb = ra + 20;
  const s32 x = lerp(g::rds32(ra), g::rds32(rb), r);
  const s32 z = lerp(g::rds32(ra + 8), g::rds32(rb + 8), r);
  const s32 angle = lerp(g::rds16(ra + 14), g::rds16(rb + 14), r);
  g::wr32(kEffectRefX, u32(x));
  g::wr32(kEffectHeightWord, 0);
  g::wr32(kEffectRefZ, u32(z));
  g::wr32(kStripSection, u32(s32(s16(s))));
  g::wr32(kStripAngle, u32(angle));
  gx::host_divides(3);  // the three interpolations' divisions by 300
  g::charge(40 + 3 * 36);
  walk w{s, 0, u32(x), u32(z)};
  const s32 vz = g::rds32(kViewZ);
  w.g = s32(t / 30) - vz / 131072;
  g::charge(12);
  if (vz >= 0 && w.g >= segments(w.s)) {
    while (w.g >= segments(w.s)) {
      w.forward();
      gx::pass_end(w.g >= segments(w.s), 4, kForwardPass);
    }
  } else {
    gx::skips(kForwardPass);  // the view's walk not entered
  }
  const u32 h = g::rd16(kViewAngleY);
  g::charge(5);
  if (((h + 0x3FFF) & 0xFFFF) < 0x7FFF) {
    gx::skips(kAway);  // the walk facing away
    w.g -= 4;
    if (w.g >= 0) gx::skips(kBackPass);  // the walk back not entered
    while (w.g < 0) {
      w.backward();
      gx::pass_end(w.g < 0, 3, kBackPass);
    }
    for (int k = 0; k < 40; ++k) {
      if (!draw_pair(w, kPairsAt)) return;
      w.g += 1;
      if (w.g >= segments(w.s))
        w.forward();
      else
        gx::skips(kStep);  // the step forward
      gx::pass_end(k + 1 < 40, 6, kPairPass);
    }
    if (!gx::call6(kPrefixedDraw, kEndAt, 0x984, 0, 0, g::rd32(kViewZ) - 0x460000u, kStripMatrix, 0x6000)) return;
  } else {
    gx::skips(kFacing);  // the walk facing the start
    w.g += 4;
    if (w.g < segments(w.s)) gx::skips(kForwardPass);  // the walk forward not entered
    while (w.g >= segments(w.s)) {
      w.forward();
      gx::pass_end(w.g >= segments(w.s), 4, kForwardPass);
    }
    for (int k = 0; k < 40; ++k) {
      if (!draw_pair(w, kAwayPairsAt)) return;
      w.g -= 1;
      if (w.g < 0)
        w.backward();
      else
        gx::skips(kStep);  // the step back
      gx::pass_end(k + 1 < 40, 6, kPairPass);
    }
    if (!gx::call6(kPrefixedDraw, kAwayEndAt, 0x984, 0u - w.xw, 0, g::rd32(kViewZ) + 0x460000u, kStripMatrix, 0x6000))
      return;
  }
  if (!g::call(kParticlePass, kCallsAt)) return;
  if (!g::call(kPanelField, kCallsAt + 8)) return;
  g::charge(24);
  fr.pop();
  g::ret();
}

// Entry from the player records: the turned scenery first when neither has
// progressed, then the strip at their progress.
GUEST_ROUTINE(8009617C, 800961C4) {
  gx::frame fr(24, 20);
  g::charge(3);                                        // the frame, ra and s0 kept
  if (!g::call(kLargerProgress, 0x80096188u)) return;  // larger of the records' progress words
  const u32 v = g::r(g::V0);
  g::charge(3);  // V into s0, the test of V with its delay slot
  // The origin's five loads, one in the branch's delay slot and one in the
  // call's (the split of the range's words between the steps is an
  // estimate, and the two calls' sites are placed by it).
  if (v == 0) {
    g::r(g::A0, 0x00165680u);
    g::r(g::A1, 0xFFFEBA00u);
    g::r(g::A2, 0x000C0000u);
    g::charge(3);
    if (!g::call(kTurnedScenery, 0x800961A8u)) return;
  } else {
    gx::skips(5);  // the origin's other loads and the turned scenery's call
  }
  g::r(g::A0, v + 18000);  // in the call's delay slot
  if (!g::call(kStripDraw, 0x800961B0u)) return;
  g::pc(0x800961B8u);
  g::charge(2);  // ra and s0 back
  fr.pop();
  g::ret();
}

// Entry with a fixed position.
GUEST_ROUTINE(800961C8, 800961E8) {
  gx::frame fr(24, 16);
  g::r(g::A0, 0x00180858u);  // its low half in the call's delay slot
  g::charge(3);              // the frame, ra kept, the position's high half
  if (!g::call(kStripDraw, 0x800961D4u)) return;
  g::pc(0x800961DCu);
  g::charge(2);  // ra back, and the word before the return
  fr.pop();
  g::ret();
}

// v0 = the published strip angle.
GUEST_ROUTINE(800961EC, 800961F4) {
  g::r(g::V0, u32(s32(g::rds16(kStripAngle + 2))));  // the load in the return's delay slot
  gx::exit_stretch(0x800961ECu, 0x800961F4u);
  g::ret();
}
