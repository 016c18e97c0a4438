// The settings menu's value lines: the depth-curve pair with its wraps and
// clamps and the colour-table call, the light levels' rings and the angles'
// 256 steps, and the model-number pair with its skipped range, its pairing
// rules and the partner line's redraw.
#include <gtest/gtest.h>

#include "guest/model_tools/tests/tool_test.h"

using namespace model_tools;

namespace {

// These constants are the guest addresses of the two line routines under test, and run() is given
// them directly.
constexpr u32 kCurveLine = 0x8002CFF8u;
constexpr u32 kLightLine = 0x8002D184u;

// The print, tile and depth-fade routines are recorded instead of run, so a test can compare the
// exact calls one line makes. The number passed to record is the count of arguments beyond the
// four registers: the hex print logs five, hence 1.
class MenuValueLinesTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    record(kPrintHex, 1);
    record(kPutTile);
    record(kPrint);
    record(kDepthFade);
    poke32(kSceneColour, 0x00123456u);
  }
  // One call of a line: column 10, row `row`, step s, selected flag, field k.
  void line(u32 routine, s32 s, u32 selected, u32 k, u16 held = 0, u32 row = 5) {
    log.clear();
    poke16(kHeld, held);
    // The field number is the fifth argument, so it goes on the stack at SP + 16, above the 16
    // bytes the MIPS convention reserves for the four register arguments.
    poke32(kStackTop + 16, k);
    g::r(g::A0, 10);
    g::r(g::A1, row);
    g::r(g::A2, u32(s));
    g::r(g::A3, selected);
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  // A shown value takes two calls: the digits from column 10, then tile 0x48, the letter H, right
  // behind them. With 3 digits the H lands in column 13.
  std::vector<tool_call> hex_and_h(u32 row, u32 value, u32 digits, u32 attr) {
    return {{kPrintHex, {10, row, value, digits, attr}}, {kPutTile, {10 + digits, row, 0x48, attr}}};
  }
};

}  // namespace

// The range is enforced even with step 0, so a stored 12 becomes 0. 200 down one gives 11 and not
// 0, which fits a signed byte: 200 reads as -56, below the range, and wraps to the top.
TEST_F(MenuValueLinesTest, CurveNumberWrapsInZeroToEleven) {
  struct Case {
    u8 from;
    s32 step;
    u8 to;
  } cases[] = {{11, 1, 0}, {10, 1, 11}, {11, 0, 11}, {0, -1, 11}, {5, 1, 6}, {5, 0, 5}, {12, 0, 0}, {200, -1, 11}};
  for (const auto& c : cases) {
    poke8(kDepthCurve, c.from);
    poke16(kDepthLength, 0x0042);
    line(kCurveLine, c.step, 1, 0);
    EXPECT_EQ(peek8(kDepthCurve), c.to) << int(c.from) << " " << c.step;
    auto want = hex_and_h(5, c.to, 2, 0xD000);
    // The depth fade is applied on a real step; with step 0 the line just prints, even when it
    // corrected the number.
    if (c.step != 0) want.push_back({kDepthFade, {c.to, 0x42, 0x00123456u, 1}});
    EXPECT_EQ(log, want) << int(c.from) << " " << c.step;
  }
}

// Held bit 3 multiplies the step by 16. 250 + 16 = 266 stops at 256 and 3 - 16 = -13 stops at 0,
// where the curve number would have wrapped.
TEST_F(MenuValueLinesTest, CurveLengthClampsToZeroTo256) {
  struct Case {
    s16 from;
    s32 step;
    u16 held;
    s16 to;
  } cases[] = {{250, 1, 0x0008, 256}, {3, -1, 0x0008, 0}, {100, 1, 0, 101}, {256, 1, 0, 256}, {0, -1, 0, 0}};
  for (const auto& c : cases) {
    poke8(kDepthCurve, 7);
    poke16(kDepthLength, u16(c.from));
    line(kCurveLine, c.step, 0, 1, c.held);
    EXPECT_EQ(s16(peek16(kDepthLength)), c.to) << c.from;
    auto want = hex_and_h(5, u32(c.to), 3, 0xE000);
    want.push_back({kDepthFade, {7, u32(c.to), 0x00123456u, 1}});
    EXPECT_EQ(log, want) << c.from;
  }
  // Another field: nothing printed or changed, the pair still applied.
  poke16(kDepthLength, 0x0033);
  line(kCurveLine, 1, 1, 2);
  EXPECT_EQ(log, (std::vector<tool_call>{{kDepthFade, {7, 0x33, 0x00123456u, 1}}}));
  EXPECT_EQ(peek8(kDepthCurve), 7u);
}

