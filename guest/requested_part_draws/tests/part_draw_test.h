// Fixture of the requested-part-draw tests: a part, its owner and a parent
// part in the pool, the track routines scripted, the two packet builders and
// the other callees recorded.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "guest/requested_part_draws/requested_part_draws.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"

namespace part_draw_test {

using namespace requested_part_draws;
using vec3 = std::array<s32, 3>;
using mat9 = std::array<s16, 9>;

constexpr u32 kPart = 0x802F4DB0u + 696u * 20;
constexpr u32 kOwner = 0x802F4DB0u + 696u * 21;
constexpr u32 kParent = 0x802F4DB0u + 696u * 22;
constexpr mat9 kIdentity{0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};

struct drawn {
  u32 builder, model;
  vec3 pos;
  u32 pos_addr, mat_addr;
};

class PartDrawTest : public GuestRoutineTest {
 protected:
  std::vector<drawn> draws;
  vec3 track_offset{};
  std::array<s16, 3> track_angles{};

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
    track_offset = {};
    track_angles = {};
    stub(kTrackOpen);
    stub(kTrackEval, [this](u32) {
      set3(g::r(g::A2), track_offset);
      for (u32 i = 0; i < 3; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(track_angles[i]));
    });
    for (u32 b : {kModelPacket, kModelPacketAlt})
      stub(b, [this, b](u32) { draws.push_back({b, g::r(g::A0), get3(g::r(g::A1)), g::r(g::A1), g::r(g::A2)}); });
    for (u32 s : {kLoosePart, kViewTurnedPair, kViewTurnedSingle}) stub(s);
    poke16(kPart + PART_OWNER, 21);
    poke16(kPart + PART_PARENT, 22);
    poke16(kPart + PART_MODEL, 200);
    poke16(kPart + PART_MODEL_ALT, 300);
    poke16(kPart + PART_NO, 5);
    poke16(kPart + PART_TRACK_MIRROR, 6);
    poke16(kOwner + OBJ_FRAME_STATE, 2);
    // By default every term shows: the whole sine table, frames with no
    // zero, one or mirrored element, each routine its own matrix scale.
    frames_that_show();
  }
  // The frames and scales in which every term shows (see every_term_shows).
  void frames_that_show() {
    fixture::fill_sine_table(prog::kSineTable);
    pokef(kRequestScale, kScaleOf[0]);
    pokef(kHeightScale, kScaleOf[1]);
    pokef(kFollowScale, kScaleOf[2]);
    set9(kOwner + OBJ_WORLD_MATRIX, fixture::kFrameB);
    set9(kParent + PART_MATRIX, fixture::kFrameA);
    set3(kOwner + OBJ_WORLD_POS, kOwnerAt);
    set3(kParent + PART_POS, kParentAt);
    // The owner's track frame negative and its bank its own, so that the
    // track calls show where they read them (see expect_track_calls).
    poke16(kOwner + OBJ_TRACK_FRAME, u16(kTrackFrame));
    poke32(kOwner + OBJ_TRACK_BANK, kTrackBank);
  }
  static constexpr s16 kTrackFrame = -0x1357;
  static constexpr u32 kTrackBank = 0x80712340u;
  // The track calls' arguments: the open (when `opened`) with the owner's
  // bank, the track number `track`, the part's track state and the routine's
  // scratch word; the evaluation with the owner's frame (sign-extended) and
  // the part's track state, offset and angles.
  void expect_track_calls(bool opened, u32 track) {
    const auto opens = calls_of(kTrackOpen);
    ASSERT_EQ(opens.size(), opened ? 1u : 0u);
    if (opened) {
      EXPECT_EQ(opens[0].a[0], kTrackBank);
      EXPECT_EQ(opens[0].a[1], track);
      EXPECT_EQ(opens[0].a[2], kPart + PART_TRACK_STATE);
      EXPECT_EQ(opens[0].a[3], kStackTop - FRAME_SIZE + SLOT_COUNT);
    }
    const auto evals = calls_of(kTrackEval);
    ASSERT_EQ(evals.size(), 1u);
    EXPECT_EQ(evals[0].a[0], u32(s32(kTrackFrame)));
    EXPECT_EQ(evals[0].a[1], kPart + PART_TRACK_STATE);
    EXPECT_EQ(evals[0].a[2], kPart + PART_OFFSET);
    EXPECT_EQ(evals[0].a[3], kPart + PART_ANGLES);
  }
  // For the cases worked out on identity frames at the origin with the
  // scale 2^-14.
  void identity_frames() {
    set9(kOwner + OBJ_WORLD_MATRIX, kIdentity);
    set9(kParent + PART_MATRIX, kIdentity);
    set3(kOwner + OBJ_WORLD_POS, {0, 0, 0});
    set3(kParent + PART_POS, {0, 0, 0});
    for (u32 k : {kRequestScale, kHeightScale, kFollowScale}) pokef(k, 1.0f / 16384);
  }
  void run_part(u32 routine) {
    g::r(g::A0, kPart);
    ASSERT_TRUE(run(routine)) << std::hex << routine;
  }

  // A fixture in which every term of the pose shows: the whole sine table,
  // track angles that turn all three axes, owner and parent frames with no
  // zero, one or mirrored element (different from each other), and each
  // routine's matrix scale different from the other two.
  static constexpr vec3 kOwnerAt = {40009, -12011, 7001}, kParentAt = {-3011, 25013, -9001};
  static constexpr float kScaleOf[3] = {3.0f / 65536.0f, 5.0f / 65536.0f, 7.0f / 65536.0f};  // request, height, follow
  void every_term_shows() {
    frames_that_show();
    track_offset = fixture::kTrackOffset;
    track_angles = {fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]};
  }
  // Runs `routine` on each frame, mirrored or not, and checks the pose it
  // stores and draws and the track calls it makes (the open by command 1 on
  // the owner's frame, none by command 2 on the parent part's).
  void check_every_term(u32 routine, float k) {
    for (bool on_owner : {false, true}) {
      for (bool mirrored : {false, true}) {
        SetUp();
        every_term_shows();
        if (on_owner) poke16(kPart + PART_PARENT, 21);
        poke16(kOwner + OBJ_PART_CONTROL, mirrored ? 0x0002 : 0xFFFD);
        poke16(kOwner + OBJ_FRAME_STATE, on_owner ? 1 : 2);
        run_part(routine);
        expect_track_calls(on_owner, mirrored ? 6u : 5u);
        const auto want = fixture::expected_part_pose(mirrored, on_owner ? fixture::kFrameB : fixture::kFrameA,
                                                      on_owner ? kOwnerAt : kParentAt, k);
        EXPECT_EQ(get3(kPart + PART_POS), want.pos) << on_owner << mirrored;
        EXPECT_EQ(get9(kPart + PART_MATRIX), want.matrix) << on_owner << mirrored;
        ASSERT_EQ(draws.size(), 1u) << on_owner << mirrored;
        EXPECT_EQ(draws[0].pos, want.pos) << on_owner << mirrored;
        TearDown();
      }
    }
  }
};

}  // namespace part_draw_test
