// The switch-field setters: each clears or arms one two-bit field of the
// shared state word and keeps every other bit; the registers they leave.
#include <gtest/gtest.h>

#include "guest/switched_parts/switched_parts.h"
#include "guest/testing/routine_test.h"

using namespace switched_parts;

namespace {

class FieldSettersTest : public GuestRoutineTest {};

struct setter_case {
  u32 routine, before, after;
};

TEST_F(FieldSettersTest, EachSetterRewritesOnlyItsField) {
  const setter_case cases[] = {
      {kClearFieldA, 0xFFFFFFFFu, 0x3FFFFFFFu},
      {kClearFieldB, 0xFFFFFFFFu, 0xCFFFFFFFu},
      {kArmFieldA, 0xFFFFFFFFu, 0xBFFFFFFFu},
      {kArmFieldB, 0xFFFFFFFFu, 0xEFFFFFFFu},
      {kClearFieldA, 0x00000000u, 0x00000000u},
      {kClearFieldB, 0x00000000u, 0x00000000u},
      {kArmFieldA, 0x00000000u, 0x80000000u},
      {kArmFieldB, 0x00000000u, 0x20000000u},
      // Field A holding 1 or 3, field B holding 1 or 3: armed to exactly 2.
      {kArmFieldA, 0x40000000u | 0x3A5C3u, 0x80000000u | 0x3A5C3u},
      {kArmFieldA, 0xD0000001u, 0x90000001u},
      {kArmFieldB, 0x10000000u | 0x0BEEF00u, 0x20000000u | 0x0BEEF00u},
      {kArmFieldB, 0x7F000000u, 0x6F000000u},
      // The other field and bits 27-0 stay.
      {kClearFieldA, 0x9ABCDEF1u, 0x1ABCDEF1u},
      {kClearFieldB, 0xF0000000u | 0x0123456u, 0xC0000000u | 0x0123456u},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kPartCommandWord - 4, 0x11111111u);
    poke32(kPartCommandWord + 4, 0x22222222u);
    poke32(kPartCommandWord, c.before);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(peek32(kPartCommandWord), c.after) << std::hex << c.routine << " " << c.before;
    // Running it again changes nothing more.
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(peek32(kPartCommandWord), c.after) << std::hex << c.routine << " " << c.before;
    EXPECT_EQ(peek32(kPartCommandWord - 4), 0x11111111u);
    EXPECT_EQ(peek32(kPartCommandWord + 4), 0x22222222u);
    TearDown();
  }
}

TEST_F(FieldSettersTest, RegistersLeftAsTheSettersUseThem) {
  struct reg_case {
    u32 routine, v0, v1, a0;
  };
  // Word 0xFFFFFFFF; values held sign-extended.
  const reg_case cases[] = {
      {kClearFieldA, 0x802F4000u, 0x3FFFFFFFu, 0x3FFFFFFFu},
      {kClearFieldB, 0x802F4000u, 0xCFFFFFFFu, 0xCFFFFFFFu},
      {kArmFieldA, 0xBFFFFFFFu, 0x80000000u, 0x802F4000u},
      {kArmFieldB, 0xEFFFFFFFu, 0x20000000u, 0x802F4000u},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kPartCommandWord, 0xFFFFFFFFu);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(g::r64(g::V0), u64(s64(s32(c.v0)))) << std::hex << c.routine;
    EXPECT_EQ(g::r64(g::V1), u64(s64(s32(c.v1)))) << std::hex << c.routine;
    EXPECT_EQ(g::r64(g::A0), u64(s64(s32(c.a0)))) << std::hex << c.routine;
    TearDown();
  }
}

}  // namespace
