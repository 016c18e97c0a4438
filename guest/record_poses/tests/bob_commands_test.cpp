// The per-frame routines of the bob commands: the motion step first, the
// movement sound for this cabinet's own record, the drop and the pose taken
// from the end pose, the turn sound of the drop command.
#include <gtest/gtest.h>

#include "guest/record_poses/tests/pose_test.h"

using namespace record_poses;

namespace {

constexpr u32 kSwitches = 0x80201000u;

// One record with its pose and end pose far apart. The motion step and both sound requests are
// stubs, so the tests see what the routines pass to them and write back.
class BobCommandsTest : public PoseTest {
 protected:
  struct sound {
    u32 code, pos_addr;
    // Read during the call, because the address may lie in the routine's own stack frame, as it
    // does for the turn sound.
    std::array<s32, 3> pos;
    u32 param;
  };
  std::vector<sound> sounds;

  void SetUp() override {
    PoseTest::SetUp();
    sounds.clear();
    // The motion step raises the end pose by 0x10 before the pose is taken.
    stub(kMotionStep, [this](u32) { poke32(kRec + PR_TARGET_POS + 4, peek32(kRec + PR_TARGET_POS + 4) + 0x10); });
    for (u32 r : {kSoundRequest, kRequestMod})
      stub(r, [this, r](u32) {
        // The fifth argument is read from sp + 16 for kRequestMod alone; the other request records
        // 0xDEAD, which matches no expected parameter.
        sounds.push_back(
            {g::r(g::A0), g::r(g::A1), words(g::r(g::A1)), r == kRequestMod ? peek32(g::r(g::SP) + 16) : 0xDEADu});
        EXPECT_EQ(g::r(g::A2), 0u);
        EXPECT_EQ(g::r(g::A3), 0u);
      });
    poke32(kSoundSet, kSwitches);
    poke16(kSwitches + 4, 1);
    // The approach scales its rate by the first factor, the drop by the second: 12.5 gives 1250
    // and -3.0 gives 300.
    pokef(0x802C13C0u, 100.0f);
    pokef(0x802C13C4u, -100.0f);
    // The first angles lie 0xE000 apart, more than a signed 16-bit value holds. A wrapped
    // difference would turn 0x2000 the other way, so the approach test tells the two apart.
    pose(kRec, {100, 200, 300}, {0x7000, -0x100, 0x10});
    pose(kRec, {1100, 0x2000, -1300}, {-0x7000, 0x100, 0x20}, PR_TARGET_POS);
  }
  void frames(s16 f, s16 l, s16 n = 0) {
    poke16(kRec + PR_TRACK_POS, u16(f));
    poke16(kRec + PR_TRACK_LEN, u16(l));
    poke16(kRec + 0x1B2, u16(n));
  }
  bool run_on(u32 routine) {
    g::r(g::A0, kRec);
    return run(routine);
  }
};

}  // namespace

TEST_F(BobCommandsTest, MovementSoundOnlyForThisCabinetsRecord) {
  struct row {
    u32 routine;
    // The record is this cabinet's own when its side bit agrees with the local index: clear for 0,
    // set for 1.
    u32 local, side;
    u16 on;
    float rate;
    s32 param;  // -1: no request
  };
  const row rows[] = {
      {kBobApproach, 0, 0, 1, 12.5f, 1250},
      {kBobApproach, 1, kSideBit, 1, 400.0f, 0x7FFF},  // clamped
      {kBobApproach, 1, kSideBit, 1, 327.66f, 32766},
      {kBobApproach, 0, 0, 1, -0.5f, 0},     // negative: 0
      {kBobApproach, 1, 0, 1, 12.5f, -1},    // the other cabinet's record
      {kBobApproach, 0, 0, 0, 12.5f, -1},    // sounds off
      {kBobDropSound, 0, 0, 1, -3.0f, 300},  // its factor is -100
      {kBobDrop, 0, 0, 1, -3.0f, -1},
  };
  for (const row& r : rows) {
    SetUp();
    poke32(kLocalIndex, r.local);
    poke32(kRec + PR_FLAGS, r.side);
    poke16(kSwitches + 4, r.on);
    pokef(kRec + 0x1BC, r.rate);
    frames(5, 10, 3);
    ASSERT_TRUE(run_on(r.routine));
    const auto step = calls_of(kMotionStep);
    ASSERT_EQ(step.size(), 1u);
    EXPECT_EQ(step[0].a[0], kRec);
    EXPECT_EQ(step[0].a[1], 0x3D23D70Au);
    EXPECT_EQ(called_addrs()[0], kMotionStep);
    if (r.param < 0) {
      EXPECT_TRUE(sounds.empty()) << std::hex << r.routine << " " << r.rate;
    } else {
      ASSERT_EQ(sounds.size(), 1u) << std::hex << r.routine << " " << r.rate;
      EXPECT_EQ(sounds[0].code, 0x8Au);
      EXPECT_EQ(sounds[0].pos_addr, kRec);
      EXPECT_EQ(sounds[0].param, u32(r.param)) << r.rate;
    }
    TearDown();
  }
}

