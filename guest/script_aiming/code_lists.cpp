// Script commands that fill the code list the decision commands step through,
// the two state slots the link stream sends to the other cabinet, and the
// action point and code a later command hands to the action request.
#include "guest/script_aiming/script_aiming.h"

using namespace script_aiming;

namespace {

// The command pointer past `len` bytes, v0 the new pointer.
void step_pointer(u32 b, u32 len) {
  const u32 next = g::rd32(b + in_block(OBJ_SCRIPT_PC)) + len;
  g::r(g::V0, next);
  g::wr32(b + in_block(OBJ_SCRIPT_PC), next);
}
// The same step ending a routine charged by count: its load, add and move,
// the store in the return's delay slot.
void advance(u32 b, u32 len) {
  step_pointer(b, len);
  g::charge(3);
  g::ret();
}

// The action code from a command word, unless the word is 0xFFFFFFFF: its
// load and test 3 words, the store 1 (an estimate).
void action_code(u32 b, u32 w) {
  g::charge(3);
  if (w != 0xFFFFFFFFu) {
    g::wr16(b + in_block(OBJ_ACTION_CODE), u16(w));
    g::charge(1);
  } else {
    gx::skips(1);  // the store
  }
}

}  // namespace

// Code list: three codes, position back to 0.
GUEST_ROUTINE(800BE680, 800BE6B0) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BE680u);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::wr16(b + in_block(OBJ_CODES), g::rd16(cmd));
  const u32 w = g::rd32(cmd + 4);
  g::wr16(b + in_block(OBJ_CODES) + 2, u16(w >> 16));
  g::wr16(b + in_block(OBJ_CODES) + 4, u16(w));
  g::wr8(b + in_block(OBJ_CODE_POS), 0);
  step_pointer(b, 8);
  gx::exit_stretch(0x800BE680u, 0x800BE6B0u);
  g::ret();
}

// State slots A and/or B, and the countdown that has them sent.
GUEST_ROUTINE(800BE6B4, 800BE734) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BE6B4u);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd);
  const u32 w = g::rd32(cmd);
  const u32 sel = (w >> 8) & 3u;
  const u8 first = u8(w >> 16);
  u8 second = u8(w >> 24);
  // The split between the steps is an estimate: the fields and the tests 15
  // words, the second byte's 0 1, each slot's stores 3, the flag's test 4,
  // the countdown's store 2, the advance 5.
  g::charge(15);
  if (second == 0xFFu) {
    second = 0;
    g::charge(1);
  } else {
    gx::skips(1);  // the second byte's 0
  }
  const u32 s = g::rd32(cmd + 4);
  g::r(g::A1, sel);
  g::r(g::A2, first);
  g::r(g::A3, second);
  if (sel & 1u) {
    g::wr32(b + in_block(OBJ_STATE_SLOT_A), s);
    g::wr8(b + 252, first);
    g::wr8(b + 254, second);
    g::charge(3);
  } else {
    gx::skips(3);  // slot A's stores
  }
  if (sel & 2u) {
    g::wr32(b + in_block(OBJ_STATE_SLOT_B), s);
    g::wr8(b + 253, first);
    g::wr8(b + 255, second);
    g::charge(3);
  } else {
    gx::skips(3);  // slot B's stores
  }
  g::charge(4);
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & 0x10u) == 0) {
    g::wr16(b + in_block(OBJ_STATE_REPEATS), 32);
    g::charge(2);
  } else {
    gx::skips(2);  // the countdown's store
  }
  advance(b, 8);
}

// Action point and code.
GUEST_ROUTINE(800BE738, 800BE77C) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BE738u);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  for (u32 i = 0; i < 3; ++i) g::wr32(b + in_block(OBJ_ACTION_POINT) + 4 * i, g::rd32(cmd + 4 + 4 * i));
  g::charge(9);  // the point's copy (an estimate: the description gives no addresses inside)
  action_code(b, g::rd32(cmd + 16));
  advance(b, 20);
}

// The action point moved by three offsets (wrapping).
GUEST_ROUTINE(800BE780, 800BE7C8) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BE780u);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  for (u32 i = 0; i < 3; ++i) {
    const u32 at = b + in_block(OBJ_ACTION_POINT) + 4 * i;
    g::wr32(at, g::rd32(at) + g::rd32(cmd + 4 + 4 * i));
    g::charge(4);
  }
  advance(b, 16);
  g::charge(2);  // words no charge held (the count is the range's, their place an estimate)
}

// Action code only.
GUEST_ROUTINE(800BE7CC, 800BE7EC) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BE7CCu);
  action_code(b, g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4));
  advance(b, 8);
}
