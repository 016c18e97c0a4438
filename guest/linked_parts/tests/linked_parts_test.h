// What the linked-part tests share: a part, its owner and its parent laid
// out in the pool, a Q14 sine table, stubs of the track routines that answer
// chosen translations and angles, stubs of the packet builders that record
// what they were given (the position words and the matrix as they stood at
// the call), and host models of the pose and span arithmetic.
#pragma once
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "guest/linked_parts/linked_parts.h"
#include "guest/testing/routine_test.h"

namespace lp_test {

using namespace linked_parts;
using vec3 = std::array<s32, 3>;
using mat3 = std::array<s16, 9>;
using g::fr;
using g::fs;

constexpr mat3 kIdentity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
// Distinct entries of both signs.
constexpr mat3 kParentM = {15000, -4000, 3000, 4100, 14500, -2600, -2700, 3300, 15100};
constexpr mat3 kOwnerM = {14000, 5000, -6000, -4800, 15200, 1200, 6200, -900, 15300};
constexpr mat3 kResetM = {0x4000, 1, 2, 3, 0x4000, 5, 6, 7, 0x3FFF};

constexpr s32 kPartIx = 10, kOwnerIx = 11, kParentIx = 12;

struct draw_call {
  u32 addr;
  s32 model;
  u32 pos_at, m_at;
  vec3 pos;
  mat3 m;
  u32 a3, arg5;
};

// A single's bits from a host value, and back.
inline u32 B(float v) { return f32_bits(v); }
inline float H(u32 bits) { return bits_f32(bits); }

// Truncation toward zero as the guest converts (out of range and NaN give
// 0x80000000).
inline s32 trunc_w(float v) {
  if (!(v >= -2147483648.0f && v < 2147483648.0f)) return s32(0x80000000u);
  return s32(v);
}
inline s32 sra14(s64 v) { return s32(u32(v)) >> 14; }

// Host model of one world-position coordinate (the guest's grouping).
inline s32 world_coordinate(const mat3& p, const vec3& t, const vec3& u, int j, float scale) {
  volatile float e0 = float(p[j]) * scale;
  volatile float e1 = float(p[3 + j]) * scale;
  volatile float e2 = float(p[6 + j]) * scale;
  volatile float acc = float(u[0]) * e0;
  volatile float x1 = float(u[1]) * e1;
  acc = acc + x1;
  volatile float x2 = float(u[2]) * e2;
  acc = acc + x2;
  acc = acc + float(t[j]);
  return trunc_w(acc);
}

// Host model of the Q14 sine table the tests install.
inline s16 sin_q14(u32 i) { return s16(std::lround(16384.0 * std::sin(double(i & 0xFFFFu) * (2.0 * M_PI / 65536.0)))); }
inline s32 hsin(s32 a) { return sin_q14(u32(a)); }
inline s32 hcos(s32 a) { return sin_q14(u32(a) + 0x4000u); }

// Host model of the local rotation Y(ay) X(ax) Z(az).
inline std::array<s32, 9> rotation(s32 ax, s32 ay, s32 az) {
  const s64 sx = hsin(ax), cx = hcos(ax), sy = hsin(ay), cy = hcos(ay), sz = hsin(az), cz = hcos(az);
  const s64 sxy = sra14(sy * sx), cxy = sra14(cy * sx);
  return {sra14(cz * cy - sz * sxy),
          sra14(cz * sxy + sz * cy),
          sra14(-(sy * cx)),
          sra14(-(sz * cx)),
          sra14(cz * cx),
          s32(sx),
          sra14(sz * cxy + cz * sy),
          sra14(sz * sy - cz * cxy),
          sra14(cy * cx)};
}
// r x p >> 14 (row-vector convention), stored as halfwords.
inline mat3 times(const std::array<s32, 9>& r, const mat3& p) {
  mat3 w{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      u32 sum = 0;
      for (int k = 0; k < 3; ++k) sum += u32(r[3 * i + k]) * u32(s32(p[3 * k + j]));
      w[3 * i + j] = s16(s32(sum) >> 14);
    }
  return w;
}
inline std::array<s32, 9> wide(const mat3& m) {
  std::array<s32, 9> r{};
  for (int i = 0; i < 9; ++i) r[i] = m[i];
  return r;
}

// Host model of the span stage: the centroid, the chosen span, and the
// drawn orientation (nullopt-like flag `stretched`).
struct span_result {
  vec3 centre;
  vec3 span;
  bool stretched;
  mat3 n;  // when stretched
};
inline span_result span_model(const vec3& a, const vec3& b, const vec3& gp, const mat3& base, float l, float k, float u,
                              float e) {
  span_result res{};
  for (int c = 0; c < 3; ++c) {
    const s32 sum = s32(u32(a[c]) + u32(b[c]) + u32(gp[c]));
    res.centre[c] = sum / 3;
  }
  auto sq = [&](const vec3& p, vec3& d) {
    u32 s = 0;
    for (int c = 0; c < 3; ++c) {
      d[c] = s32(u32(p[c]) - u32(res.centre[c]));
      s += u32(d[c]) * u32(d[c]);
    }
    return float(s32(s));
  };
  vec3 da, dg, db;
  const float na = sq(a, da), ng = sq(gp, dg), nb = sq(b, db);
  vec3 d = db;
  float n = nb;
  if (na >= ng) {
    if (na >= nb) d = da, n = na;
  } else if (ng >= nb) {
    d = dg, n = ng;
  }
  res.span = d;
  volatile float len = n < 0.0f ? 0.0f : std::sqrt(n);
  if (!(len > l)) return res;
  res.stretched = true;
  volatile float tk = len * k;
  volatile float tq = tk / l;
  s32 t = trunc_w(tq);
  if (t > 32767) t = 32767;
  if (t < -32767) t = -32767;
  const float fx = float(d[0]), fy = float(d[1]), fz = float(d[2]);
  volatile float xx = fx * fx, yy = fy * fy, zz = fz * fz;
  volatile float s2 = xx + yy;
  s2 = s2 + zz;
  const float len2 = s2 < 0.0f ? 0.0f : std::sqrt(float(s2));
  std::array<s32, 9> q{};
  if (len2 <= 0.0f) {
    q = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
  } else {
    volatile float f = u / len2;
    volatile float ux = fx * f, uy = fy * f, uz = fz * f;
    const float gt = float(t - 16384);
    volatile float gx = gt * ux, gy = gt * uy, gz = gt * uz;
    volatile float p00 = gx * ux, p01 = gx * uy, p02 = gx * uz, p11 = gy * uy, p12 = gy * uz, p22 = gz * uz;
    volatile float d00 = p00 + e, d11 = p11 + e, d22 = p22 + e;
    const s32 q00 = trunc_w(d00), q01 = trunc_w(p01), q02 = trunc_w(p02), q11 = trunc_w(d11), q12 = trunc_w(p12),
              q22 = trunc_w(d22);
    q = {s16(q00), s16(q01), s16(q02), s16(q01), s16(q11), s16(q12), s16(q02), s16(q12), s16(q22)};
  }
  mat3 qm{};
  for (int i = 0; i < 9; ++i) qm[i] = s16(q[i]);
  res.n = times(wide(base), qm);
  return res;
}

class LinkedPartsTest : public GuestRoutineTest {
 protected:
  std::vector<draw_call> draws;
  vec3 track_move{};
  std::array<s16, 3> track_angles{};

