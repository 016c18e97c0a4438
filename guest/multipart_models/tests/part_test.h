// Fixture of the multi-part model tests: a root object, a parent part and the
// part under test in the object pool, a sine table with the quarter turns,
// scale singles of 2^-14 (so that Q14 elements become exact singles), and
// stubs for the track routines and the packet builders that record what
// they were given.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "guest/multipart_models/multipart_models.h"
#include "guest/testing/part_pose_checks.h"
#include "guest/testing/routine_test.h"

namespace mpt {

using namespace multipart_models;

constexpr s32 kRootIndex = 5, kParentIndex = 7, kPartIndex = 9;
inline u32 rec(s32 i) { return object_pool::record(i); }
inline const u32 kRoot = rec(kRootIndex), kParent = rec(kParentIndex), kPart = rec(kPartIndex);
constexpr u32 kBank = 0x80600000u;

using mat9 = std::array<s16, 9>;  // column-major, Q14
using vec3 = std::array<s32, 3>;
constexpr mat9 kIdentity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
// A quarter turn about z: x goes to y.
constexpr mat9 kTurnZ = {0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000};

struct packet {
  u32 routine;
  u32 a[4];
  vec3 pos;  // read at a1 when the builder runs
  mat9 mat;  // read at a2
  u32 arg5;  // the caller's sp + 16
  u32 ra;
};

class PartTest : public GuestRoutineTest {
 protected:
  vec3 track_off{0, 0, 0};
  std::array<s16, 3> track_ang{0, 0, 0};
  std::vector<packet> packets;
  std::vector<u32> scales;  // every scale single the routines read

  void SetUp() override {
    GuestRoutineTest::SetUp();
    packets.clear();
    scales = {0x802C02CCu, 0x802C02D0u, 0x802C029Cu, 0x802C02ACu, 0x802C02A8u,
              0x802C02B8u, 0x802C02BCu, 0x802C02C0u, 0x802C02C4u, 0x802C02C8u};
    for (u32 s : scales) pokef(s, 1.0f / 16384.0f);
    poke16(kSineTable + 2 * 0x4000, 0x4000);
    poke16(kSineTable + 2 * 0xC000, 0xC000);
    for (u32 k = 0; k < 9; ++k) poke16(kRestMatrix + 2 * k, u16(0x1110 + 0x101 * k));
    for (u32 r : {kRoot, kParent, kPart}) fill(r, 696, 0);
    // Root: kind 1 at (1000, 2000, 3000), identity, phase 2, look 0.
    poke16(kRoot + REC_KIND, 1);
    set_pos(kRoot + OBJ_WORLD_POS, {1000, 2000, 3000});
    set_mat(kRoot + OBJ_WORLD_MATRIX, kIdentity);
    poke32(kRoot + OBJ_TRACK_BANK, kBank);
    poke16(kRoot + OBJ_FRAME_STATE, 2);
    poke16(kRoot + OBJ_TRACK_FRAME, 33);
    poke32(kRoot + OBJ_ALT_HEIGHT, u32(-777));
    // Parent part at (-50, 60, 70), turned a quarter about z.
    poke16(kParent + REC_KIND, 2);
    set_pos(kParent + PART_POS, {-50, 60, 70});
    set_mat(kParent + PART_MATRIX, kTurnZ);
    // The part on the parent, model 200, tracks 3 and 4.
    poke16(kPart + REC_KIND, 2);
    poke16(kPart + PART_OWNER, kRootIndex);
    poke16(kPart + PART_PARENT, kParentIndex);
    poke16(kPart + PART_MODEL, 200);
    poke16(kPart + PART_MODEL_ALT, 300);
    poke16(kPart + PART_NO, 3);
    poke16(kPart + PART_TRACK_MIRROR, 4);
    stub(kTrackOpen, [](u32) {
      g::wr16(g::r(g::A2), 0x5A5A);
      g::wr16(g::r(g::A3), 77);
    });
    stub(kTrackEval, [this](u32) {
      for (u32 k = 0; k < 3; ++k) g::wr32(g::r(g::A2) + 4 * k, u32(track_off[k]));
      for (u32 k = 0; k < 3; ++k) g::wr16(g::r(g::A3) + 2 * k, u16(track_ang[k]));
    });
    for (u32 b : {kModelPacket, kModelPacketAlt, kModelPacketThird}) stub(b, [this, b](u32) { record_packet(b); });
  }

  void record_packet(u32 routine) {
    packet p{routine,
             {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)},
             get_pos(g::r(g::A1)),
             get_mat(g::r(g::A2)),
             peek32(g::r(g::SP) + 16),
             g::r(g::RA)};
    packets.push_back(p);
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
  vec3 part_pos() { return get_pos(kPart + PART_POS); }
  mat9 part_mat() { return get_mat(kPart + PART_MATRIX); }
  vec3 part_off() { return get_pos(kPart + PART_OFFSET); }
  std::array<s16, 3> part_ang() {
    return {s16(peek16(kPart + PART_ANGLES)), s16(peek16(kPart + PART_ANGLES + 2)),
            s16(peek16(kPart + PART_ANGLES + 4))};
  }
  // Hangs the part directly on the root.
  void on_root() { poke16(kPart + PART_PARENT, kRootIndex); }

  // The pose of `routine` turned on every axis on the root's and on the
  // parent part's full frame, mirrored or not, through the routine's own
  // position scale at `scale` (every other routine's scale a different one).
  // `extra` lays out what the routine needs besides the pose.
  void check_full_pose(u32 routine, u32 scale, const std::function<void()>& extra = nullptr) {
    const fixture::part_pose_layout L = {kPart,
                                         kRoot,
                                         kParent,
                                         scale,
                                         PART_PARENT,
                                         s16(kRootIndex),
                                         OBJ_PART_CONTROL,
                                         OBJ_WORLD_POS,
                                         OBJ_WORLD_MATRIX,
                                         PART_POS,
                                         PART_MATRIX,
                                         kSineTable,
                                         PART_POS,
                                         PART_MATRIX};
    const auto start = [&] {
      SetUp();
      for (u32 s : scales) pokef(s, 7.0f / 65536.0f);
      stub(kTrackEval, [](u32) { fixture::write_track_pose(); });
      poke16(kPart + PART_PARENT, kParentIndex);
      set_pos(kRoot + OBJ_WORLD_POS, {fixture::kDecoyPos[0], fixture::kDecoyPos[1], fixture::kDecoyPos[2]});
      set_pos(kParent + PART_POS, {fixture::kFramePos[0], fixture::kFramePos[1], fixture::kFramePos[2]});
      if (extra) extra();
    };
    const auto go = [&] {
      g::r(g::A0, kPart);
      return run(routine);
    };
    fixture::check_part_pose(L, start, go, [this] { TearDown(); });
  }

  // Runs a routine with the part in a0 and checks that it keeps s0-s7, sp
  // and the f registers it saves.
  void run_part(u32 routine) {
    for (int r = g::S0; r <= g::S7; ++r) g::r(r, 0x1000u * u32(r));
    for (int f : {20, 22, 24}) g::f(f, fs::of_bits(0x3F000000u + u32(f)));
    g::r(g::A0, kPart);
    ASSERT_TRUE(run(routine));
    for (int r = g::S0; r <= g::S7; ++r) EXPECT_EQ(g::r(r), 0x1000u * u32(r)) << r;
    for (int f : {20, 22, 24}) EXPECT_EQ(g::f(f).bits, 0x3F000000u + u32(f)) << f;
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

}  // namespace mpt
