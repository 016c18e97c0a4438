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

}  // namespace

// Bit 0x2000 of +266: -1 toggles, positive sets, anything else clears.
GUEST_ROUTINE(800BD9F4, 800BDA58) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BD9F4u);
  g::charge(5);
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & (OBJF_FLAG_GUARD | OBJF_SHARED)) == OBJF_SHARED) {
    const s16 v = g::rds16(g::rd32(b + in_block(OBJ_SCRIPT_PC)));
    const u16 h = g::rd16(b + in_block(OBJ_TRACK_SELECT));
    g::wr16(b + in_block(OBJ_TRACK_SELECT), v == -1 ? u16(h ^ 0x2000u) : v > 0 ? u16(h | 0x2000u) : u16(h & 0xDFFFu));
    g::charge(9);
  }
  advance4(b);
}

// Bit 2 of word +880 of both player records.
GUEST_ROUTINE(800BE200, 800BE264) {
  const u32 b = g::r(g::A0);
  g::r(g::A1, b);
  g::pc(0x800BE204u);
  const s16 v = g::rds16(g::rd32(b + in_block(OBJ_SCRIPT_PC)));
  g::charge(4);
  for (u32 i = 0; i < 2; ++i) {
    const u32 at = player_record::record(i) + PR_FLAGS;
    const u32 w = g::rd32(at);
    g::wr32(at, v != 0 ? (w | 4u) : (w & 0xFFFFFFFBu));
    g::charge(4);
  }
  if (v == 0) g::r(g::A0, 0xFFFFFFFBu);
  advance4(b);
}

// Bits 0x1000 and 0x8000 of the object flags: a set command bit clears.
GUEST_ROUTINE(800BE268, 800BE2CC) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BE268u);
  const u32 w = g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC)));
  u16 f = g::rd16(b + in_block(OBJ_DRAW_FLAGS));
  g::wr16(b + in_block(OBJ_DRAW_FLAGS), (w & 0x01000000u) ? u16(f & 0xEFFFu) : u16(f | 0x1000u));
  g::charge(8);
  f = g::rd16(b + in_block(OBJ_DRAW_FLAGS));
  g::wr16(b + in_block(OBJ_DRAW_FLAGS), (w & 0x00010000u) ? u16(f & 0x7FFFu) : u16(f | 0x8000u));
  g::charge(6);
  advance4(b);
}