// Before frame n the pose moves by the remaining distance over n - f + 1, truncated toward zero:
// with n = 4, x moves 1000 / 5 = 200 at frame 0 and 1000 / 3 = 333 at frame 2. Near the track's
// end the target sinks: with r = l - 1 - f frames left and r below n - 1, the drop is 0x1800 x (n
// - 1 - r) / (n - 1), so frame 18 of 20 gives 0x1800 x 2 / 3 = 0x1000.
TEST_F(BobCommandsTest, ApproachClosesOnTheLoweredEndPose) {
  struct row {
    const char* what;
    s16 f, l, n;
    std::array<s32, 3> pos;
    std::array<s16, 3> angles;
  };
  // The target after the motion step: (1100, 0x2010 - drop, -1300), angles
  // (-0x7000, 0x100, 0x20).
  const row rows[] = {
      {"first of four steps",
       0,
       20,
       4,
       {100 + 200, 200 + (0x2010 - 200) / 5, 300 - 320},
       {0x7000 - 0xE000 / 5, -0x100 + 0x200 / 5, 0x10 + 3}},
      {"third step",
       2,
       20,
       4,
       {100 + 333, 200 + (0x2010 - 200) / 3, 300 - 533},
       {0x7000 - 0xE000 / 3, -0x100 + 0x200 / 3, 0x10 + 5}},
      {"at N: the target outright", 4, 20, 4, {1100, 0x2010, -1300}, {-0x7000, 0x100, 0x20}},
      {"N of 0: outright", 0, 20, 0, {1100, 0x2010, -1300}, {-0x7000, 0x100, 0x20}},
      {"drop at the last frame", 19, 20, 4, {1100, 0x2010 - 0x1800, -1300}, {-0x7000, 0x100, 0x20}},
      {"drop one frame before", 18, 20, 4, {1100, 0x2010 - 0x1000, -1300}, {-0x7000, 0x100, 0x20}},
      {"no drop at N - 1 frames left", 16, 20, 4, {1100, 0x2010, -1300}, {-0x7000, 0x100, 0x20}},
  };
  for (const row& r : rows) {
    SetUp();
    frames(r.f, r.l, r.n);
    poke32(kRec + PR_FLAGS, kAtEndBit | 1);
    ASSERT_TRUE(run_on(kBobApproach)) << r.what;
    EXPECT_EQ(words(kRec), r.pos) << r.what;
    EXPECT_EQ(halves(kRec + PR_ANGLES), r.angles) << r.what;
    EXPECT_EQ(peek32(kRec + PR_FLAGS), 1u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(BobCommandsTest, DropCommandsTakeTheLoweredEndPose) {
  struct row {
    s16 f, l;
    s32 drop;
  };
  // Here the drop shrinks instead, from 0x1800 at frame 0 to 0 at the last frame: 0x1800 x (l - 1
  // - f) / (l - 1). Frame 1 of 3 gives 0x1800 x 1 / 2 = 0xC00.
  const row rows[] = {{0, 10, 0x1800}, {9, 10, 0}, {1, 3, 0xC00}, {0, 2, 0x1800}};
  for (u32 routine : {kBobDropSound, kBobDrop}) {
    for (const row& r : rows) {
      for (u32 state : {0u, u32(kStateEndBit)}) {
        SetUp();
        frames(r.f, r.l);
        poke32(kRec + PR_STATE, state);
        // The flag starts as the opposite of the state's end bit, so both setting and clearing
        // show, and bit 2 must survive.
        poke32(kRec + PR_FLAGS, state ? 4 : kAtEndBit | 4);
        ASSERT_TRUE(run_on(routine));
        EXPECT_EQ(words(kRec), (std::array<s32, 3>{1100, 0x2010 - r.drop, -1300})) << r.f << " " << r.l;
        EXPECT_EQ(halves(kRec + PR_ANGLES), (std::array<s16, 3>{-0x7000, 0x100, 0x20}));
        EXPECT_EQ(peek32(kRec + PR_FLAGS), state ? kAtEndBit | 4 : 4u);
        TearDown();
      }
    }
  }
}

TEST_F(BobCommandsTest, DropWithOneFrameDividesByZero) {
  for (u32 routine : {kBobDropSound, kBobDrop, kBobApproach}) {
    SetUp();
    // A length of 1 makes the drop's divisor l - 1 zero; an n of 1 does the same to the approach's
    // n - 1.
    frames(routine == kBobApproach ? 1 : 0, 1, 1);  // the approach at N: no step
    expect_reports(1, 2);                           // the division's two reports and the program's break 7
    const u32 traps = kq_n_traps;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(run_on(routine));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(kq_n_traps, traps + 1) << std::hex << routine;
    EXPECT_NE(err.find("0x00001C00"), std::string::npos) << err;
    // The routine goes on after the trap with a drop of 0, so the end pose keeps its full height.
    EXPECT_EQ(words(kRec), (std::array<s32, 3>{1100, 0x2010, -1300})) << std::hex << routine;
    TearDown();
  }
}

TEST_F(BobCommandsTest, TurnSoundAtTheMiddleFrameWhileRunningBackward) {
  struct row {
    s16 f, l;
    u32 state, local;
    u16 on;
    bool sound;
  };
  // The middle is l / 2 rounded down: 3 for 7, 5 for 10. The frame 4 row rules out (l - 1) / 2 for
  // even counts.
  const row rows[] = {
      {3, 7, kStateCountDownBit, 0, 1, true},  // odd count: (7 - 1) / 2
      {5, 10, kStateCountDownBit, 0, 1, true},
      {4, 10, kStateCountDownBit, 0, 1, false},  // not the middle
      {5, 10, 0, 0, 1, false},                   // running forward
      {5, 10, kStateCountDownBit, 1, 1, false},  // the other cabinet's record
      {5, 10, kStateCountDownBit, 0, 0, false},  // sounds off
  };
  for (const row& r : rows) {
    SetUp();
    frames(r.f, r.l);
    poke32(kRec + PR_STATE, r.state);
    poke32(kLocalIndex, r.local);
    poke16(kSwitches + 4, r.on);
    pokef(kRec + 0x1BC, 1.0f);
    ASSERT_TRUE(run_on(kBobDropSound));
    std::vector<u32> codes;
    for (const auto& s : sounds) codes.push_back(s.code);
    std::vector<u32> expected;
    // The movement request comes first and needs no count-down bit. Rate 1.0 times -100 is
    // negative, which lowers the parameter to 0 but still sends the request.
    if (r.local == 0 && r.on) expected.push_back(0x8A);
    if (r.sound) expected.push_back(0x8B);
    EXPECT_EQ(codes, expected) << r.f << " " << r.l;
    if (r.sound) {
      // The position handed over: the pose position as the frame found it.
      EXPECT_EQ(sounds.back().pos_addr, kStackTop - 0x38 + 0x18);
      // The record already holds the end pose by the time the routine returns, so these values
      // show that the old position was copied before being overwritten.
      EXPECT_EQ(sounds.back().pos, (std::array<s32, 3>{100, 200, 300}));
    }
    TearDown();
  }
}
