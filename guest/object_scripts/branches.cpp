// Script commands that move the command pointer: the no-op, plain, delayed
// and counted branches, the register switch, loading a script address into a
// register, sub-script calls (from the command, the reaction script and the
// sub-script field) and the return.
#include "guest/object_scripts/object_scripts.h"

using namespace object_scripts;

// No operation.
GUEST_ROUTINE(800B751C, 800B7528) {
  const u32 b = g::r(g::A0);
  advance(b, 4);
  gx::exit_stretch(0x800B751Cu, 0x800B7528u);
  g::ret();
}

// Conditional branch.
GUEST_ROUTINE(800B79E4, 800B7A44) {
  gx::frame fr(24, 20);
  const u32 b = g::r(g::A0);
  const u32 at = cmd(b), w0 = g::rd32(at), next = at + 4;
  g::wr32(b + in_block(OBJ_SCRIPT_PC), next);
  // The split between the steps is an estimate: no addresses inside; the
  // frame and the command 8 words from the entry, the condition's moves and
  // call after them; the frame's release is the 4 words before the return.
  g::charge(8);
  bool holds = false;
  if (!condition(b, w0, 0x800B7A0Cu, holds)) return;
  if (holds) {
    g::wr32(b + in_block(OBJ_SCRIPT_PC), branch_target(next, w0));
    g::charge(6);
  } else {
    gx::skips(6);  // the branch target's store
  }
  g::charge(4);
  fr.pop();
  g::ret();
}

// Delayed branch: a true condition falls through; a false one waits one
// frame and then branches.
GUEST_ROUTINE(800B7A48, 800B7AF4) {
  gx::frame fr(24, 20);
  const u32 b = g::r(g::A0);
  g::pc(0x800B7A50u);
  const u32 at = cmd(b), w0 = g::rd32(at), next = at + 4;
  const u32 w = g::rd32(b + in_block(OBJ_STATE_FLAGS));
  // The split between the steps is an estimate: no addresses inside; the
  // frame's release is the 7 words before the return.
  g::charge(8);
  if (w & OBJF_WAITING) {
    g::wr32(b + in_block(OBJ_STATE_FLAGS), w & ~OBJF_WAITING);
    g::wr32(b + in_block(OBJ_SCRIPT_PC), branch_target(next, w0));
    g::charge(9);
    gx::skips(18);  // the condition's call and test (5) and both of its sides (3, 10)
  } else {
    gx::skips(9);  // the waiting side
    bool holds = false;
    if (!condition(b, w0, 0x800B7A90u, holds)) return;
    if (holds) {
      g::wr32(b + in_block(OBJ_SCRIPT_PC), next);
      g::charge(3);
      gx::skips(10);  // the waiting bit's and the continuation's stores
    } else {
      g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | OBJF_WAITING);
      g::wr32(b + in_block(OBJ_SCRIPT_CONT), branch_target(next, w0));
      g::charge(10);
      gx::skips(3);  // the fall-through store
    }
  }
  g::charge(7);
  fr.pop();
  g::ret();
}

// Counted branch on the running context's loop counter.
GUEST_ROUTINE(800B7BA0, 800B7BDC) {
  const u32 b = g::r(g::A0);
  const u32 at = cmd(b), w0 = g::rd32(at), next = at + 4;
  g::wr32(b + in_block(OBJ_SCRIPT_PC), next);
  const s16 n = s16(g::rd16(b + in_block(OBJ_SCRIPT_LOOP)) - 1);
  g::wr16(b + in_block(OBJ_SCRIPT_LOOP), u16(n));
  // The split between the steps is an estimate: no addresses inside.
  g::charge(11);
  if (n > 0) {
    g::wr32(b + in_block(OBJ_SCRIPT_PC), branch_target(next, w0));
    g::charge(3);
  } else {
    gx::skips(3);  // the branch target's store
  }
  g::ret();
}

