// Shared fixture of the projected-model tests: a camera at a chosen origin
// with a chosen matrix, projection constants with exact values, and stubs
// that record the two model draws with their argument blocks and stack
// words as they stand at the call.
#pragma once
#include <array>
#include <vector>

#include "guest/projected_models/projected_models.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"

namespace projected_test {

using namespace projected_models;
using mat3 = std::array<s16, 9>;
constexpr mat3 kIdentity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
constexpr float kQ14 = 1.0f / 16384.0f;  // exact

// A draw at a view point (model, x, y, depth, three angles, value).
struct view_draw {
  u32 model;
  s32 x, y, z;
  u32 ax, ay, az, value;
  bool operator==(const view_draw&) const = default;
};
// A draw of a model at a position block with a matrix block.
struct world_draw {
  u32 model;
  std::array<s32, 3> pos;
  mat3 m;
  bool operator==(const world_draw&) const = default;
};

class ProjectedTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    view_draws.clear();
    world_draws.clear();
    stub(kModelDrawPrefixed, [this](u32) {
      const u32 sp = g::r(g::SP);
      view_draws.push_back({g::r(g::A0), g::rs(g::A1), g::rs(g::A2), g::rs(g::A3), g::rd32(sp + 16), g::rd32(sp + 20),
                            g::rd32(sp + 24), g::rd32(sp + 28)});
    });
    stub(kModelPacket, [this](u32) {
      const u32 p = g::r(g::A1);
      world_draws.push_back({g::r(g::A0), {g::rds32(p), g::rds32(p + 4), g::rds32(p + 8)}, get_matrix(g::r(g::A2))});
    });
    camera({0, 0, 0}, kIdentity);
  }

  void camera(std::array<s32, 3> origin, const mat3& m) {
    for (u32 i = 0; i < 3; ++i) poke32(kCameraOrigin + 4 * i, u32(origin[i]));
    put_matrix(kCameraMatrix, m);
  }
  // Three floats at k, k + 4, k + 8.
  void floats(u32 k, float a, float b, float c) {
    pokef(k, a);
    pokef(k + 4, b);
    pokef(k + 8, c);
  }
  void words(u32 a, std::array<s32, 3> v) {
    for (u32 i = 0; i < 3; ++i) poke32(a + 4 * i, u32(v[i]));
  }
  std::array<s32, 3> get_words(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  static void put_matrix(u32 a, const mat3& m) {
    for (u32 i = 0; i < 9; ++i) g::wr16(a + 2 * i, u16(m[i]));
  }
  static mat3 get_matrix(u32 a) {
    mat3 m;
    for (u32 i = 0; i < 9; ++i) m[i] = g::rds16(a + 2 * i);
    return m;
  }
  s16 h(u32 a) { return s16(peek16(a)); }

  std::vector<view_draw> view_draws;
  std::vector<world_draw> world_draws;
};

}  // namespace projected_test
