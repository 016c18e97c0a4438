// Object script commands that play an action through the action helper:
// the counted commands start the action, wait for the track's last frame,
// replay it until the count runs out and then move the script on; one more
// sets an action, holds it and moves on at once.
#include "guest/action_commands/action_commands.h"

namespace action_commands {

// The waiting run is 18 words: the frame's test 6, the count's load and test
// 3, its step 3, the test for another pass 2, the pass's request 4; a path
// declares what of them it passes (its caller, the steps after a pass that
// goes on).
bool action_pass_done(u32 blk, u32 at) {
  g::pc(at);
  g::charge(6);
  if (s32(g::rds16(blk + in_block(OBJ_TRACK_FRAME))) < s32(g::rds16(blk + in_block(OBJ_FRAME_COUNT))) - 1) {
    g::r(g::V0, 0);
    gx::skips(3 + 3 + 2 + 4);  // the count's steps
    return false;
  }
  s32 n = g::rds16(blk + in_block(OBJ_ACTION_REPEATS));
  g::charge(3);
  if (n > 0) {
    g::wr16(blk + in_block(OBJ_ACTION_REPEATS), u16(n - 1));
    n = g::rds16(blk + in_block(OBJ_ACTION_REPEATS));
    g::charge(3);
  } else {
    gx::skips(3);  // the count's step
  }
  g::charge(2);
  if (n != 0) {
    // Another pass: the object's handler plays the action again.
    g::wr32(blk + in_block(OBJ_STATE_FLAGS), g::rd32(blk + in_block(OBJ_STATE_FLAGS)) | OBJF_START_ACTION);
    g::r(g::V0, 0);
    g::charge(4);
    return false;
  }
  gx::skips(4);  // the pass's request
  return true;
}

}  // namespace action_commands

using namespace action_commands;

namespace {

// Moves the script past a command of `size` bytes; v0 = the new pointer.
void advance(u32 blk, u32 size) {
  const u32 p = g::rd32(blk + in_block(OBJ_SCRIPT_PC)) + size;
  g::wr32(blk + in_block(OBJ_SCRIPT_PC), p);
  g::r(g::V0, p);
  g::charge(4);
}

// The starting run's call of the action helper with the command's code,
// count and option word; false while an unwind passes.
bool start_action(u32 blk, u32 code, u32 count, u32 opt, u32 site) {
  return gx::call4(kActionHelper, site, code, count, opt, blk);
}

}  // namespace

// Plays the action in the command's halfword +6 as often as its top byte says.
// The split between the steps is an estimate: the starting run 12 words,
// the waiting run 18 and the pointer's step 4, the exit 2, after the frame
// and the count's test 5 at the entry; the places are laid out from these
// estimates, word after word.
GUEST_ROUTINE(800C62A4, 800C634C) {
  const u32 blk = g::r(g::A0);
  gx::frame fr(24, 16);
  g::charge(5);
  if (g::rds16(blk + in_block(OBJ_ACTION_REPEATS)) == 0) {
    gx::skips(18 + 4);  // the waiting run
    const u32 cmd = g::rd32(blk + in_block(OBJ_SCRIPT_PC));
    g::wr32(blk + in_block(OBJ_SCRIPT_CONT), cmd + 8);
    const u32 w = g::rd32(cmd);
    const u32 code = g::rd16(cmd + 6);
    g::charge(6);
    if (!start_action(blk, code, u32(s32(w) >> 24), w, 0x800C62E0u)) return;
  } else {
    gx::skips(12);  // the starting run
    if (action_pass_done(blk, 0x800C62E8u)) {
      g::pc(0x800C6330u);
      advance(blk, 8);
    } else {
      gx::skips(4);  // the pointer's step
    }
  }
  fr.pop();
  g::charge(2);
  g::ret();
}

