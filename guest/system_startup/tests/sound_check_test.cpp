// The sound check screen: the memory test with the sound CPU held, the
// animated opening page with its press or poll limit, and the check page for
// each result of the sound CPU's start and handshake.
#include <gtest/gtest.h>

#include "guest/system_startup/tests/system_test.h"

using namespace system_startup;

namespace {

// Guest addresses of the page strings. The tests compare the pointer each print receives in a3,
// not the characters behind it.
constexpr u32 kOpeningTitle = 0x801DE09Cu, kOpeningLeft = 0x801DE03Cu, kOpeningRight = 0x801DE040u;
constexpr u32 kOpeningFooter = 0x802BDD80u, kCheckTitle = 0x801DE0B8u, kReportLabel = 0x801DE0D4u;
constexpr u32 kNoAnswer = 0x801DE0F0u, kBadReport = 0x801DE128u;
constexpr u32 kFail = 0x801DE080u, kPass = 0x801DE084u, kPrompt = 0x801DE088u;

class SoundCheckTest : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    for (u32 r : {kSoundHold, kItem8Test, kSoundRun, kClearText, kPrintString, kPrintHex4, kPrintHexN, kAnimFrame,
                  kMsgShow, kMsgPlace, kMsgSelect, kPieceLine, kMsgHide})
      record(r);
    // The three reports differ so that each can be traced to its print: A appears alone as four
    // digits, B and C together as 0x1234FFFF. With C at 0xFFFF, a sign-extended read ORed into the
    // low half would turn the upper half into 0xFFFF and show up.
    poke16(kSoundReportA, 0x5AA5);
    poke16(kSoundReportB, 0x1234);
    poke16(kSoundReportC, 0xFFFF);
    poke32(kBannerFlag, 1);
  }
  // The handshake returns `result`; the banner flag is kept as it stood then.
  void handshake(s32 result) {
    stub(kBringUp, [this, result](u32) {
      // Sampled inside the stub because the flag is back at 1 when the routine returns; a check
      // after the run could not see it cleared.
      banner_during = peek32(kBannerFlag);
      g::r(g::V0, u32(result));
    });
  }
  u32 banner_during = 0xDEAD;
  // Unlike prints_of, this keeps the fifth argument word, which matters for calls that pass one on
  // the stack.
  std::vector<sys_call> calls_to(u32 addr) const {
    std::vector<sys_call> v;
    for (const auto& c : recorded)
      if (c.addr == addr) v.push_back(c);
    return v;
  }
  // The recorded calls from the check page's title on.
  std::vector<sys_print> check_page_strings() const {
    std::vector<sys_print> all = strings();
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].text == kCheckTitle) return std::vector<sys_print>(all.begin() + long(i), all.end());
    // Without the title the result is empty, so a page that was never drawn fails the comparison.
    return {};
  }
};

