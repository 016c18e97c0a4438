// The scrolling item menus: the ring window's moves at its edges, the row
// drawing with highlight, hidden labels and values, the actions of both
// variants and the leave answer, the block blank and the viewer openers.
#include "guest/debug_overlay/tests/overlay_test.h"

using namespace debug_overlay;

namespace {

constexpr u32 kTable = 0x80200000u;
constexpr u32 kAction = 0x80300000u, kValue = 0x80300100u;

// Keeps the menu table, the selection, the first shown item and the button words in guest memory,
// so a test sets up a case with pokes, runs a routine and reads the state back from there.
class ItemMenuTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    stub(kAction);
    stub(kValue);
    // Each label is 0x80400000 plus the item's index, so a printed label tells which item a row
    // shows. All items share one action stub, so telling them apart there takes distinct item
    // words. A value routine of 0 means the row shows no value.
    for (u32 i = 0; i < 18; ++i) {
      const u32 it = kTable + kItemSize * i;
      poke32(it + ITEM_LABEL, 0x80400000u + i);
      poke32(it + ITEM_ACTION, kAction);
      poke32(it + ITEM_VALUE, 0);
      poke16(it + ITEM_LABEL_COL, 1);
      poke16(it + ITEM_VALUE_COL, 9);
      poke32(it + ITEM_WORD, 0);
    }
  }
  // Writes the state and both button words before each call, so no case inherits the selection or
  // buttons of the one before. The repeating and the fresh presses go to separate halfwords
  // because variant A treats them differently.
  bool step_a(s32 sel, s32 first, u16 repeat, u16 fresh = 0, s32 rows = 4, s32 count = 18) {
    poke32(kMenuASel, u32(sel));
    poke32(kMenuAFirst, u32(first));
    poke16(kP2Repeat, repeat);
    poke16(kP2New, fresh);
    return call(kMenuAStep, 1, 12, 16, u32(rows), u32(count), kTable);
  }
  s32 sel() { return s32(peek32(kMenuASel)); }
  s32 first() { return s32(peek32(kMenuAFirst)); }
};

}  // namespace

