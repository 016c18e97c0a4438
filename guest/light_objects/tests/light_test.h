// Shared fixture of the light-object tests: a light object in pool record 5,
// a carrier in record 3 and a part record in record 7, stubs for the object
// update, the matrix routines and the arctangent (which answers chosen
// values and records its arguments), and helpers for vectors and matrices.
#pragma once
#include <array>
#include <deque>
#include <vector>

#include "guest/light_objects/light_objects.h"
#include "guest/testing/routine_test.h"

namespace light_test {

using namespace light_objects;
using mat3 = std::array<s16, 9>;
using vec3 = std::array<s32, 3>;
constexpr mat3 kIdentity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};

inline u32 f32(float v) { return f32_bits(v); }

class LightTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    rec = object_pool::record(5);
    carrier = object_pool::record(3);
    part = object_pool::record(7);
    local_matrix = kIdentity;
    world_matrix = kIdentity;
    arctan_args.clear();
    arctan_answers.clear();
    end_on_update = false;
    stub(kObjectUpdate, [this](u32) {
      if (end_on_update) g::wr32(g::r(g::A0), g::rd32(g::r(g::A0)) | OBJF_REMOVE);
    });
    stub(kAngleMatrix, [this](u32) { put_matrix(g::r(g::A3), local_matrix); });
    stub(kMatrixProduct, [this](u32) { put_matrix(g::r(g::A2), world_matrix); });
    stub(kObjectSound);
    stub(kArctan, [this](u32) {
      arctan_args.push_back({g::f(12).host(), g::f(14).host()});
      float v = 0;
      if (!arctan_answers.empty()) {
        v = arctan_answers.front();
        arctan_answers.pop_front();
      }
      g::f(0, g::fs::of_bits(f32_bits(v)));
    });
  }

  static void put_matrix(u32 a, const mat3& m) {
    for (u32 i = 0; i < 9; ++i) g::wr16(a + 2 * i, u16(m[i]));
  }
  mat3 get_matrix(u32 a) {
    mat3 m;
    for (u32 i = 0; i < 9; ++i) m[i] = s16(peek16(a + 2 * i));
    return m;
  }
  void set3(u32 a, vec3 v) {
    for (u32 i = 0; i < 3; ++i) poke32(a + 4 * i, u32(v[i]));
  }
  vec3 get3(u32 a) {
    vec3 v;
    for (u32 i = 0; i < 3; ++i) v[i] = s32(peek32(a + 4 * i));
    return v;
  }
  void set_angles(u32 a, u16 x, u16 y, u16 z) {
    poke16(a, x);
    poke16(a + 2, y);
    poke16(a + 4, z);
  }
  std::array<u16, 3> get_angles(u32 a) { return {peek16(a), peek16(a + 2), peek16(a + 4)}; }

  u32 rec = 0, carrier = 0, part = 0;
  mat3 local_matrix, world_matrix;
  std::vector<std::array<float, 2>> arctan_args;  // (f12, f14) of each call
  std::deque<float> arctan_answers;
  bool end_on_update = false;
};

}  // namespace light_test
