// Script commands that set fields of the running object: two plain operand
// copies, and three that set flag bits and values and tell the other cabinet
// the new value.
#include "guest/script_aiming/script_aiming.h"

using namespace script_aiming;

namespace {

// Leaves a 24-byte frame that keeps s0 at sp+16.
void leave24(const gx::frame& fr) {
  fr.restore(g::S0, 16);
  fr.pop();
  g::ret();
}

void advance(u32 b, u32 len, u32 at) {
  g::pc(at);
  g::wr32(b + in_block(OBJ_SCRIPT_PC), g::rd32(b + in_block(OBJ_SCRIPT_PC)) + len);
  g::charge(3);
}

// A switch byte: 0 clears the bit, 1 sets it, anything else leaves it.
u16 switch_bit(u16 flags, u8 sw, u16 bit) {
  g::charge(4);
  if (sw == 0) return u16(flags & ~bit);
  if (sw == 1) return u16(flags | bit);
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
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  g::pc(0x800BD30Cu);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd);
  const s16 m = g::rds16(cmd);
  u16 f = g::rd16(b + in_block(OBJ_DRAW_FLAGS));
  g::charge(8);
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
  g::pc(0x800BD3A0u);
  const u32 w = g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4);
  g::wr32(b + in_block(OBJ_ALT_HEIGHT), w == 0xFFFFFFFFu ? g::rd32(b + (in_block(OBJ_LOCAL_POS) + 4)) : w);
  g::charge(7);
  if ((g::rd16(b + in_block(OBJ_DRAW_FLAGS)) & 0x20) != 0 && is_shared(g::rd32(b + in_block(OBJ_STATE_FLAGS)))) {
    g::charge(6);
    bool refused = false;
    if (!queue(0x800BD410u, kEncodeHeight, b, kAcked, refused)) return;
    if (refused) {  // the command waits
      leave24(fr);
      return;
    }
  }
  advance(b, 8, 0x800BD41Cu);
  leave24(fr);
}

// Flag bits 6 and 7 of the object flags and the halfword +324.
GUEST_ROUTINE(800BD438, 800BD574) {
  gx::frame fr(40, 32);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  g::pc(0x800BD44Cu);
  g::charge(4);
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) == 0) {
    const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
    g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd);
    g::charge(3);
    u16 f = switch_bit(g::rd16(b + in_block(OBJ_DRAW_FLAGS)), g::rd8(cmd + 1), 0x40);
    g::wr16(b + in_block(OBJ_DRAW_FLAGS), f);
    f = switch_bit(g::rd16(b + in_block(OBJ_DRAW_FLAGS)), g::rd8(cmd), 0x80);
    g::wr16(b + in_block(OBJ_DRAW_FLAGS), f);
    g::pc(0x800BD4ECu);
    const u32 p = g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4);
    const u16 h = p == 0xFFFFFFFFu ? u16(0xFFFF) : g::rd16(p);
    g::r(g::S1, h);
    g::charge(8);
    if (s16(h) != g::rds16(b + in_block(OBJ_TARGET_ID))) {
      g::charge(4);
      if (is_shared(g::rd32(b + in_block(OBJ_STATE_FLAGS)))) {
        const u32 sp = fr.sp();
        g::wr16(sp + 16, g::rd16(b + in_block(REC_ID)));
        g::wr16(sp + 18, h);
        g::charge(3);
        bool refused = false;
        if (!queue(0x800BD54Cu, kEncodeShared, sp + 16, kAcked, refused)) return;
        if (refused) {  // +324 keeps its old value: the command waits
          fr.restore(g::S0, 24);
          fr.restore(g::S1, 28);
          fr.pop();
          g::ret();
          return;
        }
      }
      g::wr16(b + in_block(OBJ_TARGET_ID), h);
      g::charge(1);
    }
  }
  advance(b, 8, 0x800BD560u);
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 28);
  fr.pop();
  g::ret();
}

// The turn value +308: twice the operand, 0x4000 by default.
GUEST_ROUTINE(800BD5B0, 800BD658) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  g::pc(0x800BD5C0u);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd);
  const s16 s = g::rds16(cmd);
  g::wr16(b + in_block(OBJ_TURN), s == -1 ? u16(0x4000) : u16(2 * s32(s)));
  g::charge(10);
  if (is_shared(g::rd32(b + in_block(OBJ_STATE_FLAGS)))) {
    g::charge(4);
    bool refused = false;
    if (!queue(0x800BD620u, kEncodeTurn, b, kAcked, refused)) return;
    if (refused) {  // the command waits
      leave24(fr);
      return;
    }
  }
  advance(b, 4, 0x800BD638u);
  leave24(fr);
}
