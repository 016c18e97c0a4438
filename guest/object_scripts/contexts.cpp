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
  g::charge(6);
  if (g::rd32(b + in_block(OBJ_SCRIPT2_PC)) != 0xFFFFFFFFu) {
    // The swap parks the main context's pointer (now next) in +24.
    swap_contexts(b);
    g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | OBJF_CONTEXT2);
    g::charge(4);
  }
  g::charge(2);
  g::ret();
}

// Resume: the flags byte parked by the update comes back, and the object's
// own script goes on from the resume pointer.
GUEST_ROUTINE(800B7710, 800B773C) {
  const u32 b = g::r(g::A0);
  const u8 d = g::rd8(b + in_block(OBJ_SCRIPT_DEPTH));
  g::charge(4);
  if (d > 0) {
    g::wr8(b + in_block(OBJ_SCRIPT_DEPTH), u8(d - 1));
    g::wr8(b + in_block(OBJ_SCRIPT_CC), u8(g::rd32(b + in_block(OBJ_SCRIPT_STACK) + 4u * (d - 1u))));
    g::charge(5);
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
  g::charge(5);
  if ((s32(w0) >> 12) == -1) {
    g::wr32(b + in_block(OBJ_SCRIPT_RESUME), g::rd32(b + in_block(OBJ_SCRIPT_CONT)));
    g::charge(3);
  } else {
    g::wr32(b + in_block(OBJ_SCRIPT_RESUME), reg_read(reg_addr(b, (w0 >> 12) & 0xFu)));
    g::charge(12);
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
  g::pc(0x800B74C0u);
  const s16 id = g::rds16(b + in_block(OBJ_BOUND_ID));
  g::charge(4);
  if (id != -1) {
    if (!gx::call1(prog::kFindObject, 0x800B74D4u, u32(s32(id)))) return;
    g::wr16(b + in_block(OBJ_BOUND_INDEX), u16(g::r(g::V0)));
    g::charge(3);
    if (g::rds16(b + in_block(OBJ_BOUND_INDEX)) == -1) {
      fr.pop();
      g::ret();
      return;
    }
  }
  advance(b, 8);
  g::charge(4);
  fr.pop();
  g::ret();
}
