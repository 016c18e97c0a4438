// Fixture of the per-record hit tests: pool records of kinds 1, 2 and 12
// with their positions and matrices, a ray in guest RAM, descriptors in a
// data area, and helpers to run a test and read its hit point. The Q14
// transforms of the matrices topic run for real, so that the geometry
// the tests build is the one the routines see.
#pragma once
#include <gtest/gtest.h>

#include <array>

#include "guest/record_hit_tests/record_hit_tests.h"
#include "guest/testing/routine_test.h"

namespace hit_fixture {

using namespace record_hit_tests;
using vec3 = std::array<s32, 3>;
using mat9 = std::array<s16, 9>;
constexpr mat9 kIdentity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
// row 0 = (0, 1, 0), row 1 = (-1, 0, 0): a model point (x, y, z) goes to (-y, x, z).
constexpr mat9 kQuarter = {0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000};

constexpr s32 kRecIndex = 3, kLinkedIndex = 7;
inline const u32 kRec = object_pool::record(kRecIndex);
inline const u32 kLinked = object_pool::record(kLinkedIndex);
constexpr u32 kOrigin = 0x80500000u, kDir = 0x80500010u, kHit = 0x80500020u, kData = 0x80510000u;

class HitTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    fill(kHit - 4, 20, 0xCC);
  }
  // A record of `kind` at `pos` with matrix `m` and hit data at kData.
  void record(s16 kind, vec3 pos, mat9 m = kIdentity) {
    poke16(kRec + object_pool::REC_KIND, u16(kind));
    u32 p = 0, mt = 0, data = 0;
    if (kind == 1) p = kRec + OBJ_WORLD_POS, mt = kRec + OBJ_WORLD_MATRIX, data = kRec + OBJ_HIT_DATA;
    if (kind == 2) p = kRec + PART_POS, mt = kRec + PART_MATRIX, data = kRec + PART_HIT_DATA;
    if (kind == 12) p = kRec + FLIGHT_POS, data = kRec + FLIGHT_HIT_DATA;
    if (p == 0) return;
    for (u32 i = 0; i < 3; ++i) poke32(p + 4 * i, u32(pos[i]));
    if (mt)
      for (u32 i = 0; i < 9; ++i) poke16(mt + 2 * i, u16(m[i]));
    poke32(data, kData);
  }
  void halves(u32 at, std::initializer_list<s16> v) {
    for (s16 h : v) poke16(at, u16(h)), at += 2;
  }
  void ray(vec3 o, std::array<float, 3> d) {
    for (u32 i = 0; i < 3; ++i) poke32(kOrigin + 4 * i, u32(o[i])), pokef(kDir + 4 * i, d[i]);
  }
  // Runs the test with the fixture's ray; the hit point is prefilled with
  // garbage that the routine must clear.
  u32 shoot(u32 routine) {
    for (u32 i = 0; i < 3; ++i) poke32(kHit + 4 * i, 0x5A5A5A5Au);
    g::r(g::A0, kOrigin);
    g::r(g::A1, kDir);
    g::r(g::A2, kRec);
    g::r(g::A3, kHit);
    EXPECT_TRUE(run(routine));
    EXPECT_EQ(peek32(kHit - 4), 0xCCCCCCCCu);
    EXPECT_EQ(peek32(kHit + 12), 0xCCCCCCCCu);
    return g::r(g::V0);
  }
  vec3 hit() { return {s32(peek32(kHit)), s32(peek32(kHit + 4)), s32(peek32(kHit + 8))}; }
};

}  // namespace hit_fixture
