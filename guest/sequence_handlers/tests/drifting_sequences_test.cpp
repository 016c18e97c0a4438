// The drifting handlers: the drift and step countdowns, the divided drift on
// offset and position, the velocity scaling when the drift countdown runs
// out (or, in the second handler, with a non-zero s2 on entry), the parent's
// carry before the drift, the guest's divide checks, and the matrices drawn
// with.
#include "guest/drawn_records/tests/drawn_test.h"
#include "guest/sequence_handlers/sequence_handlers.h"
#include "guest/testing/fixture_values.h"

using namespace drawn_test;
using namespace sequence_handlers;

namespace {
class DriftingSequencesTest : public DrawnTest {
 protected:
  void SetUp() override {
    DrawnTest::SetUp();
    stub(kMatrixProduct);
    pokef(kDriftScale, 1.0f / 16384);
    pokef(kDriftFixedScale, 1.0f / 16384);
    sequence({{0, 70}, {1000, -1}});
    frame(0);
    set3(kRec + SEQ_POS, {1000, 2000, 3000});
    set3(kRec + SEQ_OFFSET, {10, 20, 30});
    poke16(kRec + DRAWN_DRIFT_FACTOR, 0x2000);
  }
  void drift(s16 period, u16 count, vec3 velocity) {
    poke16(kRec + DRAWN_DRIFT_PERIOD, u16(period));
    poke16(kRec + DRAWN_DRIFT_COUNT, count);
    set3(kRec + DRAWN_VELOCITY, velocity);
  }
};
}  // namespace

