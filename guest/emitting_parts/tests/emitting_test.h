// Fixture of the emitting-part tests: a part, its owner and a parent part in
// the pool, the track routines scripted, every callee recorded with what it
// saw (the drawn pose, the emitter's angles, the arctangent's arguments).
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <vector>

#include "guest/emitting_parts/emitting_parts.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/world_angles.h"

namespace emitting_test {

using namespace emitting_parts;
using vec3 = std::array<s32, 3>;
using mat9 = std::array<s16, 9>;
using ang3 = std::array<s16, 3>;

constexpr u32 kPart = 0x802F4DB0u + 696u * 10;
constexpr u32 kOwner = 0x802F4DB0u + 696u * 11;
constexpr u32 kParent = 0x802F4DB0u + 696u * 12;
constexpr mat9 kIdentity{0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};

struct drawn {
  u32 model, pos_addr, mat_addr;
  vec3 pos;
  mat9 mat;
};
struct emitted {
  u32 point_addr;
  vec3 point;
  ang3 angles;
  u32 id, strength;
};
struct atan_call {
  float y, x;
};

class EmittingTest : public GuestRoutineTest {
 protected:
  std::vector<drawn> draws;
  std::vector<emitted> emits;
  std::vector<atan_call> atans;
  std::deque<float> atan_results;
  vec3 track_offset{};
  ang3 track_angles{};

  static vec3 get3(u32 a) { return {g::rds32(a), g::rds32(a + 4), g::rds32(a + 8)}; }
  static void set3(u32 a, vec3 v) {
    for (u32 i = 0; i < 3; ++i) g::wr32(a + 4 * i, u32(v[i]));
  }
  static mat9 get9(u32 a) {
    mat9 m;
    for (u32 i = 0; i < 9; ++i) m[i] = g::rds16(a + 2 * i);
    return m;
  }
  static void set9(u32 a, mat9 m) {
    for (u32 i = 0; i < 9; ++i) g::wr16(a + 2 * i, u16(m[i]));
  }

  void SetUp() override {
    GuestRoutineTest::SetUp();
    draws.clear();
    emits.clear();
    atans.clear();
    atan_results.clear();
    track_offset = {};
    track_angles = {};
    stub(kTrackOpen, [](u32) { g::wr16(g::r(g::A2), 1); });  // an open track of format 1
    stub(kTrackEval, [this](u32) {
      set3(g::r(g::A2), track_offset);
      for (u32 i = 0; i < 3; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(track_angles[i]));
    });
    stub(kModelPacket, [this](u32) {
      draws.push_back({g::r(g::A0), g::r(g::A1), g::r(g::A2), get3(g::r(g::A1)), get9(g::r(g::A2))});
    });
    stub(kDustParticles, [this](u32) {
      const u32 a = g::r(g::A1);
      emits.push_back(
          {g::r(g::A0), get3(g::r(g::A0)), {g::rds16(a), g::rds16(a + 2), g::rds16(a + 4)}, g::r(g::A2), g::r(g::A3)});
    });
    stub(kArctan, [this](u32) {
      atans.push_back({bits_f32(g::f(12).bits), bits_f32(g::f(14).bits)});
      float r = 0;
      if (!atan_results.empty()) {
        r = atan_results.front();
        atan_results.pop_front();
      }
      g::f(0, g::fs::of_bits(f32_bits(r)));
    });
    for (u32 s : {kMovementSound, kMovementSoundByPlayer, kMovementMeasure, kPairedSpawn}) stub(s);
    // The part: owner 11, parent 12, model 200, tracks 5 and 6, an open track.
    poke16(kPart + PART_OWNER, 11);
    poke16(kPart + PART_PARENT, 12);
    poke16(kPart + PART_MODEL, 200);
    poke16(kPart + PART_NO, 5);
    poke16(kPart + PART_TRACK_MIRROR, 6);
    poke16(kPart + PART_TRACK_STATE, 1);
    poke16(kOwner + OBJ_FRAME_STATE, 2);
    poke32(kOwner + OBJ_TRACK_BANK, 0x80170000u);
    poke16(kOwner + REC_ID, 0xFF85);  // -123
    // By default every term shows: the whole sine table, the owner's and the
    // parent part's frames with no zero, one or mirrored element, and each
    // block its own matrix scale and conversions.
    frames_that_show();
  }
  // The frames and blocks in which every term shows (see every_term_shows).
  void frames_that_show() {
    fixture::fill_sine_table(prog::kSineTable);
    for (int b = 0; b < 3; ++b) {
      pokef(kBlocks[b], block_scale(b));
      fixture::put_row_one_consts(conversion(kBlocks[b], 1), fixture::row_one_consts(b));
    }
    set9(kOwner + OBJ_WORLD_MATRIX, fixture::kFrameB);
    set9(kParent + PART_MATRIX, fixture::kFrameA);
    set3(kOwner + OBJ_WORLD_POS, kOwnerAt);
    set3(kParent + PART_POS, kParentAt);
  }
  // For the cases worked out on identity frames at the origin: matrix scale
  // 2^-14 and conversions x 1 / 1 against 4096 in every block.
  void identity_frames() {
    set9(kOwner + OBJ_WORLD_MATRIX, kIdentity);
    set9(kParent + PART_MATRIX, kIdentity);
    set3(kOwner + OBJ_WORLD_POS, {0, 0, 0});
    set3(kParent + PART_POS, {0, 0, 0});
    for (u32 b : {kSpawningConsts, kMeasuredConsts, kLaggingConsts}) {
      pokef(b, 1.0f / 16384);
      for (int k = 1; k <= 5; ++k) {
        pokef(conversion(b, k), 1.0f);
        pokef(conversion(b, k) + 4, 1.0f);
        pokef(conversion(b, k) + 8, 4096.0f);
      }
    }
  }
  void run_part(u32 routine) {
    g::r(g::A0, kPart);
    ASSERT_TRUE(run(routine)) << std::hex << routine;
  }