TEST_F(ItemMenuTest, UpAndDownMoveTheSelectionAroundTheRing) {
  // The window scrolls only when the selection leaves it. From selection 3 with items 0 to 3
  // shown, down gives 4 and first 1; from 17 with first 14 it gives 0 and first 15, so the rows
  // hold 15, 16, 17, 0. The ring turns even when all 4 of 4 items fit. With both buttons, up acts
  // before down: 5/5 goes to 4/4, then to 5/4; the other order would end at 5/5.
  struct Case {
    s32 sel, first, rows, count;
    u16 repeat;
    s32 want_sel, want_first;
  } cases[] = {
      {0, 0, 4, 18, BTN_UP, 17, 17}, {3, 0, 4, 18, BTN_DOWN, 4, 1},          {17, 14, 4, 18, BTN_DOWN, 0, 15},
      {3, 0, 4, 4, BTN_DOWN, 0, 1},  {5, 5, 4, 18, BTN_UP | BTN_DOWN, 5, 4}, {2, 0, 4, 18, BTN_UP, 1, 0},
      {2, 0, 4, 18, 0, 2, 0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(step_a(c.sel, c.first, c.repeat, 0, c.rows, c.count));
    EXPECT_EQ(sel(), c.want_sel) << c.sel << "/" << c.first;
    EXPECT_EQ(first(), c.want_first) << c.sel << "/" << c.first;
  }
}

TEST_F(ItemMenuTest, StepBlanksThenDrawsTheRowsWithTheOldSelection) {
  poke32(kTable + kItemSize * 17 + ITEM_WORD, 1);  // hidden outside the pause
  poke32(kTable + kItemSize * 0 + ITEM_VALUE, kValue);
  poke16(kPause, 0);
  ASSERT_TRUE(step_a(17, 17, BTN_DOWN));
  // 16 columns by 4 rows are blanked, from column 1, row 12 to column 16, row 15.
  EXPECT_EQ(count(kPutTile), 64);
  EXPECT_EQ(calls_of(kPutTile)[0].a[0], 1u);
  EXPECT_EQ((std::vector<u32>{calls_of(kPutTile)[63].a[0], calls_of(kPutTile)[63].a[1]}), (std::vector<u32>{16, 15}));
  // The down press takes effect only after drawing: item 17 is still highlighted here, while the
  // stored selection is already 0.
  EXPECT_EQ(args_of(kPrint), (std::vector<std::vector<u32>>{{2, 12, kHiddenLabel, ATTR_SELECTED},
                                                            {2, 13, 0x80400000u, ATTR_LABEL},
                                                            {2, 14, 0x80400001u, ATTR_LABEL},
                                                            {2, 15, 0x80400002u, ATTR_LABEL}}));
  // Item 0 alone has a value routine. It stands on the second row, 13, and its column is the
  // menu's 1 plus the item's 9.
  EXPECT_EQ(count(kValue), 1);
  EXPECT_EQ(calls_of(kValue)[0].a[0], 10u);
  EXPECT_EQ(calls_of(kValue)[0].a[1], 13u);
  EXPECT_EQ(sel(), 0);
  poke16(kPause, 1);
  ASSERT_TRUE(step_a(17, 17, 0));
  EXPECT_EQ(calls_of(kPrint).back().a[2], 0x80400002u);
  // Calls add up over both steps: prints 0 to 3 belong to the first, so index 4 is the top row of
  // the second, item 17.
  EXPECT_EQ(calls_of(kPrint)[4].a[2], 0x80400011u) << "the own label while paused";
}

TEST_F(ItemMenuTest, VariantAActsOnAFreshPressOnly) {
  ASSERT_TRUE(step_a(2, 0, BTN_ACTION));
  EXPECT_EQ(count(kAction), 0);
  ASSERT_TRUE(step_a(2, 0, BTN_DOWN, BTN_ACTION));
  EXPECT_EQ(count(kAction), 1);
}

TEST_F(ItemMenuTest, VariantBCallsBothActionsAndAnswersTheLeaveButton) {
  poke32(kTable + kItemSize * 1 + ITEM_WORD, 0xABCD);
  poke32(kTable + kItemSize * 0 + ITEM_VALUE, kValue);
  poke32(kTable + kItemSize * 0 + ITEM_WORD, 0x55);
  poke32(kMenuBSel, 0);
  poke32(kMenuBFirst, 0);
  poke32(kMenuASel, 7);
  // All buttons are set at once to pin the order: down moves the selection from 0 to 1 first, so
  // both action calls get item 1's word 0xABCD and not item 0's 0x55. Their second argument is 1,
  // then 0. Unlike variant A, this one acts on the repeating halfword.
  poke16(kP2Repeat, BTN_DOWN | BTN_A | BTN_B | BTN_ACTION);
  ASSERT_TRUE(call(kMenuBStep, 1, 11, 16, 3, 7, kTable));
  EXPECT_EQ(g::r(g::V0), 1u);
  ASSERT_EQ(count(kAction), 2);
  EXPECT_EQ(calls_of(kAction)[0].a[0], 0xABCDu);
  EXPECT_EQ(calls_of(kAction)[0].a[1], 1u);
  EXPECT_EQ(calls_of(kAction)[1].a[0], 0xABCDu);
  EXPECT_EQ(calls_of(kAction)[1].a[1], 0u);
  EXPECT_EQ(calls_of(kValue)[0].a[2], 0x55u);
  EXPECT_EQ(peek32(kMenuASel), 7u) << "variant A's state untouched";
  poke16(kP2Repeat, 0);
  ASSERT_TRUE(call(kMenuBStep, 1, 11, 16, 3, 7, kTable));
  EXPECT_EQ(g::r(g::V0), 0u);
}

// Both variants' open: the state reset, the rows drawn from item 0.
TEST_F(ItemMenuTest, OpenResetsTheStateAndHighlightsItemZero) {
  struct variant_case {
    u32 routine, sel_word, first_word;
  };
  for (const variant_case& v :
       {variant_case{kMenuAOpen, kMenuASel, kMenuAFirst}, variant_case{kMenuBOpen, kMenuBSel, kMenuBFirst}}) {
    SetUp();
    // Starts from non-zero state, since a reset that did nothing would pass from 0.
    poke32(v.sel_word, 5);
    poke32(v.first_word, 4);
    ASSERT_TRUE(call(v.routine, 1, 12, 16, 4, 18, kTable)) << std::hex << v.routine;
    EXPECT_EQ(peek32(v.sel_word), 0u) << std::hex << v.routine;
    EXPECT_EQ(peek32(v.first_word), 0u) << std::hex << v.routine;
    EXPECT_EQ(calls_of(kPrint)[0].a[3], u32(ATTR_SELECTED)) << std::hex << v.routine;
    EXPECT_EQ(calls_of(kPrint)[3].a[2], 0x80400003u) << std::hex << v.routine;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
  // GoogleTest runs TearDown once more after the body, so the fixture is set up again after the
  // loop's last one.
  SetUp();
}

TEST_F(ItemMenuTest, BlockBlankWritesWidthByHeightCellsOnly) {
  struct Case {
    s32 w, h;
    // A zero or negative width or height writes no cell. For 3 by 2 from column 4, row 5, the last
    // cell is at column 6, row 6.
    int cells;
  } cases[] = {{3, 2, 6}, {0, 4, 0}, {5, 0, 0}, {-1, 3, 0}, {2, -2, 0}};
  for (const auto& c : cases) {
    SetUp();
    ASSERT_TRUE(call(kBlankBlock, 4, 5, u32(c.w), u32(c.h)));
    EXPECT_EQ(count(kPutTile), c.cells);
    // front() and back() need a non-empty list, so the empty cases stop at the count.
    if (c.cells) {
      EXPECT_EQ(args_of(kPutTile).front(), (std::vector<u32>{4, 5, 0x20, ATTR_TEXT}));
      EXPECT_EQ(args_of(kPutTile).back(), (std::vector<u32>{6, 6, 0x20, ATTR_TEXT}));
    }
    TearDown();
  }
  SetUp();
}

TEST_F(ItemMenuTest, ViewerOpenersSetTheBitBlankAndBuildTheirList) {
  for (auto [opener, builder] : {std::pair{0x800D0A00u, kListKindA}, std::pair{0x800D0A4Cu, kListKindB}}) {
    SetUp();
    // Both list builders are stubbed, so an opener that called the other one would show in the
    // call list. Bit 0x20 is set beforehand to prove that the opener adds 0x1000 without clearing
    // other bits.
    stub(kBlankBlock);
    stub(kListKindA);
    stub(kListKindB);
    poke32(kFlowFlags, 0x20);
    ASSERT_TRUE(run(opener));
    EXPECT_EQ(peek32(kFlowFlags), 0x1020u);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kInfoBlank, kBlankBlock, builder}));
    EXPECT_EQ(args_of(kBlankBlock)[0], (std::vector<u32>{1, 12, 16, 4}));
    TearDown();
  }
  SetUp();
}

