// The adjustment screen: the page print (labels, values, selector names, the
// selected row, the page-1 view angle in decimal, top and bottom lines), the
// frame's service calls from the values, and each button of the input table
// with its wrap-arounds, floors and digit limits.
#include <gtest/gtest.h>

#include "guest/model_tools/tests/tool_test.h"

using namespace model_tools;

namespace {

constexpr u32 kPrintPage = 0x80028188u;
constexpr u32 kFrame = 0x80028468u;
// Index 0 or 1 is the page. Sixteen 28-byte items take 0x1C0 bytes and sixteen 8-byte values take
// 0x80, so neither page's rows reach the next table.
constexpr u32 kItems[2] = {0x80500000u, 0x80500400u};
constexpr u32 kValues[2] = {0x80510000u, 0x80510100u};
constexpr u32 kAction = 0x80123450u;

// Builds both pages in guest memory and replaces the service routines with recorders, so a test
// pokes the state, runs guest code and compares the logged calls.
class AdjustmentScreenTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    page(0, 9);
    page(1, 13);
    poke32(kAdjSelectorNames + 8, 0x80530000u);
    poke32(kAdjSelectorNames + 12, 0x80530100u);
    for (const u32 a :
         {kPrint, kClearPage, kViewRotation, kSetViewOrigin, kBackdrop, kLightColour, kRotationSelect, kAction})
      record(a);
    // The second argument is the number of words logged beyond the first four: kPrintHex has five
    // arguments, kProjection six and kModelDrawRegs nine. A wrong count makes the exact
    // comparisons of argument lists fail.
    record(kPrintHex, 1);
    record(kPrintDec, 1);
    record(kProjection, 2);
    record(kLightSetup, 2);
    record(kModelDraw, 3);
    record(kModelDrawRegs, 5);
  }
  // Writes one 12-byte descriptor (item table, value table, halfword row count) and then the rows
  // behind it. All sixteen rows are filled whatever the count, so a test can call this again with
  // another count. Doing so also resets every item and value of the page, so any pokes must come
  // after it.
  void page(u32 p, s32 count) {
    poke32(kDescriptorB + 12 * p, kItems[p]);
    poke32(kDescriptorB + 12 * p + 4, kValues[p]);
    poke16(kDescriptorB + 12 * p + 8, u16(count));
    for (u32 k = 0; k < 16; ++k) {
      const u32 it = item(p, k);
      poke32(it + ITEM_LABEL, label(p, k));
      poke32(it + ITEM_ACTION, 0);
      poke32(it + ITEM_DEFAULT, 0x100 + k);
      poke32(it + ITEM_DEFAULT_STEP, 0x10);
      poke32(it + ITEM_MAX, 0xFFFF);
      poke16(it + ITEM_DIGITS, 4);
      poke16(it + ITEM_FLAGS, 0);
      poke16(it + ITEM_X, u16(30 + k));
      poke16(it + ITEM_Y, u16(2 + k));
      // Row and page are both readable in the seed: page 1 row 3 holds 0x31. The word after it is
      // the row's step.
      poke32(value(p, k), 0x10 * k + p);
      poke32(value(p, k) + 4, 1);
    }
  }
  static u32 item(u32 p, u32 k) { return kItems[p] + 28 * k; }
  static u32 value(u32 p, u32 k) { return kValues[p] + 8 * k; }
  // Labels are only addresses to compare. Sixteen rows of 0x10 bytes fill 0x100 exactly, so page 1
  // starts where page 0 ends and no two rows share a label.
  static u32 label(u32 p, u32 k) { return 0x80520000u + 0x100 * p + 0x10 * k; }
  // The cursor is the pair of page and row. A display of 0 means that the page is printed.
  void screen(u32 p, u32 row, u32 display = 0) {
    poke32(kToolState2, p);
    poke32(kToolState0, row);
    poke32(kToolState1, display);
  }
  void inputs(u16 auto_repeat, u16 newly, u16 held = 0) {
    poke16(kAutoRepeat, auto_repeat);
    poke16(kP1New, newly);
    poke16(kHeld, held);
  }
  // Clears the log first, so each check sees the calls of this frame alone. The poked inputs stay
  // in place, and a second call sees the same buttons as newly pressed.
  bool frame() {
    log.clear();
    return run(kFrame);
  }
};

}  // namespace

