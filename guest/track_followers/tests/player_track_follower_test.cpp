// The player-side track follower: its set-up from the side's tables, the
// track steps it applies while its player record drives it (displacement,
// turn, drift, descent), the side's hook, its life once the drive stops, the
// orientation it reads back from its matrix, and the two side entries.
#include <gtest/gtest.h>

#include <cmath>

#include "guest/testing/world_angles.h"
#include "guest/track_followers/tests/follower_test.h"

using namespace track_followers;

namespace {

constexpr s32 kIndex = 3;
const u32 kRec = pool_record(kIndex);
constexpr u32 kSide = 1;
const u32 kPlayer = kRecords + player_record::kRecordSize * kSide;
constexpr u32 kBankWord = 0x80200000u;
constexpr u32 kBank = 0x80210000u;
constexpr u32 kHook = 0x80120000u;

class PlayerFollowerTest : public FollowerTest {
 protected:
  void SetUp() override {
    FollowerTest::SetUp();
    pokef(kFollowerScale, 1.0f);
    pokef(kFollowerK0, 1.0f / 16384);
    pokef(kFollowerK, 1.0f / 16384);
    poke32(kSideBank + 4 * kSide, kBankWord);
    poke32(kSlotRoutine + 4 * kSide, 0);
    poke16(kRec + REC_INDEX, kIndex);
    stub(kTrackOpen, [](u32) {
      g::wr16(g::r(g::A2), 0xFFFF);
      g::wr16(g::r(g::A3), 10);
    });
    stub(kHook);
  }
  // A follower past its set-up, with the identity matrix at the origin.
  void ready(s16 steps, s16 frame, s16 frames = 10) {
    poke16(kRec + FOLLOWER_READY, 1);
    poke32(kSlotObject + 4 * kSide, kIndex);
    poke16(kRec + FOLLOWER_STEPS, u16(steps));
    poke16(kRec + OBJ_TRACK_FRAME, u16(frame));
    poke16(kRec + OBJ_FRAME_COUNT, u16(frames));
    put_matrix(kRec + OBJ_LOCAL_MATRIX, kIdentity);
    for (u32 i = 0; i < 3; ++i) pokef(kRec + OBJ_TRACK_SCALE + 4 * i, 1.0f);
  }
  void drive(s16 player_steps) {
    poke32(kPlayer + PR_STATE, kStatePathBit | 0x10);
    poke16(kPlayer + PR_WORK_HALF, u16(player_steps));
  }
  bool call() {
    g::r(g::A0, kRec);
    g::r(g::A1, kSide);
    return run(kFollower);
  }
};

TEST_F(PlayerFollowerTest, SetUpTakesTheStartPoseOpensTheTrackAndAppliesFrameOne) {
  words(kSlotStart + 12 * kSide, {1000, 2000, -3000});
  halves(kSideAngles + 6 * kSide, {0x100, 0x200, 0x300});
  poke32(kBankWord, 0xFC05);  // bank 5 in the low ten bits
  poke32(kBankTableA + 8 * 5, kBank);
  poke16(kRec + OBJ_TRACK_ENTRY, 7);
  poke16(kRec + REC_FLAGS, 0x0107);
  poke16(kRec + FOLLOWER_TIMER, 40);
  track = [](s32) { return track_values{{16, 0, 0}, {}}; };
  ASSERT_TRUE(call());

  EXPECT_EQ(peek16(kRec + FOLLOWER_READY), 1);
  EXPECT_EQ(peek16(kRec + REC_FLAGS), 0x0101);
  EXPECT_EQ(peek16(kRec + OBJ_DRAW_FLAGS), 0x1000);
  ASSERT_EQ(rotations.size(), 2u);
  EXPECT_EQ(rotations[0], (std::array<s32, 3>{0x100, 0x200, 0x300}));
  auto opens = calls_of(kTrackOpen);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].a[0], kBank);
  EXPECT_EQ(opens[0].a[1], 7u);
  EXPECT_EQ(opens[0].a[2], kRec + OBJ_TRACK_STATE);
  EXPECT_EQ(opens[0].a[3], kRec + OBJ_FRAME_COUNT);
  EXPECT_EQ(peek32(kRec + OBJ_TRACK_BANK), kBank);
  EXPECT_EQ(eval_frames, (std::vector<s32>{1}));
  EXPECT_EQ(s32(peek32(kSlotObject + 4 * kSide)), kIndex);
  EXPECT_EQ(peek16(kRec + OBJ_TRACK_FRAME), 1);
  EXPECT_EQ(peek16(kRec + OBJ_FRAME_STATE), 1);
  EXPECT_EQ(peekf(kRec + OBJ_TRACK_SCALE + 8), 1.0f);
  // The step moved the start position along the matrix's first row.
  EXPECT_EQ(words(kRec + OBJ_LOCAL_POS), (std::array<s32, 3>{1016, 2000, -3000}));
  EXPECT_EQ(words(kRec + OBJ_WORLD_POS), (std::array<s32, 3>{1016, 2000, -3000}));
  // Not driven: the life timer counted once; the orientation read back
  // (the identity is a pure yaw: y = atan(0, 16384)).
  EXPECT_EQ(peek16(kRec + FOLLOWER_TIMER), 41);
  EXPECT_EQ(halves(kRec + OBJ_LOCAL_ANGLES), (std::array<s16, 3>{0, 16384, 0}));
  EXPECT_EQ(halves(kRec + OBJ_WORLD_ANGLES), (std::array<s16, 3>{0, 16384, 0}));
}

