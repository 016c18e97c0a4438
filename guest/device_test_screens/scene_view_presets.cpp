// The scene-view screen's presets and entry: a preset puts its drawing
// routine, display list, viewpoint and heading into the scene record; the
// entry clears the second hooks, loads preset 0 and selects the screen.
#include "guest/device_test_screens/device_test_screens.h"

using namespace device_test_screens;

namespace {
void place(u32 x, u32 z, u32 y, u32 heading) {
  g::wr32(kSceneView + SV_X, x);
  g::wr32(kSceneView + SV_Z, z);
  g::wr32(kSceneView + SV_Y, y);
  g::wr16(kSceneView + SV_HEADING, u16(heading));
}
}  // namespace

// a0 = preset (no bounds test). 84 words, the calls' jals at +0x74 and
// +0xAC: the frame, the entry's address and the two copies 11, the tests
// for 3, 4, 5 and 6 3 words each, then the presets' blocks, each with its
// branch to the end: 3 10 (its call's move in the jal's slot), 4 14, 5 9,
// 6 9, the others 11 (running on into the end); the end 6 and the return.
// The split is an estimate (no addresses inside the range but the calls').
GUEST_ROUTINE(8008E508, 8008E654) {
  constexpr int kTest = 3, kTests = 4 * kTest, kBlock3 = 10, kBlock4 = 14, kBlock5 = 9, kBlock6 = 9, kOther = 11;
  constexpr int kBlocks = kBlock3 + kBlock4 + kBlock5 + kBlock6 + kOther;
  gx::frame fr(24, 16);
  const u32 preset = g::r(g::A0);
  const u32 entry = kScenePresets + 8 * preset;
  g::pc(0x8008E518u);
  const u32 list = g::rd32(entry + 4);
  g::wr32(kSceneView + SV_ROUTINE, g::rd32(entry));
  g::wr32(kSceneView + SV_LIST, list);
  g::charge(11);
  const int tests = preset >= 3 && preset <= 6 ? kTest * int(preset - 2) : kTests;
  g::charge(tests);
  switch (preset) {
    case 3:
      g::wr32(kSceneParamIndex, 0);
      place(0, 0, 0x2000, 0);
      g::charge(kBlock3 - 4);
      gx::skips(kTests - tests + kBlocks - kBlock3);  // the other tests and blocks
      if (!gx::call1_in_slot(kFreeMarks, 0x8008E57Cu, 0)) return;
      g::charge(2);
      break;
    case 4:
      g::wr32(kSceneParamValue, 0);
      place(0, 0, 0x2000, 0);
      g::charge(kBlock4 - 4);
      gx::skips(kTests - tests + kBlocks - kBlock4);  // the other tests and blocks
      if (!g::call(kResetRows, 0x8008E5B4u)) return;
      g::charge(2);
      break;
    case 5:
      place(0xFFF20048u, 0x00049094u, 0x8000, 0xC000);
      g::charge(kBlock5);
      gx::skips(kTests - tests + kBlocks - kBlock5);  // the other tests and blocks
      break;
    case 6:
      place(0x000358F6u, 0x00058138u, 0x8000, 0);
      g::charge(kBlock6);
      gx::skips(kBlocks - kBlock6);  // the other blocks
      break;
    default:
      g::pc(0x8008E60Cu);
      place(g::rd32(list), g::rd32(list + 4), 0x8000, 0xA000);
      g::charge(kOther);
      gx::skips(kBlocks - kOther);  // the numbered presets' blocks
      break;
  }
  g::pc(0x8008E638u);
  g::wr32(kMoverPosition, 0);
  g::wr16(kSceneView + SV_INDEX, 3);
  g::charge(6);
  fr.pop();
  g::ret();
}

GUEST_ROUTINE(8008E658, 8008E6B0) {
  gx::frame fr(24, 16);
  g::charge(1);
  if (!g::call(prog::kClearPage, 0x8008E65Cu)) return;
  g::pc(0x8008E664u);
  g::wr32(kSceneView + SV_ROUTINE2, 0xFFFFFFFFu);
  g::wr32(kSceneView + SV_LIST2, 0xFFFFFFFFu);
  g::wr32(kScenePreset, 0);
  g::charge(6);
  if (!gx::call1(kLoadPreset, 0x8008E680u, 0)) return;
  g::pc(0x8008E688u);
  g::wr32(kTopMode, u32(kModeSceneView));
  g::wr32(kRecords + PR_COUNTER, 0);
  g::wr32(kRecords + PR_CMD_COUNTER, 0);
  g::wr32(kRecord1 + PR_COUNTER, 0);
  g::wr32(kRecord1 + PR_CMD_COUNTER, 0);
  g::charge(9);
  fr.pop();
  g::ret();
}
