// The free-viewpoint screen: the held buttons fly a viewpoint through the
// scene, one object of the pool runs under it, a model is drawn below the
// viewpoint, and a four-line menu tunes one integer and three float values.
#include "guest/developer_screens/developer_screens.h"

using namespace developer_screens;
using g::fs;

namespace {

// Instruction immediates of the program: the floats' start values, their
// step and the upper bound.
constexpr u32 kStartA = 0x3F7D2F1Bu;  // 0.989
constexpr u32 kStartB = 0x3B83126Fu;  // 0.004
constexpr u32 kStartC = 0x3E99999Au;  // 0.3
constexpr u32 kStep = 0x3A83126Fu;    // 0.001
constexpr u32 kOne = 0x3F800000u;     // 1.0

// Up while below 1.0 (`bounded`), down while above 0. The split between the
// steps is an estimate: the value's load, the step's constant and the
// direction's branch 10 words; the up arm 4 (the sum, its store and the
// branch over the down arm) after the bound's constant and compare 7; the
// down arm 11 (the compare with 0 9, the difference and its store 2).
void adjust_float(u32 at, bool bounded) {
  const fs v = g::rdf(at);
  const fs step = fs::of_bits(kStep);
  const int up_words = (bounded ? 7 : 0) + 4, down_words = 9 + 2;
  g::charge(10);
  if (g::r(g::A1) == 0) {
    gx::skips(down_words);  // the down arm
    if (bounded) g::charge(7);
    if (!bounded || g::lt(v, fs::of_bits(kOne))) {
      g::wrf(at, v + step);
      g::charge(4);
    } else {
      gx::skips(4);  // the sum and its store
    }
  } else {
    gx::skips(up_words);  // the up arm
    g::charge(9);
    if (g::lt(fs::of_bits(0), v)) {
      g::wrf(at, v - step);
      g::charge(2);
    } else {
      gx::skips(2);  // the difference and its store
    }
  }
  g::ret();
}

}  // namespace

// Screen start: display reset, tuning values, the menu, link state, the
// viewpoint, the pool with one object; state 0x2A.
// The split between the steps is an estimate: the frame with s0 6 words (3
// at the entry, 3 at the end), the record's part 37 (its address by shifts
// and adds 18, the call 5, the flag 4); the call sites are placed by it.
GUEST_ROUTINE(800CCF3C, 800CD0B4) {
  gx::frame fr(40, 32);
  fr.keep(g::S0, 24);
  g::charge(3);
  if (!g::call(kClearPage, 0x800CCF48u)) return;
  if (!g::call(kDisplayReset, 0x800CCF50u)) return;
  g::wr32(kTuneCount, 3);
  g::wr32(kTuneB, kStartB);
  g::wr32(kTuneA, kStartA);
  g::wr32(kTuneC, kStartC);
  g::charge(10);
  if (!gx::call1(kInstallOverlay, 0x800CCF84u, kMenuRoutine)) return;
  g::wr32(fr.sp() + 20, kMenuItems);
  g::charge(2);
  if (!gx::call5(kMenuOpen, 0x800CCFA8u, 1, 11, 16, 4, 4)) return;
  g::wr32(kLinkMode, 1);
  g::wr32(kLinkTimeout, 0);
  g::wr8(kGameFlags, u8(g::rd8(kGameFlags) | 0x80));
  for (u32 k = 0; k < 3; ++k) g::wr32(kViewRecord + 4 * k, 0);
  for (u32 k = 0; k < 3; ++k) g::wr16(kViewRecord + 12 + 2 * k, 0);
  g::charge(22);
  if (!g::call(kInit, 0x800CD008u)) return;
  if (!g::call(kResetGameState, 0x800CD010u)) return;
  if (!gx::call1(kCreateObject, 0x800CD01Cu, kObjectKey)) return;
  // The pool has just been emptied, so the creation finds a record; an
  // index outside the pool names none, and nothing is set on it.
  const s32 index = s16(u16(g::r(g::V0)));
  if (!object_pool::in_pool(index)) gx::skips(18 + 5 + 4);  // the record's part
  if (object_pool::in_pool(index)) {
    const u32 b = kFirstBlock + kRecordSize * u32(index);
    g::r(g::S0, b);
    g::wr16(b + 134, 0xFFFF);
    g::wr16(b + 132, 0xFFFF);
    g::charge(18);
    if (!gx::call3(kBindById, 0x800CD078u, b, 0xFFFFFFFFu, 0)) return;
    g::wr32(b, g::rd32(b) | 0x30);
    g::charge(4);
  }
  if (!g::call(kObjectPass, 0x800CD090u)) return;
  g::wr32(kTopMode, 0x2A);
  g::charge(3);
  fr.restore(g::S0, 24);
  g::charge(3);  // the frame's reloads
  fr.pop();
  g::ret();
}