TEST_F(PlayerFollowerTest, SetUpWithoutABankStaysAtTheStartPoseAndGoesIdle) {
  words(kSlotStart + 12 * kSide, {5, 6, 7});
  halves(kSideAngles + 6 * kSide, {1, 2, 3});
  poke32(kBankWord, 825);
  turn = {100, 2, 3, 4, 5, 6, 7, 8, 9};
  for (u32 off : std::initializer_list<u32>{OBJ_TRACK_STATE, OBJ_TRACK_STATE + 2, OBJ_FRAME_COUNT, OBJ_FRAME_STATE})
    poke16(kRec + off, 0x5555);
  fill(kRec + OBJ_WORLD_ANGLES, 6, 0xEE);
  ASSERT_TRUE(call());
  EXPECT_EQ(count(kTrackOpen), 0);
  EXPECT_TRUE(eval_frames.empty());
  for (u32 off : std::initializer_list<u32>{OBJ_TRACK_STATE, OBJ_TRACK_STATE + 2, OBJ_FRAME_COUNT, OBJ_FRAME_STATE})
    EXPECT_EQ(peek16(kRec + off), 0) << off;
  EXPECT_EQ(peek32(kSlotObject + 4 * kSide), 0xFFFFFFFFu);
  EXPECT_EQ(words(kRec + OBJ_LOCAL_POS), (std::array<s32, 3>{5, 6, 7}));
  EXPECT_EQ(halves(kRec + OBJ_LOCAL_ANGLES), (std::array<s16, 3>{1, 2, 3}));
  EXPECT_EQ(get_matrix(kRec + OBJ_LOCAL_MATRIX), turn);
  EXPECT_EQ(peek16(kRec + OBJ_WORLD_ANGLES), 0xEEEE);  // an idle call reads nothing back
  EXPECT_TRUE(atan_args.empty());
}

TEST_F(PlayerFollowerTest, DrivenCallCatchesUpStepByStepThenCallsTheHookOnce) {
  ready(2, 8);
  drive(5);
  poke32(kSlotRoutine + 4 * kSide, kHook);
  halves(kRec + OBJ_POS_STEP, {5, 0, -7});
  words(kRec + OBJ_LOCAL_POS, {100, 200, 300});
  ASSERT_TRUE(call());
  EXPECT_EQ(eval_frames, (std::vector<s32>{9, 1, 2}));  // wraps to 1 past count - 1
  EXPECT_EQ(peek16(kRec + FOLLOWER_STEPS), 5);
  EXPECT_EQ(peek16(kRec + FOLLOWER_TIMER), 200);
  EXPECT_EQ(peek16(kRec + OBJ_FRAME_STATE), 2);
  EXPECT_EQ(words(kRec + OBJ_LOCAL_POS), (std::array<s32, 3>{115, 200, 279}));
  auto hooks = calls_of(kHook);
  ASSERT_EQ(hooks.size(), 1u);
  EXPECT_EQ(hooks[0].a[0], kPlayer);
  EXPECT_EQ(hooks[0].a[1], kPlayer + 40);
  EXPECT_EQ(hooks[0].a[2], kRec + OBJ_LOCAL_POS);
  EXPECT_EQ(called_addrs().back(), kArctan);  // the read-back comes after the hook
  EXPECT_EQ(eval_y, (std::vector<s32>{200, 200, 200}));

  // Not behind: no step, but the hook and the read-back run.
  SetUp();
  ready(5, 3);
  drive(5);
  poke32(kSlotRoutine + 4 * kSide, kHook);
  ASSERT_TRUE(call());
  EXPECT_TRUE(eval_frames.empty());
  EXPECT_EQ(count(kHook), 1);
  EXPECT_FALSE(atan_args.empty());
}

