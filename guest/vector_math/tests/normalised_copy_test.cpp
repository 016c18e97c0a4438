// The normalised copy: the Newton square root (its start estimate and its
// stop), the three quotients written in place, the registers it leaves, and
// the zero and non-positive sums.
#include <gtest/gtest.h>

#include <cmath>

#include "guest/testing/routine_test.h"
#include "guest/vector_math/vector_math.h"

using namespace vector_math;

namespace {

constexpr u32 kOut = 0x80500010u;

// The length as the routine finds it, in host single precision.
float length(float s, float bound, float d) {
  float prev = bound < s ? s : bound;
  for (;;) {
    float next = s / prev;
    next = next + prev;
    next = next / d;
    if (!(next < prev)) return prev;
    prev = next;
  }
}

class NormalisedCopyTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    pokef(kRootStart, 1.0f);
    pokef(kRootDivisor, 2.0f);
    fill(kOut - 4, 20, 0xEE);
  }
  void copy(float x, float y, float z, float f6 = 7.0f) {
    g::f(12, g::fs::of_bits(f32_bits(x)));
    g::f(14, g::fs::of_bits(f32_bits(y)));
    g::f(6, g::fs::of_bits(f32_bits(f6)));
    g::r(g::A2, f32_bits(z));
    g::r(g::A3, kOut);
    ASSERT_TRUE(run(kNormalisedCopy));
  }
};

}  // namespace

TEST_F(NormalisedCopyTest, DividesEachComponentByTheLength) {
  struct Case {
    float x, y, z;
  } cases[] = {{3.0f, 4.0f, 12.0f}, {-1.5f, 0.25f, 7.0f}, {1000.0f, -2000.0f, 0.5f}, {0.3f, 0.4f, 0.0f}};
  for (const auto& c : cases) {
    copy(c.x, c.y, c.z);
    const float s = (c.x * c.x + c.y * c.y) + c.z * c.z;
    const float len = length(s, 1.0f, 2.0f);
    EXPECT_NEAR(len, std::sqrt(s), 1e-5 * std::sqrt(s));
    EXPECT_EQ(peek32(kOut), f32_bits(c.x / len)) << c.x;
    EXPECT_EQ(peek32(kOut + 4), f32_bits(c.y / len)) << c.x;
    EXPECT_EQ(peek32(kOut + 8), f32_bits(c.z / len)) << c.x;
    EXPECT_EQ(peek32(kOut - 4), 0xEEEEEEEEu);
    EXPECT_EQ(peek32(kOut + 12), 0xEEEEEEEEu);
    EXPECT_EQ(g::f(0).bits, f32_bits(c.z / len));
    EXPECT_EQ(g::f(4).bits, f32_bits(s));
    EXPECT_EQ(g::f(6).bits, f32_bits(len));
    EXPECT_EQ(g::f(2).bits, f32_bits(len));
    EXPECT_EQ(g::f(8).bits, f32_bits(c.z));
    EXPECT_EQ(g::f(12).bits, f32_bits(c.x));
    EXPECT_EQ(g::f(14).bits, f32_bits(c.y));
    EXPECT_EQ(g::r(g::A2), f32_bits(c.z));
    EXPECT_EQ(g::r(g::A3), kOut);
  }
}

TEST_F(NormalisedCopyTest, ASmallSumStartsAtTheBound) {
  // Started at s itself, 0.25 would stop at once (the next estimate grows);
  // from the bound 1.0 it comes down to 0.5.
  copy(0.3f, 0.4f, 0.0f);
  const float s = (0.3f * 0.3f + 0.4f * 0.4f) + 0.0f;
  EXPECT_EQ(g::f(6).bits, f32_bits(length(s, 1.0f, 2.0f)));
  EXPECT_NEAR(g::f(6).host(), 0.5f, 1e-6);
}

TEST_F(NormalisedCopyTest, ZeroAndNonPositiveSums) {
  // A zero vector divides by what f6 held at entry.
  copy(0.0f, -0.0f, 0.0f, 2.0f);
  EXPECT_EQ(peek32(kOut), 0u);
  EXPECT_EQ(peek32(kOut + 4), 0x80000000u);
  EXPECT_EQ(peek32(kOut + 8), 0u);
  EXPECT_EQ(g::f(6).host(), 2.0f);
  EXPECT_EQ(g::f(2).bits, 0u);  // z * z
  // A NaN sum gives the length 0.
  copy(std::nanf(""), 1.0f, -1.0f, 2.0f);
  EXPECT_EQ(g::f(6).bits, 0u);
  EXPECT_TRUE(std::isnan(peekf(kOut)));
  EXPECT_EQ(peek32(kOut + 4), 0x7F800000u);
  EXPECT_EQ(peek32(kOut + 8), 0xFF800000u);
}

