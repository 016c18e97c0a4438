// The callback slot: registration and stop on this cabinet's record only,
// the replacement of a running callback, the empty routine, and the offset
// application (matrix rows, scale, truncation, single precision).
#include <gtest/gtest.h>

#include "guest/record_callbacks/tests/shake_test.h"
#include "guest/testing/fixture_values.h"

using namespace shake_test;

namespace {

class CallbackSlotTest : public ShakeTest {};

}  // namespace

TEST_F(CallbackSlotTest, RegistrationStartsOrStopsTheSlotOfThisCabinetsRecord) {
  struct Case {
    u32 index, frames;
    bool starts;
    u16 length;
  } cases[] = {
      {0, 6, true, 6},
      {1, 1, true, 1},
      {1, 60, true, 60},
      {0, 0x10005, true, 5},
      {1, 0, false, 0},
      {0, 0xFFFFFFFFu, false, 0},
      {1, 0x80000000u, false, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kLocalIndex, c.index);
    const u32 mine = kRecords + kRecordSize * c.index, other = kRecords + kRecordSize * (1 - c.index);
    fill(other, kRecordSize, 0xA5);
    poke32(mine + PR_STATE, 0x12345678u);  // bit 0x20 set, among others
    poke32(mine + PR_CALLBACK, 0x800A0000u);
    poke16(mine + PR_CALLBACK_COUNT, 3);
    poke16(mine + PR_CALLBACK_LIMIT, 9);
    set3(mine + PR_CB_OFFSET, {11, 22, 33});
    set3(mine + PR_CB_RATE, {44, 55, 66});
    g::r(g::A0, 0x800A817Cu);
    g::r(g::A1, c.frames);
    EXPECT_EQ(spent(kRegisterCallback), cost(c.starts ? 22 : 19)) << c.frames;
    if (c.starts) {
      EXPECT_EQ(peek32(mine + PR_STATE), 0x12345678u);
      EXPECT_EQ(peek32(mine + PR_CALLBACK), 0x800A817Cu);
      EXPECT_EQ(peek16(mine + PR_CALLBACK_COUNT), 0);
      EXPECT_EQ(peek16(mine + PR_CALLBACK_LIMIT), c.length);
    } else {
      EXPECT_EQ(peek32(mine + PR_STATE), 0x12345658u);
      EXPECT_EQ(peek32(mine + PR_CALLBACK), 0x800A0000u);
      EXPECT_EQ(peek16(mine + PR_CALLBACK_COUNT), 3);
      EXPECT_EQ(peek16(mine + PR_CALLBACK_LIMIT), 9);
    }
    EXPECT_EQ(get3(mine + PR_CB_OFFSET), (vec3{11, 22, 33}));
    EXPECT_EQ(get3(mine + PR_CB_RATE), (vec3{44, 55, 66}));
    for (u32 i = 0; i < kRecordSize; ++i) ASSERT_EQ(peek8(other + i), 0xA5) << i;
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

TEST_F(CallbackSlotTest, ARegistrationReplacesTheRunningCallbackAndSetsTheBit) {
  poke32(rec + PR_STATE, 0x00000001u);
  g::r(g::A0, 0x800A7E34u);
  g::r(g::A1, 30);
  ASSERT_TRUE(run(kRegisterCallback));
  poke16(rec + PR_CALLBACK_COUNT, 17);
  g::r(g::A0, 0x800A8618u);
  g::r(g::A1, 60);
  ASSERT_TRUE(run(kRegisterCallback));
  EXPECT_EQ(peek32(rec + PR_STATE), 0x21u);
  EXPECT_EQ(peek32(rec + PR_CALLBACK), 0x800A8618u);
  EXPECT_EQ(peek16(rec + PR_CALLBACK_COUNT), 0);
  EXPECT_EQ(peek16(rec + PR_CALLBACK_LIMIT), 60);
}

TEST_F(CallbackSlotTest, TheEmptyRoutineOnlyReturns) {
  fill(kRecords, 2 * kRecordSize, 0x5A);
  g::r(g::A0, rec);
  g::r(g::V0, 0x1234);
  EXPECT_EQ(spent(kNoCallback), cost(2));
  for (u32 i = 0; i < 2 * kRecordSize; ++i) ASSERT_EQ(peek8(kRecords + i), 0x5A) << i;
  EXPECT_EQ(g::r(g::V0), 0x1234u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Through the nine-step shake, whose x offset is chosen by its table and
// whose y and z are 0; the offset words are then set by hand for the other
// rows in a second shake.
TEST_F(CallbackSlotTest, TheOffsetMovesThePositionAlongTheScaledMatrixRows) {
  struct Case {
    const char* what;
    mat3 m;
    u32 scale;
    vec3 pos;
    s8 ax;
    vec3 want;
  } cases[] = {
      // x offset = 1024 x 1 x ax / 1 = 1024 ax (f = 1 on a length of 1).
      {"identity", kIdentity, kOneOver16384, {100, -200, 300}, 3, {100 + 3072, -200, 300}},
      {"x follows the first row",
       {0, 0x4000, 0, 0x4000, 0, 0, 0, 0, -0x4000},
       kOneOver16384,
       {1, 2, 3},
       -2,
       {1, 2 - 2048, 3}},
      {"row scaled by the literal",
       {0x2000, -0x1000, 0x4000, 0, 0, 0, 0, 0, 0},
       kOneOver16384,
       {0, 0, 0},
       1,
       {512, -256, 1024}},
      {"scale 2^-15 halves", kIdentity, 0x38000000u, {10, 10, 10}, 1, {10 + 512, 10, 10}},
      // 1024 x 2^-26 x 0x4000 x 3 / ... : 3 x 1024 x 2^-12 = 0.75, truncated toward zero.
      {"truncated toward zero", kIdentity, 0x32800000u, {0, 5, -5}, 3, {0, 5, -5}},
      {"negative sum truncated toward zero", kIdentity, 0x32800000u, {-1, 0, 0}, 3, {0, 0, 0}},
      // A zero offset still passes the words through single precision.
      {"position beyond 2^24 loses low bits",
       kIdentity,
       kOneOver16384,
       {0x1000001, -0x1000003, 0xFFFFFF},
       0,
       {0x1000000, -0x1000004, 0xFFFFFF}},
  };
  for (const auto& c : cases) {
    SetUp();
    matrix = c.m;
    poke32(kScaleNineStep, c.scale);
    poke8(kNineX, u8(c.ax));
    slot(0, 1);
    set3(rec + PR_POS, c.pos);
    poke16(rec + PR_ANGLES, 0x8001);
    poke16(rec + PR_ANGLES + 2, 0x7FFF);
    poke16(rec + PR_ANGLES + 4, 0xFFFF);
    run_shake(kNineStepShake, 0x30, 0x10);
    EXPECT_EQ(get3(rec + PR_POS), c.want) << c.what;
    TearDown();
  }
}

TEST_F(CallbackSlotTest, TheXAndYOffsetsFollowTheirOwnRows) {
  // The five-step shake on a length of 1: x = 128 ax, y = -256 ay. Rows
  // (1, 2, 3), (4, 5, 6) in units of 0x1000, scaled by 2^-12.
  matrix = {0x1000, 0x2000, 0x3000, 0x4000, 0x5000, 0x6000, 0x7000, 0x7FF0, -0x8000};
  poke32(kScaleFiveStep, 0x39800000u);  // 2^-12
  bytes(kFiveX, {1});
  bytes(kFiveY, {-1});
  slot(0, 1);
  set3(rec + PR_POS, {1000, 2000, 3000});
  run_shake(kFiveStepShake, 0x30, 0x10);
  EXPECT_EQ(get3(rec + PR_CB_OFFSET), (vec3{128, 256, 0}));
  EXPECT_EQ(get3(rec + PR_POS), (vec3{1000 + 128 + 1024, 2000 + 256 + 1280, 3000 + 384 + 1536}));
}

// Every shake with its own scale (the five others decoys) on a full matrix
// (no zero, one or symmetric element): the position moves by the offset the
// shake stored, carried as a row vector: element j = ((o0 m[0][j] k + o1
// m[1][j] k) + o2 m[2][j] k) + p[j], truncated.
TEST_F(CallbackSlotTest, EachShakeMovesThroughItsOwnScale) {
  struct Member {
    u32 routine, frame, matrix_at;
  } members[] = {{kRandomSpringShake, 0x50, 0x20}, {kWaveShake, 0x40, 0x10},     {kFadingSpringShake, 0x50, 0x20},
                 {kFiveStepShake, 0x30, 0x10},     {kNineStepShake, 0x30, 0x10}, {kSixStepShake, 0x30, 0x10}};
  const u32 scales[] = {kScaleRandomSpring, kScaleWave,     kScaleFadingSpring,
                        kScaleFiveStep,     kScaleNineStep, kScaleSixStep};
  const vec3 pos = {40000, -30000, 20000};
  for (u32 i = 0; i < 6; ++i) {
    SetUp();
    for (u32 j = 0; j < 6; ++j) pokef(scales[j], float(3 + 2 * j) / 65536);
    for (u32 t = kSpringOpening; t < kSixX + 6; ++t) poke8(t, u8(37 + 11 * (t - kSpringOpening)));
    stub_seq(kRandomByte, {200, 17, 90, 240});
    matrix = fixture::kFrameA;
    slot(3, 20);
    set3(rec + PR_POS, pos);
    set3(rec + PR_CB_OFFSET, {1200, -900, 700});
    set3(rec + PR_CB_RATE, {-60, 80, 40});
    run_shake(members[i].routine, members[i].frame, members[i].matrix_at);
    const vec3 off = get3(rec + PR_CB_OFFSET);
    EXPECT_EQ(get3(rec + PR_POS), fixture::part_position(off, fixture::kFrameA, pos, float(3 + 2 * i) / 65536))
        << std::hex << members[i].routine << " offset " << std::dec << off[0] << " " << off[1] << " " << off[2];
    TearDown();
  }
  SetUp();
}
