// The sequence draws: waiting, showing, the step search and the release for
// each builder variant; the pause; the frame-offset model numbers; the
// drift; the turned matrix; the third-frame draw; the blend weights; and the
// effect spawn's codes.
#include "guest/drawn_records/tests/drawn_test.h"

using namespace drawn_test;

namespace {
// Adds nothing to DrawnTest; it only gives these tests a suite name of their own.
class SequenceDrawsTest : public DrawnTest {};
}  // namespace

// Runs six routines through one timeline of 23 calls: two waiting, ten on model 100, ten on model
// 300 and one that releases. What differs between them is the builder called and the way position,
// angles or matrix and parameter are handed to it.
TEST_F(SequenceDrawsTest, EveryMemberPlaysItsSequenceThroughItsBuilder) {
  struct Member {
    u32 routine, builder;
  } members[] = {
      {kSequenceDraw, kModelPacket},      {kSequenceDrawParam, kModelPacketParam}, {kSequenceDrawAlt, kModelPacketAlt},
      {kAngledDraw2, kModelDrawPrefixed}, {kAngledDraw, kModelDrawPrefixed},       {kTurnedDraw, kModelPacketParam},
  };
  for (const auto& m : members) {
    // googletest has already run SetUp once before the body and runs TearDown again after it, so
    // the fixture has to stand repeated calls of both. Each pass starts afresh, so no frame, flag
    // or draw carries over from the routine before.
    SetUp();
    // Steps 1 and 2 start together: step 1 is never shown.
    sequence({{0, 100}, {10, 200}, {10, 300}, {20, -1}});
    poke16(kRec + REC_FLAGS, 0x4001);
    // Only the low half counts: 0xFFFB sign-extends to -5, while the whole word would read as
    // 131067.
    poke32(kRec + SEQ_PARAM, 0x0001FFFB);  // draw parameter -5
    set3(kRec + SEQ_POS, {-7, 8, 9});
    put_matrix(kRec + SEQ_MATRIX, {0x1234, -2, 3, 4, 5, 6, 7, 8, 9});
    // Negative halfwords, unlike the first three at SEQ_MATRIX, so the check below can tell which
    // field the angles came from and that they were sign-extended.
    for (u32 i = 0; i < 3; ++i) poke16(kRec + DRAWN_ANGLES2 + 2 * i, u16(0xC000 + i));
    // Two frames short of the first step, so the first two calls draw nothing and only count, to
    // -1 and then to 0.
    frame(-2);
    std::vector<s32> shown;
    for (int call = 0; call < 23; ++call) {
      const size_t before = draws.size();
      handle(m.routine);
      shown.push_back(draws.size() > before ? s32(draws.back().a[0]) : -1);
    }
    // Frames 0 to 9 show 100. At frame 10 two steps have started and the later one wins, so 200
    // never appears. Frame 20 meets the -1 step and draws nothing.
    std::vector<s32> want(2, -1);
    want.insert(want.end(), 10, 100);
    want.insert(want.end(), 10, 300);
    want.push_back(-1);
    EXPECT_EQ(shown, want) << std::hex << m.routine;
    // The releasing call does not count: the frame stays at 20, the end step's start.
    EXPECT_EQ(frame(), 20);
    // Release adds bit 0x8000 and leaves the other flags as they were: 0x4001 becomes 0xC001.
    EXPECT_EQ(peek16(kRec + REC_FLAGS), 0xC001u);
    for (const auto& d : draws) EXPECT_EQ(d.builder, m.builder);
    const draw& d = draws.front();
    // This builder takes the position by value in a1 to a3, with three sign-extended angles and
    // the parameter on the stack; the packet builders take addresses in the record instead.
    if (m.builder == kModelDrawPrefixed) {
      EXPECT_EQ(s32(d.a[1]), -7);
      EXPECT_EQ(d.a[2], 8u);
      EXPECT_EQ(d.a[3], 9u);
      const u32 angles = m.routine == kAngledDraw2 ? DRAWN_ANGLES2 : SEQ_MATRIX;
      for (u32 i = 0; i < 3; ++i) EXPECT_EQ(d.stack[i], u32(s32(s16(peek16(kRec + angles + 2 * i)))));
      EXPECT_EQ(s32(d.stack[3]), -5);
    } else {
      EXPECT_EQ(d.a[1], kRec + SEQ_POS);
      EXPECT_EQ(d.a[2], kRec + SEQ_MATRIX);
      if (m.builder == kModelPacketParam) {
        EXPECT_EQ(s32(d.a[3]), -5);
      }
    }
    EXPECT_EQ(peek32(kRec + REC_HANDLER), 0u);
    TearDown();
  }
}

