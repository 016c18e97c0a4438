// The voice selector bit switches: bit 0 of the right byte, the other bits and
// the neighbouring byte unchanged, v0 the new byte and v1 the base.
#include <gtest/gtest.h>

#include "guest/script_aiming/script_aiming.h"
#include "guest/testing/routine_test.h"

namespace {

// Adds nothing to the base fixture. The later unnamed namespace block can still use it, because
// all such blocks in one source file are the same namespace.
class VoiceSelectorTest : public GuestRoutineTest {};

TEST_F(VoiceSelectorTest, SwitchesBitZeroOfOneByte) {
  struct tcase {
    u32 routine;
    u8 first, second;  // bytes 0x802F404F and 0x802F4050 before
    u8 first_after, second_after;
    u32 v0;
  };
  // The 0x18 and 0x19 rows start with bit 0 already as wanted and must come out unchanged, which a
  // plain toggle would fail.
  const tcase cases[] = {
      {0x800BD6C4u, 0xFF, 0xFF, 0xFE, 0xFF, 0xFE}, {0x800BD6C4u, 0x18, 0x01, 0x18, 0x01, 0x18},
      {0x800BD6DCu, 0x80, 0x00, 0x81, 0x00, 0x81}, {0x800BD6DCu, 0x19, 0x00, 0x19, 0x00, 0x19},
      {0x800BD6F4u, 0x01, 0xF1, 0x01, 0xF0, 0xF0}, {0x800BD70Cu, 0x00, 0xFE, 0x00, 0xFF, 0xFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.routine);
    SetUp();
    // Marker bytes on either side of the pair show up a store that is too wide or off by one.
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
    // The selector bytes lie 47 and 48 above this base: 0x802F4020 + 47 = 0x802F404F.
    EXPECT_EQ(g::r(g::V1), 0x802F4020u);
    TearDown();
  }
}

}  // namespace

namespace {

using namespace script_aiming;

TEST_F(VoiceSelectorTest, TwoBitSettings) {
  struct tcase {
    u32 routine, byte, arg;
    u8 before, after;
  };
  // Argument bit 0 drives 0x08 and bit 1 drives 0x10, so argument 2 takes 0x8F through 0x87 to
  // 0x97. Arguments 0x101 and 0xFC show that higher argument bits are ignored.
  const tcase cases[] = {
      {0x800BD878u, 0x802F404Fu, 2, 0x8F, 0x97},
      {0x800BD878u, 0x802F404Fu, 0x101, 0x97, 0x8F},
      {0x800BD8E8u, 0x802F4050u, 3, 0x00, 0x18},
      {0x800BD8E8u, 0x802F4050u, 0xFC, 0xFF, 0xE7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    SetUp();
    // Both bytes get the marker first; the byte under test is then overwritten, so this order
    // matters.
    poke8(0x802F404Fu, 0x5A);
    poke8(0x802F4050u, 0x5A);
    poke8(c.byte, c.before);
    g::r(g::A0, c.arg);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(g::rd8(c.byte), c.after);
    EXPECT_EQ(g::rd8(c.byte == 0x802F404Fu ? 0x802F4050u : 0x802F404Fu), 0x5A);
    EXPECT_EQ(g::r(g::V0), c.after);
    TearDown();
  }
}

TEST_F(VoiceSelectorTest, ArgumentRoutineCommand) {
  constexpr u32 kBlock = 0x80100018u, kCmd = 0x80120000u, kPlayer = 0x802F4060u;
  struct tcase {
    const char* what;
    u32 flags, word, bits;
    s32 answer;
    u32 code, arg;  // code 0: nothing called
    u32 next;
  };
  // The argument is 2 when bit 0x100 of the word is clear, plus 1 when the signed upper half is
  // above zero. 0x7FFF0077 gives 2 + 1 = 3, while 0x80000077 has a negative upper half and gives
  // 2.
  const tcase cases[] = {
      {"not sending", 0x00000020u, 0x00010077u, 0, 0, 0, 0, kCmd + 4},
      {"operand 0, option clear", 0x00800000u, 0x00000077u, 0, 0, 0x6B, 2, kCmd + 4},
      {"negative operand", 0x00800000u, 0x80000077u, 2, 0, 0x6C, 2, kCmd + 4},
      {"operand 1, option set", 0x00800000u, 0x00010177u, 0, 0, 0x6B, 1, kCmd + 4},
      {"operand 0x7FFF", 0x00800000u, 0x7FFF0077u, 2, 0, 0x6C, 3, kCmd + 4},
      {"refused waits", 0x00800000u, 0x7FFF0077u, 2, -1, 0x6C, 3, kCmd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), c.flags);
    poke32(kBlock + in_block(OBJ_SCRIPT_PC), kCmd);
    poke32(kCmd, c.word);
    // The routine reads these flags through the pointer that the kPlayerOf stub returns; value 2
    // selects code 0x6C.
    poke32(kPlayer + PR_FLAGS, c.bits);
    stub_ret(kPlayerOf, kPlayer);
    stub_ret(kRunBothArg, u32(c.answer));
    g::r(g::A0, kBlock);
    // The routine keeps the block in s0, so a marker proves the caller's value is restored on
    // every exit, the waiting one included.
    g::r(g::S0, 0x5050);
    ASSERT_TRUE(run(0x800BD958u));
    // Without the flag even the player lookup is skipped, yet the script still advances.
    if (c.code == 0) {
      EXPECT_TRUE(calls().empty());
    } else {
      ASSERT_EQ(called_addrs(), (std::vector<u32>{kPlayerOf, kRunBothArg}));
      EXPECT_EQ(calls()[1].a[0], kBlock);
      EXPECT_EQ(calls()[1].a[1], c.code);
      EXPECT_EQ(calls()[1].a[2], c.arg);
    }
    // A negative answer leaves the script on the same command, so it runs again.
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), c.next);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
