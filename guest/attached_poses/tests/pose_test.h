// What the pose-handler tests share: pool records laid out in guest memory,
// host models of the two rotation builders and of the Q14 product (so that
// the handlers' products can be checked against real rotations), an
// arctangent stub in radians, angle constants that turn radians into 16-bit
// angles, and recorders of the draw calls.
#pragma once
#include <array>
#include <cmath>
#include <vector>

#include "guest/attached_poses/attached_poses.h"
#include "guest/testing/routine_test.h"

class PoseTest : public GuestRoutineTest {
 protected:
  using matrix = std::array<s16, 9>;
  using vec = std::array<s32, 3>;
  using angles = std::array<s16, 3>;
  static constexpr matrix kIdentity = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};

  struct atan_call {
    float y, x;
  };
  std::vector<atan_call> atans;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    atans.clear();
    // Every constant of the handlers: factors 1/16384 and angle triples that
    // turn radians into 16-bit angles (threshold 2^31, the unsigned split).
    for (u32 a = 0x802BFD00u; a < 0x802BFF60u; a += 4) pokef(a, 1.0f);
    for (u32 a : {0x802BFDB0u, 0x802BFDE4u, 0x802BFE18u, 0x802BFE4Cu, 0x802BFE80u, 0x802BFEF0u, 0x802BFF24u})
      pokef(a, 1.0f / 16384.0f);
    for (u32 first : {0x802BFDB4u, 0x802BFDE8u, 0x802BFE1Cu, 0x802BFE50u, 0x802BFE84u, 0x802BFEF4u, 0x802BFF28u})
      for (u32 t = 0; t < 4; ++t) triple(first + 12 * t);
    for (u32 t = 0; t < 5; ++t) triple(0x802BFEB4u + 12 * t);
    stub(attached_poses::kAngleMatrix,
         [](u32) { write(g::r(g::A3), rotation(g::rs(g::A0), g::rs(g::A1), g::rs(g::A2))); });
    stub(attached_poses::kRotYXZ,
         [](u32) { write(g::r(g::A3), rotation_yx(g::rs(g::A0), g::rs(g::A1), g::rs(g::A2))); });
    stub(attached_poses::kMatrixProduct, [](u32) {
      write(g::r(g::A2), product(read(g::r(g::A1)), read(g::r(g::A0))));
      g::r(g::V0, g::r(g::A2));
    });
    stub(attached_poses::kArctan, [this](u32) {
      const float y = g::f(12).host(), x = g::f(14).host();
      atans.push_back({y, x});
      g::f(0, g::fs::of_bits(f32_bits(std::atan2(y, x))));
    });
    stub(attached_poses::kModelPacket);
    stub(attached_poses::kModelPacketAlt);
    stub(attached_poses::kObjectUpdate);
  }

  // An angle triple at `first`: radians times 32768 over pi, threshold 2^31.
  void triple(u32 first, float threshold = 2147483648.0f) {
    pokef(first, 32768.0f);
    pokef(first + 4, float(M_PI));
    pokef(first + 8, threshold);
  }

  // ---- host models ---------------------------------------------------------------------------
  static s32 sine(s32 a) { return s32(std::lround(16384.0 * std::sin(2 * M_PI * double(a & 0xFFFF) / 65536.0))); }
  static s32 cosine(s32 a) { return sine(a + 0x4000); }
  static s32 q(s32 a, s32 b) { return s32(u32(a) * u32(b)) >> 14; }
  static matrix rotation(s32 x, s32 y, s32 z) {
    const s32 sx = sine(s16(x)), cx = cosine(s16(x)), sy = sine(s16(y)), cy = cosine(s16(y)), sz = sine(s16(z)),
              cz = cosine(s16(z));
    return {s16(q(cz, cy) + q(sy, q(sz, sx))),
            s16(q(sz, cx)),
            s16(q(cy, q(sz, sx)) - q(cz, sy)),
            s16(q(sy, q(cz, sx)) - q(sz, cy)),
            s16(q(cz, cx)),
            s16(q(cy, q(cz, sx)) + q(sz, sy)),
            s16(q(sy, cx)),
            s16(-sx),
            s16(q(cy, cx))};
  }
  static matrix rotation_yx(s32 x, s32 y, s32 z) {
    const s32 sx = sine(s16(x)), cx = cosine(s16(x)), sy = sine(s16(y)), cy = cosine(s16(y)), sz = sine(s16(z)),
              cz = cosine(s16(z));
    return {s16(q(cz, cy) - q(sz, q(sy, sx))),
            s16(q(cz, q(sy, sx)) + q(sz, cy)),
            s16(-q(sy, cx)),
            s16(-q(sz, cx)),
            s16(q(cz, cx)),
            s16(sx),
            s16(q(cz, sy) + q(sz, q(cy, sx))),
            s16(q(sz, sy) - q(cz, q(cy, sx))),
            s16(q(cy, cx))};
  }
  // l x r in Q14.
  static matrix product(const matrix& l, const matrix& r) {
    matrix d{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        u32 s = 0;
        for (int k = 0; k < 3; ++k) s += u32(s32(l[3 * i + k]) * s32(r[3 * k + j]));
        d[3 * i + j] = s16(s32(s) >> 14);
      }
    return d;
  }
  // Axis j of `pos` carried by `m` (factor 1/16384) plus `origin`, in the
  // handlers' grouping.
  static s32 carry(const matrix& m, int j, const vec& pos, s32 origin, float k = 1.0f / 16384.0f) {
    volatile float a = float(m[j]) * k, b = float(m[3 + j]) * k, c = float(m[6 + j]) * k;
    volatile float s = float(pos[0]) * a;
    volatile float t = float(pos[1]) * b;
    s = s + t;
    t = float(pos[2]) * c;
    s = s + t;
    s = s + float(origin);
    return s32(s);
  }
  // Difference of two 16-bit angles, the short way.
  static int adiff(s32 a, s32 b) { return std::abs(int(s16(u16(a - b)))); }

  // ---- guest memory ----------------------------------------------------------------------------
  static void write(u32 at, const matrix& m) {
    for (u32 i = 0; i < 9; ++i) g::wr16(at + 2 * i, u16(m[i]));
  }
  static matrix read(u32 at) {
    matrix m{};
    for (u32 i = 0; i < 9; ++i) m[i] = g::rds16(at + 2 * i);
    return m;
  }
  void put(u32 at, const vec& v) {
    for (u32 i = 0; i < 3; ++i) poke32(at + 4 * i, u32(v[i]));
  }
  vec get(u32 at) { return {s32(peek32(at)), s32(peek32(at + 4)), s32(peek32(at + 8))}; }
  void put(u32 at, const angles& a) {
    for (u32 i = 0; i < 3; ++i) poke16(at + 2 * i, u16(a[i]));
  }
  angles get_angles(u32 at) { return {s16(peek16(at)), s16(peek16(at + 2)), s16(peek16(at + 4))}; }

  static u32 rec(s32 i) { return object_pool::record(i); }
  // A live pool record with its pose fields set.
  void record(s32 i, s16 kind, const vec& local_pos, const angles& local_angles, s16 parent = -1, s16 part = -1) {
    using namespace attached_poses;
    const u32 r = rec(i);
    poke16(r + REC_KIND, u16(kind));
    put(r + OBJ_LOCAL_POS, local_pos);
    put(r + OBJ_LOCAL_ANGLES, local_angles);
    poke16(r + OBJ_PARENT_INDEX, u16(parent));
    poke16(r + OBJ_PARENT_PART, u16(part));
    poke16(r + OBJ_MODEL, 300);
  }
  int atan_count() const { return count(attached_poses::kArctan); }
};
