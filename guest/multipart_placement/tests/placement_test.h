// Fixture of the part placement tests: an object record with a parent part
// and the part under test, a second object whose part carries the same part
// id (the link target), constants that make Q14 elements exact singles, a
// sine table with the quarter turns, and stubs for the routines of other
// topics that record what they were given.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "guest/multipart_placement/multipart_placement.h"
#include "guest/testing/routine_test.h"

namespace plt {

using namespace multipart_placement;

constexpr s32 kObjIndex = 5, kParentIndex = 7, kPartIndex = 9, kObj2Index = 20, kLinkedIndex = 21;
inline u32 rec(s32 i) { return object_pool::record(i); }
inline const u32 kObj = rec(kObjIndex), kParent = rec(kParentIndex), kPart = rec(kPartIndex), kObj2 = rec(kObj2Index),
                 kLinked = rec(kLinkedIndex);
constexpr u32 kBank = 0x80600000u;
constexpr u32 kPlainConsts = 0x802C0778u, kHeldConsts = 0x802C07B4u;

using mat9 = std::array<s16, 9>;  // row-major, Q14
using vec3 = std::array<s32, 3>;
constexpr mat9 kIdentity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
// A quarter turn: row 0 = (0, 1, 0), row 1 = (-1, 0, 0).
constexpr mat9 kQuarter = {0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000};

struct packet {
  u32 routine, model, pos_addr, mat_addr, ra;
  vec3 pos;  // read when the builder runs
  mat9 mat;
};

class PlacementTest : public GuestRoutineTest {
 protected:
  vec3 track_pos{0, 0, 0};
  std::array<s16, 3> track_ang{0, 0, 0};
  std::vector<mat9> rotations;  // what the rotation routine answers, call by call
  std::vector<mat9> locals;     // the local matrices the product routine was given
  std::vector<packet> packets;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    track_pos = {0, 0, 0};
    track_ang = {0, 0, 0};
    rotations.clear();
    locals.clear();
    packets.clear();
    // Both blocks: c 1, position threshold 1, K 2^-14, T 1, U 1, W 1,
    // row scales 16384, angle scale 1 and divisor 1.
    for (u32 base : {kPlainConsts, kHeldConsts}) {
      const float v[10] = {1.0f, 1.0f, 1.0f / 16384, 1.0f, 1.0f, 1.0f, 16384.0f, 16384.0f, 1.0f, 1.0f};
      for (u32 k = 0; k < 10; ++k) pokef(base + 4 * k, v[k]);
    }
    poke16(kSineTable + 2 * 0x4000, 0x4000);
    poke16(kSineTable + 2 * 0xC000, 0xC000);
    for (u32 k = 0; k < 9; ++k) poke16(kRestMatrix + 2 * k, u16(0x1110 + 0x101 * k));
    poke16(kPause, 0);
    for (u32 r : {kObj, kParent, kPart, kObj2, kLinked}) fill(r, 696, 0);

