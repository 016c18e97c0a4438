// What the tests of this topic share: pool records and frame tables in guest
// memory, Q14 matrices and word vectors, and the single-precision parent
// transform in host form.
#pragma once
#include <array>
#include <utility>
#include <vector>

#include "guest/record_setters/record_setters.h"
#include "guest/testing/routine_test.h"

class RecordTest : public GuestRoutineTest {
 public:
  using matrix = std::array<s16, 9>;
  using vec = std::array<s32, 3>;
  using entries = std::vector<std::pair<s16, s16>>;  // (start frame, model)
  static constexpr matrix kIdentity = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};

 protected:
  static u32 rec(s32 i) { return record_setters::record(i); }

  void put(u32 at, const matrix& m) {
    for (u32 i = 0; i < 9; ++i) poke16(at + 2 * i, u16(m[i]));
  }
  matrix get_matrix(u32 at) {
    matrix m{};
    for (u32 i = 0; i < 9; ++i) m[i] = s16(peek16(at + 2 * i));
    return m;
  }
  void put(u32 at, const vec& v) {
    for (u32 i = 0; i < 3; ++i) poke32(at + 4 * i, u32(v[i]));
  }
  vec get_vec(u32 at) {
    vec v{};
    for (u32 i = 0; i < 3; ++i) v[i] = s32(peek32(at + 4 * i));
    return v;
  }
  void put_table(u32 at, const entries& t) {
    for (u32 i = 0; i < t.size(); ++i) {
      poke16(at + 4 * i, u16(t[i].first));
      poke16(at + 4 * i + 2, u16(t[i].second));
    }
  }

  // Axis j of the offset as a row vector times m (each element scaled by
  // k), plus the origin word; in the routines' grouping, single precision.
  static s32 carry(const matrix& m, int j, const vec& off, s32 origin, float k) {
    volatile float a = float(m[j]) * k, b = float(m[3 + j]) * k, c = float(m[6 + j]) * k;
    volatile float s = float(off[0]) * a;
    volatile float t = float(off[1]) * b;
    s = s + t;
    t = float(off[2]) * c;
    s = s + t;
    s = s + float(origin);
    return s32(s);
  }
};
