// The ranking-entry starter, the random screen sequence, its state and the
// tuning menu's step.
#include <gtest/gtest.h>

#include "guest/developer_screens/developer_screens.h"
#include "guest/testing/routine_test.h"

using namespace developer_screens;

namespace {

// Checks that small starter and step routines set the mode word and hand the right arguments,
// including answers from earlier calls, to the routines they call. Those callees are stubbed, so
// the tests cover the wiring: call order, arguments in registers and on the stack, and returned
// values.
class ScreenStartersTest : public GuestRoutineTest {};

}  // namespace

TEST_F(ScreenStartersTest, RankingEntryGoesInAndItsNameEntryOpens) {
  for (u32 place : {3u, 21u}) {
    SetUp();
    stub_ret(kRankInsert, place);
    stub(kNameEntrySet);
    stub(kNameEntryStart);
    // The fill covers 4 bytes before the entry and 24 from its start. The word at +4 and the byte
    // at +17 must survive, so the store at +16 is one byte wide.
    fill(kRankEntry - 4, 28, 0x5A);
    ASSERT_TRUE(run(0x800CCE00u));
    EXPECT_EQ(peek32(kTopMode), 0x17u);
    EXPECT_EQ(peek32(kLinkTimeout), 16u);
    EXPECT_EQ(peek32(kRankEntry + 8), 300000u);
    EXPECT_EQ(peek32(kRankEntry + 12), 6000u);
    EXPECT_EQ(peek8(kRankEntry + 16), 50);
    EXPECT_EQ(peek32(kRankEntry + 4), 0x5A5A5A5Au);
    EXPECT_EQ(peek8(kRankEntry + 17), 0x5A);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kRankInsert, kNameEntrySet, kNameEntryStart}));
    EXPECT_EQ(calls_of(kRankInsert)[0].a[0], kRankEntry);
    EXPECT_EQ(calls_of(kRankInsert)[0].a[1], 1u);
    EXPECT_EQ(calls_of(kNameEntrySet)[0].a[0], 1u);
    EXPECT_EQ(calls_of(kNameEntrySet)[0].a[1], place);
    TearDown();
  }
}

TEST_F(ScreenStartersTest, RandomSequenceTakesABitAndOneToTwenty) {
  struct Case {
    u32 first, second, b, n;
  } cases[] = {{0x03, 12, 1, 1},   {0x02, 13, 0, 2},   {0xFF, 0, 1, 1},
               {0x00, 243, 0, 19}, {0x01, 244, 1, 20}, {0x00, 255, 0, 20}};
  // The first byte gives its lowest bit; the second is scaled to second * 20 / 256 + 1, rounded
  // down: 12 gives 0 + 1, 13 gives 1 + 1 and 255 gives 19 + 1.
  for (const auto& c : cases) {
    SetUp();
    stub_seq(kRandomByte, {c.first, c.second});
    stub(kSequenceParams);
    stub(kSequenceStart);
    ASSERT_TRUE(run(0x800CCE70u));
    EXPECT_EQ(peek32(kTopMode), 0x39u);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kRandomByte, kRandomByte, kSequenceParams, kSequenceStart}));
    EXPECT_EQ(calls_of(kSequenceParams)[0].a[0], c.b) << c.second;
    EXPECT_EQ(calls_of(kSequenceParams)[0].a[1], c.n) << c.second;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ScreenStartersTest, SequenceStateAndMenuStepPassTheirAnswersOn) {
  stub_ret(kSequenceStep, 0xFFFFFFFFu);
  ASSERT_TRUE(run(0x800CCEDCu));
  EXPECT_EQ(g::r(g::V0), 0xFFFFFFFFu);
  std::vector<u32> args;
  stub(kMenuStep, [&](u32) {
    // Arguments five and six lie on the stack at SP + 16 and SP + 20 of the running call, so they
    // are captured here and not after the run.
    args = {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), peek32(g::r(g::SP) + 16), peek32(g::r(g::SP) + 20)};
    g::r(g::V0, 1);
  });
  ASSERT_TRUE(run(0x800CCEFCu));
  EXPECT_EQ(args, (std::vector<u32>{1, 11, 16, 4, 4, kMenuItems}));
  EXPECT_EQ(g::r(g::V0), 1u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
