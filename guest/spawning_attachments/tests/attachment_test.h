// What the tests of this topic share: pool records in guest memory, host
// models of the Q14 rotation builder and product, an arctangent stub in
// radians with angle triples that turn radians into 16-bit angles, and the
// single-precision steps of the routines in host form.
#pragma once
#include <array>
#include <cmath>
#include <vector>

#include "guest/spawning_attachments/spawning_attachments.h"
#include "guest/testing/routine_test.h"

class AttachmentTest : public GuestRoutineTest {
 protected:
  using matrix = std::array<s16, 9>;
  using vec = std::array<s32, 3>;
  using angles = std::array<s16, 3>;
  static constexpr matrix kIdentity = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};

  // ---- host models -------------------------------------------------------------------------------
  static s32 sine(s32 a) { return s32(std::lround(16384.0 * std::sin(2 * M_PI * double(a & 0xFFFF) / 65536.0))); }
  static s32 cosine(s32 a) { return sine(a + 0x4000); }
  static s32 q(s32 a, s32 b) { return s32(u32(a) * u32(b)) >> 14; }
  // Ry.Rx.Rz for row vectors; row 1 = (-sin z cos x, cos z cos x, sin x).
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
  // Axis j of `pos` carried by `m` with factor k plus `origin`, in the
  // routines' grouping, single precision.
  static s32 carry(const matrix& m, int j, const vec& pos, s32 origin, float k) {
    volatile float a = float(m[j]) * k, b = float(m[3 + j]) * k, c = float(m[6 + j]) * k;
    volatile float s = float(pos[0]) * a;
    volatile float t = float(pos[1]) * b;
    s = s + t;
    t = float(pos[2]) * c;
    s = s + t;
    s = s + float(origin);
    return s32(s);
  }
  // An arctangent result turned into an angle with the triple at k.
  u16 conv(float r, u32 k) {
    volatile float t = r * peekf(k);
    t = t / peekf(k + 4);
    const float k3 = peekf(k + 8);
    if (k3 <= t) return u16(u32(s32(t - k3)) | 0x80000000u);
    return u16(s32(t));
  }
  // The angle triple at `first`: radians to 16-bit angles (K2 scaled by
  // `skew` so that each triple gives its own values), threshold 2^31.
  void triple(u32 first, float skew = 1.0f, float threshold = 2147483648.0f) {
    pokef(first, 32768.0f);
    pokef(first + 4, float(M_PI) * skew);
    pokef(first + 8, threshold);
  }

  // ---- guest memory --------------------------------------------------------------------------------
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
  static u32 rec(s32 i) { return spawning_attachments::record(i); }
  // The sine table in guest memory, from the host model.
  void sine_table() {
    for (u32 a = 0; a <= 0x10000u; ++a) poke16(spawning_attachments::kSineTable + 2 * a, u16(sine(s32(a))));
  }
};
