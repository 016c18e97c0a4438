// The aim step: trigger edges, the fire mode and pulse request of each
// screen mode, the view ray and marks of valid shots; the reset; the output
// pulse over frames; starting, drawing and ageing the shot marks.
#include <gtest/gtest.h>

#include "guest/gun_aim/tests/gun_test.h"

using namespace gun_aim;

namespace {

constexpr u32 kAnimA = 0x80600000u;
constexpr u32 kAnimB = 0x80600100u;

class AimStepTest : public GunTest {
 protected:
  u32 read_result = 0;
  void SetUp() override {
    GunTest::SetUp();
    read_result = 0;
    stub_args(kAimRead, 3, 0, [this] {
      g::r(g::V0, read_result);
      poke32(kAimX, 0x1234);
      poke32(kAimY, 0xFFFF0077u);
    });
    stub_args(kViewRay);
    stub_args(kSoundFlags);
    stub_args(kModelDrawPrefixed, 4, 4);
  }
  // The aim step's own callees of this family, stubbed to see its requests.
  void isolate() {
    stub_args(kPulseStep);
    stub_args(kMarksDraw, 0);
  }
  u32 step(s32 mode) {
    mark_saved();
    args(u32(mode));
    EXPECT_TRUE(run(kAimStep));
    expect_saved();
    return g::r(g::V0);
  }
  void marks(std::initializer_list<s16> left) {
    u32 i = 0;
    for (s16 n : left) {
      poke16(mark(i), u16(n));
      poke16(mark(i) + 2, u16(100 + i));
      poke16(mark(i) + 4, u16(200 + i));
      ++i;
    }
  }
  // Pairs {model, age limit} of a mark animation, ended by `end`.
  void anim(u32 at, std::initializer_list<std::pair<u16, s16>> pairs, u16 end = 0) {
    poke16(at, 0x7777);
    u32 p = at + 2;
    for (auto [m, limit] : pairs) {
      poke16(p, m);
      poke16(p + 2, u16(limit));
      p += 4;
    }
    poke16(p, end);
    poke16(p + 2, 0x7FFF);
  }
};

}  // namespace

