// Scenes chosen by the record's code: the code table of placement lists and
// second grid layers (with the sub-code ranges), the grid drawn with both
// layers always, and the fixed-grid scene's continuation table.
#include <gtest/gtest.h>

#include "guest/scenes/tests/scene_test.h"

using namespace scenes;

namespace {

// Fixed guest addresses of the test's own data: the draw record passed in A0, the tile grid its
// PR_BLOCK_40 field points to, and the sector's cell offset list.
constexpr u32 kRec = 0x80620000u;
constexpr u32 kGridAt = 0x80600000u;
constexpr u32 kList = 0x80601000u;
// All placement lists the cases below expect, plus the default. SetUp ends each of them at once,
// so a wrongly chosen list draws no placed model and the log comparison fails.
const std::vector<u32> kLists = {0x80231960, 0x802318C0, 0x80232324, 0x80232360, 0x802323B0, 0x80232400, 0x80232450,
                                 0x802324B4, 0x80232518, 0x80231B40, 0x80231BF4, 0x802326F8, 0x80232540, 0x80232AF4,
                                 0x802327E8, 0x802329B4, 0x80231AA0, 0x80231A00, 0x80231DE8, 0x80231E74, 0x80231F14,
                                 0x80231FB4, 0x80232054, 0x80232108, 0x80232194, 0x80232248, 0x80231C94, 0x80231D34,
                                 0x80232770, 0x80232608, 0x80232B44, 0x802328EC, 0x80232A54, 0x802318AC};

class CodedSceneryTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    for (u32 l : kLists) poke16(l, 0xFFFF);
    // The base 0x8005 is negative as a halfword on purpose: the draw call must receive it
    // sign-extended as 0xFFFF8005, while the hit-id list keeps the plain 0x8005.
    grid(kGridAt, 0, 0, 0x10000, 0x10000, 2, 2, s16(0x8005), -1);
    // The leading 0 is the probe cell itself and is still drawn; the 0 after off(0, 1) ends the
    // list. One walk therefore gives cells 0 and 1.
    sector(0, kList, 0, {0, off(0, 1), 0});
    view(0x8000, 0, -0x18000, 0);  // probe cell (0, 0)
    poke32(kRec + PR_BLOCK_40, kGridAt);
  }
  // Bit 0 of the flags makes c112 the scene code, otherwise c110 counts. The sub-code matters only
  // with 0x01000000 set: code 190 with sub 500 and no flags picks the same list as sub-code 0.
  void code(u32 flags, s16 c110, s16 c112, s16 sub) {
    poke32(kRec + PR_STATE, flags);
    poke16(kRec + PR_TRACK_ID, u16(c110));
    poke16(kRec + PR_NEXT_TRACK, u16(c112));
    poke16(kRec + PR_WORK_HALF, u16(sub));
  }
};