  // A fixture in which every term shows: the whole sine table, track angles
  // that turn all three axes, owner and parent frames with no zero, one or
  // mirrored element (different from each other), and each block its own
  // matrix scale and five conversions (fixture::row_one_consts(b)) that
  // differ from each other and from the other blocks'.
  static constexpr vec3 kOwnerAt = {40009, -12011, 7001}, kParentAt = {-3011, 25013, -9001};
  static constexpr u32 kBlocks[3] = {kSpawningConsts, kMeasuredConsts, kLaggingConsts};
  static float block_scale(int b) { return float(3 + 2 * b) / 65536.0f; }
  void every_term_shows() {
    frames_that_show();
    track_offset = fixture::kTrackOffset;
    track_angles = {fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]};
    atan_results = {50.5f, 60.25f, 70.75f};
  }

  // The pose the member stores on the owner's or the parent part's frame
  // with block b's matrix scale.
  static fixture::part_pose expected_pose(bool on_owner, bool mirrored, int b) {
    return fixture::expected_part_pose(mirrored, on_owner ? fixture::kFrameB : fixture::kFrameA,
                                       on_owner ? kOwnerAt : kParentAt, block_scale(b));
  }

  // Runs `routine` (block b; `no_z`: no z angle) on the owner's and on the
  // parent part's frame, mirrored or not, in the fixture above, and checks
  // the drawn pose, the arctangents asked for and the emitter's angles.
  void check_every_term(u32 routine, int b, bool no_z) {
    for (bool on_owner : {false, true}) {
      for (bool mirrored : {false, true}) {
        SetUp();
        every_term_shows();
        if (on_owner) poke16(kPart + PART_PARENT, 11);
        poke16(kOwner + OBJ_PART_CONTROL, mirrored ? 0x0002 : 0xFFFD);
        run_part(routine);
        const auto want = expected_pose(on_owner, mirrored, b);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].pos, want.pos) << on_owner << mirrored;
        EXPECT_EQ(draws[0].mat, want.matrix) << on_owner << mirrored;
        EXPECT_EQ(get9(kPart + PART_MATRIX), want.matrix) << on_owner << mirrored;
        // The emitter's angles from the part matrix through the member's block.
        const auto e = fixture::row_one_angles(want.matrix, {50.5f, 60.25f, 70.75f}, fixture::row_one_consts(b), no_z);
        EXPECT_EQ(fixture::asked(atans), e.asked) << on_owner << mirrored;
        ASSERT_EQ(emits.size(), 1u);
        EXPECT_EQ(emits[0].angles, (ang3{s16(e.angles[0]), s16(e.angles[1]), s16(e.angles[2])}))
            << on_owner << mirrored;
        TearDown();
      }
    }
  }
};

}  // namespace emitting_test