// Under pause the start test and the step search still run, so a waiting record stays waiting, a
// showing one draws on every call, and one at its end is still released.
TEST_F(SequenceDrawsTest, PauseFreezesTheFrameButNotTheDrawing) {
  struct Case {
    s16 frame;
    int draws;
  } cases[] = {{-1, 0}, {0, 1}, {7, 1}, {20, 0}};
  for (const auto& c : cases) {
    SetUp();
    sequence({{0, 100}, {20, -1}});
    pause(true);
    frame(c.frame);
    handle(kSequenceDraw);
    handle(kSequenceDraw);
    // Two calls are made, so a frame that shows must give two draws, not one.
    EXPECT_EQ(int(draws.size()), 2 * c.draws) << c.frame;
    EXPECT_EQ(frame(), c.frame);
    EXPECT_EQ(released(), c.frame == 20);
    TearDown();
  }
}

// The model drawn is the first step's model plus the frames since its start: 200 at frame 15 gives
// 200 + 15 - 10 = 205. The second step only marks the end; its model 999 is never drawn. A model
// below 128 releases the record instead, and a release leaves the frame uncounted.
TEST_F(SequenceDrawsTest, FrameOffsetDrawCountsTheModelUp) {
  struct Case {
    s16 model0, frame;
    s32 drawn;  // -1: nothing
    bool released;
    s16 frame_after;
  } cases[] = {
      {200, 9, -1, false, 10},   {200, 10, 200, false, 11}, {200, 15, 205, false, 16},
      {200, 19, 209, false, 20}, {200, 20, -1, true, 20},   {100, 10, -1, true, 10},
      {118, 19, -1, true, 19},   {119, 19, 128, false, 20},  // model 128: drawn
      {119, 18, -1, true, 18},                               // model 127: released
  };
  for (const auto& c : cases) {
    SetUp();
    sequence({{10, c.model0}, {20, 999}});
    frame(c.frame);
    handle(kFrameOffsetDraw);
    if (c.drawn < 0) {
      EXPECT_TRUE(draws.empty()) << c.frame;
    } else {
      ASSERT_EQ(draws.size(), 1u);
      EXPECT_EQ(draws[0].builder, kModelPacket);
      EXPECT_EQ(s32(draws[0].a[0]), c.drawn);
    }
    EXPECT_EQ(released(), c.released);
    EXPECT_EQ(frame(), c.frame_after);
    TearDown();
  }
}

// The factor is a fraction of 0x4000, so 0x2000 halves: 3 x 0x2000 >> 14 = 1. The position takes
// the velocity as it was before scaling, hence 100 + 1000 = 1100 and not 600.
TEST_F(SequenceDrawsTest, DriftMovesThenScalesTheVelocityAfterAnUnpausedDraw) {
  struct Case {
    bool paused;
    s16 frame;
    vec3 pos, vel;
  } cases[] = {
      {false, 0, {1100, -800, 303}, {500, -500, 1}},
      {true, 0, {100, 200, 300}, {1000, -1000, 3}},
      {false, 50, {100, 200, 300}, {1000, -1000, 3}},  // released: no drift
      {false, -3, {100, 200, 300}, {1000, -1000, 3}},  // waiting
  };
  for (const auto& c : cases) {
    SetUp();
    sequence({{0, 7}, {50, -1}});
    frame(c.frame);
    pause(c.paused);
    set3(kRec + SEQ_POS, {100, 200, 300});
    set3(kRec + DRAWN_VELOCITY, {1000, -1000, 3});
    poke16(kRec + DRAWN_DRIFT_FACTOR, 0x2000);
    // s0 must come back unchanged on each path: drawn, paused, released and waiting.
    g::r(g::S0, 0x5050);
    handle(kDriftingDraw);
    EXPECT_EQ(get3(kRec + SEQ_POS), c.pos);
    EXPECT_EQ(get3(kRec + DRAWN_VELOCITY), c.vel);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    TearDown();
  }
  // A factor that is no power of two (0x3A5F = 14943): 1000 x 14943 >> 14 =
  // 912; -1000 x 14943 >> 14 = -913 (the shift rounds down); 3 x 14943 >> 14
  // = 2; the position moves by the velocity before it is scaled.
  SetUp();
  sequence({{0, 7}, {50, -1}});
  set3(kRec + SEQ_POS, {100, 200, 300});
  set3(kRec + DRAWN_VELOCITY, {1000, -1000, 3});
  poke16(kRec + DRAWN_DRIFT_FACTOR, 0x3A5F);
  handle(kDriftingDraw);
  EXPECT_EQ(get3(kRec + SEQ_POS), (vec3{1100, -800, 303}));
  EXPECT_EQ(get3(kRec + DRAWN_VELOCITY), (vec3{912, -913, 2}));
  TearDown();
  // The product keeps its low 32 bits before the shift.
  SetUp();
  sequence({{0, 7}, {50, -1}});
  // 0x20000 x 0x4000 = 0x80000000, negative as a signed word, and shifted right by 14 it gives
  // -0x20000. A 64-bit product would leave the velocity at +0x20000.
  set3(kRec + DRAWN_VELOCITY, {0x00020000, 0, 0});
  poke16(kRec + DRAWN_DRIFT_FACTOR, 0x4000);
  handle(kDriftingDraw);
  EXPECT_EQ(s32(peek32(kRec + DRAWN_VELOCITY)), -0x20000);
}