TEST_F(CodedSceneryTest, CodeAndSubCodePickListAndSecondLayer) {
  struct code_case {
    // The list is the expected placement list, base_b the model number of the second layer's cell
    // 0.
    u32 flags;
    s16 c110, c112, sub;
    u32 list, base_b;
  };
  // Sub-codes are compared as signed numbers, so -5 falls into the first range. For codes 187-199
  // the ranges from 120, 335 and 526 share one list: 660 still gives 0x80232518, 661 gives
  // 0x80232450. Codes without a list, such as 209 or -300, take the default list and base 198.
  const std::vector<code_case> cases = {
      {0, 185, 0, 0, 0x80231960, 198},
      {1, 0, 186, 0, 0x802318C0, 198},
      {0, 186, 185, 0, 0x802318C0, 198},
      {0x01000000, 190, 0, 119, 0x80232360, 268},
      {0x01000000, 190, 0, 120, 0x80232518, 268},
      {0x01000000, 187, 0, 254, 0x80232518, 268},
      {0x01000000, 199, 0, 255, 0x802323B0, 268},
      {0x01000000, 190, 0, 400, 0x80232518, 268},
      {0x01000000, 190, 0, 525, 0x80232400, 268},
      {0x01000000, 190, 0, 660, 0x80232518, 268},
      {0x01000000, 190, 0, 717, 0x80232450, 268},
      {0x01000000, 190, 0, 718, 0x802324B4, 268},
      {0x01000000, 190, 0, -5, 0x80232324, 268},
      {0, 190, 0, 500, 0x80232324, 268},
      {0x01000000, 440, 0, 644, 0x80232194, 268},
      {0x01000000, 440, 0, 645, 0x80232248, 268},
      {0x01000000, 431, 0, -1, 0x80231DE8, 268},
      {0x01000000, 443, 0, 265, 0x80231E74, 268},
      {0x01000000, 431, 0, 279, 0x80231F14, 268},
      {0x01000000, 431, 0, 412, 0x80231FB4, 268},
      {0x01000000, 431, 0, 475, 0x80232054, 268},
      {0x01000000, 431, 0, 476, 0x80232108, 268},
      {0, 443, 0, 700, 0x80231DE8, 268},
      {0, 204, 0, 0, 0x80232AF4, 338},
      {0, 208, 0, 0, 0x80232AF4, 338},
      {0, 451, 0, 0, 0x80232AF4, 338},
      {0, 200, 0, 0, 0x80231B40, 198},
      {0, 201, 0, 0, 0x80231BF4, 198},
      {0, 202, 0, 0, 0x802326F8, 268},
      {0, 203, 0, 0, 0x80232540, 268},
      {0, 213, 0, 0, 0x802327E8, 268},
      {0, 214, 0, 0, 0x802329B4, 338},
      {0, 429, 0, 0, 0x80231AA0, 198},
      {0, 430, 0, 0, 0x80231A00, 198},
      {0, 444, 0, 0, 0x80231C94, 198},
      {0, 445, 0, 0, 0x80231D34, 198},
      {0, 446, 0, 0, 0x80232770, 268},
      {0, 447, 0, 0, 0x80232608, 268},
      {0, 452, 0, 0, 0x80232B44, 338},
      {0, 457, 0, 0, 0x802328EC, 268},
      {0, 458, 0, 0, 0x80232A54, 338},
      {0, 209, 0, 0, 0x802318AC, 198},
      {0, 212, 0, 0, 0x802318AC, 198},
      {0, 456, 0, 0, 0x802318AC, 198},
      {0, 184, 0, 0, 0x802318AC, 198},
      {0, 459, 0, 0, 0x802318AC, 198},
      {0, -300, 0, 0, 0x802318AC, 198},
      // Each sub-code bound of codes 187-199 and 431-443 on both sides.
      {0x01000000, 190, 0, 40, 0x80232324, 268},
      {0x01000000, 190, 0, 41, 0x80232360, 268},
      {0x01000000, 190, 0, 334, 0x802323B0, 268},
      {0x01000000, 190, 0, 335, 0x80232518, 268},
      {0x01000000, 190, 0, 408, 0x80232518, 268},
      {0x01000000, 190, 0, 409, 0x80232400, 268},
      {0x01000000, 190, 0, 526, 0x80232518, 268},
      {0x01000000, 190, 0, 661, 0x80232450, 268},
      {0x01000000, 431, 0, 209, 0x80231DE8, 268},
      {0x01000000, 431, 0, 210, 0x80231E74, 268},
      {0x01000000, 431, 0, 266, 0x80231F14, 268},
      {0x01000000, 431, 0, 280, 0x80231FB4, 268},
      {0x01000000, 431, 0, 413, 0x80232054, 268},
      {0x01000000, 431, 0, 544, 0x80232108, 268},
      {0x01000000, 431, 0, 545, 0x80232194, 268},
      {0, 448, 0, 0, 0x80232AF4, 338},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.c110 << "/" << c.c112 << " sub " << c.sub);
    // Each case needs a fresh scene, because the log, the hit ids and the entry written into the
    // previous case's list would otherwise carry over.
    SetUp();
    code(c.flags, c.c110, c.c112, c.sub);
    // One 20-byte entry replaces the end mark at the head of the expected list: model, X, Y, Z and
    // turn, with a new end mark at +20. The negative Y and the turn 0x9000 show that signs are
    // kept.
    poke16(c.list, 0x123);
    poke32(c.list + 4, 11);
    poke32(c.list + 8, u32(-22));
    poke32(c.list + 12, 33);
    poke16(c.list + 16, 0x9000);
    poke16(c.list + 20, 0xFFFF);
    poke16(0x802D3090u + 2 * 0x4000, 0x4000);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(0x80092A1Cu));
    // Both layers of a cell are drawn before the next cell, and the placed model follows the whole
    // grid. Its turn reaches the stacked angle sign-extended, 0x9000 as 0xFFFF9000.
    EXPECT_EQ(log, (std::vector<drawn>{packet(0xFFFF8005u),
                                       packet(c.base_b),
                                       packet(0xFFFF8006u),
                                       packet(c.base_b + 1),
                                       {kAngleDraw, 0x123, 11, u32(-22), 33, 0, 0xFFFF9000u, 0}}));
    // Both layers' tiles enter the hit-id list in draw order; the placed model 0x123 does not.
    EXPECT_EQ(hit_ids(), (std::vector<u16>{0x8005, u16(c.base_b), 0x8006, u16(c.base_b + 1)}));
    TearDown();
  }
}

