// Fixture of the spinning-part tests: a root record, a separate mount and the
// part in the pool, a synthetic sine table whose entries tell the angles
// apart, and draw and cue stubs that record what each call was given.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "guest/spinning_parts/spinning_parts.h"
#include "guest/testing/routine_test.h"

namespace spt {

using namespace spinning_parts;

constexpr s32 kRootIndex = 4, kMountIndex = 11, kPartIndex = 20;
inline const u32 kRoot = object_pool::record(kRootIndex), kMount = object_pool::record(kMountIndex),
                 kPart = object_pool::record(kPartIndex);

using mat9 = std::array<s16, 9>;
using vec3 = std::array<s32, 3>;
constexpr mat9 kIdentity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
// Rows (y, z, x): a column j of the product picks the offset's component (j + 2) mod 3.
constexpr mat9 kCycle = {0, 0x4000, 0, 0, 0, 0x4000, 0x4000, 0, 0};

// The synthetic sine table: S[i] = (7 i) mod 0x2000 except at the quarter turns.
inline s16 sine_of(u32 i) {
  i &= 0xFFFFu;
  if (i == 0 || i == 0x8000) return 0;
  if (i == 0x4000) return 0x4000;
  if (i == 0xC000) return -0x4000;
  return s16((7u * i) & 0x1FFFu);
}
// Rot(0, b, 0) for the table above, worked out from the rotation's entries
// with s_a = s_c = 0 and c_a = c_c = 1.0: rows (c_b, 0, -s_b), (0, 1, 0), (s_b, 0, c_b).
inline mat9 spin_matrix(u32 b) {
  const s16 s = sine_of(b), c = sine_of(b + 0x4000u);
  return {c, 0, s16(-s), 0, 0x4000, 0, s, 0, c};
}
// Rot(0x8000, b, 0): s_a = 0, c_a = -1.0, s_c = 0, c_c = 1.0 give rows
// (c_b, 0, s_b), (0, -1, 0), (s_b, 0, -c_b).
inline mat9 turned_matrix(u32 b) {
  const s16 s = sine_of(b), c = sine_of(b + 0x4000u);
  return {c, 0, s, 0, -0x4000, 0, s, 0, s16(-c)};
}

struct draw_rec {
  u32 model, pos, mat, a3;
  mat9 m;
  vec3 p;
};

class SpinningTest : public GuestRoutineTest {
 protected:
  std::vector<draw_rec> draws;
  std::vector<u32> order;  // kModelPacket / kCue addresses in call order

  void SetUp() override {
    GuestRoutineTest::SetUp();
    draws.clear();
    order.clear();
    for (u32 i = 0; i <= 0xFFFF; ++i) poke16(prog::kSineTable + 2 * i, u16(sine_of(i)));
    for (u32 r : {kRoot, kMount, kPart}) fill(r, 696, 0);
    set_pos(kRoot + OBJ_WORLD_POS, {1000, 2000, 3000});
    set_mat(kRoot + OBJ_WORLD_MATRIX, kIdentity);
    poke16(kRoot + OBJ_FRAME_STATE, 2);
    set_pos(kMount + PART_POS, {-100, -200, -300});
    set_mat(kMount + PART_MATRIX, kIdentity);
    poke16(kPart + PART_OWNER, kRootIndex);
    poke16(kPart + PART_PARENT, kRootIndex);
    poke16(kPart + PART_MODEL, 200);
    poke16(kPart + SPIN_FIRST, 1);
    for (u32 a : {kModelPacket, kModelPacketParam})
      stub(a, [this, a](u32) {
        order.push_back(a);
        draws.push_back(
            {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), get_mat(g::r(g::A2)), get_pos(g::r(g::A1))});
      });
    for (u32 a : {kParamSound9A, kParamSound9C}) stub(a, [this, a](u32) { order.push_back(a); });
  }

  void set_pos(u32 a, vec3 v) {
    for (u32 k = 0; k < 3; ++k) poke32(a + 4 * k, u32(v[k]));
  }
  void set_mat(u32 a, mat9 m) {
    for (u32 k = 0; k < 9; ++k) poke16(a + 2 * k, u16(m[k]));
  }
  vec3 get_pos(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  mat9 get_mat(u32 a) {
    mat9 m;
    for (u32 k = 0; k < 9; ++k) m[k] = s16(peek16(a + 2 * k));
    return m;
  }

  // Runs a routine with the part in a0; s0-s7 and sp come back.
  void run_part(u32 routine) {
    for (int r = g::S0; r <= g::S7; ++r) g::r(r, 0x1000u * u32(r));
    g::r(g::A0, kPart);
    ASSERT_TRUE(run(routine)) << std::hex << routine;
    for (int r = g::S0; r <= g::S7; ++r) EXPECT_EQ(g::r(r), 0x1000u * u32(r)) << r;
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

}  // namespace spt
