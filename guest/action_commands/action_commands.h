// Object script commands that set actions, values, colours, sounds and flag
// bits of the game's objects, and the helper through which object logic asks
// an object to play a new action. Shared addresses and the steps that
// several commands have in common.
#pragma once
#include "core/guest.h"
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace action_commands {

// The object action helper: (code, repeat count, options, block), v0 = -1.
constexpr u32 kActionHelper = 0x800C6140u;
constexpr u32 kActionNote = 0x802C3D7Cu;  // zero-terminated text printed for a flag word without bit 6

// Object script blocks: the block of pool record k.
constexpr u32 kBlocks = 0x802F4DC8u;
constexpr u32 kRecordSize = 696u;
inline u32 block_of(s32 k) { return kBlocks + kRecordSize * u32(k); }

// Fields of an object script block.
constexpr u32 kFlags = 0x00;       // word
constexpr u32 kScript = 0x0C;      // word: address of the current command
constexpr u32 kNextCommand = 0x10; // word
constexpr u32 kSlots = 0x3E;       // halfword of slot k at + 4k
constexpr u32 kLinked = 0x84;      // s16: linked pool index
constexpr u32 kOptions = 0x102;    // halfword
constexpr u32 kRepeats = 0x104;    // s16
constexpr u32 kFrame = 0x106;      // s16
constexpr u32 kFrameCount = 0x108; // s16
constexpr u32 kAction = 0x10A;     // halfword: code in bits 0-9

// Player record fields.
constexpr u32 kPlayerPoint = 0x00;   // three words; point B at +0x28 when bit 0 of +0x5C is set
constexpr u32 kPlayerPointB = 0x28;
constexpr u32 kPlayerMode = 0x5C;    // word
constexpr u32 kPlayerId = 0x368;     // s16
constexpr u32 kPlayerFlags = 0x370;  // word: bit 1 the side, bit 15 takes part, bits 24-25 selection
constexpr u32 kPlayerFlags0 = 0x802F43D0u;
constexpr u32 kPlayerFlags1 = 0x802F4844u;

// Per-side flag bytes of the game-state block.
constexpr u32 kSideFlags1 = 0x802F404Fu;
constexpr u32 kSideFlags2 = 0x802F4050u;

// Starts a change of the status display's gauge: (signed frames).
constexpr u32 kGaugeChange = 0x800CF588u;

// Coded messages of the object logic, also sent to the other cabinet for
// objects so flagged: (block, code) and (block, code, value); v0 < 0 when
// the link queue refused the message.
constexpr u32 kCodedMessage = 0x800B5E6Cu;
constexpr u32 kCodedValue = 0x800B5F0Cu;

// A point carried into the frame of a pool object: (&point, index, &out).
constexpr u32 kToObjectFrame = 0x8003413Cu;

// Text window routines (attribute, print).
constexpr u32 kSetAttr = 0x800CFCFCu;  // (attribute): v0 = the previous one
constexpr u32 kPrint = 0x800CFDFCu;    // (string)

// The waiting run shared by the action commands that play an action a
// number of times: true when the command ends (the count has run out), false
// when it waits for the track's last frame or starts another pass (v0 := 0
// then). `at` is the address of the first step of the waiting run.
bool action_pass_done(u32 blk, u32 at);

// The selection mask of a command word (bit 8: 0x01000000, bit 9: 0x02000000).
inline u32 selection_mask(u32 w) {
  return ((w & 0x100u) ? 0x01000000u : 0u) | ((w & 0x200u) ? 0x02000000u : 0u);
}
// The side of a player flag word: 1, or 2 when its bit 1 is set.
inline u32 side_of(u32 flags) { return (flags & 2u) ? 2u : 1u; }
// The side set of the players that a command word selects: the OR of the
// sides of the two records whose flag words match the mask (0 for none).
inline u32 side_set(u32 w) {
  const u32 mask = selection_mask(w);
  u32 s = 0;
  const u32 x0 = g::rd32(kPlayerFlags0);
  if (x0 & mask) s = side_of(x0);
  const u32 x1 = g::rd32(kPlayerFlags1);
  if (x1 & mask) s |= side_of(x1);
  g::charge(16);
  return s;
}
// Moves the script of `blk` past `size` bytes; v0 = the new pointer.
inline void advance_script(u32 blk, u32 size) {
  const u32 p = g::rd32(blk + kScript) + size;
  g::wr32(blk + kScript, p);
  g::r(g::V0, p);
  g::charge(4);
}

}  // namespace action_commands
