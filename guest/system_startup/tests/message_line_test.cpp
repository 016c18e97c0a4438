// The system layer's message line: the idle and run sequences of its step,
// show, hide, select, place and move, the one-frame animation printer and the
// line of pieces.
#include <gtest/gtest.h>

#include "guest/system_startup/tests/system_test.h"

using namespace system_startup;

namespace {

// Distinct string addresses for every frame of every table.
constexpr u32 idle_text(u32 i) { return 0x80500000u + 0x20 * i; }
constexpr u32 run_text(u32 i) { return 0x80501000u + 0x20 * i; }
constexpr u32 table_text(u32 t, u32 i) { return 0x80502000u + 0x100 * t + 0x20 * i; }

class MessageLineTest : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    for (u32 i = 0; i < 16; ++i) {
      poke32(kMsgIdleFrames + 4 * i, idle_text(i));
      poke32(kMsgRunFrames + 4 * i, run_text(i));
    }
    const u32 tables[] = {kFrameTableA, kFrameTableB, kFrameTableC};
    for (u32 t = 0; t < 3; ++t)
      for (u32 i = 0; i < 8; ++i) poke32(tables[t] + 4 * i, table_text(t, i));
    // Masks that differ per table, so that a wrong mask shows.
    const u32 masks[] = {7, 3, 6, 15};
    for (u32 t = 0; t < 4; ++t) poke32(kFrameTableMasks + 4 * t, masks[t]);
    record(kPrintString);
  }
  void state(s32 tick, u32 shown, u32 drawn, u32 number, s32 col, s32 row, u32 attr, s32 last) {
    poke32(kMsgTick, u32(tick));
    poke32(kMsgShown, shown);
    poke32(kMsgDrawn, drawn);
    poke32(kMsgNumber, number);
    poke32(kMsgColumn, u32(col));
    poke32(kMsgRow, u32(row));
    poke32(kMsgAttribute, attr);
    poke32(kMsgLastFrame, u32(last));
  }
  bool call(u32 routine, u32 a0 = 0, u32 a1 = 0, u32 a2 = 0, u32 a3 = 0) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    g::r(g::A3, a3);
    return run(routine) && g::r(g::SP) == kStackTop;
  }
  // Runs `n` steps; the text printed by each, 0 where it printed nothing.
  std::vector<u32> steps(int n) {
    std::vector<u32> out;
    for (int k = 0; k < n; ++k) {
      recorded.clear();
      EXPECT_TRUE(call(kMsgStep));
      EXPECT_LE(recorded.size(), 1u);
      out.push_back(recorded.empty() ? 0u : recorded[0].a3);
    }
    return out;
  }
  s32 word(u32 a) { return s32(peek32(a)); }
};

TEST_F(MessageLineTest, IdleSequenceChangesEvery4StepsAndSwitchesGroupEvery256) {
  state(0x1234, 7, 1, 5, 0, 0, 0x1111, 0);
  ASSERT_TRUE(call(kMsgReset));
  EXPECT_EQ(word(kMsgLastFrame), 0);  // kept by the reset
  EXPECT_EQ(word(kMsgAttribute), 0x8000);
  ASSERT_TRUE(call(kMsgShow));
  ASSERT_TRUE(call(kMsgSelect, 0));
  ASSERT_TRUE(call(kMsgPlace, 4, 25, 0x8000));
  recorded.clear();

  const std::vector<u32> got = steps(600);
  for (int t = 0; t < 600; ++t) {
    u32 want = 0;
    if (t % 4 == 0) want = idle_text(u32((t / 4) % 8 + ((t / 256) % 2) * 8));
    ASSERT_EQ(got[size_t(t)], want) << "tick " << t;
  }
  // Spot checks of the pattern: frame 0 first (nothing was drawn), frame 1
  // at tick 4, frame 8 at tick 256, frame 0 again at 512.
  EXPECT_EQ(got[0], idle_text(0));
  EXPECT_EQ(got[4], idle_text(1));
  EXPECT_EQ(got[256], idle_text(8));
  EXPECT_EQ(got[512], idle_text(0));
  EXPECT_EQ(word(kMsgTick), 600);
  EXPECT_EQ(word(kMsgDrawn), 1);

  // Printed at the place with its attribute; a place change erases and the
  // next step prints the same frame again.
  recorded.clear();
  ASSERT_TRUE(call(kMsgPlace, 6, 26, 0x8400));
  EXPECT_EQ(strings(), (std::vector<sys_print>{{4, 25, 0x8000, kMsgBlankText}}));
  recorded.clear();
  ASSERT_TRUE(call(kMsgStep));
  EXPECT_EQ(strings(), (std::vector<sys_print>{{6, 26, 0x8400, idle_text(6)}}));
}

