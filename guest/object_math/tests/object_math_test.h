// What the object FPU routines' tests share: pool records laid out by index,
// single-precision constants written as bit patterns, matrices and vectors
// in guest memory, and stubs of the rotation routine and the arctangent
// that record what they were given.
#pragma once
#include <array>
#include <vector>

#include "guest/object_math/object_math.h"
#include "guest/testing/routine_test.h"

namespace object_math_test {

using namespace object_math;
using vec3 = std::array<s32, 3>;
using mat3 = std::array<s16, 9>;
using g::fr;
using g::fs;

constexpr mat3 kIdentity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};

// Single-precision bit patterns of the constants the tests use.
constexpr u32 kOne = 0x3F800000u;    // 1.0
constexpr u32 kQ14 = 0x38800000u;    // 2^-14: a Q14 element scaled to its value
constexpr u32 kF256 = 0x43800000u;   // 256.0
constexpr u32 kF1000 = 0x447A0000u;  // 1000.0
constexpr u32 kF1280 = 0x44A00000u;  // 1280.0
constexpr u32 kBig = 0x4F32D05Eu;    // 3.0e9
constexpr u32 k2p31 = 0x4F000000u;   // 2^31

inline fs F(u32 bits) { return fs::of_bits(bits); }

struct arctan_call {
  u32 y, x;  // f12, f14 bits
  bool operator==(const arctan_call& o) const { return y == o.y && x == o.x; }
};
inline std::ostream& operator<<(std::ostream& os, const arctan_call& c) {
  return os << std::hex << "{" << c.y << ", " << c.x << "}" << std::dec;
}

class ObjectMathTest : public GuestRoutineTest {
 protected:
  std::vector<arctan_call> arctans;
  std::vector<std::array<u32, 4>> rotations;  // a0-a3 of each call

  void SetUp() override {
    GuestRoutineTest::SetUp();
    arctans.clear();
    rotations.clear();
    g::ctc1(0);
  }
  static u32 rec(s32 i) { return record(i); }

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
  // A pool record's header.
  void object(s32 i, u16 flags, s16 kind, s16 next) {
    poke16(rec(i) + REC_FLAGS, flags);
    poke16(rec(i) + REC_KIND, u16(kind));
    poke16(rec(i) + REC_INDEX, u16(i));
    poke16(rec(i) + REC_NEXT, u16(next));
  }

  // A pool with multi-part objects: object 10 with parts 11 (number 3) and
  // 13 (number 5), a record of kind 1 between them, then object 14 with
  // part 15 (number 7) and a record of kind 5; object 30 alone at the end of
  // the list; record 20 of kind 5; record 0 an object. The current object is
  // part 11.
  void parts_pool() {
    object(0, 0x0001, 1, -1);
    object(10, 0x0001, 1, 11);
    object(11, 0x0000, 2, 12);
    object(12, 0x0000, 1, 13);
    object(13, 0x4000, 2, 14);
    object(14, 0x0001, 1, 15);
    object(15, 0x0000, 2, 16);
    object(16, 0x0000, 5, 30);
    object(30, 0x0001, 1, -1);
    object(20, 0x0001, 5, -1);
    for (s32 i : {11, 13, 15}) poke16(rec(i) + PART_OWNER, i == 15 ? 14 : 10);
    poke16(rec(11) + PART_NO, 3);
    poke16(rec(12) + PART_NO, 5);  // kind 1: passed over
    poke16(rec(13) + PART_NO, 5);
    poke16(rec(15) + PART_NO, 7);
    poke32(kCurrentObject, rec(11));
  }

  // The rotation routine writes `m` whatever its angles, and keeps them.
  void rotation_writes(const mat3& m) {
    stub(kRotYXZ, [this, m](u32) {
      rotations.push_back({g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)});
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(m[i]));
    });
  }
  // The arctangent hands back results[0], results[1], ... (bit patterns).
  void arctan_gives(std::vector<u32> results) {
    stub(kArctan, [this, results](u32) {
      const size_t n = arctans.size();
      arctans.push_back({g::f(12).bits, g::f(14).bits});
      g::f(0, fs::of_bits(n < results.size() ? results[n] : 0));
    });
  }
};

}  // namespace object_math_test
