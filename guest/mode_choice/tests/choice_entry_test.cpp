// The choice screen's shot test (lower area always, upper area only while
// linked and bounded on the own side's edge) and its start (panels, flag,
// step word, then the first frame).
#include "guest/mode_choice/tests/mode_choice_test.h"

using namespace mode_choice;

namespace {

// Feeds the shot test through guest memory. The link and side state is set first, then the shot's
// position is written just before each run.
class ChoiceEntryTest : public ModeChoiceTest {
 protected:
  // The link counts as on when the two stamps are equal, so off is a difference of one. The peer
  // gets the opposite side (0 with 1, 1 with 0), which keeps the side sum at 1; a test that needs
  // another sum must overwrite kPeerSide afterwards.
  void linked(bool on, u32 side) {
    poke32(kOwnStamp, 0x11223344u);
    poke32(kPeerStamp, on ? 0x11223344u : 0x11223345u);
    poke32(kSide, side);
    poke32(kPeerSide, side ? 0 : 1);
  }
  // V0 starts at 0x5555, so a routine that sets no result cannot pass for 0, 1 or 2.
  u32 test_shot(s32 x, s32 y) {
    poke16(kShotX, u16(x));
    poke16(kShotY, u16(y));
    g::r(g::V0, 0x5555u);
    EXPECT_TRUE(run(kShotTest));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
};

}  // namespace

// Rows stand on both sides of each limit. The lower area is x 20-618, y 284-376. The upper one is
// y 99-254 with a single x limit: side 0 needs x of at least 20 but takes 630, side 1 needs x
// below 619 but takes 5.
TEST_F(ChoiceEntryTest, ShotTestFindsTheArea) {
  struct Case {
    s32 x, y;
    bool linked;
    u32 side, code;
    u32 result;
    // False just for hits in the lower area, which are settled before the agreement routine is
    // called. A miss of both areas, such as y = 98, still calls it once.
    bool asks_link;
  } cases[] = {
      {20, 284, false, 0, 1, 1, false}, {618, 376, false, 1, 1, 1, false},
      {300, 300, true, 0, 0, 1, false}, {19, 300, false, 0, 1, 0, true},
      {619, 300, false, 0, 1, 0, true}, {300, 283, true, 0, 0, 0, true},
      {300, 377, true, 0, 0, 0, true},  {300, 150, true, 0, 0, 2, true},
      {300, 150, true, 1, 7, 2, true},  {300, 150, false, 0, 0, 0, true},
      {300, 150, true, 0, 1, 0, true},  {630, 150, true, 0, 0, 2, true},
      {630, 150, true, 1, 0, 0, true},  {5, 150, true, 1, 0, 2, true},
      {5, 150, true, 0, 0, 0, true},    {618, 150, true, 1, 0, 2, true},
      {20, 150, true, 0, 0, 2, true},   {619, 150, true, 1, 0, 0, true},
      {19, 150, true, 0, 0, 0, true},   {300, 98, true, 0, 0, 0, true},
      {300, 99, true, 0, 0, 2, true},   {300, 254, true, 1, 0, 2, true},
      {300, 255, true, 0, 0, 0, true},  {0xFFF0, 150, true, 1, 0, 2, true},  // x read signed on side 1: -16 < 619
  };
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kAgreement, c.code);
    linked(c.linked, c.side);
    EXPECT_EQ(test_shot(c.x, c.y), c.result) << c.x << "," << c.y << " linked " << c.linked << " side " << c.side;
    EXPECT_EQ(count(kAgreement), c.asks_link ? 1 : 0) << c.x << "," << c.y;
    TearDown();
  }
}

// Equal stamps are not enough: sides 1 + 1 = 2 refuse the shot that 1 + 0 = 1 accepts.
TEST_F(ChoiceEntryTest, UpperAreaNeedsTheSideSumOfOne) {
  stub_ret(kAgreement, 0);
  linked(true, 1);
  poke32(kPeerSide, 1);  // both cabinets on side 1
  EXPECT_EQ(test_shot(300, 150), 0u);
  poke32(kPeerSide, 0);
  EXPECT_EQ(test_shot(300, 150), 2u);
}

TEST_F(ChoiceEntryTest, StartDrawsThePanelsThenRunsTheFirstFrameOnStep1) {
  for (u32 side : {0u, 1u}) {
    SetUp();
    poke32(kSide, side);
    poke32(kSyncFlag, 9);
    poke32(kStepWord, 7);
    std::vector<u32> seen_step;
    record(kClearPage);
    record(kPanelDraw);
    // The checks sit inside the stub because flag and step must already be set when the first
    // frame runs, not merely by the time the start returns.
    record(kChoiceFrame, [&] {
      seen_step.push_back(peek32(kStepWord));
      EXPECT_EQ(peek32(kSyncFlag), 0u);
      poke32(kStepWord, 4);  // a shot on the first frame moves on at once
    });
    ASSERT_TRUE(run(kChoiceEntry));
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[0].addr, kClearPage);
    EXPECT_EQ(recorded[1].addr, kPanelDraw);
    EXPECT_EQ((std::vector<u32>{recorded[1].a[0], recorded[1].a[1], recorded[1].a[2]}), (std::vector<u32>{7, 25, 12}));
    EXPECT_EQ(recorded[2].addr, kPanelDraw);
    EXPECT_EQ((std::vector<u32>{recorded[2].a[0], recorded[2].a[1], recorded[2].a[2]}),
              (std::vector<u32>{side ? 18u : 3u, 21, 14}));
    EXPECT_EQ(recorded[3].addr, kChoiceFrame);
    EXPECT_EQ(seen_step, std::vector<u32>{1});
    // The frame's 4 must survive: a start that wrote step 1 after the frame would undo the shot.
    EXPECT_EQ(peek32(kStepWord), 4u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::RA), kHostSite + 8);
    TearDown();
  }
}
