// Script commands that move a word between script registers and guest
// memory, and the store into another object's register that the other
// cabinet repeats through a link message.
#include "guest/object_scripts/object_scripts.h"

using namespace object_scripts;

namespace {
constexpr u32 kEncode46 = 0x800AF4C0u;  // link message 0x46: id, selector byte, value
}

// Register := the word at the address in word 1.
GUEST_ROUTINE(800B7DE4, 800B7E84) {
  const u32 b = g::r(g::A0);
  const u32 at = cmd(b), w0 = g::rd32(at);
  const u32 v = g::rd32(g::rd32(at + 4));
  reg_write(reg_addr(b, (w0 >> 12) & 0xFu), v);
  set_nz(b, v);
  advance(b, 8);
  // The split between the steps is an estimate: no addresses inside.
  g::charge(28);
  g::ret();
}

// The word at the address in word 2 := word 1.
GUEST_ROUTINE(800B7E88, 800B7EC8) {
  const u32 b = g::r(g::A0);
  const u32 at = cmd(b);
  const u32 v = g::rd32(at + 4);
  g::wr32(g::rd32(at + 8), v);
  set_nz(b, v);
  advance(b, 12);
  g::charge(15);
  g::ret();
}

// The word at the address in word 1 := a register (selector in bits 16-19).
GUEST_ROUTINE(800B7ECC, 800B7F68) {
  const u32 b = g::r(g::A0);
  const u32 at = cmd(b), w0 = g::rd32(at);
  const u32 v = reg_read(reg_addr(b, u32(s32(s16(u16(w0 >> 16))))));
  g::wr32(g::rd32(at + 4), v);
  set_nz(b, v);
  advance(b, 8);
  // The split between the steps is an estimate: no addresses inside.
  g::charge(27);
  g::ret();
}

// Store word 1 into a register of the object with the key in word 2, and
// queue the same store for the other cabinet; waits while the queue is full.
GUEST_ROUTINE(800B7F6C, 800B80B0) {
  gx::frame fr(32, 28);
  const u32 b = g::r(g::A0);
  // The split between the steps is an estimate: no addresses inside; the
  // frame's words and the index's test take 16: the frame's opening 2 at the
  // entry, the key's loads 3 before the find's move and call, the rest after
  // it. The message's call is placed where the words before it end.
  g::charge(2);
  g::pc(0x800B7F74u);
  const u32 at = cmd(b);
  g::charge(3);
  if (!gx::call1(kFindByKey, 0x800B7F84u, g::rd32(at + 8))) return;
  const s16 index = s16(g::r(g::V0));
  g::charge(11);
  if (index < 0) {
    g::wr8(b + in_block(OBJ_SCRIPT_CC), CC_V);
    advance(b, 12);
    g::charge(6);
    gx::skips(44 + kLinkedBodyWords);  // the store, the message and its answer's steps
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(6);  // the no-object side
  const u32 t = body_of(index);
  const u32 w0 = g::rd32(cmd(b));
  const u32 value = g::rd32(cmd(b) + 4);
  reg_write(reg_addr(t, (w0 >> 12) & 0xFu), value);
  g::charge(20);
  // The message's argument record on the stack: id, selector byte, value.
  const u32 rec = fr.sp() + 16;
  g::wr16(rec, g::rd16(t + in_block(REC_ID)));
  g::wr8(rec + 2, u8(s32(w0) >> 12));
  g::wr32(rec + 4, value);
  g::charge(6);
  if (!gx::call4(kLinkQueue, 0x800B805Cu, kEncode46, rec, 0, 0x01000020u)) return;
  g::charge(2);
  if (g::rs(g::V0) >= 0) {
    set_nz(b, g::rd32(cmd(b) + 4));
    advance(b, 12);
    g::charge(10);
  } else {
    gx::skips(10);  // the flags byte and the command pointer: the command waits
  }
  fr.pop();
  g::ret();
}