TEST_F(SequenceDrawsTest, TurnedDrawRotatesByTheSecondViewAngle) {
  // The sine table holds halfwords indexed by the unsigned angle: the sine is read at 0xD000 and
  // the cosine at (0xD000 + 0x4000) & 0xFFFF = 0x1000, so only these two entries are planted.
  poke16(kViewAngleY, 0xD000);             // -0x3000
  poke16(kSineTable + 2 * 0x1000, 15137);  // cos: entry (A + 0x4000) & 0xFFFF
  poke16(kSineTable + 2 * 0xD000, u16(-12540));
  sequence({{0, 5}, {9, -1}});
  put_matrix(kRec + SEQ_MATRIX, {1, 1, 1, 1, 1, 1, 1, 1, 1});
  frame(-1);
  handle(kTurnedDraw);
  EXPECT_EQ(get_matrix(kRec + SEQ_MATRIX), (mat9{1, 1, 1, 1, 1, 1, 1, 1, 1}));  // waiting: untouched
  handle(kTurnedDraw);
  // The layout is {cos, 0, -sin, 0, 16384, 0, sin, 0, cos} with 16384 as one. None of the planted
  // ones survives: the matrix is replaced, not multiplied.
  const mat9 want{15137, 0, 12540, 0, 16384, 0, -12540, 0, 15137};
  EXPECT_EQ(get_matrix(kRec + SEQ_MATRIX), want);
  ASSERT_EQ(draws.size(), 1u);
  // The matrix recorded with the draw is already the turned one, so it has to be written before
  // the builder is called.
  EXPECT_EQ(draws[0].matrix, want);
}

TEST_F(SequenceDrawsTest, ThirdFrameDrawShowsOnlyCountedFramesLeavingTwo) {
  // The first step starts at -100 so that the negative frames below lie inside it rather than
  // waiting.
  sequence({{-100, 9}, {1000, -1}});
  frame(-6);
  std::vector<s16> drawn_at;
  for (int call = 0; call < 12; ++call) {
    const size_t before = draws.size();
    handle(kThirdFrameDraw);
    if (draws.size() > before) drawn_at.push_back(frame());
  }
  // The test uses the frame after counting and a remainder that keeps the sign: -4 and -1 leave
  // -1, not 2, so they are not drawn. The twelve calls count to -5 through 6, which leaves 2 and
  // 5.
  EXPECT_EQ(drawn_at, (std::vector<s16>{2, 5}));
  // Paused on a frame that leaves 2: drawn every call.
  draws.clear();
  pause(true);
  frame(8);
  handle(kThirdFrameDraw);
  handle(kThirdFrameDraw);
  EXPECT_EQ(draws.size(), 2u);
}

// Between two steps the weight is the frames since the step's start times the scale over the
// step's span: frame 3 gives 3 x 1000 / 4 = 750. With weight 0, or with the terminating step next,
// the plain builder draws one model alone.
TEST_F(SequenceDrawsTest, BlendedDrawWeighsTheNextModelIn) {
  sequence({{0, 10}, {4, 20}, {8, 30}, {12, -1}});
  pokef(kBlendScale, 1000.0f);
  struct Case {
    s16 frame;
    u32 builder;
    s32 a0, a1;
    s32 weight;
  } cases[] = {
      {0, kModelPacket, 10, s32(kRec + SEQ_POS), 0},
      {1, kBlendPacket, 20, 10, 250},
      {3, kBlendPacket, 20, 10, 750},
      {4, kModelPacket, 20, s32(kRec + SEQ_POS), 0},
      {8, kModelPacket, 30, s32(kRec + SEQ_POS), 0},
      {11, kModelPacket, 30, s32(kRec + SEQ_POS), 0},
  };
  for (const auto& c : cases) {
    draws.clear();
    frame(c.frame);
    handle(kBlendedDraw);
    ASSERT_EQ(draws.size(), 1u) << c.frame;
    const draw& d = draws[0];
    EXPECT_EQ(d.builder, c.builder) << c.frame;
    EXPECT_EQ(s32(d.a[0]), c.a0);
    EXPECT_EQ(s32(d.a[1]), c.a1);
    // The second model takes a1, which pushes the position and matrix addresses on to a2 and a3
    // and the weight to the stack.
    if (c.builder == kBlendPacket) {
      EXPECT_EQ(d.a[2], kRec + SEQ_POS);
      EXPECT_EQ(d.a[3], kRec + SEQ_MATRIX);
      EXPECT_EQ(s32(d.stack[0]), c.weight);
    } else {
      EXPECT_EQ(d.a[2], kRec + SEQ_MATRIX);
    }
    EXPECT_EQ(frame(), c.frame + 1);
  }
  // A weight wider than 16 bits is handed on as its low half, sign-extended.
  pokef(kBlendScale, 100000.0f);
  draws.clear();
  frame(3);
  handle(kBlendedDraw);
  // 3 x 100000 / 4 = 75000, whose low half is 75000 - 65536 = 9464.
  EXPECT_EQ(s32(draws.at(0).stack[0]), s32(s16(75000)));
  frame(12);
  handle(kBlendedDraw);
  EXPECT_TRUE(released());
}

