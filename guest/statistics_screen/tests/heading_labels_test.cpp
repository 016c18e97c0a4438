// The heading's blocks by screen index, the labels by layout selector, and
// the backdrop's chequer or its single final-phase model.
#include "guest/statistics_screen/tests/screen_test.h"

using namespace statistics_screen;

namespace {
// Checks the blocks drawn by the heading and label routines and the models drawn by the backdrop,
// as the base fixture's stubs record them. Each case pokes the mode, index, selector or phase,
// empties the record, runs one routine and compares the whole list, so the drawing order counts as
// well as the content. The fixture is not rebuilt between cases, so a poked word stays in force
// until it is poked again.
class HeadingLabelsTest : public ScreenTest {};
}  // namespace

TEST_F(HeadingLabelsTest, HeadingFollowsTheIndex) {
  // The mirrored copy of entry 196 closes the heading at column 31 in the three rows, wherever the
  // plain one starts. Entries 17 and 23 are 11 + 6 * 1 and 11 + 6 * 2, the pattern of the large
  // digits 1 and 2.
  const blk m{kTileBlockMirrored, 31, 4, 196, 1, 3};
  struct Case {
    s16 index;
    std::vector<blk> want;
  } cases[] = {
      {0,
       {tb(8, 4, 196, 1, 3), tb(9, 4, 142, 8, 3), tb(18, 4, 17, 2, 3), tb(21, 4, 166, 10, 3), m,
        fillb(17, 4, 112, 1, 3), fillb(20, 4, 112, 1, 3)}},
      {5,
       {tb(7, 4, 196, 1, 3), tb(8, 4, 115, 9, 3), tb(18, 4, 23, 2, 3), tb(21, 4, 166, 10, 3), m,
        fillb(17, 4, 112, 1, 3), fillb(20, 4, 112, 1, 3)}},
      {7,
       {tb(8, 4, 196, 1, 3), tb(9, 4, 142, 8, 3), tb(18, 4, 23, 2, 3), tb(21, 4, 166, 10, 3), m,
        fillb(17, 4, 112, 1, 3), fillb(20, 4, 112, 1, 3)}},
  };
  poke32(kScreenMode, 3);
  for (const auto& c : cases) {
    blocks.clear();
    poke16(kIndex, u16(c.index));
    ASSERT_TRUE(run(kHeading));
    EXPECT_EQ(blocks, c.want) << c.index;
  }
  // Index 9 has a heading of its own in two abutting halves: 5 + 16 = 21 gives the second column
  // and 675 + 16 * 4 = 739 its first entry. Selector -1 gives row 3 like 0 and 1, so the selector
  // is compared as a signed value; read as 0xFFFF it would fall in with 2 and 3.
  struct Final {
    s16 selector;
    u32 row;
  } finals[] = {{0, 3}, {1, 3}, {-1, 3}, {2, 2}, {3, 2}};
  poke16(kIndex, 9);
  for (const auto& f : finals) {
    blocks.clear();
    poke16(kSelector, u16(f.selector));
    ASSERT_TRUE(run(kHeading));
    EXPECT_EQ(blocks, (std::vector<blk>{tb(5, f.row, 675, 16, 4), tb(21, f.row, 739, 14, 4)})) << f.selector;
  }
  // The index is still 9, so the empty record comes from the mode alone.
  blocks.clear();
  poke32(kScreenMode, 2);
  ASSERT_TRUE(run(kHeading));
  ASSERT_TRUE(run(kLabels));
  EXPECT_TRUE(blocks.empty());
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Selectors 0 and 1 draw one label at column 17, while 2 and -1 draw two, at columns 2 and 24. The
// right one is entry 311, the same as for selector 1, but the left one is 255 and not selector 0's
// 199.
TEST_F(HeadingLabelsTest, LabelsFollowTheSelector) {
  struct Case {
    s16 selector, index;
    std::vector<blk> want;
  } cases[] = {{0, 9, {tb(17, 9, 199, 14, 4)}},
               {1, 9, {tb(17, 9, 311, 14, 4)}},
               {2, 3, {tb(2, 9, 255, 14, 4), tb(24, 9, 311, 14, 4)}},
               {-1, 9, {tb(2, 8, 255, 14, 4), tb(24, 8, 311, 14, 4)}}};
  poke32(kScreenMode, 3);
  for (const auto& c : cases) {
    blocks.clear();
    poke16(kSelector, u16(c.selector));
    poke16(kIndex, u16(c.index));
    ASSERT_TRUE(run(kLabels));
    EXPECT_EQ(blocks, c.want) << c.selector;
  }
}

TEST_F(HeadingLabelsTest, BackdropIsAChequerUntilTheFinalPhase) {
  poke32(kScreenMode, 0);  // not checked
  for (s16 phase : {0, 1}) {
    models.clear();
    poke16(kPhase, u16(phase));
    ASSERT_TRUE(run(kBackdrop));
    ASSERT_EQ(models.size(), 25u);
    // The outer loop steps x and the inner one y, so y changes fastest in the draw order. The grid
    // is centred: j = 2 gives -22016 + 2 * 11008 = 0 and i = 2 gives -16384 + 2 * 8192 = 0, where
    // the even sum selects 0xC93.
    for (u32 j = 0; j < 5; ++j)
      for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(models[5 * j + i], (model{(i + j) % 2 ? 0xC91u : 0xC93u, u32(-22016 + 11008 * s32(j)),
                                            u32(-16384 + 8192 * s32(i)), 0x00FF0E00u, 0, 0, 0, 0x2500}));
  }
  models.clear();
  poke16(kPhase, 2);
  ASSERT_TRUE(run(kBackdrop));
  EXPECT_EQ(models, (std::vector<model>{{0xD96, 0, 0, 0x00FFC000u, 0, 0, 0, 0x4000}}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The heading's index / 3 is a divide (the description names no multiply for
// it), taken only for an index other than 9 in screen mode 3.
TEST_F(HeadingLabelsTest, TheHeadingsDivisionByThreeIsADivide) {
  // Index -1 still divides, so 9 is singled out by an equality test and not by a range.
  struct Case {
    u32 mode;
    s16 index;
    u32 divides;
  } cases[] = {{3, 0, 1}, {3, 5, 1}, {3, -1, 1}, {3, 9, 0}, {2, 5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    poke32(kScreenMode, c.mode);
    poke16(kIndex, u16(c.index));
    const u32 divides = kq_n_divides, mults = kq_n_mults;
    ASSERT_TRUE(run(kHeading));
    EXPECT_EQ(kq_n_divides - divides, c.divides);
    EXPECT_EQ(kq_n_mults - mults, 0u);
  }
}
