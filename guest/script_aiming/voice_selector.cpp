// Four routines of the game data's routine tables that switch bit 0 of one of
// the two voice selector bytes (one byte per player kind) off or on.
#include "guest/script_aiming/script_aiming.h"

namespace {

constexpr u32 kStateBase = 0x802F4020u;  // block of game state holding the two selector bytes

// v1 := the base, v0 := the byte at base + off with bit 0 switched, stored back.
void switch_bit0(u32 off, bool on) {
  g::r(g::V1, kStateBase);
  const u8 v = g::rd8(kStateBase + off);
  const u32 n = on ? u32(v | 1u) : u32(v & 0xFEu);
  g::r(g::V0, n);
  g::charge(5);
  g::wr8(kStateBase + off, u8(n));
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800BD6C4, 800BD6D8) { g::pc(0x800BD6C4u); switch_bit0(47, false); }
GUEST_ROUTINE(800BD6DC, 800BD6F0) { g::pc(0x800BD6DCu); switch_bit0(47, true); }
GUEST_ROUTINE(800BD6F4, 800BD708) { g::pc(0x800BD6F4u); switch_bit0(48, false); }
GUEST_ROUTINE(800BD70C, 800BD720) { g::pc(0x800BD70Cu); switch_bit0(48, true); }
