// The light object's body: the update and end test (pause, skip halfword,
// no update wanted, the frame it ends), the placement of an object riding on
// nothing, and the light handed to the player records of its groups with
// the intensities clamped.
#include <gtest/gtest.h>

#include "guest/light_objects/tests/light_test.h"

using namespace light_test;

namespace {

// The two player records lie back to back, and each test reads them to see which of them the light
// reached.
constexpr u32 kRec0 = kRecords, kRec1 = kRecords + kRecordSize;

// Runs the real light body on one pool record, while the update and the matrix routines are the
// stubs of LightTest.
class LightBodyTest : public LightTest {
 protected:
  // Parent index 0xFFFF makes the object ride on nothing. World position 0x5555 and the 0xEE fill
  // are markers, so a skipped placement or an unwritten light block can be told from a written
  // one. Draw flags 0x4 together with record 0's two bits make record 0 a receiver unless a test
  // changes them.
  void SetUp() override {
    LightTest::SetUp();
    poke16(rec + OBJ_PARENT_INDEX, 0xFFFF);
    poke16(rec + OBJ_PARENT_PART, 0x0003);
    set3(rec + OBJ_LOCAL_POS, {-7, 8, -9});
    set_angles(rec + OBJ_LOCAL_ANGLES, 0x8123, 0x0456, 0xF789);
    set3(rec + OBJ_WORLD_POS, {0x5555, 0x5555, 0x5555});
    poke32(rec + LIGHT_COLOUR, 0x77A1B2C3u);
    poke16(rec + LIGHT_INTENSITY1, 0x1000);
    poke16(rec + LIGHT_INTENSITY2, 0x0800);
    poke16(rec + OBJ_DRAW_FLAGS, 0x4);
    poke32(kRec0 + PR_FLAGS, kPlayer1Bit | kPlayerBit);
    fill(kRec0 + 0x348, 0x10, 0xEE);
    fill(kRec1 + 0x348, 0x10, 0xEE);
  }
  void run_body() {
    g::r(g::A0, rec);
    ASSERT_TRUE(run(kLightBody));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  // True only while all sixteen bytes from +0x348 still hold the fill, so a single written byte of
  // another value counts as a touch.
  bool block_untouched(u32 r) {
    for (u32 i = 0; i < 0x10; ++i)
      if (peek8(r + 0x348 + i) != 0xEE) return false;
    return true;
  }
};

}  // namespace

TEST_F(LightBodyTest, UpdateAndEndTest) {
  struct Case {
    const char* what;
    s16 pause, skip;
    // Only zero or nonzero matters here: zero means the object wants no update.
    u32 want_update, flags;
    // Makes the update stub set the remove bit, unlike a remove bit already present in flags.
    bool ends;
    bool updated, marked;
    // 0x00100000 is set in every row and 0x00010000 is dropped unless paused: 0x00010001 becomes
    // 0x00100001, but paused 0x08010000 becomes 0x08110000, its remove bit not acted on.
    u32 flags_after;
    // A skip value of 5 falls to 0 in one frame rather than counting down; a pause leaves it at 5.
    s16 skip_after;
  } cases[] = {
      {"update runs", 0, 0, 1, 0x00010001u, false, true, false, 0x00100001u, 0},
      {"skipped once", 0, 5, 1, 0x00010000u, false, false, false, 0x00100000u, 0},
      {"no update wanted", 0, 0, 0, 0x00010000u, false, false, false, 0x00100000u, 0},
      {"the update ends it", 0, 0, 1, 0x00010000u, true, true, true, 0x08100000u, 0},
      {"ended before", 0, 0, 0, 0x08010000u, false, false, true, 0x08100000u, 0},
      {"paused", 1, 5, 1, 0x08010000u, false, false, false, 0x08110000u, 5},
      {"paused, negative", -1, 0, 1, 0x00010000u, false, false, false, 0x00110000u, 0},
  };
  for (const auto& c : cases) {
    // Each row needs fresh memory and an empty call record, or the update counted in one row would
    // show up in the next.
    SetUp();
    poke16(kPause, u16(c.pause));
    poke16(rec + OBJ_SKIP_UPDATE, u16(c.skip));
    poke32(rec + REC_DESCRIPTOR, c.want_update);
    poke32(rec + OBJ_STATE_FLAGS, c.flags);
    poke16(rec + REC_FLAGS, 0x0101);
    // Must follow SetUp, which resets this switch to false.
    end_on_update = c.ends;
    run_body();
    EXPECT_EQ(count(kObjectUpdate), c.updated ? 1 : 0) << c.what;
    if (c.updated) {
      // The update receives the address of the flag word, not of the record, and the stub sets the
      // remove bit through it.
      EXPECT_EQ(calls_of(kObjectUpdate)[0].a[0], rec + OBJ_STATE_FLAGS);
    }
    EXPECT_EQ(peek32(rec + OBJ_STATE_FLAGS), c.flags_after) << c.what;
    EXPECT_EQ(s16(peek16(rec + OBJ_SKIP_UPDATE)), c.skip_after) << c.what;
    EXPECT_EQ(peek16(rec + REC_FLAGS), c.marked ? 0x8101 : 0x0101) << c.what;
    if (c.marked) {
      // Nothing placed, nothing published.
      EXPECT_EQ(count(kAngleMatrix), 0) << c.what;
      EXPECT_EQ(get3(rec + OBJ_WORLD_POS), (vec3{0x5555, 0x5555, 0x5555}));
      EXPECT_TRUE(block_untouched(kRec0));
    } else {
      // Reached by the paused rows too: a pause stops the update, yet the object is still placed
      // and its light still handed over.
      EXPECT_EQ(get3(rec + OBJ_WORLD_POS), (vec3{-7, 8, -9})) << c.what;
      EXPECT_FALSE(block_untouched(kRec0)) << c.what;
    }
    TearDown();
  }
}

TEST_F(LightBodyTest, RidingOnNothingTheWorldPlacementIsTheLocalOne) {
  // Nine different entries, so a transposed or shifted copy cannot pass as it could with the
  // identity.
  local_matrix = {1, -2, 3, -4, 5, -6, 7, -8, 0x4000};
  run_body();
  const auto m = calls_of(kAngleMatrix);
  ASSERT_EQ(m.size(), 1u);
  // The angles arrive sign-extended from halfwords: 0x8123 becomes 0xFFFF8123, while 0x0456 is
  // unchanged.
  EXPECT_EQ((std::array<u32, 4>{m[0].a[0], m[0].a[1], m[0].a[2], m[0].a[3]}),
            (std::array<u32, 4>{0xFFFF8123u, 0x456, 0xFFFFF789u, rec + OBJ_LOCAL_MATRIX}));
  EXPECT_EQ(get3(rec + OBJ_WORLD_POS), (vec3{-7, 8, -9}));
  EXPECT_EQ(get_angles(rec + OBJ_WORLD_ANGLES), (std::array<u16, 3>{0x8123, 0x0456, 0xF789}));
  EXPECT_EQ(get_matrix(rec + OBJ_WORLD_MATRIX), local_matrix);
  EXPECT_EQ(s16(peek16(rec + OBJ_PARENT_PART)), 3);
  // With no parent there is nothing to multiply by, so the local matrix is taken over as it is.
  EXPECT_EQ(count(kMatrixProduct), 0);
}

// Group bit 0x4 selects records with kPlayer1Bit and 0x8 those with kPlayer2Bit, but kPlayerBit
// must be set as well: in the second row record 1 has kPlayer1Bit alone and gets nothing. 0xFFF3
// holds every bit except those two and reaches no record, even with all record flags set.
TEST_F(LightBodyTest, TheLightGoesToTheRecordsOfTheObjectsGroups) {
  struct Case {
    u16 groups;
    u32 f0, f1;
    bool to0, to1;
  } cases[] = {
      {0x0, kPlayer1Bit | kPlayer2Bit | kPlayerBit, kPlayer1Bit | kPlayer2Bit | kPlayerBit, false, false},
      {0x4, kPlayer1Bit | kPlayerBit, kPlayer1Bit, true, false},
      {0x4, kPlayer2Bit | kPlayerBit, kPlayer1Bit | kPlayerBit, false, true},
      {0x8, kPlayer2Bit | kPlayerBit, kPlayer2Bit | kPlayerBit, true, true},
      {0x8, kPlayer1Bit | kPlayerBit, kPlayer2Bit, false, false},
      {0xC, kPlayer1Bit | kPlayer2Bit | kPlayerBit, kPlayer2Bit | kPlayerBit, true, true},
      {0xFFF3, 0xFFFFFFFFu, 0xFFFFFFFFu, false, false},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(rec + OBJ_DRAW_FLAGS, c.groups);
    poke32(kRec0 + PR_FLAGS, c.f0);
    poke32(kRec1 + PR_FLAGS, c.f1);
    run_body();
    const u32 recs[2] = {kRec0, kRec1};
    const bool to[2] = {c.to0, c.to1};
    for (int k = 0; k < 2; ++k) {
      const u32 b = recs[k];
      if (!to[k]) {
        EXPECT_TRUE(block_untouched(b)) << c.groups << " record " << k;
        continue;
      }
      EXPECT_EQ(peek16(b + PR_LIGHT1), 0x1000);
      EXPECT_EQ(peek16(b + PR_LIGHT2), 0x0800);
      EXPECT_EQ(peek16(b + PR_LIGHT_X), 0x8123);  // the world angles
      EXPECT_EQ(peek16(b + PR_LIGHT_Y), 0x0456);
      // The colour word is 0x77A1B2C3; its top byte 0x77 is not among the three bytes handed over.
      EXPECT_EQ(peek8(b + PR_LIGHT_RGB), 0xA1);
      EXPECT_EQ(peek8(b + PR_LIGHT_RGB + 1), 0xB2);
      EXPECT_EQ(peek8(b + PR_LIGHT_RGB + 2), 0xC3);
      // This halfword and the byte at +0x355 must keep the fill, which catches a store that is too
      // wide or misplaced.
      EXPECT_EQ(peek16(b + 0x348), 0xEEEE);
      EXPECT_EQ(peek8(b + 0x355), 0xEE);
    }
    TearDown();
  }
}

// Each intensity is read as signed and held to 0..0x4000, then the second is cut to what the first
// leaves of 0x4000. So 0x3000 and 0x2000 give 0x3000 and 0x1000, while 0x8000 is negative, counts
// as 0 and leaves 0x1000 whole.
TEST_F(LightBodyTest, IntensitiesAreClampedAndTheirSumHeld) {
  struct Case {
    u16 first, second, want_first, want_second;
  } cases[] = {
      {0x5000, 0x1000, 0x4000, 0},      {0x3000, 0x2000, 0x3000, 0x1000}, {0x1000, 0x0800, 0x1000, 0x0800},
      {0x8000, 0x1000, 0, 0x1000},      {0xFFFF, 0x7FFF, 0, 0x4000},      {0x2000, 0xC000, 0x2000, 0},
      {0x4000, 0x4000, 0x4000, 0},      {0x4001, 0x0010, 0x4000, 0},      {0x2000, 0x2000, 0x2000, 0x2000},
      {0x2000, 0x2001, 0x2000, 0x2000},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(rec + LIGHT_INTENSITY1, c.first);
    poke16(rec + LIGHT_INTENSITY2, c.second);
    run_body();
    EXPECT_EQ(peek16(kRec0 + PR_LIGHT1), c.want_first) << std::hex << c.first << " " << c.second;
    EXPECT_EQ(peek16(kRec0 + PR_LIGHT2), c.want_second) << std::hex << c.first << " " << c.second;
    TearDown();
  }
}

// s0-s6 kept at sp + 0x20..0x38, f20 and f22 at sp + 0x40 and 0x44 of the
// 0x48-byte frame, and all of them given back.
TEST_F(LightBodyTest, KeepsTheSavedRegisters) {
  for (int i = 0; i < 7; ++i) g::r(g::S0 + i, 0x5000u + u32(i));
  g::f(20, g::fs::of_bits(0x3F200000u));
  g::f(22, g::fs::of_bits(0x3F300000u));
  std::vector<u32> slots;
  // Replaces the fixture's stub to look at the stack in the middle of the body, then overwrites
  // the registers, so the values found afterwards must have been restored by the body.
  stub(kAngleMatrix, [&](u32) {
    const u32 sp = g::r(g::SP);
    for (u32 o : {0x20u, 0x24u, 0x28u, 0x2Cu, 0x30u, 0x34u, 0x38u, 0x40u, 0x44u}) slots.push_back(peek32(sp + o));
    for (int i = 0; i < 7; ++i) g::r(g::S0 + i, 0xDEAD0000u + u32(i));
    g::f(20, g::fs::of_bits(0));
    g::f(22, g::fs::of_bits(0));
  });
  run_body();
  // Also fails if the stub never ran or ran twice, since the list would then hold no words or
  // eighteen.
  EXPECT_EQ(slots,
            (std::vector<u32>{0x5000, 0x5001, 0x5002, 0x5003, 0x5004, 0x5005, 0x5006, 0x3F200000u, 0x3F300000u}));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(g::r(g::S0 + i), 0x5000u + u32(i)) << i;
  EXPECT_EQ(g::f(20).bits, 0x3F200000u);
  EXPECT_EQ(g::f(22).bits, 0x3F300000u);
}