// The start bound and the divisor as the program's data leaves them open:
// values that are neither 1 nor 2 (nor each other), so that a start taken
// from the wrong word, or a divisor of 2 written in, changes the length.
// The sums lie below the point where the first estimate from s grows
// (0.25: from s the loop would stop at once), on the bound
// (1.5), just above it, and well above it. With a divisor above 2 the
// estimates overshoot the fixed point sqrt(s / 1.25) and stop there.
TEST_F(NormalisedCopyTest, TheStartBoundAndTheDivisorAsTheDataGivesThem) {
  struct Case {
    float x, y, z;
  } cases[] = {{0.3f, 0.4f, 0.0f}, {1.0f, 0.5f, 0.5f}, {1.0f, 0.5f, 0.75f}, {3.0f, 4.0f, 12.0f}, {-1.5f, 0.25f, 7.0f}};
  for (const auto& c : cases) {
    SetUp();
    pokef(kRootStart, 1.5f);
    pokef(kRootDivisor, 2.25f);
    copy(c.x, c.y, c.z);
    const float s = (c.x * c.x + c.y * c.y) + c.z * c.z;
    const float len = length(s, 1.5f, 2.25f);
    EXPECT_EQ(g::f(6).bits, f32_bits(len)) << c.x << " " << c.z;
    EXPECT_EQ(peek32(kOut), f32_bits(c.x / len)) << c.x << " " << c.z;
    EXPECT_EQ(peek32(kOut + 4), f32_bits(c.y / len)) << c.x << " " << c.z;
    EXPECT_EQ(peek32(kOut + 8), f32_bits(c.z / len)) << c.x << " " << c.z;
    TearDown();
  }
}

// A path takes the words of its steps: the sum (6), the test (6), the root's
// start (7 when s is above the bound, whose likely branch then runs its
// slot, else 6), a pass of 7 words for each estimate that decreased and 6
// for the last one (its likely branch not taken, the slot annulled), the
// branch to the quotients (2), or for a sum not above 0 its own test (4 for
// a negative or NaN sum, whose likely branch is taken; 3 for exactly 0);
// then the quotients with the return (7).
TEST_F(NormalisedCopyTest, APathTakesTheWordsOfItsSteps) {
  struct Case {
    float x, y, z;
  } cases[] = {{0.0f, 0.0f, 1.0f}, {0.3f, 0.4f, 0.0f}, {0.0f, 0.0f, 2.0f}};
  // s = 1 from the bound 1 stops at once (1 / 1 + 1) / 2 = 1; s = 0.25 from
  // 1: 0.625, 0.5125, 0.50015..., 0.5, 0.5 (five); s = 4 from 4: 2.5, 2.05,
  // 2.0006..., 2, 2 (five).
  const int passes[] = {1, 5, 5};  // estimates formed: those that decreased and the one that did not
  const int start[] = {6, 6, 7};   // s = 1 and 0.25 are not above the bound 1, s = 4 is
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    g::f(12, g::fs::of_bits(f32_bits(c.x)));
    g::f(14, g::fs::of_bits(f32_bits(c.y)));
    g::r(g::A2, f32_bits(c.z));
    g::r(g::A3, kOut);
    EXPECT_EQ(spent(kNormalisedCopy), cost(6 + 6 + start[i] + 7 * (passes[i] - 1) + 6 + 2 + 7)) << c.z;
  }
  for (const float x : {0.0f, std::nanf("")}) {
    g::f(12, g::fs::of_bits(f32_bits(x)));
    g::f(14, g::fs::of_bits(0));
    g::f(6, g::fs::of_bits(f32_bits(2.0f)));
    g::r(g::A2, 0);
    g::r(g::A3, kOut);
    EXPECT_EQ(spent(kNormalisedCopy), cost(6 + 6 + (x == 0.0f ? 3 : 4) + 7)) << x;
  }
}
