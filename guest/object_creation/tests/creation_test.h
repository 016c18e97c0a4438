// What the object creators' tests share: pool records by index, matrices
// and vectors in guest memory, and stubs of the pool's allocation and of
// the Q14 matrix product (the real product, so that orientations can be
// checked through it).
#pragma once
#include <array>
#include <vector>

#include "guest/object_creation/object_creation.h"
#include "guest/testing/routine_test.h"

namespace creation_test {

using namespace object_creation;
using vec3 = std::array<s32, 3>;
using mat3 = std::array<s16, 9>;
using g::fr;
using g::fs;

constexpr mat3 kIdentity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
// Rows (0, 1, 0), (0, 0, 1), (1, 0, 0) and its transpose (its inverse).
constexpr mat3 kTurn = {0, 0x4000, 0, 0, 0, 0x4000, 0x4000, 0, 0};
constexpr mat3 kTurnBack = {0, 0, 0x4000, 0x4000, 0, 0, 0, 0x4000, 0};
constexpr u32 kQ14 = 0x38800000u;  // 2^-14
constexpr u32 kQ13 = 0x39000000u;  // 2^-13

struct call_rec {
  u32 addr, a0, a1, a2, a3;
  bool operator==(const call_rec& o) const {
    return addr == o.addr && a0 == o.a0 && a1 == o.a1 && a2 == o.a2 && a3 == o.a3;
  }
};
inline std::ostream& operator<<(std::ostream& os, const call_rec& c) {
  return os << std::hex << "{" << c.addr << ": " << c.a0 << ", " << c.a1 << ", " << c.a2 << ", " << c.a3 << "}"
            << std::dec;
}

class CreationTest : public GuestRoutineTest {
 protected:
  std::vector<call_rec> made;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    made.clear();
  }
  static u32 rec(s32 i) { return record(i); }
  // Records each call of `addr` (a0-a3), then runs `also`.
  void keep(u32 addr, std::function<void()> also = nullptr) {
    stub(addr, [this, also](u32 pc) {
      made.push_back({pc, g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)});
      if (also) also();
    });
  }
  // The Q14 product a2 := a1 x a0.
  void real_matmul() {
    keep(object_math::kMatrixProduct, [] {
      const u32 a = g::r(g::A0), b = g::r(g::A1), out = g::r(g::A2);
      for (u32 i = 0; i < 3; ++i)
        for (u32 j = 0; j < 3; ++j) {
          s32 sum = 0;
          for (u32 k = 0; k < 3; ++k) sum += s32(g::rds16(b + 2 * (3 * i + k))) * s32(g::rds16(a + 2 * (3 * k + j)));
          g::wr16(out + 2 * (3 * i + j), u16(sum >> 14));
        }
      g::r(g::V0, out);
    });
  }
  void put3(u32 a, const vec3& v) {
    for (u32 i = 0; i < 3; ++i) poke32(a + 4 * i, u32(v[i]));
  }
  vec3 get3(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  void put_matrix(u32 a, const mat3& m) {
    for (u32 i = 0; i < 9; ++i) poke16(a + 2 * i, u16(m[i]));
  }
  mat3 get_matrix(u32 a) {
    mat3 m;
    for (u32 i = 0; i < 9; ++i) m[i] = s16(peek16(a + 2 * i));
    return m;
  }
  std::vector<u8> bytes(u32 a, u32 n) {
    std::vector<u8> v;
    for (u32 i = 0; i < n; ++i) v.push_back(peek8(a + i));
    return v;
  }
};

}  // namespace creation_test
