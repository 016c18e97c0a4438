// The viewpoint and light tool screen: its three states with their flag
// bits and work copies, the page switch, the read-outs and previews, the
// records in use, the editing calls, the speed step and the player switch.
#include "guest/view_tools/tests/tool_test.h"

using namespace view_tools;

namespace {

using rows = std::vector<std::vector<u32>>;
constexpr u32 kOtherBits = 0x0F0F0F07u;  // flag bits the tool does not own

u32 player(u32 i) { return kRecords + kRecordSize * i; }

class ViewpointLightToolTest : public ViewToolTest {
 protected:
  void SetUp() override {
    ViewToolTest::SetUp();
    for (u32 p = 0; p < 2; ++p) {
      for (u32 i = 0; i < 20; ++i) poke8(player(p) + i, u8(0x10 * (p + 1) + i));
      const u16 light[6] = {u16(0x1000 + p), u16(0x0800 + p), u16(0xC000 + p), u16(0x2000 + p), 0x1234, 0x56EE};
      for (u32 i = 0; i < 6; ++i) poke16(player(p) + PR_LIGHT + 2 * i, light[i]);
    }
    poke32(kFlowFlags, kOtherBits);
    poke32(kSpeedIndex, 1);
    record(kPrint);
    record(kViewReadout);
    record(kLightReadout);
    record(kAnchoredModel);
    record(kViewMover);
    record(kLightEditor);
  }
  void step(u16 p1_new, u16 p2_new = 0, u16 held = 0x0F0F, u16 repeat = 0x0F81) {
    log.clear();
    poke16(controls::kP1New, p1_new);
    poke16(controls::kP2New, p2_new);
    poke16(controls::kP1Now, held);
    poke16(controls::kP1Repeat, repeat);
    ASSERT_TRUE(run(kViewTool));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  u32 flags() { return peek32(kFlowFlags); }
  rows clears() {
    rows v;
    for (u32 i = 0; i < 7; ++i) v.push_back({kPrint, 1, 17 + i, kBlankRow, 0xF000});
    return v;
  }
  std::vector<u8> bytes(u32 at, u32 n) {
    std::vector<u8> v;
    for (u32 i = 0; i < n; ++i) v.push_back(peek8(at + i));
    return v;
  }
  std::vector<u32> preview_of(u32 light) {
    return {kAnchoredModel,
            u32(-216),
            56,
            u32(s32(s16(peek16(light)))),
            u32(s32(s16(peek16(light + 4)))),
            u32(s32(s16(peek16(light + 6)))),
            0,
            4,
            u32(s32(s16(peek16(light + 2))))};
  }
};

}  // namespace

TEST_F(ViewpointLightToolTest, TheStatesCycleOffShowingEditingOff) {
  poke32(kFlowFlags, kOtherBits | kFlagLightPage);
  step(0);  // off: nothing shown, the player's records in use
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(peek32(kViewInUse), player(0));
  EXPECT_EQ(peek32(kLightInUse), player(0) + PR_LIGHT);

  step(0x200);  // showing
  EXPECT_EQ(flags(), kOtherBits | kFlagTool);
  EXPECT_EQ(seen(), (rows{{kViewReadout, 1, 17, 0x8011B134u, player(0)}}));
  EXPECT_EQ(peek32(kViewInUse), player(0));

  step(0x200);  // editing: work copies loaded and in use, the viewpoint moved
  EXPECT_EQ(flags(), kOtherBits | kFlagTool | kFlagEditing);
  EXPECT_EQ(bytes(kViewCopy, 20), bytes(player(0), 20));
  EXPECT_EQ(bytes(kLightCopy, 12), bytes(player(0) + PR_LIGHT, 12));
  EXPECT_EQ(seen(), (rows{{kViewReadout, 1, 17, 0x8011B14Cu, kViewCopy}, {kViewMover, kViewCopy, 0x0F0F, 1, 0}}));
  EXPECT_EQ(peek32(kViewInUse), kViewCopy);
  EXPECT_EQ(peek32(kLightInUse), kLightCopy);

  // The light copy is edited (as the editor would) and written back on the
  // way off; the viewpoint copy is not.
  poke8(kLightCopy + 8, 0x99);
  poke8(kViewCopy, 0x99);
  step(0x200);
  EXPECT_EQ(flags(), kOtherBits);
  EXPECT_EQ(seen(), clears());
  EXPECT_EQ(bytes(player(0) + PR_LIGHT, 12), bytes(kLightCopy, 12));
  EXPECT_EQ(peek8(player(0) + PR_LIGHT + 8), 0x99);
  EXPECT_EQ(peek8(player(0)), 0x10);
  EXPECT_EQ(peek32(kViewInUse), player(0));
  EXPECT_EQ(peek32(kLightInUse), player(0) + PR_LIGHT);
}

TEST_F(ViewpointLightToolTest, ThePageSwitchShowsTheLightWithItsPreview) {
  step(0x200);
  // Showing: the page switch clears the area, then the player's light.
  step(0x008);
  EXPECT_EQ(flags(), kOtherBits | kFlagTool | kFlagLightPage);
  rows want = clears();
  want.push_back({kLightReadout, 1, 17, 0x8011B154u, player(0) + PR_LIGHT});
  want.push_back(preview_of(player(0) + PR_LIGHT));
  EXPECT_EQ(seen(), want);
  EXPECT_EQ(preview_of(player(0) + PR_LIGHT)[3], 0x1000u);
  EXPECT_EQ(preview_of(player(0) + PR_LIGHT)[4], 0xFFFFC000u);

  // A state change and the page switch in one call: editing, light page.
  step(0x200 | 0x008);
  EXPECT_EQ(flags(), kOtherBits | kFlagTool | kFlagEditing | kFlagLightPage);
  want = clears();
  want.push_back({kLightReadout, 1, 17, 0x8011B144u, kLightCopy});
  want.push_back(preview_of(kLightCopy));
  rows got = seen();
  ASSERT_EQ(got.size(), want.size() + 1);
  EXPECT_EQ(got.back()[0], kLightEditor);
  EXPECT_EQ(got.back()[1], kLightCopy);
  EXPECT_EQ(got.back()[2], 0x0F81u);
  got.pop_back();
  EXPECT_EQ(got, want);

  // The auto-repeat word reaches the editor sign-extended.
  step(0, 0, 0, 0x8081);
  EXPECT_EQ(log.back().addr, kLightEditor);
  EXPECT_EQ(log.back().a[1], 0xFFFF8081u);
}

TEST_F(ViewpointLightToolTest, TheSpeedStepsOnlyWhileEditing) {
  step(0x100);
  step(0x200);
  step(0x100);
  EXPECT_EQ(peek32(kSpeedIndex), 1u);
  step(0x200);
  step(0x100, 0, 0x8004);
  EXPECT_EQ(peek32(kSpeedIndex), 2u);
  EXPECT_EQ(seen().back(), (std::vector<u32>{kViewMover, kViewCopy, 0xFFFF8004u, 2, 0}));
  // On the light page too.
  step(0x008);
  step(0x100);
  EXPECT_EQ(peek32(kSpeedIndex), 3u);
  EXPECT_EQ(log.back().addr, kLightEditor);
}

TEST_F(ViewpointLightToolTest, PlayerTwoSwitchesThePlayerWhileTheLinkAllows) {
  poke32(kLinkTimeout, 5);
  step(0, 0x400);
  EXPECT_EQ(peek32(kLocalIndex), 0u);
  poke32(kLinkTimeout, 0);
  step(0, 0x400);
  EXPECT_EQ(peek32(kLocalIndex), 1u);
  EXPECT_EQ(peek32(kViewInUse), player(1));
  step(0x200);
  EXPECT_EQ(seen(), (rows{{kViewReadout, 1, 17, 0x8011B134u, player(1)}}));
  step(0x200);
  EXPECT_EQ(bytes(kLightCopy, 12), bytes(player(1) + PR_LIGHT, 12));
  // Switched back while editing: the copies stay, and leaving writes the
  // light copy into the new player's record.
  step(0, 0x400);
  EXPECT_EQ(peek32(kLocalIndex), 0u);
  const std::vector<u8> copy = bytes(kLightCopy, 12);
  step(0x200);
  EXPECT_EQ(bytes(player(0) + PR_LIGHT, 12), copy);
  EXPECT_EQ(peek16(player(1) + PR_LIGHT), 0x1001);
}

// The copies are five and three words: the word after each work copy and
// the word after the record's light stay as they were, both ways.
TEST_F(ViewpointLightToolTest, WorkCopiesTakeTheirWordsAndNoMore) {
  poke32(kViewCopy + 20, 0xA5A5A5A5u);
  poke32(kLightCopy + 12, 0xB6B6B6B6u);
  poke16(player(0) + PR_LIGHT + 12, 0xC7C7);
  poke16(player(0) + PR_LIGHT + 14, 0xC7C7);
  step(0x200);
  step(0x200);  // editing: the record into the copies
  EXPECT_EQ(bytes(kViewCopy, 20), bytes(player(0), 20));
  EXPECT_EQ(peek32(kViewCopy + 20), 0xA5A5A5A5u);
  EXPECT_EQ(peek32(kLightCopy + 12), 0xB6B6B6B6u);
  poke32(kLightCopy + 12, 0xD8D8D8D8u);
  step(0x200);  // off: the light copy back into the record
  EXPECT_EQ(bytes(player(0) + PR_LIGHT, 12), bytes(kLightCopy, 12));
  EXPECT_EQ(peek16(player(0) + PR_LIGHT + 12), 0xC7C7);
  EXPECT_EQ(peek16(player(0) + PR_LIGHT + 14), 0xC7C7);
}
