// Menu tables on the text layer: the full draw, the rectangle clear, the
// cursor update's steps, blinking, redrawn rows and row routines, and the
// blink choice.
#include <gtest/gtest.h>

#include <string>

#include "guest/menus/tests/menu_test.h"
#include "guest/text_layer/tests/tilemap_view.h"

using namespace menus;

namespace {

// The table, labels and row routines get addresses far enough apart that filling one leaves the
// others alone.
constexpr u32 kTable = 0x80480000u;
constexpr u32 kLabels = 0x80490000u;
constexpr u32 kValue = 0x80510000u;  // a value routine
constexpr u32 kValue2 = 0x80510040u;
constexpr u32 kAction = 0x80510100u;  // an action routine
// Differs from a blanked cell, 0xF020, so a cell that was never written can be told from one that
// was cleared.
constexpr u16 kCanary = 0xEEEE;

// Fixture that builds a table in guest memory, runs one menu routine on it and compares either
// tile cells or the logged calls with the expected ones.
class MenuTableTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // An action gets only a0-a3 from the cursor update, whereas a value routine also gets a fifth
    // argument at sp + 16.
    four_args.insert(kAction);
    poke32(kFrameCounter, 1000);
    // A recognisable origin shows whether a routine wrote the word. It also gives phase B: the low
    // bits of 1000 - 0x0BADF00D are 0xB, whose bit 2 is clear.
    poke32(kBlinkOrigin, 0x0BADF00Du);
  }
  // Row i: label "Ri" at column 2 + i % 3, attributes 0xE000 / 0xD000 /
  // 0xC000, value routine at column 12 with argument 0x700 + i, an action
  // routine on every third row.
  void rows(s32 n, bool values = true) {
    for (s32 i = 0; i < n; ++i) {
      const u32 e = row(kTable, i);
      const std::string t = "R" + std::to_string(i);
      poke_str(kLabels + 16u * u32(i), t.c_str());
      poke16(e + ROW_LABEL_COLUMN, u16(2 + i % 3));
      poke16(e + ROW_NORMAL, 0xE000);
      poke16(e + ROW_BLINK_A, 0xD000);
      poke16(e + ROW_BLINK_B, 0xC000);
      poke32(e + ROW_LABEL, kLabels + 16u * u32(i));
      poke32(e + ROW_ACTION, i % 3 == 0 ? kAction : 0);
      poke16(e + ROW_VALUE_COLUMN, 12);
      // Fills the halfword between the value column and the value routine, so reading the column
      // as a whole word would give a wrong position.
      poke16(e + 18, 0x5555);
      poke32(e + ROW_VALUE, values ? kValue : 0);
      poke32(e + ROW_VALUE_ARG, 0x700u + u32(i));
    }
    record(kValue);
    record(kAction);
  }
  void canary_page() {
    for (s32 r = 0; r < 32; ++r)
      for (s32 c = 0; c < 64; ++c) poke16(text_layer::cell(c, r), kCanary);
  }
  u16 cell(s32 c, s32 r) { return peek16(text_layer::cell(c, r)); }
  // Leaves kPrint and kPutTile unrecorded unless a test records them itself, so the result can be
  // read from the cells.
  bool full_draw(s32 x, s32 y, s32 w, s32 n) {
    args(u32(x), u32(y), u32(w), u32(n), {kTable});
    return run(kFullDraw);
  }
  // The cursor update takes nothing from a2, hence the arbitrary 0x77; the row count is in a3 and
  // the rest follows on the stack.
  bool update(s32 x, s32 y, s32 n, s32 step, u32 activate = 0, s32 value_step = 0) {
    args(u32(x), u32(y), 0x77, u32(n), {kTable, u32(step), activate, u32(value_step)});
    return run(kCursorUpdate);
  }
  s32 cursor() { return s32(peek32(kCursor)); }
  // Attributes are loaded as signed halfwords, so 0xE000 reaches the print as 0xFFFFE000 and the
  // expected call must be sign-extended too.
  menu_call print(s32 i, s32 x, s32 y, u16 attr) {
    return c4(kPrint, u32(x + 2 + i % 3), u32(y + i), kLabels + 16u * u32(i), sx(attr));
  }
  menu_call value(s32 i, s32 x, s32 y, u32 step, u32 on) {
    return {kValue, u32(x + 12), u32(y + i), step, on, 0x700u + u32(i)};
  }
};