    // The object: at (1000, 2000, 3000), identity, track mode 2, weight 1.
    poke16(kObj + REC_FLAGS, 0x0001);
    poke16(kObj + REC_KIND, 1);
    poke16(kObj + REC_INDEX, kObjIndex);
    set_pos(kObj + OBJ_WORLD_POS, {1000, 2000, 3000});
    set_mat(kObj + OBJ_WORLD_MATRIX, kIdentity);
    poke32(kObj + OBJ_TRACK_BANK, kBank);
    poke16(kObj + OBJ_FRAME_STATE, 2);
    poke16(kObj + OBJ_TRACK_FRAME, 33);
    poke16(kObj + MULTIPART_LINKED, kObj2Index);
    poke16(kObj + OBJ_PARENT_INDEX, 0xFFFF);
    pokef(kObj + MULTIPART_WEIGHT, 1.0f);
    // The parent part at (-50, 60, 70), turned a quarter.
    poke16(kParent + REC_KIND, 2);
    set_pos(kParent + PART_POS, {-50, 60, 70});
    set_mat(kParent + PART_MATRIX, kQuarter);
    // The part: already set up, id 3, mirror entry 4, models 200 and 300.
    poke16(kPart + REC_KIND, 2);
    poke16(kPart + REC_INDEX, kPartIndex);
    poke16(kPart + PART_OWNER, kObjIndex);
    poke16(kPart + PART_PARENT, kParentIndex);
    poke16(kPart + MULTIPART_SAVED_FLAGS, 0xFFFB);
    poke16(kPart + MULTIPART_LINK, 0xFFFF);
    poke16(kPart + PART_MODEL, 200);
    poke16(kPart + PART_MODEL_ALT, 300);
    poke16(kPart + PART_NO, 3);
    poke16(kPart + PART_TRACK_MIRROR, 4);
    // The second object and its part with id 3 (the chain ends there).
    poke16(kObj2 + REC_FLAGS, 0x0001);
    poke16(kObj2 + REC_KIND, 1);
    poke16(kObj2 + REC_NEXT, kLinkedIndex);
    poke16(kLinked + REC_KIND, 2);
    poke16(kLinked + REC_NEXT, 0xFFFF);
    poke16(kLinked + PART_OWNER, kObj2Index);
    poke16(kLinked + PART_NO, 3);
    set_pos(kLinked + PART_OFFSET, {400, -800, 1202});

    stub(kTrackOpen, [](u32) { g::wr16(g::r(g::A3), 77); });
    stub(kTrackEval, [this](u32) {
      for (u32 k = 0; k < 3; ++k) g::wr32(g::r(g::A2) + 4 * k, u32(track_pos[k]));
      for (u32 k = 0; k < 3; ++k) g::wr16(g::r(g::A3) + 2 * k, u16(track_ang[k]));
    });
    stub(kRotYXZ, [this](u32) {
      const size_t n = count(kRotYXZ) - 1;
      set_mat(g::r(g::A3), n < rotations.size() ? rotations[n] : kIdentity);
      g::r(g::V0, g::r(g::A3));
    });
    // The product D = L x P, as the guest's routine forms it.
    stub(kMatrixProduct, [this](u32) {
      const u32 p = g::r(g::A0), l = g::r(g::A1), d = g::r(g::A2);
      locals.push_back(get_mat(l));
      for (u32 i = 0; i < 3; ++i)
        for (u32 j = 0; j < 3; ++j) {
          u32 s = 0;
          for (u32 k = 0; k < 3; ++k)
            s += u32(s32(g::rds16(l + 6 * i + 2 * k))) * u32(s32(g::rds16(p + 6 * k + 2 * j)));
          g::wr16(d + 6 * i + 2 * j, u16(s32(s) >> 14));
        }
    });
    for (u32 b : {kModelPacket, kModelPacketAlt})
      stub(b, [this, b](u32) {
        packets.push_back(
            {b, g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::RA), get_pos(g::r(g::A1)), get_mat(g::r(g::A2))});
      });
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
  std::array<s16, 3> angles(u32 r) {
    return {s16(peek16(r + PART_ANGLES)), s16(peek16(r + PART_ANGLES + 2)), s16(peek16(r + PART_ANGLES + 4))};
  }
  void on_object() { poke16(kPart + PART_PARENT, kObjIndex); }

  // Runs a routine with the part in a0 and checks that it keeps s0-s7, sp
  // and f20-f24.
  void run_part(u32 routine, u32 part = kPart) {
    for (int r = g::S0; r <= g::S7; ++r) g::r(r, 0x1000u * u32(r));
    for (int f : {20, 22, 24}) g::f(f, fs::of_bits(0x3F000000u + u32(f)));
    g::r(g::A0, part);
    ASSERT_TRUE(run(routine));
    for (int r = g::S0; r <= g::S7; ++r) EXPECT_EQ(g::r(r), 0x1000u * u32(r)) << r;
    for (int f : {20, 22, 24}) EXPECT_EQ(g::f(f).bits, 0x3F000000u + u32(f)) << f;
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

}  // namespace plt
