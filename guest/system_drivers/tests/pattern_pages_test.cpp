// The palette pattern pages: the start, a frame that draws the current
// pattern (stepping it on select) inside a chip frame, and the leave frame
// that rebuilds the text layer and the K5M1 set-up without drawing.
#include <gtest/gtest.h>

#include "guest/system_drivers/tests/drivers_test.h"

using namespace system_drivers;

namespace {

constexpr u32 kStart = 0x80113090u;
constexpr u32 kStep = 0x801130B0u;
constexpr u32 kCaption = 0x802BDD60u;

// The step's callees are stubbed, so the tests see only which calls are made, in what order and
// with which arguments. The leave test is not stubbed here, because its answer picks the path and
// each step test supplies its own.
class PatternPagesTest : public DriversTest {
 protected:
  void SetUp() override {
    DriversTest::SetUp();
    for (u32 a : {kPatternStart, kTextStartup, kK5m1Setup, kFrameStart, kFrameEnd, kBankMode2, kPatternDraw,
                  kPrintRecords, kK8w2Write})
      stub(a);
    // The frame test expects two calls: the first answer, 100, does not end the wait and the
    // second, 520, does.
    stub_seq(kStableLine, {100, 520});
  }
};

}  // namespace

TEST_F(PatternPagesTest, TheStartPreparesThePages) {
  // A leftover 9 in V0 shows that the start sets the zero result itself.
  g::r(g::V0, 9);
  ASSERT_TRUE(run(kStart));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kPatternStart}));
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(PatternPagesTest, AFrameDrawsThePatternThenTheCaptionAndClosesTheChipFrame) {
  struct Case {
    u32 fresh;
    u32 step;
  } cases[] = {{0x0008, 1}, {0x0208, 1}, {0x0040, 0}, {0x0000, 0}, {0xFFF7, 0}};
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kLeaveTest, 0);
    poke32(kP1New, c.fresh);
    poke32(kTestTick, 0x00012345u);
    ASSERT_TRUE(run(kStep));
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kLeaveTest, kFrameStart, kPatternDraw, kPrintRecords, kFrameEnd,
                                                kStableLine, kStableLine, kK8w2Write}));
    EXPECT_EQ(calls()[2].a[0], 0x00012345u);
    EXPECT_EQ(calls()[2].a[1], c.step) << std::hex << c.fresh;
    EXPECT_EQ(calls()[3].a[0], 2u);
    EXPECT_EQ(calls()[3].a[1], kCaption);
    EXPECT_EQ(g::r(g::V0), 0u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PatternPagesTest, LeavingRebuildsTextAndK5m1WithoutDrawingOrWaiting) {
  stub_ret(kLeaveTest, 1);
  // Select is pressed in the same frame, yet no pattern is drawn: leaving takes precedence.
  poke32(kP1New, 0x0008);
  ASSERT_TRUE(run(kStep));
  EXPECT_EQ(called_addrs(),
            (std::vector<u32>{kLeaveTest, kTextStartup, kK5m1Setup, kFrameStart, kFrameEnd, kBankMode2}));
  EXPECT_EQ(g::r(g::V0), 1u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