TEST_F(MenuTableTest, FullDrawBlanksLabelsAndValuesEveryRowAndPutsTheCursorOnRowZero) {
  rows(3);
  poke32(row(kTable, 1) + ROW_VALUE, 0);  // a row without a value routine
  // Starts away from 0 so that the reset at the end of the draw is visible.
  poke32(kCursor, 9);
  canary_page();
  ASSERT_TRUE(full_draw(1, 4, 20, 3));
  for (s32 i = 0; i < 3; ++i) {
    const s32 r = 4 + i, label = 3 + i % 3;
    for (s32 c = 1; c <= 20; ++c) {
      // The two label characters overwrite blanks; with base 1, row 2 has its label at columns 5
      // and 6.
      if (c == label || c == label + 1) continue;
      EXPECT_EQ(cell(c, r), 0xF020u) << c << " " << r;
    }
    EXPECT_EQ(cells_text(label, r, 2, 0xE000), "R" + std::to_string(i));
    EXPECT_EQ(cell(0, r), kCanary);
    EXPECT_EQ(cell(21, r), kCanary);
  }
  EXPECT_EQ(cell(1, 3), kCanary);
  EXPECT_EQ(cell(1, 7), kCanary);
  // Row 1 has a null value routine and is skipped, while the others get step 0 and the off-cursor
  // flag.
  EXPECT_EQ(logged(), (std::vector<menu_call>{value(0, 1, 4, 0, 0), value(2, 1, 4, 0, 0)}));
  EXPECT_EQ(cursor(), 0);
  EXPECT_EQ(peek32(kBlinkOrigin), 0x0BADF00Du);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(MenuTableTest, FullDrawWithoutRowsOrWidth) {
  struct Case {
    s32 width, count;
    // A count of zero or less draws nothing but still resets the cursor; a width of zero or less
    // skips only the blanking, so labels and values still appear.
    bool drawn;
  } cases[] = {{20, 0, false}, {20, -3, false}, {0, 2, true}, {-1, 2, true}};
  for (const auto& c : cases) {
    SetUp();
    rows(2);
    poke32(kCursor, 5);
    canary_page();
    ASSERT_TRUE(full_draw(1, 1, c.width, c.count));
    EXPECT_EQ(cursor(), 0);
    EXPECT_EQ(cell(1, 1), kCanary);  // never blanked
    EXPECT_EQ(cells_text(3, 1, 2, 0xE000) == "R0", c.drawn);
    EXPECT_EQ(log.size(), c.drawn ? 2u : 0u);
    TearDown();
  }
}

TEST_F(MenuTableTest, RectangleClearBlanksExactlyItsCells) {
  struct Case {
    s32 x, y, w, h, cells;
  } cases[] = {{1, 1, 20, 14, 280}, {5, 2, 1, 1, 1}, {1, 1, 0, 14, 0}, {1, 1, 20, 0, 0}, {1, 1, -3, 4, 0}};
  for (const auto& c : cases) {
    SetUp();
    canary_page();
    args(u32(c.x), u32(c.y), u32(c.w), u32(c.h));
    ASSERT_TRUE(run(kClearRect));
    int blank = 0;
    for (s32 r = 0; r < 32; ++r)
      for (s32 col = 0; col < 64; ++col) {
        const bool inside = col >= c.x && col < c.x + c.w && r >= c.y && r < c.y + c.h;
        EXPECT_EQ(cell(col, r), inside ? 0xF020u : kCanary) << col << " " << r;
        blank += inside;
      }
    EXPECT_EQ(blank, c.cells);
    TearDown();
  }
}

TEST_F(MenuTableTest, CursorStepsWrapToTheEndsNeverModuloTheRows) {
  struct Case {
    s32 rows, old, step, cursor;
  } cases[] =
      {
          {14, 13, 1, 0},  {14, 0, -1, 13}, {14, 12, 2, 0}, {14, 13, 2, 0}, {14, 0, -2, 13},
          {14, 1, -2, 13}, {14, 5, 1, 6},   {14, 5, 0, 5},  {14, 3, 30, 0}, {0, 0, 0, 0},
          {0, 0, -1, -1},  {14, 12, 1, 13}, {14, 1, -1, 0},  // onto the last row and onto row 0: no wrap
      };
  for (const auto& c : cases) {
    // Restores the marker in the blink origin, which an earlier case may have replaced with the
    // frame counter.
    SetUp();
    rows(14);
    record(kPrint);
    poke32(kCursor, u32(c.old));
    ASSERT_TRUE(update(1, 1, c.rows, c.step));
    EXPECT_EQ(cursor(), c.cursor) << c.old << " " << c.step;
    // The blink restarts when the cursor after wrapping differs from the old one; a zero step
    // leaves the origin as it was.
    EXPECT_EQ(peek32(kBlinkOrigin), c.cursor != c.old ? 1000u : 0x0BADF00Du) << c.old << " " << c.step;
    if (c.rows == 0) {
      EXPECT_TRUE(log.empty());
    }
    TearDown();
  }
}

TEST_F(MenuTableTest, AMoveDrawsTheRowLeftAndTheNewCursorRowOnly) {
  rows(14);
  record(kPrint);
  poke32(kCursor, 4);
  // The value step of -3 must reach only the new cursor row; the row left is redrawn with step 0.
  ASSERT_TRUE(update(1, 1, 14, 1, 0, -3));
  // Rows in table order: the row left (4), then the cursor row (5), which
  // shows blink attribute B right after the move.
  EXPECT_EQ(logged(), (std::vector<menu_call>{print(4, 1, 1, 0xE000), value(4, 1, 1, 0, 0), print(5, 1, 1, 0xC000),
                                              value(5, 1, 1, u32(-3), 1)}));
  // Without a move only the cursor row.
  log.clear();
  ASSERT_TRUE(update(1, 1, 14, 0, 0, 2));
  EXPECT_EQ(logged(), (std::vector<menu_call>{print(5, 1, 1, 0xC000), value(5, 1, 1, 2, 1)}));
  // A move back up: the cursor row comes first.
  log.clear();
  ASSERT_TRUE(update(1, 1, 14, -1));
  EXPECT_EQ(logged(), (std::vector<menu_call>{print(4, 1, 1, 0xC000), value(4, 1, 1, 0, 1), print(5, 1, 1, 0xE000),
                                              value(5, 1, 1, 0, 0)}));
}

TEST_F(MenuTableTest, TheCursorLabelBlinksEveryFourFramesFromTheLastMove) {
  // Without value routines each update logs just the cursor row's print, so the attribute is
  // always in the first entry.
  rows(3, false);
  record(kPrint);
  poke32(kCursor, 1);
  poke32(kBlinkOrigin, 0xFFFFFFFEu);  // the difference is taken modulo 2^32
  for (u32 t = 0; t < 12; ++t) {
    log.clear();
    poke32(kFrameCounter, 0xFFFFFFFEu + t);
    ASSERT_TRUE(update(1, 1, 3, 0));
    ASSERT_EQ(log.size(), 1u);
    // The zero step keeps the origin, so the elapsed time is t: frames 0-3 show B, 4-7 show A and
    // 8-11 show B again.
    EXPECT_EQ(log[0].a3, sx((t & 4) ? 0xD000 : 0xC000)) << t;
  }
}

TEST_F(MenuTableTest, ActivateRunsTheActionBeforeTheValueRoutine) {
  rows(4);
  record(kPrint);
  poke32(kBlinkOrigin, 1000);
  // Row 3 has its label at offset 2 + 3 % 3 = 2, so with base 1 the action gets column 3 and row
  // 4.
  const menu_call action = c4(kAction, 1 + 2, 1 + 3, 0, 0);
  struct Case {
    s32 cursor;
    u32 activate;
    bool action;
  } cases[] = {{3, 1, true}, {3, 0x100, true}, {3, 0, false}, {1, 1, false}};
  for (const auto& c : cases) {
    log.clear();
    poke32(kCursor, u32(c.cursor));
    ASSERT_TRUE(update(1, 1, 4, 0, c.activate, 1));
    auto got = logged();
    std::vector<menu_call> want{print(c.cursor, 1, 1, 0xC000)};
    if (c.action) want.push_back(action);
    want.push_back(value(c.cursor, 1, 1, 1, 1));
    ASSERT_EQ(got.size(), want.size());
    if (c.action) {
      // a2 and a3 of the action are whatever the print left.
      got[1].a2 = got[1].a3 = 0;
    }
    EXPECT_EQ(got, want) << c.cursor << " " << c.activate;
  }
}

TEST_F(MenuTableTest, TheCursorWordIsReadAgainForEveryRow) {
  rows(4);
  record(kPrint);
  poke32(row(kTable, 0) + ROW_VALUE, kValue2);
  // Row 0's value routine moves the cursor in the middle of the pass. Row 1 is then neither the
  // cursor nor the old row and stays undrawn, while row 2 is drawn as the cursor row.
  record(kValue2, [this] { poke32(kCursor, 2); });
  poke32(kCursor, 0);
  poke32(kBlinkOrigin, 1000);
  ASSERT_TRUE(update(1, 1, 4, 0));
  const auto got = logged();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], print(0, 1, 1, 0xC000));
  EXPECT_EQ(got[1].addr, kValue2);
  EXPECT_EQ(got[2], print(2, 1, 1, 0xC000));
  EXPECT_EQ(got[3], value(2, 1, 1, 0, 1));
}