TEST_F(DriftingSequencesTest, DriftCountdownsAndVelocityScaling) {
  struct Case {
    s16 period;
    u16 count, countdown;
    vec3 vel;
    bool paused;
    vec3 moved, vel_after;
    u16 count_after, countdown_after;
    s16 frame_after;
  } cases[] = {
      {1, 1, 5, {3, -3, -1}, false, {3, -3, -1}, {1, -2, -1}, 1, 4, 0},
      {3, 3, 5, {300, -5, 0}, false, {100, -1, 0}, {300, -5, 0}, 2, 5, 0},
      {2, 0, 0, {-5, 5, 0x00020000}, false, {-2, 2, 0x10000}, {-3, 2, 0x10000}, 2, 9, 1},
      // The step countdown from 1 lands on 0, not below: kept, no step;
      // from 0x8001 it lands on 0x8000, below 0: reloaded, one step.
      {2, 0, 1, {-5, 5, 0x00020000}, false, {-2, 2, 0x10000}, {-3, 2, 0x10000}, 2, 0, 0},
      {2, 0, 0x8001, {-5, 5, 0x00020000}, false, {-2, 2, 0x10000}, {-3, 2, 0x10000}, 2, 9, 1},
      {2, 0x8000, 5, {4, 4, 4}, false, {2, 2, 2}, {4, 4, 4}, 0x7FFF, 5, 0},
      {1, 1, 0, {3, -3, -1}, true, {0, 0, 0}, {3, -3, -1}, 1, 0, 0},
  };
  for (u32 routine : {kDriftSequence, kDriftFixedSequence}) {
    for (const auto& c : cases) {
      SetUp();
      drift(c.period, c.count, c.vel);
      poke16(kRec + SEQ_PERIOD, 9);
      poke16(kRec + SEQ_COUNTDOWN, c.countdown);
      pause(c.paused);
      poke16(kRec + SEQ_PARENT, u16(-1));
      g::r(g::S1, 0x1111);
      g::r(g::S2, 0);
      handle(routine);
      EXPECT_EQ(get3(kRec + SEQ_POS), (vec3{1000 + c.moved[0], 2000 + c.moved[1], 3000 + c.moved[2]}))
          << std::hex << routine << " " << c.period << " " << c.count;
      EXPECT_EQ(get3(kRec + SEQ_OFFSET), (vec3{10 + c.moved[0], 20 + c.moved[1], 30 + c.moved[2]}));
      EXPECT_EQ(get3(kRec + DRAWN_VELOCITY), c.vel_after);
      EXPECT_EQ(peek16(kRec + DRAWN_DRIFT_COUNT), c.count_after);
      EXPECT_EQ(peek16(kRec + SEQ_COUNTDOWN), c.countdown_after);
      EXPECT_EQ(frame(), c.frame_after);
      EXPECT_EQ(draws.size(), 1u);
      EXPECT_EQ(g::r(g::S1), 0x1111u);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

TEST_F(DriftingSequencesTest, SecondHandlerScalesWithAFlagLeftInS2) {
  struct Case {
    u32 routine;
    u32 s1, s2;
    vec3 vel_after;
  } cases[] = {
      {kDriftSequence, 1, 1, {300, -6, 1}},
      {kDriftFixedSequence, 0, 1, {150, -3, 0}},
      {kDriftFixedSequence, 1, 0, {300, -6, 1}},
  };
  for (const auto& c : cases) {
    SetUp();
    drift(3, 3, {300, -6, 1});
    g::r(g::S1, c.s1);
    g::r(g::S2, c.s2);
    poke16(kRec + SEQ_PARENT, u16(-1));
    handle(c.routine);
    EXPECT_EQ(get3(kRec + DRAWN_VELOCITY), c.vel_after) << std::hex << c.routine;
    EXPECT_EQ(g::r(g::S2), c.s2);
    TearDown();
  }
}

TEST_F(DriftingSequencesTest, ParentCarriesThenTheDriftMovesBoth) {
  struct Case {
    s16 kind;
    u32 lnk_word;
    vec3 pos, offset;
    s16 parent_after;
  } cases[] = {
      {1, 0, {1012, 2022, 3032}, {12, 22, 32}, 20},
      {2, 0, {1012, 2022, 3032}, {12, 22, 32}, 20},
      {2, OBJF_REMOVE, {1002, 2002, 3002}, {12, 22, 32}, -1},
  };
  for (u32 routine : {kDriftSequence, kDriftFixedSequence}) {
    for (const auto& c : cases) {
      SetUp();
      drift(2, 5, {4, 4, 4});
      parent(c.kind);
      poke32(kLnk + OBJ_STATE_FLAGS, c.lnk_word);
      put_matrix(kPar + (c.kind == 2 ? PART_MATRIX : OBJ_WORLD_MATRIX), kIdentity);
      set3(kPar + (c.kind == 2 ? PART_POS : OBJ_WORLD_POS), {1000, 2000, 3000});
      handle(routine);
      EXPECT_EQ(get3(kRec + SEQ_POS), c.pos) << std::hex << routine << " " << c.kind;
      EXPECT_EQ(get3(kRec + SEQ_OFFSET), c.offset);
      EXPECT_EQ(s16(peek16(kRec + SEQ_PARENT)), c.parent_after);
      TearDown();
    }
  }
}

// Carried on a full frame (no zero, one or symmetric element) of either
// kind, each handler with its own element scale (the other's a decoy) and a
// decoy frame in the other kind's fields (written first, as they overlap):
// element j = ((l0 m[0][j] k + l1 m[1][j] k) + l2 m[2][j] k) + p[j]; then
// the drift 4 / 2 = 2 onto the offset and the position.
TEST_F(DriftingSequencesTest, CarriedOnAFullFrameWithItsOwnScale) {
  const float k1 = 3.0f / 65536, k2 = 5.0f / 65536;
  const auto frames = [this](s16 kind, mat9 m, vec3 p) {
    put_matrix(kPar + (kind == 2 ? PART_MATRIX : OBJ_WORLD_MATRIX), m);
    set3(kPar + (kind == 2 ? PART_POS : OBJ_WORLD_POS), p);
  };
  const vec3 l = fixture::kTrackOffset;
  for (u32 routine : {kDriftSequence, kDriftFixedSequence}) {
    for (s16 kind : {1, 2}) {
      SetUp();
      pokef(kDriftScale, k1);
      pokef(kDriftFixedScale, k2);
      drift(2, 5, {4, 4, 4});
      parent(kind);
      frames(kind == 1 ? 2 : 1, fixture::kFrameB, fixture::kDecoyPos);
      frames(kind, fixture::kFrameA, fixture::kFramePos);
      set3(kRec + SEQ_OFFSET, l);
      handle(routine);
      const float k = routine == kDriftSequence ? k1 : k2;
      const vec3 at = fixture::part_position(l, fixture::kFrameA, fixture::kFramePos, k);
      EXPECT_EQ(get3(kRec + SEQ_POS), (vec3{at[0] + 2, at[1] + 2, at[2] + 2})) << std::hex << routine << " " << kind;
      EXPECT_EQ(get3(kRec + SEQ_OFFSET), (vec3{l[0] + 2, l[1] + 2, l[2] + 2}));
      TearDown();
    }
  }
  SetUp();
}

// A drift factor that is no power of two (0x3A5F = 14943): 1000 x 14943 >>
// 14 = 912, -1000 x 14943 >> 14 = -913 (the shift rounds down), 3 x 14943 >>
// 14 = 2, after the unscaled velocity / 1 moved offset and position.
TEST_F(DriftingSequencesTest, AFactorThatIsNoPowerOfTwo) {
  for (u32 routine : {kDriftSequence, kDriftFixedSequence}) {
    SetUp();
    drift(1, 1, {1000, -1000, 3});
    poke16(kRec + DRAWN_DRIFT_FACTOR, 0x3A5F);
    poke16(kRec + SEQ_PARENT, u16(-1));
    g::r(g::S2, 0);
    handle(routine);
    EXPECT_EQ(get3(kRec + SEQ_POS), (vec3{2000, 1000, 3003})) << std::hex << routine;
    EXPECT_EQ(get3(kRec + SEQ_OFFSET), (vec3{1010, -980, 33}));
    EXPECT_EQ(get3(kRec + DRAWN_VELOCITY), (vec3{912, -913, 2}));
    TearDown();
  }
  SetUp();
}

TEST_F(DriftingSequencesTest, MatricesWaitingAndEnding) {
  struct Case {
    u32 routine;
    s16 frame;
    int products, draws;
    bool released;
  } cases[] = {
      {kDriftSequence, -1, 0, 0, false},     {kDriftSequence, 5, 0, 1, false},
      {kDriftSequence, 1000, 0, 0, true},    {kDriftFixedSequence, -1, 0, 0, false},
      {kDriftFixedSequence, 5, 1, 1, false}, {kDriftFixedSequence, 1000, 1, 0, true},
  };
  for (const auto& c : cases) {
    SetUp();
    drift(1, 1, {8, 8, 8});
    poke16(kRec + SEQ_PARENT, u16(-1));
    frame(c.frame);
    handle(c.routine);
    EXPECT_EQ(count(kMatrixProduct), c.products) << std::hex << c.routine << " " << c.frame;
    ASSERT_EQ(int(draws.size()), c.draws);
    EXPECT_EQ(released(), c.released);
    EXPECT_EQ(get3(kRec + SEQ_POS), (c.draws ? vec3{1008, 2008, 3008} : vec3{1000, 2000, 3000}));
    if (c.draws) {
      EXPECT_EQ(s32(draws[0].a[0]), 70);
      EXPECT_EQ(draws[0].a[2], c.routine == kDriftSequence ? kViewMatrix : kStackTop - 64 + 16);
    }
    if (c.products) {
      const auto p = calls_of(kMatrixProduct).at(0);
      EXPECT_EQ(p.a[0], kViewMatrix);
      EXPECT_EQ(p.a[1], kFixedMatrix);
      EXPECT_EQ(p.a[2], kStackTop - 64 + 16);
    }
    TearDown();
  }
}

TEST_F(DriftingSequencesTest, ZeroDriftPeriodIsReportedAndDoesNotMove) {
  drift(0, 1, {5, 6, 7});
  poke16(kRec + SEQ_PARENT, u16(-1));
  kq_n_div0 = 0;
  // Six divisions by the zero period (three offsets, three positions): two
  // reports and a break 7 each.
  expect_reports(6, 12);
  testing::internal::CaptureStderr();
  handle(kDriftSequence);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("signed divide by zero"), std::string::npos) << log;
  EXPECT_NE(log.find("at 0x8008936C -> 0x00001C00: trap instruction"), std::string::npos) << log;
  EXPECT_NE(log.find("at 0x800894AC -> 0x00001C00: trap instruction"), std::string::npos) << log;
  EXPECT_EQ(get3(kRec + SEQ_POS), (vec3{1000, 2000, 3000}));
  EXPECT_EQ(peek16(kRec + DRAWN_DRIFT_COUNT), 0u);
  // 0x80000000 / -1 reaches the overflow check.
  drift(-1, 5, {s32(0x80000000u), 0, 0});
  expect_reports(2);  // the offset's x and the position's x: a break 6 each
  testing::internal::CaptureStderr();
  handle(kDriftFixedSequence);
  const std::string log2 = testing::internal::GetCapturedStderr();
  EXPECT_NE(log2.find("at 0x800898C0 -> 0x00001800: trap instruction"), std::string::npos) << log2;
}
