// What the aiming parts' tests share: both routines with their frames and
// constants, a root, a parent and the part in the pool, a few sine table
// entries, the player records, and stubs of the routines they call. By
// default the part is set up, has no track, aims at nothing and its aim
// vector has no length.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "guest/aim_model_parts/aim_model_parts.h"
#include "guest/testing/routine_test.h"

namespace aim_fixture {

using namespace aim_model_parts;
using matrix = std::array<s16, 9>;
using vec = std::array<s32, 3>;
constexpr matrix kIdentity = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};

struct member {
  const char* name;
  u32 addr;
  u32 frame;
  u32 k;      // first aim-state constant
  u32 scale;  // scale of the parent matrix's elements
  s16 ref_track;
  u32 find_site;
};
const member kMembers[] = {
    {"axis_turn", 0x800DA934u, 160, 0x802C1820u, 0x802C181Cu, 2, 0x800DB068u},
    {"tilt", 0x800DB9A0u, 120, 0x802C185Cu, 0x802C1858u, 10, 0x800DC0D0u},
};
inline std::string member_name(const ::testing::TestParamInfo<member>& i) { return i.param.name; }

constexpr u32 kCallback = 0x80300000u;

class AimTest : public GuestRoutineTest {
 protected:
  static constexpr s32 kRoot = 20, kParent = 21, kPart = 22, kTarget = 30;
  const u32 root = object_pool::record(kRoot), parent = object_pool::record(kParent), part = object_pool::record(kPart),
            target = object_pool::record(kTarget);
  const u32 p0 = player_record::record(0), p1 = player_record::record(1);
  std::array<s16, 3> track_angles = {0, 0, 0};
  vec track_pos = {10, 20, 30};
  s32 lookup = -1;

  void base_setup(const member& m) {
    track_angles = {0, 0, 0};
    track_pos = {10, 20, 30};
    lookup = -1;
    // Aim state: set-up blend, change blend, step, limit, one, direction
    // length, weight rise, weight limit, weight fall.
    const float aim_k[9] = {0.125f, 0.5f, 0.25f, 1.0f, 1.0f, 10.0f, 0.25f, 1.0f, 0.125f};
    for (u32 i = 0; i < 9; ++i) pokef(m.k + 4 * i, aim_k[i]);
    pokef(m.scale, 1.0f / 16384.0f);
    // The turn about the reference axis: angle times 3, over 7, no threshold, unit axis, one = 16384.
    for (auto [a, v] : {std::pair{0x802C1844u, 3.0f},
                        {0x802C1848u, 7.0f},
                        {0x802C184Cu, 2147483648.0f},
                        {0x802C1850u, 1.0f},
                        {0x802C1854u, 16384.0f}})
      pokef(a, v);
    // The tilt: no minimum lengths, cosines -1 / 0 / 1 special, angles 0x4300 + 100, 0x4300 - 40,
    // the arctangent taken from 0x4300 + 201, the angle converted times 7, over 5.
    for (auto [a, v] : {std::pair{0x802C1880u, 0.0f},
                        {0x802C1884u, 0.0f},
                        {0x802C1888u, -1.0f},
                        {0x802C188Cu, 17252.0f},
                        {0x802C1890u, 17112.0f},
                        {0x802C1894u, 1.0f},
                        {0x802C1898u, 17353.0f},
                        {0x802C189Cu, 7.0f},
                        {0x802C18A0u, 5.0f},
                        {0x802C18A4u, 2147483648.0f}})
      pokef(a, v);
    sine(0, 0, 16384);
    stub(kTrackOpen, [](u32) { g::wr16(g::r(g::A2), 0xFFFF); });
    stub(kTrackEval, [this](u32) {
      for (u32 i = 0; i < 3; ++i) g::wr32(g::r(g::A2) + 4 * i, u32(track_pos[i]));
      for (u32 i = 0; i < 3; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(track_angles[i]));
    });
    stub(prog::kFindObject, [this](u32) { g::r(g::V0, u32(lookup)); });
    stub(kPlaneAngle, [](u32) { g::f(0, g::fs::of_bits(0)); });
    stub(kAtan, [](u32) { g::f(0, g::fs::of_bits(f32_bits(1.0f))); });
    stub(prog::kRotXYZ, [](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(kIdentity[i]));
    });
    stub(kModelPacket);
    stub(kModelPacketAlt);
    stub(kModelPacketThird);
    stub(kCallback);
    poke16(root + object_pool::REC_KIND, 1);
    poke16(root + object_pool::REC_NEXT, 0xFFFF);
    poke16(root + OBJ_FRAME_STATE, 2);
    poke32(root + OBJ_TRACK_BANK, 0x80200000u);
    poke16(root + OBJ_TRACK_FRAME, 17);
    poke16(root + OBJ_TARGET_ID, 0xFFFF);
    poke16(root + OBJ_BOUND_INDEX, 0xFFFF);
    put(root + OBJ_WORLD_POS, {1000, -2000, 30});
    write(root + OBJ_WORLD_MATRIX, kIdentity);
    poke16(parent + object_pool::REC_KIND, 2);
    poke16(part + object_pool::REC_KIND, 2);
    poke16(part + PART_OWNER, kRoot);
    poke16(part + PART_PARENT, kRoot);
    poke16(part + PART_MODEL, 300);
    poke16(part + PART_NO, 4);
    poke16(part + PART_TRACK_MIRROR, 5);
    poke16(part + PART_AIM_SETUP, 1);
    poke16(part + PART_TARGET_KEY, u16(kAimOff));
    put(part + PART_POS, {0, -kAimHeight, 0});
  }
  // Sine table: sin(a) and cos(a) = the entry a quarter turn on.
  void sine(u32 a, s16 s, s16 c) {
    poke16(prog::kSineTable + 2 * (a & 0xFFFF), u16(s));
    poke16(prog::kSineTable + 2 * ((a + 0x4000) & 0xFFFF), u16(c));
  }
  void put(u32 at, const vec& v) {
    for (u32 i = 0; i < 3; ++i) poke32(at + 4 * i, u32(v[i]));
  }
  vec get(u32 at) { return {s32(peek32(at)), s32(peek32(at + 4)), s32(peek32(at + 8))}; }
  void putf(u32 at, std::array<float, 3> v) {
    for (u32 i = 0; i < 3; ++i) pokef(at + 4 * i, v[i]);
  }
  std::array<float, 3> getf(u32 at) { return {peekf(at), peekf(at + 4), peekf(at + 8)}; }
  static void write(u32 at, const matrix& m) {
    for (u32 i = 0; i < 9; ++i) g::wr16(at + 2 * i, u16(m[i]));
  }
  matrix read(u32 at) {
    matrix m{};
    for (u32 i = 0; i < 9; ++i) m[i] = s16(peek16(at + 2 * i));
    return m;
  }
  // A pool record on the chain after the root: kind, flags, track number, next.
  void chain(s32 i, s16 kind, u16 flags, s16 track, s16 next) {
    const u32 r = object_pool::record(i);
    poke16(r + object_pool::REC_KIND, u16(kind));
    poke16(r + object_pool::REC_FLAGS, flags);
    poke16(r + PART_NO, u16(track));
    poke16(r + object_pool::REC_NEXT, u16(next));
  }
  int draws() const { return count(kModelPacket) + count(kModelPacketAlt) + count(kModelPacketThird); }
};

}  // namespace aim_fixture
