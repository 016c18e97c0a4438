// The part that plays its own track: flags, phases, guards, mirror, the
// pose in its parent's frame, the draw, and the movement sound, the angles
// of its draw matrix and the particles.
#include <cmath>
#include <vector>

#include "guest/testing/part_pose_checks.h"
#include "guest/tracked_model_parts/tests/part_fixture.h"

using namespace part_fixture;

namespace {

// The conversions C1 .. C5 as (multiplier, divisor, split).
constexpr float kConv[5][3] = {{12000.0f, 3.0f, 2147483648.0f},
                               {14000.0f, 5.0f, 1073741824.0f},
                               {16000.0f, 7.0f, 1500.0f},
                               {18000.0f, 9.0f, 536870912.0f},
                               {20000.0f, 11.0f, 268435456.0f}};
// What the arctangent answers on its first, second and third call.
constexpr float kAtanResult[3] = {0.75f, -1.25f, 2.5f};
// The angles those give, by the conversion (result * multiplier / divisor,
// less the split at or above it, truncated, low 16 bits):
//   first call by C1: 0.75 * 12000 = 9000, / 3 = 3000
//   first call by C2: 0.75 * 14000 = 10500, / 5 = 2100
//   first call by C3: 0.75 * 16000 = 12000, / 7 = 1714.28.., at or above 1500:
//     1714.28.. - 1500 = 214.28.., 214 with bit 31 set, low half 214
//   second call by C4: -1.25 * 18000 = -22500, / 9 = -2500 = 0xF63C
//   third call by C5: 2.5 * 20000 = 50000, / 11 = 4545.45.., 4545 = 0x11C1
constexpr u16 kPoleZ = 3000, kUprightY = 2100, kGeneralZ = 214, kGeneralX = 0xF63C, kGeneralY = 4545;

class TrackedPartTest : public PartTest {
 protected:
  std::vector<std::array<float, 2>> atans;
  std::array<u16, 3> emitted{};  // the angles the particles got