TEST_F(MessageLineTest, RunSequencePrintsEveryStepAndHoldsFrame15) {
  state(0, 1, 0, 1, 10, 27, 0x8000, 3);
  const std::vector<u32> got = steps(300);
  for (int t = 0; t < 300; ++t) ASSERT_EQ(got[size_t(t)], run_text(u32(t < 128 ? t / 8 : 15))) << "tick " << t;
  EXPECT_EQ(word(kMsgLastFrame), 3);  // only the idle sequence keeps it
  EXPECT_EQ(word(kMsgTick), 300);
  EXPECT_EQ(strings().back(), (sys_print{10, 27, 0x8000, run_text(15)}));
}

TEST_F(MessageLineTest, HiddenStepsOnlyCountAndShowKeepsTheDrawnFrame) {
  state(41, 0, 1, 0, 5, 27, 0x8000, 0);
  EXPECT_EQ(steps(3), (std::vector<u32>{0, 0, 0}));
  EXPECT_EQ(word(kMsgTick), 44);

  // Shown again: the count restarts at frame 0, which still stands drawn.
  ASSERT_TRUE(call(kMsgShow));
  EXPECT_EQ(word(kMsgTick), 0);
  EXPECT_EQ(steps(5), (std::vector<u32>{0, 0, 0, 0, idle_text(1)}));

  // A shown word other than 1 prints nothing either.
  poke32(kMsgShown, 2);
  poke32(kMsgDrawn, 0);
  EXPECT_EQ(steps(1), (std::vector<u32>{0}));

  // Query.
  for (u32 shown : {0u, 1u, 2u}) {
    poke32(kMsgShown, shown);
    ASSERT_TRUE(call(kMsgQuery));
    EXPECT_EQ(g::r(g::V0), shown);
  }
}

TEST_F(MessageLineTest, SelectRestartsTheCountOnlyForAnotherNumber) {
  struct Case {
    u32 before, number;
    s32 tick_after;
  } cases[] = {{0, 0, 77}, {1, 1, 77}, {0, 1, 0}, {1, 0, 0}, {1, 2, 0}};
  for (const auto& c : cases) {
    state(77, 1, 1, c.before, 4, 25, 0x8000, 2);
    ASSERT_TRUE(call(kMsgSelect, c.number));
    EXPECT_EQ(word(kMsgTick), c.tick_after) << c.before << " -> " << c.number;
    EXPECT_EQ(peek32(kMsgNumber), c.number);
  }
  EXPECT_TRUE(recorded.empty());
}

TEST_F(MessageLineTest, HideErasesOnlyADrawnMessage) {
  state(9, 1, 0, 0, 4, 25, 0x8000, 2);
  ASSERT_TRUE(call(kMsgHide));
  EXPECT_TRUE(recorded.empty());
  EXPECT_EQ(word(kMsgShown), 0);

  state(9, 1, 1, 0, 4, 25, 0x9000, 2);
  ASSERT_TRUE(call(kMsgHide));
  EXPECT_EQ(strings(), (std::vector<sys_print>{{4, 25, 0x9000, kMsgBlankText}}));
  EXPECT_EQ(word(kMsgShown), 0);
  EXPECT_EQ(word(kMsgDrawn), 0);
  EXPECT_EQ(word(kMsgTick), 9);

  // Only a drawn word of exactly 1 counts as a frame standing.
  recorded.clear();
  state(9, 1, 2, 0, 4, 25, 0x9000, 2);
  ASSERT_TRUE(call(kMsgHide));
  EXPECT_TRUE(recorded.empty());
  EXPECT_EQ(word(kMsgShown), 0);
  EXPECT_EQ(word(kMsgDrawn), 2);
}

TEST_F(MessageLineTest, PlaceErasesTheOldPlaceWhenColumnOrRowChange) {
  struct Case {
    s32 col, row;
    u32 attr;
    bool erased;
  } cases[] = {{4, 25, 0xA000, false}, {5, 25, 0xA000, true}, {4, 26, 0x8000, true}, {0, 0, 0, true}};
  for (const auto& c : cases) {
    recorded.clear();
    state(3, 1, 0, 0, 4, 25, 0x8000, 1);  // nothing drawn: the erase happens anyway
    ASSERT_TRUE(call(kMsgPlace, u32(c.col), u32(c.row), c.attr));
    if (c.erased) {
      EXPECT_EQ(strings(), (std::vector<sys_print>{{4, 25, 0x8000, kMsgBlankText}})) << c.col << "," << c.row;
    } else {
      EXPECT_TRUE(recorded.empty());
    }
    EXPECT_EQ(word(kMsgColumn), c.col);
    EXPECT_EQ(word(kMsgRow), c.row);
    EXPECT_EQ(peek32(kMsgAttribute), c.attr);
    EXPECT_EQ(word(kMsgDrawn), 0);
    EXPECT_EQ(word(kMsgTick), 3);
  }
  // The attribute alone changes nothing on the page while a frame stands.
  state(3, 1, 1, 0, 4, 25, 0x8000, 1);
  ASSERT_TRUE(call(kMsgPlace, 4, 25, 0xA000));
  EXPECT_EQ(word(kMsgDrawn), 1);
}