// Power moves by 64 and ambient by 256 on a ring from 0 to 16384, so 16320 goes to 16384 and then
// to 0. Angles move by 256 and wrap in 16 bits. Bit 3 gives 16 steps at once, and step 0 still
// rounds down: 100 becomes 64 for power but 0 for ambient. An angle of 0x8000 is printed
// sign-extended.
TEST_F(MenuValueLinesTest, LightLevelsRunInRingsAndAnglesInSteps) {
  struct Case {
    u32 k, field;
    u16 from;
    s32 step;
    u16 held, to;
    u32 shown;
  } cases[] = {
      {0, kLightPower, 16320, 1, 0, 16384, 0x4000},
      {0, kLightPower, 16384, 1, 0, 0, 0},
      {0, kLightPower, 0, -1, 0, 16384, 0x4000},
      {0, kLightPower, 100, 0, 0, 64, 64},
      {0, kLightPower, 0, 1, 0x0008, 1024, 1024},
      {1, kAmbient, 16384, 1, 0x0008, 0, 0},
      {1, kAmbient, 100, 0, 0, 0, 0},
      {1, kAmbient, 512, -1, 0, 256, 256},
      {2, kLightAngle0, 0xFF00, 1, 0, 0, 0},
      {2, kLightAngle0, 0x1234, 0, 0, 0x1200, 0x1200},
      {3, kLightAngle1, 0x8000, -1, 0, 0x7F00, 0x7F00},
      {3, kLightAngle1, 0x7F00, 1, 0, 0x8000, 0xFFFF8000u},
      {2, kLightAngle0, 0x0100, 1, 0x0008, 0x1100, 0x1100},
  };
  for (const auto& c : cases) {
    poke16(c.field, c.from);
    // The third angle and the axes word start with a marker, since the line must store 0 and 4
    // there whichever field it edits.
    poke16(kLightAngle2, 0x5555);
    poke16(kLightAxes, 0x5555);
    line(kLightLine, c.step, c.k == 1, c.k, c.held);
    EXPECT_EQ(peek16(c.field), c.to) << c.k << " " << c.from;
    EXPECT_EQ(peek16(kLightAngle2), 0u);
    EXPECT_EQ(peek16(kLightAxes), 4u);
    EXPECT_EQ(log, hex_and_h(5, c.shown, 4, c.k == 1 ? 0xD000 : 0xE000)) << c.k << " " << c.from;
  }
  // An unknown field changes no setting and shows 0.
  for (const u32 f : {kLightPower, kAmbient, kLightAngle0, kLightAngle1}) poke16(f, 0x1111);
  line(kLightLine, 1, 0, 4);
  for (const u32 f : {kLightPower, kAmbient, kLightAngle0, kLightAngle1}) EXPECT_EQ(peek16(f), 0x1111u);
  EXPECT_EQ(peek16(kLightAxes), 4u);
  EXPECT_EQ(log, hex_and_h(5, 0, 4, 0xE000));
}

// Models 0 to 127 are skipped: -1 up one lands on 128. The first may not exceed the last, so the
// last follows it, and the partner is redrawn unselected one row below.
TEST_F(MenuValueLinesTest, StepsOnTheFirstModelLinePushTheLastAndRedrawIt) {
  poke32(kFirstModel, u32(-1));
  poke32(kLastModel, u32(-1));
  line(kFirstModelLine, 1, 1, 0);
  EXPECT_EQ(peek32(kFirstModel), 128u);
  EXPECT_EQ(peek32(kLastModel), 128u);
  auto want = hex_and_h(5, 128, 3, 0xD000);
  for (const auto& c : hex_and_h(6, 128, 3, 0xE000)) want.push_back(c);
  EXPECT_EQ(log, want);

  // 128 down one falls into the skipped range: both become -1 and both
  // lines show the text for no model.
  line(kFirstModelLine, -1, 1, 0);
  EXPECT_EQ(s32(peek32(kFirstModel)), -1);
  EXPECT_EQ(s32(peek32(kLastModel)), -1);
  EXPECT_EQ(log,
            (std::vector<tool_call>{{kPrint, {10, 5, kNoModelText, 0xD000}}, {kPrint, {10, 6, kNoModelText, 0xE000}}}));

  // Ten steps of 16: the last is pushed along from the seventh on.
  poke32(kFirstModel, 500);
  poke32(kLastModel, 600);
  for (int i = 0; i < 10; ++i) {
    line(kFirstModelLine, 1, 1, 0, 0x0008);
    // The first is 516 + 16 * i after pass i: 596 at i = 5 leaves the last at 600, 612 at i = 6
    // pushes it.
    EXPECT_EQ(peek32(kLastModel), i < 6 ? 600u : 516u + 16u * u32(i)) << i;
  }
  EXPECT_EQ(peek32(kFirstModel), 660u);
  EXPECT_EQ(peek32(kLastModel), 660u);
}

// Here the first follows the last downwards. In the overflow case 0x7FFFFFF0 + 128 turns negative
// as a signed word, which counts as no model and takes the first to -1 as well. Going up from none
// leaves the first at 0, although the last jumps to 128.
TEST_F(MenuValueLinesTest, StepsOnTheLastModelLinePullTheFirst) {
  struct Case {
    const char* what;
    s32 first, last, step;
    u16 held;
    u32 k;
    s32 want_first, want_last;
  } cases[] = {
      {"bit 11 steps by 128", 200, 300, 1, 0x0800, 1, 200, 428},
      {"bit 3 wins over bit 11", 200, 300, 1, 0x0808, 1, 200, 316},
      {"down below the first pulls it", 300, 300, -1, 0, 1, 299, 299},
      {"down onto 128 stays", 128, 129, -1, 0, 1, 128, 128},
      {"up from none", -1, -1, 1, 0, 0, 0, 128},
      {"a sum past the top wraps to none", 128, 0x7FFFFFF0, 1, 0x0800, 1, -1, -1},
  };
  for (const auto& c : cases) {
    poke32(kFirstModel, u32(c.first));
    poke32(kLastModel, u32(c.last));
    line(kLastModelLine, c.step, 1, c.k, c.held, 6);
    EXPECT_EQ(s32(peek32(kFirstModel)), c.want_first) << c.what;
    EXPECT_EQ(s32(peek32(kLastModel)), c.want_last) << c.what;
  }
  // "Up from none" redrew the first line on the row above as 000H.
  poke32(kFirstModel, u32(-1));
  poke32(kLastModel, u32(-1));
  line(kLastModelLine, 1, 1, 0, 0, 6);
  auto want = hex_and_h(6, 128, 3, 0xD000);
  for (const auto& c : hex_and_h(5, 0, 3, 0xE000)) want.push_back(c);
  EXPECT_EQ(log, want);
}
