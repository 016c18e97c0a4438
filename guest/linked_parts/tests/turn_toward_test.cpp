// The orientation turned toward a direction: the three rows against a host
// model for weights inside, below and above the limit; the two degenerate
// vectors (nothing written, or only row 2); truncation toward zero; and the
// same result when source and destination are one matrix.
#include <gtest/gtest.h>

#include "guest/linked_parts/tests/linked_parts_test.h"

using namespace lp_test;

namespace {

// The blocks lie 0x40 apart, so the guard word at kDst - 4 stays clear of the 12 direction bytes.
constexpr u32 kSrc = 0x80420000u, kDir = 0x80420040u, kDst = 0x80420080u;
constexpr float kLimit = 0.75f, kBase = 1.0f, kRow2 = 16384.0f, kRow1 = 16384.0f;

// Host model: v0 and the destination (starting from `dst`).
int turn_model(const mat3& s, const std::array<float, 3>& a, float w, mat3& d, float row2 = kRow2, float base = kBase,
               float row1 = kRow1, float limit = kLimit) {
  float t = w;
  if (t < 0.0f)
    t = 0.0f;
  else if (limit < t)
    t = limit;
  // Going through a volatile rounds each intermediate to single precision and keeps the compiler
  // from fusing a multiply with an add; otherwise a last bit could change a truncated component. A
  // weight of 7 is held to 0.75 and gives u = 0.25.
  volatile float u = base - t;
  float v[3];
  for (int k = 0; k < 3; ++k) {
    volatile float p = u * float(s[6 + k]);
    volatile float q = t * a[k];
    v[k] = p + q;
  }
  volatile float n0 = v[0] * v[0], n1 = v[1] * v[1], n2 = v[2] * v[2];
  volatile float n = n0 + n1;
  n = n + n2;
  const float len = n < 0.0f ? 0.0f : std::sqrt(float(n));
  // Returns before the first store, so d keeps what the caller put there.
  if (len <= 0.0f) return 0;
  volatile float sc = row2 / len;
  // Row 2 is stored before the second length test, so a zero cross product still leaves it
  // changed.
  for (int k = 0; k < 3; ++k) d[6 + k] = s16(trunc_w(v[k] * sc));
  const s32 d6 = d[6], d7 = d[7], d8 = d[8], s0 = s[0], s1 = s[1], s2 = s[2];
  volatile float c[3];
  volatile float f;
  f = float(d7) * float(s2);
  // The integer product of two halfwords is at most 2^30 in magnitude, so it cannot overflow.
  c[0] = f - float(s1 * d8);
  f = float(d8) * float(s0);
  c[1] = f - float(s2 * d6);
  f = float(d6) * float(s1);
  c[2] = f - float(s0 * d7);
  volatile float m0 = c[0] * c[0], m1 = c[1] * c[1], m2 = c[2] * c[2];
  volatile float m = m0 + m1;
  m = m + m2;
  const float ml = m < 0.0f ? 0.0f : std::sqrt(float(m));
  if (ml <= 0.0f) return 0;
  volatile float sc2 = row1 / ml;
  for (int k = 0; k < 3; ++k) d[3 + k] = s16(trunc_w(c[k] * sc2));
  const s32 d3 = d[3], d4 = d[4], d5 = d[5];
  // Two Q14 factors give Q28, and the shift by 14 returns to Q14: 16384 x 16384 >> 14 = 16384. The
  // shift rounds negative values down, unlike trunc_w for rows 1 and 2.
  d[0] = s16((d4 * d8 - d7 * d5) >> 14);
  d[1] = s16((d5 * d6 - d8 * d3) >> 14);
  d[2] = s16((d3 * d7 - d6 * d4) >> 14);
  return 1;
}

class TurnTowardTest : public LinkedPartsTest {
 protected:
  void SetUp() override {
    LinkedPartsTest::SetUp();
    pokef(kTurnLimit, kLimit);
    pokef(kTurnBase, kBase);
    pokef(kTurnRow2, kRow2);
    pokef(kTurnRow1, kRow1);
    // 4 guard bytes, 18 matrix bytes and 4 guard bytes; unwritten rows read back as kCanary.
    fill(kDst - 4, 26, 0xCC);
  }
  // Rewrites source and direction on every call, so an in-place run does not spoil the next one.
  // The stack check covers the paths that return 0 too.
  u32 turn(const mat3& s, const std::array<float, 3>& a, float w, u32 dst = kDst) {
    put_matrix(kSrc, s);
    for (u32 k = 0; k < 3; ++k) pokef(kDir + 4 * k, a[k]);
    g::r(g::A0, kSrc);
    g::r(g::A1, kDir);
    g::r(g::A2, B(w));
    g::r(g::A3, dst);
    EXPECT_TRUE(run(kTurnToward));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
  static constexpr mat3 kCanary = {s16(0xCCCC), s16(0xCCCC), s16(0xCCCC), s16(0xCCCC), s16(0xCCCC),
                                   s16(0xCCCC), s16(0xCCCC), s16(0xCCCC), s16(0xCCCC)};
};

TEST_F(TurnTowardTest, RowsAgainstTheModel) {
  struct {
    const char* name;
    mat3 s;
    std::array<float, 3> a;
    float w;
  } cases[] = {
      {"weight inside the limit", kParentM, {1000.0f, -2000.0f, 16000.0f}, 0.5f},
      {"negative weight keeps the source row", kParentM, {1000.0f, -2000.0f, 16000.0f}, -3.0f},
      {"weight above the limit", kParentM, {-9000.0f, 300.0f, 2000.0f}, 7.0f},
      {"weight at the limit", kOwnerM, {0.0f, 16384.0f, 0.0f}, 0.75f},
      {"reversed direction", kIdentity, {0.0f, 0.0f, -16384.0f}, 0.25f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Refills the destination, so a row this case fails to write cannot pass on the previous
    // case's result.
    SetUp();
    mat3 want = kCanary;
    ASSERT_EQ(turn_model(c.s, c.a, c.w, want), 1);
    EXPECT_EQ(turn(c.s, c.a, c.w), 1u);
    EXPECT_EQ(get_matrix(kDst), want);
    EXPECT_EQ(peek32(kDst - 4), 0xCCCCCCCCu);
    EXPECT_EQ(peek32(kDst + 18), 0xCCCCCCCCu);
    EXPECT_EQ(get_matrix(kSrc), c.s);
    TearDown();
  }
}

TEST_F(TurnTowardTest, DegenerateVectorsReturnZero) {
  // A zero source row 2 with weight 0: nothing written.
  mat3 s = kParentM;
  s[6] = s[7] = s[8] = 0;
  EXPECT_EQ(turn(s, {1.0f, 2.0f, 3.0f}, 0.0f), 0u);
  EXPECT_EQ(get_matrix(kDst), kCanary);

  // Row 2 parallel to the source's row 0: row 2 written, rows 0 and 1 not.
  SetUp();
  // The weight -1 is held to 0, so the blend is (-200, 0, 0) with length 200. Scaling by 16384 /
  // 200 = 81.92 gives -16384, whose cross product with row 0 is zero.
  const mat3 p = {16384, 0, 0, 0, 16384, 0, -200, 0, 0};
  EXPECT_EQ(turn(p, {5.0f, 5.0f, 5.0f}, -1.0f), 0u);
  const mat3 want = {s16(0xCCCC), s16(0xCCCC), s16(0xCCCC), s16(0xCCCC), s16(0xCCCC), s16(0xCCCC), -16384, 0, 0};
  EXPECT_EQ(get_matrix(kDst), want);
}

TEST_F(TurnTowardTest, ComponentsTruncateTowardZero) {
  // Must follow SetUp, which pokes 16384. The fractional scale separates truncation from rounding
  // down, which would give -9831 for the first component.
  pokef(kTurnRow2, 16383.9f);
  mat3 s = kIdentity;
  s[6] = -3;
  s[7] = 0;
  s[8] = 4;
  EXPECT_EQ(turn(s, {0.0f, 0.0f, 0.0f}, 0.0f), 1u);
  // -3 x 16383.9 / 5 = -9830.34, 4 x 16383.9 / 5 = 13107.12.
  EXPECT_EQ(peek16(kDst + 12), u16(-9830));
  EXPECT_EQ(peek16(kDst + 16), 13107u);

  SetUp();
  pokef(kTurnRow2, 16383.9f);
  s[6] = 0;
  // Length 1 leaves 16383.9 itself, which rounding to nearest would turn into 16384.
  s[8] = 1;
  EXPECT_EQ(turn(s, {0.0f, 0.0f, 0.0f}, 0.0f), 1u);
  EXPECT_EQ(peek16(kDst + 16), 16383u);
  mat3 want = kCanary;
  turn_model(s, {0.0f, 0.0f, 0.0f}, 0.0f, want, 16383.9f);
  EXPECT_EQ(get_matrix(kDst), want);
}

TEST_F(TurnTowardTest, InPlaceGivesTheSameMatrix) {
  const std::array<float, 3> a = {3000.0f, 1000.0f, -5000.0f};
  EXPECT_EQ(turn(kOwnerM, a, 0.6f), 1u);
  const mat3 separate = get_matrix(kDst);
  // Works in place because the source's rows 2 and 0 are each read before being overwritten, and
  // its row 1 is never read.
  EXPECT_EQ(turn(kOwnerM, a, 0.6f, kSrc), 1u);
  EXPECT_EQ(get_matrix(kSrc), separate);
}

// The four constants different from each other and from 1 (the rows' two
// lengths no powers of two): each shows in the rows it builds, the weight on
// both sides of the limit.
TEST_F(TurnTowardTest, RowsThroughFourConstantsOfTheirOwn) {
  // 0.5 stays below the limit and gives u = 0.5625; 0.8125 is held to 0.6875 and gives u = 0.375.
  for (float w : {0.5f, 0.8125f}) {
    SetUp();
    pokef(kTurnLimit, 0.6875f);
    pokef(kTurnBase, 1.0625f);
    pokef(kTurnRow2, 15011.0f);
    pokef(kTurnRow1, 13009.0f);
    mat3 want = kCanary;
    // The model takes its constants in the order row 2, base, row 1, limit, unlike the pokes
    // above.
    ASSERT_EQ(turn_model(kParentM, {1000.0f, -2000.0f, 16000.0f}, w, want, 15011.0f, 1.0625f, 13009.0f, 0.6875f), 1);
    EXPECT_EQ(turn(kParentM, {1000.0f, -2000.0f, 16000.0f}, w), 1u);
    EXPECT_EQ(get_matrix(kDst), want) << w;
    TearDown();
  }
}

}  // namespace
