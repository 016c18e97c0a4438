// Movement sounds: the kept distance with its threshold mark, the plain and
// tagged parameters with their clamp, the switch and flag, and the
// player-dependent code choice.
#include "guest/object_sounds/tests/sounds_test.h"

using namespace object_sounds;

namespace {

// Guest entry addresses passed to run(): the first two differ in request code, owner and how the
// parameter is made from the kept value; the third picks its code from the player flag words.
constexpr u32 kPlain = 0x800B4350u, kTagged = 0x800B4640u, kPlayerTail = 0x800B47BCu;

// Sets every threshold to 10 and opens the flag gate, so a test changes only what it is about.
class MovementSoundsTest : public SoundsTest {
 protected:
  void SetUp() override {
    SoundsTest::SetUp();
    // Seven consecutive floats, one threshold for each routine listed in the last test.
    for (u32 a = 0x802C14F4u; a <= 0x802C150Cu; a += 4) pokef(a, 10.0f);
    poke16(kRec + in_block(OBJ_DRAW_FLAGS), 0x800);
    poke16(kRec + in_block(REC_ID), 0x0077);
  }
  // Both positions are written anew on each call because a run overwrites the stored one with the
  // new one.
  bool move(u32 routine, u32 sx, u32 sy, u32 sz, u32 nx, u32 ny, u32 nz) {
    position(kRec + in_block(OBJ_SOUND_POS), sx, sy, sz);
    position(kPos, nx, ny, nz);
    g::r(g::A0, kRec);
    g::r(g::A1, kPos);
    return run(routine);
  }
};

}  // namespace

