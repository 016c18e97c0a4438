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

GUEST_ROUTINE(800213D4, 8002145C) {
  // The split of the 35 words between the steps is an estimate: the frame 2,
  // the step word's test 4 and its reset 2, the table's read 3, the exit
  // code's test 4, the mode 7's store 3, the other test and the mode 5's
  // store 4, the return 5, and the four calls' pairs.
  gx::frame fr(24, 16);
  g::charge(2);
  if (!g::call(kLinkReceive, 0x800213DCu)) return;
  u32 s = g::rd32(kStepWord);
  g::charge(4);
  if (s >= kSteps) {
    g::wr32(kStepWord, 0);
    s = 0;
    g::charge(2);
  } else {
    gx::skips(2);  // the step word's reset
  }
  const u32 routine = g::rd32(kStepTable + 4u * s);
  g::charge(3);
  if (!g::call_ptr(routine)) return;
  if (!g::call(kFrameEnd3d, 0x80021414u)) return;
  const u32 e = g::rd32(kExitCode);
  g::charge(4);
  if (e == 3) {
    g::wr32(name_entry::kTopMode, 7);
    g::charge(3);
    gx::skips(4);  // the test for 0 and the mode 5's store
  } else {
    g::charge(2);
    if (e != 0) {
      g::wr32(name_entry::kTopMode, 5);
      g::charge(2);
      gx::skips(3);  // the mode 7's store
    } else {
      gx::skips(5);  // both stores
    }
  }
  if (!g::call(kLinkSend, 0x80021444u)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}