// Register switch: a table of 16 word displacements after the command word.
// The split of the 51 words is an estimate (only the range is given): the
// command 6 (the command pointer's and word's loads, the selector's shift
// and its bit 3's test), the linked body's address 11 (reg_body's own, taken
// or left out there), the register's address and read 5, the bound's test 2,
// the table entry's read and its test 6, the command pointer's store 5 and
// the return 2. The 14 words the steps leave of the range are shared out over
// them by their words (the linked body and the return take none), so that a
// value past the table charges only the steps it runs.
constexpr gx::step kSwitchSteps[] = {
    {.name = "command", .words = 6},  {.name = "linked", .fixed = kLinkedBodyWords},
    {.name = "register", .words = 5}, {.name = "bound", .words = 2},
    {.name = "entry", .words = 6},    {.name = "store", .words = 5},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kSwitch = gx::lay_out({.first = 0x800B7C84u, .last = 0x800B7D4Cu}, kSwitchSteps);

GUEST_ROUTINE(800B7C84, 800B7D4C) {
  constexpr gx::laid<kSwitch> lay;
  const u32 b = g::r(g::A0);
  const u32 at = cmd(b), w0 = g::rd32(at);
  const u32 sel = u32(s32(s16(u16(w0 >> 16))));
  lay.run("command");
  const u32 n = reg_read(reg_addr(b, sel));
  lay.run("register");
  lay.run("bound");
  s32 entry = 0;
  if (n < 16) {
    entry = g::rds16(at + 4 + 2 * n);
    if (entry == -1) entry = 0;
    lay.run("entry");
  } else {
    lay.skip("entry");  // the table entry's read and its test
  }
  g::wr32(b + in_block(OBJ_SCRIPT_PC), at + 36 + 4u * u32(entry));
  lay.run("store");
  g::ret();
}

// Loads a script address (relative to the next command) into a register.
GUEST_ROUTINE(800B7D50, 800B7DE0) {
  const u32 b = g::r(g::A0);
  const u32 at = cmd(b), w0 = g::rd32(at), next = at + 4;
  reg_write(reg_addr(b, (w0 >> 12) & 0xFu), branch_target(next, w0));
  g::wr32(b + in_block(OBJ_SCRIPT_PC), next);
  // The split between the steps is an estimate: no addresses inside.
  g::charge(24);
  g::ret();
}

// Conditional call of the sub-script in word 1.
GUEST_ROUTINE(800B797C, 800B79E0) {
  gx::frame fr(24, 20);
  const u32 b = g::r(g::A0);
  const u32 at = cmd(b), w0 = g::rd32(at), next = at + 8;
  g::wr32(b + in_block(OBJ_SCRIPT_PC), next);
  // The split between the steps is an estimate: no addresses inside; the
  // frame and the command 7 words from the entry, the condition's moves and
  // call, its answer, the push's moves and call; the frame's release is the 5
  // words before the return.
  g::charge(7);
  bool holds = false;
  if (!condition(b, w0, 0x800B79A0u, holds)) return;
  if (holds) {
    if (!gx::call2(kPush, 0x800B79B4u, next, b)) return;
    g::wr32(b + in_block(OBJ_SCRIPT_PC), g::rd32(at + 4));
    g::charge(3);
  } else {
    gx::skips(7);  // the push's call (4) and the target's store (3)
  }
  g::charge(5);
  fr.pop();
  g::ret();
}

// Return; or return-and-jump to the address in a register.
GUEST_ROUTINE(800B7AF8, 800B7B9C) {
  gx::frame fr(24, 20);
  const u32 b = g::r(g::A0);
  // The split between the steps is an estimate: no addresses inside; the
  // frame's words and the test take 12 of the range's 42, the frame's
  // opening 2 of them at the entry.
  g::charge(2);
  g::pc(0x800B7B00u);
  if (!gx::call1(kPop, 0x800B7B08u, b)) return;
  const u32 popped = g::r(g::V0);
  const u32 w0 = g::rd32(cmd(b));
  g::charge(10);
  if ((s32(w0) >> 12) == -1) {
    g::wr32(b + in_block(OBJ_SCRIPT_PC), popped);
    g::charge(2);
    gx::skips(12 + kLinkedBodyWords);  // the register's selection, read and store
  } else {
    g::wr32(b + in_block(OBJ_SCRIPT_PC), reg_read(reg_addr(b, (w0 >> 12) & 0xFu)));
    g::charge(12);
    gx::skips(2);  // the popped word's store
  }
  fr.pop();
  g::ret();
}

// Reaction call: the body's reaction script, unless switched off or stopped
// by the game-state flag byte.
GUEST_ROUTINE(800B752C, 800B75C8) {
  const u32 b = g::r(g::A0);
  const u32 next = cmd(b) + 4;
  g::wr32(b + in_block(OBJ_SCRIPT_PC), next);
  const u32 w = g::rd32(b + in_block(OBJ_STATE_FLAGS));
  // The split between the steps is an estimate: no addresses inside; the
  // call's last step takes 11 words.
  g::charge(7);
  if (!(w & 0x10000u) || g::rd32(b + 272) == 0xFFFFFFFFu) {
    g::charge(3);
    gx::skips(28);  // steps 3 and 4: the flag byte's test (6, 2), the push (9) and the target (11)
    g::ret();
    return;
  }
  gx::skips(3);  // the first stop
  if (w & 0x400000u) {
    const u8 f = g::rd8((w & 0x20000u) ? prog::kGameFlags + 1 : prog::kGameFlags);
    g::charge(6);
    if (f & 0x08u) {
      g::charge(2);
      gx::skips(20);  // step 4: the push (9) and the target (11)
      g::ret();
      return;
    }
    gx::skips(2);  // the second stop
  } else {
    gx::skips(8);  // step 3: the flag byte's test (6) and its stop (2)
  }
  push_in_place(b, next);
  g::wr32(b + in_block(OBJ_SCRIPT_PC), g::rd32(b + 272));
  g::charge(11);
  g::ret();
}

// Call of the body's sub-script field (+56), when it holds one.
GUEST_ROUTINE(800B75CC, 800B7618) {
  const u32 b = g::r(g::A0);
  const u32 next = cmd(b) + 4;
  g::wr32(b + in_block(OBJ_SCRIPT_PC), next);
  const u32 sub = g::rd32(b + 56);
  // The split between the steps is an estimate: no addresses inside.
  g::charge(6);
  if (sub != 0xFFFFFFFFu) {
    push_in_place(b, next);
    g::wr32(b + in_block(OBJ_SCRIPT_PC), sub);
    g::charge(2);
  } else {
    gx::skips(11);  // the push (9) and the target's store (2)
  }
  g::charge(1);
  g::ret();
}