// Screen step: move the viewpoint, set the view from it, the menu step,
// model 0x90A below the viewpoint, one object pass, the leave test.
GUEST_ROUTINE(800CD0B8, 800CD16C) {
  gx::frame fr(40, 32);
  // The frame's 4 words (2 at the entry, 2 at the end), the view record's
  // address halves 5 (an estimate, and so are the call sites placed by it).
  g::charge(2 + 5);
  if (!gx::call3(kViewMover, 0x800CD0E0u, kViewRecord, u32(s32(g::rds16(kHeld))), 0)) return;
  if (!gx::call4(kViewRotation, 0x800CD0F8u, u32(s32(g::rds16(kViewRecord + 12))), u32(s32(g::rds16(kViewRecord + 14))),
                 u32(s32(g::rds16(kViewRecord + 16))), 4))
    return;
  if (!gx::call3(kSetViewOrigin, 0x800CD10Cu, g::rd32(kViewRecord), g::rd32(kViewRecord + 4), g::rd32(kViewRecord + 8)))
    return;
  if (!g::call(kRunInstalled, 0x800CD114u)) return;
  g::wr32(fr.sp() + 16, 0);
  g::wr32(fr.sp() + 20, 0);
  g::wr32(fr.sp() + 24, 0);
  g::charge(3);
  if (!gx::call4(kModelDraw, 0x800CD138u, 0x90A, g::rd32(kViewRecord), g::rd32(kViewRecord + 4) - 0x10000u,
                 g::rd32(kViewRecord + 8)))
    return;
  if (!g::call(kObjectPass, 0x800CD140u)) return;
  g::charge(4);
  if (g::rd16(kP1New) & kLeaveBit) {
    g::wr32(kTopMode, kStateBack);
    g::charge(2);
  } else {
    gx::skips(2);  // the store
  }
  g::charge(2);  // the ra reload, the load's delay slot
  fr.pop();
  g::ret();
}

// The integer value: up by 1; down by 1, not below 1.
GUEST_ROUTINE(800CD170, 800CD1B0) {
  s32 v = g::rds32(kTuneCount);
  // The split between the steps is an estimate: the up arm 1 word, the down
  // arm 4 (its floor's 1 of them).
  g::charge(6);
  if (g::r(g::A1) == 0) {
    ++v;
    g::charge(1);
    gx::skips(4);  // the down arm
  } else {
    --v;
    g::charge(3);
    gx::skips(1);  // the up arm
    if (v <= 0) {
      v = 1;
      g::charge(1);
    } else {
      gx::skips(1);  // the floor
    }
  }
  g::wr32(kTuneCount, u32(v));
  g::charge(4);
  g::ret();
}

// The float at 0x802CF05C: up without bound, down while above 0.
GUEST_ROUTINE(800CD1B4, 800CD21C) { adjust_float(kTuneB, false); }

// The float at 0x802CF058: up while below 1.0, down while above 0.
GUEST_ROUTINE(800CD220, 800CD2A4) { adjust_float(kTuneA, true); }

// The float at 0x802CF060: the same.
GUEST_ROUTINE(800CD2A8, 800CD32C) { adjust_float(kTuneC, true); }

// Prints the integer at a2: 3 characters at (a0, a1), attribute 0xC000.
GUEST_ROUTINE(800CD330, 800CD358) {
  gx::frame fr(24, 20);
  g::charge(2);  // the frame's words (an estimate)
  if (!gx::call5(kPrintDec, 0x800CD34Cu, g::r(g::A0), g::r(g::A1), g::rd32(g::r(g::A2)), 3, 0xC000)) return;
  fr.pop();
  g::ret();
}

// Prints the float at a2: 5 characters, 3 decimals at (a0, a1), attribute 0xC000.
GUEST_ROUTINE(800CD35C, 800CD38C) {
  gx::frame fr(32, 24);
  g::wr32(fr.sp() + 20, 0xC000);
  g::charge(2 + 2);  // the attribute's store, the frame's words (an estimate)
  if (!gx::call5(kPrintFloat, 0x800CD380u, g::r(g::A0), g::r(g::A1), g::rd32(g::r(g::A2)), 5, 3)) return;
  fr.pop();
  g::ret();
}
