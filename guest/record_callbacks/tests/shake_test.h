// Shared fixture of the callback-slot tests: this cabinet's record set up
// with a position, angles and slot fields, a matrix builder stub that writes
// a chosen Q14 matrix, a scripted random byte, and the scale literals set so
// that 0x4000 in the matrix stands for 1.0.
#pragma once
#include <array>
#include <vector>

#include "guest/record_callbacks/record_callbacks.h"
#include "guest/testing/routine_test.h"

namespace shake_test {

using namespace record_callbacks;
using mat3 = std::array<s16, 9>;
using vec3 = std::array<s32, 3>;
constexpr mat3 kIdentity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
constexpr u32 kOneOver16384 = 0x38800000u;  // single 2^-14

class ShakeTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(kLocalIndex, 1);
    rec = kRecords + kRecordSize;
    matrix = kIdentity;
    stub(kAngleMatrix, [this](u32) {
      const u32 a3 = g::r(g::A3);
      for (u32 i = 0; i < 9; ++i) g::wr16(a3 + 2 * i, u16(matrix[i]));
      g::r(g::V0, a3);
    });
    for (u32 a : {kScaleRandomSpring, kScaleWave, kScaleFadingSpring, kScaleFiveStep, kScaleNineStep, kScaleSixStep})
      poke32(a, kOneOver16384);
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

// The position after the offset application with the identity matrix and a
// scale of 2^-14, for offsets and positions that singles hold exactly.
inline vec3 moved(vec3 pos, vec3 off) { return {pos[0] + off[0], pos[1] + off[1], pos[2] + off[2]}; }

}  // namespace shake_test