TEST_F(AdjustmentScreenTest, PageZeroPrintsEveryRowFromTheLast) {
  screen(0, 2);
  poke16(item(0, 3) + ITEM_FLAGS, 2);  // label only
  poke16(item(0, 1) + ITEM_DIGITS, 2);
  poke32(value(0, 7), 2);           // selector: name 2
  poke32(value(0, 2) + 4, 0x1000);  // the selected row's step
  ASSERT_TRUE(run(kPrintPage));
  std::vector<tool_call> want;
  // The count is unsigned, so stepping below 0 wraps to a huge number and fails k <= 8. That ends
  // the loop after row 0.
  for (u32 k = 8; k <= 8; --k) {
    const u32 x = 30 + k, y = 2 + k, a = k == 2 ? 0xD000 : 0xE000;
    if (k == 3) {
      want.push_back({kPrint, {x, y, label(0, k), 0xE000}});
      continue;
    }
    want.push_back({kPrint, {x, y, label(0, k), 0xF000}});
    if (k == 7) {
      want.push_back({kPrint, {x - 3, y, 0x80530000u, a}});
      continue;
    }
    const u32 w = k == 1 ? 2 : 4;
    // The digits end just left of the separator, which stands just left of the label. Row 2 has x
    // = 32 and w = 4, so its value fills columns 27 to 30 and the separator is at 31.
    want.push_back({kPrintHex, {x - w - 1, y, 0x10 * k, w, a}});
    want.push_back({kPrint, {x - 1, y, kAdjSeparator, a}});
  }
  want.push_back({kPrint, {34, 1, kAdjTopLine, 0xF000}});
  // The selected row's step is repeated on the top line in six digits, columns 27 to 32, with its
  // separator at 33.
  want.push_back({kPrintHex, {27, 1, 0x1000, 6, 0xB000}});
  want.push_back({kPrint, {33, 1, kAdjSeparator, 0xB000}});
  want.push_back({kPrint, {1, 28, kAdjBottom1, 0xF000}});
  want.push_back({kPrint, {1, 29, kAdjBottom2, 0xF000}});
  EXPECT_EQ(log, want);
  // The routine must give back all the stack it took.
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Page 1: its selector is row 6; the view angle P1.0 / 32 rounds toward zero
// and stands left of item 0's value.
TEST_F(AdjustmentScreenTest, PageOneShowsItsSelectorAndTheViewAngleInDecimal) {
  // With seven rows, selector row 6 is the last and so is printed first: log[0] is its label and
  // log[1] its name.
  page(1, 7);
  poke16(item(1, 0) + ITEM_DIGITS, 3);
  poke32(value(1, 6), 3);
  // The negative cases tell division from an arithmetic shift: -33 / 32 gives -1 and -31 / 32
  // gives 0, where a shift by 5 would give -2 and -1.
  struct Case {
    s32 angle, shown;
  } cases[] = {{-33, -1}, {-32, -1}, {-31, 0}, {64, 2}, {95, 2}};
  for (const auto& c : cases) {
    screen(1, 0);
    poke32(value(1, 0), u32(c.angle));
    log.clear();
    ASSERT_TRUE(run(kPrintPage));
    const auto names = std::vector<tool_call>{log.begin() + 1, log.begin() + 2};
    EXPECT_EQ(names[0], (tool_call{kPrint, {36 - 3, 8, 0x80530100u, 0xE000}}));
    const auto dec = calls_of(kPrintDec);
    ASSERT_EQ(dec.size(), 1u);
    EXPECT_EQ(dec[0], (tool_call{kPrintDec, {30 - 3 - 5, 2, neg(c.shown), 3, 0xE000}})) << c.angle;
    // The prefix comes right before it.
    size_t at = 0;
    while (log[at].addr != kPrintDec) ++at;
    EXPECT_EQ(log[at - 1], (tool_call{kPrint, {30 - 3 - 6, 2, kAdjPagePrefix, 0xE000}}));
  }
}

TEST_F(AdjustmentScreenTest, AFrameMakesItsServiceCallsFromTheValues) {
  // Row 1 keeps the cursor off page 0 row 0, whose value has a floor.
  screen(0, 1);
  inputs(0, 0);
  poke32(value(1, 0), 0x00012345u);  // halfword 0x2345
  poke32(value(1, 1), 0x0000FFF0u);  // halfword -16
  for (u32 k = 2; k <= 6; ++k) poke32(value(1, k), 0x100 * k);
  // The high byte 0xAB must not show up in the packed colours. Rows 7 to 9 make 0x070809 for the
  // light and rows 10 to 12 make 0x0A0B0C for the backdrop.
  for (u32 k = 7; k <= 12; ++k) poke32(value(1, k), 0xAB00 + k);  // low bytes k
  poke32(value(0, 0), 0xFFFF8123u);
  poke32(value(0, 1), 0x11111111u);
  poke32(value(0, 4), 0x00018000u);
  poke32(value(0, 7), 0x00050002u);
  ASSERT_TRUE(frame());
  EXPECT_EQ(log[0], (tool_call{kProjection, {0x2345, 320, 240, 0, 0, 0}}));
  EXPECT_EQ(log[1], (tool_call{kViewRotation, {0, 0, 0, 0}}));
  EXPECT_EQ(log[2].addr, kSetViewOrigin);
  EXPECT_EQ(log[2].args[0], 0u);
  EXPECT_EQ(log[2].args[1], 0u);
  EXPECT_EQ(log[2].args[2], 0u);
  EXPECT_EQ(log[3].addr, kBackdrop);
  EXPECT_EQ(log[3].args[0], 0x0A0B0Cu);
  EXPECT_EQ(calls_of(kLightColour)[0].args[0], 0x070809u);
  // Row 1 arrives sign-extended from its halfword, and row 2 comes last, after rows 3 to 6.
  EXPECT_EQ(calls_of(kLightSetup)[0].args, (std::vector<u32>{0xFFFFFFF0u, 0x300, 0x400, 0x500, 0x600, 0x200}));
  EXPECT_EQ(calls_of(kRotationSelect)[0].args[0], 0x00050002u);
  // Row 4 is cut to its low halfword and sign-extended, so 0x00018000 arrives as 0xFFFF8000, while
  // rows 0 and 1 arrive as whole words.
  EXPECT_EQ(calls_of(kModelDraw)[0].args,
            (std::vector<u32>{0xFFFF8123u, 0x11111111u, 0x20, 0x30, 0xFFFF8000u, 0x50, 0x60}));
  EXPECT_TRUE(calls_of(kModelDrawRegs).empty());
  // The page print lies between the backdrop and the colour.
  std::vector<u32> order;
  // Hex prints are skipped and repeats in a row collapse, so the whole page print counts as one
  // kPrint entry.
  for (const u32 a : routines())
    if (a != kPrintHex && (order.empty() || order.back() != a)) order.push_back(a);
  EXPECT_EQ(order, (std::vector<u32>{kProjection, kViewRotation, kSetViewOrigin, kBackdrop, kPrint, kLightColour,
                                     kLightSetup, kRotationSelect, kModelDraw}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(AdjustmentScreenTest, TheDisplaySwitchAndHeldBit400ChooseThePrintAndTheDraw) {
  screen(0, 1, 1);
  inputs(0, 0, 0x400);
  ASSERT_TRUE(frame());
  EXPECT_TRUE(calls_of(kPrint).empty());
  EXPECT_TRUE(calls_of(kModelDraw).empty());
  ASSERT_EQ(calls_of(kModelDrawRegs).size(), 1u);
  EXPECT_EQ(calls_of(kModelDrawRegs)[0].args, (std::vector<u32>{0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 15, 0x060E}));
}

// One frame per case: the page and row before, the inputs, and what the
// page, row, value and step of the item under the cursor become.
TEST_F(AdjustmentScreenTest, ButtonsStepRowsValuesAndDigits) {
  // v, step, max, w and flags describe the item under the cursor after any row step, since that is
  // the item the rest of the frame works on.
  struct Case {
    const char* what;
    u32 page, row;
    s32 v, step, max;
    s16 w;
    u16 flags, autorep, newly;
    u32 want_page, want_row;
    s32 want_v, want_step;
  } cases[] = {
      {"previous from row 0", 0, 0, 200, 1, 0xFFFF, 4, 0, 0x80, 0, 0, 8, 200, 1},
      {"next from the last row", 1, 12, 0xC1, 1, 0xFFFF, 4, 0, 0x40, 0, 1, 0, 0xC1, 1},
      {"next row", 1, 3, 0x41, 1, 0xFFFF, 4, 0, 0x40, 0, 1, 4, 0x41, 1},
      {"increase wraps", 1, 2, 0xFE, 0x10, 0xFF, 2, 0, 0x20, 0, 1, 2, 0x0E, 0x10},
      {"decrease wraps", 1, 2, 0x05, 0x10, 0xFF, 2, 0, 0x10, 0, 1, 2, 0xF5, 0x10},
      {"increase onto the maximum", 1, 2, 0xEF, 0x10, 0xFF, 2, 0, 0x20, 0, 1, 2, 0xFF, 0x10},
      {"increase one past the maximum", 1, 2, 0xF0, 0x10, 0xFF, 2, 0, 0x20, 0, 1, 2, 0x00, 0x10},
      {"decrease onto 0", 1, 2, 0x10, 0x10, 0xFF, 2, 0, 0x10, 0, 1, 2, 0x00, 0x10},
      {"decrease to -1", 1, 2, 0x0F, 0x10, 0xFF, 2, 0, 0x10, 0, 1, 2, 0xFF, 0x10},
      {"both cancel", 1, 2, 0x05, 0x10, 0xFF, 2, 0, 0x30, 0, 1, 2, 0x05, 0x10},
      {"floor on page 0 row 0", 0, 0, 5, 1, 0xFFFF, 4, 0, 0, 0, 0, 0, 128, 1},
      {"floor after the row step", 0, 1, 5, 1, 0xFFFF, 4, 0, 0x80, 0, 0, 0, 128, 1},
      {"no floor on row 1", 0, 1, 5, 1, 0xFFFF, 4, 0, 0, 0, 0, 1, 5, 1},
      {"no floor on page 1", 1, 0, 5, 1, 0xFFFF, 4, 0, 0, 0, 1, 0, 5, 1},
      {"digit left", 1, 2, 0, 1, 0xFF, 2, 0, 0x02, 0, 1, 2, 0, 0x10},
      {"digit left at the last digit", 1, 2, 0, 0x10, 0xFF, 2, 0, 0x02, 0, 1, 2, 0, 0x10},
      {"digit left with w = 0 (shift 28)", 1, 2, 0, 0x1000000, 0xFF, 0, 0, 0x02, 0, 1, 2, 0, 0x10000000},
      {"digit left with w = 9 (shift 0)", 1, 2, 0, 1, 0xFF, 9, 0, 0x02, 0, 1, 2, 0, 1},
      {"digit right", 1, 2, 0, 0x10, 0xFF, 2, 0, 0x01, 0, 1, 2, 0, 1},
      {"digit right at 1", 1, 2, 0, 1, 0xFF, 2, 0, 0x01, 0, 1, 2, 0, 1},
      {"digit right at 2", 1, 2, 0, 2, 0xFF, 2, 0, 0x01, 0, 1, 2, 0, 0},
      {"fixed step", 1, 2, 0, 0x10, 0xFF, 2, 1, 0x03, 0, 1, 2, 0, 0x10},
      {"defaults", 1, 2, 77, 0x100, 0xFF, 2, 0, 0, 0x800, 1, 2, 0x102, 0x10},
  };
  for (const auto& c : cases) {
    // Restores the seeded pages, so no case inherits values, steps or limits changed by an earlier
    // one.
    SetUp();
    screen(c.page, c.row);
    const u32 r = c.want_row;
    // Values wrap modulo max + 1: 0xFE + 0x10 = 0x10E becomes 0x0E with a maximum of 0xFF, and
    // 0x05 - 0x10 becomes 0xF5.
    poke32(value(c.want_page, r), u32(c.v));
    // A digit move shifts the step by four bits. The leftmost step is 1 shifted by 4 * (w - 1),
    // taken modulo 32: w = 2 gives 0x10, w = 0 gives shift 28 and w = 9 gives shift 0. Moving
    // right keeps a step of 1, but 2 becomes 0.
    poke32(value(c.want_page, r) + 4, u32(c.step));
    poke32(item(c.want_page, r) + ITEM_MAX, u32(c.max));
    poke16(item(c.want_page, r) + ITEM_DIGITS, u16(c.w));
    poke16(item(c.want_page, r) + ITEM_FLAGS, c.flags);
    inputs(c.autorep, c.newly);
    ASSERT_TRUE(frame()) << c.what;
    EXPECT_EQ(peek32(kToolState2), c.want_page) << c.what;
    EXPECT_EQ(peek32(kToolState0), c.want_row) << c.what;
    // The defaults case expects 0x102, the seeded default of row 2, although the maximum is 0xFF:
    // restoring a default does not wrap it.
    EXPECT_EQ(s32(peek32(value(c.want_page, r))), c.want_v) << c.what;
    EXPECT_EQ(s32(peek32(value(c.want_page, r) + 4)), c.want_step) << c.what;
    EXPECT_EQ(peek32(kTopMode), 0u) << c.what;
    TearDown();
  }
}

TEST_F(AdjustmentScreenTest, PageSwitchDisplaySwitchActionAndExit) {
  // Page switch: the text layer is cleared, the other page starts at row 0.
  screen(0, 5);
  // Both buttons fall in one frame to fix their order. Stepping before the switch would leave the
  // cursor on row 0.
  inputs(0x40, 0x200);
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek32(kToolState2), 1u);
  EXPECT_EQ(peek32(kToolState0), 1u);  // row 0, then the auto-repeat step
  EXPECT_EQ(calls_of(kClearPage).size(), 1u);

  // Display off clears once; on again does not clear.
  screen(1, 0, 0);
  inputs(0, 0x04);
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek32(kToolState1), 1u);
  EXPECT_EQ(calls_of(kClearPage).size(), 1u);
  EXPECT_FALSE(calls_of(kPrint).empty());  // printed before the switch
  // The button is still poked as new, so this frame switches the display back on. The print was
  // already passed over with the display off, so nothing is printed until the next frame.
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek32(kToolState1), 0u);
  EXPECT_TRUE(calls_of(kClearPage).empty());
  EXPECT_TRUE(calls_of(kPrint).empty());

  // The selected item's action routine runs only when it has one.
  inputs(0, 0x08);
  screen(1, 4);
  ASSERT_TRUE(frame());
  EXPECT_TRUE(calls_of(kAction).empty());
  poke32(item(1, 4) + ITEM_ACTION, kAction);
  ASSERT_TRUE(frame());
  EXPECT_EQ(calls_of(kAction).size(), 1u);

  // The mode was still 0 after every button case above; this button alone sets it to 3.
  inputs(0, 0x100);
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek32(kTopMode), 3u);
}
