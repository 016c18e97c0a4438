// The Julian day number: known dates with the published constants, and the
// constants read from the program's data.
#include <gtest/gtest.h>

#include "guest/object_math/tests/object_math_test.h"

using namespace object_math_test;

namespace {

class JulianDayTest : public ObjectMathTest {
 protected:
  void SetUp() override {
    ObjectMathTest::SetUp();
    const float k[8] = {4800, 14, 12, 1461, 4, 367, 100, 3};
    for (u32 i = 0; i < 8; ++i) pokef(kJulianConstants + 4 * i, k[i]);
  }
  s32 day(s32 y, s32 m, s32 d) {
    g::r(g::A0, u32(y));
    g::r(g::A1, u32(m));
    g::r(g::A2, u32(d));
    EXPECT_TRUE(run(kJulianDay));
    return g::rs(g::V0);
  }
};

}  // namespace

TEST_F(JulianDayTest, KnownDates) {
  struct Case {
    s32 y, m, d, jdn;
  } cases[] = {
      {2000, 1, 1, 2451545}, {1999, 12, 31, 2451544}, {1970, 1, 1, 2440588}, {2000, 2, 29, 2451604},
      {2000, 3, 1, 2451605}, {1858, 11, 17, 2400001}, {2100, 3, 1, 2488129}, {1900, 2, 28, 2415079},
  };
  for (const auto& c : cases) EXPECT_EQ(day(c.y, c.m, c.d), c.jdn) << c.y << "-" << c.m << "-" << c.d;
}

// The routine's 63 instructions, without a decision, on every date.
TEST_F(JulianDayTest, EveryDateRunsTheWholeRoutine) {
  for (const s32 m : {1, 3}) {
    g::r(g::A0, 2000);
    g::r(g::A1, u32(m));
    g::r(g::A2, 1);
    EXPECT_EQ(spent(kJulianDay), cost(63)) << m;
  }
}

TEST_F(JulianDayTest, TheConstantsComeFromTheProgramsData) {
  // A century divisor so large that the century term vanishes.
  pokef(kJulianConstants + 24, 1.0e9f);
  EXPECT_EQ(day(2000, 1, 1), 2451545 + 51);
}

// Each constant read where the formula uses it: 2000-01-01 with one constant
// changed. The base steps: q = trunc((1 - 14) / 12) = -1, a = trunc((2000 +
// 4800 - 1) x 1461 / 4) = 2483334, b = trunc(11 x 367 / 12) = 336, c =
// trunc(6899 / 100) = 68, e = trunc(68 x 3 / 4) = 51.
TEST_F(JulianDayTest, EachConstantInItsPlace) {
  struct Case {
    u32 index;
    float value;
    s32 jdn;
  } cases[] = {
      {0, 4801, 2451545 + 366},       // a = trunc(6800 x 365.25) = 2483700
      {1, 25, 2451545 - 365 + 367},   // q = -2: a = trunc(6798 x 365.25), b = trunc(23 x 367 / 12) = 703
      {2, 13, 2451545 - 26},          // q = -1 still, b = trunc(11 x 367 / 13) = 310
      {3, 1460, 2451545 - 1699},      // a = 6799 x 365 = 2481635
      {4, 5, 2451545 - 496667 + 11},  // a = trunc(9933339 / 5) = 1986667, e = trunc(204 / 5) = 40
      {5, 366, 2451545 - 1},          // b = trunc(11 x 366 / 12) = 335
      {7, 4, 2451545 - 17},           // e = 68
  };
  for (const auto& c : cases) {
    SetUp();
    pokef(kJulianConstants + 4 * c.index, c.value);
    EXPECT_EQ(day(2000, 1, 1), c.jdn) << c.index;
    TearDown();
  }
}
