// Script commands about the script's surroundings: switching to the second
// context, the common frame script's resume command, redirecting where the
// object's own script resumes, and resolving the linked object's id.
#include "guest/object_scripts/object_scripts.h"

using namespace object_scripts;

// Switch to the second context, when there is one.
GUEST_ROUTINE(800B761C, 800B770C) {
  const u32 b = g::r(g::A0);
  const u32 next = cmd(b) + 4;
  g::wr32(b + in_block(OBJ_SCRIPT_PC), next);
  // The split between the steps is an estimate: no addresses inside; the
  // last 5 words before the return are common to both paths.
  g::charge(6);
  if (g::rd32(b + in_block(OBJ_SCRIPT2_PC)) != 0xFFFFFFFFu) {
    // The swap parks the main context's pointer (now next) in +24.
    swap_contexts(b);
    g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | OBJF_CONTEXT2);
    g::charge(4);
  } else {
    gx::skips(48);  // the swap (44) and the second-context bit's store (4)
  }
  g::charge(5);
  g::ret();
}

// Resume: the flags byte parked by the update comes back, and the object's
// own script goes on from the resume pointer.
GUEST_ROUTINE(800B7710, 800B773C) {
  const u32 b = g::r(g::A0);
  const u8 d = g::rd8(b + in_block(OBJ_SCRIPT_DEPTH));
  // The split between the steps is an estimate: no addresses inside.
  g::charge(4);
  if (d > 0) {
    g::wr8(b + in_block(OBJ_SCRIPT_DEPTH), u8(d - 1));
    g::wr8(b + in_block(OBJ_SCRIPT_CC), u8(g::rd32(b + in_block(OBJ_SCRIPT_STACK) + 4u * (d - 1u))));
    g::charge(5);
  } else {
    gx::skips(5);  // the pop of the flags byte
  }
  // The load; its store sits in the return's delay slot.
  g::wr32(b + in_block(OBJ_SCRIPT_PC), g::rd32(b + in_block(OBJ_SCRIPT_RESUME)));
  g::charge(1);
  g::ret();
}

// Redirect the object's own script: to the continuation word, or to the
// address in a register.
GUEST_ROUTINE(800B7BE0, 800B7C80) {
  const u32 b = g::r(g::A0);
  const u32 w0 = g::rd32(cmd(b));
  // The split between the steps is an estimate: no addresses inside; the
  // command word's read and test take 5 words.
  g::charge(5);
  if ((s32(w0) >> 12) == -1) {
    g::wr32(b + in_block(OBJ_SCRIPT_RESUME), g::rd32(b + in_block(OBJ_SCRIPT_CONT)));
    g::charge(3);
    gx::skips(12 + kLinkedBodyWords);  // the register's selection and read
  } else {
    g::wr32(b + in_block(OBJ_SCRIPT_RESUME), reg_read(reg_addr(b, (w0 >> 12) & 0xFu)));
    g::charge(12);
    gx::skips(3);  // the continuation word's read
  }
  g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) & ~OBJF_WAITING);
  g::wr16(b + 260, 0);
  advance(b, 4);
  g::charge(8);
  g::ret();
}

// Resolve the linked object's id into its pool index; waits while no live
// object has that id.
GUEST_ROUTINE(800B74B8, 800B7518) {
  gx::frame fr(24, 20);
  const u32 b = g::r(g::A0);
  // The split between the steps is an estimate: the frame's words 9, its
  // opening 2 of them charged at the entry and the rest before its release.
  g::charge(2);
  g::pc(0x800B74C0u);
  const s16 id = g::rds16(b + in_block(OBJ_BOUND_ID));
  g::charge(4);
  bool found = true;
  if (id != -1) {
    if (!gx::call1(prog::kFindObject, 0x800B74D4u, u32(s32(id)))) return;
    g::wr16(b + in_block(OBJ_BOUND_INDEX), u16(g::r(g::V0)));
    g::charge(3);
    found = g::rds16(b + in_block(OBJ_BOUND_INDEX)) != -1;
  } else {
    gx::skips(6);  // the lookup's call (3) and the index's store (3)
  }
  if (found) {
    advance(b, 8);
    g::charge(4);
  } else {
    gx::skips(4);  // the command pointer's step: the command waits
  }
  g::charge(7);
  fr.pop();
  g::ret();
}
