// The patterned shakes: table entries read cyclically, the fade by the
// frames left with quotients toward zero, the opposite sign of the y
// tables, the words they clear and leave, and their cost.
#include <gtest/gtest.h>

#include "guest/record_callbacks/tests/shake_test.h"

using namespace shake_test;

namespace {

class PeriodicShakesTest : public ShakeTest {
 protected:
  void SetUp() override {
    ShakeTest::SetUp();
    bytes(kFiveX, {1, -2, 3, -4, 5});
    bytes(kFiveY, {-7, 6, -5, 4, -3});
    bytes(kNineX, {9, -8, 7, -6, 5, -4, 3, -2, 1});
    bytes(kSixX, {11, -12, 13, -14, 15, -16});
    bytes(kSixY, {-21, 22, -23, 24, -25, 26});
  }
};

struct Shake {
  u32 routine;
  s32 own;  // instructions, multiplies and divides weighted
  // The offsets worked independently on host integers.
  vec3 (*want)(s32 c, s32 l);
};

s32 fx(u32 table, s32 c, s32 n) { return s8(g::rd8(table + u32(c % n))); }

const Shake kShakes[] = {
    {kFiveStepShake, 149 + 3 * 3 + 2 * 35,
     [](s32 c, s32 l) {
       return vec3{128 * (l - c) * fx(kFiveX, c, 5) / l, -256 * (l - c) * fx(kFiveY, c, 5) / l, 0};
     }},
    {kNineStepShake, 134 + 2 * 3 + 35,
     [](s32 c, s32 l) {
       return vec3{1024 * (l - c) * fx(kNineX, c, 9) / l, 0, 0};
     }},
    {kSixStepShake, 152 + 3 * 3 + 2 * 35,
     [](s32 c, s32 l) {
       return vec3{16 * (l - c) * fx(kSixX, c, 6) / l, -24 * (l - c) * fx(kSixY, c, 6) / l, 0};
     }},
};

}  // namespace

TEST_F(PeriodicShakesTest, OffsetsFadeOverTheFramesLeftAndMoveThePosition) {
  struct Case {
    s32 c, l;
  } cases[] = {{0, 6},   {1, 6},   {2, 6},   {3, 6},   {4, 6}, {5, 6},     {8, 9},        {9, 30},
               {10, 30}, {17, 60}, {31, 60}, {59, 60}, {0, 1}, {100, 300}, {32766, 32767}};
  for (const auto& s : kShakes) {
    for (const auto& c : cases) {
      SetUp();
      slot(s16(c.c), s16(c.l));
      set3(rec + PR_POS, {-5000, 7, 123456});
      set3(rec + PR_CB_OFFSET, {0x11111111, 0x22222222, 0x33333333});
      set3(rec + PR_CB_RATE, {0x44, -0x55, 0x66});
      poke32(rec + PR_STATE, 0x20);
      poke32(rec + PR_CALLBACK, s.routine);
      g::r(g::A0, rec);
      const s32 before = kq_budget;
      run_shake(s.routine, 0x30, 0x10);
      EXPECT_EQ(before - kq_budget, cost(s.own, 1)) << std::hex << s.routine;
      const vec3 want = s.want(c.c, c.l);
      EXPECT_EQ(get3(rec + PR_CB_OFFSET), want) << std::hex << s.routine << std::dec << " c " << c.c;
      EXPECT_EQ(get3(rec + PR_POS), moved(s.routine, {-5000, 7, 123456}, want));
      // The slot's fields and the spring words stay.
      EXPECT_EQ(get3(rec + PR_CB_RATE), (vec3{0x44, -0x55, 0x66}));
      EXPECT_EQ(peek32(rec + PR_STATE), 0x20u);
      EXPECT_EQ(peek32(rec + PR_CALLBACK), s.routine);
      EXPECT_EQ(s16(peek16(rec + PR_CALLBACK_COUNT)), c.c);
      EXPECT_EQ(s16(peek16(rec + PR_CALLBACK_LIMIT)), c.l);
      TearDown();
    }
  }
}

TEST_F(PeriodicShakesTest, LastFrameQuotientsRoundTowardZero) {
  struct Case {
    u32 routine, table;
    s8 byte;
    vec3 want;
  } cases[] = {
      {kNineStepShake, kNineX + 5, 5, {853, 0, 0}},                                              // 5120 / 6
      {kFiveStepShake, kFiveY, 5, {0, -213, 0}},                                                 // -1280 / 6
      {kFiveStepShake, kFiveY, -5, {0, 213, 0}},    {kSixStepShake, kSixY + 5, 7, {0, -28, 0}},  // -168 / 6
      {kSixStepShake, kSixX + 5, -7, {-18, 0, 0}},                                               // -112 / 6
  };
  for (const auto& c : cases) {
    SetUp();
    bytes(kFiveX, {0, 0, 0, 0, 0});
    bytes(kFiveY, {0, 0, 0, 0, 0});
    bytes(kSixX, {0, 0, 0, 0, 0, 0});
    bytes(kSixY, {0, 0, 0, 0, 0, 0});
    bytes(kNineX, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    poke8(c.table, u8(c.byte));
    slot(5, 6);  // the last of six frames: entry 0 of five, entry 5 of nine and of six
    run_shake(c.routine, 0x30, 0x10);
    EXPECT_EQ(get3(rec + PR_CB_OFFSET), c.want) << std::hex << c.routine << std::dec << " " << int(c.byte);
    TearDown();
  }
}

TEST_F(PeriodicShakesTest, AZeroLengthReachesTheProgramsOwnDivideCheck) {
  // Only a registration of 65536 frames leaves a zero length in the slot.
  slot(0, 0);
  expect_reports(1, 2);  // the division's two reports and the program's break 7
  testing::internal::CaptureStderr();
  run_shake(kNineStepShake, 0x30, 0x10);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[TRAP]"), std::string::npos) << err;
  EXPECT_EQ(get3(rec + PR_CB_OFFSET), (vec3{0, 0, 0}));
}