// An offset list of 85 entries before its end: the walk visits 80 of them,
// each the cell (0, 1) with both layers, so 160 packets.
TEST_F(CodedSceneryTest, TheGridWalkVisitsAtMostEightyEntries) {
  // One below, exactly at and above the limit: 79 entries give 158 packets, 80 and 85 both give
  // 160.
  for (u32 n : {79u, 80u, 85u}) {
    SetUp();
    sector(0, kList, 0, std::vector<u16>(n, off(0, 1)));
    poke16(kList + 2 * n, 0);
    poke16(0x802D3090u + 2 * 0x4000, 0x4000);  // cos 0: the probe cell (0, 0)
    code(0, 185, 0, 0);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(0x80092A1Cu));
    const u32 visits = n < 80 ? n : 80;
    EXPECT_EQ(log.size(), 2 * visits) << n;
    EXPECT_EQ(models(kPacketDraw).back(), 199u) << n;  // layer B base 198, cell 1
    TearDown();
  }
  // Sets the scene up once more for the TearDown that gtest runs after the body, since the loop
  // has already torn down its last one.
  SetUp();
}

TEST_F(CodedSceneryTest, FixedGridSceneFollowsTheContinuationTable) {
  constexpr u32 kTable = 0x801341F8u;
  struct jump_case {
    // A target of 0 means the code lies outside the table's range 208-226 and no entry is written
    // for it.
    s16 code;
    u32 target;
    s32 view_y;
    bool drawn;
  };
  // The continuation at 0x800929B4 draws the two models below view height 0xB000 and drops them
  // from there on; 0x800929CC draws them at any tested height, and 0x80092A04 draws neither. Codes
  // 207 and 227, just outside the table, draw them too.
  const std::vector<jump_case> cases = {
      {207, 0, 0x7FFFFFFF, true},        {227, 0, 0x7FFFFFFF, true},           {208, 0x800929B4u, 0xAFFF, true},
      {226, 0x800929B4u, 0xB000, false}, {210, 0x800929CCu, 0x7FFFFFFF, true}, {215, 0x80092A04u, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    SetUp();
    logged(kTileGrid);
    // All 19 entries first hold a word that is no continuation point, so a wrong index cannot pass
    // unnoticed. Code 226 uses the last one, 226 - 208 = 18.
    for (u32 k = 0; k < 19; ++k) poke32(kTable + 4 * k, 0x12345678);
    if (c.target) poke32(kTable + 4 * u32(c.code - 208), c.target);
    code(0, c.code, 0, 0);
    poke32(kViewY, u32(c.view_y));
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(0x80092944u));
    std::vector<drawn> want = {{kTileGrid, 0x8013C48Cu, 100}};
    if (c.drawn) {
      want.push_back(packet(0x7D7));
      want.push_back(packet(0x7D8));
    }
    EXPECT_EQ(log, want);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(CodedSceneryTest, FixedGridSceneUnknownContinuationTraps) {
  logged(kTileGrid);
  poke32(0x801341F8u, 0x80092950u);  // inside the routine, no continuation point
  // With bit 0 set the code comes from the second field, so 208 selects table entry 0.
  code(1, 0, 208, 0);
  g::r(g::A0, kRec);
  // The trap ends the process, so the run happens in gtest's child process and is judged by its
  // exit code and its error output.
  EXPECT_EXIT(run(0x80092944u), ::testing::ExitedWithCode(EXIT_CAME_BACK), "TRAP|jump");
}

}  // namespace