TEST_F(PlayerFollowerTest, TrackStepScalesTruncatesAndTurnsTheDisplacementIntoWorldAxes) {
  ready(0, 1);
  drive(1);
  // A permutation matrix: x takes w2, y takes w0, z takes w1.
  const matrix m = {0, 16384, 0, 0, 0, 16384, 16384, 0, 0};
  put_matrix(kRec + OBJ_LOCAL_MATRIX, m);
  pokef(kRec + OBJ_TRACK_SCALE, 0.5f);
  pokef(kRec + OBJ_TRACK_SCALE + 4, 0.5f);
  pokef(kRec + OBJ_TRACK_SCALE + 8, 1.0f);
  words(kRec + OBJ_LOCAL_POS, {1000, 2000, 3000});
  poke16(kRec + OBJ_TURN_STEP, 0x4000);
  track = [](s32) { return track_values{{3, -3, 100}, {0x10, 0x20, 0x30}}; };
  turn = {0, 16384, 0, -16384, 0, 0, 0, 0, 16384};
  ASSERT_TRUE(call());
  EXPECT_EQ(words(kRec + OBJ_LOCAL_POS), (std::array<s32, 3>{1100, 2001, 2999}));
  ASSERT_EQ(rotations.size(), 1u);
  EXPECT_EQ(rotations[0], (std::array<s32, 3>{0x10, 0x4020, 0x30}));
  EXPECT_EQ(get_matrix(kRec + OBJ_LOCAL_MATRIX), product(turn, m));
  EXPECT_EQ(get_matrix(kRec + OBJ_WORLD_MATRIX), product(turn, m));
}

TEST_F(PlayerFollowerTest, DescentSpeedsUpAndLandsOnItsStopLevel) {
  ready(0, 1, 100);
  drive(4);
  words(kRec + OBJ_LOCAL_POS, {0, 300, 0});
  poke32(kRec + OBJ_HEIGHT_OFFSET, 100);
  ASSERT_TRUE(call());
  EXPECT_EQ(eval_y, (std::vector<s32>{300, 266, 198, 100}));
  EXPECT_EQ(words(kRec + OBJ_LOCAL_POS), (std::array<s32, 3>{0, 100, 0}));
  EXPECT_EQ(peek16(kRec + OBJ_POS_STEP + 2), 0);
  EXPECT_EQ(peek32(kRec + OBJ_HEIGHT_OFFSET), 0u);

  // A first y already at the level lands at once.
  SetUp();
  ready(0, 1, 100);
  drive(1);
  words(kRec + OBJ_LOCAL_POS, {0, 120, 0});
  poke32(kRec + OBJ_HEIGHT_OFFSET, 100);
  ASSERT_TRUE(call());
  EXPECT_EQ(words(kRec + OBJ_LOCAL_POS)[1], 100);
  EXPECT_EQ(peek32(kRec + OBJ_HEIGHT_OFFSET), 0u);
}

