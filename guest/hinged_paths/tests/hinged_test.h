// What the tests of the hanging objects share: pool records, a sine table,
// host models of the matrix routines, an arctangent that answers chosen
// values, and angle triples that make its answers easy to read back.
#pragma once
#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "guest/hinged_paths/hinged_paths.h"
#include "guest/testing/routine_test.h"

class HingedTest : public GuestRoutineTest {
 protected:
  using matrix = std::array<s16, 9>;
  using vec = std::array<s32, 3>;
  using angles = std::array<u16, 3>;
  static constexpr matrix kIdentity = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};

  struct atan_call {
    float y, x;
  };
  std::vector<atan_call> atans;
  std::vector<u32> atan_fcsr;      // the FCSR as each arctangent call finds it
  std::deque<float> atan_results;  // answers in turn; 0 when none are left

  void SetUp() override {
    GuestRoutineTest::SetUp();
    atans.clear();
    atan_fcsr.clear();
    atan_results.clear();
    for (u32 i = 0; i < 0x10000u; ++i) poke16(hinged_paths::kSineTable + 2 * i, u16(sine(s32(i))));
    stub(hinged_paths::kObjectUpdate);
    stub(hinged_paths::kModelPacket);
    stub(hinged_paths::kModelPacketParam);
    stub(hinged_paths::kMatrixProduct, [](u32) {
      write(g::r(g::A2), product(read(g::r(g::A1)), read(g::r(g::A0))));
      g::r(g::V0, g::r(g::A2));
    });
    stub(hinged_paths::kArctan, [this](u32) {
      atans.push_back({g::f(12).host(), g::f(14).host()});
      atan_fcsr.push_back(g::cfc1());
      float v = 0;
      if (!atan_results.empty()) {
        v = atan_results.front();
        atan_results.pop_front();
      }
      g::f(0, g::fs::of_bits(f32_bits(v)));
    });
  }

  // K = 1/16384 at `k`, then `n` triples (multiplier 2, divisor 1, bound 100000).
  void constants(u32 k, int n) {
    pokef(k, 1.0f / 16384.0f);
    for (int t = 0; t < n; ++t) {
      pokef(k + 4 + 12 * u32(t), 2.0f);
      pokef(k + 8 + 12 * u32(t), 1.0f);
      pokef(k + 12 + 12 * u32(t), 100000.0f);
    }
  }

  static s32 sine(s32 a) { return s32(std::lround(16384.0 * std::sin(2 * M_PI * double(a & 0xFFFF) / 65536.0))); }
  static s32 cosine(s32 a) { return sine(a + 0x4000); }
  static matrix product(const matrix& l, const matrix& r) {
    matrix m{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        u32 s = 0;
        for (int k = 0; k < 3; ++k) s += u32(s32(l[3 * i + k]) * s32(r[3 * k + j]));
        m[3 * i + j] = s16(s32(s) >> 14);
      }
    return m;
  }
  static void write(u32 a, const matrix& m) {
    for (int i = 0; i < 9; ++i) g::wr16(a + 2 * u32(i), u16(m[i]));
  }
  static matrix read(u32 a) {
    matrix m;
    for (int i = 0; i < 9; ++i) m[i] = g::rds16(a + 2 * u32(i));
    return m;
  }
  void put(u32 a, const vec& v) {
    for (int i = 0; i < 3; ++i) poke32(a + 4 * u32(i), u32(v[i]));
  }
  vec get(u32 a) {
    vec v;
    for (int i = 0; i < 3; ++i) v[i] = s32(peek32(a + 4 * u32(i)));
    return v;
  }
  void put_angles(u32 a, const angles& v) {
    for (int i = 0; i < 3; ++i) poke16(a + 2 * u32(i), v[i]);
  }
  angles get_angles(u32 a) { return {peek16(a), peek16(a + 2), peek16(a + 4)}; }
};