// As above with a 4-byte command whose code comes from slot k of an action
// slot table: this object's or, with bit 19, that of the linked pool record.
// The split between the steps is an estimate: the starting run 35 words
// (the command, the slot's index and the bit's test 17, the linked slot's
// code 8, the own 4, the call 6), the waiting run 18 and the pointer's step
// 4, the exit 2, after the frame and the count's test 5 at the entry; the
// places are laid out from these estimates, word after word.
GUEST_ROUTINE(800C6350, 800C6454) {
  const u32 blk = g::r(g::A0);
  gx::frame fr(24, 16);
  g::charge(5);
  constexpr int kStart = 17 + 8 + 4 + 6;
  if (g::rds16(blk + in_block(OBJ_ACTION_REPEATS)) == 0) {
    const u32 cmd = g::rd32(blk + in_block(OBJ_SCRIPT_PC));
    const u32 w = g::rd32(cmd);
    const s32 s = s32(w) >> 16;
    const u32 k = u32(s) & 7u;
    // The linked table of an index outside the pool (-1 included) is no
    // table: nothing is started and the command is not taken on (it is
    // read again on the next run, the object as it stands).
    const s32 linked = g::rds16(blk + in_block(OBJ_BOUND_INDEX));
    if ((s & 8) && !object_pool::in_pool(linked)) {
      g::r(g::V0, 0);
      g::charge(8);
      gx::skips(kStart - 8 + 18 + 4);  // the rest of the starting run, the waiting run
      fr.pop();
      g::charge(2);
      g::ret();
      return;
    }
    gx::skips(18 + 4);  // the waiting run
    g::wr32(blk + in_block(OBJ_SCRIPT_CONT), cmd + 4);
    g::charge(17);
    u32 code;
    if (s & 8) {
      code = g::rd16(block_of(linked) + (in_block(OBJ_SCRIPT_REGS) + 2) + 4u * k);
      g::charge(8);
      gx::skips(4);  // the own slot's code
    } else {
      code = g::rd16(blk + (in_block(OBJ_SCRIPT_REGS) + 2) + 4u * k);
      g::charge(4);
      gx::skips(8);  // the linked slot's code
    }
    if (!start_action(blk, code, u32(s32(w) >> 24), w, 0x800C63E8u)) return;
  } else {
    gx::skips(kStart);  // the starting run
    if (action_pass_done(blk, 0x800C63F0u)) {
      g::pc(0x800C6438u);
      advance(blk, 4);
    } else {
      gx::skips(4);  // the pointer's step
    }
  }
  fr.pop();
  g::charge(2);
  g::ret();
}

// Sets the action in the command's top halfword, holds it and goes on.
// The split between the steps is an estimate: the frame and the command 4
// words from the entry, the call's moves 4; the places laid out from it.
GUEST_ROUTINE(800C6458, 800C64B8) {
  const u32 blk = g::r(g::A0);
  gx::frame fr(24, 16);
  const u32 w = g::rd32(g::rd32(blk + in_block(OBJ_SCRIPT_PC)));
  g::charge(4);
  if (!start_action(blk, w >> 16, 1, w, 0x800C6478u)) return;
  g::pc(0x800C6480u);
  const u32 f = g::rd32(blk + in_block(OBJ_STATE_FLAGS));
  g::charge(3);
  if (s32(f) >= 0) {
    g::wr32(blk + in_block(OBJ_STATE_FLAGS), f | 0x80u);
    g::charge(2);
  } else {
    gx::skips(2);  // the bit's store
  }
  g::wr16(blk + in_block(OBJ_ACTION_REPEATS), 0);
  g::charge(1);
  advance(blk, 4);
  fr.pop();
  g::charge(3);
  g::ret();
}

