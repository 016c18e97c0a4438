// The group-field setters: each sets the low bit of its own two-bit field of
// the module state word and keeps every other bit; the registers they leave.
#include <gtest/gtest.h>

#include "guest/marked_parts/marked_parts.h"
#include "guest/testing/routine_test.h"

using namespace marked_parts;

namespace {

// Each test pokes the state word, runs setters from kFieldSetters and compares memory or registers
// with expected values. Setters 0 to 3 own the fields whose low bits are 26, 24, 22 and 20, so the
// index runs from the highest field down. The two table tests start each row afresh, while the
// middle one lets the four results build up in one word.
class GroupFieldsTest : public GuestRoutineTest {};

TEST_F(GroupFieldsTest, EachSetterSetsTheLowBitOfItsFieldOnly) {
  struct field_case {
    int setter;
    u32 before, after;
  };
  const field_case cases[] = {
      {0, 0x00000000u, 0x04000000u}, {1, 0x00000000u, 0x01000000u}, {2, 0x00000000u, 0x00400000u},
      {3, 0x00000000u, 0x00100000u}, {0, 0xFFFFFFFFu, 0xFFFFFFFFu}, {3, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {0, 0x08000000u, 0x0C000000u},  // field 2 becomes 3
      {1, 0x01000000u, 0x01000000u},  // field 1 stays
      {2, 0x00C00000u, 0x00C00000u},  // field 3 stays
      {3, 0x002FFFFFu, 0x003FFFFFu},  // bits below the field stay
      {1, 0xF2FFFFFFu, 0xF3FFFFFFu},  // neighbours' fields stay
  };
  for (const auto& c : cases) {
    // gtest has already run SetUp before the body and runs TearDown after it, so the pair must
    // bear repetition.
    SetUp();
    poke32(kStateFields - 4, 0x11111111u);
    poke32(kStateFields + 4, 0x22222222u);
    poke32(kStateFields, c.before);
    ASSERT_TRUE(run(kFieldSetters[c.setter]));
    EXPECT_EQ(peek32(kStateFields), c.after) << c.setter << std::hex << " " << c.before;
    EXPECT_EQ(peek32(kStateFields - 4), 0x11111111u);
    EXPECT_EQ(peek32(kStateFields + 4), 0x22222222u);
    TearDown();
  }
}

TEST_F(GroupFieldsTest, AllFourOnZeroGiveTheFourLowBits) {
  poke32(kStateFields, 0);
  for (u32 s : kFieldSetters) ASSERT_TRUE(run(s));
  EXPECT_EQ(peek32(kStateFields), 0x05500000u);
}

TEST_F(GroupFieldsTest, RegistersLeftBehind) {
  struct reg_case {
    int setter;
    u32 before, v0, v1, a0;
  };
  // v0 ends as the new field alone and a0 as the whole new word; they differ once bits outside the
  // field are set: 0x08000001 leaves 0x0C000000 and 0x0C000001. v1 is all ones except the field's
  // two bits.
  const reg_case cases[] = {
      {0, 0x00000000u, 0x04000000u, 0xF3FFFFFFu, 0x04000000u}, {0, 0x08000001u, 0x0C000000u, 0xF3FFFFFFu, 0x0C000001u},
      {1, 0x03000000u, 0x03000000u, 0xFCFFFFFFu, 0x03000000u}, {2, 0x00000000u, 0x00400000u, 0xFF3FFFFFu, 0x00400000u},
      {3, 0x00200000u, 0x00300000u, 0xFFCFFFFFu, 0x00300000u},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kStateFields, c.before);
    ASSERT_TRUE(run(kFieldSetters[c.setter]));
    EXPECT_EQ(g::r(g::V0), c.v0) << c.setter;
    EXPECT_EQ(g::r(g::V1), c.v1) << c.setter;
    EXPECT_EQ(g::r(g::A0), c.a0) << c.setter;
    EXPECT_EQ(g::r(g::A1), 0x802F4000u) << c.setter;
    EXPECT_EQ(spent(kFieldSetters[c.setter]), cost(13)) << c.setter;
    TearDown();
  }
}

}  // namespace