TEST_F(MovementSoundsTest, KeptDistanceAndParameters) {
  // From the threshold T up, the kept value is d - T with bit 31 set. The plain parameter is then
  // 0, while the tagged one doubles the low bits: 5000 - 10 = 4990 gives 9980, and 0x4FF6 doubled
  // passes 0x7FFF and is clamped.
  struct Case {
    u32 sx, sy, nx, ny;
    u32 value, plain, tagged;
    // Defaulted and last, so rows without z movement can leave them out.
    u32 sz = 0, nz = 0;
  } cases[] = {
      {0, 0, 3, 4, 0, 0, 0},                               // nothing stored
      {0, 8, 3, 4, 5, 5, 10},                              // only +208 stored: d = 5
      {0x01000000, 1, 0x00FFFFFF, 1, 1, 1, 2},             // 24-bit difference -1
      {1, 1, 7, 9, 0x80000000u, 0, 0},                     // d = T
      {1, 1, 3001, 4001, 0x80000000u | 4990, 0, 9980},     // d = 5000
      {1, 1, 0x4001, 1, 0x80000000u | 0x3FF6, 0, 0x7FEC},  // tagged below the clamp
      {1, 1, 0x5001, 1, 0x80000000u | 0x4FF6, 0, 0x7FFF},  // tagged clamped
      {0, 0, 3, 0, 5, 5, 10, 2, 6},                        // only z stored: d = |(3, 0, 4)| = 5
  };
  for (const auto& c : cases) {
    for (u32 routine : {kPlain, kTagged}) {
      SetUp();
      ASSERT_TRUE(move(routine, c.sx, c.sy, c.sz, c.nx, c.ny, c.nz));
      EXPECT_EQ(peek32(kRec + in_block(OBJ_MOVED)), c.value) << c.nx;
      EXPECT_EQ(peek32(kRec + in_block(OBJ_SOUND_POS)), c.nx);
      const bool tagged = routine == kTagged;
      // Exactly one request is expected in every row, even with nothing stored, where the
      // parameter is 0.
      EXPECT_EQ(requests, (std::vector<request>{{kRequestMod, tagged ? 0x8Cu : 0x7Eu, c.nx, c.ny, c.nz, 0,
                                                 tagged ? 0x77u : 0u, tagged ? c.tagged : c.plain}}))
          << c.nx;
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
  // A large plain value clamps at 0x7FFF.
  SetUp();
  // With the threshold at 10 the distance of 40000 would be marked and give 0; raised, it stays
  // unmarked and reaches the clamp.
  pokef(0x802C14F4u, 1e9f);
  ASSERT_TRUE(move(kPlain, 1, 1, 1, 40001, 1, 1));
  EXPECT_EQ(requests.back().param, 0x7FFFu);
}

TEST_F(MovementSoundsTest, SwitchOffAndFlagClear) {
  // The third switch holds back only the request; the distance is still kept.
  switches(1, 1, 0);
  ASSERT_TRUE(move(kTagged, 0, 8, 0, 3, 4, 0));
  EXPECT_EQ(peek32(kRec + in_block(OBJ_MOVED)), 5u);
  EXPECT_TRUE(requests.empty());
  switches(1, 1, 1);
  // All bits below 0x800 are set, yet the routine leaves both the kept value and the stored
  // position alone.
  poke16(kRec + in_block(OBJ_DRAW_FLAGS), 0x7FF);
  poke32(kRec + in_block(OBJ_MOVED), 0xABCD);
  ASSERT_TRUE(move(kPlain, 0, 8, 0, 3, 4, 0));
  EXPECT_EQ(peek32(kRec + in_block(OBJ_MOVED)), 0xABCDu);
  EXPECT_EQ(peek32(kRec + in_block(OBJ_SOUND_POS) + 4), 8u);
  EXPECT_TRUE(requests.empty());
}

TEST_F(MovementSoundsTest, PlayerDependentCode) {
  // Code 0x8A goes out with owner 0, 0x8C with the record's id. Rows three and six each change one
  // input of row two, the other flag word or the local index, and fall back to 0x8C.
  struct Case {
    u16 bits;
    u32 p0, p1, local;
    u32 code, owner;
  } cases[] = {{0x800, 0x01008000u, 0x01008000u, 0, 0x8C, 0x77}, {0x804, 0x01008000u, 0, 0, 0x8A, 0},
               {0x804, 0x01008000u, 0x01008000u, 0, 0x8C, 0x77}, {0x808, 0, 0x02008000u, 1, 0x8A, 0},
               {0x80C, 0x01000000u, 0x02008000u, 1, 0x8A, 0},    {0x804, 0x01008000u, 0, 1, 0x8C, 0x77}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + in_block(OBJ_DRAW_FLAGS), c.bits);
    poke32(kFlags0, c.p0);
    poke32(kFlags1, c.p1);
    poke32(player_record::kLocalIndex, c.local);
    ASSERT_TRUE(move(kPlayerTail, 0, 8, 0, 3, 4, 0));
    EXPECT_EQ(requests, (std::vector<request>{{kRequestMod, c.code, 3, 4, 0, 0, c.owner, 10}})) << c.bits;
    TearDown();
  }
}

// Each routine with its own threshold (1 + i for the i-th, the others
// decoys) and a movement on all three axes, (3, 4, 12): d = 13, kept as
// 13 - T with bit 31.
TEST_F(MovementSoundsTest, EachRoutineKeepsTheDistanceAgainstItsOwnThreshold) {
  const u32 routines[] = {0x800B4350u, 0x800B44C8u, 0x800B4640u, 0x800B47BCu, 0x800B49E8u, 0x800B4B64u, 0x800B4E30u};
  for (u32 i = 0; i < 7; ++i) {
    SetUp();
    // 13 is above all seven thresholds, so each result is marked and differs by routine: 12 for
    // the first, 6 for the last.
    for (u32 j = 0; j < 7; ++j) pokef(0x802C14F4u + 4 * j, float(1 + j));
    stub(kRequestMod);
    position(kRec + in_block(OBJ_SOUND_POS), 100, 200, 300);
    position(kPos, 103, 204, 312);
    g::r(g::A0, kRec);
    g::r(g::A1, kPos);
    ASSERT_TRUE(run(routines[i]));
    EXPECT_EQ(peek32(kRec + in_block(OBJ_MOVED)), 0x80000000u | (13 - (1 + i))) << std::hex << routines[i];
    TearDown();
  }
  // The loop ended with TearDown, and gtest calls it once more after the body.
  SetUp();
}
