// The cabinet-link test screen: its fixed texts, the pseudo-random test
// frames, the read-out of the link buffers, registers and counters, the
// blinking colour and the two controls.
#include <gtest/gtest.h>

#include "guest/device_test_screens/tests/screen_test.h"

using namespace device_test_screens;

namespace {
constexpr u32 kSetUp = 0x8008DB78u, kFrame = 0x8008DCB0u;
class LinkTestScreenTest : public ScreenTest {
 protected:
  // A frame sets the backdrop colour on each run, so the stub is installed for all tests here; the
  // blink test reads the colour from its recorded call.
  void SetUp() override {
    ScreenTest::SetUp();
    stub(prog::kBackdrop);
  }
};
}  // namespace

TEST_F(LinkTestScreenTest, SetUpPrintsTheLabelsAndSeedsTheFrames) {
  stub(prog::kClearPage);
  // A marker in the second type byte shows that set-up writes just the first one, with 5.
  poke8(kLinkOutType + 1, 0x77);
  ASSERT_TRUE(run(kSetUp));
  EXPECT_EQ(called_addrs().front(), prog::kClearPage);
  EXPECT_EQ(prints, (std::vector<printed>{str(15, 2, 0x802C31B4u, kHighlight), str(1, 8, 0x802C31C4u, kHighlight),
                                          str(1, 13, 0x802C31D0u, kHighlight), str(1, 18, 0x802C31E0u, kHighlight),
                                          str(1, 23, 0x802C31F0u, kHighlight), str(5, 9, 0x802C31FCu, kLabel),
                                          str(5, 10, 0x802C3204u, kLabel), str(5, 11, 0x802C320Cu, kLabel),
                                          str(5, 14, 0x802C31FCu, kLabel), str(5, 15, 0x802C3204u, kLabel),
                                          str(5, 16, 0x802C320Cu, kLabel)}));
  EXPECT_EQ(peek8(kLinkOutType), 5u);
  EXPECT_EQ(peek8(kLinkOutType + 1), 0x77u);
  EXPECT_EQ(peek32(kLinkSeed), 99u);
  EXPECT_EQ(peek32(kTopMode), 0x3Bu);
}

TEST_F(LinkTestScreenTest, FramesFollowTheGeneratorFromTheSeed) {
  poke32(kLinkSeed, 99);
  // The length is seed / 13 % 512 + 64, so 99 gives 7 + 64 = 71. The data starts one generator
  // step later: 5 x 99 + 1 = 0x1F0, whose low byte is 0xF0, then 5 x 0x1F0 + 1 = 0x9B1, giving
  // 0xB1.
  struct Frame {
    u16 length;
    std::vector<u8> start;
  } frames[] = {{71, {0xF0, 0xB1, 0x76, 0x4F, 0x8C, 0xBD}}, {107, {0x28, 0xC9, 0xEE, 0xA7, 0x44, 0x55}}, {465, {}}};
  u32 x = 99;
  for (const auto& f : frames) {
    // Refilled before each frame, so that a byte past the new length cannot be a leftover from an
    // earlier, longer frame.
    fill(kLinkOutData, 1024, 0xCC);
    const u32 divides = kq_n_divides;
    ASSERT_TRUE(run(kFrame));
    // kq_n_divides keeps counting across runs, so the difference is taken. The frame divides once,
    // and the remainder by 512 adds no divide of its own.
    EXPECT_EQ(kq_n_divides - divides, 1u);  // x / 13
    EXPECT_EQ(peek16(kLinkOutLength), f.length);
    for (size_t i = 0; i < f.start.size(); ++i) EXPECT_EQ(peek8(kLinkOutData + u32(i)), f.start[i]);
    x = 5 * x + 1;
    for (u32 i = 0; i < f.length; ++i) {
      ASSERT_EQ(peek8(kLinkOutData + i), u8(x));
      x = 5 * x + 1;
    }
    EXPECT_EQ(peek8(kLinkOutData + f.length), 0xCCu);  // nothing past the frame
    // The seed kept for the next frame is the step after the last byte. The first frame sends
    // steps 1 to 71 and stores step 72, which then decides the next length.
    EXPECT_EQ(peek32(kLinkSeed), x);
  }
  // Over many seeds the length stays within the data area.
  for (u32 seed : {0u, 0xFFFFFFFFu, 13u * 511u, 13u * 512u - 1u}) {
    poke32(kLinkSeed, seed);
    ASSERT_TRUE(run(kFrame));
    // Lengths run from 64 to 575; both seeds around 13 x 512 reach the upper end. The division is
    // unsigned: 0xFFFFFFFF gives 275 + 64 = 339, where a signed one would give 64.
    EXPECT_EQ(peek16(kLinkOutLength), ((seed / 13) % 512) + 64);
  }
}

