// Value lines of the tool's settings menu: each shows one setting of the
// tool work area in hexadecimal followed by H and, on the selected line,
// steps it first (the depth-curve pair, the light parameters, and the first
// and last model numbers of the test range drawn by the sequence tool).
#include <array>

#include "guest/model_tools/model_tools.h"

using namespace model_tools;

namespace {

constexpr u32 kLetterH = 0x48;

// The line's attribute: the test with the unselected attribute in its delay
// slot 2, the selected one 1.
u32 line_attr(u32 selected) {
  g::charge(2);
  if (selected != 0) {
    g::charge(1);
    return kAttrSelected;
  }
  gx::skips(1);  // the selected attribute
  return kAttrRow;
}
bool held(u32 bits) { return (g::rd16(kHeld) & bits) != 0; }

void save_s(u32 sp, u32 at, int count) {
  for (int i = 0; i < count; ++i) g::wr32(sp + at + 4 * u32(i), g::r(g::S0 + i));
}

// Adds `base` x s to a halfword field, stored, and when bit 3 of the held
// bits is set the other fifteen steps as a second store; returns the field.
// 12 words: the first step with the bit's test 6, the second step 6.
u16 step_half(u32 field, s32 s, s32 base) {
  u16 v = u16(g::rd16(field) + u32(base * s));
  g::wr16(field, v);
  g::charge(6);
  if (held(0x0008)) {
    v = u16(g::rd16(field) + u32(15 * base * s));
    g::wr16(field, v);
    g::charge(6);
  } else {
    gx::skips(6);  // the second step
  }
  return v;
}
constexpr int kStepHalf = 12;

// The model-number lines: own field V, partner redraw when k = 0. The split
// of the words is an estimate: the frame, the kept registers and the
// arguments 11, the attribute 3, the step 4, bit 3's test 2, its side 5 and
// the jump past bit 11's 2, bit 11's test 2 and its side 5, the skipped
// range's test 3 and its side 10 (the sign's test 2, -1 1 and the jump past
// the other test 2, the other test 2, 128 1, the store 2), the negative
// test 2 and its two stores 3, the pairing (the first line: the test 4 and
// the store 2; the last line: the last's test 2, the first's test 3, its 0
// 1, the order's test 4 and the store 2), the shown value's test 2, the
// string's call 6 and the jump past the digits 2, the digits' calls 13, the
// partner's test 2 and call 7, the reloads 8 and the return 2. The steps
// from the frame to the pairing and the reloads hold the words of the range
// that none of the steps names (5 of the first line's 105, 8 of the last
// line's 114), shared in proportion to their estimates; the attribute, the
// shown value's test, the string, the digits, the partner and the return
// take none. The calls stand where these estimates put them.
constexpr std::array<gx::step, 14> line_steps(bool first) {
  return {{
      {.name = "entry", .words = 11},
      {.name = "attr", .fixed = 3},
      {.name = "step", .words = 4 + 2},  // with bit 3's test
      {.name = "bit3", .words = 5 + 2},
      {.name = "bit11", .words = 2 + 5},
      {.name = "range", .words = 3 + 10},
      {.name = "negative", .words = 2 + 3},
      {.name = "pairing", .words = first ? 4 + 2 : 2 + 3 + 1 + 4 + 2},
      {.name = "shown_test", .fixed = 2},
      {.name = "string", .fixed = 4 + 2 + 2},  // its moves, its pair and the jump past the digits
      {.name = "digits", .fixed = 5 + 2 + 4 + 2},
      {.name = "partner", .fixed = 2 + 5 + 2},
      {.name = "reloads", .words = 8},
      {.name = "return_pair", .fixed = 2},
  }};
}
constexpr gx::layout kFirstLine = gx::lay_out({.first = 0x8002D3ECu, .last = 0x8002D58Cu}, line_steps(true));
constexpr gx::layout kLastLine = gx::lay_out({.first = 0x8002D590u, .last = 0x8002D754u}, line_steps(false));
static_assert(gx::same_steps(kFirstLine, kLastLine));
using line_layout = gx::laid_member<kFirstLine>;
void model_line(bool first) {
  const line_layout lay{first ? kFirstLine : kLastLine};
  const u32 k = gx::arg(4);
  gx::frame fr(48, 40);
  const u32 sp = fr.sp();
  save_s(sp, 24, 4);
  const u32 a0 = g::r(g::A0), a1 = g::r(g::A1);
  const s32 s = g::rs(g::A2);
  lay.run("entry");
  const u32 attr = line_attr(g::r(g::A3));
  const u32 own = first ? kFirstModel : kLastModel;

  s32 v = s32(g::rd32(own) + u32(s));
  g::wr32(own, u32(v));
  lay.run("step");
  if (held(0x0008)) {
    v = s32(u32(v) + u32(15 * s));
    g::wr32(own, u32(v));
    lay.run("bit3");
    lay.skip("bit11");  // bit 11's test and side
  } else {
    lay.skip("bit3");  // bit 3's side and its jump
    g::charge(2);
    if (held(0x0800)) {
      v = s32(u32(v) + u32(127 * s));
      g::wr32(own, u32(v));
      lay.lead("bit11", 5);
    } else {
      gx::skips(lay.with("bit11") - 2);  // bit 11's side
    }
  }
  // Model numbers 0-127 are skipped.
  g::charge(3);
  if (u32(v) < 128) {
    g::charge(2);
    if (s < 0) {
      v = -1;
      g::charge(1 + 2);
      gx::skips(2 + 1);  // the other test and 128
    } else {
      gx::skips(1 + 2);  // -1 and its jump
      g::charge(2);
      if (s > 0) {
        v = 128;
        g::charge(1);
      } else {
        gx::skips(1);  // 128
      }
    }
    g::wr32(own, u32(v));
    lay.lead("range", 2);
  } else {
    gx::skips(lay.with("range") - 3);  // the skipped range's side
  }
  g::charge(2);
  if (v < 0) {
    g::wr32(kFirstModel, 0xFFFFFFFFu);
    g::wr32(kLastModel, 0xFFFFFFFFu);
    lay.lead("negative", 3);
  } else {
    gx::skips(lay.with("negative") - 2);  // the two stores of -1
  }
  // First <= last: the first pushes the last up, the last pulls the first
  // down (and makes a missing first 0).
  if (first) {
    lay.lead("pairing", 4);
    if (g::rds32(kLastModel) < g::rds32(kFirstModel)) {
      g::wr32(kLastModel, g::rd32(kFirstModel));
      g::charge(2);
    } else {
      gx::skips(2);  // the store
    }
  } else {
    g::charge(2);
    if (g::rds32(kLastModel) >= 0) {
      g::charge(3);
      if (g::rds32(kFirstModel) < 0) {
        g::wr32(kFirstModel, 0);
        g::charge(1);
      } else {
        gx::skips(1);  // the first's 0
      }
    } else {
      gx::skips(3 + 1);  // the first's test and its 0
    }
    lay.lead("pairing", 4);
    if (g::rds32(kLastModel) < g::rds32(kFirstModel)) {
      g::wr32(kFirstModel, g::rd32(kLastModel));
      g::charge(2);
    } else {
      gx::skips(2);  // the store
    }
  }
  const s32 shown = g::rds32(own);
  g::charge(2);
  if (shown < 0) {
    lay.skip("digits");  // the digits
    if (!print(lay.site("string", 4), s32(a0), s32(a1), kNoModelText, attr)) return;
    g::charge(2);  // the jump past the digits
  } else {
    lay.skip("string");  // the string and its jump
    if (!print_hex(lay.site("digits", 5), s32(a0), s32(a1), u32(shown), 3, attr)) return;
    if (!put_tile(lay.site("digits", 5 + 2 + 4), s32(a0 + 3), s32(a1), kLetterH, attr)) return;
  }
  g::charge(2);
  if (k == 0) {
    const u32 partner = first ? kLastModelLine : kFirstModelLine;
    if (!call5(partner, lay.site("partner", 2 + 5), a0, first ? a1 + 1 : a1 - 1, 0, 0, 1)) return;
  } else {
    gx::skips(lay.with("partner") - 2);  // the partner's call
  }
  lay.run("reloads");
  fr.pop();
  g::ret();
}

}  // namespace

