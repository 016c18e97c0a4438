// The panel strip: the start counts and completes the list, clears the top
// rows and draws the columns the position shows; the per-frame step splits
// the band, blanks the leaving column and draws the entering one.
#include "guest/screen_sequence/tests/sequence_test.h"

namespace {

constexpr u32 kList = 0x80610000u;
constexpr u32 kAttr = 0x0300;
// Character and attribute in one word, as the fill call takes them; kPutTile gets the two as
// separate arguments.
constexpr u32 kBlank = 0x20 + kAttr;

// Lays a strip list out in guest memory and runs the start and the per-frame step on it. The
// position, count and total stay in guest memory between the two, so a frame test has to run the
// start first.
class PanelStripTest : public SequenceTest {
 protected:
  void SetUp() override {
    SequenceTest::SetUp();
    poke32(kTextAttr, kAttr);
    // Covers sixteen entries and eight bytes more. The halfword 0x7777 is positive, so leftover
    // memory cannot pass for an end marker.
    fill(kList, 16 * 4 + 8, 0x77);
  }
  // Each entry is four bytes: a width, then a panel number or a negative code. A negative code is
  // a gap with the given width, and -8 ends the list. For a panel, the start overwrites the width
  // with the one kPanelWidth returns.
  void list(std::vector<std::pair<s16, s16>> entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
      poke16(kList + 4 * u32(i), u16(entries[i].first));
      poke16(kList + 4 * u32(i) + 2, u16(entries[i].second));
    }
  }
  bool start(s32 pos, u32 clear_all = 1) {
    g::r(g::A0, kList);
    g::r(g::A1, u32(pos));
    g::r(g::A2, clear_all);
    return step(kStripStart);
  }
  bool frame(u32 by = 2) {
    g::r(g::A0, by);
    return step(kStripStep);
  }
  std::vector<arg_call> blanks(u32 col) {
    return {{kPutTile, {col, 2, 0x20, kAttr}}, {kPutTile, {col, 3, 0x20, kAttr}}, {kPutTile, {col, 4, 0x20, kAttr}}};
  }
};

}  // namespace

