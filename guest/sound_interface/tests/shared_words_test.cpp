// Channel command words, parameter words, the setting send and the reset.
#include "guest/sound_interface/tests/sound_test.h"

using namespace sound_interface;

namespace {
class SharedWordsTest : public SoundTest {};
}  // namespace

TEST_F(SharedWordsTest, SettingBytesGoOutUnsignedWithZeroAs0x80ThenTheStrobe) {
  // Both 0x00 and 0x80 arrive as 0x0080, and 0xFF must arrive as 0x00FF, not sign-extended. The
  // strobe has to be the last write, after all four values.
  poke_bytes(0x80100000u, {0x00, 0x01, 0xFF, 0x80});
  g::r(g::A0, 0x80100000u);
  ASSERT_TRUE(run(kSettingSend));
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{shared(0x3080), 2, 0x0080},
                                                    {shared(0x3082), 2, 0x0001},
                                                    {shared(0x3084), 2, 0x00FF},
                                                    {shared(0x3086), 2, 0x0080},
                                                    {shared(0x3088), 2, 0x3163}}));
}

TEST_F(SharedWordsTest, ChannelWordsStartStopReleaseAndBusy) {
  // Channel 5 has its word at 0x0100 + 2 * 5 = 0x010A. The start keeps bits 0-10 of the number and
  // adds 0x4000: 0x1234 becomes 0x0234, then 0x4234.
  g::r(g::A0, 5);
  g::r(g::A1, 0x1234);
  ASSERT_TRUE(run(kChannelStart));
  EXPECT_EQ(sh(0x010A), 0x4234);
  g::r(g::A1, 0xF834);  // bits 11-15 of the sound number are dropped
  ASSERT_TRUE(run(kChannelStart));
  EXPECT_EQ(sh(0x010A), 0x4034);
  g::r(g::A0, 0);
  g::r(g::A1, 0x0FFF);
  // The second start form adds 0x6000 in place of 0x4000, with the same cut to 11 bits: 0x0FFF
  // becomes 0x07FF, then 0x67FF.
  ASSERT_TRUE(run(kChannelStart2));
  EXPECT_EQ(sh(0x0100), 0x67FF);
  g::r(g::A0, 5);
  ASSERT_TRUE(run(kChannelStop));
  EXPECT_EQ(sh(0x010A), 0);

  struct Case {
    u16 before, after;
  };
  // Release only sets bit 13 and keeps the rest of the word. It does so even on a word of 0, which
  // becomes 0x2000.
  for (const Case c : {Case{0x8123, 0xA123}, Case{0x2000, 0x2000}, Case{0, 0x2000}}) {
    set_sh(0x0104, c.before);
    g::r(g::A0, 2);
    ASSERT_TRUE(run(kChannelRelease));
    EXPECT_EQ(sh(0x0104), c.after);
  }
  // Busy is bit 15 alone, so 0x7FFF is idle. Channel 31 is the last one, at 0x0100 + 2 * 31 =
  // 0x013E.
  for (const u16 w : {u16(0), u16(0x7FFF), u16(0x8000), u16(0xFFFF)}) {
    set_sh(0x013E, w);
    g::r(g::A0, 31);
    ASSERT_TRUE(run(kChannelBusy));
    EXPECT_EQ(g::r(g::V0), w >= 0x8000 ? 1u : 0u) << w;
  }
}

TEST_F(SharedWordsTest, ParameterWordsKeepTheLow16BitsAndReadBackUnsigned) {
  g::r(g::A0, 0xE4);
  // Parameter 0xE4 lives at 0x0200 + 2 * 0xE4 = 0x03C8, and the bits above 15 are lost in the
  // write.
  g::r(g::A1, 0x12345);
  ASSERT_TRUE(run(kParamWrite));
  EXPECT_EQ(sh(0x03C8), 0x2345);
  g::r(g::A0, 0xE4);
  ASSERT_TRUE(run(kParamRead));
  EXPECT_EQ(g::r(g::V0), 0x2345u);
  set_sh(0x03C8, 0x8000);
  ASSERT_TRUE(run(kParamRead));
  EXPECT_EQ(g::r(g::V0), 32768u);
}

TEST_F(SharedWordsTest, ResetSendsDefaultsClearsTheChannelsThenMarks) {
  poke_bytes(kDefaultSettings, {7, 0, 9, 0xFE});
  // The pattern reaches past the channel words, so a clear that runs too far becomes visible.
  for (u32 off = 0x0100; off < 0x0600; off += 2) set_sh(off, 0xC0DE);
  // The real routine writes a shared word of its own, which would add an entry to the list of
  // writes compared below.
  stub(kResetMark);
  ASSERT_TRUE(run(kChannelReset));
  std::vector<chip_write> want = {{shared(0x3080), 2, 7},
                                  {shared(0x3082), 2, 0x80},
                                  {shared(0x3084), 2, 9},
                                  {shared(0x3086), 2, 0xFE},
                                  {shared(0x3088), 2, 0x3163}};
  for (u32 ch = 0; ch < 32; ++ch) want.push_back({shared(0x0100 + 2 * ch), 2, 0});
  EXPECT_EQ(chip_writes(), want);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kResetMark}));
  // The 32 channel words end at 0x013E, so the word right after them must keep the pattern.
  EXPECT_EQ(sh(0x0140), 0xC0DE);
  EXPECT_EQ(sh(0x057E), 0xC0DE);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
