// Script commands that move values between an object's two counters, the
// command's immediate and the script registers.
#include "guest/object_scripts/object_scripts.h"

using namespace object_scripts;

namespace {

// Stores v in the counter that bit 12 of the command word selects.
void store_counter(u32 b, u32 w0, u32 v) {
  if (w0 & 0x1000u)
    g::wr8(b + in_block(OBJ_COUNT8), u8(v));
  else
    g::wr16(b + in_block(OBJ_COUNT16), u16(v));
}

}  // namespace

// Read a counter of the object with the key in word 1 (-1: the object
// itself) into a register; 0 when no live object has the key.
GUEST_ROUTINE(800B8130, 800B8270) {
  gx::frame fr(24, 20);
  const u32 b = g::r(g::A0);
  const u32 w0 = g::rd32(cmd(b)), key = g::rd32(cmd(b) + 4);
  // The split between the steps is an estimate (no addresses inside): the
  // entry 7 (the frame, the command's words, the key's test), the lookup's
  // move 1 and its answer's test 6, the counter's read 5, the register's
  // body 11 and its store, the flags and the advance 24. The steps hold the
  // range's other 23 words as their shares, in proportion: the entry 3, the
  // answer's test 3, the read 2, the store 15 (the body's 5 among them).
  // The lookup's call stands where these words put it.
  g::charge(7 + 3);
  u32 src = b;
  if (key != 0xFFFFFFFFu) {
    if (!gx::call1(kFindByKey, 0x800B815Cu, key)) return;
    const s16 i = s16(g::r(g::V0));
    src = i < 0 ? 0u : body_of(i);
    g::charge(6 + 3);
  } else {
    gx::skips(1 + 2 + 6 + 3);  // the lookup's call and its answer's test
  }
  u32 v = 0;
  if (src) {
    v = (w0 & 0x10000u) ? u32(g::rd8(src + in_block(OBJ_COUNT8))) : u32(s32(g::rds16(src + in_block(OBJ_COUNT16))));
    g::charge(5 + 2);
  } else {
    gx::skips(5 + 2);  // the counter's read
  }
  reg_write(reg_addr(b, u32(s32(w0) >> 12) & 0xFu), v);
  set_nz(b, v);
  advance(b, 8);
  g::charge(24 + 15);
  fr.pop();
  g::ret();
}

// Set a counter to the immediate.
GUEST_ROUTINE(800B8274, 800B82D4) {
  const u32 b = g::r(g::A0);
  // The split between the steps is an estimate: no addresses inside.
  g::charge(4);
  if (!(g::rd32(b + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED)) {
    const u32 w0 = g::rd32(cmd(b)), v = g::rd32(cmd(b) + 4);
    store_counter(b, w0, v);
    set_nz(b, v);
    g::charge(14);
  } else {
    gx::skips(14);  // the counter's and the flags byte's stores
  }
  advance(b, 8);
  g::charge(5);
  g::ret();
}

// Copy a register (selector in bits 16-19) into a counter.
GUEST_ROUTINE(800B82D8, 800B8394) {
  const u32 b = g::r(g::A0);
  g::charge(4);
  if (!(g::rd32(b + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED)) {
    const u32 w0 = g::rd32(cmd(b));
    const u32 v = reg_read(reg_addr(b, u32(s32(w0) >> 16) & 0xFu));
    store_counter(b, w0, v);
    set_nz(b, v);
    // The split between the steps is an estimate: no addresses inside.
    g::charge(26);
  } else {
    gx::skips(26 + kLinkedBodyWords);  // the register's selection and read, the counter's and the flags byte's stores
  }
  advance(b, 4);
  g::charge(5);
  g::ret();
}