// The panel's 5 is replaced by 7 and the gaps keep 2 and 9, so the total is 7 + 2 + 9 = 18. Code
// -7 still counts as a gap, and the entry at -8 is left out of both count and total.
TEST_F(PanelStripTest, StartCountsTheListAndTakesThePanelWidths) {
  list({{5, 3}, {2, -1}, {9, -7}, {0x55, -8}});
  width = 7;
  g::r(g::S0, 0x5050);
  ASSERT_TRUE(start(0));
  EXPECT_EQ(h(kList), 7);
  EXPECT_EQ(h(kList + 4), 2);
  EXPECT_EQ(peek32(kStripCount), 3u);
  EXPECT_EQ(peek32(kStripTotal), 18u);
  EXPECT_EQ(peek32(kStripList), kList);
  EXPECT_EQ(peek32(kStripPos), 0u);
  EXPECT_EQ(log,
            (std::vector<arg_call>{{kPanelWidth, {3}}, {kFillTile, {0, 0, kBlank, 64, 6}}, {kPanelDraw, {0, 2, 3}}}));
  EXPECT_EQ(g::r(g::S0), 0x5050u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(PanelStripTest, StartOfAnEmptyOrUnendedList) {
  list({{4, -8}});
  // With clear_all 0 the fill is limited to columns 40 to 63.
  ASSERT_TRUE(start(0, 0));
  EXPECT_EQ(peek32(kStripCount), 0u);
  EXPECT_EQ(peek32(kStripTotal), 0u);
  EXPECT_EQ(log, (std::vector<arg_call>{{kFillTile, {40, 0, kBlank, 24, 6}}}));

  // Sixteen entries and no end marker: empty, the widths stay written back.
  std::vector<std::pair<s16, s16>> e(16, {3, -2});
  e[4] = {1, 6};
  list(e);
  width = 11;
  ASSERT_TRUE(start(0));
  EXPECT_EQ(peek32(kStripCount), 0u);
  EXPECT_EQ(peek32(kStripTotal), 0u);
  EXPECT_EQ(h(kList + 16), 11);
  EXPECT_EQ(times(kPanelDraw) + times(kPanelColumns), 0);
}

// Below 0, the drawing limit is (position + 1024) / 16 columns; from 0 on it is 64. At -736 it is
// 18: a first panel of 10 is drawn whole and the second gets 18 - 10 = 8 columns. At -64 it is 60,
// so 30 columns remain after a gap of 30.
TEST_F(PanelStripTest, StartDrawsUpToTheLimitOfThePosition) {
  struct Case {
    s32 pos;
    std::vector<std::pair<s16, s16>> entries;
    s32 panel_width;
    std::vector<arg_call> draws;
  } cases[] = {
      {-736, {{0, 1}, {0, 2}, {0, -8}}, 10, {{kPanelDraw, {0, 2, 1}}, {kPanelColumns, {10, 2, 2, 0, 8}}}},
      {-736, {{0, 1}, {0, -8}}, 18, {{kPanelColumns, {0, 2, 1, 0, 18}}}},  // ends exactly at the limit
      {-672, {{0, 1}, {0, 2}, {0, -8}}, 10, {{kPanelDraw, {0, 2, 1}}, {kPanelDraw, {10, 2, 2}}}},
      {-64, {{30, -1}, {0, 4}, {0, -8}}, 40, {{kPanelColumns, {30, 2, 4, 0, 30}}}},
      {-736, {{20, -3}, {0, 4}, {0, -8}}, 5, {}},  // the gap passes the limit
      {100, {{0, 1}, {0, 2}, {0, -8}}, 40, {{kPanelDraw, {0, 2, 1}}, {kPanelColumns, {40, 2, 2, 0, 24}}}},
      {-16, {{0, 1}, {0, -8}}, 70, {{kPanelColumns, {0, 2, 1, 0, 63}}}},  // the largest limit below 0 is 63
  };
  for (const auto& c : cases) {
    list(c.entries);
    width = c.panel_width;
    ASSERT_TRUE(start(c.pos));
    std::vector<arg_call> draws;
    for (const auto& l : log)
      if (l.addr == kPanelDraw || l.addr == kPanelColumns) draws.push_back(l);
    EXPECT_EQ(draws, c.draws) << c.pos << " " << c.panel_width;
  }
}

// With p = position + 672, the entering column is p / 16 modulo 64 and the leaving one lies 18
// further on, also modulo 64: 42 gives 60, and 62 gives 80 - 64 = 16. The strip offset is p / 16
// modulo the total, here 7 + 2 = 9.
TEST_F(PanelStripTest, FrameSplitsTheBandAndDrawsTheEnteringColumn) {
  list({{5, 3}, {2, -1}, {0, -8}});
  width = 7;
  ASSERT_TRUE(start(0));
  ASSERT_TRUE(frame());
  // p = 672: column 42, strip offset 42 mod 9 = 6, inside panel 3.
  std::vector<arg_call> want = {{kRasterSplit, {93, 0}}};
  for (const auto& b : blanks(60)) want.push_back(b);
  want.push_back({kPanelColumns, {42, 2, 3, 6, 1}});
  EXPECT_EQ(log, want);
  EXPECT_EQ(peek32(kStripPos), 2u);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  struct Case {
    s32 pos;
    s16 pause;
    u32 by;
    u32 leaving;
    std::vector<arg_call> entering;
    s32 after;
  } cases[] = {
      {16 * 7 - 672, 0, 2, 25, blanks(7), 16 * 7 - 670},  // offset 7: the gap
      {16 * 8 - 672, 1, 2, 26, blanks(8), 16 * 8 - 672},  // paused: position held
      {16 * 9 - 672, 0, 5, 27, {{kPanelColumns, {9, 2, 3, 0, 1}}}, 16 * 9 - 667},
      {-700, 0, 2, 16, blanks(62), -698},                                                  // nothing has entered yet
      {65536 - 672 + 16, 0, 2, 19, {{kPanelColumns, {1, 2, 3, 1, 1}}}, 65536 - 670 + 16},  // wraps at 4096 columns
      {-672, 0, 2, 18, {{kPanelColumns, {0, 2, 3, 0, 1}}}, -670},                          // p = 0 is not negative
      // p = 1040: strip offset 65 mod 9 = 2 from the 16 bits, though the
      // entering column is 1.
      {1040 - 672, 0, 2, 19, {{kPanelColumns, {1, 2, 3, 2, 1}}}, 1040 - 670},
  };
  for (const auto& c : cases) {
    poke32(kStripPos, u32(c.pos));
    h(kPause, c.pause);
    ASSERT_TRUE(frame(c.by));
    // The split receives the position from before the advance. A paused frame makes the same calls
    // and merely leaves the position where it was.
    std::vector<arg_call> w = {{kRasterSplit, {93, u32(c.pos)}}};
    for (const auto& b : blanks(c.leaving)) w.push_back(b);
    for (const auto& b : c.entering) w.push_back(b);
    EXPECT_EQ(log, w) << c.pos;
    EXPECT_EQ(s32(peek32(kStripPos)), c.after) << c.pos;
  }
}

// A total of 0 gives no strip offset to look up, so the entering column 42 gets blanks just as the
// leaving column 60 does.
TEST_F(PanelStripTest, AnEmptyStripBlanksEveryEnteringColumn) {
  list({{3, -8}});
  ASSERT_TRUE(start(0));
  ASSERT_TRUE(frame());
  std::vector<arg_call> want = {{kRasterSplit, {93, 0}}};
  for (const auto& b : blanks(60)) want.push_back(b);
  for (const auto& b : blanks(42)) want.push_back(b);
  EXPECT_EQ(log, want);
}