// Steps of unequal spans (10, 6, 7) and a scale that is no power of two:
// the weight is (F - f(n)) x K / (f(n+1) - f(n)) of the step F lies in:
// frame 3: 3 x 750 / 10 = 225; frame 11: 1 x 750 / 6 = 125; frame 15: 5 x 750
// / 6 = 625; frame 16 is the last step's start, drawn alone; frame 20 lies
// before the terminating step: the last model alone.
TEST_F(SequenceDrawsTest, BlendedDrawWeighsByTheSpanOfItsOwnSteps) {
  // With unequal spans a wrong divisor shows: frame 11 gives 750 / 6 = 125, while the first step's
  // span would give 75 and the last one's 107.
  sequence({{0, 10}, {10, 20}, {16, 30}, {23, -1}});
  pokef(kBlendScale, 750.0f);
  struct Case {
    s16 frame;
    u32 builder;
    s32 a0, a1, weight;
  } cases[] = {
      {3, kBlendPacket, 20, 10, 225},
      {11, kBlendPacket, 30, 20, 125},
      {15, kBlendPacket, 30, 20, 625},
      {16, kModelPacket, 30, s32(kRec + SEQ_POS), 0},
      {20, kModelPacket, 30, s32(kRec + SEQ_POS), 0},
  };
  for (const auto& c : cases) {
    draws.clear();
    frame(c.frame);
    handle(kBlendedDraw);
    ASSERT_EQ(draws.size(), 1u) << c.frame;
    EXPECT_EQ(draws[0].builder, c.builder) << c.frame;
    EXPECT_EQ(s32(draws[0].a[0]), c.a0) << c.frame;
    EXPECT_EQ(s32(draws[0].a[1]), c.a1) << c.frame;
    if (c.builder == kBlendPacket) {
      EXPECT_EQ(s32(draws[0].stack[0]), c.weight) << c.frame;
    }
  }
}

// The code starts at 0x28, gains 1 when the side is not zero and 2 when bit 0x40 of the random
// byte is clear. 0xBF has every bit but that one set, so no other bit may matter; side 2 shows
// that any nonzero side counts like 1.
TEST_F(SequenceDrawsTest, EffectSpawnPicksItsCodeBySideAndRandomBit) {
  struct Case {
    u32 side, random;
    u16 choice;
    u32 code;
  } cases[] = {{0, 0x40, 2222, 0x28}, {0, 0xBF, 2222, 0x2A}, {1, 0xFF, 7777, 0x29}, {2, 0x00, 7777, 0x2B}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kSide, c.side);
    stub_ret(kRandomByte, c.random);
    stub(kParentFrameSpawner);
    g::r(g::S0, 0xA0);
    g::r(g::S1, 0xA1);
    g::r(g::S2, 0xA2);
    g::r(g::A0, 0x80100000u);
    g::r(g::A1, 0x80100010u);
    // A marker that must not reach the spawner: the code goes into a0, the caller's a0 and a1 move
    // up to a1 and a2, and a3 passes through.
    g::r(g::A2, 0xDEAD);
    g::r(g::A3, kRec);
    ASSERT_TRUE(run(kEffectSpawn));
    EXPECT_EQ(peek16(kSideTag), c.choice);
    // The random byte has to be drawn first, since the code handed to the spawner depends on it.
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kRandomByte, kParentFrameSpawner}));
    const auto e = calls_of(kParentFrameSpawner).at(0);
    EXPECT_EQ(e.a[0], c.code);
    EXPECT_EQ(e.a[1], 0x80100000u);
    EXPECT_EQ(e.a[2], 0x80100010u);
    EXPECT_EQ(e.a[3], kRec);
    EXPECT_EQ(g::r(g::S0), 0xA0u);
    EXPECT_EQ(g::r(g::S1), 0xA1u);
    EXPECT_EQ(g::r(g::S2), 0xA2u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
