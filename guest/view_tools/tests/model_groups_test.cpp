// Model-group drawing: the index and count checks, the rotation order set
// for every record, only model numbers of 128 and above drawn, the 24-bit
// positions and the angles as the draw builder receives them.
#include "guest/view_tools/tests/tool_test.h"

using namespace view_tools;

namespace {

constexpr u32 kGroup = 0xAA123400u;  // in the second data-ROM bank

// One record of a group, 18 bytes in ROM: the model halfword, the selector byte, three positions
// of three bytes each, then three angle halfwords from offset 12.
struct placement {
  u16 model;
  u8 sel;
  u32 x, y, z;  // low 24 bits used
  u16 ax, ay, az;
};

class ModelGroupsTest : public ViewToolTest {
 protected:
  // The calls to these two routines are logged with their arguments, which is what the tests
  // compare.
  void SetUp() override {
    ViewToolTest::SetUp();
    record(kRotationSelect);
    record(kModelDraw);
  }
  // Lays out a group as a count halfword followed directly by its records. The count is passed
  // apart from the list so that a test can put a drawable record behind a count of 0 or -1.
  void group(u32 at, std::initializer_list<placement> recs, s16 count) {
    rom16(at, u16(count));
    u32 p = at + 2;
    for (const auto& r : recs) {
      rom16(p, r.model);
      *rom(p + 2) = r.sel;
      const u32 pos[3] = {r.x, r.y, r.z};
      for (u32 i = 0; i < 3; ++i)
        for (u32 b = 0; b < 3; ++b) *rom(p + 3 + 3 * i + b) = u8(pos[i] >> (16 - 8 * b));
      rom16(p + 12, r.ax);
      rom16(p + 14, r.ay);
      rom16(p + 16, r.az);
      p += 18;
    }
  }
  // Empties the log first, so that it holds the calls of this run alone.
  bool draw(s32 index) {
    log.clear();
    g::r(g::A0, u32(index));
    return run(kGroupDraw);
  }
};

}  // namespace

TEST_F(ModelGroupsTest, RecordsAreDrawnFromModel128OnWithEveryOrderSelected) {
  poke32(kGroupCount, 3);
  // Table entries are words, so offset 8 is group 2, the index drawn below.
  poke32(kGroupTable + 8, kGroup);
  group(kGroup,
        {{0x0050, 2, 1, 2, 3, 0, 0, 0},
         {0x0080, 5, 0xFFFFFF, 0x800000, 0x7FFFFF, 0xC000, 0x0001, 0x8000},
         {0x8001, 1, 9, 9, 9, 0, 0, 0},
         {0x0FFF, 3, 0x000100, 0, 0xFFFF00, 0x4000, 0x7FFF, 0xFFFF}},
        4);
  // S3 is a callee-saved register; its marker must survive the run, as must the stack pointer and
  // return address.
  g::r(g::S3, 0x3333);
  ASSERT_TRUE(draw(2));
  // All four records select an order, but 0x0050 is below 128 and 0x8001 is negative as a signed
  // halfword, so neither is drawn. Each draw follows its own record's selection.
  ASSERT_EQ(routines(), (std::vector<u32>{kRotationSelect, kRotationSelect, kModelDraw, kRotationSelect,
                                          kRotationSelect, kModelDraw}));
  EXPECT_EQ(log[0].a[0], 2u);
  EXPECT_EQ(log[1].a[0], 5u);
  EXPECT_EQ(log[3].a[0], 1u);
  EXPECT_EQ(log[4].a[0], 3u);
  const tool_call& a = log[2];
  // Positions are sign-extended from 24 bits and angles from 16: 0x800000 arrives as 0xFF800000,
  // 0x7FFFFF stays positive, and 0xC000 arrives as 0xFFFFC000.
  EXPECT_EQ((std::vector<u32>{a.a[0], a.a[1], a.a[2], a.a[3], a.stack[0], a.stack[1], a.stack[2]}),
            (std::vector<u32>{0x80, 0xFFFFFFFFu, 0xFF800000u, 0x007FFFFFu, 0xFFFFC000u, 1, 0xFFFF8000u}));
  const tool_call& b = log[5];
  EXPECT_EQ((std::vector<u32>{b.a[0], b.a[1], b.a[2], b.a[3], b.stack[0], b.stack[1], b.stack[2]}),
            (std::vector<u32>{0xFFF, 0x100, 0, 0xFFFFFF00u, 0x4000, 0x7FFF, 0xFFFFFFFFu}));
  EXPECT_EQ(g::r(g::S3), 0x3333u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  EXPECT_EQ(g::r(g::RA), kHostSite + 8);
}

// A selector out of range falls back to order 0 and its model is still drawn; 4 passes through
// unchanged.
TEST_F(ModelGroupsTest, ASelectorOfSixOrMoreSelectsOrderZero) {
  poke32(kGroupCount, 1);
  poke32(kGroupTable, kGroup);
  group(kGroup, {{0x0100, 6, 0, 0, 0, 0, 0, 0}, {0x0100, 0xFF, 0, 0, 0, 0, 0, 0}, {0x0100, 4, 0, 0, 0, 0, 0, 0}}, 3);
  ASSERT_TRUE(draw(0));
  const auto sel = calls_of(kRotationSelect);
  ASSERT_EQ(sel.size(), 3u);
  EXPECT_EQ(sel[0].a0, 0u);
  EXPECT_EQ(sel[1].a0, 0u);
  EXPECT_EQ(sel[2].a0, 4u);
  EXPECT_EQ(calls_of(kModelDraw).size(), 3u);
}

TEST_F(ModelGroupsTest, NothingIsDrawnForABadIndexOrAnEmptyGroup) {
  poke32(kGroupCount, 2);
  poke32(kGroupTable, kGroup);
  poke32(kGroupTable + 4, kGroup + 0x100);
  group(kGroup, {{0x0100, 0, 0, 0, 0, 0, 0, 0}}, 0);
  group(kGroup + 0x100, {{0x0100, 0, 0, 0, 0, 0, 0, 0}}, -1);
  // -1, 2 and 7 fail the index check against a count of 2. 0 and 1 pass it but reach groups whose
  // counts are 0 and -1; a count read as unsigned would run on through 65535 records.
  for (s32 index : {-1, 2, 7, 0, 1}) {
    ASSERT_TRUE(draw(index));
    EXPECT_TRUE(log.empty()) << index;
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

// The index bound on both sides: with a count of 2, group 1 is drawn and
// group 2 is not, though the table holds a drawable group after the count.
TEST_F(ModelGroupsTest, TheLastGroupIsCountMinusOne) {
  poke32(kGroupCount, 2);
  poke32(kGroupTable + 4, kGroup);
  poke32(kGroupTable + 8, kGroup);
  group(kGroup, {{0x0100, 0, 0, 0, 0, 0, 0, 0}}, 1);
  ASSERT_TRUE(draw(1));
  EXPECT_EQ(calls_of(kModelDraw).size(), 1u);
  ASSERT_TRUE(draw(2));
  EXPECT_TRUE(log.empty());
}
