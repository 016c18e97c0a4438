// Script commands that save the object's relative position and angles and put
// them back, set the loop counter, and set the sub-script and reaction
// script addresses from an operand.
#include "guest/script_commands/script_commands.h"

using namespace script_commands;

namespace {

constexpr u32 kSavedPos = 192, kSavedAng = 236, kLoopCounter = 148;

// The copies themselves; their charge is the command's (6 instructions each).
void save_pos(u32 b) {
  for (u32 k = 0; k < 3; ++k) g::wr32(b + kSavedPos + 4 * k, g::rd32(b + in_block(OBJ_LOCAL_POS) + 4 * k));
}
void restore_pos(u32 b) {
  for (u32 k = 0; k < 3; ++k) g::wr32(b + in_block(OBJ_LOCAL_POS) + 4 * k, g::rd32(b + kSavedPos + 4 * k));
}
void save_ang(u32 b) {
  for (u32 k = 0; k < 3; ++k) g::wr16(b + kSavedAng + 2 * k, g::rd16(b + in_block(OBJ_LOCAL_ANGLES) + 2 * k));
}
void restore_ang(u32 b) {
  for (u32 k = 0; k < 3; ++k) g::wr16(b + in_block(OBJ_LOCAL_ANGLES) + 2 * k, g::rd16(b + kSavedAng + 2 * k));
}
constexpr u32 kCopyCost = 6;

// A save or restore command: `at`..`last` its range, `restore` whether it
// skips its copies on a remote object (whose flags are read once),
// `first`/`second` its copies (second may be none).
struct copy_form {
  u32 at, last;
  bool restore;
  void (*first)(u32);
  void (*second)(u32);
};

// The copies, then the advance by 4. A save runs straight through its
// range; a restore's skip is charged by count (3 for the flag test, the
// copies, 4 for the advance and return).
void copy_command(const copy_form& f) {
  const u32 b = g::r(g::A0);
  g::pc(f.at);
  bool copy = true;
  if (f.restore) {
    copy = (g::rd32(b + in_block(OBJ_STATE_FLAGS)) & SF_REMOTE) == 0;
    g::charge(3);
  }
  const int copies = f.second ? 2 * kCopyCost : kCopyCost;
  if (copy) {
    f.first(b);
    if (f.second) f.second(b);
    if (f.restore) g::charge(copies);
  } else {
    gx::skips(copies);  // a remote object's copies
  }
  advance(b, 4);
  if (f.restore)
    g::charge(4);
  else
    gx::exit_stretch(f.at, f.last);  // copies and advance, straight
  g::ret();
}

// A word of the block from the command's word +4, then the advance by 8:
// 7 words straight, `at`..`at + 0x18`.
void set_word(u32 at, u32 field) {
  const u32 b = g::r(g::A0);
  g::pc(at);
  g::wr32(b + field, g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4));
  advance(b, 8);
  gx::exit_stretch(at, at + 0x18);
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800BB520, 800BB544) {
  copy_command({.at = 0x800BB520u, .last = 0x800BB544u, .restore = false, .first = save_pos, .second = nullptr});
}
GUEST_ROUTINE(800BB548, 800BB580) {
  copy_command({.at = 0x800BB548u, .last = 0x800BB580u, .restore = true, .first = restore_pos, .second = nullptr});
}
GUEST_ROUTINE(800BB584, 800BB5A8) {
  copy_command({.at = 0x800BB584u, .last = 0x800BB5A8u, .restore = false, .first = save_ang, .second = nullptr});
}
GUEST_ROUTINE(800BB5AC, 800BB5E4) {
  copy_command({.at = 0x800BB5ACu, .last = 0x800BB5E4u, .restore = true, .first = restore_ang, .second = nullptr});
}
GUEST_ROUTINE(800BB5E8, 800BB624) {
  copy_command({.at = 0x800BB5E8u, .last = 0x800BB624u, .restore = false, .first = save_pos, .second = save_ang});
}
GUEST_ROUTINE(800BB628, 800BB678) {
  copy_command({.at = 0x800BB628u, .last = 0x800BB678u, .restore = true, .first = restore_pos, .second = restore_ang});
}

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
