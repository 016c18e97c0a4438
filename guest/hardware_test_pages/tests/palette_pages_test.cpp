// The palette test pages' entry, page step and page routines: what the entry
// loads and resets, the stepping through the 13-entry page table, each page
// routine's page number and bodies, and a page table word that names no
// routine.
#include <gtest/gtest.h>

#include "guest/hardware_test_pages/tests/hardware_test.h"

using namespace hardware_test_pages;

namespace {

constexpr u32 kEntry = 0x801174A0u;
constexpr u32 kStep = 0x8011754Cu;

// One page: its routine, the number that it passes to the page change, and its three bodies in the
// order they run. Numbers need not match positions: the last row is number 14, and pages 1 and 2
// share a quad body.
struct page_routine {
  u32 routine, number, registers, captions, quads;
};
const page_routine kPages[] = {
    {0x801175A8u, 0, 0x801179D0u, 0x801179F8u, 0x80117AB0u},  {0x801175F4u, 1, 0x80117BA4u, 0x80117BFCu, 0x80117C24u},
    {0x80117640u, 2, 0x80117D0Cu, 0x80117D64u, 0x80117C24u},  {0x8011768Cu, 3, 0x80117D8Cu, 0x80117DC0u, 0x80117DE8u},
    {0x801176D8u, 4, 0x80117E5Cu, 0x80117E98u, 0x80117EC0u},  {0x80117724u, 5, 0x80117F44u, 0x80117F5Cu, 0x80117F84u},
    {0x80117770u, 6, 0x801180D0u, 0x801180E8u, 0x80118110u},  {0x801177BCu, 7, 0x801181D8u, 0x801181FCu, 0x80118224u},
    {0x80117808u, 8, 0x8011824Cu, 0x80118264u, 0x8011828Cu},  {0x80117854u, 9, 0x8011841Cu, 0x8011843Cu, 0x80118464u},
    {0x801178A0u, 10, 0x8011849Cu, 0x801184B4u, 0x801184DCu}, {0x801178ECu, 11, 0x801185F0u, 0x80118608u, 0x80118630u},
    {0x80117938u, 12, 0x801186FCu, 0x80118714u, 0x8011873Cu}, {0x80117984u, 14, 0x80118794u, 0x801187CCu, 0x80118804u},
};

class PalettePagesTest : public HardwareTest {
 protected:
  // The page table: entry i names page routine i + 1 (the 14th routine
  // last), so that every index is told apart.
  void table() {
    // The 13 entries leave out kPages[0], so index i runs kPages[i + 1]. The word after them names
    // no routine, so a step that wrapped one entry too late could not pass for a page.
    for (u32 i = 0; i < 13; ++i) poke32(kPageTable + 4 * i, kPages[i + 1].routine);
    poke32(kPageTable + 4 * 13, 0x0BADC0DEu);
  }
};

// The suite name ends in DeathTest, which makes GoogleTest run it ahead of the ordinary suites.
class PalettePagesDeathTest : public PalettePagesTest {};

}  // namespace

TEST_F(PalettePagesTest, TheEntryLoadsTheScreenAndStartsAtTheFirstPage) {
  const std::vector<u32> order{kClearText,    kPatternA,    kCharsetCopy, kPczLoad,     kBankMode0,
                               kWaitBlankEnd, kPatternFill, kBankMode2,   kWaitBlankEnd};
  s32 state_at_pattern = 0;
  std::vector<u16> regs_at_bank_clear;
  for (u32 r : order) stub(r);
  // Replaces the plain stub from the loop to catch the pattern state at the moment of the call;
  // its value after the run would not prove that it was set in time.
  stub(kPatternA, [&](u32) { state_at_pattern = g::rds32(kPatternState); });
  stub(kBankMode0, [&](u32) {
    // Sampled inside the call, so these registers must be written before bank mode 0 is set, not
    // merely by the end of the entry.
    for (u32 off : {0x36u, 0x0Au, 0x0Cu, 0x0Eu}) regs_at_bank_clear.push_back(g::rd16(k5m1(off)));
  });
  for (u32 off : {0x36u, 0x0Au, 0x0Cu, 0x0Eu, 0x10u}) g::wr16(k5m1(off), 0xBEEF);
  poke32(kPageIndex, 9);
  poke32(kPageShown, 4);
  poke32(kPageBefore, 3);
  // State 0 means that pattern A is loaded, in which case its loader returns without writing. The
  // entry must therefore overwrite this value first.
  poke32(kPatternState, 0);
  g::r(g::S0, 0x4444);
  EXPECT_EQ(spent(kEntry), cost(43, 9));
  EXPECT_EQ(called_addrs(), order);
  EXPECT_EQ(state_at_pattern, -1);  // so that pattern A loads
  EXPECT_EQ(regs_at_bank_clear, (std::vector<u16>{0x7F, 0, 0, 0}));
  EXPECT_EQ(g::rd16(k5m1(0x10)), 0xBEEFu);  // the background stays until a page runs
  EXPECT_EQ(peek32(kPageIndex), 0u);
  // No page has the number -1, so the first page change after the entry sees a new page and clears
  // the text.
  EXPECT_EQ(peek32(kPageShown), 0xFFFFFFFFu);
  EXPECT_EQ(peek32(kPageBefore), 0xFFFFFFFFu);
  EXPECT_EQ(g::r(g::S0), 0x4444u);
}

