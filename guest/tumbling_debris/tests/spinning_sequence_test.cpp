// The spinning sequence record: the turn of the matrix's second and third
// columns by the record's angle (floor shifts, row by row), the pause that
// skips it, and the sequence player called either way.
#include <gtest/gtest.h>

#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"
#include "guest/tumbling_debris/tumbling_debris.h"

using namespace tumbling_debris;

namespace {

const u32 kRec = pool_record(17);

class SpinningSequenceTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kBlendedDraw);
    fill(kRec, kRecordSize, 0xEE);
    // Angle 0xF000: sine entry 0xF000, cosine entry 0x3000; decoys around.
    poke16(kRec + SEQ_SPIN, 0xF000);
    sine_entry(0xF000, 0x1000);
    sine_entry(0x3000, 0x3000);
    sine_entry(0x1000, 0x0777);
    sine_entry(0x5000, 0x0555);
    const s16 m[9] = {0x1111, 0x4000, 0, 0x2222, -1, 0, 0x3333, 0x100, 0x200};
    for (u32 i = 0; i < 9; ++i) poke16(kRec + SEQ_MATRIX + 2 * i, u16(m[i]));
  }
  void sine_entry(u32 i, s16 v) { poke16(sine_table::kSineTable + 2 * i, u16(v)); }
  s16 el(u32 i) { return s16(peek16(kRec + SEQ_MATRIX + 2 * i)); }
};

TEST_F(SpinningSequenceTest, TurnsColumnsOneAndTwoByTheAngle) {
  g::r(g::A0, kRec);
  ASSERT_TRUE(run(kSpinningSequence));
  // Row 0: a = 0x4000, b = 0: p = 0x3000, q = 0x1000.
  // Row 1: a = -1, b = 0: p = -0x3000 >> 14 = -1, q = -0x1000 >> 14 = -1 (toward minus infinity).
  // Row 2: a = 0x100, b = 0x200: p = (0x300000 - 0x200000) >> 14 = 0x40,
  //        q = (0x100000 + 0x600000) >> 14 = 0x1C0.
  const s16 want[9] = {0x1111, 0x3000, 0x1000, 0x2222, -1, -1, 0x3333, 0x40, 0x1C0};
  for (u32 i = 0; i < 9; ++i) EXPECT_EQ(el(i), want[i]) << i;
  EXPECT_EQ(peek16(kRec + SEQ_MATRIX + 18), 0xEEEE);
  ASSERT_EQ(count(kBlendedDraw), 1);
  EXPECT_EQ(calls_of(kBlendedDraw)[0].a[0], kRec);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(SpinningSequenceTest, PausedLeavesTheMatrixButStillPlaysTheSequence) {
  for (s16 pause : {s16(1), s16(-1)}) {
    SetUp();
    poke16(prog::kPause, u16(pause));
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kSpinningSequence));
    const s16 want[9] = {0x1111, 0x4000, 0, 0x2222, -1, 0, 0x3333, 0x100, 0x200};
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(el(i), want[i]) << pause << " " << i;
    ASSERT_EQ(count(kBlendedDraw), 1);
    EXPECT_EQ(calls_of(kBlendedDraw)[0].a[0], kRec);
    TearDown();
  }
}

// The whole sine table and a matrix with no zero, one or symmetric pair,
// turned by an angle of either sign: each row's two elements from the old
// pair, (a c - b s) >> 14 and (a s + b c) >> 14 in 32-bit arithmetic with
// the shift toward minus infinity; column 0 untouched.
TEST_F(SpinningSequenceTest, TurnsEveryRowOfAFullMatrix) {
  for (s16 angle : {fixture::kAngles[0], fixture::kAngles[1]}) {
    SetUp();
    fixture::fill_sine_table(sine_table::kSineTable);
    fixture::put(kRec + SEQ_MATRIX, fixture::kFrameA);
    poke16(kRec + SEQ_SPIN, u16(angle));
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kSpinningSequence));
    const s64 c = fixture::cosine(angle), sn = fixture::sine(angle);
    auto want = fixture::kFrameA;
    for (size_t r = 0; r < 3; ++r) {
      const s64 a = fixture::kFrameA[3 * r + 1], b = fixture::kFrameA[3 * r + 2];
      want[3 * r + 1] = s16(fixture::q14(a * c - b * sn));
      want[3 * r + 2] = s16(fixture::q14(a * sn + b * c));
    }
    EXPECT_EQ(fixture::get_q14(kRec + SEQ_MATRIX), want) << angle;
    TearDown();
  }
}

}  // namespace
