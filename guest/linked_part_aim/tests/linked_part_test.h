// What the linked-part tests share: an owner record, a parent part and the
// part under test in the pool, a Q14 sine table, stubs for the track
// routines (the evaluation writes a chosen local pose), the object lookup
// and the draw builders, and helpers to lay out and read matrices.
#pragma once
#include <array>
#include <cmath>

#include "guest/linked_part_aim/linked_part_aim.h"
#include "guest/testing/routine_test.h"

namespace lpa = linked_part_aim;

class LinkedPartTest : public GuestRoutineTest {
 public:
  using mat = std::array<s16, 9>;
  static constexpr mat kIdent{0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};

 protected:
  static constexpr s32 kOwnerIx = 20, kParentIx = 21, kPartIx = 22;
  static constexpr u32 kBank = 0x80300000u;
  u32 owner = lpa::rec(kOwnerIx), parent = lpa::rec(kParentIx), part = lpa::rec(kPartIx);
  std::array<s32, 3> track_offset{0, 0, 0};
  std::array<s16, 3> track_angle{0, 0, 0};
  s32 found_index = -1;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (u32 i = 0; i <= 0x10000; ++i)
      poke16(lpa::kSineTable + 2 * i, u16(s16(std::lround(16384.0 * std::sin(6.283185307179586 * i / 65536.0)))));
    const mat rest{11, 12, 13, 14, 15, 16, 17, 18, 19};
    put_mat(lpa::kRestMatrix, rest);
    track_offset = {0, 0, 0};
    track_angle = {0, 0, 0};
    found_index = -1;
    stub(lpa::kTrackOpen);
    stub(lpa::kTrackEval, [this](u32) {
      for (u32 i = 0; i < 3; ++i) poke32(g::r(g::A2) + 4 * i, u32(track_offset[i]));
      for (u32 i = 0; i < 3; ++i) poke16(g::r(g::A3) + 2 * i, u16(track_angle[i]));
    });
    stub(prog::kFindObject, [this](u32) { g::r(g::V0, u32(found_index)); });
    stub(lpa::kModelPacket);
    stub(lpa::kModelPacketAlt);
    stub(lpa::kModelPacketThird);
    // Owner: a root at the origin with the identity orientation, pose mode 1,
    // posing its parts by their tracks; the part hangs from the owner.
    poke16(owner + object_pool::REC_KIND, 1);
    poke16(owner + object_pool::REC_FLAGS, 0x0001);
    poke32(owner + lpa::OBJ_TRACK_BANK, kBank);
    poke16(owner + lpa::OBJ_FRAME_STATE, 1);
    poke16(owner + lpa::OBJ_TRACK_FRAME, 7);
    poke16(owner + lpa::OBJ_DRAW_SELECT, 0);
    poke16(owner + lpa::OBJ_BOUND_INDEX, 0xFFFF);  // any player may qualify
    put_mat(owner + lpa::OBJ_WORLD_MATRIX, kIdent);
    poke16(parent + object_pool::REC_KIND, 2);
    poke16(parent + lpa::PART_OWNER, kOwnerIx);
    poke16(parent + lpa::PART_PARENT, kOwnerIx);
    put_mat(parent + lpa::PART_MATRIX, kIdent);
    poke16(part + object_pool::REC_KIND, 2);
    poke16(part + lpa::PART_OWNER, kOwnerIx);
    poke16(part + lpa::PART_PARENT, kOwnerIx);
    poke16(part + lpa::PART_MODEL, 200);
    poke16(part + lpa::PART_MODEL_ALT, 300);
    poke16(part + lpa::PART_NO, 4);
    poke16(part + lpa::PART_TRACK_MIRROR, 5);
  }

  void hang_from_parent() { poke16(part + lpa::PART_PARENT, kParentIx); }

  void put_mat(u32 a, const mat& m) {
    for (u32 i = 0; i < 9; ++i) poke16(a + 2 * i, u16(m[i]));
  }
  mat get_mat(u32 a) {
    mat m;
    for (u32 i = 0; i < 9; ++i) m[i] = s16(peek16(a + 2 * i));
    return m;
  }
  void put3(u32 a, s32 x, s32 y, s32 z) {
    poke32(a, u32(x));
    poke32(a + 4, u32(y));
    poke32(a + 8, u32(z));
  }
  std::array<s32, 3> get3(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  std::array<float, 3> get3f(u32 a) { return {peekf(a), peekf(a + 4), peekf(a + 8)}; }

  // A player record: position, link index and state word.
  void player(u32 n, s32 x, s32 y, s32 z, u32 state, s16 link = -1) {
    const u32 p = player_record::record(n);
    put3(p, x, y, z);
    poke16(p + lpa::PR_POOL_INDEX, u16(link));
    poke32(p + lpa::PR_FLAGS, state);
  }
  // An object record that the lookup finds.
  u32 object(s32 ix, u32 object_flags, s32 x, s32 y, s32 z) {
    const u32 r = lpa::rec(ix);
    poke16(r + object_pool::REC_KIND, 1);
    poke32(r + lpa::OBJ_STATE_FLAGS, object_flags);
    put3(r + lpa::OBJ_WORLD_POS, x, y, z);
    found_index = ix;
    return r;
  }

  // Each draw call as (builder, model).
  std::vector<std::pair<u32, s32>> draws() const {
    std::vector<std::pair<u32, s32>> v;
    for (const auto& c : calls())
      if (c.addr == lpa::kModelPacket || c.addr == lpa::kModelPacketAlt || c.addr == lpa::kModelPacketThird)
        v.push_back({c.addr, s32(c.a[0])});
    return v;
  }

  // Runs the routine with callee-saved registers set to canaries and checks
  // that they and sp come back.
  void run_checked(u32 addr) {
    for (int i = 0; i < 8; ++i) g::r(g::S0 + i, 0x5100u + u32(i));
    for (int i = 20; i <= 30; i += 2) g::f(i, g::fs::of_bits(0x3F000000u + u32(i)));
    g::r(g::A0, part);
    ASSERT_TRUE(run(addr));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(g::r(g::S0 + i), 0x5100u + u32(i));
    for (int i = 20; i <= 30; i += 2) EXPECT_EQ(g::f(i).bits, 0x3F000000u + u32(i));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};
