#include "guest/link_control/link_control.h"
#include "guest/testing/routine_test.h"

namespace {

constexpr u32 kMeasure = 0x800B3AA0u;
constexpr u32 kBlock = 0x802F4DC8u + 696 * 3;
constexpr u32 kPos = 0x80600000u;

class MovementMeasureTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    fill(kBlock + 200, 24, 0xD1);
    poke32(0x802C14D0u, 0x4F000000u);  // 2^31
  }
  u32 measure(std::vector<u32> before, std::vector<u32> now) {
    for (u32 k = 0; k < 3; ++k) {
      poke32(kBlock + 204 + 4 * k, before[k]);
      poke32(kPos + 4 * k, now[k]);
    }
    g::r(g::A0, kBlock);
    g::r(g::A1, kPos);
    EXPECT_TRUE(run(kMeasure));
    for (u32 k = 0; k < 3; ++k) EXPECT_EQ(peek32(kBlock + 204 + 4 * k), now[k]);
    EXPECT_EQ(peek32(kBlock + 200), 0xD1D1D1D1u);
    EXPECT_EQ(peek32(kBlock + 220), 0xD1D1D1D1u);
    return peek32(kBlock + 216);
  }
};

TEST_F(MovementMeasureTest, DistanceInTwentyFourBitUnits) {
  struct C {
    std::vector<u32> before, now;
    u32 want;
  };
  const std::vector<C> cases = {
      {{0, 0, 0}, {100, 200, 300}, 0},
      {{7, 8, 9}, {7, 8, 9}, 0},
      {{10, 20, 30}, {13, 24, 30}, 5},
      {{10, 20, 30}, {11, 21, 31}, 1},
      {{1, 0, 0}, {0x7F000006u, 0, 0}, 5},  // only the low 24 bits count
      {{1, 0, 0}, {0xAB000000u, 0, 0}, 1},  // low 24 bits all ones: -1
      {{0x800000, 0x800000, 0x800000}, {0, 0, 0}, 14529495},
      {{5, 5, 5}, {0, 0, 0}, 8},  // a move back to the origin measures
      {{0, 3, 0}, {0, 0, 4}, 5},  // only y, or only z, not 0 is a position
      {{0, 0, 3}, {4, 0, 0}, 5},
  };
  for (const C& c : cases) EXPECT_EQ(measure(c.before, c.now), c.want) << c.now[0];
  // ...and then the origin counts as no position yet.
  EXPECT_EQ(measure({0, 0, 0}, {9, 9, 9}), 0u);
}

// At or above the conversion's threshold the measure is the excess with
// bit 31 set: a threshold of 5 against the distances 4, 5 and 13.
TEST_F(MovementMeasureTest, DistanceAtOrAboveTheThresholdKeepsTheExcess) {
  pokef(0x802C14D0u, 5.0f);
  struct C {
    std::vector<u32> now;
    u32 want;
  };
  const C cases[] = {{{14, 20, 30}, 4}, {{13, 24, 30}, 0x80000000u}, {{13, 24, 42}, 0x80000008u}};
  for (const C& c : cases) EXPECT_EQ(measure({10, 20, 30}, c.now), c.want) << c.now[2];
}

}  // namespace
