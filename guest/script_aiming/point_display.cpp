// The script command that shows the object's point value where the object
// (or one of its parts) lies in this cabinet's view, and tells the other
// cabinet to show it too.
#include "guest/script_aiming/script_aiming.h"

using namespace script_aiming;

// The split of the range's words between the steps is an estimate (only the
// range is given): the frame 4 (sp, ra, s0, s1), the part number 5 (s0 :=
// a0, the command's byte and its test) and its default 1, the enable bit's
// test 3, the point value's test 4, the projection 10 (its stacked argument
// and moves) with its pair and the screen place 6, the sending test 4, on the
// sending side the both-cabinets bit's test 2 and the other-cabinet bit's
// test 2, on the other side its bit's test 2, the display's moves 2 and its
// pair, the message 18 (the quotient by 1000, the argument block and the
// moves) and its pair, the command's step 3, the frame's reloads 3 and the
// return. The frame and the pairs keep their words; the words of the range
// no step names are shared out over the others by their words, so that a
// command that shows nothing charges only the steps it runs.
constexpr gx::step kPointDisplaySteps[] = {
    {.name = "frame", .fixed = 4},  // sp, ra, s0, s1
    {.name = "part", .words = 5},
    {.name = "default", .words = 1},
    {.name = "enable_test", .words = 3},
    {.name = "points_test", .words = 4},
    {.name = "projection", .words = 10},
    {.name = "projection_pair", .fixed = 2},
    {.name = "screen", .words = 6},
    {.name = "send_test", .words = 4},
    {.name = "both_test", .words = 2},
    {.name = "other_cabinet_test", .words = 2},
    {.name = "other_side_test", .words = 2},
    {.name = "display", .words = 2},
    {.name = "display_pair", .fixed = 2},
    {.name = "message", .words = 18},
    {.name = "message_pair", .fixed = 2},
    {.name = "step", .words = 3},
    {.name = "reloads", .words = 3},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kPointDisplayLayout = gx::lay_out({.first = 0x800BDFB0u, .last = 0x800BE154u}, kPointDisplaySteps);

GUEST_ROUTINE(800BDFB0, 800BE154) {
  constexpr gx::laid<kPointDisplayLayout> lay;
  gx::frame fr(56, 52);
  fr.keep(g::S0, 44);
  fr.keep(g::S1, 48);
  lay.run("frame");
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  u32 part = g::rd8(g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 1);
  lay.run("part");
  const bool by_default = part == 0xFFu;
  if (by_default) part = 4;
  lay.run_if(by_default, "default");
  g::r(g::S1, part);
  const u32 f = g::rd32(b + in_block(OBJ_STATE_FLAGS));
  lay.run("enable_test");
  bool on = (f & 0x10000u) != 0;
  if (!on) {
    lay.skip("points_test");
  } else {
    lay.run("points_test");
    on = g::rds16(b + in_block(OBJ_POINTS)) != -1;
  }
  if (!on) lay.skip("projection", "message_pair");  // steps 4 to 7
  if (on) {
    const u32 sp = fr.sp();
    const u32 eye = player_record::local_record();
    g::wr32(sp + 16, sp + 24);
    lay.lead("projection", 6);  // its stacked argument; the moves are the call's
    if (!gx::call4(kObjectEyeProject, lay.at("projection_pair"), 0xFFFFFFFFu, part, eye, eye + 12)) return;
    g::wr32(sp + 24, g::rd32(sp + 24) - 320u);
    g::wr32(sp + 28, 240u - g::rd32(sp + 28));
    lay.run("screen");
    const u32 flags = g::rd32(b + in_block(OBJ_STATE_FLAGS));
    bool show = false, send = false;
    lay.run("send_test");
    if (is_shared(flags)) {
      lay.run("both_test");
      if (flags & 0x8000u) {
        lay.skip("other_cabinet_test");
        show = send = true;
      } else {
        lay.run("other_cabinet_test");
        if (flags & 0x20000u)
          send = true;
        else
          show = true;
      }
      lay.skip("other_side_test");
    } else {
      lay.skip("both_test", "other_cabinet_test");  // the sending side's bit tests
      lay.run("other_side_test");
      show = (flags & 0x20000u) == 0;
    }
    if (show) {
      lay.lead("display");  // the moves are the call's
      if (!gx::call2(kPointDisplay, lay.at("display_pair"), sp + 24, u32(s32(g::rds16(b + in_block(OBJ_POINTS))))))
        return;
    } else {
      lay.skip("display", "display_pair");  // the display's call
    }
    if (!send) lay.skip("message", "message_pair");
    if (send) {
      const s32 v = g::rds16(b + in_block(OBJ_POINTS));
      // v / 1000 by the compiler's multiply: high word of v * 0x10624DD3, >> 6, +1 when negative.
      const s32 hi = s32((s64(v) * 0x10624DD3LL) >> 32);
      const s32 q = (hi >> 6) + (v < 0 ? 1 : 0);
      g::wr16(sp + 32, g::rd16(b + in_block(REC_ID)));
      g::wr8(sp + 34, u8(part));
      g::wr8(sp + 35, u8(q));
      gx::host_multiplies(1);
      g::charge(3);             // the multiply's cycles beyond its word
      lay.lead("message", 14);  // the quotient and the block; the moves are the call's
      if (!gx::call4(kLinkQueue, lay.at("message_pair"), kEncodePoints, sp + 32, 0, kAcked)) return;
    }
  }
  g::pc(lay.at("step"));
  g::wr32(b + in_block(OBJ_SCRIPT_PC), g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4u);
  lay.run("step");
  lay.run("reloads");
  fr.restore(g::S0, 44);
  fr.restore(g::S1, 48);
  fr.pop();
  g::ret();
}
