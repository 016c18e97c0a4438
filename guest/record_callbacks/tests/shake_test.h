// Shared fixture of the callback-slot tests: this cabinet's record set up
// with a position, angles and slot fields, a matrix builder stub that writes
// a chosen Q14 matrix (a full one unless a case picks another), a scripted
// random byte, and a scale literal of its own for each shake.
#pragma once
#include <array>
#include <vector>

#include "guest/record_callbacks/record_callbacks.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"

namespace shake_test {

using namespace record_callbacks;
using mat3 = std::array<s16, 9>;
using vec3 = std::array<s32, 3>;
constexpr mat3 kIdentity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
constexpr u32 kOneOver16384 = 0x38800000u;  // single 2^-14

// The scale literal each shake reads in the fixture: odd multiples of
// 2^-17, none a power of two and no two alike, so that a shake reading
// another's literal moves the position elsewhere.
struct shake_scale {
  u32 addr, routine;
  float k;
};
inline constexpr shake_scale kShakeScales[] = {
    {kScaleRandomSpring, kRandomSpringShake, 7.0f / 131072},  {kScaleWave, kWaveShake, 11.0f / 131072},
    {kScaleFadingSpring, kFadingSpringShake, 13.0f / 131072}, {kScaleFiveStep, kFiveStepShake, 17.0f / 131072},
    {kScaleNineStep, kNineStepShake, 19.0f / 131072},         {kScaleSixStep, kSixStepShake, 23.0f / 131072},
};
inline float scale_of(u32 routine) {
  for (const auto& s : kShakeScales)
    if (s.routine == routine) return s.k;
  return 0;
}

class ShakeTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(kLocalIndex, 1);
    rec = kRecords + kRecordSize;
    matrix = fixture::kFrameA;
    stub(kAngleMatrix, [this](u32) {
      const u32 a3 = g::r(g::A3);
      for (u32 i = 0; i < 9; ++i) g::wr16(a3 + 2 * i, u16(matrix[i]));
      g::r(g::V0, a3);
    });
    for (const auto& s : kShakeScales) pokef(s.addr, s.k);
  }

  void set3(u32 a, vec3 v) {
    for (u32 i = 0; i < 3; ++i) poke32(a + 4 * i, u32(v[i]));
  }
  vec3 get3(u32 a) {
    vec3 v;
    for (u32 i = 0; i < 3; ++i) v[i] = s32(peek32(a + 4 * i));
    return v;
  }
  void slot(s16 done, s16 length) {
    poke16(rec + PR_CALLBACK_COUNT, u16(done));
    poke16(rec + PR_CALLBACK_LIMIT, u16(length));
  }
  void bytes(u32 a, const std::vector<int>& v) {
    for (size_t i = 0; i < v.size(); ++i) poke8(a + u32(i), u8(v[i]));
  }
  // Runs a shake on the record; checks the matrix builder's arguments (the
  // record's angles sign-extended, the matrix at sp + `matrix_at` of the
  // shake's frame of `frame` bytes) and the stack pointer afterwards.
  void run_shake(u32 routine, u32 frame, u32 matrix_at) {
    g::r(g::A0, rec);
    ASSERT_TRUE(run(routine));
    const auto m = calls_of(kAngleMatrix);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].a[0], u32(s32(s16(peek16(rec + PR_ANGLES)))));
    EXPECT_EQ(m[0].a[1], u32(s32(s16(peek16(rec + PR_ANGLES + 2)))));
    EXPECT_EQ(m[0].a[2], u32(s32(s16(peek16(rec + PR_ANGLES + 4)))));
    EXPECT_EQ(m[0].a[3], kStackTop - frame + matrix_at);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }

  u32 rec = 0;
  mat3 matrix;
};

// The position after the offset application of `routine` in the fixture: the
// offset as a row vector times the full matrix, each element scaled by the
// shake's literal, plus the old position, in single precision, truncated.
inline vec3 moved(u32 routine, vec3 pos, vec3 off) {
  return fixture::part_position(off, fixture::kFrameA, pos, scale_of(routine));
}

}  // namespace shake_test