TEST_F(MenuTableTest, TheFirstUpdateAfterAFullDrawShowsRowZeroWithoutAMove) {
  rows(3);
  ASSERT_TRUE(full_draw(1, 1, 20, 3));
  log.clear();
  record(kPrint);
  ASSERT_TRUE(update(1, 1, 3, 0));
  EXPECT_EQ(logged(), (std::vector<menu_call>{print(0, 1, 1, 0xC000), value(0, 1, 1, 0, 1)}));
  // Row 0 was already the cursor, so the update sees no move and the blink keeps its earlier
  // origin.
  EXPECT_EQ(peek32(kBlinkOrigin), 0x0BADF00Du);
}

TEST_F(MenuTableTest, BlinkChoiceFollowsTheLabelsPhase) {
  struct Case {
    // A counter behind its origin still works: 0 - 4 wraps to 0xFFFFFFFC, where bit 2 is set, so
    // a1 is chosen.
    u32 counter, origin, result;
  } cases[] = {{1000, 1000, 0x11}, {1003, 1000, 0x11},     {1004, 1000, 0x22}, {1007, 1000, 0x22},
               {1008, 1000, 0x11}, {2, 0xFFFFFFFEu, 0x22}, {0, 4, 0x22}};
  for (const auto& c : cases) {
    poke32(kFrameCounter, c.counter);
    poke32(kBlinkOrigin, c.origin);
    args(0x11, 0x22, 0, 0);
    ASSERT_TRUE(run(kBlinkChoice));
    EXPECT_EQ(g::r(g::V0), c.result) << c.counter << " " << c.origin;
  }
}

using MenuTableDeathTest = MenuTableTest;

TEST_F(MenuTableDeathTest, ARowRoutineThatIsNoCodeEndsAtTheTrap) {
  rows(1);
  // Non-zero, so it passes the test for a missing value routine and the call is really attempted.
  poke32(row(kTable, 0) + ROW_VALUE, 0x00000100u);
  EXPECT_EXIT(full_draw(1, 1, 0, 1), testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] f0 at 0x[0-9A-F]+ -> 0x00000100: jump to an address that is no known instruction");
}

}  // namespace