  void SetUp() override {
    PartTest::SetUp();
    atans.clear();
    emitted = {0xEEEE, 0xEEEE, 0xEEEE};
    // Five conversion triples (multiplier, divisor, split), every constant
    // its own; C3's split lies below the value it converts, so its high path
    // (value - split, bit 31 set) runs.
    for (u32 t = 0; t < 5; ++t)
      for (u32 i = 0; i < 3; ++i) pokef(kAngleK + 12 * t + 4 * i, kConv[t][i]);
    // The arctangent answers its own known result on each call of a frame.
    stub(kAtan2, [this](u32) {
      atans.push_back({g::f(12).host(), g::f(14).host()});
      g::f(0, g::fs::of_bits(f32_bits(kAtanResult[(atans.size() - 1) % 3])));
    });
    stub(kMovementSound, [](u32) { g::wr32(g::r(g::A0) + 216, 77); });
    stub(kTrailParticles, [this](u32) {
      for (u32 i = 0; i < 3; ++i) emitted[i] = g::rd16(g::r(g::A1) + 2 * i);
    });
  }
  bool go() {
    g::r(g::A0, part);
    return run(kTrackedPart);
  }
};

TEST_F(TrackedPartTest, FlagsMergeAndReleaseStopsAll) {
  struct flag_case {
    u16 own, root_flags, parent_flags;
    u16 merged;
    bool goes_on;
  };
  const flag_case cases[] = {
      {0x4003, 0x0010, 0x0007, 0x4013, true},   // the parent's bits 0-2 are not taken
      {0x0001, 0x0000, 0x4008, 0x0009, true},   // nor its bit 14
      {0x0001, 0x8000, 0x0000, 0x8001, false},  // the root's release
      {0x0002, 0x0000, 0x8100, 0x8102, false},  // the parent's release
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(part + PART_PARENT, kParent);
    poke16(part + object_pool::REC_FLAGS, c.own);
    poke16(root + object_pool::REC_FLAGS, c.root_flags);
    poke16(parent + object_pool::REC_FLAGS, c.parent_flags);
    poke16(root + OBJ_FRAME_STATE, 0);  // a reset would show in the position
    put(part + PART_POS, {1, 2, 3});
    ASSERT_TRUE(go());
    EXPECT_EQ(peek16(part + object_pool::REC_FLAGS), c.merged) << c.own;
    EXPECT_EQ(get(part + PART_POS), c.goes_on ? (vec{0, 0, 0}) : (vec{1, 2, 3}));
    TearDown();
  }
}

TEST_F(TrackedPartTest, PhaseZeroResets) {
  poke16(root + OBJ_FRAME_STATE, 0);
  put(part + PART_OFFSET, {1, 2, 3});
  put(part + PART_POS, {4, 5, 6});
  write(part + PART_MATRIX, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  for (u32 i = 0; i < 3; ++i) poke16(part + PART_ANGLES + 2 * i, u16(0x111 * (i + 1)));
  ASSERT_TRUE(go());
  EXPECT_EQ(get(part + PART_OFFSET), (vec{0, 0, 0}));
  EXPECT_EQ(get(part + PART_POS), (vec{0, 0, 0}));
  EXPECT_EQ(read(part + PART_MATRIX), kIdentity);
  EXPECT_EQ(peek16(part + PART_ANGLES + 4), 0x333u);
  EXPECT_TRUE(calls().empty());
}

TEST_F(TrackedPartTest, PhaseOneOpensTheTrackAndGuardsHold) {
  struct open_case {
    s16 phase;
    u16 mirror;
    s16 model;
    bool open_empty;  // the bank has no such track
    s32 opened;       // track number opened, -1 none
    bool evaluated;
  };
  const open_case cases[] = {
      {1, 0, 300, false, 4, true},  {1, 2, 300, false, 5, true},    // mirrored: the second number
      {1, 0, 127, false, 4, false},                                 // model below 128: opened, not evaluated
      {2, 0, 128, false, -1, true}, {-1, 0, 300, false, -1, true},  // a negative phase opens nothing either
      {2, 0, -5, false, -1, false}, {1, 0, 300, true, 4, false},    // empty track
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(root + OBJ_FRAME_STATE, u16(c.phase));
    poke16(root + OBJ_PART_CONTROL, c.mirror);
    poke16(part + PART_MODEL, u16(c.model));
    if (c.open_empty) stub(kTrackOpen, [](u32) { g::wr16(g::r(g::A2), 0); });
    ASSERT_TRUE(go());
    ASSERT_EQ(count(kTrackOpen), c.opened < 0 ? 0 : 1) << c.phase << " " << c.model;
    if (c.opened >= 0) {
      const auto o = calls_of(kTrackOpen)[0];
      EXPECT_EQ(o.a[0], 0x80200000u);
      EXPECT_EQ(o.a[1], u32(c.opened));
      EXPECT_EQ(o.a[2], part + PART_TRACK_STATE);
      EXPECT_EQ(o.a[3], kStackTop - 104 + 16);
    }
    ASSERT_EQ(count(kTrackEval), c.evaluated ? 1 : 0);
    if (c.evaluated) {
      const auto e = calls_of(kTrackEval)[0];
      EXPECT_EQ(e.a[0], 17u);
      EXPECT_EQ(e.a[2], part + PART_OFFSET);
      EXPECT_EQ(e.a[3], part + PART_ANGLES);
    }
    EXPECT_EQ(draws(), c.evaluated ? 1 : 0);
    TearDown();
  }
}

TEST_F(TrackedPartTest, MirrorNegatesXAndTheYAndZAngles) {
  poke16(root + OBJ_PART_CONTROL, 2);
  track_pos = {100, 20, 30};
  track_angles = {0x10, 0x20, -0x30};
  sine(0x10, 0, 16384);
  sine(-0x20, 0, 16384);
  sine(0x30, 0, 16384);
  ASSERT_TRUE(go());
  EXPECT_EQ(get(part + PART_OFFSET), (vec{-100, 20, 30}));
  EXPECT_EQ(peek16(part + PART_ANGLES), 0x10u);
  EXPECT_EQ(s16(peek16(part + PART_ANGLES + 2)), -0x20);
  EXPECT_EQ(s16(peek16(part + PART_ANGLES + 4)), 0x30);
  EXPECT_EQ(get(part + PART_POS), (vec{900, -1980, 60}));
}

TEST_F(TrackedPartTest, PoseInTheParentsFrame) {
  struct pose_case {
    bool parent_is_root;
    matrix frame;
    std::array<s16, 3> angles;
    vec pos;
    matrix draw;
  };
  const pose_case cases[] = {
      {true, kIdentity, {0, 0, 0}, {1010, -1980, 60}, kIdentity},
      // the parent's own position and draw matrix
      {false, kQuarter, {0, 0, 0}, {-20 + 5, 10 + 6, 30 + 7}, kQuarter},
      // x a quarter turn: local rotation [1 0 0; 0 0 1; 0 -1 0], times the frame
      {false, kQuarter, {0x4000, 0, 0}, {-15, 16, 37}, {0, 16384, 0, 0, 0, 16384, 16384, 0, 0}},
      // odd table entries: the negated products are shifted after the negation
      {true, kIdentity, {0x100, 0x200, 0x300}, {1010, -1980, 60}, {16384, 7, -1, -1, 3, 0, 5, 0, 3}},
  };
  for (const auto& c : cases) {
    SetUp();
    sine(0x4000, 16384, 0);
    sine(0x100, 0, 3);
    sine(0x200, 5, 16384);
    sine(0x300, 7, 16384);
    if (!c.parent_is_root) {
      poke16(part + PART_PARENT, kParent);
      put(parent + PART_POS, {5, 6, 7});
      write(parent + PART_MATRIX, c.frame);
      write(parent + PART_AIM_MATRIX, kIdentity);  // not the frame
    }
    track_angles = c.angles;
    ASSERT_TRUE(go());
    EXPECT_EQ(get(part + PART_POS), c.pos) << c.angles[0];
    EXPECT_EQ(read(part + PART_MATRIX), c.draw) << c.angles[0];
    TearDown();
  }
}

// Track angles that turn all three axes, mirrored or not, on the root's and
// the parent part's frame with no zero, one or mirrored element (different
// from each other), the whole sine table and a scale that is no power of
// two: every term of the pose.
TEST_F(TrackedPartTest, PoseTurnedOnEveryAxisOnEitherFrame) {
  const fixture::part_pose_layout L = {part,
                                       root,
                                       parent,
                                       kTrackScale,
                                       PART_PARENT,
                                       kRoot,
                                       OBJ_PART_CONTROL,
                                       OBJ_WORLD_POS,
                                       OBJ_WORLD_MATRIX,
                                       PART_POS,
                                       PART_MATRIX,
                                       prog::kSineTable,
                                       PART_POS,
                                       PART_MATRIX};
  const auto start = [this] {
    SetUp();
    poke16(part + PART_PARENT, kParent);
    put(parent + PART_POS, {-3011, 25013, -9001});
    track_pos = fixture::kTrackOffset;
    track_angles = {fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]};
  };
  fixture::check_part_pose(
      L, start, [this] { return go(); }, [this] { TearDown(); });
}

TEST_F(TrackedPartTest, DrawBuilderFollowsTheRootsFlag) {
  for (u16 flags : {u16(0), u16(0x0200)}) {
    SetUp();
    poke16(root + OBJ_DRAW_FLAGS, flags);
    ASSERT_TRUE(go());
    const u32 b = flags ? kModelPacketAlt : kModelPacket;
    ASSERT_EQ(count(b), 1);
    EXPECT_EQ(draws(), 1);
    EXPECT_EQ(calls_of(b)[0].a[0], 300u);
    EXPECT_EQ(calls_of(b)[0].a[1], part + PART_POS);
    EXPECT_EQ(calls_of(b)[0].a[2], part + PART_MATRIX);
    TearDown();
  }
}

TEST_F(TrackedPartTest, AnglesOfTheDrawMatrix) {
  struct angle_case {
    matrix w;
    std::array<u16, 3> xyz;
    size_t atans;
    std::array<u32, 2> first;  // bits of the first arctangent's y and x
  };
  const angle_case cases[] = {
      // row 1 along -z: x = -quarter, z from row 0
      {{16384, 0, 0, 0, 0, -16384, 0, 16384, 0}, {0xC000, 0, kPoleZ}, 1, {0, f32_bits(16384.0f)}},
      {{16384, 8, 0, 0, 0, 16384, 0, -16384, 0}, {0x4000, 0, kPoleZ}, 1, {f32_bits(8.0f), f32_bits(16384.0f)}},
      // upright row 1: only y, from row 2
      {{16384, 0, 0, 0, 16384, 0, 4, 0, 16384}, {0, kUprightY, 0}, 1, {f32_bits(4.0f), f32_bits(16384.0f)}},
      // upside down: the general case; z's y argument is -0.0
      {{16384, 0, 0, 0, -16384, 0, 0, 0, -16384},
       {kGeneralX, kGeneralY, kGeneralZ},
       3,
       {0x80000000u, f32_bits(-16384.0f)}},
      {{16384, 0, 0, 0, 16384, 16384, 0, 0, 16384},
       {kGeneralX, kGeneralY, kGeneralZ},
       3,
       {0x80000000u, f32_bits(16384.0f)}},
  };
  for (const auto& c : cases) {
    SetUp();
    sine(0, 0, 16384);
    write(root + OBJ_WORLD_MATRIX, c.w);
    // Stale angles in the frame's slot: each path writes all it gives.
    for (u32 i = 0; i < 3; ++i) poke16(kStackTop - 104 + 24 + 2 * i, 0xDDDD);
    ASSERT_TRUE(go());
    ASSERT_EQ(read(part + PART_MATRIX), c.w);
    EXPECT_EQ(emitted, c.xyz) << c.w[3] << " " << c.w[4] << " " << c.w[5];
    ASSERT_EQ(atans.size(), c.atans);
    EXPECT_EQ(f32_bits(atans[0][0]), c.first[0]);
    EXPECT_EQ(f32_bits(atans[0][1]), c.first[1]);
    TearDown();
  }
}

// The general case on a draw matrix whose rows 0 and 1 have no zero element:
// every term of a and b shows in the last arctangent's arguments.
//   row 0 (e0, e1, e2) = (3, -5, 7), row 1 (W10, W11, W12) = (2, 11, -13)
//   z: atan2(-2, 11); x: atan2(-13, sqrt(4 + 121))
//   p = 2 * -13 = -26, r = 13 * 11 = 143, t = 121 + 4 = 125
//   a = 11 * 3 + (-2) * (-5) + 7 * 0 = 43, over sqrt(11^2 + 2^2) = sqrt(125)
//   b = -26 * 3 + 143 * (-5) + 125 * 7 = 82, over sqrt(676 + 20449 + 15625) = sqrt(36750)
//   y: atan2(-b, a)
TEST_F(TrackedPartTest, GeneralAnglesReadEveryElementOfRowsZeroAndOne) {
  const matrix w = {3, -5, 7, 2, 11, -13, 17, 19, 23};
  sine(0, 0, 16384);
  write(root + OBJ_WORLD_MATRIX, w);
  ASSERT_TRUE(go());
  ASSERT_EQ(read(part + PART_MATRIX), w);
  ASSERT_EQ(atans.size(), 3u);
  EXPECT_EQ(f32_bits(atans[0][0]), f32_bits(-2.0f));
  EXPECT_EQ(f32_bits(atans[0][1]), f32_bits(11.0f));
  EXPECT_EQ(f32_bits(atans[1][0]), f32_bits(-13.0f));
  EXPECT_EQ(f32_bits(atans[1][1]), f32_bits(std::sqrt(125.0f)));
  const float a = 43.0f / std::sqrt(125.0f);
  const float b = 82.0f / std::sqrt(36750.0f);
  EXPECT_EQ(f32_bits(atans[2][0]), f32_bits(-b));
  EXPECT_EQ(f32_bits(atans[2][1]), f32_bits(a));
  EXPECT_EQ(emitted, (std::array<u16, 3>{kGeneralX, kGeneralY, kGeneralZ}));
}

TEST_F(TrackedPartTest, PauseAndAmount) {
  struct effect_case {
    s16 pause;
    u16 flags;
    bool effects;
    u32 amount;
  };
  const effect_case cases[] = {
      {1, 0x0800, false, 0},
      {0, 0x0000, true, 0},   // no amount without the bit, whatever +240 holds
      {0, 0x0800, true, 77},  // the distance the sound just left
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    poke16(root + OBJ_DRAW_FLAGS, c.flags);
    poke32(root + OBJ_MOVED, 55);
    ASSERT_TRUE(go());
    EXPECT_EQ(draws(), 1);
    ASSERT_EQ(count(kMovementSound), c.effects ? 1 : 0);
    ASSERT_EQ(count(kTrailParticles), c.effects ? 1 : 0);
    if (c.effects) {
      EXPECT_EQ(calls_of(kMovementSound)[0].a[0], root + object_pool::REC_BLOCK);
      EXPECT_EQ(calls_of(kMovementSound)[0].a[1], part + PART_POS);
      const auto e = calls_of(kTrailParticles)[0];
      EXPECT_EQ(e.a[0], part + PART_POS);
      EXPECT_EQ(e.a[1], kStackTop - 104 + 24);
      EXPECT_EQ(e.a[3], c.amount);
    }
    EXPECT_TRUE(atans.empty() == !c.effects);
    TearDown();
  }
}

TEST_F(TrackedPartTest, KeepsCalleeSavedRegisters) {
  for (int i = 0; i < 8; ++i) g::r(g::S0 + i, 0x5000u + u32(i));
  g::f(20, g::fs::of_bits(0x3F800000u));
  g::f(22, g::fs::of_bits(0x40000000u));
  ASSERT_TRUE(go());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g::r(g::S0 + i), 0x5000u + u32(i));
  EXPECT_EQ(g::f(20).bits, 0x3F800000u);
  EXPECT_EQ(g::f(22).bits, 0x40000000u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // The frame's slots: s0-s3 from sp + 72, ra at 88, f20 at 96, f22 at 100.
  const u32 sp = kStackTop - 104;
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(peek32(sp + 72 + 4 * i), 0x5000u + i);
  EXPECT_EQ(peek32(sp + 88), kHostSite + 8);
  EXPECT_EQ(peek32(sp + 96), 0x3F800000u);
  EXPECT_EQ(peek32(sp + 100), 0x40000000u);
}

}  // namespace
