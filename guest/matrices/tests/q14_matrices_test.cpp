// The Q14 matrix product, the vector and point transforms and the adjugate:
// exact results (rounding, wrap-around, overlapping operands), HI:LO as the
// fast products leave it, and the time each routine costs.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "guest/matrices/matrices.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"

using namespace matrices;

namespace {

using mat = std::array<s32, 9>;
using vec = std::array<s32, 3>;

constexpr u32 kA = 0x80500000u, kB = 0x80500040u, kP = 0x80500080u;
constexpr u32 kV = 0x80500100u, kT = 0x80500140u, kW = 0x80500180u;
constexpr mat kIdentity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
// A rotation by about 30 degrees about Z, then about 40 degrees about X.
constexpr mat kRotation = {14189, 8192, 0, -6276, 10870, 10531, 5266, -9121, 12551};
// Distinct values of both signs up to the halfword limits.
constexpr mat kGeneral = {-32768, 32767, 1234, -4321, 16384, -16384, 777, -29000, 12345};
// Rows of distinct primes: no 0, no 0x4000 and no symmetric pair.
constexpr mat kPrimes = {9001, -3001, 5003, 2003, 11003, -7001, -4001, 6007, 13001};

class Q14MatricesTest : public GuestRoutineTest {
 protected:
  void put(u32 at, const mat& m) {
    for (int k = 0; k < 9; ++k) poke16(at + 2 * u32(k), u16(m[size_t(k)]));
  }
  mat get(u32 at) {
    mat m{};
    for (int k = 0; k < 9; ++k) m[size_t(k)] = s16(peek16(at + 2 * u32(k)));
    return m;
  }
  void put(u32 at, const vec& v) {
    for (int k = 0; k < 3; ++k) poke32(at + 4 * u32(k), u32(v[size_t(k)]));
  }
  vec getv(u32 at) { return {s32(peek32(at)), s32(peek32(at + 4)), s32(peek32(at + 8))}; }
  // Runs a routine with a0-a3 and returns the time it took, less the host
  // call's own jump (the routine's return is part of its time).
  s32 call(u32 addr, u32 a0, u32 a1, u32 a2 = 0, u32 a3 = 0) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    g::r(g::A3, a3);
    const s32 before = kq_budget;
    EXPECT_TRUE(run(addr));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return before - kq_budget - 2;
  }
  // floor(v . column j / 16384), computed exactly.
  static s32 exact(const vec& v, const mat& m, int j) {
    int64_t s = 0;
    for (int k = 0; k < 3; ++k) s += int64_t(v[size_t(k)]) * m[size_t(3 * k + j)];
    return s32(s >= 0 ? s / 16384 : -((-s + 16383) / 16384));
  }
};

TEST_F(Q14MatricesTest, ProductWithTheIdentityOnEitherSideAndItsCost) {
  put(kA, kIdentity);
  put(kB, kGeneral);
  fill(kP - 4, 26, 0xEE);
  EXPECT_EQ(call(kMatrixProduct, kB, kA, kP), 208);
  EXPECT_EQ(get(kP), kGeneral);
  EXPECT_EQ(g::r(g::V0), kP);
  EXPECT_EQ(peek32(kP - 4), 0xEEEEEEEEu);
  EXPECT_EQ(peek32(kP + 18), 0xEEEEEEEEu);
  put(kA, kGeneral);
  put(kB, kIdentity);
  call(kMatrixProduct, kB, kA, kP);
  EXPECT_EQ(get(kP), kGeneral);
}

TEST_F(Q14MatricesTest, ProductRoundsTowardMinusInfinityAndComposesInOrder) {
  // Row 0 of A times the columns of B: sums -1, -16385 and 2 x 16384 + 1.
  put(kA, mat{1, 1, 1, 0x4000, 0, 0, 0, 0, 0x4000});
  put(kB, mat{-1, -16385, 0x4000, 0, 0, 0x4000, 0, 0, 1});
  call(kMatrixProduct, kB, kA, kP);
  EXPECT_EQ(get(kP), (mat{-1, -2, 2, -1, -16385, 0x4000, 0, 0, 1}));
  // A x B turns by A first: a quarter turn about Z (x to y) then one about X
  // (y to z) takes x to z.
  const mat rz = {0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000};
  const mat rx = {0x4000, 0, 0, 0, 0, 0x4000, 0, -0x4000, 0};
  put(kA, rz);
  put(kB, rx);
  call(kMatrixProduct, kB, kA, kP);
  EXPECT_EQ(get(kP), (mat{0, 0, 0x4000, -0x4000, 0, 0, 0, -0x4000, 0}));
}