// Depth-curve line: k = 0 the curve number (0-11, wrapping), k = 1 the curve
// length (0-256); any non-zero step applies the pair with the scene colour.
// The split of the 99 words is an estimate: the frame, the kept registers
// and the arguments 11, the attribute 3, the tests of k 2 each, the curve
// number's side 25 (the step and the limit's test 6, the limit 4 of which
// 11 is 1, the two calls 13, the jump past the length's side 2), the curve
// length's side 34 (the step, the limits 9: the read and the store 2, the
// tests 2 and 3, their values 1 each, the two calls 13), the step's test 2
// and the fill's call 6, the reloads 8 and the return 2; the steps hold the
// 4 words of the range that none of them names, one each: the frame's 12,
// the curve number's step 7, the length's upper test 4, the reloads 9. The
// calls stand where these estimates put them.
GUEST_ROUTINE(8002CFF8, 8002D180) {
  constexpr int kEntry = 12, kCurveStep = 7, kUpperTest = 4, kReloads = 9;
  constexpr int kCurveSide = kCurveStep + 4 + 13 + 2, kLengthSide = kStepHalf + 2 + 2 + kUpperTest + 2 + 13, kFill = 6;
  constexpr u32 kCurveDigits = 0x8002CFF8u + 4u * (kEntry + 3 + 2 + kCurveStep + 4 + 5);
  constexpr u32 kLengthAt = 0x8002CFF8u + 4u * (kEntry + 3 + 2 + kCurveSide);
  constexpr u32 kLengthDigits = kLengthAt + 4u * (2 + kStepHalf + 2 + 2 + kUpperTest + 2 + 5);
  constexpr u32 kStepAt = kLengthAt + 4u * (2 + kLengthSide);
  static_assert(kStepAt + 4u * (2 + kFill + kReloads + 2) == 0x8002D184u, "the steps fill the range");
  const u32 k = gx::arg(4);
  gx::frame fr(48, 40);
  const u32 sp = fr.sp();
  save_s(sp, 24, 4);
  const u32 a0 = g::r(g::A0), a1 = g::r(g::A1);
  const s32 s = g::rs(g::A2);
  g::charge(kEntry);
  const u32 attr = line_attr(g::r(g::A3));
  g::charge(2);
  if (k == 0) {
    gx::skips(2 + kLengthSide);  // the length's test and side
    u8 b = u8(g::rd8(kDepthCurve) + u32(s));
    g::wr8(kDepthCurve, b);
    g::charge(kCurveStep);
    if (b >= 12) {
      b = s < 0 ? 11 : 0;
      g::wr8(kDepthCurve, b);
      g::charge(3);
      if (s < 0)
        g::charge(1);
      else
        gx::skips(1);  // 11
    } else {
      gx::skips(4);  // the limit
    }
    if (!print_hex(kCurveDigits, s32(a0), s32(a1), b, 2, attr)) return;
    if (!put_tile(kCurveDigits + 8u + 4u * 4, s32(a0 + 2), s32(a1), kLetterH, attr)) return;
    g::charge(2);  // the jump past the length's side
  } else {
    gx::skips(kCurveSide);  // the curve number's side
    g::charge(2);
    if (k == 1) {
      step_half(kDepthLength, s, 1);
      s32 v = g::rds16(kDepthLength);
      g::charge(2 + 2 + kUpperTest);
      if (v < 0) {
        v = 0;
        g::charge(1);
      } else {
        gx::skips(1);  // 0
      }
      if (v > 256) {
        v = 256;
        g::charge(1);
      } else {
        gx::skips(1);  // 256
      }
      g::wr16(kDepthLength, u16(v));
      if (!print_hex(kLengthDigits, s32(a0), s32(a1), u32(g::rds16(kDepthLength)), 3, attr)) return;
      if (!put_tile(kLengthDigits + 8u + 4u * 4, s32(a0 + 3), s32(a1), kLetterH, attr)) return;
    } else {
      gx::skips(kLengthSide);  // the curve length's side
    }
  }
  g::charge(2);
  if (s != 0) {
    if (!call4(kDepthFade, kStepAt + 4u * (2 + 4), g::rd8(kDepthCurve), sh(kDepthLength), g::rd32(kSceneColour), 1))
      return;
  } else {
    gx::skips(kFill);  // the fill's call
  }
  g::charge(kReloads);
  fr.pop();
  g::ret();
}

