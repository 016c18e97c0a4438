// The time display's five digits: the digit each works out from its root's
// frame count (zero, a minute and more, the last frame of a second, the
// largest and a negative count), the set-up of offset and angles, the call
// order, the root as its own parent, and the release with the parent.
#include <gtest/gtest.h>

#include <array>

#include "guest/system_objects/tests/objects_test.h"

using namespace system_objects;

namespace {

constexpr std::array<u32, 5> kDigits = {0x8010F4D8u, 0x8010F638u, 0x8010F7B8u, 0x8010F918u, 0x8010FA74u};

class TimeDigitsTest : public ObjectsTest {
 protected:
  const u32 part = rec(30), root = rec(1), parent = rec(6);

  void SetUp() override {
    ObjectsTest::SetUp();
    fill(part - 8, kRecordSize + 16, 0xCC);
    poke16(part + REC_FLAGS, 0x0001);
    poke16(root + REC_FLAGS, 0x0001);
    poke16(parent + REC_FLAGS, 0x0001);
    poke16(part + SYSTEM_SET_UP, 0);
    poke16(part + PART_OWNER, 1);
    poke16(part + PART_PARENT, 6);
    keep(kPlaceCopy);
    keep(kModelPacket);
  }
  std::vector<u32> models_for(u16 t) {
    std::vector<u32> v;
    poke16(root + TIME_ROOT_FRAMES, t);
    for (u32 d : kDigits) {
      made.clear();
      EXPECT_TRUE(run_with(d, part));
      EXPECT_EQ(made.size(), 2u);
      v.push_back(made.empty() ? 0 : made.back().a0);
    }
    return v;
  }
};

TEST_F(TimeDigitsTest, DigitsOfTheRootsFrameCount) {
  struct Case {
    u16 t;
    std::vector<u32> models;
  } cases[] = {
      {0, {0x0CAA, 0x0CAA, 0x0CAA, 0x0CB4, 0x0CB4}},      {3725, {0x0CAB, 0x0CAA, 0x0CAC, 0x0CB4, 0x0CBC}},  // 1:02.08
      {59, {0x0CAA, 0x0CAA, 0x0CAA, 0x0CBD, 0x0CBC}},                                                        // 0:00.98
      {2999, {0x0CAA, 0x0CAE, 0x0CB3, 0x0CBD, 0x0CBC}},                                                      // 0:49.98
      {659, {0x0CAA, 0x0CAB, 0x0CAA, 0x0CBD, 0x0CBC}},                                                       // 0:10.98
      {32767, {0x0CB3, 0x0CAA, 0x0CB0, 0x0CB5, 0x0CB5}},                                                     // 9:06.11
      {0xFFFF, {0x0CAA, 0x0CAA, 0x0CAA, 0x0CB4, 0x0CB3}},  // -1: the hundredths digit is -1
  };
  for (const auto& c : cases) EXPECT_EQ(models_for(c.t), c.models) << c.t;
}

TEST_F(TimeDigitsTest, SetsUpOncePlacesThenDraws) {
  struct Case {
    u32 routine;
    s32 x, y;
  } cases[] = {
      {kDigits[0], -11264, 0},    {kDigits[1], 11264, 0},     {kDigits[2], 28672, 0},
      {kDigits[3], 41984, -5440}, {kDigits[4], 51200, -5440},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(root + TIME_ROOT_FRAMES, 0);
    ASSERT_TRUE(run_with(c.routine, part));
    EXPECT_EQ(peek16(part + SYSTEM_SET_UP), 1u);
    EXPECT_EQ(s32(peek32(part + PART_OFFSET)), c.x) << std::hex << c.routine;
    EXPECT_EQ(s32(peek32(part + PART_OFFSET + 4)), c.y) << std::hex << c.routine;
    EXPECT_EQ(peek32(part + PART_OFFSET + 8), 0u);
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek16(part + PART_ANGLES + 2 * i), 0u);
    const u32 base = c.y ? 0x0CB4 : 0x0CAA;
    EXPECT_EQ(made, (std::vector<obj_call>{call_of(kPlaceCopy, part, root, parent),
                                           call_of(kModelPacket, base, part + PART_POS, part + PART_MATRIX)}))
        << std::hex << c.routine;
    EXPECT_EQ(g::r(g::SP), kStackTop);

    // An offset stored after the set-up stays in force.
    poke32(part + PART_OFFSET, 77);
    poke16(part + PART_ANGLES, 0x1000);
    ASSERT_TRUE(run_with(c.routine, part));
    EXPECT_EQ(peek32(part + PART_OFFSET), 77u);
    EXPECT_EQ(peek16(part + PART_ANGLES), 0x1000u);
    TearDown();
  }
}

TEST_F(TimeDigitsTest, RootAsParentAndReleaseWithTheParent) {
  // The root is also the parent: the time still comes from its +0x84.
  poke16(part + PART_PARENT, 1);
  poke16(root + TIME_ROOT_FRAMES, 3725);
  ASSERT_TRUE(run_with(kDigits[2], part));
  EXPECT_EQ(made, (std::vector<obj_call>{call_of(kPlaceCopy, part, root, root),
                                         call_of(kModelPacket, 0x0CAC, part + PART_POS, part + PART_MATRIX)}));

  // A parent marked for release: the digit takes the bit and draws nothing.
  for (u32 d : kDigits) {
    SetUp();
    poke16(parent + REC_FLAGS, 0x8001);
    ASSERT_TRUE(run_with(d, part));
    EXPECT_EQ(peek16(part + REC_FLAGS), 0x8001u);
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(peek16(part + SYSTEM_SET_UP), 0u);
    EXPECT_EQ(peek32(part + PART_OFFSET), 0xCCCCCCCCu);
    TearDown();
  }
}

// Each division of a digit's formula a divide and each mod n one more (x - n
// x (x / n)): (t / 3600) mod 10 two, ((t / 60) mod 60) / 10 three, (t / 60)
// mod 10 two, (t mod 60) / 6 two, ((t mod 60) x 100 / 60) mod 10 three; none
// for a digit that is released.
TEST_F(TimeDigitsTest, EachDivisionAndRemainderIsADivide) {
  const u32 want[] = {2, 3, 2, 2, 3};
  for (u32 i = 0; i < kDigits.size(); ++i) {
    SCOPED_TRACE(i);
    for (const bool released : {false, true}) {
      SetUp();
      if (released) poke16(parent + REC_FLAGS, 0x8001);
      poke16(root + TIME_ROOT_FRAMES, 3725);
      const u32 divides = kq_n_divides;
      ASSERT_TRUE(run_with(kDigits[i], part));
      EXPECT_EQ(kq_n_divides - divides, released ? 0u : want[i]) << released;
      TearDown();
    }
  }
}

}  // namespace
