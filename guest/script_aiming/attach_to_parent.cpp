// The script command that hangs an object on a part of a parent object named
// by its id, tells the other cabinet, and keeps the object where it is by
// recomputing its position and angles relative to the new parent.
#include "guest/script_aiming/script_aiming.h"

using namespace script_aiming;

// The split of the range's words between the steps is an estimate (only the
// range is given): the frame 3 (sp, ra, s0), the command 3 (s0 := a0, the
// command's load and its store as the continuation), the remote test 3, the
// parent's lookup 7 (the id's pointer, its -1 test and the halfword, the
// move) and its call's pair, the index 2, its wait test 6, the part number 9
// (its load, the -1 test, its store and the binding's moves) and the
// binding's pair, the sending test 5, the message's moves 4 and its pair,
// the refusal's test 2, the orientation's moves 4 and its pair, the
// command's step 3, the reloads 2 (where the waits return too) and the
// return. The frame and the pairs keep their words; the words of the range
// no step names are shared out over the others by their words, so that a
// wait charges only the steps it runs.
constexpr gx::step kAttachSteps[] = {
    {.name = "frame", .fixed = 3},  // sp, ra, s0
    {.name = "command", .words = 3},      {.name = "remote_test", .words = 3},
    {.name = "lookup", .words = 7},       {.name = "lookup_pair", .fixed = 2},
    {.name = "index", .words = 2},        {.name = "wait_test", .words = 6},
    {.name = "part", .words = 9},         {.name = "bind_pair", .fixed = 2},
    {.name = "send_test", .words = 5},    {.name = "message", .words = 4},
    {.name = "message_pair", .fixed = 2}, {.name = "refusal_test", .words = 2},
    {.name = "orientation", .words = 4},  {.name = "orientation_pair", .fixed = 2},
    {.name = "step", .words = 3},         {.name = "reloads", .words = 2},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kAttach = gx::lay_out({.first = 0x800BCC30u, .last = 0x800BCD7Cu}, kAttachSteps);

GUEST_ROUTINE(800BCC30, 800BCD7C) {
  constexpr gx::laid<kAttach> lay;
  // The reloads and the return, where every path leaves.
  const auto leave = [&](gx::frame& f) {
    g::pc(lay.at("reloads"));
    lay.run("reloads");
    f.restore(g::S0, 16);
    f.pop();
    g::ret();
  };
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  lay.run("frame");
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd);
  lay.run("command");
  lay.run("remote_test");
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) == 0) {
    const u32 p = g::rd32(cmd + 4);
    const s32 id = p == 0xFFFFFFFFu ? -1 : s32(g::rds16(p));
    lay.lead("lookup", 6);                                                      // the move is the call's
    if (!gx::call1(prog::kFindObject, lay.at("lookup_pair"), u32(id))) return;  // object id -> pool index
    const s16 n = s16(g::r(g::V0));
    lay.run("index");
    if (object_pool::in_pool(n)) {  // an index outside the pool is no parent: nothing to wait for
      const u32 w = g::rd32(object_pool::record(n) + 24);
      lay.run("wait_test");
      if ((w & 0x50u) == 0x10u) {  // the parent is not ready yet: wait
        lay.skip("part", "step");  // the binding, the message, the orientation, the step
        leave(fr);
        return;
      }
    } else {
      lay.skip("wait_test");
    }
    const u32 c = g::rd32(b + in_block(OBJ_SCRIPT_PC));
    const s16 k = g::rds16(c);
    g::wr16(b + in_block(OBJ_PARENT_PART_NO), u16(k == -1 ? 0 : k));
    lay.lead("part", 6);  // the moves are the call's
    if (!gx::call3(kBindByIndex, lay.at("bind_pair"), b, u32(s32(n)),
                   u32(s32(g::rds16(b + in_block(OBJ_PARENT_PART_NO))))))
      return;
    lay.run("send_test");
    if (is_shared(g::rd32(b + in_block(OBJ_STATE_FLAGS)))) {
      lay.lead("message");  // the moves are the call's
      if (!gx::call4(kLinkQueue, lay.at("message_pair"), kEncodeAttach, b, 0, kAcked)) return;
      lay.run("refusal_test");
      if (s32(g::r(g::V0)) < 0) {         // the queue refused the message: try again next frame
        lay.skip("orientation", "step");  // the orientation, the step
        leave(fr);
        return;
      }
    } else {
      lay.skip("message", "refusal_test");  // the message and its answer's test
    }
    lay.lead("orientation");  // the moves are the call's
    if (!gx::call4(kOrientation, lay.at("orientation_pair"), b, u32(s32(g::rds16(b + in_block(OBJ_PARENT_PART)))),
                   b + in_block(OBJ_LOCAL_POS), b + in_block(OBJ_LOCAL_ANGLES)))
      return;
  } else {
    lay.skip("lookup", "orientation_pair");  // the lookup, the wait, the binding, the message, the orientation
  }
  g::pc(lay.at("step"));
  g::wr32(b + in_block(OBJ_SCRIPT_PC), g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 8u);
  lay.run("step");
  leave(fr);
}
