// Setters of object fields called from the game's callback tables, and
// triggers that send a fixed coded message for an object (answering 0 when
// the link queue refused it).
#include "guest/record_predicates/record_predicates.h"

using namespace record_predicates;

namespace {

// A coded message for the object; 1 unless refused.
void coded(u32 site, u32 code) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame
  if (!gx::call_args(kRunBoth, site, 1, g::r(g::A0), code)) return;
  answer(s32(g::r(g::V0)) >= 0);
  g::charge(2);
  fr.pop();
  g::ret();
}

void one(int n) {
  g::r(g::V0, 1);
  g::charge(n);
  g::ret();
}

}  // namespace

// OBJ_TRACK_FRAME := a1, OBJ_LOCAL_POS's x := a2's low 24 bits, then coded message 113 with 0.
GUEST_ROUTINE(800C9BC0, 800C9BF8) {
  gx::frame fr(24, 16);
  const u32 o = g::r(g::A0);
  g::wr16(o + in_block(OBJ_TRACK_FRAME), u16(g::r(g::A1)));
  g::wr32(o + in_block(OBJ_LOCAL_POS), g::r(g::A2) & 0x00FFFFFFu);
  g::charge(5);
  if (!gx::call_args(kRunBothArg, 0x800C9BDCu, 2, o, 113, 0)) return;
  answer(s32(g::r(g::V0)) >= 0);
  g::charge(4);
  fr.pop();
  g::ret();
}

// OBJ_TRACK_SELECT := a1, OBJ_TRACK_FRAME := a2.
GUEST_ROUTINE(800C9BFC, 800C9C08) {
  const u32 o = g::r(g::A0);
  g::wr16(o + in_block(OBJ_TRACK_SELECT), u16(g::r(g::A1)));
  g::wr16(o + in_block(OBJ_TRACK_FRAME), u16(g::r(g::A2)));
  answer_straight(true, {.first = 0x800C9BFCu, .last = 0x800C9C08u});
}

// 0 while the object's age is below a2; else OBJ_TRACK_SELECT gets the bits a1.
// The split between the steps is an estimate: the age's compare 4 words and
// the answer 0, the bits' read-modify-write and the answer 1 4, the return 2.
GUEST_ROUTINE(800C9C0C, 800C9C30) {
  const u32 o = g::r(g::A0);
  if (s32(s16(g::rd16(o + in_block(OBJ_AGE)))) < s32(g::r(g::A2))) {
    answer(false);
    g::charge(4);
    gx::skips(4);  // the bits' read-modify-write and the answer 1
    g::ret();
    return;
  }
  g::wr16(o + in_block(OBJ_TRACK_SELECT), u16(g::rd16(o + in_block(OBJ_TRACK_SELECT)) | g::r(g::A1)));
  one(8);
}

// Flag word bit 22.
GUEST_ROUTINE(800C9D48, 800C9D5C) {
  const u32 o = g::r(g::A0);
  g::wr32(o, g::rd32(o) | 0x00400000u);
  answer_straight(true, {.first = 0x800C9D48u, .last = 0x800C9D5Cu});
}

GUEST_ROUTINE(800C9D80, 800C9DA0) { coded(0x800C9D8Cu, 114); }

// Script register R7 := the world position's y.
GUEST_ROUTINE(800C9DB4, 800C9DC0) {
  const u32 o = g::r(g::A0);
  g::wr32(o + (in_block(OBJ_SCRIPT_REGS) + 28), g::rd32(o + (in_block(OBJ_WORLD_POS) + 4)));
  answer_straight(true, {.first = 0x800C9DB4u, .last = 0x800C9DC0u});
}

// Coded message 116 unless the cabinets are unlinked (mode 0).
GUEST_ROUTINE(800C9DE4, 800C9E1C) {
  if (g::rd32(kLinkMode) == 0) {
    gx::frame fr(24, 16);
    g::r(g::V0, 1);
    g::charge(7);
    gx::skips(6);  // the coded message's call, its argument and the answer's test
    fr.pop();
    g::ret();
    return;
  }
  // The mode test and the words the mode-0 answer shares with this path (an
  // estimate: the description gives no addresses inside the routine).
  g::charge(6);
  coded(0x800C9E08u, 116);
}

// Script register R7 := the event number of OBJ_ACTION_SETUP (its low four bits).
GUEST_ROUTINE(800CA2FC, 800CA30C) {
  const u32 o = g::r(g::A0);
  g::wr32(o + (in_block(OBJ_SCRIPT_REGS) + 28), g::rd8(o + in_block(OBJ_ACTION_SETUP)) & 0x0F);
  answer_straight(true, {.first = 0x800CA2FCu, .last = 0x800CA30Cu});
}