// Two full matrices (no zero, one or symmetric element, different in every
// element): P = A x B element by element, (A[i][0] B[0][j] + A[i][1] B[1][j]
// + A[i][2] B[2][j]) >> 14; and a vector and a point through a full matrix,
// every element of it one term of the result.
TEST_F(Q14MatricesTest, FullMatricesShowEveryTerm) {
  mat a{}, b{};
  for (size_t k = 0; k < 9; ++k) a[k] = fixture::kFrameA[k], b[k] = fixture::kFrameB[k];
  put(kA, a);
  put(kB, b);
  call(kMatrixProduct, kB, kA, kP);
  const fixture::q14_matrix want = fixture::q14_product(fixture::kFrameA, fixture::kFrameB);
  for (size_t k = 0; k < 9; ++k) EXPECT_EQ(get(kP)[k], want[k]) << k;
  const vec v = {1237, -2081, 733}, t = {-5003, 7001, 90000};
  put(kV, v);
  put(kT, t);
  const vec w = {exact(v, a, 0), exact(v, a, 1), exact(v, a, 2)};
  for (u32 routine : {kRowTimes, kRowTimesFull}) {
    call(routine, kA, kV, kW);
    EXPECT_EQ(getv(kW), w) << std::hex << routine;
  }
  for (u32 routine : {kPointTransform, kTransformFull}) {
    call(routine, kA, kV, kT, kW);
    EXPECT_EQ(getv(kW), (vec{w[0] + t[0], w[1] + t[1], w[2] + t[2]})) << std::hex << routine;
  }
}

TEST_F(Q14MatricesTest, ProductIntoItsLeftFactorFeedsStoredElementsForward) {
  const mat a = kIdentity;
  const mat b = {0x2000, 0x4000, 0, 0, 0x4000, 0, 0, 0, 0x4000};
  put(kA, a);
  put(kB, b);
  call(kMatrixProduct, kB, kA, kP);
  EXPECT_EQ(get(kP), (mat{0x2000, 0x4000, 0, 0, 0x4000, 0, 0, 0, 0x4000}));
  // In place, P[0][1] is computed from the new P[0][0] (0x2000).
  call(kMatrixProduct, kB, kA, kA);
  EXPECT_EQ(get(kA), (mat{0x2000, 0x2000, 0, 0, 0x4000, 0, 0, 0, 0x4000}));
}

TEST_F(Q14MatricesTest, VectorTimesMatrixFastAndFull) {
  struct Case {
    vec v;
    mat m;
    vec fast, full;
  } cases[] = {
      // 0x20000 x 0x4000 = 2^31 wraps before the shift in the fast product.
      {{0x20000, 0, 0}, kIdentity, {-0x20000, 0, 0}, {0x20000, 0, 0}},
      {{-1, 0, 0}, kIdentity, {-1, 0, 0}, {-1, 0, 0}},
      // Under the identity the fast product keeps the low 18 bits, sign-extended.
      {{-0x12345678, 0x7FFFFFFF, 0x10000}, kIdentity, {-0x5678, -1, 0x10000}, {-0x12345678, 0x7FFFFFFF, 0x10000}},
      // Sums of -1 and -16385 round down.
      {{-1, -16385, 0}, mat{1, 0, 0, 0, 1, 0, 0, 0, 1}, {-1, -2, 0}, {-1, -2, 0}},
  };
  for (const auto& c : cases) {
    put(kA, c.m);
    put(kV, c.v);
    EXPECT_EQ(call(kRowTimes, kA, kV, kW), 70);
    EXPECT_EQ(g::r(g::V0), kW);
    EXPECT_EQ(getv(kW), c.fast) << c.v[0];
    EXPECT_EQ(call(kRowTimesFull, kA, kV, kW), 141);
    EXPECT_EQ(getv(kW), c.full) << c.v[0];
  }
  // The full product is floor(v x M / 16384) for large vectors, through a
  // rotation and through a matrix of which every element shows.
  for (const mat& m : {kRotation, kPrimes}) {
    put(kA, m);
    for (const vec& v :
         {vec{1000000, -2000000, 123456789}, vec{-0x3FFFFFFF, 0x3FFF0001, -65537}, vec{0x1FFFF, -0x1FFFF, 0x30000}}) {
      put(kV, v);
      call(kRowTimesFull, kA, kV, kW);
      EXPECT_EQ(getv(kW), (vec{exact(v, m, 0), exact(v, m, 1), exact(v, m, 2)})) << v[0] << " " << m[0];
    }
  }
}

TEST_F(Q14MatricesTest, FastProductLeavesTheMultiplyAccumulatePair) {
  put(kA, kIdentity);
  put(kV, vec{3, 5, -1});
  gx::mthi(0x12345678u);
  gx::mtlo(0x0BADF00Du);
  call(kRowTimes, kA, kV, kW);
  EXPECT_EQ(getv(kW), (vec{3, 5, -1}));
  // The last output: LO := 0 (3 x 0), then + 5 x 0 and + (-1) x 0x4000 as a
  // 64-bit sum, which borrows from HI.
  EXPECT_EQ(g::hi(), 0x12345677u);
  EXPECT_EQ(g::lo(), 0xFFFFC000u);
  put(kT, vec{0, 0, 0});
  gx::mthi(0x12345678u);
  call(kPointTransform, kA, kV, kT, kW);
  EXPECT_EQ(g::hi(), 0x12345677u);
  EXPECT_EQ(g::lo(), 0xFFFFC000u);
}

