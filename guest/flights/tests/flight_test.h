// Shared fixture of the flight tests: a flight record and a drift vector in
// the pool, a sine table with distinct values, stubs for the model draw
// (matrix copied out), the arctangent (arguments recorded, answers chosen),
// the point transform and the matrix product (computed as the program does)
// and helpers for floats and vectors.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "guest/flights/flights.h"
#include "guest/testing/routine_test.h"

namespace flight_test {

using namespace flights;
using mat9 = std::array<s32, 9>;

inline u32 f32(float v) { return f32_bits(v); }

struct draw_call {
  u32 model, pos;
  mat9 m;
  bool operator==(const draw_call&) const = default;
};
struct arctan_call {
  float y, x;
};

class FlightTest : public GuestRoutineTest {
 protected:
  static constexpr s32 kRecIndex = 10;
  static constexpr u32 kRec = object_pool::kPool + object_pool::kRecordSize * u32(kRecIndex);
  static constexpr u32 kDriftVec = 0x80200000u;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    draws.clear();
    atans.clear();
    atan_answers.clear();
    poke16(prog::kPause, 0);
    poke32(kRec + FLIGHT_DRIFT, kDriftVec);
    set3(kDriftVec, {0, 0, 0});
    // Sine table: scattered signed Q14 values, so that a wrong index shows.
    for (u32 i = 0; i < 0x10000; ++i) poke16(kSineTable + 2 * i, u16(s16(s32((i * 40503u) % 32769u) - 16384)));
    stub(kModelPacket, [this](u32) {
      mat9 m;
      for (u32 i = 0; i < 9; ++i) m[i] = g::rds16(g::r(g::A2) + 2 * i);
      draws.push_back({g::r(g::A0), g::r(g::A1), m});
      draw_sp = g::r(g::SP);
      draw_a2 = g::r(g::A2);
    });
    stub(kArctan, [this](u32) {
      atans.push_back({g::f(12).host(), g::f(14).host()});
      const size_t k = atans.size() - 1;
      const float a = k < atan_answers.size() ? atan_answers[k] : 0.0f;
      g::f(0, fs::of_bits(f32(a)));
    });
    stub(kPointTransform, [](u32) {
      const u32 m = g::r(g::A0), v = g::r(g::A1), t = g::r(g::A2), out = g::r(g::A3);
      for (u32 j = 0; j < 3; ++j) {
        u32 s = 0;
        for (u32 i = 0; i < 3; ++i) s += u32(g::rds32(v + 4 * i)) * u32(s32(g::rds16(m + 2 * (3 * i + j))));
        g::wr32(out + 4 * j, u32((s32(s) >> 14) + g::rds32(t + 4 * j)));
      }
    });
    stub(kMatrixProduct, [](u32) {
      const u32 m = g::r(g::A0), n = g::r(g::A1), out = g::r(g::A2);
      for (u32 i = 0; i < 3; ++i)
        for (u32 j = 0; j < 3; ++j) {
          u32 s = 0;
          for (u32 k = 0; k < 3; ++k)
            s += u32(s32(g::rds16(n + 2 * (3 * i + k)))) * u32(s32(g::rds16(m + 2 * (3 * k + j))));
          g::wr16(out + 2 * (3 * i + j), u16(s32(s) >> 14));
        }
      g::r(g::V0, out);
    });
  }

  void set3(u32 a, std::array<s32, 3> v) {
    for (u32 k = 0; k < 3; ++k) poke32(a + 4 * k, u32(v[k]));
  }
  void set3f(u32 a, std::array<float, 3> v) {
    for (u32 k = 0; k < 3; ++k) pokef(a + 4 * k, v[k]);
  }
  std::array<s32, 3> get3(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  std::array<float, 3> get3f(u32 a) { return {peekf(a), peekf(a + 4), peekf(a + 8)}; }
  void put9(u32 a, const mat9& m) {
    for (u32 i = 0; i < 9; ++i) poke16(a + 2 * i, u16(m[i]));
  }
  mat9 get9(u32 a) {
    mat9 m;
    for (u32 i = 0; i < 9; ++i) m[i] = s16(peek16(a + 2 * i));
    return m;
  }
  // Sets a sine-table entry (angles used by a test pick their own values).
  void set_sine(u32 a, s16 v) { poke16(kSineTable + 2 * (a & 0xFFFF), u16(v)); }

  bool run_on(u32 addr, u32 a0) {
    g::r(g::A0, a0);
    g::r(g::S0, 0x5050);
    g::r(g::S1, 0x5151);
    g::r(g::S2, 0x5252);
    g::r(g::S3, 0x5353);
    g::f(20, fs::of_bits(0x20202020u));
    const bool ok = run(addr);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::S1), 0x5151u);
    EXPECT_EQ(g::r(g::S2), 0x5252u);
    EXPECT_EQ(g::r(g::S3), 0x5353u);
    EXPECT_EQ(g::f(20).bits, 0x20202020u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return ok;
  }

  std::vector<draw_call> draws;
  std::vector<arctan_call> atans;
  std::vector<float> atan_answers;
  u32 draw_sp = 0, draw_a2 = 0;
};

}  // namespace flight_test
