// Script commands that set or clear single flag bits from their operands: a
// bit of the object's action field, two bits of its object flags, and a bit
// of both player records.
#include "guest/script_aiming/script_aiming.h"

using namespace script_aiming;

namespace {

void advance4(u32 b) {
  const u32 next = g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4u;
  g::r(g::V0, next);
  g::charge(3);
  g::wr32(b + in_block(OBJ_SCRIPT_PC), next);
  g::ret();
}

// One side of a bit's choice: the clear 3 words, the set 1.
void bit_side(bool clear) {
  if (clear) {
    g::charge(3);
    gx::skips(1);  // the set
  } else {
    g::charge(1);
    gx::skips(3);  // the clear
  }
}

}  // namespace

// Bit 0x2000 of +266: -1 toggles, positive sets, anything else clears.
// The split between the steps is an estimate: the flags' test 5 words; the
// loads, the test for -1 and the store 6, the test for a positive v 2, the
// toggle 3, the set 3 and the clear 2 (16 in all); the advance 5.
GUEST_ROUTINE(800BD9F4, 800BDA58) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BD9F4u);
  g::charge(5);
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & (OBJF_FLAG_GUARD | OBJF_SHARED)) == OBJF_SHARED) {
    const s16 v = g::rds16(g::rd32(b + in_block(OBJ_SCRIPT_PC)));
    const u16 h = g::rd16(b + in_block(OBJ_TRACK_SELECT));
    g::wr16(b + in_block(OBJ_TRACK_SELECT), v == -1 ? u16(h ^ 0x2000u) : v > 0 ? u16(h | 0x2000u) : u16(h & 0xDFFFu));
    g::charge(6);
    if (v == -1) {
      g::charge(3);
      gx::skips(7);  // the test for a positive v, the set and the clear
    } else if (v > 0) {
      g::charge(2 + 3);
      gx::skips(5);  // the toggle and the clear
    } else {
      g::charge(2 + 2);
      gx::skips(6);  // the toggle and the set
    }
  } else {
    gx::skips(16);  // the bit's change
  }
  advance4(b);
}

// The jump prompt mark (kJumpPromptBit) of both player records.
GUEST_ROUTINE(800BE200, 800BE264) {
  const u32 b = g::r(g::A0);
  g::r(g::A1, b);
  g::pc(0x800BE204u);
  const s16 v = g::rds16(g::rd32(b + in_block(OBJ_SCRIPT_PC)));
  // The split between the steps is an estimate: the operand's test 6 words,
  // the two ORs 8, the mask and the two ANDs 7, the advance 5.
  g::charge(6);
  if (v != 0)
    gx::skips(7);  // the mask and the two ANDs
  else
    gx::skips(8);  // the two ORs
  if (v == 0) g::charge(1);
  for (u32 i = 0; i < 2; ++i) {
    const u32 at = player_record::record(i) + PR_FLAGS;
    const u32 w = g::rd32(at);
    g::wr32(at, v != 0 ? (w | player_record::kJumpPromptBit) : (w & ~player_record::kJumpPromptBit));
    g::charge(v != 0 ? 4 : 3);
  }
  if (v == 0) g::r(g::A0, ~player_record::kJumpPromptBit);
  advance4(b);
}

// Bits 0x1000 and 0x8000 of the object flags: a set command bit clears.
GUEST_ROUTINE(800BE268, 800BE2CC) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BE268u);
  // The split between the steps is an estimate: the loads and stores 6
  // words, the first bit's test 4 and the second's 3, each clear 3 and each
  // set 1, the advance 5.
  const u32 w = g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC)));
  u16 f = g::rd16(b + in_block(OBJ_DRAW_FLAGS));
  g::wr16(b + in_block(OBJ_DRAW_FLAGS), (w & 0x01000000u) ? u16(f & 0xEFFFu) : u16(f | 0x1000u));
  g::charge(3 + 4);
  bit_side((w & 0x01000000u) != 0);
  g::charge(2);
  f = g::rd16(b + in_block(OBJ_DRAW_FLAGS));
  g::wr16(b + in_block(OBJ_DRAW_FLAGS), (w & 0x00010000u) ? u16(f & 0x7FFFu) : u16(f | 0x8000u));
  g::charge(3);
  bit_side((w & 0x00010000u) != 0);
  g::charge(1);
  advance4(b);
}
