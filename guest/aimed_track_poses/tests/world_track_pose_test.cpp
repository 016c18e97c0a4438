// The track pose without a base: its fallback, the target's direction from
// the slot's pivot, the steering of the aim state, the eased offset; and the
// set-up of a slot of aim tables B.
#include <gtest/gtest.h>

#include "guest/aimed_track_poses/tests/aimed_test.h"

using namespace aimed_track_poses;

namespace {

class WorldTrackPoseTest : public AimedTest {
 protected:
  static constexpr u32 kAimConsts = 0x802BFD98u;
  // Calls the pose with a0-a3 and the stack arguments start, out_pos, out_ang.
  bool pose(s32 frame, u32 slot, u32 target, s32 start) {
    g::r(g::A0, u32(frame));
    g::r(g::A1, kTrack);
    g::r(g::A2, slot);
    g::r(g::A3, target);
    poke32(kStackTop + 16, u32(start));
    poke32(kStackTop + 20, kOutPos);
    poke32(kStackTop + 24, kOutAng);
    return run(kTrackPoseB);
  }
  // The 16-bit angle of atan2(y, x) under the test's triples.
  static s16 unit_angle(float y, float x) {
    volatile float t = std::atan2(y, x) * 32768.0f;
    t = t / float(M_PI);
    return s16(s32(t));
  }
};

TEST_F(WorldTrackPoseTest, WithoutAStartFrameOnlyTheTrackIsEvaluated) {
  for (s32 start : {-1, 7, 20}) {
    SetUp();
    fill(kAimPivotA, 0x100, 0xA5);
    track_pos = {1, 2, 3};
    track_ang = {4, 5, 6};
    ASSERT_TRUE(pose(5, 0x77, 5, start));
    ASSERT_EQ(called_addrs(), std::vector<u32>{kTrackEval});
    const auto c = calls_of(kTrackEval)[0];
    EXPECT_EQ(c.a[0], 5u);
    EXPECT_EQ(c.a[1], kTrack);
    EXPECT_EQ(c.a[2], kOutPos);
    EXPECT_EQ(c.a[3], kOutAng);
    EXPECT_EQ(get(kOutPos), (vec{1, 2, 3}));
    for (u32 i = 0; i < 0x100; ++i) ASSERT_EQ(peek8(kAimPivotA + i), 0xA5u) << i;
    TearDown();
  }
}

TEST_F(WorldTrackPoseTest, SteersTheAimDampedAndAcceleratedTowardRest) {
  struct steer_case {
    aim_state before;
    float radius;
    aim_state after;
  };
  const steer_case cases[] = {
      // Damped, then accelerated by a quarter of the error.
      {{{0x100, -0x200, 0x55}, {0x500, -0x500, 0x66}, {0x40, -0x20, 0x77}},
       0,
       {{0x100, -0x200, 0x55}, {1056, -1104, 0x66}, {-224, 176, 0x77}}},
      // An error of exactly the dead zone: only damped.
      {{{60, 80, 0}, {0, 0, 0}, {7, -7, 0}}, 0, {{60, 80, 0}, {3, -3, 0}, {3, -3, 0}}},
      // The radius is taken off the error's length.
      {{{300, 400, 0}, {0, 0, 0}, {0, 0, 0}}, 100, {{300, 400, 0}, {60, 80, 0}, {60, 80, 0}}},
      // A difference of 0x9000 is an error of -0x7000: the short way.
      {{{-0x7000, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0, {{-0x7000, 0, 0}, {-7168, 0, 0}, {-7168, 0, 0}}},
  };
  for (const auto& c : cases) {
    SetUp();
    simple_aim(kAimConsts, c.radius);
    const u32 e = state_entry(kAimStateB, 1);
    put_state(e, c.before);
    fill(state_entry(kAimStateB, 2), 18, 0x5A);
    ASSERT_TRUE(pose(2, 5, 0xFFFFFFFFu, 1));
    EXPECT_EQ(get_state(e), c.after);
    for (u32 i = 0; i < 18; ++i) ASSERT_EQ(peek8(state_entry(kAimStateB, 2) + i), 0x5Au);
    EXPECT_EQ(atan_count(), 0);
    TearDown();
  }
}

// With no damping and a unit gain the aim lands on the target angles.
TEST_F(WorldTrackPoseTest, AimsAtLivePartsAndHeadsOnly) {
  struct target_case {
    s16 kind;
    u16 flags;
    u32 word;
    bool usable;
  };
  const target_case cases[] = {
      {1, 0, 5, true},
      {2, 0, 0xFFFF0005u, true},
      {3, 0, 5, false},
      {1, 0x8000, 5, false},
      {1, 0, 0x00018005u, false},
      {1, 0, 0xFFFFFFFEu, false},
      {1, 0, 0, true},  // index 0 is a record like any other
      // Both sides of the pool's end: the last record is a target as any
      // other; past the pool there is none, although a live head lies at
      // index 400 (0x7FFF's record lies past RAM and is not laid).
      {1, 0, 399, true},
      {1, 0, 400, false},
      {1, 0, 0x7FFF, false},
  };
  for (const auto& c : cases) {
    SetUp();
    simple_aim(kAimConsts);
    pokef(kAimConsts, 0.0f);
    pokef(kAimConsts + 12, 1.0f);
    const u32 t = rec(s16(c.word) >= 0 && s16(c.word) != 0x7FFF ? s16(c.word) : 5);
    poke16(t + attached_poses::REC_KIND, u16(c.kind));
    poke16(t + attached_poses::REC_FLAGS, c.flags);
    put(t + attached_poses::OBJ_WORLD_POS, vec{1300, -1400, 1400});  // a kind 1 record's position
    put(t + attached_poses::PART_POS, vec{-500, 600, 1600});         // a kind 2 record's position
    put(pivot_entry(kAimPivotB, 3), vec{1000, -1000, 1000});
    const u32 e = state_entry(kAimStateB, 3);
    put_state(e, {{0x0300, 0x0400, 0x0500}, {0, 0, 0x0111}, {0, 0, 0x0222}});
    ASSERT_TRUE(pose(4, 7, c.word, 2));
    if (!c.usable) {
      EXPECT_EQ(atan_count(), 0);
      EXPECT_EQ(get_angles(e + 6), (angles{0x0300, 0x0400, 0x0111}));
    } else {
      const vec d = c.kind == 1 ? vec{300, -400, 400} : vec{-1500, 1600, 600};
      ASSERT_EQ(atans.size(), 2u);
      const float h = std::sqrt(float(d[0]) * float(d[0]) + float(d[2]) * float(d[2]));
      EXPECT_EQ(atans[0].y, float(d[1]));
      EXPECT_EQ(atans[0].x, h);
      EXPECT_EQ(atans[1].y, -float(d[0]));
      EXPECT_EQ(atans[1].x, -float(d[2]));
      EXPECT_EQ(get_angles(e + 6),
                (angles{unit_angle(float(d[1]), h), unit_angle(-float(d[0]), -float(d[2])), 0x0111}));
    }
    EXPECT_EQ(get_angles(e + 12)[2], 0x0222);
    TearDown();
  }
}

TEST_F(WorldTrackPoseTest, EasesTheAimOffsetIntoTheTrackAngles) {
  struct ease_case {
    s32 start, frame;
    angles rest, aim;
    angles out;
  };
  const ease_case cases[] = {
      {3, 3, {0, 0, 0}, {50, -60, 70}, {100, -200, 300}},                // not yet started
      {3, 7, {10, 10, 10}, {60, -50, 80}, {150, -260, 370}},             // last frame: the whole offset
      {3, 5, {0, -0x7000, 0}, {0, 0x7000, 0}, {100, s16(-22728), 300}},  // -200 + 57344 x 0.75, the long way
      {3, 15, {0, 0, 0}, {50, 0, 0}, {-50, -200, 300}},                  // past the end: weight -3
  };
  for (const auto& c : cases) {
    SetUp();
    simple_aim(kAimConsts);
    pokef(kAimConsts + 4, 1e9f);  // no steering: the aim stays put
    put_state(state_entry(kAimStateB, 0), {c.rest, c.aim, {0, 0, 0}});
    track_pos = {7, 8, 9};
    track_ang = {100, -200, 300};
    ASSERT_TRUE(pose(c.frame, 0, 0xFFFFFFFFu, c.start));
    EXPECT_EQ(get_angles(kOutAng), c.out) << c.frame;
    EXPECT_EQ(get(kOutPos), (vec{7, 8, 9}));
    EXPECT_EQ(calls_of(kTrackEval)[0].a[0], u32(c.frame));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// Start frame 0 is usable: the aim is steered (here only damped, 0x40 x 1/2
// and -0x20 x 1/2, with no error) and moved by its rates.
TEST_F(WorldTrackPoseTest, StartFrameZeroSteersTheAim) {
  simple_aim(kAimConsts);
  put_state(state_entry(kAimStateB, 0), {{0, 0, 0}, {0, 0, 0}, {0x40, -0x20, 0x11}});
  ASSERT_TRUE(pose(2, 0, 0xFFFFFFFFu, 0));
  EXPECT_EQ(get_state(state_entry(kAimStateB, 0)), (aim_state{{0, 0, 0}, {32, -16, 0}, {32, -16, 0x11}}));
}

// A unit other than 1 gives the start frame itself a weight of its own
// (1.25 - 1.25 x 1.25 = -0.3125): only the frames after it are eased.
TEST_F(WorldTrackPoseTest, EasingStartsAfterTheStartFrameWhateverTheUnit) {
  struct ease_case {
    s32 frame;
    angles out;
  };
  const ease_case cases[] = {
      {3, {100, -200, 300}},  // the start frame: the track's angles
      {4, {110, -220, 330}},  // t = 1/4, w = 1.25 - 1 x 1 = 1/4 of the offset (40, -80, 120)
  };
  for (const auto& c : cases) {
    SetUp();
    simple_aim(kAimConsts);
    pokef(kAimConsts + 4, 1e9f);
    pokef(kAimConsts + 16, 1.25f);
    put_state(state_entry(kAimStateB, 0), {{10, 20, -30}, {50, -60, 90}, {0, 0, 0}});
    track_ang = {100, -200, 300};
    ASSERT_TRUE(pose(c.frame, 0, 0xFFFFFFFFu, 3));
    EXPECT_EQ(get_angles(kOutAng), c.out) << c.frame;
    TearDown();
  }
}

TEST_F(WorldTrackPoseTest, SetUpFillsASlotFromTheTracksLastFrame) {
  for (bool handled : {true, false}) {
    SetUp();
    poke16(kTrack + TRACK_COUNT, 1);
    fill(kAimPivotB, 4 * 12 + 4 * 18, 0xC3);
    put_state(state_entry(kAimStateB, 2), {{0x10, 0x20, 0x30}, {0x44, 0x55, 0x66}, {7, 8, 9}});
    const bool h = handled;
    stub(kTrackEval, [h](u32) {
      if (!h) return;
      for (u32 i = 0; i < 3; ++i) g::wr32(g::r(g::A2) + 4 * i, 100 + i);
      for (u32 i = 0; i < 3; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(-5 - s32(i)));
    });
    g::r(g::A0, kTrack);
    g::r(g::A1, 6);
    for (int i = 0; i < 8; ++i) g::r(g::S0 + i, 0x77000000u + u32(i));
    ASSERT_TRUE(run(kAimSetupB));
    EXPECT_EQ(g::r(g::V0), 2u);
    const auto c = calls_of(kTrackEval)[0];
    EXPECT_EQ(c.a[0], 0u);
    EXPECT_EQ(c.a[1], kTrack);
    EXPECT_EQ(c.a[2], 0x802D0950u);
    EXPECT_EQ(c.a[3], 0x802D098Cu);
    const angles rest = handled ? angles{-5, -6, -7} : angles{0x10, 0x20, 0x30};
    EXPECT_EQ(get_state(0x802D098Cu), (aim_state{rest, rest, {0, 0, 0}}));
    if (handled) {
      EXPECT_EQ(get(0x802D0950u), (vec{100, 101, 102}));
    }
    for (u32 s : {0u, 1u, 3u}) {
      EXPECT_EQ(peek32(pivot_entry(kAimPivotB, s)), 0xC3C3C3C3u);
      EXPECT_EQ(peek16(state_entry(kAimStateB, s) + 16), 0xC3C3u);
    }
    for (int i = 0; i < 8; ++i) EXPECT_EQ(g::r(g::S0 + i), 0x77000000u + u32(i));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace

namespace {

// Every term of the pose without a base: the target seen from a pivot off
// every axis, the x and y target angles through triples of their own,
// steering and easing through constants that are none 0 or 1.
TEST_F(WorldTrackPoseTest, FullAimShowsEveryTerm) {
  const fixture::conv_consts tx_k = {11000.0f, 1.5f, 45000.0f}, ty_k = {6000.0f, 0.625f, 35000.0f};
  put_triple(0x802BFD80u, tx_k);
  put_triple(0x802BFD8Cu, ty_k);
  full_aim(kAimConsts);
  stub(attached_poses::kArctan, fixture::answering_arctan(atans, {0.3125f, -0.4375f}));
  const u32 t = rec(5);
  poke16(t + attached_poses::REC_KIND, 2);
  put(t + attached_poses::PART_POS, vec{6100, -3300, -2900});
  const vec pivot = {-110, 230, -370};
  put(pivot_entry(kAimPivotB, 1), pivot);
  const aim_state before = {{0x0100, 0x0200, 0x0300}, {0x0500, -0x0300, 0x0444}, {0x0040, -0x0030, 0x0555}};
  const u32 e = state_entry(kAimStateB, 1);
  put_state(e, before);
  track_pos = {1237, -2081, 733};
  track_ang = {0x0520, -0x0810, 0x0130};
  poke16(kTrack + TRACK_COUNT, 9);
  ASSERT_TRUE(pose(5, 5, 5, 2));
  const vec d = {6100 + 110, -3300 - 230, -2900 + 370};
  const float sx = float(d[0]) * float(d[0]);
  const float h = std::sqrt(sx + float(d[2]) * float(d[2]));
  EXPECT_EQ(fixture::asked(atans), (std::vector<fixture::atan_args>{{float(d[1]), h}, {-float(d[0]), -float(d[2])}}));
  const aim_state after =
      steered(before, fixture::conv_angle(0.3125f, tx_k), fixture::conv_angle(-0.4375f, ty_k), kFullAim);
  EXPECT_EQ(get_state(e), after);
  EXPECT_EQ(get_angles(kOutAng), eased(track_ang, after, 5, 2, 9, kFullAim.k1));
  EXPECT_EQ(get(kOutPos), track_pos);
}

// The dead zone on both sides of the error's length, with no target (the
// goal is the rest angles): at and below it the rate is only damped.
TEST_F(WorldTrackPoseTest, DeadZoneOnBothSidesOfTheErrorsLength) {
  struct tc {
    s16 ex, ey;  // rest - aim
    bool accelerated;
  };
  const tc cases[] = {{60, 79, false}, {60, 80, false}, {60, 81, true}, {-79, -60, false}, {-81, -60, true}};
  for (const tc& c : cases) {
    SetUp();
    full_aim(kAimConsts);
    const aim_state before = {{s16(0x0200 + c.ex), s16(-0x0100 + c.ey), 0}, {0x0200, -0x0100, 0}, {0x0031, -0x0023, 0}};
    put_state(state_entry(kAimStateB, 0), before);
    ASSERT_TRUE(pose(2, 0, 0xFFFFFFFFu, 1));
    const aim_state after = steered(before, u16(before.rest[0]), u16(before.rest[1]), kFullAim);
    EXPECT_EQ(get_state(state_entry(kAimStateB, 0)), after) << c.ex << " " << c.ey;
    // Damped only: 0x31 * 0.375 = 18, -0x23 * 0.375 = -13.
    EXPECT_EQ(after.rate[0] == 18 && after.rate[1] == -13, !c.accelerated) << c.ex << " " << c.ey;
    TearDown();
  }
}

}  // namespace