TEST_F(AimStepTest, ModesChooseFireModePulseRayAndMark) {
  struct Case {
    s32 mode;
    u16 prev, now;  // switch word at the previous latch and now
    u32 read;       // result of the aim reading
    u32 fire;       // fire mode handed to it
    s32 pulse;      // request, -1 none
    bool ray, mark;
    u32 v0;
  } cases[] = {
      {0, 0x0000, 0x0100, 1, 0, -1, false, false, 0}, {1, 0x0000, 0x0100, 1, 1, 1, true, true, 1},
      {20, 0x0100, 0x0100, 1, 0, -1, true, true, 1},  {7, 0x0000, 0x0100, 2, 1, 1, false, false, 2},
      {7, 0x0000, 0x0080, 0, 0, -1, false, false, 0}, {21, 0x0100, 0x0100, 0, 2, -1, false, false, 0},
      {21, 0x0100, 0x0100, 1, 2, 2, true, true, 1},   {99, 0x0000, 0x0100, 0, 2, 2, false, false, 0},
      {21, 0x0000, 0x0000, 2, 0, 2, false, false, 2}, {-1, 0x0000, 0x0100, 1, 1, 3, true, false, 1},
      {-2, 0x0000, 0x0100, 1, 1, 3, true, true, 1},   {-2, 0x0100, 0x0100, 1, 0, -1, true, true, 1},
      {-5, 0x0000, 0x8100, 1, 1, 3, true, false, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    isolate();
    poke32(kAimInputHeld, u32(s32(s16(c.prev))));
    poke16(kSwitchHeld, c.now);
    read_result = c.read;
    EXPECT_EQ(step(c.mode), c.v0) << c.mode;
    std::vector<arg_record> want = {rec(kAimRead, kAimX, kAimY, c.fire)};
    if (c.pulse >= 0) want.push_back(rec(kPulseStep, u32(c.pulse)));
    if (c.ray) want.push_back(rec(kViewRay, 0x1234, 0xFFFF0077u, kRayOrigin, kRayDirection));
    want.push_back(rec(kMarksDraw));
    EXPECT_EQ(records, want) << c.mode;
    EXPECT_EQ(half(kShotX), c.mark ? 0x1234 : 0) << c.mode;
    EXPECT_EQ(peek16(mark(0)), c.mark ? 12 : 0) << c.mode;
    EXPECT_EQ(peek32(kAimInputHeld), u32(s32(s16(c.now))));
    TearDown();
  }
}

TEST_F(AimStepTest, LatchKeepsSignExtendedWordAndNewBits) {
  isolate();
  poke32(kAimInputHeld, 0x00000300u);
  poke16(kSwitchHeld, 0x8201);
  step(1);
  EXPECT_EQ(peek32(kAimInputHeld), 0xFFFF8201u);
  EXPECT_EQ(peek32(kAimInputPressed), 0xFFFF8001u);
}

TEST_F(AimStepTest, ResetLatchesSwitchesOutputOffAndClearsMarks) {
  fill(kMarks - 2, 52, 0x11);
  poke16(kPulseCountdown, 3);
  poke16(kPulseLevel, 1);
  poke16(kSwitchHeld, 0x0100);
  isolate();
  mark_saved();
  ASSERT_TRUE(run(kAimReset));
  expect_saved();
  EXPECT_EQ(records, (std::vector<arg_record>{rec(kSoundFlags, 0x8000, 0)}));
  EXPECT_EQ(half(kPulseCountdown), 0);
  EXPECT_EQ(half(kPulseLevel), 1);
  for (u32 i = 0; i < kMarkSlots; ++i) {
    EXPECT_EQ(peek16(mark(i)), 0u);
    EXPECT_EQ(peek16(mark(i) + 2), 0x1111u);
    EXPECT_EQ(peek16(mark(i) + 4), 0x1111u);
  }
  EXPECT_EQ(peek16(kMarks - 2), 0x1111u);
  EXPECT_EQ(peek16(kMarks + 48), 0x1111u);
  // The trigger held through the reset is no press for the next step.
  records.clear();
  read_result = 0;
  step(1);
  EXPECT_EQ(records.front(), rec(kAimRead, kAimX, kAimY, 0));
  EXPECT_TRUE(records_of(kPulseStep).empty());
}

TEST_F(AimStepTest, MarksStartInTheFirstFreeSlot) {
  struct Case {
    std::vector<s16> left;
    s32 slot;  // -1: none free
  } cases[] = {
      {{5, 0, 0}, 1},
      {{5, 7, -3, 0}, 2},
      {{1, 2, 3, 4, 5, 6, 7, 8}, -1},
  };
  for (const auto& c : cases) {
    SetUp();
    fill(kMarks, 48, 0x22);
    for (u32 i = 0; i < c.left.size(); ++i) poke16(mark(i), u16(c.left[i]));
    args(0x12345u, 0xFFFFFFFFu);
    ASSERT_TRUE(run(kMarkStart));
    EXPECT_EQ(peek16(kShotX), 0x2345u);
    EXPECT_EQ(peek16(kShotY), 0xFFFFu);
    for (u32 i = 0; i < kMarkSlots; ++i) {
      if (s32(i) == c.slot) {
        EXPECT_EQ(peek16(mark(i)), 12u);
        EXPECT_EQ(peek16(mark(i) + 2), 0x2345u);
        EXPECT_EQ(peek16(mark(i) + 4), 0xFFFFu);
      } else {
        EXPECT_EQ(peek16(mark(i) + 2), 0x2222u) << i;
        EXPECT_EQ(peek16(mark(i)), i < c.left.size() ? u16(c.left[i]) : 0x2222u) << i;
      }
    }
    TearDown();
  }
}

TEST_F(AimStepTest, MarksDrawTheModelOfTheirAgeAndCountDown) {
  anim(kAnimA, {{0x100, 3}, {0x200, 8}, {0x300, 11}});
  anim(kAnimB, {{0x400, 12}});
  poke32(kMarkAnimA, kAnimA);
  poke32(kMarkAnimB, kAnimB);
  marks({12, 10, 9, 1, 0, -3, 4, 2});
  mark_saved();
  ASSERT_TRUE(run(kMarksDraw));
  expect_saved();
  auto draw = [](u32 model, u32 i) {
    return rec(kModelDrawPrefixed, model, 100 + i - 320, 240 - (200 + i), u32(-772), 0, 0, 0, 16);
  };
  EXPECT_EQ(records,
            (std::vector<arg_record>{draw(0x100, 0), draw(0x100, 1), draw(0x200, 2), draw(0x300, 6), draw(0x300, 7)}));
  const s16 after[] = {11, 9, 8, 0, 0, -3, 3, 1};
  for (u32 i = 0; i < kMarkSlots; ++i) EXPECT_EQ(half(mark(i)), after[i]) << i;

  // The second record, chosen by the setting byte.
  records.clear();
  poke8(kSideSetting, 2);
  marks({1, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(run(kMarksDraw));
  EXPECT_EQ(records, (std::vector<arg_record>{draw(0x400, 0)}));

  // The slot's x and y are signed: a mark left of the picture and above it.
  records.clear();
  marks({3, 0, 0, 0, 0, 0, 0, 0});
  poke16(mark(0) + 2, u16(-32));
  poke16(mark(0) + 4, u16(-16));
  ASSERT_TRUE(run(kMarksDraw));
  EXPECT_EQ(
      records,
      (std::vector<arg_record>{rec(kModelDrawPrefixed, 0x400, u32(-32 - 320), u32(240 + 16), u32(-772), 0, 0, 0, 16)}));
}

TEST_F(AimStepTest, AnAnimationEndingEarlyDrawsNothingButMarksAge) {
  struct Case {
    std::vector<std::pair<u16, s16>> pairs;
    u16 end;
  } cases[] = {{{}, 0}, {{}, 0x8000}, {{{0x100, 2}}, 0xFFFF}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kAnimA, 0);
    u32 p = kAnimA + 2;
    for (auto [m, l] : c.pairs) {
      poke16(p, m);
      poke16(p + 2, u16(l));
      p += 4;
    }
    poke16(p, c.end);
    poke16(p + 2, 0x7FFF);
    poke32(kMarkAnimA, kAnimA);
    marks({7});
    ASSERT_TRUE(run(kMarksDraw));
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(half(mark(0)), 6);
    TearDown();
  }
}

TEST_F(AimStepTest, PulseRunsThreeFramesAfterACountedRequest) {
  poke32(kShotCount, 41);
  // Per frame: the coin routine's step, then the screen's request (0: none).
  auto frames = [&](std::vector<s32> requests) {
    std::vector<u32> bits;
    for (s32 req : requests) {
      records.clear();
      args(0);
      EXPECT_TRUE(run(kPulseStep));
      if (req) {
        args(u32(req));
        EXPECT_TRUE(run(kPulseStep));
      }
      u32 on = 9;
      for (const auto& r : records) on = r.a[1];
      bits.push_back(on);
    }
    return bits;
  };
  // Request 1 in frame 0: on in frames 1-3, off in 4, a new one taken in 4.
  EXPECT_EQ(frames({1, 0, 0, 0, 2, 0}), (std::vector<u32>{0, 1, 1, 1, 0, 1}));
  EXPECT_EQ(peek32(kShotCount), 43u);
  // A request in a running pulse is replaced by a step: the pulse is shorter.
  EXPECT_EQ(frames({0, 0, 0, 1, 0, 1, 0}), (std::vector<u32>{1, 1, 0, 0, 1, 1, 0}));
  EXPECT_EQ(peek32(kShotCount), 44u);
  // Request 3 never raises the output, but holds off requests.
  EXPECT_EQ(frames({3, 1, 0, 0, 0, 0}), (std::vector<u32>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(peek32(kShotCount), 44u);
  EXPECT_EQ(half(kPulseLevel), 4);
  EXPECT_EQ(half(kPulseCountdown), 0);
}
