// Fixture of the turning-part tests: an owner, a parent and the part in the
// object pool, a target object, the two player records, a sine table with the
// quarter turns, constants chosen so that the arithmetic stays exact, and
// stubs for the routines of other topics that record what they were given.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "guest/testing/routine_test.h"
#include "guest/turning_parts/turning_parts.h"

namespace tpt {

using namespace turning_parts;

constexpr s32 kOwnerIndex = 5, kParentIndex = 7, kPartIndex = 9, kObjectIndex = 30;
inline u32 rec(s32 i) { return object_pool::record(i); }
inline const u32 kOwner = rec(kOwnerIndex), kParent = rec(kParentIndex), kPart = rec(kPartIndex),
                 kObject = rec(kObjectIndex);
constexpr u32 kBank = 0x80600000u;
constexpr u32 kSwivel = 0x800568D8u, kTracking = 0x800580A0u, kRelay = 0x80059194u, kSelector = 0x8005A42Cu;

using mat9 = std::array<s16, 9>;  // row-major, Q14
using vec3 = std::array<s32, 3>;
constexpr mat9 kIdentity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};

// Per routine: its frame size, the singles of its pose and first frame, the
// first of its twelve aim singles (0 for the swivel part).
struct member {
  u32 routine, frame, scale, init_progress, consts;
};
constexpr member kMembers[4] = {
    {kSwivel, 176, 0x802C04DCu, 0x802C04E0u, 0},
    {kTracking, 208, 0x802C0580u, 0x802C0584u, 0x802C0588u},
    {kRelay, 208, 0x802C05B8u, 0x802C05BCu, 0x802C05C0u},
    {kSelector, 208, 0x802C05F0u, 0x802C05F4u, 0x802C05F8u},
};
constexpr member kFamily[3] = {kMembers[1], kMembers[2], kMembers[3]};

struct draw_call {
  u32 routine;
  u32 model, pos, mat, a3, arg5;
  bool operator==(const draw_call&) const = default;
};

struct turn_call {
  u32 m, v, u, weight, n;
  std::array<u32, 3> vbits, ubits;
};

class TurningTest : public GuestRoutineTest {
 protected:
  vec3 track_pos{0, 0, 0};
  std::array<s16, 3> track_ang{0, 0, 0};
  std::vector<draw_call> draws;
  std::vector<u32> ras;  // the return address of every stubbed call, in order
  std::vector<turn_call> turns;
  u32 turn_result = 1;
  std::vector<std::array<u32, 3>> plane_args;
  std::vector<std::array<float, 3>> plane_refs;  // the vector at a0 of each plane-angle call
  std::array<float, 2> plane_results{0.0f, 0.0f};
  std::vector<float> atan_args;
  std::array<float, 2> atan_results{0.0f, 0.0f};
  mat9 turned{0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777, 0x0888, 0x0999};