TEST_F(PlayerFollowerTest, LifeEndsOneCallAfterTheDriveStopsUnlessPaused) {
  struct life_case {
    bool idle;
    s16 pause, timer;
    s16 timer_after;
    bool ended, read_back;
  } cases[] = {
      {false, 0, 200, 201, true, true},   // ends, the read-back still runs
      {false, 1, 200, 200, false, true},  // paused: the timer holds
      {true, 0, 200, 201, true, false},   // idle: ends without read-back
      {true, 0, 5, 6, false, false},     {true, 1, 5, 5, false, false},
  };
  for (const auto& c : cases) {
    SetUp();
    ready(0, 1);
    if (c.idle) poke32(kSlotObject + 4 * kSide, 0xFFFFFFFFu);
    poke16(kPause, u16(c.pause));
    poke16(kRec + FOLLOWER_TIMER, u16(c.timer));
    poke16(kRec + OBJ_FRAME_STATE, 7);
    fill(kRec + OBJ_WORLD_POS, 12, 0xEE);
    ASSERT_TRUE(call());
    EXPECT_EQ(s16(peek16(kRec + FOLLOWER_TIMER)), c.timer_after);
    EXPECT_EQ((peek16(kRec + REC_FLAGS) & 0x8000) != 0, c.ended);
    EXPECT_EQ(peek32(kRec + OBJ_WORLD_POS) != 0xEEEEEEEEu, c.read_back);
    EXPECT_EQ(peek16(kRec + OBJ_FRAME_STATE), c.idle ? 0 : 2);
    if (!c.idle) {
      EXPECT_EQ(peek32(kSlotObject + 4 * kSide), c.ended ? 0xFFFFFFFFu : u32(kIndex));
    }
    TearDown();
  }
}

TEST_F(PlayerFollowerTest, OrientationReadBackTakesTheCaseTheMatrixCalls) {
  struct readback_case {
    matrix m;
    std::array<s16, 3> angles;
    std::vector<std::pair<float, float>> args;
  };
  const readback_case cases[] = {
      // cos x = 0, m12 < 0: x = 0xC000, z from row 0.
      {{3, 4, 0, 0, 0, -16384, 0, 0, 0}, {s16(0xC000), 0, 4003}, {{4, 3}}},
      // cos x = 0 with m12 = 0: x = 0x4000.
      {{3, 4, 0, 0, 0, 0, 0, 0, 0}, {0x4000, 0, 4003}, {{4, 3}}},
      // A pure yaw: y from m20 and m22.
      {{0, 0, 0, 0, 16384, 0, 2, 0, 7}, {0, 2007, 0}, {{2, 7}}},
  };
  for (const auto& c : cases) {
    SetUp();
    ready(0, 1);
    put_matrix(kRec + OBJ_LOCAL_MATRIX, c.m);
    halves(kRec + OBJ_LOCAL_ANGLES, {9, 9, 9});
    ASSERT_TRUE(call());
    EXPECT_EQ(halves(kRec + OBJ_LOCAL_ANGLES), c.angles);
    EXPECT_EQ(halves(kRec + OBJ_WORLD_ANGLES), c.angles);
    EXPECT_EQ(get_matrix(kRec + OBJ_WORLD_MATRIX), c.m);
    EXPECT_EQ(atan_args, c.args);
    TearDown();
  }
}

TEST_F(PlayerFollowerTest, GeneralReadBackFollowsTheStatedOperations) {
  ready(0, 1);
  const matrix m = {1000, -2000, 300, 400, 15000, -500, 600, 700, 16000};
  put_matrix(kRec + OBJ_LOCAL_MATRIX, m);
  // Use 4 converts with H <= v: bit 31 is dropped with the halfword.
  triple(kFollowerAngles + 36, -1.0f, 2.0f, 0.5f);
  ASSERT_TRUE(call());
  volatile float m10 = 400, m11 = 15000, m00 = 1000, m01 = -2000, m02 = 300;
  volatile float s = m10 * m10;
  volatile float s2 = m11 * m11;
  s = s + s2;
  const float r = std::sqrt(float(s));
  const float a0 = 15000, a1 = -400, b0 = float(400 * -500), b1 = float(500 * 15000),
              b2 = float(400 * 400 + 15000 * 15000);
  volatile float da = a0 * m00;
  volatile float t = a1 * m01;
  da = da + t;
  t = m02 * 0.0f;
  da = da + t;
  volatile float db = b0 * m00;
  t = b1 * m01;
  db = db + t;
  t = b2 * m02;
  db = db + t;
  volatile float na = a0 * a0;
  t = a1 * a1;
  na = na + t;
  volatile float nb = b0 * b0;
  t = b1 * b1;
  nb = nb + t;
  t = b2 * b2;
  nb = nb + t;
  volatile float y = db / std::sqrt(float(nb));
  volatile float x = da / std::sqrt(float(na));
  ASSERT_EQ(atan_args.size(), 3u);
  EXPECT_EQ(atan_args[0], (std::pair<float, float>{-400.0f, 15000.0f}));
  EXPECT_EQ(atan_args[1], (std::pair<float, float>{-500.0f, r}));
  EXPECT_EQ(atan_args[2], (std::pair<float, float>{-float(y), float(x)}));
  volatile float v = -500.0f * 1000.0f;
  v = v + r;
  v = v * -1.0f;
  v = v / 2.0f;
  v = v - 0.5f;
  EXPECT_EQ(s16(peek16(kRec + OBJ_LOCAL_ANGLES)), s16(s32(float(v))));
  EXPECT_EQ(s16(peek16(kRec + OBJ_LOCAL_ANGLES + 4)), s16(-400 * 1000 + 15000));
}