TEST_F(Q14MatricesTest, VectorTimesMatrixReadsAnOverlappingVectorAgain) {
  // w = v: w[0] (-2 x 0x123) is stored before w[1] reads v[0].
  put(kV, vec{0x123, 100, 9});
  put(kA, mat{0x8000, 0x4000, 0, 0, 0, 0, 0, 0, 0x4000});
  call(kRowTimes, kA, kV, kV);
  EXPECT_EQ(getv(kV), (vec{-0x246, -0x246, 9}));
}

TEST_F(Q14MatricesTest, PointTransformsAddTheTranslationAndMayWriteOverTheirOperands) {
  const vec v = {70000, -50000, 12345}, t = {-5, 0x7FFFFFFF, 40000};
  for (u32 routine : {kPointTransform, kTransformFull}) {
    put(kA, kRotation);
    put(kV, v);
    put(kT, t);
    g::r(g::S0, 0x5050);
    g::r(g::S1, 0x5151);
    const s32 spent = call(routine, kA, kV, kT, kW);
    EXPECT_EQ(spent, routine == kPointTransform ? 84 : 170);
    EXPECT_EQ(g::r(g::V0), kW);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::S1), 0x5151u);
    const vec separate = getv(kW);
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(separate[size_t(j)], s32(u32(exact(v, kRotation, j)) + u32(t[size_t(j)]))) << std::hex << routine;
    // w = v and w = t give the same result.
    call(routine, kA, kV, kT, kV);
    EXPECT_EQ(getv(kV), separate);
    put(kV, v);
    call(routine, kA, kV, kT, kT);
    EXPECT_EQ(getv(kT), separate);
  }
  // The fast transform wraps where the full one does not.
  put(kA, kIdentity);
  put(kV, vec{0x20000, 0, 0});
  put(kT, vec{1, 2, 3});
  call(kPointTransform, kA, kV, kT, kW);
  EXPECT_EQ(getv(kW), (vec{-0x20000 + 1, 2, 3}));
  call(kTransformFull, kA, kV, kT, kW);
  EXPECT_EQ(getv(kW), (vec{0x20000 + 1, 2, 3}));
}

TEST_F(Q14MatricesTest, AdjugateTruncatesTowardZeroAndInvertsRotations) {
  // Against the transpose of the cofactor matrix, each minor divided by 16384
  // toward zero.
  auto reference = [](const mat& m) {
    mat d{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // D[i][j] = cofactor (j, i): the minor without row j and column i.
        const int r0 = j == 0 ? 1 : 0, r1 = j == 2 ? 1 : 2, c0 = i == 0 ? 1 : 0, c1 = i == 2 ? 1 : 2;
        int64_t minor = int64_t(m[size_t(3 * r0 + c0)]) * m[size_t(3 * r1 + c1)] -
                        int64_t(m[size_t(3 * r0 + c1)]) * m[size_t(3 * r1 + c0)];
        if ((i + j) % 2) minor = -minor;
        d[size_t(3 * i + j)] = s16(u16(uint64_t(minor / 16384)));
      }
    return d;
  };
  for (const mat& m : {kIdentity, kRotation, kGeneral, kPrimes}) {
    put(kA, m);
    fill(kP - 2, 22, 0xEE);
    call(kAdjugate, kA, kP);
    EXPECT_EQ(g::r(g::V0), kP);
    EXPECT_EQ(get(kP), reference(m)) << m[0];
    EXPECT_EQ(peek16(kP - 2), 0xEEEEu);
    EXPECT_EQ(peek16(kP + 18), 0xEEEEu);
  }
  put(kA, kIdentity);
  call(kAdjugate, kA, kP);
  EXPECT_EQ(get(kP), kIdentity);
  // A rotation's adjugate is close to its transpose.
  put(kA, kRotation);
  call(kAdjugate, kA, kP);
  const mat d = get(kP);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(d[size_t(3 * i + j)], kRotation[size_t(3 * j + i)], 4);
  // Differences of -1 and -16385 give 0 and -1; a singular matrix gives a
  // singular result.
  put(kA, mat{0, 0, 0, 0, 1, 0, 0, 0, -1});
  call(kAdjugate, kA, kP);
  EXPECT_EQ(get(kP)[0], 0);
  put(kA, mat{0, 0, 0, 0, -16385, 0, 0, 0, 1});
  call(kAdjugate, kA, kP);
  EXPECT_EQ(get(kP)[0], -1);
  put(kA, mat{0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000});
  call(kAdjugate, kA, kP);
  EXPECT_EQ(get(kP), (mat{}));
}

TEST_F(Q14MatricesTest, AdjugateCostsOneMorePerNegativeDifference) {
  struct Case {
    mat m;
    s32 units;
  } cases[] = {
      {kIdentity, 165},
      {mat{}, 165},
      // Only D[0][0] = -1 is negative.
      {mat{0, 0, 0, 0, 1, 0, 0, 0, -1}, 166},
      // D[1][1] and D[2][2] are -1.
      {mat{-1, 0, 0, 0, 1, 0, 0, 0, 1}, 167},
  };
  for (const auto& c : cases) {
    put(kA, c.m);
    EXPECT_EQ(call(kAdjugate, kA, kP), c.units) << c.m[0] << " " << c.m[4];
  }
}

}  // namespace
