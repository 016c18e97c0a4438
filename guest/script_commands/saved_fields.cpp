// Script commands that save the object's relative position and angles and put
// them back, set the loop counter, and set the sub-script and reaction
// script addresses from an operand.
#include "guest/script_commands/script_commands.h"

using namespace script_commands;

namespace {

constexpr u32 kSavedPos = 192, kSavedAng = 236, kLoopCounter = 148;

void save_pos(u32 b) {
  for (u32 k = 0; k < 3; ++k) g::wr32(b + kSavedPos + 4 * k, g::rd32(b + in_block(OBJ_LOCAL_POS) + 4 * k));
  g::charge(6);
}
void restore_pos(u32 b) {
  for (u32 k = 0; k < 3; ++k) g::wr32(b + in_block(OBJ_LOCAL_POS) + 4 * k, g::rd32(b + kSavedPos + 4 * k));
  g::charge(6);
}
void save_ang(u32 b) {
  for (u32 k = 0; k < 3; ++k) g::wr16(b + kSavedAng + 2 * k, g::rd16(b + in_block(OBJ_LOCAL_ANGLES) + 2 * k));
  g::charge(6);
}
void restore_ang(u32 b) {
  for (u32 k = 0; k < 3; ++k) g::wr16(b + in_block(OBJ_LOCAL_ANGLES) + 2 * k, g::rd16(b + kSavedAng + 2 * k));
  g::charge(6);
}

// The copies of a save or restore command (restores skipped on a remote
// object, whose flags are read once), then the advance by 4.
void copy_command(u32 at, bool restore, void (*first)(u32), void (*second)(u32)) {
  const u32 b = g::r(g::A0);
  g::pc(at);
  bool copy = true;
  if (restore) {
    copy = (g::rd32(b + in_block(OBJ_STATE_FLAGS)) & SF_REMOTE) == 0;
    g::charge(3);
  }
  if (copy) {
    first(b);
    if (second) second(b);
  }
  advance(b, 4);
  // The advance; a save takes the script pointer's load into its copies.
  g::charge(restore ? 4 : 2);
  g::ret();
}

// A word of the block from the command's word +4, then the advance by 8.
void set_word(u32 at, u32 field) {
  const u32 b = g::r(g::A0);
  g::pc(at);
  g::wr32(b + field, g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4));
  advance(b, 8);
  g::charge(5);  // its 7 instructions less the return's pair
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800BB520, 800BB544) { copy_command(0x800BB520u, false, save_pos, nullptr); }
GUEST_ROUTINE(800BB548, 800BB580) { copy_command(0x800BB548u, true, restore_pos, nullptr); }
GUEST_ROUTINE(800BB584, 800BB5A8) { copy_command(0x800BB584u, false, save_ang, nullptr); }
GUEST_ROUTINE(800BB5AC, 800BB5E4) { copy_command(0x800BB5ACu, true, restore_ang, nullptr); }
GUEST_ROUTINE(800BB5E8, 800BB624) { copy_command(0x800BB5E8u, false, save_pos, save_ang); }
GUEST_ROUTINE(800BB628, 800BB678) { copy_command(0x800BB628u, true, restore_pos, restore_ang); }

// Loop counter := N (1 for N = -1).
GUEST_ROUTINE(800BB4F4, 800BB51C) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BB4F4u);
  const s16 n = g::rds16(g::rd32(b + in_block(OBJ_SCRIPT_PC)));
  g::wr16(b + kLoopCounter, n == -1 ? 1 : u16(n));
  advance(b, 4);
  g::charge(9);
  g::ret();
}

GUEST_ROUTINE(800BB67C, 800BB694) { set_word(0x800BB67Cu, in_block(OBJ_SUBSCRIPT)); }
GUEST_ROUTINE(800BB900, 800BB918) { set_word(0x800BB900u, in_block(OBJ_REACTION)); }
