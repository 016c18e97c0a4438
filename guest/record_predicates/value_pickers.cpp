// Pickers over both player records' value +0x1AC (counted only with
// kStateCounterBit and only for records that take part in player choices):
// the smaller or larger value into the object, or the side of its holder
// into the object's player selection.
#include "guest/record_predicates/record_predicates.h"
#include "guest/object_pool/player_selection.h"

using namespace record_predicates;

namespace {

u32 flags(u32 rec) { return g::rd32(rec + PR_FLAGS); }
bool takes_part(u32 rec) { return (flags(rec) & player_record::kPlayerBit) != 0; }
u32 gated(u32 rec) { return (g::rd32(rec + PR_STATE) & kStateCounterBit) ? g::rd32(rec + PR_WORK_PICK) : 0; }
u32 pick(u32 rec, u32 absent) { return takes_part(rec) ? gated(rec) : absent; }

void answer_one() {
  g::r(g::V0, 1);
  g::ret();
}

// DRAWF_TARGET_1/2 of OBJ_DRAW_FLAGS := the side code of record `rec` (1 with selection
// bit kPlayer1Bit, else 2).
void write_side(u32 o, u32 rec) {
  const u32 side = (flags(rec) & player_record::kPlayer1Bit) ? 1 : 2;
  g::wr16(o + in_block(OBJ_DRAW_FLAGS), u16((g::rd16(o + in_block(OBJ_DRAW_FLAGS)) & 0xFFF3) | (side << 2)));
  g::charge(8);
}

}  // namespace

// Script register R4 := (R5 << 8) + +0x1AC of the record with the smaller value
// (signed; record 0 on a tie), printed as eight hex digits.
GUEST_ROUTINE(800CA740, 800CA854) {
  gx::frame fr(24, 16);
  const u32 o = g::r(g::A0);
  const u32 p0 = pick(kRecords, 0), p1 = pick(kRecord1, 0);
  const u32 rec = s32(p1) < s32(p0) ? kRecord1 : kRecords;
  const u32 v = (g::rd32(o + (in_block(OBJ_SCRIPT_REGS) + 20)) << 8) + g::rd32(rec + PR_WORK_PICK);
  g::wr32(o + (in_block(OBJ_SCRIPT_REGS) + 16), v);
  g::charge(40);
  if (!gx::call2(kWindowHex, 0x800CA83Cu, v, 8)) return;
  fr.pop();
  answer_one();
}

// Script register R7 := the larger value, unsigned (record 0's on a tie).
GUEST_ROUTINE(800CA858, 800CA8DC) {
  const u32 o = g::r(g::A0);
  const u32 p0 = pick(kRecords, 0), p1 = pick(kRecord1, 0);
  g::wr32(o + (in_block(OBJ_SCRIPT_REGS) + 28), p0 < p1 ? p1 : p0);
  g::charge(30);
  answer_one();
}

// Script register R7 := the value of the records the object's player selection chooses
// (the larger, signed, when both are chosen; 0 when none).
GUEST_ROUTINE(800CA8E0, 800CAA18) {
  const u32 o = g::r(g::A0);
  const u32 h = g::rd16(o + in_block(OBJ_DRAW_FLAGS));
  const u32 s = object_pool::selected_players(object_pool::selection_mask(h));
  u32 v = 0;
  if (s == 1) {
    v = gated(kRecords);
  } else if (s == 2) {
    v = gated(kRecord1);
  } else if (s == 3) {
    const u32 g0 = gated(kRecords), g1 = gated(kRecord1);
    v = s32(g0) < s32(g1) ? g1 : g0;
  }
  g::wr32(o + (in_block(OBJ_SCRIPT_REGS) + 28), v);
  g::charge(50);
  answer_one();
}

// The side of the record with the larger value (unsigned; record 0 on a tie).
GUEST_ROUTINE(800CAA24, 800CABA4) {
  const u32 o = g::r(g::A0);
  g::charge(4);
  if (!(g::rd32(o + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED)) {
    const u32 p0 = pick(kRecords, 0), p1 = pick(kRecord1, 0);
    write_side(o, p0 < p1 ? kRecord1 : kRecords);
    g::charge(40);
  }
  answer_one();
}

// The side of the record with the smaller value (unsigned; a record that
// takes no part counts 0xFFFFFFFF; record 0 on a tie).
GUEST_ROUTINE(800CABA8, 800CAD28) {
  const u32 o = g::r(g::A0);
  g::charge(4);
  if (!(g::rd32(o + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED)) {
    const u32 p0 = pick(kRecords, 0xFFFFFFFFu), p1 = pick(kRecord1, 0xFFFFFFFFu);
    write_side(o, p1 < p0 ? kRecord1 : kRecords);
    g::charge(40);
  }
  answer_one();
}
