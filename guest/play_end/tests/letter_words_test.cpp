// Words in 3D letters and the mode-18 screen: the models and positions of a
// row for strings and spacings that expose the halvings, the arguments on
// the stack, and the screen's set-up, timeline and next mode.
#include <gtest/gtest.h>

#include "guest/play_end/play_end.h"
#include "guest/testing/routine_test.h"

using namespace play_end;

namespace {

// The guest address that the row helper writes its test strings to and passes in a0.
constexpr u32 kText = 0x80250000u;

// One recorded letter: the model number and its signed x, the two values that change along a row.
// The comparison lets whole vectors be matched, and the stream operator below makes a mismatch
// readable.
struct draw {
  u32 model;
  s32 x;
  bool operator==(const draw& o) const { return model == o.model && x == o.x; }
};
std::ostream& operator<<(std::ostream& os, const draw& d) { return os << "{" << d.model << ", " << d.x << "}"; }

// The letter drawing is replaced by a stub that logs its arguments, so the tests see where a word
// would stand without any graphics. The other services are bare stubs that leave just an entry in
// the call log.
class LetterWordsTest : public GuestRoutineTest {
 protected:
  std::vector<draw> draws;
  std::vector<std::vector<u32>> rest;  // y, z and the four stack words of each draw
  // The loops below call this once per case, so both logs are emptied here; otherwise the draws of
  // one case would count in the next.
  void SetUp() override {
    GuestRoutineTest::SetUp();
    draws.clear();
    rest.clear();
    stub(kModelDrawPrefixed, [this](u32) {
      // Arguments past the fourth lie on the caller's stack from sp + 16, above the 16 bytes kept
      // for a0-a3, so they must be read here, while the caller's frame still stands.
      const u32 sp = g::r(g::SP);
      draws.push_back({g::r(g::A0), g::rs(g::A1)});
      rest.push_back(
          {g::r(g::A2), g::r(g::A3), g::rd32(sp + 16), g::rd32(sp + 20), g::rd32(sp + 24), g::rd32(sp + 28)});
    });
    for (u32 a : {kSoundSetup, kCopyRefs, kDisplayBits, kReset, kFadeDown, kFadeUp, kClearPage, kPlayFiling, kGameEnd,
                  kBackdrop, kLinkReceive, kLinkSend})
      stub(a);
  }
  void row(const std::vector<u8>& text, s32 x, s32 s, u32 param = 0x1234ABCDu) {
    poke_bytes(kText, text);
    // The routine takes its fifth and sixth arguments from the stack, so sp is lowered by 32 to
    // make room for the words at sp + 16 and sp + 20. S0 gets a marker because a callee has to
    // hand it back unchanged.
    const u32 sp = kStackTop - 32;
    poke32(sp + 16, param);
    poke32(sp + 20, u32(s));
    g::r(g::SP, sp);
    g::r(g::A0, kText);
    g::r(g::A1, u32(x));
    g::r(g::A2, 0xFFFFFF00u);
    g::r(g::A3, 777);
    g::r(g::S0, 0x5050);
    ASSERT_TRUE(run(kLetterRow));
    EXPECT_EQ(g::r(g::SP), sp);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
  }
};

}  // namespace

TEST_F(LetterWordsTest, RowDrawsCapitalsCentredAndSkipsOtherBytes) {
  struct cse {
    std::vector<u8> text;
    s32 x, s;
    std::vector<draw> want;
  };
  // A capital advances by the spacing s, another byte by s / 2, and the row starts at x - (w - s)
  // / 2 for the total width w. For xAxxB with s = 4, w = 2 + 4 + 2 + 2 + 4 = 14 and the start is
  // -5; the first x moves on to A at -3, then 4 + 2 + 2 puts B at 5. In the last case the X after
  // the zero byte must not be drawn.
  const cse cases[] = {
      {{0}, 10, 100, {}},
      {{'a', 'z', '1', ' ', '@', '[', 0xC1, 0}, 10, 100, {}},
      {{'A', 0}, 10, 100, {{2964, 10}}},
      {{'Z', 0}, -3, 7, {{2989, -3}}},
      {{'A', 'B', 0}, 1000, 100, {{2964, 950}, {2965, 1050}}},
      {{'A', ' ', 'B', 0}, 1000, 100, {{2964, 925}, {2965, 1075}}},
      {{'A', 'B', 0}, 0, 5, {{2964, -2}, {2965, 3}}},  // odd spacing: the half is truncated
      {{'A', '1', 0}, 0, -5, {{2964, 1}}},             // negative spacing: toward zero
      // S = -5: h = -2, w = -5 - 2 - 5 = -12, (w - S) / 2 = -7 / 2 = -3, so
      // A at 100 + 3, then -5 and -2 on: B at 96.
      {{'A', '1', 'B', 0}, 100, -5, {{2964, 103}, {2965, 96}}},
      {{'x', 'A', 'x', 'x', 'B', 0}, 0, 4, {{2964, -3}, {2965, 5}}},
      {{'G', 'A', 'M', 'E', 0, 'X', 0}, 0, 10, {{2970, -15}, {2964, -5}, {2976, 5}, {2968, 15}}},
  };
  for (const cse& c : cases) {
    SetUp();
    row(c.text, c.x, c.s);
    EXPECT_EQ(draws, c.want) << c.text.size() << " " << c.s;
    // Each letter gets the same y and z, three zero angles and the caller's parameter as the last
    // stack word.
    for (const auto& r : rest) EXPECT_EQ(r, (std::vector<u32>{0xFFFFFF00u, 777, 0, 0, 0, 0x1234ABCDu}));
    TearDown();
  }
}

