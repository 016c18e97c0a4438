// Script commands that set fields of the running object: two plain operand
// copies, and three that set flag bits and values and tell the other cabinet
// the new value.
#include "guest/script_aiming/script_aiming.h"

using namespace script_aiming;

namespace {

// Leaves a 24-byte frame that keeps s0 at sp+16: ra and s0 reloaded.
void leave24(const gx::frame& fr) {
  g::charge(2);
  fr.restore(g::S0, 16);
  fr.pop();
  g::ret();
}

void advance(u32 b, u32 len) {
  g::wr32(b + in_block(OBJ_SCRIPT_PC), g::rd32(b + in_block(OBJ_SCRIPT_PC)) + len);
  g::charge(3);
}

// A switch byte: 0 clears the bit, 1 sets it, anything else leaves it. Its
// words (an estimate): the byte's and the flags' loads and the store 3, the
// test for 0 2, the clear and its branch to the store 3, the test for 1 2,
// the set 1.
u16 switch_bit(u16 flags, u8 sw, u16 bit) {
  g::charge(3 + 2);
  if (sw == 0) {
    gx::skips(2 + 1);  // the test for 1 and the set
    g::charge(3);
    return u16(flags & ~bit);
  }
  g::charge(2);
  if (sw == 1) {
    gx::skips(3);  // the clear
    g::charge(1);
    return u16(flags | bit);
  }
  gx::skips(3 + 1);  // the clear and the set
  return flags;
}

}  // namespace

GUEST_ROUTINE(800BD578, 800BD590) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BD578u);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::wr16(b + in_block(OBJ_REMOVAL), g::rd16(cmd));
  g::wr32(b + in_block(OBJ_SCRIPT_PC), cmd + 4u);
  g::charge(5);
  g::ret();
}

GUEST_ROUTINE(800BD594, 800BD5AC) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BD594u);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::wr8(b + in_block(OBJ_COUNTDOWN), g::rd8(cmd + 1));
  g::wr32(b + in_block(OBJ_SCRIPT_PC), cmd + 4u);
  g::charge(5);
  g::ret();
}

// Mode bits 4 and 5 of the object flags and the value of word +220.
GUEST_ROUTINE(800BD2FC, 800BD434) {
  // The split of the range's words between the steps is an estimate: the
  // entry 19 (11 of them words no step holds), the mode's bound test 3 and
  // its table jump 6, four cases of 4, the flags' store 5, the word's choice
  // 6 and its default's load 1, the bit 5 test 4, the sending test 4, the
  // message 8, the command's step 3, the frame's reloads 2 and the return.
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd);
  const s16 m = g::rds16(cmd);
  u16 f = g::rd16(b + in_block(OBJ_DRAW_FLAGS));
  g::charge(8 + 11);
  if (m >= 0 && m <= 3) {
    g::charge(3 + 6 + 4);
    gx::skips(3 * 4);  // the other three cases
  } else {
    g::charge(3);
    gx::skips(6 + 4 * 4);  // the table jump and the cases
  }
  switch (m) {
    case 0:
      f = u16((f | 0x10) & ~0x20);
      break;
    case 1:
      f = u16(f & ~0x30);
      break;
    case 2:
      f = u16((f & ~0x10) | 0x20);
      break;
    case 3:
      f = u16(f | 0x30);
      break;
    default:
      break;
  }
  g::wr16(b + in_block(OBJ_DRAW_FLAGS), f);
  g::charge(5);
  const u32 w = g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4);
  g::wr32(b + in_block(OBJ_ALT_HEIGHT), w == 0xFFFFFFFFu ? g::rd32(b + (in_block(OBJ_LOCAL_POS) + 4)) : w);
  g::charge(6);
  if (w == 0xFFFFFFFFu)
    g::charge(1);
  else
    gx::skips(1);  // the default's load
  g::charge(4);
  const bool bit5 = (g::rd16(b + in_block(OBJ_DRAW_FLAGS)) & 0x20) != 0;
  if (bit5) g::charge(4);
  if (!bit5) {
    gx::skips(4 + 8);  // the sending test and the message
  } else if (!is_shared(g::rd32(b + in_block(OBJ_STATE_FLAGS)))) {
    gx::skips(8);  // the message
  } else {
    bool refused = false;
    if (!queue(0x800BD3DCu, kEncodeHeight, b, kAcked, refused)) return;
    if (refused) {   // the command waits
      gx::skips(3);  // the command's step
      leave24(fr);
      return;
    }
  }
  advance(b, 8);
  leave24(fr);
}

