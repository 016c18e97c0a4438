// Script commands that copy bits of the command word into an object's
// option halfword: the player selection bits, and the sound bit that comes
// with clearing the movement sound's stored position.
#include "guest/action_commands/action_commands.h"

using namespace action_commands;

// Bits 2-3 of the option halfword := bits 8-9 of the command word.
GUEST_ROUTINE(800C8594, 800C85C0) {
  const u32 blk = g::r(g::A0);
  const u32 w = g::rd32(g::rd32(blk + in_block(OBJ_SCRIPT_PC)));
  g::wr16(blk + in_block(OBJ_DRAW_FLAGS), u16((g::rd16(blk + in_block(OBJ_DRAW_FLAGS)) & 0xFFF3u) | ((w >> 6) & 0xCu)));
  end_straight(blk, {.first = 0x800C8594u, .last = 0x800C85C0u, .size = 4});
}

// The movement sound's stored position (OBJ_SOUND_POS) cleared, z first;
// DRAWF_SOUND_ON := bit 8 of the command word unless the object is fed by
// the link.
GUEST_ROUTINE(800C8AB0, 800C8B08) {
  const u32 blk = g::r(g::A0);
  g::wr32(blk + in_block(OBJ_SOUND_POS) + 8, 0);
  g::wr32(blk + in_block(OBJ_SOUND_POS) + 4, 0);
  g::wr32(blk + in_block(OBJ_SOUND_POS), 0);
  // The split between the steps is an estimate: the bit's copy 12 words,
  // each of its two arms (the OR or the AND and the store) 2.
  g::charge(5);
  if (s32(g::rd32(blk + in_block(OBJ_STATE_FLAGS))) >= 0) {
    const u32 w = g::rd32(g::rd32(blk + in_block(OBJ_SCRIPT_PC)));
    const u16 h = g::rd16(blk + in_block(OBJ_DRAW_FLAGS));
    g::wr16(blk + in_block(OBJ_DRAW_FLAGS), (w & 0x100u) ? u16(h | DRAWF_SOUND_ON) : u16(h & ~DRAWF_SOUND_ON));
    g::charge(10);
    gx::skips(2);  // the other arm
  } else {
    gx::skips(12);  // the bit's copy
  }
  advance_script(blk, 4);
  g::ret();
}
