// Setters of game-state values that the game's callback tables reach: a
// byte and a halfword stored whole, bit 0x20 of the per-side flag bytes, and
// bit 0x02 of them together with the start of a change of the status gauge.
#include "guest/action_commands/action_commands.h"

using namespace action_commands;

namespace {

// Bit 0x20 of a per-side flag byte: set for a zero low halfword, else
// cleared. Answers the new byte. The split between the steps is an estimate:
// each side of the decision is one word (the OR or the AND), the other left
// out; its caller declares it, once for both bytes where one decision serves
// them.
u32 mark_bit20(u32 at, u32 a0) {
  u32 b = g::rd8(at);
  b = (a0 & 0xFFFFu) == 0 ? (b | 0x20u) : (b & 0xDFu);
  g::wr8(at, u8(b));
  g::charge(7);
  return b;
}

// Bit 0x02 of a per-side flag byte: set for a positive value, else cleared.
// The split between the steps is an estimate, as for bit 0x20.
void mark_bit02(u32 at, s32 v) {
  u32 b = g::rd8(at);
  b = v > 0 ? (b | 0x02u) : (b & 0xFDu);
  g::wr8(at, u8(b));
  g::charge(7);
  gx::skips(1);  // the other side's word
}

// This cabinet's player record is on side 2 (bit 1 of its flag word): the
// index's load, its record's address by shifts and adds, the word's test.
bool local_side2() {
  g::charge(15);
  return (g::rd32(player_record::local_record() + PR_FLAGS) & player_record::kSecondSetBit) != 0;
}

// A gauge starter: the bit on one byte or both, then the gauge change when
// `side` is 0 (always) or this cabinet's side matches; `skip_v0` is what v0
// holds when the gauge change is skipped. The split between the steps is an
// estimate: the frame and the value 4 words from the entry, each byte's 8,
// the side's test 15, the call's move; the call's place laid out from them.
void gauge_starter(u32 at, int side, u32 skip_v0) {
  const s32 v = s16(g::r(g::A0));
  const u32 site = at + 4 * u32(4 + (side == 0 ? 2 * 8 : 8 + 15) + 1);
  gx::frame fr(24, 16);
  g::charge(4);
  if (side != 2) mark_bit02(kSideFlags1, v);
  if (side != 1) mark_bit02(kSideFlags2, v);
  if (side != 0 && local_side2() != (side == 2)) {
    gx::skips(3);  // the call's argument and pair
    g::r(g::V0, skip_v0);
    fr.pop();
    g::charge(3);
    g::ret();
    return;
  }
  if (!gx::call1(kGaugeChange, site, u32(v))) return;
  fr.pop();
  g::charge(3);
  g::ret();
}

}  // namespace

// The game-state byte 0x802F404E.
GUEST_ROUTINE(800C7060, 800C706C) {
  g::wr8(0x802F404Eu, u8(g::r(g::A0)));
  gx::exit_stretch(0x800C7060u, 0x800C706Cu);
  g::ret();
}

// The status display's halfword 0x802CF066.
GUEST_ROUTINE(800C72B4, 800C72BC) {
  g::wr16(0x802CF066u, u16(g::r(g::A0)));
  gx::exit_stretch(0x800C72B4u, 0x800C72BCu);
  g::ret();
}

// Bit 0x20 of side 1's flag byte.
GUEST_ROUTINE(800C72C0, 800C72F4) {
  g::r(g::V0, mark_bit20(kSideFlags1, g::r(g::A0)));
  g::charge(4);
  gx::skips(1);  // the other side's word
  g::ret();
}

// Bit 0x20 of side 2's flag byte.
GUEST_ROUTINE(800C72F8, 800C732C) {
  g::r(g::V0, mark_bit20(kSideFlags2, g::r(g::A0)));
  g::charge(4);
  gx::skips(1);  // the other side's word
  g::ret();
}

// Bit 0x20 of both flag bytes.
GUEST_ROUTINE(800C7330, 800C737C) {
  const u32 a0 = g::r(g::A0);
  mark_bit20(kSideFlags1, a0);
  g::r(g::V1, mark_bit20(kSideFlags2, a0));
  g::r(g::V0, 0x802F4020u);
  g::charge(3);
  gx::skips(1);  // the other side's word, for both bytes
  g::ret();
}

// Bit 0x02 of side 1's byte; the gauge change when this cabinet is side 1.
GUEST_ROUTINE(800C7390, 800C7418) { gauge_starter(0x800C7390u, 1, 2); }

// Bit 0x02 of side 2's byte; the gauge change when this cabinet is side 2.
GUEST_ROUTINE(800C741C, 800C74A4) { gauge_starter(0x800C741Cu, 2, 0); }

// Bit 0x02 of both bytes; the gauge change always.
GUEST_ROUTINE(800C74A8, 800C7514) { gauge_starter(0x800C74A8u, 0, 0); }
