// Entry points of the program's routine tables that do nothing, step the
// top-level mode to the next one or send it back to mode 3, and the reset of
// the working block that the display transfer sends.
#include "guest/record_setters/record_setters.h"

using namespace record_setters;

namespace {

constexpr u32 kLeaveMode = 3;
constexpr u32 kBlock = 0x80230C90u;          // 36 halfwords
constexpr u32 kBlockDefaults = 0x80230CD8u;  // their first values, right after the block
constexpr u32 kBlockHalfwords = 36;
constexpr u32 kBlockWordA = 0x802C3150u;
constexpr u32 kBlockWordB = 0x802C3152u;
constexpr u16 kBlockWordAValue = 0x035C;

// An entry that only returns: its range is the jr ra and its delay slot.
void empty_entry(u32 at) {
  gx::exit_stretch(at, at + 4);
  g::ret();
}
// The mode word stepped on; v0 keeps the new value. The whole entry runs
// straight: 6 words, its return left to the call.
void next_mode(u32 at) {
  g::pc(at + 4);
  const u32 v = g::rd32(kTopMode) + 1u;
  g::r(g::V0, v);
  g::wr32(kTopMode, v);
  gx::exit_stretch(at, at + 0x14);
  g::pc(at + 0x10);
  g::ret();
}
// Mode 3, which leaves to the start; v0 keeps it. 5 words straight.
void leave_mode(u32 at) {
  g::pc(at + 8);
  g::r(g::V0, kLeaveMode);
  g::wr32(kTopMode, kLeaveMode);
  gx::exit_stretch(at, at + 0x10);
  g::pc(at + 0xC);
  g::ret();
}

}  // namespace

GUEST_ROUTINE(8008C250, 8008C254) { empty_entry(0x8008C250u); }
GUEST_ROUTINE(8008C258, 8008C25C) { empty_entry(0x8008C258u); }
GUEST_ROUTINE(8008C260, 8008C264) { empty_entry(0x8008C260u); }
GUEST_ROUTINE(8008C268, 8008C26C) { empty_entry(0x8008C268u); }
GUEST_ROUTINE(8008C270, 8008C274) { empty_entry(0x8008C270u); }
GUEST_ROUTINE(8008C278, 8008C27C) { empty_entry(0x8008C278u); }

GUEST_ROUTINE(8008C280, 8008C294) { next_mode(0x8008C280u); }
GUEST_ROUTINE(8008C298, 8008C2A8) { leave_mode(0x8008C298u); }
GUEST_ROUTINE(8008C2AC, 8008C2C0) { next_mode(0x8008C2ACu); }
GUEST_ROUTINE(8008C2C4, 8008C2D4) { leave_mode(0x8008C2C4u); }
GUEST_ROUTINE(8008C2D8, 8008C2EC) { next_mode(0x8008C2D8u); }
GUEST_ROUTINE(8008C2F0, 8008C300) { leave_mode(0x8008C2F0u); }
GUEST_ROUTINE(8008C304, 8008C318) { next_mode(0x8008C304u); }
GUEST_ROUTINE(8008C31C, 8008C32C) { leave_mode(0x8008C31Cu); }

// The working block back to its first values, and its two companion
// halfwords to 0x035C and 0.
GUEST_ROUTINE(8008C330, 8008C370) {
  g::pc(0x8008C334u);
  g::charge(5);
  for (u32 i = 0; i < kBlockHalfwords; ++i) {
    g::pc(0x8008C348u);
    g::wr16(kBlock + 2 * i, g::rd16(kBlockDefaults + 2 * i));
    gx::counted_pass(i, kBlockHalfwords, 6);
  }
  g::pc(0x8008C35Cu);
  g::r(g::V0, kBlockWordAValue);
  g::wr16(kBlockWordA, kBlockWordAValue);
  g::wr16(kBlockWordB, 0);
  g::charge(4);
  g::ret();
}
