// What the track-pose tests share: a stubbed track evaluation that answers
// a pose per frame (zeros outside the track, or nothing at all for a format
// it leaves unwritten), stubbed rotation builders that write chosen
// matrices, an arctangent stub that records its arguments and answers
// chosen angles, and the literal blocks set so that an angle comes out as
// the truncated arctangent result.
#pragma once
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "guest/parent_track_poses/parent_track_poses.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/world_angles.h"

namespace track_pose_test {

using namespace parent_track_poses;
using g::fr;
using g::fs;
using vec3 = std::array<s32, 3>;
using ang3 = std::array<u16, 3>;
using mat3 = std::array<s16, 9>;

constexpr mat3 kIdentity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
constexpr u32 kOne = 0x3F800000u;   // 1.0
constexpr u32 kQ14 = 0x38800000u;   // 2^-14
constexpr u32 k2p31 = 0x4F000000u;  // 2^31
constexpr u32 kTrack = 0x80400000u;

struct pose {
  vec3 p;
  ang3 a;
};

struct arctan_call {
  u32 y, x;
  bool operator==(const arctan_call& o) const { return y == o.y && x == o.x; }
};
inline std::ostream& operator<<(std::ostream& os, const arctan_call& c) {
  return os << std::hex << "{" << c.y << ", " << c.x << "}" << std::dec;
}

inline u32 fb(float v) { return f32_bits(v); }

// Q14 matrix of Rz.Rx.Ry from angles, rounded from exact sines (the reference
// for round trips through the conversion).
inline mat3 zxy(double x, double y, double z) {
  const double k = 3.14159265358979323846 / 32768.0;
  const double sx = std::sin(x * k), cx = std::cos(x * k), sy = std::sin(y * k), cy = std::cos(y * k);
  const double sz = std::sin(z * k), cz = std::cos(z * k);
  const double m[9] = {cy * cz + sx * sz * sy,
                       cx * sz,
                       sx * sz * cy - sy * cz,
                       sx * cz * sy - cy * sz,
                       cx * cz,
                       sy * sz + sx * cz * cy,
                       cx * sy,
                       -sx,
                       cx * cy};
  mat3 r;
  for (int i = 0; i < 9; ++i) r[i] = s16(std::lround(m[i] * 16384.0));
  return r;
}

// Two more frames for the routines that compose four matrices: no 0, no
// 0x4000, no symmetric pair, every element different from kFrameA's and
// kFrameB's and from each other's.
constexpr mat3 kFrameC = {7013, 10009, -3019, -6029, 2017, 12011, 11027, -5011, 4019};
constexpr mat3 kFrameD = {-8017, 3023, 9013, 13007, -4013, -2027, 5021, 10037, -7019};
// Position scales that are no powers of two, one per literal.
constexpr float kScale1 = 3.0f / 65536.0f, kScale2 = 5.0f / 65536.0f;
// The track pose the full cases evaluate.
inline pose full_track_pose() {
  return {fixture::kTrackOffset, {u16(fixture::kAngles[0]), u16(fixture::kAngles[1]), u16(fixture::kAngles[2])}};
}

class TrackPoseTest : public GuestRoutineTest {
 protected:
  std::map<s32, pose> frames_;  // the track's poses by frame
  bool unwritten_ = false;      // a format the evaluation leaves unwritten
  std::vector<s32> evaluated_;  // frames asked for, in order
  std::vector<std::array<u32, 4>> zxy_calls_, yxz_calls_;
  std::vector<mat3> zxy_out_, yxz_out_;  // matrices written per call (the last repeats)
  bool real_zxy_ = false;                // build the ZXY matrix from its angles
  std::vector<arctan_call> arctans_;
  std::vector<float> arctan_out_;  // answers per call (the last repeats)
  bool real_arctan_ = false;       // answer atan2 in double, rounded