  static u32 rec(s32 i) { return pool_record(i); }
  static constexpr u32 part() { return kPool + kRecordSize * u32(kPartIx); }
  static constexpr u32 owner() { return kPool + kRecordSize * u32(kOwnerIx); }
  static constexpr u32 parent() { return kPool + kRecordSize * u32(kParentIx); }

  void SetUp() override {
    GuestRoutineTest::SetUp();
    g::ctc1(0);
    draws.clear();
    track_move = {};
    track_angles = {};
    for (u32 i = 0; i <= 0x10000u; ++i) poke16(kSineTable + 2 * i, u16(sin_q14(i)));
    for (u32 addr : {kModelPacket, kModelPacketAlt, kModelPacketThird})
      stub(addr, [this, addr](u32) { record_draw(addr); });
    stub(kTrackOpen);
    stub(kTrackEval, [this](u32) {
      for (u32 k = 0; k < 3; ++k) g::wr32(g::r(g::A2) + 4 * k, u32(track_move[k]));
      for (u32 k = 0; k < 3; ++k) g::wr16(g::r(g::A3) + 2 * k, u16(track_angles[k]));
    });
    put_matrix(kRestMatrix, kResetM);
  }

  void record_draw(u32 addr) {
    draw_call d{};
    d.addr = addr;
    d.model = s32(g::r(g::A0));
    d.pos_at = g::r(g::A1);
    d.m_at = g::r(g::A2);
    d.pos = get3(d.pos_at);
    d.m = get_matrix(d.m_at);
    d.a3 = g::r(g::A3);
    d.arg5 = g::rd32(g::r(g::SP) + 16);
    draws.push_back(d);
  }

