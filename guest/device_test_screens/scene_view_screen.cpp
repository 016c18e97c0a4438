// The scene-view screen, once per pass: the viewpoint moved by the inputs
// (or the view parameter changed), presets stepped, the 3D view set (in
// preset 4 from the drawing table, whose entries are drawn too), the scene
// drawn, a shot tested against the drawn models, the viewpoint printed.
#include "guest/device_test_screens/device_test_screens.h"

using namespace device_test_screens;

namespace {

constexpr u32 kFrame = 64;
constexpr u32 kPos = 32;     // three position words
constexpr u32 kAngles = 44;  // three angle halfwords

// The routine's word `n` as its steps' estimates lay them out (below, at the
// routine): the sites of its calls.
constexpr u32 at(int n) { return 0x8008E6B4u + 4 * u32(n); }

s32 sixteenth(s32 v) { return (v < 0 ? v + 15 : v) >> 4; }

// Float sine or cosine of t: f0. False on unwind.
bool trig(u32 routine, u32 site, g::fs t, g::fs* out) {
  g::f(12, t);
  if (!g::call(routine, site)) return false;
  *out = g::f(0);
  return true;
}

// Preset 4: the view from drawing-table entry 5 with the viewpoint as an
// offset, and drawing-table entries 1 to 11 drawn as models.
bool table_view(u32 sp) {
  const u32 pos = sp + kPos, ang = sp + kAngles;
  if (!gx::call3(kEntryCopy, at(164), 5, pos, ang)) return false;
  g::f(12, g::rdf(kSceneParamValue));
  g::r(g::A1, 0);  // f14 is left as it is
  g::charge(4);
  if (!g::call(kViewParamTo, at(170))) return false;
  const s32 e = g::rds16(ang + 2);
  const g::fs xf = g::fs::cvt(g::rds32(kSceneView + SV_X));
  const g::fs zf = g::fs::cvt(g::rds32(kSceneView + SV_Z));
  const g::fs t = (g::fs::cvt(e) * g::rdf(kAngleScale)) / g::rdf(kAngleDivisor);
  g::charge(17);
  g::fs c, s;
  if (!trig(kCos, at(189), t, &c)) return false;
  if (!trig(prog::kFloatSine, at(191), t, &s)) return false;
  const g::fs t0 = g::fs::cvt(g::rds32(pos + 0));
  const g::fs t1 = xf * c;
  g::wr32(pos + 0, u32(g::fs::trunc(t0 + (t1 + (zf * s)))));
  g::wr32(pos + 4, g::rd32(pos + 4) + g::rd32(kSceneView + SV_Y));
  g::charge(19);
  if (!trig(kCos, at(212), t, &c)) return false;
  if (!trig(prog::kFloatSine, at(214), t, &s)) return false;
  const g::fs t2 = g::fs::cvt(g::rds32(pos + 8));
  const g::fs t3 = zf * c;
  g::wr32(pos + 8, u32(g::fs::trunc(t2 + (t3 - (xf * s)))));
  g::wr16(ang + 0, u16(g::rd16(ang + 0) + g::rd16(kSceneView + SV_ANGLE_A)));
  g::wr16(ang + 2, u16(g::rd16(ang + 2) + g::rd16(kSceneView + SV_HEADING)));
  g::wr16(ang + 4, u16(g::rd16(ang + 4) + g::rd16(kSceneView + SV_ANGLE_C)));
  g::charge(24);
  if (!gx::call4(prog::kViewRotation, at(244), u32(s32(g::rds16(ang))), u32(s32(g::rds16(ang + 2))),
                 u32(s32(g::rds16(ang + 4))), 4))
    return false;
  if (!gx::call3(prog::kSetViewOrigin, at(249), g::rd32(pos), g::rd32(pos + 4), g::rd32(pos + 8))) return false;
  g::charge(1);
  for (u32 n = 1; n <= 11; ++n) {
    if (!gx::call3(kEntryCopy, at(255), n, pos, ang)) return false;
    g::wr32(sp + 16, u32(s32(g::rds16(ang + 0))));
    g::wr32(sp + 20, u32(s32(g::rds16(ang + 2))));
    g::wr32(sp + 24, u32(s32(g::rds16(ang + 4))));
    g::charge(11);
    if (!gx::call4(prog::kModelDraw, at(272), u32(s32(g::rds16(kSceneModels + 8 * (n - 1) + 2))), g::rd32(pos),
                   g::rd32(pos + 4), g::rd32(pos + 8)))
      return false;
    gx::pass_end(n < 11, 5, 5 + 11 + 6 + 5);
  }
  if (bit(kP1New, 0x0002)) {
    const u32 i = g::rd32(kSceneParamIndex) + 1;
    g::wr32(kSceneParamIndex, s32(i) < 3 ? i : 0u);
    g::charge(5);
    if (!gx::call2(kSetMode, at(289), g::rd32(kSceneParamIndex), 0)) return false;
  } else {
    gx::skips(5 + 4);  // the index step and its call
  }
  g::charge(2);  // the jump past the plain view
  return true;
}

}  // namespace