TEST_F(SoundCheckTest, EachHandshakeResultHasItsPageAndOnlySuccessGoesOnAtOnce) {
  struct Case {
    s32 result;
    std::vector<sys_print> strings;
    std::vector<sys_call> hex8;
    // True when the page stays up until a second press.
    bool waits;
  } cases[] = {
      {-1, {{30, 14, 0x4000, kPass}}, {}, false},
      {0, {{30, 14, 0x2000, kFail}, {7, 14, 0x2000, kNoAnswer}}, {}, true},
      {2,
       {{30, 14, 0x2000, kFail}, {3, 14, 0, kBadReport}, {11, 29, 0, kPrompt}},
       {{kPrintHexN, 28, 14, 0x2000, 0x1234FFFFu, 8}},
       true},
  };
  for (const auto& c : cases) {
    // The presses at reads 1 and 4 use opposite ends of the input word, and swapping them gives
    // both waits a turn with the top bit and with the bottom bit.
    for (bool bottom_first : {false, true}) {
      SetUp();
      handshake(c.result);
      press_on({1, 4}, bottom_first);  // the first read ends the opening page
      ASSERT_TRUE(run(kSoundCheck));

      std::vector<sys_print> want = {{6, 10, 0, kCheckTitle}, {8, 12, 0, kReportLabel}};
      want.insert(want.end(), c.strings.begin(), c.strings.end());
      EXPECT_EQ(check_page_strings(), want) << c.result << " " << bottom_first;
      EXPECT_EQ(prints_of(kPrintHex4), (std::vector<sys_print>{{28, 12, 0, 0x5AA5}}));
      // Compared as whole calls, since the digit count 8 is the fifth argument and a sys_print
      // would drop it.
      EXPECT_EQ(calls_to(kPrintHexN), c.hex8);
      EXPECT_EQ(prints_of(kMsgPlace), (std::vector<sys_print>{{4, 27, 0x8000, 0}}));
      EXPECT_EQ(prints_of(kPieceLine), (std::vector<sys_print>{{4, 27, 32, 0}}));
      std::vector<u32> selects;
      for (const auto& s : calls_to(kMsgSelect)) selects.push_back(s.a0);
      EXPECT_EQ(selects, c.waits ? (std::vector<u32>{0, 1}) : (std::vector<u32>{0}));
      EXPECT_EQ(count(kMsgHide), c.waits ? 0 : 1);
      // A waiting page polls at reads 2, 3 and 4 and leaves on the last; success polls no further
      // after read 1. The input read is not in `recorded`, so count goes through calls() instead.
      EXPECT_EQ(count(kReadInputs), c.waits ? 4 : 1);
      EXPECT_EQ(banner_during, 0u);
      EXPECT_EQ(peek32(kBannerFlag), 1u);
      EXPECT_EQ(recorded_addrs().back(), kClearText);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

TEST_F(SoundCheckTest, OpeningPageRunsTheMemoryTestFirstAndAnimatesUntilAPress) {
  handshake(-1);
  press_at(3);
  // 0x47 is 71, and 71 / 4 rounds down to 17, the 0x11 expected as the fifth argument below.
  poke32(kTickCount, 0x47);
  // S0 and S1 belong to the caller, so the routine must hand both back unchanged.
  g::r(g::S0, 0x11111111u);
  g::r(g::S1, 0x22222222u);
  ASSERT_TRUE(run(kSoundCheck));

  const std::vector<u32> order = recorded_addrs();
  ASSERT_GE(order.size(), 9u);
  EXPECT_EQ(std::vector<u32>(order.begin(), order.begin() + 4),
            (std::vector<u32>{kSoundHold, kItem8Test, kSoundRun, kClearText}));
  const std::vector<sys_print> texts = strings();
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(std::vector<sys_print>(texts.begin(), texts.begin() + 4),
            (std::vector<sys_print>{{7, 10, 0, kOpeningTitle},
                                    {16, 19, 0, kOpeningLeft},
                                    {17, 19, 0x2000, kOpeningRight},
                                    {25, 25, 0, kOpeningFooter}}));
  // Two polls without a press draw both animations with the clock tick / 4.
  const sys_call left{kAnimFrame, 7, 10, 0x8000, 1, 0x11}, right{kAnimFrame, 32, 10, 0x8400, 2, 0x11};
  EXPECT_EQ(calls_to(kAnimFrame), (std::vector<sys_call>{left, right, left, right}));
  EXPECT_EQ(g::r(g::S0), 0x11111111u);
  EXPECT_EQ(g::r(g::S1), 0x22222222u);

  // The clock follows the tick count as it runs, shifted arithmetically.
  SetUp();
  handshake(-1);
  press_at(3);
  // This is -8 as a signed word. Each draw adds 4, so the clocks run -2, -1, 0, 1; a logical shift
  // would start at 0x3FFFFFFE instead.
  poke32(kTickCount, 0xFFFFFFF8u);
  // Replaces the recording stub from SetUp, so it has to push its own entry. Moving the tick
  // inside the draw shows that the count is read again for the second animation of the same poll.
  stub(kAnimFrame, [this](u32) {
    recorded.push_back({kAnimFrame, g::r(g::A0), 0, 0, 0, peek32(g::r(g::SP) + 16)});
    poke32(kTickCount, peek32(kTickCount) + 4);
  });
  ASSERT_TRUE(run(kSoundCheck));
  std::vector<u32> clocks;
  for (const auto& c : calls_to(kAnimFrame)) clocks.push_back(c.a4);
  EXPECT_EQ(clocks, (std::vector<u32>{0xFFFFFFFEu, 0xFFFFFFFFu, 0u, 1u}));
}

TEST_F(SoundCheckTest, OpeningPageGivesUpAfter174762PollsWithoutAPress) {
  handshake(-1);
  // Reads are numbered from 1, so 0 matches none and no press ever comes.
  press_at(0);
  ASSERT_TRUE(run(kSoundCheck));
  EXPECT_EQ(count(kReadInputs), 174762);
  // Both animations are drawn on the last poll too; only a poll that finds a press skips them.
  EXPECT_EQ(count(kAnimFrame), 2 * 174762);
  EXPECT_EQ(check_page_strings().size(), 3u);  // the page went on to the check
}

}  // namespace
