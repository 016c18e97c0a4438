// Fixture of the drawn-record handler tests: a record and a parent in the
// pool, a model sequence in guest data, the packet builders stubbed to record
// every draw with its arguments, stack words and matrix.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "guest/drawn_records/drawn_records.h"
#include "guest/testing/routine_test.h"

namespace drawn_test {

using namespace drawn_records;

struct draw {
  u32 builder;
  u32 a[4];
  u32 stack[4];                 // sp + 16 .. sp + 28
  std::array<s16, 9> matrix{};  // the matrix argument's halfwords, where there is one
};

constexpr u32 kRec = 0x802F4DB0u + 696u * 10;
constexpr u32 kPar = 0x802F4DB0u + 696u * 20;
constexpr u32 kLnk = 0x802F4DB0u + 696u * 30;
constexpr u32 kSeq = 0x80140000u;
using vec3 = std::array<s32, 3>;
using mat9 = std::array<s16, 9>;

class DrawnTest : public GuestRoutineTest {
 protected:
  std::vector<draw> draws;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    draws.clear();
    for (u32 b : {kModelPacket, kModelPacketParam, kModelPacketAlt, kBlendPacket, kModelDrawPrefixed}) {
      stub(b, [this, b](u32) {
        draw d{b, {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)}, {}, {}};
        for (u32 i = 0; i < 4; ++i) d.stack[i] = g::rd32(g::r(g::SP) + 16 + 4 * i);
        const u32 m = b == kBlendPacket ? d.a[3] : b == kModelDrawPrefixed ? 0 : d.a[2];
        if (m)
          for (u32 i = 0; i < 9; ++i) d.matrix[i] = g::rds16(m + 2 * i);
        draws.push_back(d);
      });
    }
    poke32(kRec + SEQ_TABLE, kSeq);
    poke16(kRec + REC_KIND, 5);
  }

  // Steps {start frame, model}; the last should have a negative model.
  void sequence(std::vector<std::pair<s16, s16>> steps, u32 at = kSeq) {
    for (size_t i = 0; i < steps.size(); ++i) {
      poke16(at + 4 * u32(i), u16(steps[i].first));
      poke16(at + 4 * u32(i) + 2, u16(steps[i].second));
    }
  }
  void frame(s16 f) { poke16(kRec + SEQ_FRAME, u16(f)); }
  s16 frame() { return s16(peek16(kRec + SEQ_FRAME)); }
  void pause(bool p) { poke16(kPause, p ? 1 : 0); }
  bool released() { return (peek16(kRec + REC_FLAGS) & 0x8000u) != 0; }
  void set3(u32 a, vec3 v) {
    for (u32 i = 0; i < 3; ++i) poke32(a + 4 * i, u32(v[i]));
  }
  vec3 get3(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  void put_matrix(u32 a, mat9 m) {
    for (u32 i = 0; i < 9; ++i) poke16(a + 2 * i, u16(m[i]));
  }
  mat9 get_matrix(u32 a) {
    mat9 m;
    for (u32 i = 0; i < 9; ++i) m[i] = s16(peek16(a + 2 * i));
    return m;
  }
  // A parent of `kind` at index 20 (kind 2 names the record at index 30).
  void parent(s16 kind) {
    poke16(kRec + SEQ_PARENT, 20);
    poke16(kPar + REC_KIND, u16(kind));
    poke16(kPar + PART_OWNER, 30);
  }
  // Runs a handler with a0 = the record.
  void handle(u32 routine, u32 rec = kRec) {
    g::r(g::A0, rec);
    ASSERT_TRUE(run(routine)) << std::hex << routine;
  }
  std::vector<s32> models() const {
    std::vector<s32> v;
    for (const auto& d : draws) v.push_back(s32(d.a[0]));
    return v;
  }
};

inline constexpr mat9 kIdentity{16384, 0, 0, 0, 16384, 0, 0, 0, 16384};

// The viewer-facing matrix worked out from its described steps, single
// precision in their order: the direction d from the record to the view
// origin, its length |d| (the root skipped below 0), a = |d| x distance; the
// view matrix unless direction < a; the third row W = trunc(d x (direction
// / a)); the cross product C = U x W of the reference vector with W's
// halfwords (cx = u1 wz - wy u2, cy = u2 wx - wz u0, cz = u0 wy - wx u1);
// b = |C| x cross, the view matrix unless 0 < b; the first row A = trunc(C
// x (row / b)); the second row (az wy - ay wz, wz ax - az wx, wx ay - ax wy)
// >> 14 of the halfwords, in 32 bits.
struct facing_consts4 {
  float distance, direction, cross, row;
};
inline mat9 expected_facing(const vec3& camera, const vec3& pos, const std::array<float, 3>& u, const facing_consts4& k,
                            const mat9& view) {
  const float dx = float(s32(u32(camera[0]) - u32(pos[0])));
  const float dy = float(s32(u32(camera[1]) - u32(pos[1])));
  const float dz = float(s32(u32(camera[2]) - u32(pos[2])));
  float q = dx * dx;
  q = q + dy * dy;
  q = q + dz * dz;
  const float dist = q < 0.0f ? 0.0f : std::sqrt(q);
  const float a = dist * k.distance;
  if (!(k.direction < a)) return view;
  const float h = k.direction / a;
  mat9 m{};
  m[6] = s16(s32(dx * h));
  m[7] = s16(s32(dy * h));
  m[8] = s16(s32(dz * h));
  const float gx = float(m[6]), gy = float(m[7]), gz = float(m[8]);
  float t = u[1] * gz;
  const float cx = t - gy * u[2];
  t = u[2] * gx;
  const float cy = t - gz * u[0];
  t = u[0] * gy;
  const float cz = t - gx * u[1];
  float r = cx * cx;
  r = r + cy * cy;
  r = r + cz * cz;
  const float e = r < 0.0f ? 0.0f : std::sqrt(r);
  const float b = e * k.cross;
  if (!(0.0f < b)) return view;
  const float gg = k.row / b;
  const s32 ax = s16(s32(cx * gg)), ay = s16(s32(cy * gg)), az = s16(s32(cz * gg));
  const s32 wx = m[6], wy = m[7], wz = m[8];
  m[0] = s16(ax);
  m[1] = s16(ay);
  m[2] = s16(az);
  m[3] = s16((az * wy - ay * wz) >> 14);
  m[4] = s16((wz * ax - az * wx) >> 14);
  m[5] = s16((wx * ay - ax * wy) >> 14);
  return m;
}

}  // namespace drawn_test
