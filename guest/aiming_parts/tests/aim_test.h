// Fixture of the aiming-part tests: an object record, a parent part and the
// part under test in the object pool, a sine table with the quarter turns,
// position scales of 2^-14 (Q14 elements become exact singles), and stubs
// for the track routines and the packet builders that record what they were
// given.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "guest/aiming_parts/aiming_parts.h"
#include "guest/testing/axis_turns.h"
#include "guest/testing/part_pose_checks.h"
#include "guest/testing/routine_test.h"

namespace aim_test {

using namespace aiming_parts;

constexpr s32 kObjectIndex = 5, kParentIndex = 7, kPartIndex = 9;
inline u32 rec(s32 i) { return object_pool::record(i); }
inline const u32 kObject = rec(kObjectIndex), kParent = rec(kParentIndex), kPart = rec(kPartIndex);
constexpr u32 kBank = 0x80600000u;

using mat9 = std::array<s16, 9>;  // row-major, Q14
using vec3 = std::array<s32, 3>;
constexpr mat9 kIdentity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
// A quarter turn about z: row x becomes y.
constexpr mat9 kTurnZ = {0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000};

// The position scales of the four posing handlers.
constexpr u32 kScales[4] = {0x802C03A0u, 0x802C0440u, 0x802C045Cu, 0x802C049Cu};

// The blend parameter maxima of the three aiming handlers.
constexpr u32 kBlendMax[3] = {0x802C03B0u, 0x802C046Cu, 0x802C04ACu};

struct packet {
  u32 routine;
  u32 a[4];
  vec3 pos;    // read at a1 when the builder runs
  mat9 mat;    // read at a2
  u32 arg5;    // the caller's sp + 16
  u32 hi, lo;  // as the builder finds them
};

inline u32 fbits(float v) { return f32_bits(v); }

using fixture::axis_angle;

class AimTest : public GuestRoutineTest {
 protected:
  vec3 track_off{0, 0, 0};
  std::array<s16, 3> track_ang{0, 0, 0};
  std::vector<packet> packets;
  std::vector<std::pair<u32, u32>> returns;  // {routine, ra} of the calls the stubs saw

  // Notes the return address of a stubbed call; the return addresses a
  // routine was called with.
  void note(u32 addr) { returns.push_back({addr, g::r(g::RA)}); }
  std::vector<u32> ras_of(u32 addr) const {
    std::vector<u32> v;
    for (const auto& r : returns)
      if (r.first == addr) v.push_back(r.second);
    return v;
  }

  void SetUp() override {
    GuestRoutineTest::SetUp();
    packets.clear();
    returns.clear();
    track_off = {0, 0, 0};
    track_ang = {0, 0, 0};
    for (u32 s : kScales) pokef(s, 1.0f / 16384.0f);
    for (u32 s : kBlendMax) pokef(s, 100.0f);
    poke16(kSineTable + 2 * 0x4000, 0x4000);
    poke16(kSineTable + 2 * 0xC000, 0xC000);
    for (u32 k = 0; k < 9; ++k) poke16(kRestMatrix + 2 * k, u16(0x1110 + 0x101 * k));
    for (u32 r : {kObject, kParent, kPart}) fill(r, 696, 0);
    // Object: kind 1 at (1000, 2000, 3000), identity, state 2, drawn.
    poke16(kObject + REC_KIND, 1);
    set_pos(kObject + OBJ_WORLD_POS, {1000, 2000, 3000});
    set_mat(kObject + OBJ_WORLD_MATRIX, kIdentity);
    poke32(kObject + OBJ_TRACK_BANK, kBank);
    poke16(kObject + OBJ_FRAME_STATE, 2);
    poke16(kObject + OBJ_TRACK_FRAME, 33);
    poke16(kObject + OBJ_TARGET_ID, 0xFFFF);
    poke16(kObject + OBJ_BOUND_INDEX, 0xFFFF);
    poke16(kObject + OBJ_PARENT_INDEX, 0xFFFF);
    poke16(kObject + OBJ_PARENT_PART, 0xFFFF);
    // Parent part at (-50, 60, 70), turned a quarter about z.
    poke16(kParent + REC_KIND, 2);
    set_pos(kParent + PART_POS, {-50, 60, 70});
    set_mat(kParent + PART_MATRIX, kTurnZ);
    // The part on the parent, model 200, tracks 3 and 4, aim set up.
    poke16(kPart + REC_KIND, 2);
    poke16(kPart + PART_OWNER, kObjectIndex);
    poke16(kPart + PART_PARENT, kParentIndex);
    poke16(kPart + PART_MODEL, 200);
    poke16(kPart + PART_MODEL_ALT, 300);
    poke16(kPart + PART_NO, 3);
    poke16(kPart + PART_TRACK_MIRROR, 4);
    poke16(kPart + PART_AIM_SETUP, 1);
    poke16(kPart + PART_TARGET_KEY, 0xFFFF);
    stub(kTrackOpen, [this](u32) {
      note(kTrackOpen);
      g::wr16(g::r(g::A2), 0x5A5A);
      g::wr16(g::r(g::A3), 77);
    });
    stub(kTrackEval, [this](u32) {
      note(kTrackEval);
      for (u32 k = 0; k < 3; ++k) g::wr32(g::r(g::A2) + 4 * k, u32(track_off[k]));
      for (u32 k = 0; k < 3; ++k) g::wr16(g::r(g::A3) + 2 * k, u16(track_ang[k]));
    });
    for (u32 b : {kModelPacket, kModelPacketAlt, kModelPacketThird}) stub(b, [this, b](u32) { record_packet(b); });
  }