// One driven step on a full local matrix (no zero, one or symmetric
// element) with each axis its own scale, the running factor its own (the
// set-up's a decoy), a turn builder that answers a full matrix, then the
// read-back through five conversions of the follower's own (no divisor of
// 1) with answers that differ call by call: the displacement scaled per
// axis and truncated, as a row vector times the matrix times the factor,
// plus the position; the matrix becomes the turn times itself; its angles
// turned back out of it.
TEST_F(PlayerFollowerTest, ADrivenStepOnAFullMatrixAndItsReadBack) {
  ready(0, 1);
  drive(1);
  pokef(kFollowerK0, 5.0f / 65536);
  pokef(kFollowerK, 3.0f / 65536);
  const auto set = fixture::row_one_consts(3);
  fixture::put_row_one_consts(kFollowerAngles, set);
  fixture::put(kRec + OBJ_LOCAL_MATRIX, fixture::kFrameA);
  const float scale[3] = {1.5f, 2.75f, 0.375f};
  for (u32 i = 0; i < 3; ++i) pokef(kRec + OBJ_TRACK_SCALE + 4 * i, scale[i]);
  words(kRec + OBJ_LOCAL_POS, {1000, 2000, 3000});
  const auto off = fixture::kTrackOffset;
  track = [off](s32) { return track_values{{off[0], off[1], off[2]}, {0x10, 0x20, 0x30}}; };
  turn = fixture::kFrameB;
  std::vector<std::pair<u32, u32>> asked;
  stub(kArctan, fixture::answering_arctan(asked, fixture::kAtanAnswers));
  ASSERT_TRUE(call());
  const std::array<s32, 3> d = {s32(float(off[0]) * scale[0]), s32(float(off[1]) * scale[1]),
                                s32(float(off[2]) * scale[2])};
  EXPECT_EQ(words(kRec + OBJ_LOCAL_POS), fixture::part_position(d, fixture::kFrameA, {1000, 2000, 3000}, 3.0f / 65536));
  const auto m = fixture::q14_product(fixture::kFrameB, fixture::kFrameA);
  EXPECT_EQ(get_matrix(kRec + OBJ_LOCAL_MATRIX), m);
  const auto want = fixture::row_one_angles(m, fixture::kAtanAnswers, set, false);
  EXPECT_EQ(fixture::asked(asked), want.asked);
  EXPECT_EQ(halves(kRec + OBJ_LOCAL_ANGLES),
            (std::array<s16, 3>{s16(want.angles[0]), s16(want.angles[1]), s16(want.angles[2])}));
}

TEST_F(PlayerFollowerTest, SideEntriesPassTheSideThatTheirPlayerWordNames) {
  struct entry_case {
    u32 routine, word, value, side;
  } cases[] = {
      {0x80044B28u, 0x802F43D0u, 2, 1},
      {0x80044B28u, 0x802F43D0u, 5, 0},
      {0x80044B54u, 0x802F4844u, 0xFFFFFFFEu, 1},
      {0x80044B54u, 0x802F4844u, 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    stub(kFollower);
    poke32(c.word, c.value);
    g::r(g::A0, kRec);
    g::r(g::S0, 0x5050);
    ASSERT_TRUE(run(c.routine));
    auto v = calls_of(kFollower);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].a[0], kRec);
    EXPECT_EQ(v[0].a[1], c.side);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    TearDown();
  }
}

}  // namespace
