// The field setters set the low bit of the 2-bit field at bits 18-19 or at
// bits 16-17 of 0x802F4010, carrying every other bit through.
#include <gtest/gtest.h>

#include "guest/state_mailboxes/state_mailboxes.h"
#include "guest/testing/routine_test.h"

using namespace state_mailboxes;

namespace {

using StateFieldSettersTest = GuestRoutineTest;

constexpr u32 kHigh = 0x800F58D4u, kLow = 0x800F5908u;

TEST_F(StateFieldSettersTest, TheLowBitOfTheFieldIsRaised) {
  struct row {
    u32 routine, before, after, field;
  };
  const row rows[] = {
      {kHigh, 0x00000000u, 0x00040000u, 0x00040000u},
      {kLow, 0x00000000u, 0x00010000u, 0x00010000u},
      {kHigh, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x000C0000u},
      {kLow, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x00030000u},
      {kHigh, 0x00080000u, 0x000C0000u, 0x000C0000u},  // 2 becomes 3
      {kLow, 0x00020000u, 0x00030000u, 0x00030000u},
      {kHigh, 0x00030008u, 0x00070008u, 0x00040000u},  // the other field and bit 3 carried
      {kLow, 0x000C0008u, 0x000D0008u, 0x00010000u},
      {kHigh, 0x00040000u, 0x00040000u, 0x00040000u},  // 1 stays
  };
  for (const auto& c : rows) {
    SetUp();
    poke32(0x802F4010u, c.before);
    poke32(0x802F4014u, 0x44444444u);
    EXPECT_EQ(spent(c.routine), cost(13));
    EXPECT_EQ(peek32(0x802F4010u), c.after) << std::hex << c.routine << " " << c.before;
    EXPECT_EQ(peek32(0x802F4014u), 0x44444444u);
    EXPECT_EQ(g::r(g::A0), c.after);
    EXPECT_EQ(g::r(g::A1), 0x802F4000u);
    EXPECT_EQ(g::r(g::V0), c.field);
    EXPECT_EQ(g::r(g::V1), c.routine == kHigh ? 0xFFF3FFFFu : 0xFFFCFFFFu);
    TearDown();
  }
}

}  // namespace
