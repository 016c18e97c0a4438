// Script commands that compare a value with their operand and leave the
// flags of the subtraction in the condition byte: the object's own frame
// counter, the linked object's frame counter, and the number of objects
// linked to the same id that are in state 0x60.
#include "guest/script_commands/script_commands.h"

using namespace script_commands;

namespace {

// Condition byte := the flags of D - S, S the command's halfword +0; advance by 4.
// The descriptions give no addresses inside: the split of each routine's
// range between its value's steps and this one (33 words, what the frame
// counter's compare leaves of its range) is an estimate.
void compare_step(u32 b, u32 cmd, s32 d) {
  const s32 s = g::rds16(cmd);
  g::wr8(b + in_block(OBJ_SCRIPT_CC), condition(u32(d), u32(s)));
  g::wr32(b + in_block(OBJ_SCRIPT_PC), cmd + 4);
  g::charge(33);
  g::ret();
}

}  // namespace

// Against the object's frame counter.
GUEST_ROUTINE(800BABB8, 800BAC4C) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BABB8u);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::charge(3);
  compare_step(b, cmd, g::rds16(b + in_block(OBJ_AGE)));
}

// Against the linked object's frame counter (0 without a linked object; an
// index outside the pool names none).
GUEST_ROUTINE(800BAC50, 800BAD1C) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BAC50u);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  const s32 i = object_pool::pool_index(g::rds16(b + in_block(OBJ_BOUND_INDEX)));
  g::charge(6);
  s32 d = 0;
  if (i >= 0) {
    d = g::rds16(block_of(i) + in_block(OBJ_AGE));
    g::charge(11);  // the record's address by the stride 696, the counter's load
  } else {
    gx::skips(11);  // the linked object's counter
  }
  compare_step(b, cmd, d);
}

// Against the count of live objects with the same linked id and flags 0x60
// (the running object counts when it matches).
// The split of the range's words between the steps is an estimate (only the
// range is given): the command's load 4, the walk's start 3, a pass of the
// walk 20 (the index's test 2 first, then the record's tests, the count and
// the next index 18; the pass that meets the list's end runs only the test),
// the compare 33 and the return. The words of the range no step names are
// shared out over the steps by their words, a pass's share over its two
// parts, so that a short walk charges only the passes it runs.
constexpr gx::step kLinkedCountSteps[] = {
    {.name = "command", .words = 4},  {.name = "walk_start", .words = 3}, {.name = "pass", .words = 20},
    {.name = "compare", .words = 33}, {.name = "return", .fixed = 2},
};
constexpr gx::layout kLinkedCount = gx::lay_out({.first = 0x800BAD20u, .last = 0x800BAEA8u}, kLinkedCountSteps);
using linked_count_lay = gx::laid<kLinkedCount>;
constexpr gx::step kLinkedPassSteps[] = {{.name = "index_test", .words = 2}, {.name = "body", .words = 18}};
constexpr gx::layout kLinkedPass =
    gx::lay_out({.first = linked_count_lay::at("pass"), .last = linked_count_lay::end("pass") - 4}, kLinkedPassSteps);

GUEST_ROUTINE(800BAD20, 800BAEA8) {
  constexpr linked_count_lay lay;
  constexpr gx::laid<kLinkedPass> pass;
  const u32 b = g::r(g::A0);
  g::pc(0x800BAD20u);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  lay.run("command");
  s32 count = 0;
  s32 i = object_pool::first_active();
  lay.run("walk_start");
  for (;;) {
    g::pc(pass.at("index_test"));
    pass.run("index_test");
    if (i < 0) {
      pass.skip("body");  // the record's tests, the count and the next index
      break;
    }
    const u32 rec = object_pool::record(i);
    const u32 ob = rec + object_pool::REC_BLOCK;
    if (live(rec) && g::rds16(ob + in_block(OBJ_BOUND_ID)) == g::rds16(b + in_block(OBJ_BOUND_ID)) &&
        (g::rd32(ob + in_block(OBJ_STATE_FLAGS)) & 0x60u) == 0x60u)
      ++count;
    i = object_pool::next_index(rec);
    gx::loop_pass(pass.with("body"), lay.with("pass"));
  }
  g::pc(lay.at("compare"));
  lay.lead("compare");  // its words are the compare's own
  compare_step(b, cmd, count);
}
