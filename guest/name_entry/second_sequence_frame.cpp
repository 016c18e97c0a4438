// A frame of the screen sequence between plays in its second top-level mode:
// the other cabinet's link frame in, the current step's routine, the 3D frame
// end, the exit code turned into the next mode, this cabinet's frame out.
#include "guest/name_entry/name_entry.h"
#include "guest/program_addresses.h"
#include "guest/start_screens/start_screens.h"

namespace {
using start_screens::kExitCode;
using start_screens::kLinkReceive;
using start_screens::kLinkSend;
using start_screens::kStepTable;  // 13 routine addresses
using start_screens::kSteps;
using start_screens::kStepWord;
using prog::kFrameEnd3d;
}  // namespace

// The split of the 35 words between the steps is an estimate (only the
// range is given): the frame 2, the step word's test 4 and its reset 2, the
// table's read 3, the exit code's test 4, the mode 7's store with the jump
// over the other test 3, the other test 2 and the mode 5's store 2, the
// close 3 and the return 2, and the four calls' pairs. The steps name the
// whole range; each call stands where the words before it put it.
constexpr gx::step kSecondFrameSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "receive_call", .fixed = 2}, {.name = "step_test", .words = 4}, {.name = "step_reset", .words = 2},
    {.name = "table_read", .words = 3},   {.name = "step_call", .fixed = 2},  // the jalr
    {.name = "end_call", .fixed = 2},     {.name = "exit_test", .words = 4}, {.name = "mode_7", .words = 3},
    {.name = "other_test", .words = 2},   {.name = "mode_5", .words = 2},    {.name = "send_call", .fixed = 2},
    {.name = "close", .words = 3},        {.name = "return", .fixed = 2},
};
constexpr gx::layout kSecondFrame = gx::lay_out({.first = 0x800213D4u, .last = 0x8002145Cu}, kSecondFrameSteps);

GUEST_ROUTINE(800213D4, 8002145C) {
  constexpr gx::laid<kSecondFrame> lay;
  gx::frame fr(24, 16);
  lay.run("frame");
  if (!g::call(kLinkReceive, lay.at("receive_call"))) return;
  u32 s = g::rd32(kStepWord);
  lay.run("step_test");
  if (s >= kSteps) {
    g::wr32(kStepWord, 0);
    s = 0;
    lay.run("step_reset");
  } else {
    lay.skip("step_reset");
  }
  const u32 routine = g::rd32(kStepTable + 4u * s);
  lay.run("table_read");
  g::pc(lay.at("step_call"));  // the jalr
  if (!g::call_ptr(routine)) return;
  if (!g::call(kFrameEnd3d, lay.at("end_call"))) return;
  const u32 e = g::rd32(kExitCode);
  lay.run("exit_test");
  if (e == 3) {
    g::wr32(name_entry::kTopMode, 7);
    lay.run("mode_7");
    lay.skip("other_test", "mode_5");
  } else {
    lay.skip("mode_7");
    lay.run("other_test");
    if (e != 0) {
      g::wr32(name_entry::kTopMode, 5);
      lay.run("mode_5");
    } else {
      lay.skip("mode_5");
    }
  }
  if (!g::call(kLinkSend, lay.at("send_call"))) return;
  lay.run("close");
  fr.pop();
  g::ret();
}