// Flag bits 6 and 7 of the object flags and the halfword +324.
// The split of the range's words between the steps is an estimate (only the
// range is given): the frame 4 (sp, ra, s0, s1), the remote test 4 (s0 :=
// a0, the flags' load, the bit's test and its branch), the command's address
// 3, the two switches 11 each, the halfword's choice 7 and its read 1, the
// sending test 4, the argument block 3, the message's moves 4, its pair and
// the refusal's test 2, the store 1, the command's step 3, the frame's
// reloads 3 (where the wait returns too) and the return. The frame and the
// pairs keep their words; the words of the range no step names are shared
// out over the others by their words, so that a remote object's command
// charges only the steps it runs.
constexpr gx::step kSharedTargetSteps[] = {
    {.name = "frame", .fixed = 4},  // sp, ra, s0, s1
    {.name = "remote_test", .words = 4},  {.name = "command", .words = 3},      {.name = "switch_6", .words = 11},
    {.name = "switch_7", .words = 11},    {.name = "choice", .words = 7},       {.name = "read", .words = 1},
    {.name = "send_test", .words = 4},    {.name = "block", .words = 3},        {.name = "message", .words = 4},
    {.name = "message_pair", .fixed = 2}, {.name = "refusal_test", .words = 2}, {.name = "store", .words = 1},
    {.name = "step", .words = 3},         {.name = "reloads", .words = 3},      {.name = "return", .fixed = 2},
};
constexpr gx::layout kSharedTarget = gx::lay_out({.first = 0x800BD438u, .last = 0x800BD574u}, kSharedTargetSteps);

GUEST_ROUTINE(800BD438, 800BD574) {
  constexpr gx::laid<kSharedTarget> lay;
  gx::frame fr(40, 32);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  lay.run("frame");
  // The reloads and the return, where every path leaves.
  const auto leave = [&] {
    g::pc(lay.at("reloads"));
    lay.run("reloads");
    fr.restore(g::S0, 24);
    fr.restore(g::S1, 28);
    fr.pop();
    g::ret();
  };
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  lay.run("remote_test");
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) != 0) {
    lay.skip("command", "store");  // steps 2 to 6
  } else {
    const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
    g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd);
    lay.run("command");
    lay.lead("switch_6");  // its words are the switch's own
    u16 f = switch_bit(g::rd16(b + in_block(OBJ_DRAW_FLAGS)), g::rd8(cmd + 1), 0x40);
    g::wr16(b + in_block(OBJ_DRAW_FLAGS), f);
    lay.lead("switch_7");
    f = switch_bit(g::rd16(b + in_block(OBJ_DRAW_FLAGS)), g::rd8(cmd), 0x80);
    g::wr16(b + in_block(OBJ_DRAW_FLAGS), f);
    const u32 p = g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4);
    const u16 h = p == 0xFFFFFFFFu ? u16(0xFFFF) : g::rd16(p);
    g::r(g::S1, h);
    lay.run("choice");
    lay.run_if(p != 0xFFFFFFFFu, "read");
    if (s16(h) == g::rds16(b + in_block(OBJ_TARGET_ID))) {
      lay.skip("send_test", "store");  // the sending test, the message and the store
    } else {
      lay.run("send_test");
      if (!is_shared(g::rd32(b + in_block(OBJ_STATE_FLAGS)))) {
        lay.skip("block", "refusal_test");  // the argument block and the message
      } else {
        const u32 sp = fr.sp();
        g::wr16(sp + 16, g::rd16(b + in_block(REC_ID)));
        g::wr16(sp + 18, h);
        lay.run("block");
        bool refused = false;
        lay.lead("message");  // the moves are the call's
        if (!queue(lay.at("message_pair"), kEncodeShared, sp + 16, kAcked, refused)) return;
        lay.lead("refusal_test");     // its words are the queue's own
        if (refused) {                // +324 keeps its old value: the command waits
          lay.skip("store", "step");  // the store and the command's step
          leave();
          return;
        }
      }
      g::wr16(b + in_block(OBJ_TARGET_ID), h);
      lay.run("store");
    }
  }
  g::pc(lay.at("step"));
  lay.lead("step");  // its words are the step's own
  advance(b, 8);
  leave();
}

// The turn value +308: twice the operand, 0x4000 by default.
GUEST_ROUTINE(800BD5B0, 800BD658) {
  // The split of the range's words between the steps is an estimate: the
  // entry 22 (12 of them words no step holds), the turn value's two sides 1
  // each, the sending test 4, the message 8, the command's step 3, the
  // frame's reloads 2 and the return.
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd);
  const s16 s = g::rds16(cmd);
  g::wr16(b + in_block(OBJ_TURN), s == -1 ? u16(0x4000) : u16(2 * s32(s)));
  g::charge(10 + 12 + 1);
  gx::skips(1);  // the turn value's other side
  g::charge(4);
  if (!is_shared(g::rd32(b + in_block(OBJ_STATE_FLAGS)))) {
    gx::skips(8);  // the message
  } else {
    bool refused = false;
    if (!queue(0x800BD62Cu, kEncodeTurn, b, kAcked, refused)) return;
    if (refused) {   // the command waits
      gx::skips(3);  // the command's step
      leave24(fr);
      return;
    }
  }
  advance(b, 4);
  leave24(fr);
}