// Light line: k = 0 the power level (0-16384 in steps of 64), k = 1 the
// ambient level (steps of 256), k = 2, 3 the first two light angles (steps of
// 256, wrapping); every call also sets the third angle 0 and the axis order 4.
// The split of the 154 words is an estimate, the steps holding the 15 words
// of the range that none of them names: the frame, the kept registers and
// the arguments 11, the attribute 3, the tests of k 2, 4, 4 and 4 (each left
// out once an earlier one matched), a level's block 31 (the step, the read
// 1, the sign's test 3 and its 16384 1, the bound's test 4 and its 0 1, the
// mask 2, the store 2, the shown value's load 3, the jump past the others
// 2), the first angle's block 20 (the step, the mask 1, the store 2, the
// shown value's load 3, the jump 2), the second angle's 18, the two stores
// 4, the calls 13, the reloads 7 and the return 2.
GUEST_ROUTINE(8002D184, 8002D3E8) {
  constexpr int kEntry = 11;
  constexpr int kLevel = kStepHalf + 17 + 2, kAngle = kStepHalf + 6;
  constexpr int kBlocks[4] = {kLevel, kLevel, kAngle + 2, kAngle};
  constexpr int kTests[4] = {2, 4, 4, 4};
  static_assert(kEntry + 3 + 2 + 4 + 4 + 4 + kBlocks[0] + kBlocks[1] + kBlocks[2] + kBlocks[3] ==
                    gx::words(0x8002D184u, 0x8002D380u),
                "the steps fill the words before the last 24");
  const u32 k = gx::arg(4);
  gx::frame fr(40, 32);
  const u32 sp = fr.sp();
  save_s(sp, 20, 3);
  const u32 a0 = g::r(g::A0), a1 = g::r(g::A1);
  const s32 s = g::rs(g::A2);
  g::charge(kEntry);
  const u32 attr = line_attr(g::r(g::A3));
  // The tests up to the one that matches (all four when none does), and the
  // blocks of the other fields.
  const u32 tested = k < 4 ? k + 1 : 4;
  for (u32 t = 0; t < 4; ++t) {
    if (t < tested)
      g::charge(kTests[t]);
    else
      gx::skips(kTests[t]);             // a later field's test
    if (t != k) gx::skips(kBlocks[t]);  // another field's block
  }
  u32 shown = 0;  // a field argument outside 0-3 shows 0
  if (k == 0 || k == 1) {
    const u32 field = k == 0 ? kLightPower : kAmbient;
    step_half(field, s, k == 0 ? 64 : 256);
    s32 v = g::rds16(field);
    g::charge(1 + 3 + 4);
    if (v < 0) {
      v = 16384;
      g::charge(1);
    } else {
      gx::skips(1);  // 16384
    }
    if (v > 16384) {
      v = 0;
      g::charge(1);
    } else {
      gx::skips(1);  // 0
    }
    v &= k == 0 ? 0x7FC0 : 0x7F00;
    g::wr16(field, u16(v));
    shown = g::rd16(field);
    g::charge(2 + 2 + 3 + 2);
  } else if (k == 2 || k == 3) {
    const u32 field = k == 2 ? kLightAngle0 : kLightAngle1;
    const u16 v = step_half(field, s, 256) & 0xFF00u;
    g::wr16(field, v);
    shown = sh(field);
    g::charge(6 + (k == 2 ? 2 : 0));
  }
  g::pc(0x8002D384u);  // the stores, the calls and the reloads: the routine's last 24 words
  g::wr16(kLightAngle2, 0);
  g::wr16(kLightAxes, 4);
  g::charge(4);
  if (!print_hex(0x8002D3A8u, s32(a0), s32(a1), shown, 4, attr)) return;
  if (!put_tile(0x8002D3C0u, s32(a0 + 4), s32(a1), kLetterH, attr)) return;
  g::pc(0x8002D3C8u);
  g::charge(7);
  fr.pop();
  g::ret();
}

// First model number of the test range.
GUEST_ROUTINE(8002D3EC, 8002D58C) { model_line(true); }

// Last model number of the test range.
GUEST_ROUTINE(8002D590, 8002D754) { model_line(false); }
