// Routines of the game data's routine tables that switch bits of the two voice
// selector bytes (one byte per player kind), and the script command that sets
// two of those bits on both cabinets through a shared routine.
#include "guest/script_aiming/script_aiming.h"
#include "guest/program_addresses.h"
#include "guest/required_field.h"

namespace {

using prog::kGameFlagWord;

// A switch of bit 0 of the byte at the base + `off`, running straight
// through its words `first` to `last` (its return's delay slot).
struct bit0_switch {
  gx::required<u32> off;
  gx::required<bool> on;
  gx::required<u32> first, last;
};

// v1 := the base, v0 := the byte at base + off with bit 0 switched, stored back.
void switch_bit0(const bit0_switch& s) {
  g::r(g::V1, kGameFlagWord);
  const u8 v = g::rd8(kGameFlagWord + s.off);
  const u32 n = s.on ? u32(v | 1u) : u32(v & 0xFEu);
  g::r(g::V0, n);
  gx::exit_stretch(s.first, s.last);
  g::wr8(kGameFlagWord + s.off, u8(n));
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800BD6C4, 800BD6D8) {
  g::pc(0x800BD6C4u);
  switch_bit0({.off = 47, .on = false, .first = 0x800BD6C4u, .last = 0x800BD6D8u});
}
GUEST_ROUTINE(800BD6DC, 800BD6F0) {
  g::pc(0x800BD6DCu);
  switch_bit0({.off = 47, .on = true, .first = 0x800BD6DCu, .last = 0x800BD6F0u});
}
GUEST_ROUTINE(800BD6F4, 800BD708) {
  g::pc(0x800BD6F4u);
  switch_bit0({.off = 48, .on = false, .first = 0x800BD6F4u, .last = 0x800BD708u});
}
GUEST_ROUTINE(800BD70C, 800BD720) {
  g::pc(0x800BD70Cu);
  switch_bit0({.off = 48, .on = true, .first = 0x800BD70Cu, .last = 0x800BD720u});
}

// ---- two-bit voice selector settings ---------------------------------------------------------

namespace {

// One side of a bit's choice: the set 5 words, the clear 3.
void bit_side(bool set) {
  if (set) {
    g::charge(5);
    gx::skips(3);  // the clear
  } else {
    g::charge(3);
    gx::skips(5);  // the set
  }
}

// Bit 0 of the argument switches bit 0x08, bit 1 switches bit 0x10, each a
// separate read-modify-write; v0 is the final byte. The split between the
// steps is an estimate: each half's load and store 2 words, its test 3, its
// set 5 and its clear 3, the return 2.
void set_two_bits(u32 byte_addr) {
  const u32 a = g::r(g::A0);
  u8 v = g::rd8(byte_addr);
  v = (a & 1u) ? u8(v | 0x08u) : u8(v & 0xF7u);
  g::wr8(byte_addr, v);
  g::charge(2 + 3);
  bit_side((a & 1u) != 0);
  v = g::rd8(byte_addr);
  v = (a & 2u) ? u8(v | 0x10u) : u8(v & 0xEFu);
  g::r(g::V0, v);
  g::charge(2 + 3);
  bit_side((a & 2u) != 0);
  g::wr8(byte_addr, v);
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800BD878, 800BD8E4) {
  g::pc(0x800BD878u);
  set_two_bits(0x802F404Fu);
}
GUEST_ROUTINE(800BD8E8, 800BD954) {
  g::pc(0x800BD8E8u);
  set_two_bits(0x802F4050u);
}

// The argument routine command: shared routine 0x6B or 0x6C by the player
// kind, with the two-bit argument built from the command, on both cabinets.
// The split between the steps is an estimate: the frame and the flag's test
// 5 words, the record's lookup 3, the argument and the code 15 (each code's
// own word 1 of them), the call with its sign test 7, the wait's own branch
// 1, the advance 3, the close 4.
GUEST_ROUTINE(800BD958, 800BD9F0) {
  using namespace script_aiming;
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  g::charge(5);
  if (g::rd32(b + in_block(OBJ_STATE_FLAGS)) & OBJF_SHARED) {
    if (!gx::call1(kPlayerOf, 0x800BD970u, b)) return;  // the object's player record
    const u32 w = g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC)));
    const u32 arg = ((w & 0x100u) == 0 ? 2u : 0u) | (s16(w >> 16) > 0 ? 1u : 0u);
    const u32 code = (g::rd32(g::r(g::V0) + PR_FLAGS) & player_record::kSecondSetBit) ? 0x6Cu : 0x6Bu;
    g::charge(15);
    gx::skips(1);  // the other code's word
    if (!gx::call3(kRunBothArg, 0x800BD9C0u, b, code, arg)) return;
    g::charge(2);
    if (s32(g::r(g::V0)) < 0) {  // the queue refused: the command waits
      g::charge(1 + 2);
      gx::skips(3);  // the advance
      fr.restore(g::S0, 16);
      fr.pop();
      g::ret();
      return;
    }
    gx::skips(1);  // the wait's branch
  } else {
    gx::skips(27);  // the lookup, the argument, the call and the wait
  }
  g::wr32(b + in_block(OBJ_SCRIPT_PC), g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4u);
  g::charge(3 + 2);
  fr.restore(g::S0, 16);
  fr.pop();
  g::ret();
}