// Both variants' redraw: the rows from the first shown item on, around the
// ring past the last item, the selected one highlighted; the state stays.
TEST_F(ItemMenuTest, RedrawShowsTheRowsWithTheCurrentState) {
  struct variant_case {
    u32 routine, sel_word, first_word;
  };
  for (const variant_case& v :
       {variant_case{0x800D0B30u, kMenuASel, kMenuAFirst}, variant_case{0x800D1020u, kMenuBSel, kMenuBFirst}}) {
    SetUp();
    // Three rows from item 16 cross the end of the 18 items: 16, 17, then 0. The highlight follows
    // the item, so it falls on the second row.
    poke32(v.sel_word, 17);
    poke32(v.first_word, 16);
    ASSERT_TRUE(call(v.routine, 1, 12, 3, 18, kTable)) << std::hex << v.routine;
    EXPECT_EQ(args_of(kPrint), (std::vector<std::vector<u32>>{{2, 12, 0x80400010u, u32(ATTR_LABEL)},
                                                              {2, 13, 0x80400011u, u32(ATTR_SELECTED)},
                                                              {2, 14, 0x80400000u, u32(ATTR_LABEL)}}))
        << std::hex << v.routine;
    EXPECT_EQ(peek32(v.sel_word), 17u);
    EXPECT_EQ(peek32(v.first_word), 16u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ItemMenuTest, VariantBOpenResetsItsOwnStateOnly) {
  // The two variants hold different non-zero values, so a reset of the wrong pair of words would
  // fail on either side.
  poke32(kMenuASel, 5);
  poke32(kMenuAFirst, 4);
  poke32(kMenuBSel, 2);
  poke32(kMenuBFirst, 1);
  ASSERT_TRUE(call(kMenuBOpen, 1, 11, 16, 3, 7, kTable));
  EXPECT_EQ(peek32(kMenuBSel), 0u);
  EXPECT_EQ(peek32(kMenuBFirst), 0u);
  EXPECT_EQ(sel(), 5) << "variant A's state untouched";
  EXPECT_EQ(first(), 4);
  EXPECT_EQ(count(kPutTile), 16 * 3);
  ASSERT_EQ(count(kPrint), 3);
  EXPECT_EQ(calls_of(kPrint)[0].a[3], u32(ATTR_SELECTED));
  // The third and last row shows item 2: only 3 of the 7 items are drawn.
  EXPECT_EQ(calls_of(kPrint)[2].a[2], 0x80400002u);
}