  void put3(u32 a, const vec3& v) {
    for (u32 i = 0; i < 3; ++i) poke32(a + 4 * i, u32(v[i]));
  }
  vec3 get3(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  void put_matrix(u32 a, const mat3& m) {
    for (u32 i = 0; i < 9; ++i) poke16(a + 2 * i, u16(m[i]));
  }
  mat3 get_matrix(u32 a) {
    mat3 m{};
    for (u32 i = 0; i < 9; ++i) m[i] = s16(peek16(a + 2 * i));
    return m;
  }
  std::vector<u8> bytes(u32 a, u32 n) {
    std::vector<u8> v(n);
    for (u32 i = 0; i < n; ++i) v[i] = peek8(a + i);
    return v;
  }

  // A part hanging from a distinct parent, its owner in pose mode 1 with
  // display state 0, models of 128 and more, no draw flags.
  void lay_out() {
    poke16(part() + PART_OWNER, u16(kOwnerIx));
    poke16(part() + PART_PARENT, u16(kParentIx));
    poke16(part() + REC_FLAGS, 0x4007u | 0x0AA8u);
    poke16(part() + PART_MODEL, 200);
    poke16(part() + PART_MODEL_ALT, 300);
    poke16(part() + PART_NO, 5);
    poke16(part() + PART_TRACK_MIRROR, 6);
    poke16(owner() + REC_FLAGS, 0x0110u);
    poke16(parent() + REC_FLAGS, 0x0041u);
    poke32(owner() + OBJ_TRACK_BANK, 0x80400000u);
    poke16(owner() + OBJ_TRACK_FRAME, 0xFFF9u);  // -7
    poke16(owner() + OBJ_FRAME_STATE, 1);
    poke16(owner() + OBJ_DRAW_SELECT, 0);
    put3(owner() + OBJ_WORLD_POS, {-700, 800, 900});
    poke32(owner() + OBJ_ALT_HEIGHT, 0x12345);
    put_matrix(owner() + OBJ_WORLD_MATRIX, kOwnerM);
    put3(parent() + PART_POS, {100000, -2000, 3000});
    put_matrix(parent() + PART_MATRIX, kParentM);
    track_move = {4000, -1500, 2500};
    track_angles = {0x1234, s16(-0x2345), 0x0F00};
  }

  // Runs the routine at `addr` on the part with s0-s2 set to markers and
  // checks that they and sp come back.
  void go(u32 addr, u32 a0 = part()) {
    g::r(g::A0, a0);
    g::r(g::S0, 0x5000u);
    g::r(g::S1, 0x5001u);
    g::r(g::S2, 0x5002u);
    ASSERT_TRUE(run(addr));
    EXPECT_EQ(g::r(g::S0), 0x5000u);
    EXPECT_EQ(g::r(g::S1), 0x5001u);
    EXPECT_EQ(g::r(g::S2), 0x5002u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }

  // The expected pose under a parent position t and matrix p with the
  // stubbed track, scale `scale`, mirror or not.
  void expect_pose(const vec3& t, const mat3& p, float scale, bool mirror = false) {
    vec3 u = track_move;
    std::array<s16, 3> a = track_angles;
    if (mirror) {
      u[0] = s32(0u - u32(u[0]));
      a[1] = s16(-a[1]);
      a[2] = s16(-a[2]);
    }
    EXPECT_EQ(get3(part() + PART_OFFSET), u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s16(peek16(part() + PART_ANGLES + 2 * k)), a[k]) << k;
    const vec3 w = {world_coordinate(p, t, u, 0, scale), world_coordinate(p, t, u, 1, scale),
                    world_coordinate(p, t, u, 2, scale)};
    EXPECT_EQ(get3(part() + PART_POS), w);
    EXPECT_EQ(get_matrix(part() + PART_MATRIX), times(rotation(a[0], a[1], a[2]), p));
  }
};

}  // namespace lp_test