TEST_F(MessageLineTest, MoveIsRefusedOnlyWhenColumnAndRowBothLeaveTheScreen) {
  struct Case {
    s32 col, row, dx, dy;
    bool moved;
    s32 col_after, row_after;
  } cases[] = {
      {4, 25, 0, 0, false, 4, 25},                                  // no change
      {38, 25, 5, 0, true, 40, 25},                                 // column limited to 40
      {4, 25, -10, 0, true, 0, 25},                                 // and to 0
      {4, 25, -5, 0, true, 0, 25},                                  // -1 limited as well
      {4, 25, -4, 0, true, 0, 25},                                  // 0 itself
      {4, 2, 0, -3, true, 4, 0},                                    // the row limited to 0: -1
      {4, 2, 0, -2, true, 4, 0},                                    // and 0 itself
      {4, 12, 0, -15, true, 4, 0},   {4, 29, 40, 5, false, 4, 29},  // both outside
      {4, 2, -10, -5, false, 4, 2},                                 // both negative
      {4, 25, 0, 20, true, 4, 40},                                  // the row's limit is 40 as well
      {39, 29, 1, 1, false, 39, 29},                                // column 40 and row 30: both off the screen
      {39, 10, 1, 5, true, 40, 15},                                 // only the column off the screen
      {4, 29, 0, 5, true, 4, 34},                                   // only the row off the screen
      {5, 27, 1, 0, true, 6, 27},    {20, 10, -25, 25, false, 20, 10},
  };
  for (const auto& c : cases) {
    recorded.clear();
    state(5, 1, 1, 0, c.col, c.row, 0x8800, 1);
    ASSERT_TRUE(call(kMsgMove, u32(c.dx), u32(c.dy)));
    if (c.moved) {
      EXPECT_EQ(strings(), (std::vector<sys_print>{{c.col, c.row, 0x8800, kMsgBlankText}}));
      EXPECT_EQ(word(kMsgDrawn), 0);
    } else {
      EXPECT_TRUE(recorded.empty()) << c.col << "+" << c.dx << ", " << c.row << "+" << c.dy;
      EXPECT_EQ(word(kMsgDrawn), 1);
    }
    EXPECT_EQ(word(kMsgColumn), c.col_after) << c.col << "+" << c.dx;
    EXPECT_EQ(word(kMsgRow), c.row_after) << c.row << "+" << c.dy;
    EXPECT_EQ(peek32(kMsgAttribute), 0x8800u);
  }
}

TEST_F(MessageLineTest, AnimationFramePrintsTheClockedEntryOfItsTable) {
  struct Case {
    u32 table, clock, text;
  } cases[] = {
      {1, 13, table_text(1, 1)},  // mask 3
      {0, 13, table_text(0, 5)},  // mask 7
      {2, 13, table_text(2, 4)},  // mask 6
      {3, 0x2B, run_text(11)},    // mask 15 over the run frames
      {1, 0xFFFFFFFF, table_text(1, 3)},
  };
  for (const auto& c : cases) {
    recorded.clear();
    poke32(kStackTop + 16, c.clock);
    ASSERT_TRUE(call(kAnimFrame, 32, 10, 0x8400, c.table));
    EXPECT_EQ(strings(), (std::vector<sys_print>{{32, 10, 0x8400, c.text}})) << c.table << " " << c.clock;
  }
}

TEST_F(MessageLineTest, LineOfPiecesEndsAfterItsCountOrAtTheScreensEdge) {
  struct Case {
    s32 col, row, pieces;
    u32 dir;
    std::vector<std::pair<s32, s32>> at;
  } cases[] = {
      {35, 25, 10, 0, {{35, 25}, {36, 25}, {37, 25}, {38, 25}, {39, 25}}},
      {4, 0, 5, 3, {{4, 0}}},
      {4, 25, 0, 0, {}},
      {4, 25, -3, 1, {}},
      {10, 27, 5, 1, {{10, 27}, {10, 28}, {10, 29}}},
      {2, 5, 10, 2, {{2, 5}, {1, 5}, {0, 5}}},
      {7, 7, 1, 0, {{7, 7}}},
  };
  for (const auto& c : cases) {
    recorded.clear();
    ASSERT_TRUE(call(kPieceLine, u32(c.col), u32(c.row), u32(c.pieces), c.dir));
    std::vector<sys_print> want;
    for (const auto& p : c.at) want.push_back({p.first, p.second, 0x8000, kLinePieceText});
    EXPECT_EQ(strings(), want) << c.col << "," << c.row << " dir " << c.dir;
  }
  // The progress track of the check screens: 32 pieces, columns 4-35.
  recorded.clear();
  ASSERT_TRUE(call(kPieceLine, 4, 27, 32, 0));
  const auto got = strings();
  ASSERT_EQ(got.size(), 32u);
  EXPECT_EQ(got.front(), (sys_print{4, 27, 0x8000, kLinePieceText}));
  EXPECT_EQ(got.back(), (sys_print{35, 27, 0x8000, kLinePieceText}));
}

}  // namespace