// Plays the action in the command's halfword +6 once with the turn fields
// kept aside (bits 9 and 10 raised while it runs); when it ends, the kept
// position goes back into place.
// The split between the steps is an estimate: the starting run 28 words
// (the copies 16, the call 6, the bits 6), the waiting run 18, the restore
// 10 and the pointer's step 4, the exit 2, after the frame and the count's
// test 5 at the entry; the places are laid out from these estimates, word
// after word.
GUEST_ROUTINE(800C6E1C, 800C6F2C) {
  const u32 blk = g::r(g::A0);
  gx::frame fr(24, 16);
  g::charge(5);
  if (g::rds16(blk + in_block(OBJ_ACTION_REPEATS)) == 0) {
    gx::skips(18 + 10 + 4);  // the waiting run
    const u32 cmd = g::rd32(blk + in_block(OBJ_SCRIPT_PC));
    g::wr32(blk + in_block(OBJ_SCRIPT_CONT), cmd + 8);
    g::wr32(blk + 0x138, g::rd32(blk + 0xC0));
    g::wr32(blk + 0x13C, g::rd32(blk + 0xC4));
    g::wr32(blk + 0x140, g::rd32(blk + 0xC8));
    const u16 turn = g::rd16(blk + 0xEE);
    g::wr32(blk + in_block(OBJ_STATE_FLAGS), g::rd32(blk + in_block(OBJ_STATE_FLAGS)) | 0x200u);
    g::wr16(blk + 0x132, turn);
    const u32 w = g::rd32(cmd);
    const u32 code = g::rd16(cmd + 6);
    g::charge(16);
    if (!start_action(blk, code, 1, w, 0x800C6E80u)) return;
    g::pc(0x800C6E88u);
    const u32 f = (g::rd32(blk + in_block(OBJ_STATE_FLAGS)) | 0x400u) & ~0x800u;
    g::wr32(blk + in_block(OBJ_STATE_FLAGS), f);
    g::r(g::V0, f);
    g::charge(6);
  } else {
    gx::skips(28);  // the starting run
    if (action_pass_done(blk, 0x800C6EA0u)) {
      g::pc(0x800C6EE8u);
      g::wr32(blk + in_block(OBJ_STATE_FLAGS), g::rd32(blk + in_block(OBJ_STATE_FLAGS)) & ~0x600u);
      g::wr32(blk + 0xA8, g::rd32(blk + 0x138));
      g::wr32(blk + 0xAC, g::rd32(blk + 0x13C));
      g::wr32(blk + 0xB0, g::rd32(blk + 0x140));
      g::charge(10);
      advance(blk, 8);
    } else {
      gx::skips(10 + 4);  // the restore and the pointer's step
    }
  }
  fr.pop();
  g::charge(2);
  g::ret();
}

// Plays the action in the command's halfword +6 once with three turn values
// from the command (0xFFFF standing for 0x2000), bit 11 raised while it runs.
// The split between the steps is an estimate: the starting run 41 words
// (the command 11, each turn value 5 with its 0x2000 1, the call 9, the
// bits 6), the waiting run 18, the bit's clear 4 and the pointer's step 4,
// the exit 2, after the frame and the count's test 5 at the entry; the
// places are laid out from these estimates, word after word.
GUEST_ROUTINE(800C6F30, 800C705C) {
  const u32 blk = g::r(g::A0);
  gx::frame fr(24, 16);
  g::charge(5);
  if (g::rds16(blk + in_block(OBJ_ACTION_REPEATS)) == 0) {
    gx::skips(18 + 4 + 4);  // the waiting run
    const u32 cmd = g::rd32(blk + in_block(OBJ_SCRIPT_PC));
    g::wr32(blk + in_block(OBJ_SCRIPT_CONT), cmd + 12);
    g::charge(11);
    static constexpr u32 kFrom[3] = {8, 10, 4}, kTo[3] = {0x13C, 0x13A, 0x138};
    for (int i = 0; i < 3; ++i) {
      u16 v = g::rd16(cmd + kFrom[i]);
      if (v == 0xFFFFu) {
        v = 0x2000u;
        g::charge(1);
      } else {
        gx::skips(1);  // the 0x2000 for 0xFFFF
      }
      g::wr16(blk + kTo[i], v);
      g::charge(4);
    }
    const u32 w = g::rd32(cmd);
    const u32 code = g::rd16(cmd + 6);
    g::charge(3);
    if (!start_action(blk, code, 1, w, 0x800C6FC8u)) return;
    g::pc(0x800C6FD0u);
    const u32 f = (g::rd32(blk + in_block(OBJ_STATE_FLAGS)) | 0x800u) & ~0x400u;
    g::wr32(blk + in_block(OBJ_STATE_FLAGS), f);
    g::r(g::V0, f);
    g::charge(6);
  } else {
    gx::skips(41);  // the starting run
    if (action_pass_done(blk, 0x800C6FE8u)) {
      g::pc(0x800C7030u);
      g::wr32(blk + in_block(OBJ_STATE_FLAGS), g::rd32(blk + in_block(OBJ_STATE_FLAGS)) & ~0x800u);
      g::charge(4);
      advance(blk, 12);
    } else {
      gx::skips(4 + 4);  // the bit's clear and the pointer's step
    }
  }
  fr.pop();
  g::charge(2);
  g::ret();
}