// The split of its 451 words between the steps is an estimate: the frame
// 3; the parameter bit's test 3; the parameter change 24 (the up bit's test
// 3, its value 3 and jump 2, the down bit's test 3 and value 3, the store
// and the call 8, the jump past the move 2); the move 36 (the sine and
// cosine 16, the forward bit's test 3, its steps 6 and jump 2, the back
// bit's test 3 and steps 6); the counters 12; the heading and the height 14
// each (a bit's test 3, its step 3 with the jump 2, the other's test 3 and
// step 3); the preset step 27 (its bit 3, the count 4, the load 3, the test
// 3, preset 3's cue 6 with its jump 2, the other cue 6); the leave 7; the
// preset-4 test 3; the drawing-table view 117 and the plain view 11; the
// draw pass and the preset-6 test 6, its models 63; the shot 10; the
// read-out 45; the return 5. The estimates hold their share of the 51 words
// of the range no step names, in proportion to each block's words: the
// parameter change 3 (its two values and its store 1 each), the move 5 (the
// sine and cosine 3, each way's steps 1), the counters 2, the heading and
// the height 2 each (each step 1), the preset step 3 (the count 2, the test
// 1), the leave 1 (the mode's store), the drawing-table view 15 (the
// parameter 1, the angle 3, the x 3, the z and the angles 4, an entry's
// pass 3 with its stores 2 and its step 1, the index step 1), the plain
// view 1, the draw pass's test 1, the models 8 (each 1, the first 2), the
// shot's test 1, the read-out 6 (each field 1, the first 2), the return 1.
// The steps are laid out in that order and the calls stand at the words
// that layout gives them (`at`), with no step addresses between.
GUEST_ROUTINE(8008E6B4, 8008EDBC) {
  constexpr int kTableView = 5 + 6 + 17 + 4 + 19 + 4 + 24 + 6 + 5 + 1 + 27 + 3 + 9 + 2;
  constexpr int kPlainView = 1 + 6 + 5;
  constexpr int kChange = 3 + 4 + 2 + 3 + 4 + 9 + 2, kMove = 19 + 3 + 7 + 2 + 3 + 7;
  gx::frame fr(kFrame, 56);
  g::charge(3);
  // The view parameter, or the move along the heading.
  if (bit(kP1Now, 0x0400)) {
    gx::skips(kMove);  // the move
    bool change = true;
    g::fs v;
    if (bit(kP1Now, 0x0800)) {
      v = g::rdf(kSceneParamValue) + g::rdf(kParamUp);
      g::charge(4 + 2);
      gx::skips(3 + 4);  // the down bit's test and value
    } else {
      gx::skips(4 + 2);  // the up value and its jump
      if (bit(kP1Now, 0x0008)) {
        v = g::rdf(kSceneParamValue) - g::rdf(kParamDown);
        g::charge(4);
      } else {
        change = false;
        gx::skips(4 + 9 + 2);  // the down value, the change, the jump past the move
      }
    }
    if (change) {
      g::wrf(kSceneParamValue, v);
      g::f(12, v);
      g::f(14, g::rdf(kParamSpeed));
      g::charge(7);
      if (!g::call(kViewParamTo, at(29))) return;
      g::charge(2);
    }
  } else {
    gx::skips(kChange);  // the parameter change
    const u32 h = g::rd16(kSceneView + SV_HEADING);
    const s32 s = sixteenth(g::rds16(prog::kSineTable + 2 * h));
    const s32 c = sixteenth(g::rds16(prog::kSineTable + 2 * ((h + 0x4000) & 0xFFFF)));
    g::charge(19);
    if (bit(kP1Now, 0x0800)) {
      g::wr32(kSceneView + SV_X, g::rd32(kSceneView + SV_X) - u32(s));
      g::wr32(kSceneView + SV_Z, g::rd32(kSceneView + SV_Z) - u32(c));
      g::charge(7 + 2);
      gx::skips(3 + 7);  // the back bit's test and steps
    } else {
      gx::skips(7 + 2);  // the forward steps and their jump
      if (bit(kP1Now, 0x0008)) {
        g::wr32(kSceneView + SV_X, g::rd32(kSceneView + SV_X) + u32(s));
        g::wr32(kSceneView + SV_Z, g::rd32(kSceneView + SV_Z) + u32(c));
        g::charge(7);
      } else {
        gx::skips(7);  // the back steps
      }
    }
  }
  if (bit(kP1Now, 0x0004)) {
    g::wr32(kRecords + PR_COUNTER, g::rd32(kRecords + PR_COUNTER) + 832);
    g::wr32(kRecords + PR_CMD_COUNTER, g::rd32(kRecords + PR_CMD_COUNTER) + 256);
    g::wr32(kMoverPosition, g::rd32(kMoverPosition) + 256);
    g::charge(11);
  } else {
    gx::skips(11);  // the counters' steps
  }
  if (bit(kP1Now, 0x0020)) {
    g::wr16(kSceneView + SV_HEADING, u16(g::rd16(kSceneView + SV_HEADING) + 256));
    g::charge(4 + 2);
    gx::skips(3 + 4);  // the other bit's test and step
  } else {
    gx::skips(4 + 2);  // the step and its jump
    if (bit(kP1Now, 0x0010)) {
      g::wr16(kSceneView + SV_HEADING, u16(g::rd16(kSceneView + SV_HEADING) - 256));
      g::charge(4);
    } else {
      gx::skips(4);  // the other step
    }
  }
  if (bit(kP1Now, 0x0080)) {
    g::wr32(kSceneView + SV_Y, g::rd32(kSceneView + SV_Y) + 256);
    g::charge(4 + 2);
    gx::skips(3 + 4);  // the other bit's test and step
  } else {
    gx::skips(4 + 2);  // the step and its jump
    if (bit(kP1Now, 0x0040)) {
      g::wr32(kSceneView + SV_Y, g::rd32(kSceneView + SV_Y) - 256);
      g::charge(4);
    } else {
      gx::skips(4);  // the other step
    }
  }
  // Preset step, with its depth cue.
  if (bit(kP1New, 0x0001)) {
    const u32 p = g::rd32(kScenePreset) + 1;
    g::wr32(kScenePreset, s32(p) < 8 ? p : 0u);
    g::charge(6);
    if (!gx::call1(kLoadPreset, at(130), g::rd32(kScenePreset))) return;
    g::charge(4);
    if (g::rds32(kScenePreset) == 3) {
      if (!gx::call4(prog::kDepthFade, at(140), 5, 0xFF, 0x606080u, 180)) return;
      g::charge(2);
      gx::skips(6);  // the other cue
    } else {
      gx::skips(6 + 2);  // preset 3's cue and its jump
      if (!gx::call4(prog::kDepthFade, at(148), 8, 0, 0x606080u, 1)) return;
    }
  } else {
    gx::skips(6 + 3 + 4 + 6 + 2 + 6);  // the preset step
  }
  if (bit(kP1New, kLeaveBit)) {
    if (!g::call(kReset, at(153))) return;
    g::wr32(kTopMode, u32(kModeMenu));
    g::charge(3);
  } else {
    gx::skips(2 + 3);  // the reset's call, the mode's store
  }
  g::charge(3);
  if (g::rds32(kScenePreset) == 4) {
    gx::skips(kPlainView);
    if (!table_view(fr.sp())) return;
  } else {
    gx::skips(kTableView);
    g::charge(1);
    if (!gx::call4(prog::kViewRotation, at(298), u32(s32(g::rds16(kSceneView + SV_ANGLE_A))),
                   u32(s32(g::rds16(kSceneView + SV_HEADING))), u32(s32(g::rds16(kSceneView + SV_ANGLE_C))), 4))
      return;
    if (!gx::call3(prog::kSetViewOrigin, at(303), g::rd32(kSceneView + SV_X), g::rd32(kSceneView + SV_Y),
                   g::rd32(kSceneView + SV_Z)))
      return;
  }
  if (!gx::call1(kDrawPass, at(306), kSceneView)) return;
  g::charge(4);
  const bool preset6 = g::rds32(kScenePreset) == 6;
  if (!preset6) gx::skips(1 + 7 * (4 + 6));  // preset 6's models
  if (preset6) {
    struct model {
      u32 number, x, y, z;
    };
    static constexpr model kModels[] = {
        {0x0B3F, 0x00041A00u, 0x0D00, 0xFFF27700u}, {0x0B5B, 0x00041A00u, 0x0D00, 0xFFF56A00u},
        {0x0B55, 0x00041A00u, 0x0D00, 0xFFF85D00u}, {0x0B71, 0x00041A00u, 0x0D00, 0xFFFBA500u},
        {0x0B6F, 0x00041A00u, 0x0D00, 0xFFFEE300u}, {0x0B38, 0x00041A00u, 0x0D00, 0x00028A00u},
        {0x0B3B, 0x0002EE00u, 0x0D00, 0xFFFF0000u},
    };
    // Each model's stores 4 (the first's 5), its arguments 4 and call.
    int word = 312;
    for (const model& m : kModels) {
      const int stores = word == 312 ? 5 : 4;
      g::wr32(fr.sp() + 16, 0);
      g::wr32(fr.sp() + 20, 0);
      g::wr32(fr.sp() + 24, 0);
      g::charge(stores);
      if (!gx::call4(prog::kModelDraw, at(word + stores + 4), m.number, m.x, m.y, m.z)) return;
      word += stores + 4 + 2;
    }
  }
  // The shot, tested against the models just drawn.
  if (!gx::call1(prog::kAimStep, at(384), 1)) return;
  g::charge(3);
  if (g::r(g::V0) == 1) {
    if (!gx::call3(kWorldModels, at(392), kRayOrigin, kRayDirection, kHitResult)) return;
  } else {
    gx::skips(5);  // the hit search's call
  }
  struct field {
    u32 addr, size, col, row, digits;
  };
  static constexpr field kFields[] = {{kSceneView + SV_HEADING, 2, 6, 24, 4},
                                      {kSceneView + SV_X, 4, 2, 25, 8},
                                      {kSceneView + SV_Y, 4, 2, 26, 8},
                                      {kSceneView + SV_Z, 4, 2, 27, 8},
                                      {kRecords + PR_COUNTER, 4, 2, 28, 8}};
  // Each field's read 3 (the first's 4), its arguments 5 and call.
  int word = 394;
  for (const field& f : kFields) {
    const int reads = word == 394 ? 4 : 3;
    const u32 v = f.size == 2 ? g::rd16(f.addr) : g::rd32(f.addr);
    g::charge(reads);
    if (!gx::call5(text_layer::kPrintHex, at(word + reads + 5), f.col, f.row, v, f.digits, kValue)) return;
    word += reads + 5 + 2;
  }
  g::charge(4);
  fr.pop();
  g::ret();
}
