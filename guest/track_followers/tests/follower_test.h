// What the track-follower tests share: pool records, a scripted track (its
// values by frame), a rotation builder that writes a chosen matrix, an
// arctangent that records its arguments and answers a simple function of
// them, and the guest data the routines read.
#pragma once
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "guest/testing/routine_test.h"
#include "guest/track_followers/track_followers.h"

class FollowerTest : public GuestRoutineTest {
 protected:
  using matrix = std::array<s16, 9>;
  static constexpr matrix kIdentity = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};

  struct track_values {
    std::array<s32, 3> w{};
    std::array<s16, 3> h{};
  };
  std::function<track_values(s32 frame)> track;    // the track's values at a frame
  std::vector<s32> eval_frames;                    // frames evaluated, in order
  std::vector<s32> eval_y;                         // the record's y at each evaluation
  std::vector<std::array<s32, 3>> rotations;       // angles given to the builder
  matrix turn = kIdentity;                         // the builder's result
  std::vector<std::pair<float, float>> atan_args;  // (f12, f14)

  void SetUp() override {
    GuestRoutineTest::SetUp();
    track = [](s32) { return track_values{}; };
    eval_frames.clear();
    eval_y.clear();
    rotations.clear();
    atan_args.clear();
    turn = kIdentity;
    stub(track_followers::kTrackEval, [this](u32) {
      const s32 f = g::rs(g::A0);
      eval_frames.push_back(f);
      eval_y.push_back(
          s32(peek32(g::r(g::A1) - track_followers::OBJ_TRACK_STATE + track_followers::OBJ_LOCAL_POS + 4)));
      const track_values v = track(f);
      for (u32 i = 0; i < 3; ++i) poke32(g::r(g::A2) + 4 * i, u32(v.w[i]));
      for (u32 i = 0; i < 3; ++i) poke16(g::r(g::A3) + 2 * i, u16(v.h[i]));
    });
    stub(track_followers::kRotYXZ, [this](u32) {
      rotations.push_back({g::rs(g::A0), g::rs(g::A1), g::rs(g::A2)});
      put_matrix(g::r(g::A3), turn);
      g::r(g::V0, g::r(g::A3));
    });
    // The angle: 1000 y + x.
    stub(track_followers::kArctan, [this](u32) {
      const float y = g::f(12).host(), x = g::f(14).host();
      atan_args.push_back({y, x});
      volatile float r = y * 1000.0f;
      r = r + x;
      g::f(0, g::fs::of_bits(f32_bits(r)));
    });
    // Conversion triples (1, 1, 1e9): the angle is trunc(r).
    for (u32 base :
         {track_followers::kFollowerAngles, track_followers::kPrimaryAngles, track_followers::kSecondaryAngles})
      for (u32 i = 0; i < 5; ++i) triple(base + 12 * i, 1.0f, 1.0f, 1e9f);
  }

  void triple(u32 at, float f, float g_, float h) {
    pokef(at, f);
    pokef(at + 4, g_);
    pokef(at + 8, h);
  }
  void put_matrix(u32 at, const matrix& m) {
    for (u32 i = 0; i < 9; ++i) poke16(at + 2 * i, u16(m[i]));
  }
  matrix get_matrix(u32 at) {
    matrix m;
    for (u32 i = 0; i < 9; ++i) m[i] = s16(peek16(at + 2 * i));
    return m;
  }
  std::array<s32, 3> words(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  void words(u32 a, std::array<s32, 3> v) {
    for (u32 i = 0; i < 3; ++i) poke32(a + 4 * i, u32(v[i]));
  }
  std::array<s16, 3> halves(u32 a) { return {s16(peek16(a)), s16(peek16(a + 2)), s16(peek16(a + 4))}; }
  void halves(u32 a, std::array<s16, 3> v) {
    for (u32 i = 0; i < 3; ++i) poke16(a + 2 * i, u16(v[i]));
  }
  static matrix product(const matrix& a, const matrix& b) {  // a x b, Q14
    matrix r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        r[3 * i + j] = s16((a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j]) >> 14);
    return r;
  }
};
