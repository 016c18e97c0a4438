// Shared fixture of the track-object tests: a track object in pool record 5,
// a parent in record 3, a part record in 7, a companion in 11; stubs for the
// object update, the track opening and evaluation (frames answered from a
// table), the rotation builders (exact for quarter turns), the matrix
// product (computed), the arctangent (chosen answers, arguments recorded),
// the pool allocator and the object lookup; float literals with values that
// keep every expected result an exact integer.
#pragma once
#include <array>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "guest/testing/routine_test.h"
#include "guest/track_objects/track_objects.h"

namespace track_test {

using namespace track_objects;
using mat3 = std::array<s16, 9>;
using vec3 = std::array<s32, 3>;
using ang3 = std::array<u16, 3>;
constexpr mat3 kIdentity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};

inline u32 f32(float v) { return f32_bits(v); }

// Q14 cosine and sine of a quarter-turn angle (other angles count as 0).
inline void quarter(u16 a, s32* c, s32* s) {
  switch (a) {
    case 0x4000:
      *c = 0, *s = 0x4000;
      break;
    case 0x8000:
      *c = -0x4000, *s = 0;
      break;
    case 0xC000:
      *c = 0, *s = -0x4000;
      break;
    default:
      *c = 0x4000, *s = 0;
      break;
  }
}
// Ry.Rx.Rz of three angles, as the rotation builder writes it.
inline mat3 rot_yxz(u16 x, u16 y, u16 z) {
  s32 cx, sx, cy, sy, cz, sz;
  quarter(x, &cx, &sx);
  quarter(y, &cy, &sy);
  quarter(z, &cz, &sz);
  auto m = [](s32 a, s32 b) { return (a * b) >> 14; };
  const s32 sysx = m(sy, sx), cysx = m(cy, sx);
  return {s16(m(cz, cy) - m(sz, sysx)),
          s16(m(sz, cy) + m(cz, sysx)),
          s16(-m(sy, cx)),
          s16(-m(sz, cx)),
          s16(m(cz, cx)),
          s16(sx),
          s16(m(cz, sy) + m(sz, cysx)),
          s16(m(sz, sy) - m(cz, cysx)),
          s16(m(cy, cx))};
}
inline mat3 mat_mul(const mat3& a, const mat3& b) {  // a x b
  mat3 d;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      d[3 * i + j] = s16((a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j]) >> 14);
  return d;
}

struct track_frame {
  vec3 pos;
  ang3 ang;
};

class TrackTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    rec = pool_record(5);
    parent = pool_record(3);
    part = pool_record(7);
    frames.clear();
    frame_count = 10;
    arctan_args.clear();
    arctan_answers.clear();
    rotations.clear();
    on_update = nullptr;
    stub(kObjectUpdate, [this](u32) {
      if (on_update) on_update();
    });
    stub(kTrackOpen, [this](u32) {
      g::wr16(g::r(g::A2), 0xFFFF);  // per-frame tables
      g::wr16(g::r(g::A2) + 2, u16(frame_count));
      g::wr16(g::r(g::A3), u16(frame_count));
    });
    stub(kTrackEval, [this](u32) {
      const s32 f = g::rs(g::A0);
      track_frame t{{0, 0, 0}, {0, 0, 0}};
      if (auto it = frames.find(f); it != frames.end()) t = it->second;
      evals.push_back(f);
      for (u32 i = 0; i < 3; ++i) {
        g::wr32(g::r(g::A2) + 4 * i, u32(t.pos[i]));
        g::wr16(g::r(g::A3) + 2 * i, t.ang[i]);
      }
    });
    evals.clear();
    stub(kRotYXZ, [this](u32) {
      const ang3 a = {u16(g::r(g::A0)), u16(g::r(g::A1)), u16(g::r(g::A2))};
      rotations.push_back({a, g::r(g::A3)});
      put_matrix(g::r(g::A3), rot_yxz(a[0], a[1], a[2]));
    });
    stub(kMatrixProduct, [this](u32) {
      const mat3 b = get_matrix(g::r(g::A0)), a = get_matrix(g::r(g::A1));
      put_matrix(g::r(g::A2), mat_mul(a, b));
    });
    stub(kArctan, [this](u32) {
      arctan_args.push_back({g::f(12).host(), g::f(14).host()});
      float v = 0;
      if (!arctan_answers.empty()) {
        v = arctan_answers.front();
        arctan_answers.pop_front();
      }
      g::f(0, g::fs::of_bits(f32_bits(v)));
    });
    stub_ret(kAlloc, 11);
    stub_ret(kFindObject, 0xFFFFFFFFu);
    // Literals: unit conversions S = 1, D = 1, T = 32768 (bit 31 path at or
    // above half a turn); matrix factors 2^-14; default scale 1.
    poke32(kDefaultScale, f32(1.0f));
    poke32(kScaleUnit, f32(0.5f));
    for (u32 a : {kTipQ, kTrailQ, kRunQ1, kRunQ2, kParentK, kPartK}) poke32(a, f32(1.0f / 16384));
    set_ang(kHeadingS, 1, 1, 32768);
    poke32(kTrailD, f32(1));
    poke32(kTrailT, f32(32768));
    for (u32 i = 0; i < 5; ++i) poke32(kTrailS + 4 * i, f32(1));
    for (u32 base : {kLocalConv, kParentConv, kPartConv})
      for (u32 i = 0; i < 5; ++i) set_ang(base + 12 * i, 1, 1, 32768);
    poke32(kFarDistance, f32(1000));
    poke32(kConeNear, f32(10));
    poke32(kConeFar, f32(100));
    poke32(kConeLimit, f32(0.5f));
    // Track bank 7 and the object: identity matrices, a parked parent.
    poke32(kBankTableA + 8 * 7, 0x80200000u);
    poke16(rec + OBJ_TRACK_SELECT, 7);
    poke16(rec + OBJ_PARENT_INDEX, 0xFFFF);
    poke16(rec + OBJ_PARENT_PART, 0xFFFF);
    poke16(rec + OBJ_COMPANION, 0xFFFF);
    poke16(rec + TRACK_ANCHOR_ID, 0xFFFF);
    put_matrix(rec + OBJ_LOCAL_MATRIX, kIdentity);
    for (u32 i = 0; i < 3; ++i) poke32(rec + OBJ_TRACK_SCALE + 4 * i, f32(1.0f));
    // The view: at the origin, looking down -z (row 2 = (0, 0, 0x4000)).
    put_matrix(kViewMatrix, kIdentity);
  }
  void set_ang(u32 a, float s, float d, float t) {
    poke32(a, f32(s));
    poke32(a + 4, f32(d));
    poke32(a + 8, f32(t));
  }
  static void put_matrix(u32 a, const mat3& m) {
    for (u32 i = 0; i < 9; ++i) g::wr16(a + 2 * i, u16(m[i]));
  }
  mat3 get_matrix(u32 a) {
    mat3 m;
    for (u32 i = 0; i < 9; ++i) m[i] = s16(g::rd16(a + 2 * i));
    return m;
  }
  void set3(u32 a, vec3 v) {
    for (u32 i = 0; i < 3; ++i) poke32(a + 4 * i, u32(v[i]));
  }
  vec3 get3(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  void set_ang3(u32 a, ang3 v) {
    for (u32 i = 0; i < 3; ++i) poke16(a + 2 * i, v[i]);
  }
  ang3 get_ang3(u32 a) { return {peek16(a), peek16(a + 2), peek16(a + 4)}; }
  s16 h(u32 off) { return s16(peek16(rec + off)); }
  // An open track of `count` frames.
  void open_track(s16 count) {
    poke16(rec + OBJ_TRACK_STATE, 0xFFFF);
    poke16(rec + OBJ_FRAME_COUNT, u16(count));
  }
  void run_track() {
    g::r(g::A0, rec);
    g::r(g::S1, 0x5151);
    ASSERT_TRUE(run(kObjectStep));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S1), 0x5151u);
  }

  u32 rec = 0, parent = 0, part = 0;
  s16 frame_count = 10;
  std::map<s32, track_frame> frames;
  std::vector<s32> evals;
  std::vector<std::pair<float, float>> arctan_args;  // (y, x)
  std::deque<float> arctan_answers;
  std::vector<std::pair<ang3, u32>> rotations;
  std::function<void()> on_update;
};

}  // namespace track_test
