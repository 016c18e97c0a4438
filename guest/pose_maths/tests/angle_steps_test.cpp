// The shared angle steps: the compiler's single-to-unsigned conversion on
// both sides of its split (and exactly on it), the arctangent result scaled
// by a triple with the product taken before the quotient, the charges of the
// plain and the split side (each declaring the other left out), and the arctangent call with its arguments.
#include <gtest/gtest.h>

#include "guest/pose_maths/pose_maths.h"
#include "guest/testing/routine_test.h"

namespace {

using g::fs;

fs F(float v) { return fs::of_bits(f32_bits(v)); }

constexpr u32 kTripleA = 0x802C0100u;  // 7, 3, split 100
constexpr u32 kTripleB = 0x802C0110u;  // 49, 7, split 1000
constexpr u32 kTripleC = 0x802C0120u;  // 3, 2, split 99

class AngleStepsTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    put_triple(kTripleA, 7.0f, 3.0f, 100.0f);
    put_triple(kTripleB, 49.0f, 7.0f, 1000.0f);
    put_triple(kTripleC, 3.0f, 2.0f, 99.0f);
  }
  void put_triple(u32 at, float m, float d, float split) {
    pokef(at, m);
    pokef(at + 4, d);
    pokef(at + 8, split);
  }
};

TEST_F(AngleStepsTest, UnsignedWordOnBothSidesOfTheSplit) {
  struct row {
    float v, split;
    u32 want;
  };
  const row rows[] = {
      {97.5f, 99.0f, 97u},                          // below: truncated
      {98.99f, 99.0f, 98u},                         // just below
      {99.0f, 99.0f, 0x80000000u},                  // on the split: split path, nothing left
      {105.75f, 99.0f, 0x80000006u},                // above: the rest truncated, bit 31 set
      {-1.5f, 99.0f, 0xFFFFFFFFu},                  // negative: toward zero
      {-0.75f, 99.0f, 0u},                          // toward zero, not down
      {3000000000.0f, 2147483648.0f, 0xB2D05E00u},  // the compiler's 2^31 split
      {2147483520.0f, 2147483648.0f, 0x7FFFFF80u},  // just below 2^31
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.v);
    EXPECT_EQ(pose_maths::unsigned_word(F(r.v), F(r.split), {.split_charge = 0, .plain_charge = 0}), r.want);
  }
}

TEST_F(AngleStepsTest, AngleWordScalesProductFirstThenConverts) {
  struct row {
    float r;
    u32 triple;
    u32 want;
  };
  const row rows[] = {
      {27.0f, kTripleA, 63u},           // (27 * 7) / 3; 27 * (7 / 3) gives 62
      {31.0f, kTripleB, 217u},          // (31 * 49) / 7; (31 / 7) * 49 gives 216
      {65.0f, kTripleC, 97u},           // 97.5 below the split
      {66.0f, kTripleC, 0x80000000u},   // 99 on the split
      {70.0f, kTripleC, 0x80000006u},   // 105 above it
      {-1.0f, kTripleC, 0xFFFFFFFFu},   // -1.5 toward zero
      {-70.0f, kTripleC, 0xFFFFFF97u},  // -105: below the split, no bit 31 path
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.r);
    EXPECT_EQ(pose_maths::angle_word(F(r.r), r.triple, {.charge = 0, .split_charge = 0, .plain_charge = 0}), r.want);
  }
}

// The words the conversion declares left out, told beside the check that
// is told them too.
int g_declared = 0;
void (*g_check_seen)(int, u32, u32) = nullptr;
void declared_seen(int words, u32 first, u32 last) {
  g_declared += words;
  if (g_check_seen) g_check_seen(words, first, last);
}

TEST_F(AngleStepsTest, AngleWordChargesItsSideAndDeclaresTheOther) {
  struct row {
    float r;
    int charge, split, plain;
    s32 want_spent;
    int want_declared;
  };
  const row rows[] = {
      {65.0f, 9, 3, 2, 11, 3},   // 97.5: plain side, the split's 3 left out
      {66.0f, 9, 3, 2, 12, 2},   // 99, on the split: the plain side's 2 left out
      {70.0f, 10, 0, 4, 10, 4},  // 105: a split side of no words still leaves the plain side out
      {65.0f, 15, 8, 5, 20, 8},  // plain: 15 + 5, the split's 8 left out
      {70.0f, 15, 8, 5, 23, 5},  // split: 15 + 8, the plain side's 5 left out
  };
  g_check_seen = gx::left_out_seen;
  gx::left_out_seen = declared_seen;
  for (const row& r : rows) {
    SCOPED_TRACE(r.r);
    g_declared = 0;
    const s32 before = kq_budget;
    pose_maths::angle_word(F(r.r), kTripleC, {.charge = r.charge, .split_charge = r.split, .plain_charge = r.plain});
    EXPECT_EQ(before - kq_budget, r.want_spent);
    EXPECT_EQ(g_declared, r.want_declared);
  }
  gx::left_out_seen = g_check_seen;
}

TEST_F(AngleStepsTest, ArctanPassesYInF12AndXInF14) {
  std::vector<std::pair<u32, u32>> seen;
  stub(prog::kArctan, [&](u32) {
    seen.push_back({g::f(12).bits, g::f(14).bits});
    g::f(0, F(0.5f));
  });
  const s32 before = kq_budget;
  kq_pc = 0x80041000u;
  ASSERT_TRUE(pose_maths::arctan(F(-3.0f), F(4.0f), 0x80041000u));
  EXPECT_EQ(seen, (std::vector<std::pair<u32, u32>>{{f32_bits(-3.0f), f32_bits(4.0f)}}));
  EXPECT_EQ(g::f(0).bits, f32_bits(0.5f));
  EXPECT_EQ(before - kq_budget, 2 + 2 + 2);  // the two moves, the call, the stub's return
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].addr, prog::kArctan);
}

}  // namespace