TEST_F(LinkTestScreenTest, ReadOutShowsBuffersRegistersAndCounters) {
  poke32(kLinkSeed, 99);
  poke16(0x802CEDE4u, 0x1E4);
  poke16(0x802CEDE2u, 0x1E2);
  poke16(0x802CEDE8u, 0x1E8);
  const u32 regs[8] = {0x1234, 0, 0, 0, 0x4444, 0x5555, 0x6666, 0x7777};
  // Register n is the halfword at kLinkChip + 2 * n. Values are scripted for the five that are
  // displayed, and the expected list has them in the order 0, 4, 6, 5, 7.
  for (u32 n : {0u, 4u, 5u, 6u, 7u}) script_read(kLinkChip + 2 * n, {regs[n]});
  poke8(kLinkOutType, 5);
  poke8(kLinkOutType + 1, 200);
  poke16(kLinkInLength, 300);
  poke8(kPeerFrameType, 6);
  // Values with the top bit set, here 255 and later 0xFFFF in the frame counter, show that the
  // decimal fields are zero-extended and do not turn negative.
  poke8(kPeerFrameType + 1, 255);
  poke16(kLinkFrameCounter, 0xFFFF);
  poke16(kLinkFrameAt, 0xABCD);
  // Thirteen bytes are supplied but twelve are expected, so the last one shows where the dump
  // stops.
  for (u32 i = 0; i < 13; ++i) poke8(kLinkInData + i, u8(0x10 * i + 1));
  poke16(kP1Now, 0x0800);
  poke16(kP1New, kLeaveBit);
  ASSERT_TRUE(run(kFrame));
  std::vector<printed> expect{
      hex(2, 27, 0x1E4, 4, kValue),   hex(8, 27, 0x1E2, 4, kValue),   hex(14, 27, 0x1E8, 4, kValue),
      hex(2, 25, 0x1234, 2, kValue),  hex(5, 25, 0x4444, 4, kValue),  hex(10, 25, 0x6666, 4, kValue),
      hex(15, 25, 0x5555, 4, kValue), hex(20, 25, 0x7777, 4, kValue), dec(10, 9, 71, 4, kLabel),
      dec(10, 10, 5, 4, kLabel),      dec(10, 11, 200, 4, kLabel),    dec(10, 14, 300, 4, kLabel),
      dec(10, 15, 6, 4, kLabel),      dec(10, 16, 255, 4, kLabel),    dec(32, 2, 0xFFFF, 6, kLabel),
      hex(2, 19, 0xABCD, 2, kValue)};
  for (u32 i = 0; i < 12; ++i) expect.push_back(hex(5 + 3 * i, 19, 0x10 * i + 1, 2, kLabel));
  EXPECT_EQ(prints, expect);
  // The read-out above shows length 71 although memory now holds 0: the frame is built and
  // displayed first, and the held 0x0800 clears the length afterwards.
  EXPECT_EQ(peek16(kLinkOutLength), 0u);  // held 0x800: nothing to send
  EXPECT_EQ(peek32(kTopMode), 3u);
  // The link registers are only read by this screen; a write to any of them would disturb the link
  // itself.
  EXPECT_TRUE(writes_to(kLinkChip).empty());
}

TEST_F(LinkTestScreenTest, ColourBlinksWithTheFrameCounter) {
  // The bright colour appears when bits 1 to 6 of the counter are all clear, that is for 2 counts
  // out of 128. Counts 2 and 0x7E are the two ends of the dark stretch, and 128 starts the next
  // round.
  struct Case {
    u16 counter;
    u32 colour;
  } cases[] = {{0, 0xFF00FF}, {1, 0xFF00FF}, {128, 0xFF00FF}, {129, 0xFF00FF}, {2, 0x000080}, {0x7E, 0x000080}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kLinkFrameCounter, c.counter);
    ASSERT_TRUE(run(kFrame));
    ASSERT_EQ(count(prog::kBackdrop), 1);
    EXPECT_EQ(calls_of(prog::kBackdrop)[0].a[0], c.colour) << c.counter;
    TearDown();
  }
}
