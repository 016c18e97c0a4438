// The track pose on a base pose: the hand-over to the aim-free pose, the
// target seen in the base's frame, the placement by the base, and the
// composed rotation written back as three angles.
#include <gtest/gtest.h>

#include "guest/aimed_track_poses/tests/aimed_test.h"

using namespace aimed_track_poses;

namespace {

class BasedTrackPoseTest : public AimedTest {
 protected:
  static constexpr u32 kAimConsts = 0x802BFD38u;
  bool pose(s32 frame, u32 slot, u32 target, s32 start) {
    g::r(g::A0, u32(frame));
    g::r(g::A1, kTrack);
    g::r(g::A2, slot);
    g::r(g::A3, kBasePos);
    poke32(kStackTop + 16, kBaseAng);
    poke32(kStackTop + 20, target);
    poke32(kStackTop + 24, u32(start));
    poke32(kStackTop + 28, kOutPos);
    poke32(kStackTop + 32, kOutAng);
    return run(kBasedTrackPose);
  }
  static s16 unit_angle(float y, float x) {
    volatile float t = std::atan2(y, x) * 32768.0f;
    t = t / float(M_PI);
    return s16(s32(t));
  }
};

TEST_F(BasedTrackPoseTest, WithoutAStartFrameTheAimFreePoseDoesTheJob) {
  for (s32 start : {-1, 7, 9}) {
    SetUp();
    fill(kAimPivotA, 0x100, 0x3C);
    u32 stack_args[2] = {0, 0};
    stub(kPoseOnParent, [&stack_args](u32) {
      stack_args[0] = g::rd32(g::r(g::SP) + 16);
      stack_args[1] = g::rd32(g::r(g::SP) + 20);
    });
    ASSERT_TRUE(pose(6, 0x1234, 5, start));
    ASSERT_EQ(called_addrs(), std::vector<u32>{kPoseOnParent});
    const auto c = calls_of(kPoseOnParent)[0];
    EXPECT_EQ(c.a[0], 6u);
    EXPECT_EQ(c.a[1], kTrack);
    EXPECT_EQ(c.a[2], kBasePos);
    EXPECT_EQ(c.a[3], kBaseAng);
    EXPECT_EQ(stack_args[0], kOutPos);
    EXPECT_EQ(stack_args[1], kOutAng);
    for (u32 i = 0; i < 0x100; ++i) ASSERT_EQ(peek8(kAimPivotA + i), 0x3Cu) << i;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// Start frame 0 is usable: the pose is the routine's own, the aim of slot 0
// steered (here only damped: 0x40 x 1/2, -0x20 x 1/2).
TEST_F(BasedTrackPoseTest, StartFrameZeroTakesTheAimedPath) {
  simple_aim(kAimConsts);
  put_state(state_entry(kAimStateA, 0), {{0, 0, 0}, {0, 0, 0}, {0x40, -0x20, 0x11}});
  ASSERT_TRUE(pose(2, 0, 0xFFFFFFFFu, 0));
  EXPECT_EQ(count(kPoseOnParent), 0);
  EXPECT_EQ(count(kTrackEval), 1);
  EXPECT_EQ(get_state(state_entry(kAimStateA, 0)), (aim_state{{0, 0, 0}, {32, -16, 0}, {32, -16, 0x11}}));
}

TEST_F(BasedTrackPoseTest, ZeroPoseLandsOnTheBasePosition) {
  put(kBasePos, vec{-12345, 678, 90000});
  put(kOutAng, angles{0x11, 0x22, 0x33});
  ASSERT_TRUE(pose(2, 0, 0xFFFFFFFFu, 1));
  EXPECT_EQ(called_addrs(),
            (std::vector<u32>{kFloatRotation, kTrackEval, attached_poses::kAngleMatrix, attached_poses::kArctan}));
  EXPECT_EQ(get(kOutPos), (vec{-12345, 678, 90000}));
  EXPECT_EQ(get_angles(kOutAng), (angles{0, 0, 0}));
  EXPECT_EQ(calls_of(kTrackEval)[0].a[3], kOutAng);
}

TEST_F(BasedTrackPoseTest, PlacesAndComposesWithTheBase) {
  const angles base = {0x0300, 0x2100, -0x0200};
  put(kBaseAng, base);
  put(kBasePos, vec{1000, -2000, 300000});
  track_pos = {1500, -250, 7000};
  track_ang = {0x0500, -0x0800, 0x0100};
  for (int i = 0; i < 8; ++i) g::r(g::S0 + i, 0x66000000u + u32(i));
  ASSERT_TRUE(pose(2, 0, 0xFFFFFFFFu, 3));  // before the start frame: no easing
  const auto rot = calls_of(kFloatRotation);
  ASSERT_EQ(rot.size(), 1u);
  EXPECT_EQ(rot[0].a[0], 0x0300u);
  EXPECT_EQ(rot[0].a[2], 0xFFFFFE00u);
  const matrix m = rotation_yx(base[0], base[1], base[2]);
  EXPECT_EQ(get(kOutPos),
            (vec{carry(m, 0, track_pos, 1000), carry(m, 1, track_pos, -2000), carry(m, 2, track_pos, 300000)}));
  const auto tr = calls_of(attached_poses::kAngleMatrix);
  ASSERT_EQ(tr.size(), 1u);
  EXPECT_EQ(tr[0].a[1], 0xFFFFF800u);
  const matrix w = product(rotation(track_ang[0], track_ang[1], track_ang[2]), m);
  const angles a = get_angles(kOutAng);
  const matrix back = rotation(a[0], a[1], a[2]);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(back[i], w[i], 40) << i;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g::r(g::S0 + i), 0x66000000u + u32(i));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The target's direction is measured in the base's frame from the slot's
// pivot of aim tables A; no damping and a unit gain put the aim on it.
TEST_F(BasedTrackPoseTest, SeesTheTargetInTheBasesFrame) {
  simple_aim(kAimConsts);
  pokef(kAimConsts, 0.0f);
  pokef(kAimConsts + 12, 1.0f);
  put(kBaseAng, angles{0, 0x4000, 0});  // rows (0, 0, -1), (0, 1, 0), (1, 0, 0)
  put(kBasePos, vec{100, 200, 300});
  const u32 t = rec(5);
  poke16(t + attached_poses::REC_KIND, 1);
  put(t + attached_poses::OBJ_WORLD_POS, vec{400, -200, 1300});  // d = (300, -400, 1000)
  put(pivot_entry(kAimPivotA, 1), vec{-10, 20, -30});
  const u32 e = state_entry(kAimStateA, 1);
  put_state(e, {{0x100, 0x200, 0x300}, {0, 0, 0x0444}, {0, 0, 0x0555}});
  fill(state_entry(kAimStateB, 1), 18, 0x99);
  ASSERT_TRUE(pose(2, 5, 0x00010005u, 1));
  const vec v = {-1000 + 10, -400 - 20, 300 + 30};  // (-d.z, d.y, d.x) - pivot
  ASSERT_GE(atans.size(), 2u);
  const float h = std::sqrt(float(v[0]) * float(v[0]) + float(v[2]) * float(v[2]));
  EXPECT_EQ(atans[0].y, float(v[1]));
  EXPECT_EQ(atans[0].x, h);
  EXPECT_EQ(atans[1].y, -float(v[0]));
  EXPECT_EQ(atans[1].x, -float(v[2]));
  EXPECT_EQ(get_state(e), (aim_state{{0x100, 0x200, 0x300},
                                     {unit_angle(float(v[1]), h), unit_angle(-float(v[0]), -float(v[2])), 0x0444},
                                     {unit_angle(float(v[1]), h), unit_angle(-float(v[0]), -float(v[2])), 0x0555}}));
  for (u32 i = 0; i < 18; ++i) ASSERT_EQ(peek8(state_entry(kAimStateB, 1) + i), 0x99u);
}

TEST_F(BasedTrackPoseTest, VerticalTrackRotationGivesAQuarterTurn) {
  struct vertical_case {
    s16 x;
    u16 out_x;
  };
  for (const auto& c : {vertical_case{0x4000, 0xC000}, vertical_case{-0x4000, 0x4000}}) {
    SetUp();
    track_ang = {c.x, 0x0900, 0};
    ASSERT_TRUE(pose(2, 0, 0xFFFFFFFFu, 3));
    const matrix r = rotation(c.x, 0x0900, 0);
    ASSERT_EQ(r[6] | r[8], 0);
    EXPECT_EQ(peek16(kOutAng), c.out_x);
    EXPECT_EQ(peek16(kOutAng + 4), 0u);
    ASSERT_EQ(atans.size(), 1u);
    EXPECT_EQ(atans[0].y, -float(r[2]));
    EXPECT_EQ(atans[0].x, float(r[0]));
    EXPECT_EQ(s16(peek16(kOutAng + 2)), unit_angle(-float(r[2]), float(r[0])));
    TearDown();
  }
}

}  // namespace

namespace {

// Every term of the based pose: a base turned on all three axes, a target
// seen through its own scale from a pivot off every axis, the x and y target
// angles through triples of their own, steering and easing through constants
// that are none 0 or 1, the placement through a scale of its own and the
// composed rotation back to angles through four triples of their own.
TEST_F(BasedTrackPoseTest, FullPoseShowsEveryTerm) {
  const fixture::conv_consts tx_k = {9000.0f, 0.75f, 40000.0f}, ty_k = {7000.0f, 1.25f, 30000.0f};
  const float k_view = 3.0f / 65536.0f, k_place = 5.0f / 65536.0f;
  struct carrier_case {
    s16 kind;
    u32 field;
  };
  for (const carrier_case& c :
       {carrier_case{1, attached_poses::OBJ_WORLD_POS}, carrier_case{2, attached_poses::PART_POS}}) {
    SetUp();
    put_triple(0x802BFD20u, tx_k);
    put_triple(0x802BFD2Cu, ty_k);
    pokef(0x802BFD1Cu, k_view);
    pokef(0x802BFD4Cu, k_place);
    full_aim(kAimConsts);
    fixture::put_consts(0x802BFD50u, 0x802BFD5Cu, 0x802BFD68u, 0x802BFD74u, fixture::kAngleSetB);
    const std::vector<float> answers = {0.3125f, -0.4375f, 50.5f, 60.25f, 70.75f};
    stub(attached_poses::kArctan, fixture::answering_arctan(atans, answers));
    const angles base = {fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]};
    const vec base_pos = {1000, -2000, 3000};
    put(kBaseAng, base);
    put(kBasePos, base_pos);
    const u32 t = rec(5);
    poke16(t + attached_poses::REC_KIND, u16(c.kind));
    put(t + attached_poses::OBJ_WORLD_POS, vec{-4000, 5200, 7300});
    put(t + attached_poses::PART_POS, vec{6100, -3300, -2900});
    const vec pivot = {-110, 230, -370};
    put(pivot_entry(kAimPivotA, 2), pivot);
    const aim_state before = {{0x0100, 0x0200, 0x0300}, {0x0500, -0x0300, 0x0444}, {0x0040, -0x0030, 0x0555}};
    const u32 e = state_entry(kAimStateA, 2);
    put_state(e, before);
    track_pos = {1237, -2081, 733};
    track_ang = {0x0520, -0x0810, 0x0130};
    poke16(kTrack + TRACK_COUNT, 9);
    ASSERT_TRUE(pose(5, 6, 0xFFFF0005u, 2));

    // The target in the base's frame, less the pivot.
    const matrix m = rotation_yx(base[0], base[1], base[2]);
    const vec tp = c.kind == 1 ? vec{-4000, 5200, 7300} : vec{6100, -3300, -2900};
    const auto l = fixture::along_rows({tp[0] - base_pos[0], tp[1] - base_pos[1], tp[2] - base_pos[2]}, m, k_view);
    const vec v = {l[0] - pivot[0], l[1] - pivot[1], l[2] - pivot[2]};
    const float sx = float(v[0]) * float(v[0]);
    const float h = std::sqrt(sx + float(v[2]) * float(v[2]));
    const u16 tx = fixture::conv_angle(0.3125f, tx_k), ty = fixture::conv_angle(-0.4375f, ty_k);
    const aim_state after = steered(before, tx, ty, kFullAim);
    EXPECT_EQ(get_state(e), after) << c.kind;
    // The eased angles, their rotation composed with the base's.
    const angles a = eased(track_ang, after, 5, 2, 9, kFullAim.k1);
    const auto r = fixture::q14_product(rotation(a[0], a[1], a[2]), m);
    const auto back = fixture::world_angles(r, {50.5f, 60.25f, 70.75f}, fixture::kAngleSetB);
    std::vector<fixture::atan_args> want = {{float(v[1]), h}, {-float(v[0]), -float(v[2])}};
    want.insert(want.end(), back.asked.begin(), back.asked.end());
    EXPECT_EQ(fixture::asked(atans), want) << c.kind;
    const auto rot = calls_of(attached_poses::kAngleMatrix);
    ASSERT_EQ(rot.size(), 1u);
    EXPECT_EQ((angles{s16(rot[0].a[0]), s16(rot[0].a[1]), s16(rot[0].a[2])}), a) << c.kind;
    const auto pos = fixture::part_position(track_pos, m, base_pos, k_place);
    EXPECT_EQ(get(kOutPos), (vec{pos[0], pos[1], pos[2]})) << c.kind;
    const angles want_ang = {s16(back.angles[0]), s16(back.angles[1]), s16(back.angles[2])};
    EXPECT_EQ(get_angles(kOutAng), want_ang) << c.kind;
    TearDown();
  }
}

}  // namespace