  void SetUp() override {
    GuestRoutineTest::SetUp();
    draws.clear();
    ras.clear();
    turns.clear();
    plane_args.clear();
    plane_refs.clear();
    atan_args.clear();
    poke16(kSineTable + 2 * 0x4000, 0x4000);
    poke16(kSineTable + 2 * 0xC000, 0xC000);
    for (u32 k = 0; k < 9; ++k) poke16(kRestMatrix + 2 * k, u16(0x1110 + 0x101 * k));
    // Each member's pose scale, first-frame progress and aim block differ
    // from every other member's (no scale a power of two), so that a member
    // that reads another's constants gets another result.
    for (u32 i = 0; i < 4; ++i) {
      const member& m = kMembers[i];
      pokef(m.scale, float(3 + 2 * i) / 65536.0f);
      pokef(m.init_progress, 0.125f + 0.03125f * float(i));
      if (m.consts) family_consts(m.consts, i);
    }
    swivel_consts();
    for (u32 r : {kOwner, kParent, kPart, kObject}) fill(r, 696, 0);
    // Owner: at (1000, 2000, 3000), identity, running its track, aiming at object id 5.
    set_pos(kOwner + OBJ_WORLD_POS, {1000, 2000, 3000});
    set_mat(kOwner + OBJ_WORLD_MATRIX, kIdentity);
    poke32(kOwner + OBJ_TRACK_BANK, kBank);
    poke16(kOwner + OBJ_FRAME_STATE, 2);
    poke16(kOwner + OBJ_TRACK_FRAME, 33);
    poke16(kOwner + OBJ_DRAW_FLAGS, DRAWF_AIMING);
    poke16(kOwner + OBJ_TARGET_ID, 5);
    poke16(kOwner + TURNING_SELECT, 0x0005);
    poke16(kOwner + PART_AIM_HELD, 1);  // the aiming flag of the owner as a parent
    // Parent: a part at (-50, 60, 70) with the identity.
    set_pos(kParent + PART_POS, {-50, 60, 70});
    set_mat(kParent + PART_MATRIX, kIdentity);
    poke16(kParent + PART_AIM_HELD, 1);
    // The part hangs from the owner; model 200, alternative 300, tracks 3 and 4.
    poke16(kPart + PART_OWNER, kOwnerIndex);
    poke16(kPart + PART_PARENT, kOwnerIndex);
    poke16(kPart + PART_MODEL, 200);
    poke16(kPart + PART_MODEL_ALT, 300);
    poke16(kPart + PART_NO, 3);
    poke16(kPart + PART_TRACK_MIRROR, 4);
    poke16(kPart + TURNING_TILT, s16(0xE000));  // no tilt for the tracking part
    poke16(kPart + PART_AIM_SETUP, 1);
    poke16(kPart + PART_TARGET_KEY, 0xFFFF);
    // The target object, 16384 ahead of the owner along z.
    poke32(kObject + OBJ_STATE_FLAGS, OBJF_TARGETABLE);
    set_pos(kObject + OBJ_WORLD_POS, {1000, 2000, 3000 + 16384});
    stub(kFindObject, [this](u32) {
      ras.push_back(g::r(g::RA));
      g::r(g::V0, g::r(g::A0) == 5 ? u32(kObjectIndex) : 0xFFFFFFFFu);
    });
    stub(kTrackOpen, [this](u32) {
      ras.push_back(g::r(g::RA));
      g::wr16(g::r(g::A2), 0x5A5A);
      g::wr16(g::r(g::A3), 77);
    });
    stub(kTrackEval, [this](u32) {
      ras.push_back(g::r(g::RA));
      for (u32 k = 0; k < 3; ++k) g::wr32(g::r(g::A2) + 4 * k, u32(track_pos[k]));
      for (u32 k = 0; k < 3; ++k) g::wr16(g::r(g::A3) + 2 * k, u16(track_ang[k]));
    });
    stub(kMatrixBlend, [this](u32) {
      ras.push_back(g::r(g::RA));
      const u32 n = g::rd32(g::r(g::SP) + 16);
      turn_call t{g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), n, {}, {}};
      for (u32 k = 0; k < 3; ++k) {
        t.vbits[k] = g::rd32(t.v + 4 * k);
        t.ubits[k] = g::rd32(t.u + 4 * k);
      }
      turns.push_back(t);
      if (turn_result) set_mat(n, turned);
      g::r(g::V0, turn_result);
    });
    stub(kPlaneAngle, [this](u32) {
      ras.push_back(g::r(g::RA));
      plane_args.push_back({g::r(g::A0), g::r(g::A1), g::r(g::A2)});
      plane_refs.push_back(get_vec(g::r(g::A0)));
      g::f(0, fs::of_bits(f32_bits(plane_results[std::min<size_t>(plane_args.size() - 1, 1)])));
    });
    stub(kAtan, [this](u32) {
      ras.push_back(g::r(g::RA));
      atan_args.push_back(g::f(12).host());
      g::f(0, fs::of_bits(f32_bits(atan_results[std::min<size_t>(atan_args.size() - 1, 1)])));
    });
    for (u32 b : {kModelPacket, kModelPacketAlt, kModelPacketThird})
      stub(b, [this, b](u32) {
        ras.push_back(g::r(g::RA));
        draws.push_back({b, g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), g::rd32(g::r(g::SP) + 16)});
      });
  }

  // The twelve aim singles of family member i (1 to 3): the facing
  // multiplier (whose size only scales the facing test) is the member's own.
  void family_consts(u32 c, u32 i) {
    const float facing[4] = {0.0f, 0.75f, 0.875f, 1.125f};
    const float v[12] = {0.25f, 0.25f, 1.0f, 1.0f, 1.0f, 1.0f, 16384.0f, 1.0f / 16384.0f, facing[i], 0.5f, 1.0f, 0.25f};
    for (u32 k = 0; k < 12; ++k) pokef(c + 4 * k, v[k]);
  }
  // The singles of the swivel part's aim: the same roles with the same values,
  // a pivot on the world position and a wide cone.
  void swivel_consts() {
    pokef(0x802C04E4u, 0.25f);
    pokef(0x802C04E8u, 0.25f);
    pokef(0x802C04ECu, 1.0f);
    pokef(0x802C04F0u, 1.0f);
    pokef(0x802C04F4u, 0.0f);
    pokef(0x802C04F8u, 0.0f);
    pokef(0x802C04FCu, 1.0f);
    pokef(0x802C0500u, 1.0f / 16384.0f);
    pokef(0x802C0504u, 1.0f);
    pokef(0x802C0508u, 0.0f);
    pokef(0x802C050Cu, 0.5f);
    pokef(0x802C0510u, 1.0f);
    pokef(0x802C0514u, 0.25f);
    // The divisors of the two turn angles, never 0 in the game's data (0 / 0
    // would reach the angle's conversion as a NaN); the multipliers stay 0,
    // so that these cases turn by a zero angle.
    pokef(0x802C052Cu, 0.75f);
    pokef(0x802C0570u, 0.625f);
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
  std::array<float, 3> get_vec(u32 a) { return {peekf(a), peekf(a + 4), peekf(a + 8)}; }
  mat9 part_mat() { return get_mat(kPart + PART_MATRIX); }

  // Runs a routine with the part in a0 and checks that it keeps s0-s7, sp
  // and the f registers it saves.
  void run_part(u32 routine) {
    for (int r = g::S0; r <= g::S7; ++r) g::r(r, 0x1000u * u32(r));
    for (int f : {20, 22, 24, 26}) g::f(f, fs::of_bits(0x3F000000u + u32(f)));
    g::r(g::A0, kPart);
    ASSERT_TRUE(run(routine)) << std::hex << routine;
    for (int r = g::S0; r <= g::S7; ++r) EXPECT_EQ(g::r(r), 0x1000u * u32(r)) << r;
    for (int f : {20, 22, 24, 26}) EXPECT_EQ(g::f(f).bits, 0x3F000000u + u32(f)) << f;
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  // The routine's frame (below the caller's sp; it stays after the return).
  static u32 frame_of(const member& m) { return kStackTop - m.frame; }
};

}  // namespace tpt
