// Re-aimed track evaluation in its three variants: short tracks evaluate
// frame 0 only; the corrected pose at the first, a middle, the last and an
// outside frame; the angle differences reduced to 16 bits or not; outputs
// that overlap an anchor; and the last-frame store into the slot tables.
#include <gtest/gtest.h>

#include "guest/parent_track_poses/tests/track_pose_test.h"

using namespace track_pose_test;

namespace {

constexpr u32 kA = 0x80500000u, kB = 0x80500010u, kS = 0x80500020u, kE = 0x80500030u;
constexpr u32 kPos = 0x80500040u, kAng = 0x80500060u;

class ReaimedTracksTest : public TrackPoseTest {
 protected:
  void SetUp() override {
    TrackPoseTest::SetUp();
    track(5);
    frames_[0] = {{100, -200, 300}, {1000, u16(-1000), 0x7000}};
    frames_[2] = {{150, -100, 320}, {2000, 0, 0x7800}};
    frames_[4] = {{200, 0, 340}, {3000, 1000, 0x7FF0}};
    put3(kA, {20, -220, 340});
    put3(kB, {280, 40, 260});
    put_ang(kS, {1100, u16(-900), 0x7100});
    put_ang(kE, {3400, 1400, 0x8010});
    fill(kPos - 4, 20, 0xCC);
    fill(kAng - 4, 14, 0xCC);
  }
  void run_member(u32 addr, s32 f) {
    if (addr == kReaimedStartEnd) call(addr, {u32(f), kTrack, kA, kB}, {kE, kPos, kAng});
    if (addr == kReaimedBoth) call(addr, {u32(f), kTrack, kA, kS}, {kB, kE, kPos, kAng});
    if (addr == kReaimedStart) call(addr, {u32(f), kTrack, kA, kS}, {kPos, kAng});
    EXPECT_EQ(peek32(kPos - 4), 0xCCCCCCCCu);
    EXPECT_EQ(peek32(kPos + 12), 0xCCCCCCCCu);
    EXPECT_EQ(peek16(kAng + 6), 0xCCCCu);
  }
};

TEST_F(ReaimedTracksTest, ShortTracksEvaluateFrameZeroOnly) {
  for (u32 addr : {kReaimedStartEnd, kReaimedBoth, kReaimedStart}) {
    for (s16 n : {1, 0, -3}) {
      SetUp();
      track(n);
      run_member(addr, 3);
      EXPECT_EQ(evaluated_, std::vector<s32>{0}) << std::hex << addr << " " << n;
      EXPECT_EQ(calls_of(kTrackEval).at(0).a[2], kPos);
      EXPECT_EQ(calls_of(kTrackEval).at(0).a[3], kAng);
      EXPECT_EQ(get3(kPos), (n == 1 ? frames_[0].p : vec3{0, 0, 0}));
      EXPECT_EQ(g::cfc1(), 0u);
      TearDown();
    }
  }
}

TEST_F(ReaimedTracksTest, CorrectionMovesLinearlyWithTheFrame) {
  struct tc {
    u32 addr;
    s32 f;
    std::vector<s32> evaluated;
    vec3 pos;
    ang3 ang;
  };
  const tc cases[] = {
      // Both ends anchored: A/S at 0, B/E at the end; angles the long way round.
      {kReaimedBoth, 0, {0, 0, 4}, {20, -220, 340}, {1100, u16(-900), 0x7100}},
      {kReaimedBoth, 2, {0, 2, 4}, {150, -90, 300}, {2250, 250, 0xF890}},
      {kReaimedBoth, 4, {0, 4, 4}, {280, 40, 260}, {3400, 1400, 0x8010}},
      {kReaimedBoth, 6, {0, 6, 4}, {160, 70, -140}, {550, 550, 0x7FB0}},
      // Start position only; the end pose; angles the short way round.
      {kReaimedStartEnd, 0, {0, 0, 4}, {20, -220, 340}, {1000, u16(-1000), 0x7000}},
      {kReaimedStartEnd, 2, {0, 2, 4}, {150, -90, 300}, {2200, 200, 0x7810}},
      {kReaimedStartEnd, 4, {0, 4, 4}, {280, 40, 260}, {3400, 1400, 0x8010}},
      // Start pose only; the end is the track's own.
      {kReaimedStart, 0, {0, 0}, {20, -220, 340}, {1100, u16(-900), 0x7100}},
      {kReaimedStart, 2, {0, 2}, {110, -110, 340}, {2050, 50, 0x7880}},
      {kReaimedStart, 4, {0, 4}, {200, 0, 340}, {3000, 1000, 0x7FF0}},
  };
  for (const tc& c : cases) {
    SetUp();
    run_member(c.addr, c.f);
    EXPECT_EQ(evaluated_, c.evaluated) << std::hex << c.addr << std::dec << " f " << c.f;
    EXPECT_EQ(get3(kPos), c.pos) << std::hex << c.addr << std::dec << " f " << c.f;
    EXPECT_EQ(get_ang(kAng), c.ang) << std::hex << c.addr << std::dec << " f " << c.f;
    TearDown();
  }
}

// Six frames (divisor 5, no power of two) at frame 3: the rates (A - P0) / 5
// = (-77, -17, 38) / 5 and (S - H0) / 5 = (103, 103, 256) / 5, times 5 - 3
// = 2, added to the pose at frame 3 and truncated toward zero: 130 - 30.8,
// -170 - 6.8, 310 + 15.2; 1500 + 41.2, -500 + 41.2, 0x7400 + 102.4.
TEST_F(ReaimedTracksTest, StartAnchorOnATrackOfSixFrames) {
  track(6);
  frames_[3] = {{130, -170, 310}, {1500, u16(-500), 0x7400}};
  put3(kA, {23, -217, 338});
  put_ang(kS, {1103, u16(-897), 0x7100});
  run_member(kReaimedStart, 3);
  EXPECT_EQ(evaluated_, (std::vector<s32>{0, 3}));
  EXPECT_EQ(get3(kPos), (vec3{99, -176, 325}));
  EXPECT_EQ(get_ang(kAng), (ang3{1541, u16(-458), 0x7466}));
}

TEST_F(ReaimedTracksTest, AnchorsAreReadAfterTheFrameIsEvaluated) {
  // The output position is the anchor A: A is the pose at f by then.
  put3(kPos, {20, -220, 340});
  call(kReaimedStart, {2, kTrack, kPos, kS}, {kPos, kAng});
  EXPECT_EQ(get3(kPos), (vec3{175, -50, 330}));
}

TEST_F(ReaimedTracksTest, OutOfRangeSumsTruncateToTheSmallestWord) {
  expect_reports(0, 0, 6);  // three position words and three angles out of range
  testing::internal::CaptureStderr();
  run_member(kReaimedBoth, 0x40000000);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[FPE]"), std::string::npos);
  EXPECT_EQ(get3(kPos), (vec3{INT32_MIN, INT32_MIN, INT32_MIN}));
  EXPECT_EQ(get_ang(kAng), (ang3{0, 0, 0}));
}

// ---- the last-frame store ---------------------------------------------------------------------

TEST_F(ReaimedTracksTest, LastFrameGoesIntoTheSlotOfTheSelector) {
  struct tc {
    u32 selector;
    s16 n;
    bool unwritten;
    u32 slot;
    vec3 pos;
    std::array<u16, 9> ang;
  };
  const tc cases[] = {
      {0, 5, false, 0, {200, 0, 340}, {3000, 1000, 0x7FF0, 3000, 1000, 0x7FF0, 0, 0, 0}},
      {6, 3, false, 2, {150, -100, 320}, {2000, 0, 0x7800, 2000, 0, 0x7800, 0, 0, 0}},
      {0xFFFFFFFFu, 1, false, 3, {100, -200, 300}, {1000, u16(-1000), 0x7000, 1000, u16(-1000), 0x7000, 0, 0, 0}},
      {1, 0, false, 1, {0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {5, -2, false, 1, {0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {2, 5, true, 2, {0x55555555, 0x55555555, 0x55555555}, {0x5555, 0x5555, 0x5555, 0x5555, 0x5555, 0x5555, 0, 0, 0}},
  };
  for (const tc& c : cases) {
    SetUp();
    track(c.n);
    unwritten_ = c.unwritten;
    fill(kEndPositions - 4, 4 + 48 + 72 + 4, 0x55);
    g::r(g::A0, kTrack);
    g::r(g::A1, c.selector);
    ASSERT_TRUE(run(kLastFrameStore));
    EXPECT_EQ(g::r(g::V0), c.slot);
    EXPECT_EQ(evaluated_, std::vector<s32>{c.n - 1});
    for (u32 s = 0; s < 4; ++s) {
      const u32 p = kEndPositions + 12 * s, a = kEndAngles + 18 * s;
      std::array<u16, 9> ang;
      for (u32 i = 0; i < 9; ++i) ang[i] = peek16(a + 2 * i);
      if (s == c.slot) {
        EXPECT_EQ(get3(p), c.pos) << c.selector;
        EXPECT_EQ(ang, c.ang) << c.selector;
      } else {
        EXPECT_EQ(get3(p), (vec3{0x55555555, 0x55555555, 0x55555555})) << c.selector << " slot " << s;
        EXPECT_EQ(peek16(a), 0x5555u) << c.selector << " slot " << s;
        EXPECT_EQ(peek16(a + 16), 0x5555u) << c.selector << " slot " << s;
      }
    }
    EXPECT_EQ(peek32(kEndPositions - 4), 0x55555555u);
    EXPECT_EQ(peek32(kEndAngles + 72), 0x55555555u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
