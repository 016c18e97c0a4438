// Strobes with acknowledgement, the flag mirror, the command post, the
// answer readers, the parameter block and the reset mark.
#include "guest/sound_interface/tests/sound_test.h"

using namespace sound_interface;

namespace {
class SoundCpuWordsTest : public SoundTest {};
}  // namespace

TEST_F(SoundCpuWordsTest, StrobesWaitUntilTakenAndDoNothingWhileStopped) {
  struct Case {
    u32 routine;
    u32 value;
  };
  for (const Case c : {Case{0x8009CBD0u, 0x3165}, Case{0x8009CC10u, 0x3164}}) {
    SetUp();
    // The CPU does not count as running yet, so the routine returns without writing the strobe or
    // reading it back.
    ASSERT_TRUE(run(c.routine));
    EXPECT_TRUE(chip_writes().empty());
    EXPECT_EQ(reads_of(shared(SH_ACK_STROBE)), 0);
    poke16(kSoundRunning, 3);
    // The word reads as the strobe twice, then as 0. The strobe is written once and only the
    // reading repeats; a script without the final 0 would leave the wait without an end.
    script_read(shared(SH_ACK_STROBE), {c.value, c.value, 0});
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{shared(SH_ACK_STROBE), 2, c.value}}));
    EXPECT_EQ(reads_of(shared(SH_ACK_STROBE)), 3);
    TearDown();
  }
}

TEST_F(SoundCpuWordsTest, FlagUpdateSetsOrClearsAndAlwaysMirrors) {
  poke16(kSoundFlags, 0x0101);
  g::r(g::A0, 0x8000);
  g::r(g::A1, 1);
  ASSERT_TRUE(run(0x8009CCD4u));
  EXPECT_EQ(peek16(kSoundFlags), 0x8101);
  // Only the low half of A0 is the mask, so 0x18000 clears bit 15 alone and the two bits set
  // beforehand survive.
  g::r(g::A0, 0x18000);
  g::r(g::A1, 0);
  ASSERT_TRUE(run(0x8009CCD4u));
  EXPECT_EQ(peek16(kSoundFlags), 0x0101);
  EXPECT_EQ(writes_to(shared(SH_FLAG_MIRROR)), (std::vector<u32>{0x8101, 0x0101}));
}

TEST_F(SoundCpuWordsTest, ACommandIsPostedOnlyIntoAFreeWord) {
  struct Case {
    u16 before;
    u32 a0;
    u32 v0;
    u16 after;
  };
  // V0 is 0 when the word was free; otherwise it is the refused command, 0x99 here, and the word
  // keeps its 7. Posting 0 also returns 0 but leaves the word free.
  for (const Case c : {Case{0, 0x12345, 0, 0x2345}, Case{0, 0, 0, 0}, Case{7, 0x99, 0x99, 7}}) {
    set_sh(SH_COMMAND, c.before);
    g::r(g::A0, c.a0);
    ASSERT_TRUE(run(0x8009D2B8u));
    EXPECT_EQ(g::r(g::V0), c.v0);
    EXPECT_EQ(sh(SH_COMMAND), c.after);
  }
}

TEST_F(SoundCpuWordsTest, AnswerReaders) {
  // The two wrong values differ from 0x4933 in the lowest and the highest bit, so the whole word
  // has to match.
  for (const u16 v : {u16(0x4933), u16(0x4932), u16(0xC933)}) {
    set_sh(SH_ANSWER_CHECK, v);
    ASSERT_TRUE(run(0x8009D2DCu));
    EXPECT_EQ(g::r(g::V0), v == 0x4933 ? 1u : 0u);
  }
  set_sh(SH_ANSWER, 0xFEDC);
  ASSERT_TRUE(run(0x8009D2F8u));
  EXPECT_EQ(g::r(g::V0), 0xFEDCu);
}

TEST_F(SoundCpuWordsTest, ParameterBlockThenItsStrobeAndTheResetMark) {
  // Eight halfwords are laid out but seven are sent. The place of the eighth, 0x305E, takes the
  // strobe, so 0xA007 must not appear.
  for (u32 i = 0; i < 8; ++i) poke16(0x80100002u + 2 * i, u16(0xA000 + i));
  g::r(g::A0, 0x80100002u);
  ASSERT_TRUE(run(0x8009D858u));
  std::vector<chip_write> want;
  for (u32 i = 0; i < 7; ++i) want.push_back({shared(0x3050 + 2 * i), 2, 0xA000 + i});
  want.push_back({shared(0x305E), 2, 0x3163});
  EXPECT_EQ(chip_writes(), want);
  // This runs after the comparison because its own write would lengthen the log.
  ASSERT_TRUE(run(kResetMark));
  EXPECT_EQ(sh(0x0580), 0x5A5A);
}
