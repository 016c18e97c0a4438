// The voice selector bit switches: bit 0 of the right byte, the other bits and
// the neighbouring byte unchanged, v0 the new byte and v1 the base.
#include <gtest/gtest.h>

#include "guest/script_aiming/script_aiming.h"
#include "guest/testing/routine_test.h"

namespace {

class VoiceSelectorTest : public GuestRoutineTest {};

TEST_F(VoiceSelectorTest, SwitchesBitZeroOfOneByte) {
  struct tcase {
    u32 routine;
    u8 first, second;  // bytes 0x802F404F and 0x802F4050 before
    u8 first_after, second_after;
    u32 v0;
  };
  const tcase cases[] = {
      {0x800BD6C4u, 0xFF, 0xFF, 0xFE, 0xFF, 0xFE}, {0x800BD6C4u, 0x18, 0x01, 0x18, 0x01, 0x18},
      {0x800BD6DCu, 0x80, 0x00, 0x81, 0x00, 0x81}, {0x800BD6DCu, 0x19, 0x00, 0x19, 0x00, 0x19},
      {0x800BD6F4u, 0x01, 0xF1, 0x01, 0xF0, 0xF0}, {0x800BD70Cu, 0x00, 0xFE, 0x00, 0xFF, 0xFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.routine);
    SetUp();
    poke8(0x802F404Eu, 0x77);
    poke8(0x802F404Fu, c.first);
    poke8(0x802F4050u, c.second);
    poke8(0x802F4051u, 0x66);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(g::rd8(0x802F404Fu), c.first_after);
    EXPECT_EQ(g::rd8(0x802F4050u), c.second_after);
    EXPECT_EQ(g::rd8(0x802F404Eu), 0x77);
    EXPECT_EQ(g::rd8(0x802F4051u), 0x66);
    EXPECT_EQ(g::r(g::V0), c.v0);
    EXPECT_EQ(g::r(g::V1), 0x802F4020u);
    TearDown();
  }
}

}  // namespace
