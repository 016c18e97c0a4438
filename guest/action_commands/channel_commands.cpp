// Two-word script commands on one object's channel word and action fields:
// set the channel word, step its three channels within 0-255, and set or
// add to the action word and frame together.
#include "guest/action_commands/action_commands.h"

using namespace action_commands;

namespace {

// A channel stepped by a signed 16-bit step, held within 0-255. The split
// between the steps is an estimate: the sum 3 words, the test below 0 2, the
// test above 255 3, each bound's value 1; a path leaves out what it passes.
u32 stepped(u32 c, u32 d) {
  const s32 t = s16(u16(c + d));
  g::charge(3 + 2);
  if (t < 0) {
    g::charge(1);
    gx::skips(3 + 1);  // the upper test and its value
    return 0;
  }
  g::charge(3);
  if (t > 255) {
    g::charge(1);
    gx::skips(1);  // the lower bound's value
    return 255;
  }
  gx::skips(1 + 1);  // both bounds' values
  return u32(t);
}

}  // namespace

// The channel word from the command's second word.
GUEST_ROUTINE(800C81CC, 800C81E4) {
  const u32 blk = g::r(g::A0);
  g::wr32(blk + in_block(OBJ_CHANNELS), g::rd32(g::rd32(blk + in_block(OBJ_SCRIPT_PC)) + 4));
  end_straight(blk, {.first = 0x800C81CCu, .last = 0x800C81E4u, .size = 8});
}

// Steps for the three channels.
GUEST_ROUTINE(800C81E8, 800C82BC) {
  const u32 blk = g::r(g::A0);
  const u32 c0 = g::rd8(blk + in_block(OBJ_CHANNELS) + 1), c1 = g::rd8(blk + in_block(OBJ_CHANNELS) + 2),
            c2 = g::rd8(blk + in_block(OBJ_CHANNELS) + 3);
  const u32 p = g::rd32(blk + in_block(OBJ_SCRIPT_PC));
  const u32 d0 = u32(s32(g::rds16(p)));
  const u32 w1 = g::rd32(p + 4);
  g::charge(12);
  const u32 n0 = stepped(c0, d0), n1 = stepped(c1, w1 >> 16), n2 = stepped(c2, w1);
  g::wr32(blk + in_block(OBJ_CHANNELS), (n0 << 16) | (n1 << 8) | n2);
  g::charge(6);
  advance_script(blk, 8);
  g::ret();
}

// Action word and frame set together.
GUEST_ROUTINE(800C82C0, 800C82E0) {
  const u32 blk = g::r(g::A0);
  const u32 w1 = g::rd32(g::rd32(blk + in_block(OBJ_SCRIPT_PC)) + 4);
  g::wr16(blk + in_block(OBJ_TRACK_SELECT), u16(w1 >> 16));
  g::wr16(blk + in_block(OBJ_TRACK_FRAME), u16(w1));
  end_straight(blk, {.first = 0x800C82C0u, .last = 0x800C82E0u, .size = 8});
}

// Action word and frame added to.
GUEST_ROUTINE(800C82E4, 800C8314) {
  const u32 blk = g::r(g::A0);
  const u32 w1 = g::rd32(g::rd32(blk + in_block(OBJ_SCRIPT_PC)) + 4);
  g::wr16(blk + in_block(OBJ_TRACK_SELECT), u16(g::rd16(blk + in_block(OBJ_TRACK_SELECT)) + (w1 >> 16)));
  g::wr16(blk + in_block(OBJ_TRACK_FRAME), u16(g::rd16(blk + in_block(OBJ_TRACK_FRAME)) + w1));
  end_straight(blk, {.first = 0x800C82E4u, .last = 0x800C8314u, .size = 8});
}
