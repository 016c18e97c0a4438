// The message panels: the key from the local player's halfword +0x6C, its
// redraw only on a change, the blink periods, the full gauge's corner block,
// and the centre panel on request.
#include "guest/status_display/tests/display_test.h"

using namespace status_display;

namespace {

constexpr u32 kOnRequest = 0x800CD390u, kPerFrame = 0x800CD4E4u;

// The pieces cover columns 8-31 without a gap: edge 8, block 9-16, divider 17, variant 18-19,
// divider 20, block 21-30, mirrored edge 31. A variant takes 2 x 3 = 6 entries, so v = 2 starts at
// 0x353.
std::vector<draw_call> centre(s32 v) {
  return {block_call(9, 10, 0x359, 8, 3),       block_call(18, 10, 0x347 + 6 * v, 2, 3),
          block_call(21, 10, 0x371, 10, 3),     entry_fill_call(17, 10, 0x390, 1, 3),
          entry_fill_call(20, 10, 0x390, 1, 3), block_call(8, 10, 0x391, 1, 3),
          mirror_call(31, 10, 0x391, 1, 3)};
}
const draw_call kBlankCentre = fill_call(8, 10, 0x20, 24, 3);
// The blank and both blocks cover the same 18 x 4 tiles, so drawing one replaces another
// completely.
const draw_call kBlankLower = fill_call(11, 20, 0x20, 18, 4);
const draw_call kBlockA = block_call(11, 20, 0x2B7, 18, 4);
const draw_call kBlockB = block_call(11, 20, 0x2FF, 18, 4);

class PanelsTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    poke32(kScreenMode, 2);
    poke32(player_record::kLocalIndex, 1);
    // The local player is 1; this value in record 0 would give a wrong key if the wrong record
    // were read.
    poke16(player_record::record(0) + PR_COUNTDOWN, 0x1111);
  }
  void frame(s16 h, s16 last) {
    poke16(player_record::record(1) + PR_COUNTDOWN, u16(h));
    poke16(kLowerKey, u16(last));
    drawn.clear();
    ASSERT_TRUE(run(kPerFrame));
  }
};

}  // namespace

TEST_F(PanelsTest, KeyChangesDriveTheDrawing) {
  // Appends to a copy, since the lower panel's call is expected after the centre's seven.
  auto plus = [](std::vector<draw_call> a, draw_call b) {
    a.push_back(b);
    return a;
  };
  // Drawing happens only if the new key differs from last, even with a full gauge, as the final
  // case shows. From 0 up the key is h + 1, so 41 stores 42; -7 stores 1 and -30 stores 0.
  // Selector 5 picks variant 2.
  struct Case {
    s16 h, last, selector, gauge;
    std::vector<draw_call> want;
    s16 key;
  } cases[] = {
      {-30, 0, 0, 0, {}, 0},
      {-30, 5, 0, 0, {kBlankLower}, 0},
      {-7, 0, 0, 0, {kBlockA}, 1},
      {0, 1, 0, 0, {}, 1},
      {41, 0, 0, 0, plus(centre(0), kBlankLower), 42},
      {41, 0, 5, 0, plus(centre(2), kBlankLower), 42},
      {40, 0, 0, 0, {kBlankCentre}, 41},
      {61, 0, -1, 0, {kBlankLower}, 62},
      {60, 0, -1, 0, {kBlankLower}, 61},
      {66, 0, -1, 0, {kBlankLower}, 67},
      {71, 0, -1, 0, {kBlockB}, 72},
      {51, 0, -1, 0, {kBlockB}, 52},
      {50, 0, -1, 0, {kBlankLower}, 51},
      {9, 0, -1, 0x2C00, {kBlankLower, block_call(30, 1, 0x420, 6, 2)}, 10},
      {0, 0, 3, 0x2C00, {kBlankLower, block_call(30, 1, 0x420, 6, 2)}, 1},
      {9, 10, -1, 0x2C00, {}, 10},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kSelector, u16(c.selector));
    poke16(kGauge, u16(c.gauge));
    frame(c.h, c.last);
    EXPECT_EQ(drawn, c.want) << c.h << " " << c.selector;
    EXPECT_EQ(s16(peek16(kLowerKey)), c.key) << c.h;
    TearDown();
  }
}

TEST_F(PanelsTest, OtherScreenModesLeaveEverything) {
  for (u32 mode : {0u, 3u}) {
    poke32(kScreenMode, mode);
    // In mode 2 this call would store a new key, so a key still 0 shows that the routine left
    // early.
    frame(5, 0);
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(peek16(kLowerKey), 0u);
    g::r(g::A0, 1);
    ASSERT_TRUE(run(kOnRequest));
    EXPECT_TRUE(drawn.empty());
  }
}

TEST_F(PanelsTest, CentrePanelOnRequest) {
  // A request of 0 blanks the panel, and so does selector -1. The argument 0x100 has a zero low
  // byte yet still draws, so more than that byte is tested.
  struct Case {
    u32 a0;
    s16 selector;
    std::vector<draw_call> want;
  } cases[] = {{0, 4, {kBlankCentre}}, {1, -1, {kBlankCentre}}, {1, 4, centre(1)}, {0x100, 0, centre(0)}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kSelector, u16(c.selector));
    // S0 is a callee-saved register, so the routine must hand it back unchanged.
    g::r(g::S0, 0x5150);
    g::r(g::A0, c.a0);
    ASSERT_TRUE(run(kOnRequest));
    EXPECT_EQ(drawn, c.want);
    EXPECT_EQ(g::r(g::S0), 0x5150u);
    TearDown();
  }
}
