// Scene-view presets loaded into the scene record, and the screen's entry.
#include <gtest/gtest.h>

#include "guest/device_test_screens/tests/screen_test.h"

using namespace device_test_screens;

namespace {
constexpr u32 kEntry = 0x8008E658u;
// Base of the viewpoint lists built by the fixture, one for each preset, 0x100 bytes apart.
constexpr u32 kLists = 0x80160000u;

class SceneViewPresetsTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    stub(kFreeMarks);
    stub(kResetRows);
    // A preset entry is two words, a routine and a list pointer. Only preset 2 gets a real
    // routine. The first two list words differ for each preset, so the loaded x and z reveal which
    // list was read: preset 2 gives 0x11110002 and 0xFFFEFFFE.
    for (u32 n = 0; n < 8; ++n) {
      poke32(kScenePresets + 8 * n, n == 2 ? 0x80170000u : 0xFFFFFFFFu);
      poke32(kScenePresets + 8 * n + 4, kLists + 0x100 * n);
      poke32(kLists + 0x100 * n, 0x11110000u + n);
      poke32(kLists + 0x100 * n + 4, 0xFFFF0000u - n);
    }
    // Markers in fields that a preset load must leave alone. The mover position below is
    // different: it is non-zero so that its clearing can be seen.
    poke32(kSceneView + SV_ROUTINE2, 0x22222222u);
    poke32(kSceneView + SV_LIST2, 0x33333333u);
    poke32(kMoverPosition, 0x4444);
    poke32(kSceneParamIndex, 2);
    poke32(kSceneParamValue, 0x3F800000u);
    poke16(kSceneView + SV_ANGLE_A, 0x5151);
  }
};
}  // namespace

TEST_F(SceneViewPresetsTest, EachPresetSetsHooksViewpointAndHeading) {
  // Presets 0, 2 and 7 take x and z from their list, with a fixed height and heading. Presets 3
  // and 4 start at x and z 0 and each call one routine. Presets 5 and 6 use fixed coordinates and
  // ignore the list words, although the list pointer is still stored.
  struct Case {
    u32 preset;
    u32 x, y, z, heading;
    std::vector<u32> called;
  } cases[] = {
      {0, 0x11110000u, 0x8000, 0xFFFF0000u, 0xA000, {}},
      {2, 0x11110002u, 0x8000, 0xFFFEFFFEu, 0xA000, {}},
      {3, 0, 0x2000, 0, 0, {kFreeMarks}},
      {4, 0, 0x2000, 0, 0, {kResetRows}},
      {5, 0xFFF20048u, 0x8000, 0x00049094u, 0xC000, {}},
      {6, 0x000358F6u, 0x8000, 0x00058138u, 0, {}},
      {7, 0x11110007u, 0x8000, 0xFFFEFFF9u, 0xA000, {}},
  };
  for (const auto& c : cases) {
    SetUp();
    // Starts at 1 so that the 0 expected for presets 3 and 4 has to come from a stub that really
    // ran.
    u32 x_at_call = 1;
    stub(kFreeMarks, [&](u32) { x_at_call = peek32(kSceneView + SV_X); });
    stub(kResetRows, [&](u32) { x_at_call = peek32(kSceneView + SV_X); });
    g::r(g::A0, c.preset);
    ASSERT_TRUE(run(kLoadPreset));
    EXPECT_EQ(peek32(kSceneView + SV_ROUTINE), c.preset == 2 ? 0x80170000u : 0xFFFFFFFFu);
    EXPECT_EQ(peek32(kSceneView + SV_LIST), kLists + 0x100 * c.preset);
    EXPECT_EQ((std::vector<u32>{peek32(kSceneView + SV_X), peek32(kSceneView + SV_Y), peek32(kSceneView + SV_Z),
                                peek16(kSceneView + SV_HEADING)}),
              (std::vector<u32>{c.x, c.y, c.z, c.heading}))
        << c.preset;
    EXPECT_EQ(called_addrs(), c.called) << c.preset;
    if (!c.called.empty()) {
      EXPECT_EQ(x_at_call, 0u);  // called after the record is written
    }
    if (c.preset == 3) {
      EXPECT_EQ(calls()[0].a[0], 0u);
    }
    // Preset 3 clears the parameter index and preset 4 the parameter value. The other presets keep
    // both, so the values from SetUp must still be there.
    EXPECT_EQ(peek32(kSceneParamIndex), c.preset == 3 ? 0u : 2u);
    EXPECT_EQ(peek32(kSceneParamValue), c.preset == 4 ? 0u : 0x3F800000u);
    EXPECT_EQ(peek32(kSceneView + SV_ROUTINE2), 0x22222222u);
    EXPECT_EQ(peek32(kSceneView + SV_LIST2), 0x33333333u);
    EXPECT_EQ(peek16(kSceneView + SV_ANGLE_A), 0x5151u);
    EXPECT_EQ(peek32(kMoverPosition), 0u);
    // The index field becomes 3 whichever preset is loaded; it is not the preset number.
    EXPECT_EQ(peek16(kSceneView + SV_INDEX), 3u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(SceneViewPresetsTest, EntryClearsSecondHooksLoadsPresetZeroAndSelectsTheScreen) {
  stub(prog::kClearPage);
  // A stale preset number shows that entry stores 0 and does not reload the last one used.
  poke32(kScenePreset, 5);
  // Both records have the same two counters cleared. The words directly before and after them hold
  // markers, which would expose a clear that is too wide.
  for (u32 r : {kRecords, kRecord1}) {
    poke32(r + PR_CMD_COUNTER - 4, 0xCAFE);
    poke32(r + PR_CMD_COUNTER, 0x1A4);
    poke32(r + PR_COUNTER, 0x1A8);
    poke32(r + PR_COUNTER + 4, 0xBEEF);
  }
  ASSERT_TRUE(run(kEntry));
  // kLoadPreset is not stubbed here, so the preset 0 values checked below come from the real load.
  // That preset calls neither kFreeMarks nor kResetRows, which leaves a single recorded call.
  EXPECT_EQ(called_addrs(), (std::vector<u32>{prog::kClearPage}));  // then the preset load itself
  // Entry sets the second routine and list to all ones. It has to do so itself, since the preset
  // load does not touch them.
  EXPECT_EQ(peek32(kSceneView + SV_ROUTINE2), 0xFFFFFFFFu);
  EXPECT_EQ(peek32(kSceneView + SV_LIST2), 0xFFFFFFFFu);
  EXPECT_EQ(peek32(kScenePreset), 0u);
  EXPECT_EQ(peek32(kSceneView + SV_X), 0x11110000u);
  EXPECT_EQ(peek16(kSceneView + SV_HEADING), 0xA000u);
  EXPECT_EQ(peek32(kTopMode), 63u);
  for (u32 r : {kRecords, kRecord1}) {
    EXPECT_EQ(peek32(r + PR_CMD_COUNTER), 0u);
    EXPECT_EQ(peek32(r + PR_COUNTER), 0u);
    EXPECT_EQ(peek32(r + PR_CMD_COUNTER - 4), 0xCAFEu);
    EXPECT_EQ(peek32(r + PR_COUNTER + 4), 0xBEEFu);
  }
}
