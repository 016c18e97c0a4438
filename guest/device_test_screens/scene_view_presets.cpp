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
  g::charge(8);
}
}  // namespace

// a0 = preset (no bounds test).
GUEST_ROUTINE(8008E508, 8008E654) {
  gx::frame fr(24, 16);
  const u32 preset = g::r(g::A0);
  const u32 entry = kScenePresets + 8 * preset;
  g::pc(0x8008E518u);
  const u32 list = g::rd32(entry + 4);
  g::wr32(kSceneView + SV_ROUTINE, g::rd32(entry));
  g::wr32(kSceneView + SV_LIST, list);
  g::charge(9);
  switch (preset) {
    case 3:
      g::wr32(kSceneParamIndex, 0);
      place(0, 0, 0x2000, 0);
      if (!gx::call1(kFreeMarks, 0x8008E57Cu, 0)) return;
      break;
    case 4:
      g::wr32(kSceneParamValue, 0);
      place(0, 0, 0x2000, 0);
      g::charge(1);
      if (!g::call(kResetRows, 0x8008E5B4u)) return;
      break;
    case 5:
      place(0xFFF20048u, 0x00049094u, 0x8000, 0xC000);
      break;
    case 6:
      place(0x000358F6u, 0x00058138u, 0x8000, 0);
      break;
    default:
      g::pc(0x8008E60Cu);
      place(g::rd32(list), g::rd32(list + 4), 0x8000, 0xA000);
      break;
  }
  g::pc(0x8008E638u);
  g::wr32(kMoverPosition, 0);
  g::wr16(kSceneView + SV_INDEX, 3);
  g::charge(4);
  fr.pop();
  g::ret();
}

GUEST_ROUTINE(8008E658, 8008E6B0) {
  gx::frame fr(24, 16);
  g::charge(1);
  if (!g::call(prog::kClearPage, 0x8008E660u)) return;
  g::pc(0x8008E668u);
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
