// Script commands that run a shared routine of the game data on both
// cabinets (by code, or by one of four codes chosen by the object's player),
// and the command that takes a value from the player's entry and then sets
// the block's action fields.
#include "guest/script_aiming/script_aiming.h"

using namespace script_aiming;

namespace {

// The close of a 32-byte frame: its three reloads charged here.
void leave32(const gx::frame& fr) {
  g::charge(3);
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  fr.pop();
  g::ret();
}

}  // namespace

// Shared routine k (1 to 116) from the command. The split between the steps
// is an estimate: the frame, the code's load and its range test 10 words,
// the call with its sign test 6, the advance 3, the wait's own branch 1, the
// out-of-range advance 2, the close 4.
GUEST_ROUTINE(800BD65C, 800BD6C0) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  const s16 k = g::rds16(cmd);
  g::charge(10);
  if (u32(s32(k)) - 1u < 116u) {
    gx::skips(2);  // the out-of-range advance
    if (!gx::call2(kRunBoth, 0x800BD690u, b, u32(s32(k)))) return;
    g::charge(2);
    if (s32(g::r(g::V0)) < 0) {  // refused or failed: the command waits
      g::charge(1 + 2);
      gx::skips(3);  // the advance
      fr.restore(g::S0, 16);
      fr.pop();
      g::ret();
      return;
    }
    gx::skips(1);  // the wait's branch
    g::wr32(b + in_block(OBJ_SCRIPT_PC), g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4u);
    g::charge(3);
  } else {
    gx::skips(10);  // the call, its sign test, the advance and the wait's branch
    g::wr32(b + in_block(OBJ_SCRIPT_PC), cmd + 4u);
    g::charge(2);
  }
  g::charge(2);  // the frame's close before the return
  fr.restore(g::S0, 16);
  fr.pop();
  g::ret();
}

// One of the shared routines 0x5E-0x61, by the operand and the player kind.
// The split between the steps is an estimate: the frame's open 4 words, the
// operand's test 6, the lookup 3, the code 8, the call with its sign test 6,
// the wait's own branch 1, the advance 3, the close 5.
GUEST_ROUTINE(800BD724, 800BD7B0) {
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  const u32 b = g::r(g::A0);
  g::r(g::S1, b);
  const s16 s = g::rds16(g::rd32(b + in_block(OBJ_SCRIPT_PC)));
  g::r(g::S0, u32(s32(s)));
  g::charge(4 + 6);
  if (s == -1) gx::skips(18);  // the lookup, the code, the call and the wait
  if (s != -1) {
    if (!gx::call1(kPlayerOf, 0x800BD750u, b)) return;  // the object's player record
    const bool second = (g::rd32(g::r(g::V0) + PR_FLAGS) & player_record::kSecondSetBit) != 0;
    const u32 code = second ? (s == 0 ? 0x61u : 0x60u) : (s == 0 ? 0x5Fu : 0x5Eu);
    g::charge(8);
    if (!gx::call2(kRunBoth, 0x800BD780u, b, code)) return;
    g::charge(2);
    if (s32(g::r(g::V0)) < 0) {  // the command waits
      g::charge(1);
      gx::skips(3);  // the advance
      leave32(fr);
      return;
    }
    gx::skips(1);  // the wait's branch
  }
  g::wr32(b + in_block(OBJ_SCRIPT_PC), g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4u);
  g::charge(3);
  leave32(fr);
}

// The player's entry value into +256, then the action fields once bit 6 is set.
// The split between the steps is an estimate: the frame's open 4 words, the
// flag's test 5, the entry's read 3, the two calls 7, the stores and bit 6's
// test 10, the wait's own branch 1, the action's test 5, its call 6, the
// advance 3, the close 5.
GUEST_ROUTINE(800BD7B4, 800BD874) {
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  const u32 b = g::r(g::A0);
  g::r(g::S1, b);
  g::charge(4 + 5);
  if (!(g::rd32(b + in_block(OBJ_STATE_FLAGS)) & OBJF_SHARED))
    gx::skips(32);  // the entry, the calls, the stores and the action
  if (g::rd32(b + in_block(OBJ_STATE_FLAGS)) & OBJF_SHARED) {
    const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
    g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd);
    const u32 e = g::rd32(cmd + 4);
    g::r(g::S0, e);
    g::charge(3);
    if (!gx::call1(kPlayerOf, 0x800BD7E8u, b)) return;  // the object's player record
    if (!gx::call2(kPerPlayerValue, 0x800BD7F8u, g::r(g::V0), g::r(g::S0))) return;
    g::wr16(b + in_block(OBJ_ANNOUNCE), u16(g::r(g::V0)));
    g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | 1u);
    g::wr8(b + in_block(OBJ_COUNTDOWNS), u8((g::rd8(b + in_block(OBJ_COUNTDOWNS)) & 0x1Fu) | 0x40u));
    g::charge(10);
    if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & 0x40u) == 0) {  // not yet: the command waits
      g::charge(1);
      gx::skips(14);  // the action and the advance
      leave32(fr);
      return;
    }
    gx::skips(1);  // the wait's branch
    const u32 n = g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 8);
    g::charge(5);
    if (n != 0xFFFFFFFFu) {
      if (!gx::call4(kActionHelper, 0x800BD84Cu, n & 0xFFFFu, 1, 0, b)) return;
    } else {
      gx::skips(6);  // the action's call
    }
  }
  g::wr32(b + in_block(OBJ_SCRIPT_PC), g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 12u);
  g::charge(3);
  leave32(fr);
}