  void SetUp() override {
    GuestRoutineTest::SetUp();
    g::ctc1(0);
    frames_.clear();
    unwritten_ = false;
    evaluated_.clear();
    zxy_calls_.clear();
    yxz_calls_.clear();
    zxy_out_ = {kIdentity};
    yxz_out_ = {kIdentity};
    real_zxy_ = false;
    arctans_.clear();
    arctan_out_ = {0.0f};
    real_arctan_ = false;
    stub(kTrackEval, [this](u32) {
      const s32 f = g::rs(g::A0);
      const u32 track = g::r(g::A1), pos = g::r(g::A2), ang = g::r(g::A3);
      evaluated_.push_back(f);
      if (unwritten_) return;
      pose v{{0, 0, 0}, {0, 0, 0}};
      if (f >= 0 && f < g::rds16(track + 2)) {
        auto it = frames_.find(f);
        if (it != frames_.end()) v = it->second;
      }
      for (u32 i = 0; i < 3; ++i) g::wr32(pos + 4 * i, u32(v.p[i]));
      for (u32 i = 0; i < 3; ++i) g::wr16(ang + 2 * i, v.a[i]);
    });
    stub(kAngleMatrix, [this](u32) {
      const u32 out = g::r(g::A3);
      zxy_calls_.push_back({g::r(g::A0), g::r(g::A1), g::r(g::A2), out});
      const mat3 m = real_zxy_ ? zxy(s16(g::r(g::A0)), s16(g::r(g::A1)), s16(g::r(g::A2)))
                               : zxy_out_[std::min(zxy_calls_.size(), zxy_out_.size()) - 1];
      for (u32 i = 0; i < 9; ++i) g::wr16(out + 2 * i, u16(m[i]));
      g::r(g::V0, out);
    });
    stub(kFloatRotation, [this](u32) {
      const u32 out = g::r(g::A3);
      yxz_calls_.push_back({g::r(g::A0), g::r(g::A1), g::r(g::A2), out});
      const mat3 m = yxz_out_[std::min(yxz_calls_.size(), yxz_out_.size()) - 1];
      for (u32 i = 0; i < 9; ++i) g::wr16(out + 2 * i, u16(m[i]));
      g::r(g::V0, out);
    });
    stub(kArctan, [this](u32) {
      const u32 y = g::f(12).bits, x = g::f(14).bits;
      arctans_.push_back({y, x});
      float r = arctan_out_[std::min(arctans_.size(), arctan_out_.size()) - 1];
      if (real_arctan_) r = float(std::atan2(double(bits_f32(y)), double(bits_f32(x))));
      g::f(0, fs::of_bits(fb(r)));
    });
  }

  void track(s16 count) { poke16(kTrack + TRACK_FRAMES, u16(count)); }
  // Every conversion triple: multiplier m, divisor d, threshold b.
  void angle_literals(u32 block, u32 m = kOne, u32 d = kOne, u32 b = k2p31) {
    for (u32 k = 0; k < 4; ++k) {
      poke32(block + 12 * k, m);
      poke32(block + 12 * k + 4, d);
      poke32(block + 12 * k + 8, b);
    }
  }
  // Conversions to 16-bit units: 32768 / pi per radian.
  void radian_literals(u32 block) { angle_literals(block, fb(32768.0f), fb(3.14159265f)); }
  // The four triples of a conversion block from one of the fixture's sets,
  // every triple its own.
  void full_literals(u32 block, const fixture::world_angle_consts& set) {
    fixture::put_consts(block, block + 12, block + 24, block + 36, set);
  }
  // The arctangents asked for so far, as floats.
  std::vector<fixture::atan_args> asked() const {
    std::vector<fixture::atan_args> out;
    for (const arctan_call& c : arctans_) out.push_back({bits_f32(c.y), bits_f32(c.x)});
    return out;
  }

  void put3(u32 a, const vec3& v) {
    for (u32 i = 0; i < 3; ++i) poke32(a + 4 * i, u32(v[i]));
  }
  vec3 get3(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  void put_ang(u32 a, const ang3& v) {
    for (u32 i = 0; i < 3; ++i) poke16(a + 2 * i, v[i]);
  }
  ang3 get_ang(u32 a) { return {peek16(a), peek16(a + 2), peek16(a + 4)}; }
  void put_matrix(u32 a, const mat3& m) {
    for (u32 i = 0; i < 9; ++i) poke16(a + 2 * i, u16(m[i]));
  }
  mat3 get_matrix(u32 a) {
    mat3 m;
    for (u32 i = 0; i < 9; ++i) m[i] = s16(peek16(a + 2 * i));
    return m;
  }
  // Runs `addr` with a0-a3 and the stack arguments; sp and ra come back.
  void call(u32 addr, std::array<u32, 4> regs, std::vector<u32> stack = {}) {
    const u32 sp = kStackTop;
    for (u32 i = 0; i < stack.size(); ++i) poke32(sp + 16 + 4 * i, stack[i]);
    for (int i = 0; i < 4; ++i) g::r(g::A0 + i, regs[size_t(i)]);
    for (int i = 0; i < 8; ++i) g::r(g::S0 + i, 0x5000u + u32(i));
    ASSERT_TRUE(run(addr));
    EXPECT_EQ(g::r(g::SP), sp);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(g::r(g::S0 + i), 0x5000u + u32(i));
  }
};

}  // namespace track_pose_test