TEST_F(LetterWordsTest, SetUpPreparesTheScreenAndRunsTheFirstStep) {
  // With the step stubbed, the countdown is still at its full 240 when the set-up returns.
  stub(kWordStep);
  // Bits 0x80 and 0x01 are set beforehand so that the result 0x83 proves the screen bit 0x02 is
  // added and the others are kept.
  poke8(kGameFlags, 0x81);
  poke32(kLinkTimeout, 16);
  poke32(kTopMode, 17);
  ASSERT_TRUE(run(kWordSetup));
  EXPECT_EQ(peek8(kGameFlags), 0x83u);
  EXPECT_EQ(peek32(kLinkTimeout), 0u);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kSoundSetup, kCopyRefs, kDisplayBits, kFadeDown, kClearPage, kPlayFiling,
                                              kGameEnd, kBackdrop, kWordStep}));
  EXPECT_EQ(calls_of(kDisplayBits)[0].a[0], 0u);
  EXPECT_EQ(calls_of(kDisplayBits)[0].a[1], 0u);
  EXPECT_EQ(calls_of(kFadeDown)[0].a[0], kFadeBlack);
  EXPECT_EQ(calls_of(kFadeDown)[0].a[1], 20u);
  EXPECT_EQ(calls_of(kGameEnd)[0].a[0], 9u);
  EXPECT_EQ(calls_of(kBackdrop)[0].a[0], 0u);
  EXPECT_EQ(peek32(kScreenCount), 240u);
  EXPECT_EQ(peek32(kTopMode), 18u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(LetterWordsTest, ScreenDrawsTheWordEveryFrameAndEndsByTheNameEntryFlag) {
  // The value 0x100 has a zero low byte, so it shows that the whole word is tested.
  for (u32 name_entry : {0u, 1u, 0x100u}) {
    SetUp();
    poke_str(kScreenWord, "OK");
    poke32(kNameEntry, name_entry);
    std::vector<s32> fades, clears;
    // These stubs note the countdown at the moment of the call, which shows that the new count is
    // stored before the fade or the clear is called.
    stub(kFadeUp, [&](u32) { fades.push_back(g::rds32(kScreenCount)); });
    stub(kClearPage, [&](u32) { clears.push_back(g::rds32(kScreenCount)); });
    poke32(kScreenCount, 999);
    ASSERT_TRUE(run(kWordSetup));
    // The set-up runs the first step itself, so the count starts at 1. Step n leaves 240 - n in
    // the countdown: the fade comes at step 199 (41), and step 241 leaves -1 and ends the screen.
    // The limit of 400 keeps a mode that never changes from hanging the test.
    int steps = 1;
    while (peek32(kTopMode) == 18 && steps < 400) {
      ASSERT_TRUE(run(kWordStep));
      ++steps;
    }
    EXPECT_EQ(steps, 241);
    EXPECT_EQ(peek32(kTopMode), name_entry ? 12u : 10u);
    EXPECT_EQ(fades, std::vector<s32>{41});
    // The set-up clears the page before it loads the countdown, hence the old 999.
    EXPECT_EQ(clears, (std::vector<s32>{999, 1}));
    EXPECT_EQ(draws.size(), 2u * 241u);
    // Two letters at spacing 0x4000 are 0x8000 wide, so the first stands (0x8000 - 0x4000) / 2 =
    // 0x2000 left of the centre and the second as far to the right.
    EXPECT_EQ(draws[0], (draw{2899 + 'O', -0x2000}));
    EXPECT_EQ(draws[1], (draw{2899 + 'K', 0x2000}));
    EXPECT_EQ(rest[1], (std::vector<u32>{160, 0xFFFCE000u, 0, 0, 0, 0x4000}));
    // The last step: statistics reset, the display bits twice, then the word.
    const auto& c = calls();
    // The size is unsigned, so with fewer than seven calls the subtraction below would wrap round.
    ASSERT_GE(c.size(), 7u);
    std::vector<u32> tail;
    for (size_t i = c.size() - 7; i < c.size(); ++i) tail.push_back(c[i].addr);
    EXPECT_EQ(tail, (std::vector<u32>{kLinkReceive, kLinkSend, kReset, kDisplayBits, kDisplayBits, kModelDrawPrefixed,
                                      kModelDrawPrefixed}));
    TearDown();
  }
}

TEST_F(LetterWordsTest, PausedStepHoldsTheCountdownAndStillLinksAndDraws) {
  poke_str(kScreenWord, "A");
  // From 0 an unpaused step would go to -1 and leave the screen, so an unchanged 0 and mode 18
  // show that the pause holds both.
  poke32(kScreenCount, 0);
  poke32(kTopMode, 18);
  poke16(kPause, 1);
  ASSERT_TRUE(run(kWordStep));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kLinkReceive, kLinkSend, kDisplayBits, kModelDrawPrefixed}));
  EXPECT_EQ(calls_of(kDisplayBits)[0].a[0], 1u);
  EXPECT_EQ(calls_of(kDisplayBits)[0].a[1], 1u);
  EXPECT_EQ(draws, (std::vector<draw>{{2964, 0}}));
  EXPECT_EQ(peek32(kScreenCount), 0u);
  EXPECT_EQ(peek32(kTopMode), 18u);
}
