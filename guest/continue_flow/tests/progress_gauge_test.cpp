// The progress gauge: the set-up's wait, black segments and pieces; the
// fill's target from the part of the game and the progress byte, the
// segments coloured again every frame, one more every second frame, the
// pause, and a part number past the third that stays inside the 60 segments.
#include "guest/continue_flow/tests/flow_test.h"

using namespace continue_flow;

namespace {

constexpr u32 kGroups[6] = {0x30, 0x50, 0x70, 0x90, 0xB0, 0xD0};
u32 entry_of(s32 s) { return kGroups[s / 10] + u32(s % 10); }
constexpr u32 kAfterSegments = kSegmentWords + 240;

class ProgressGaugeTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    log_calls({kTileBlock, kPaletteEntry, kColourCopy});
    fill_block();
    for (u32 i = 0; i < 6; ++i) poke32(kGaugeGroups + 4 * i, kGroups[i]);
    poke32(kGaugeGroups + 24, 0xEEEEEEEEu);
    GuestTest::fill(kSegmentWords, 240, 0xCC);
    poke32(kSegmentWords - 4, 0xC0C0C0C0u);
    poke32(kAfterSegments, 0xC0C0C0C0u);
  }
  void expect_canaries() {
    EXPECT_EQ(peek32(kSegmentWords - 4), 0xC0C0C0C0u);
    EXPECT_EQ(peek32(kAfterSegments), 0xC0C0C0C0u);
  }
};

TEST_F(ProgressGaugeTest, SetUpWaitsTenFramesThenBlacksOutAndDrawsThePieces) {
  poke32(kFlowFrames, 9);
  const u32 before = kq_n_divides;
  ASSERT_TRUE(run(kGaugeSetUp));
  EXPECT_EQ(kq_n_divides, before);
  EXPECT_TRUE(log.empty());
  expect_block_kept({kFlowFrames});
  EXPECT_EQ(peek32(kSegmentWords), 0xCCCCCCCCu);

  poke32(kFlowFrames, 10);
  poke32(kSecondStep, 1);
  const u32 divides = kq_n_divides;
  ASSERT_TRUE(run(kGaugeSetUp));
  // Each segment's entry: its group s / 10 and place s mod 10, one divide.
  EXPECT_EQ(kq_n_divides - divides, 60u);
  std::vector<flow_call> want;
  for (s32 s = 59; s >= 0; --s) want.push_back(colour(entry_of(s), 0));
  for (auto p : {block(3, 23, 0x13E2, 6, 2), block(9, 23, 0x13EE, 5, 2), block(14, 23, 0x13F8, 6, 2),
                 block(20, 23, 0x1404, 5, 2), block(25, 23, 0x140E, 6, 2), block(31, 23, 0x141A, 6, 2)})
    want.push_back(p);
  expect_calls(want);
  for (u32 s = 0; s < 60; ++s) EXPECT_EQ(peek32(kSegmentWords + 4 * s), 0u) << s;
  EXPECT_EQ(peek32(kGaugeShown), 0u);
  EXPECT_EQ(peek32(kSecondStep), 2u);
  expect_block_kept({kFlowFrames, kSecondStep, kGaugeShown});
  expect_canaries();
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(ProgressGaugeTest, FillShowsSegmentsUpToTheProgress) {
  struct row {
    u32 part;
    u8 progress;
    s16 pause;
    s32 shown;
    u32 frame;
    s32 target;
    s32 drawn_to;  // segments 0..drawn_to coloured again; -1 none
    s32 shown_after;
  };
  const row rows[] = {
      {1, 4, 0, 0, 0, -1, -1, 0},  // not even segment 0
      {1, 5, 0, 0, 2, 0, 0, 0},    // only segment 0
      {1, 9, 0, 0, 3, 0, 0, 0},       {2, 0, 0, 5, 4, 19, 5, 6},
      {2, 99, 0, 19, 6, 38, 19, 20},  {2, 100, 0, 19, 7, 39, 19, 19},  // odd frame: redrawn, not grown
      {2, 105, 0, 19, 7, 39, 19, 19},                                  // 105 / 5 - 1 = 20: held at 19
      {4, 5, 0, 3, 8, 59, 3, 4},                                       // 20 x 3 + 0 = 60: held at 59
      {3, 255, 0, 59, 8, 59, 59, 59}, {3, 255, 0, -1, 8, 59, -1, 0},
      {2, 50, 1, 7, 8, 29, -1, 7},                                     // paused: only the target
      {0, 255, 0, 3, 8, -1, -1, 3},   {4, 255, 0, 70, 8, 59, 59, 59},  // past the third part: held at the last segment
      {100, 255, 0, 3, 8, 59, 3, 4},
  };
  for (const row& r : rows) {
    SetUp();
    poke32(kLocalIndex, 1);
    poke8(record(1) + PR_PROGRESS, r.progress);
    poke8(record(0) + PR_PROGRESS, 0x77);
    poke32(kGamePart, r.part);
    poke16(kPause, u16(r.pause));
    poke32(kGaugeShown, u32(r.shown));
    poke32(kFrameCounter, r.frame);
    const u32 divides = kq_n_divides;
    ASSERT_TRUE(run(kGaugeFill));
    // The progress byte by 5, then one divide by 10 for each segment
    // coloured again.
    EXPECT_EQ(kq_n_divides - divides, 1u + u32(r.drawn_to + 1));
    SCOPED_TRACE(testing::Message() << "part " << r.part << " progress " << int(r.progress));
    EXPECT_EQ(s32(peek32(kGaugeTarget)), r.target);
    std::vector<flow_call> want;
    for (s32 s = 0; s <= r.drawn_to; ++s) want.push_back({kColourCopy, entry_of(s), 0, 0, 0, 0});
    expect_calls(want);
    for (s32 s = 0; s < 60; ++s)
      EXPECT_EQ(peek32(kSegmentWords + 4 * u32(s)), s <= r.drawn_to ? 0x20u : 0xCCCCCCCCu) << s;
    EXPECT_EQ(s32(peek32(kGaugeShown)), r.shown_after);
    expect_block_kept({kGaugeTarget, kGaugeShown});
    expect_canaries();
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