  void record_packet(u32 routine) {
    note(routine);
    packets.push_back({routine,
                       {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)},
                       get_pos(g::r(g::A1)),
                       get_mat(g::r(g::A2)),
                       peek32(g::r(g::SP) + 16),
                       g::hi(),
                       g::lo()});
  }

  void set_pos(u32 a, vec3 v) {
    for (u32 k = 0; k < 3; ++k) poke32(a + 4 * k, u32(v[k]));
  }
  void set_mat(u32 a, mat9 m) {
    for (u32 k = 0; k < 9; ++k) poke16(a + 2 * k, u16(m[k]));
  }
  void set_vec(u32 a, std::array<float, 3> v) {
    for (u32 k = 0; k < 3; ++k) pokef(a + 4 * k, v[k]);
  }
  vec3 get_pos(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  mat9 get_mat(u32 a) {
    mat9 m;
    for (u32 k = 0; k < 9; ++k) m[k] = s16(peek16(a + 2 * k));
    return m;
  }
  std::array<float, 3> get_vec(u32 a) { return {peekf(a), peekf(a + 4), peekf(a + 8)}; }
  vec3 part_pos() { return get_pos(kPart + PART_POS); }
  mat9 part_mat() { return get_mat(kPart + PART_MATRIX); }
  // Hangs the part directly on the object.
  void on_object() { poke16(kPart + PART_PARENT, kObjectIndex); }

  // The pose of `routine` turned on every axis on the object's and on the
  // parent part's full frame, mirrored or not, through the position scale at
  // `scale` (the other handlers' scales a different one). `extra` lays out
  // what the handler needs besides the pose; `check` checks more after a run.
  void check_full_pose(u32 routine, u32 scale, const std::function<void()>& extra = nullptr,
                       const std::function<void()>& check = nullptr) {
    const fixture::part_pose_layout L = {
        kPart,         kObject,          kParent,  scale,       PART_PARENT, s16(kObjectIndex), OBJ_PART_CONTROL,
        OBJ_WORLD_POS, OBJ_WORLD_MATRIX, PART_POS, PART_MATRIX, kSineTable,  PART_POS,          PART_MATRIX};
    const auto start = [&] {
      SetUp();
      for (u32 s : kScales) pokef(s, 7.0f / 65536.0f);
      stub(kTrackEval, [](u32) { fixture::write_track_pose(); });
      set_pos(kObject + OBJ_WORLD_POS, {fixture::kDecoyPos[0], fixture::kDecoyPos[1], fixture::kDecoyPos[2]});
      set_pos(kParent + PART_POS, {fixture::kFramePos[0], fixture::kFramePos[1], fixture::kFramePos[2]});
      if (extra) extra();
    };
    const auto go = [&] {
      g::r(g::A0, kPart);
      const bool ok = run(routine);
      if (check) check();
      return ok;
    };
    fixture::check_part_pose(L, start, go, [this] { TearDown(); });
  }

  // Runs a handler with the part in a0 and checks that it keeps s0-s7, sp
  // and f20-f26.
  void run_part(u32 routine) {
    for (int r = g::S0; r <= g::S7; ++r) g::r(r, 0x1000u * u32(r));
    for (int f : {20, 22, 24, 26}) g::f(f, fs::of_bits(0x3F000000u + u32(f)));
    g::r(g::A0, kPart);
    ASSERT_TRUE(run(routine));
    for (int r = g::S0; r <= g::S7; ++r) EXPECT_EQ(g::r(r), 0x1000u * u32(r)) << r;
    for (int f : {20, 22, 24, 26}) EXPECT_EQ(g::f(f).bits, 0x3F000000u + u32(f)) << f;
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

}  // namespace aim_test