TEST_F(PalettePagesTest, ThePageStepMovesThroughThirteenPagesAndWraps) {
  struct Case {
    // Index 12 wraps to 0, and so does 20, which lies outside the table. The step is a flag and
    // not an amount: 0x100 moves from 3 to 4, just as 1 would.
    s32 index;
    u32 step;
    s32 after;
  } cases[] = {{0, 1, 1}, {11, 1, 12}, {12, 1, 0}, {5, 0, 5}, {12, 0, 12}, {-1, 1, 0}, {20, 1, 0}, {3, 0x100, 4}};
  for (const auto& c : cases) {
    SetUp();
    table();
    for (const auto& p : kPages) stub(p.routine);
    poke32(kPageIndex, u32(c.index));
    g::r(g::A0, 0x1234);
    g::r(g::A1, c.step);
    EXPECT_EQ(spent(kStep), cost(c.step ? 23 : 15, 1)) << c.index;
    EXPECT_EQ(peek32(kPageIndex), u32(c.after));
    ASSERT_EQ(calls().size(), 1u);
    // The offset of 1 comes from table(): the new index 0 must run kPages[1], so the routine is
    // chosen after the index is stepped and wrapped.
    EXPECT_EQ(calls()[0].addr, kPages[c.after + 1].routine) << c.index;
    EXPECT_EQ(calls()[0].a[0], 0x1234u);
    TearDown();
  }
}

TEST_F(PalettePagesTest, EachPageRoutineChangesPageSetsTheBackgroundAndRunsItsBodies) {
  for (const auto& p : kPages) {
    SetUp();
    for (u32 r : {kPageChange, kBackgroundColour, p.registers, p.captions, p.quads}) stub(r);
    // The frame value arrives in A0, which the page change takes for the page number. The routine
    // has to keep it across that call and hand it to the background routine second.
    g::r(g::A0, 0x00000460u);
    g::r(g::S0, 0x7777);
    EXPECT_EQ(spent(p.routine), cost(19, 5)) << p.number;
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kPageChange, kBackgroundColour, p.registers, p.captions, p.quads}));
    EXPECT_EQ(calls()[0].a[0], p.number);
    EXPECT_EQ(calls()[1].a[0], 0x460u);
    EXPECT_EQ(g::r(g::S0), 0x7777u);
    TearDown();
  }
}

TEST_F(PalettePagesTest, TheFirstFrameAfterTheEntryClearsAndLaterFramesDoNot) {
  // The real page change and background routines under the step; the page
  // bodies stubbed.
  for (u32 r : {kClearText, kPatternA, kCharsetCopy, kPczLoad, kBankMode0, kWaitBlankEnd, kPatternFill, kBankMode2})
    stub(r);
  for (const auto& p : kPages)
    for (u32 r : {p.registers, p.captions, p.quads}) stub(r);
  table();
  poke32(kPageTable, kPages[1].routine);
  poke32(kPageTable + 4, kPages[2].routine);
  ASSERT_TRUE(run(kEntry));
  auto clears = [this] { return count(kClearText); };
  EXPECT_EQ(clears(), 1);
  // The first frame clears because the entry forgot the shown page, and the third because the step
  // reaches page 2. The frames between them stay on their page and leave the count alone. Index 0
  // shows number 1, as the table starts with that page.
  struct Frame {
    u32 step;
    int clears;
    u32 number;
  } frames[] = {{0, 2, 1}, {0, 2, 1}, {1, 3, 2}, {0, 3, 2}};
  for (const auto& f : frames) {
    g::r(g::A0, 64);
    g::r(g::A1, f.step);
    ASSERT_TRUE(run(kStep));
    EXPECT_EQ(clears(), f.clears);
    EXPECT_EQ(peek32(kPageShown), f.number);
  }
  // A second visit starts over at index 0 with a cleared page.
  ASSERT_TRUE(run(kEntry));
  g::r(g::A1, 0);
  ASSERT_TRUE(run(kStep));
  EXPECT_EQ(peek32(kPageIndex), 0u);
  EXPECT_EQ(peek32(kPageShown), 1u);
  // Three clears from before, one by the second entry and one by its first frame. That frame
  // clears even though page 1 was shown earlier.
  EXPECT_EQ(clears(), 5);
}

TEST_F(PalettePagesDeathTest, APageTableWordThatNamesNoRoutineTraps) {
  // Masked to a multiple of four, 0x00C0FFEE becomes 0x00C0FFEC, the address expected in the
  // message. Entry 3 is reached by stepping once from index 2.
  poke32(kPageTable + 4 * 3, 0x00C0FFEEu & ~3u);
  poke32(kPageIndex, 2);
  g::r(g::A1, 1);
  EXPECT_EXIT(run(kStep), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00C0FFEC: jump to an address that is no known instruction");
}
