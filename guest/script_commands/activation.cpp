// Activation of objects: the per-frame test that activates a remote object
// when its key matches this cabinet's player (or it is forced), and the two
// commands that activate the running object, now or on a key match, and
// hold the script until the object has been taken up (bit 0x40).
#include "guest/script_commands/script_commands.h"

using namespace script_commands;

namespace {

// Countdown of byte +242 (bits 5-7) set to 2, bits 0-4 kept.
void set_countdown(u32 b) {
  g::wr8(b + in_block(OBJ_COUNTDOWNS), u8((g::rd8(b + in_block(OBJ_COUNTDOWNS)) & 0x1F) | 0x40));
  g::charge(4);
}

}  // namespace

// v0 = 1 for an active object (0 with bit 0x1000000, after the empty
// notice); else activates a remote object that is forced or whose key equals
// this cabinet's player key, and returns 0.
GUEST_ROUTINE(800BA278, 800BA32C) {
  gx::frame fr(24, 16);
  const u32 b = g::r(g::A0);
  // The split between the steps is an estimate, and so are the places it
  // lays them at (no addresses inside): the frame's 3 words before the first
  // step, step 1 from 0x800BA298, steps 3-5 from 0x800BA2B0, 10 words from
  // 0x800BA300 before the return.
  constexpr int active = 3 + 3, remote = 3 + 2 + 3 + 12;  // step 1; steps 3-5
  g::charge(3);
  g::pc(0x800BA284u);
  const u32 w = g::rd32(b + in_block(OBJ_STATE_FLAGS));
  g::charge(5);
  u32 result = 0;
  if ((w & SF_ACTIVE) != 0) {
    gx::skips(remote);
    g::charge(3);
    if ((w & SF_NOTICE) != 0) {
      if (!gx::call1(kEmptyMessage, 0x800BA2A8u, kNoticeText)) return;  // empty notice routine
    } else {
      result = 1;
      gx::skips(3);  // the notice's call
    }
  } else if ((w & SF_REMOTE) != 0) {
    gx::skips(active);
    g::charge(3);
    if ((w & SF_FORCED) != 0) {
      g::wr32(b + in_block(OBJ_STATE_FLAGS), w | SF_ACTIVE);
      g::charge(2);
      gx::skips(15);  // steps 4 and 5
    } else {
      gx::skips(2);  // the forced activation
      g::pc(0x800BA2C4u);
      const s32 key = g::rds16(b + in_block(OBJ_EXTRA_ANNOUNCE));
      g::charge(3);
      if (key != -1) {
        g::charge(12);
        if (player_key() == u32(key))
          g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | SF_ACTIVE);
      } else {
        gx::skips(12);  // step 5
      }
    }
  } else {
    gx::skips(active + remote);  // steps 1 and 3-5
  }
  g::pc(0x800BA300u);
  g::r(g::V0, result);
  g::charge(10);
  fr.pop();
  g::ret();
}

// Activate now with parameter A; once bit 0x40 is set, start action X (none
// for 0xFFFFFFFF), clear the action state and advance by 8.
GUEST_ROUTINE(800BA330, 800BA3C4) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  g::charge(4);  // the frame and s0
  g::pc(0x800BA340u);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd);
  g::wr16(b + in_block(OBJ_ANNOUNCE), g::rd16(cmd));
  g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | SF_ACTIVE);
  g::charge(9);
  set_countdown(b);
  // The split between the steps is an estimate, and so are the places it
  // lays them at (no addresses inside); the last 2 words before the return
  // are common to both paths.
  g::charge(3);
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & SF_ACTIVATED) != 0) {
    const u32 x = g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4);
    g::charge(4);
    if (x != 0xFFFFFFFFu) {
      if (!gx::call4(kActionHelper, 0x800BA3A0u, x & 0xFFFF, 1, 0, b)) return;  // start the action
    } else {
      gx::skips(6);  // the action's call
    }
    g::pc(0x800BA3A8u);
    g::wr16(b + in_block(OBJ_ACTION_REPEATS), 0);
    advance(b, 8);
    g::charge(4);
  } else {
    gx::skips(14);  // steps 6 to 8: the command waits
  }
  fr.restore(g::S0, 16);
  g::charge(2);
  fr.pop();
  g::ret();
}

// Record parameter A and activation key K; activate when this cabinet's
// player key equals K; advance by 8 once bit 0x40 is set.
GUEST_ROUTINE(800BA3C8, 800BA468) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BA3C8u);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd);
  g::wr16(b + in_block(OBJ_ANNOUNCE), g::rd16(cmd));
  const u16 key = u16(g::rd32(cmd + 4));
  g::wr16(b + in_block(OBJ_EXTRA_ANNOUNCE), key);
  // The split between the steps is an estimate: no addresses inside; steps
  // 1 to 4's test take 26 words.
  g::charge(26);
  if (player_key() == u32(s32(s16(key)))) {
    g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | SF_ACTIVE);
    g::charge(3);
    set_countdown(b);
  } else {
    gx::skips(7);  // the activation and the countdown
  }
  g::charge(3);
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & SF_ACTIVATED) != 0) {
    advance(b, 8);
    g::charge(3);
  } else {
    gx::skips(3);  // the advance: the command waits
  }
  g::ret();
}
