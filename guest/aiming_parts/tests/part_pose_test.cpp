// The pose that every posing handler runs: the flag merge and its stop, the
// reset, the track open (mirrored track, aim-ready flag) and evaluation, the
// mirror, and the world position and matrix from the parent or the object.
#include "guest/aiming_parts/tests/aim_test.h"

using namespace aim_test;

namespace {

struct variant {
  u32 routine;
  u32 open_out;  // frame offset of the track open's out halfword
  u32 frame;     // frame size
  u32 open_site, eval_site;
  u32 setup_blend;  // blend parameter the aim set-up stores; 0: no aim set-up
};
constexpr variant kVariants[] = {
    {0x80051B34u, 16, 176, 0x80051C7Cu, 0x80051CA0u, 0x802C03A4u},
    {0x800531F0u, 16, 88, 0x80053350u, 0x80053364u, 0},
    {0x80054140u, 24, 224, 0x8005428Cu, 0x800542B0u, 0x802C0460u},
    {0x8005550Cu, 24, 224, 0x80055658u, 0x8005567Cu, 0x802C04A0u},
};

constexpr s32 kGrandIndex = 11;
const u32 kGrand = rec(kGrandIndex);

class PartPoseTest : public AimTest {
 protected:
  void SetUp() override {
    AimTest::SetUp();
    // The grandparent's turn matrix is the identity: the extra turn keeps
    // the pose.
    fill(kGrand, 696, 0);
    set_mat(kGrand + PART_AIM_MATRIX, kIdentity);
    poke16(kParent + PART_PARENT, kGrandIndex);
    for (const variant& v : kVariants)
      if (v.setup_blend) pokef(v.setup_blend, 0.75f);
  }
  // The constants of the other handlers hold other values.
  void use(const variant& v) {
    for (u32 s : kScales) pokef(s, 3.0f);
    for (const variant& o : kVariants)
      if (o.setup_blend && o.routine != v.routine) pokef(o.setup_blend, 5.0f);
    pokef(kScales[&v - kVariants], 1.0f / 16384.0f);
  }
};

TEST_F(PartPoseTest, ReleasedAndResetPartsStopEarly) {
  for (const variant& v : kVariants) {
    for (bool released : {true, false}) {
      SetUp();
      use(v);
      poke16(kPart + REC_FLAGS, 0xFFFF);
      poke16(kParent + REC_FLAGS, 0x0010);
      poke16(kObject + REC_FLAGS, released ? 0x8000 : 0x0100);
      poke16(kObject + OBJ_FRAME_STATE, released ? 1 : 0);
      set_pos(kPart + PART_OFFSET, {1, 2, 3});
      set_pos(kPart + PART_POS, {4, 5, 6});
      set_mat(kPart + PART_MATRIX, kTurnZ);
      run_part(v.routine);
      EXPECT_TRUE(calls().empty()) << std::hex << v.routine;
      EXPECT_TRUE(packets.empty());
      if (released) {
        EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x4007u | 0x8010u);
        EXPECT_EQ(get_pos(kPart + PART_OFFSET), (vec3{1, 2, 3}));
        EXPECT_EQ(part_pos(), (vec3{4, 5, 6}));
        EXPECT_EQ(part_mat(), kTurnZ);
      } else {
        EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x4007u | 0x0110u);
        EXPECT_EQ(get_pos(kPart + PART_OFFSET), (vec3{0, 0, 0}));
        EXPECT_EQ(part_pos(), (vec3{0, 0, 0}));
        for (u32 k = 0; k < 9; ++k) EXPECT_EQ(peek16(kPart + PART_MATRIX + 2 * k), 0x1110u + 0x101u * k);
      }
    }
  }
}

TEST_F(PartPoseTest, TrackOpenEvaluationAndMirror) {
  struct pose_case {
    s16 state;
    u16 mode, aim_flags;
    bool opened;
    s32 track;
  };
  const pose_case cases[] = {
      {1, 0x0000, 0x0000, true, 3},
      {1, 0x0002, 0x0400, true, 4},
      {2, 0x0002, 0x0400, false, 0},
      {-1, 0x0000, 0x0400, false, 0},
  };
  for (const variant& v : kVariants) {
    for (const pose_case& c : cases) {
      SetUp();
      use(v);
      poke16(kObject + OBJ_FRAME_STATE, u16(c.state));
      poke16(kObject + OBJ_PART_CONTROL, c.mode);
      poke16(kObject + OBJ_DRAW_FLAGS, c.aim_flags);
      pokef(kPart + PART_AIM_BLEND, 9.0f);
      track_off = {5, 6, 7};
      track_ang = {0x0100, 0x1000, -0x8000};
      poke16(kObject + OBJ_DRAW_SELECT, 0xFFFF);  // no draw
      run_part(v.routine);
      const auto opens = calls_of(kTrackOpen);
      ASSERT_EQ(opens.size(), c.opened ? 1u : 0u);
      const u32 sp = kStackTop - v.frame;
      if (c.opened) {
        EXPECT_EQ(opens[0].a[0], kBank);
        EXPECT_EQ(opens[0].a[1], u32(c.track));
        EXPECT_EQ(opens[0].a[2], kPart + PART_TRACK_STATE);
        EXPECT_EQ(opens[0].a[3], sp + v.open_out);
        EXPECT_EQ(peek16(sp + v.open_out), 77u);
        EXPECT_EQ(ras_of(kTrackOpen), std::vector<u32>{v.open_site + 8});
      }
      const auto evals = calls_of(kTrackEval);
      ASSERT_EQ(evals.size(), 1u);
      EXPECT_EQ(evals[0].a[0], 33u);
      EXPECT_EQ(evals[0].a[1], kPart + PART_TRACK_STATE);
      EXPECT_EQ(evals[0].a[2], kPart + PART_OFFSET);
      EXPECT_EQ(evals[0].a[3], kPart + PART_ANGLES);
      EXPECT_EQ(ras_of(kTrackEval), std::vector<u32>{v.eval_site + 8});
      const bool mirrored = c.mode & PARTC_MIRRORED;
      EXPECT_EQ(get_pos(kPart + PART_OFFSET), (vec3{mirrored ? -5 : 5, 6, 7}));
      EXPECT_EQ(peek16(kPart + PART_ANGLES), 0x0100u);
      EXPECT_EQ(peek16(kPart + PART_ANGLES + 2), mirrored ? 0xF000u : 0x1000u);
      EXPECT_EQ(peek16(kPart + PART_ANGLES + 4), 0x8000u);
      // The aim-ready flag is cleared only at an open with bit 0x0400: the
      // aim set-up then runs in the same call.
      const bool setup = v.setup_blend && c.opened && (c.aim_flags & DRAWF_RESET_AIM);
      EXPECT_EQ(peekf(kPart + PART_AIM_BLEND), setup ? 0.75f : 9.0f) << std::hex << v.routine;
      if (!v.setup_blend) {
        EXPECT_EQ(peek16(kPart + PART_AIM_SETUP), 1u);
      }
    }
  }
}

TEST_F(PartPoseTest, WorldTransformFromParentOrObject) {
  for (const variant& v : kVariants) {
    for (bool object : {false, true}) {
      SetUp();
      use(v);
      if (object) {
        on_object();
        set_pos(kObject + PART_POS, {9, 9, 9});  // the object's part fields are not used
        for (u32 k = 0; k < 8; ++k) poke16(kObject + PART_MATRIX + 2 * k, u16(kTurnZ[k]));  // +204 is the position
        poke16(kObject + PART_PARENT, kGrandIndex);
      }
      track_off = {100, 20, 3};
      run_part(v.routine);
      // offset x M + P: M's rows are (0, 1, 0), (-1, 0, 0), (0, 0, 1) under the parent.
      EXPECT_EQ(part_pos(), object ? (vec3{1100, 2020, 3003}) : (vec3{-70, 160, 73})) << std::hex << v.routine;
      EXPECT_EQ(part_mat(), object ? kIdentity : kTurnZ);
      ASSERT_EQ(packets.size(), 1u);
      EXPECT_EQ(packets[0].routine, kModelPacket);
      EXPECT_EQ(packets[0].a[0], 200u);
      EXPECT_EQ(packets[0].a[1], kPart + PART_POS);
      EXPECT_EQ(packets[0].a[2], kPart + PART_MATRIX);
    }
  }
}

TEST_F(PartPoseTest, LocalRotationBeforeTheParentMatrix) {
  struct rot_case {
    std::array<s16, 3> ang;
    mat9 want;
  };
  const rot_case cases[] = {
      // A quarter turn about x: rows (1, 0, 0), (0, 0, 1), (0, -1, 0).
      {{0x4000, 0, 0}, {0x4000, 0, 0, 0, 0, 0x4000, 0, -0x4000, 0}},
      // About y: row 0 becomes (0, 0, -1), row 2 (1, 0, 0).
      {{0, 0x4000, 0}, {0, 0, -0x4000, 0, 0x4000, 0, 0x4000, 0, 0}},
  };
  for (const variant& v : kVariants) {
    for (const rot_case& c : cases) {
      SetUp();
      use(v);
      on_object();
      poke16(kObject + PART_PARENT, kGrandIndex);
      track_ang = c.ang;
      run_part(v.routine);
      EXPECT_EQ(part_mat(), c.want) << std::hex << v.routine;
    }
  }
}

TEST_F(PartPoseTest, NegativeProductsShiftDown) {
  // sy * cx = 1 * 1: the third element of row 0 is (-1) >> 14 = -1.
  for (const variant& v : kVariants) {
    SetUp();
    use(v);
    on_object();
    poke16(kObject + PART_PARENT, kGrandIndex);
    poke16(kSineTable + 2 * 0x4000, 1);  // cosine of 0
    poke16(kSineTable + 2 * 0x0001, 1);  // sine of 1
    poke16(kSineTable + 2 * 0x4001, 1);  // cosine of 1
    track_ang = {0, 1, 0};
    run_part(v.routine);
    // With the object matrix the identity, row 0 of the part is row 0 of R.
    EXPECT_EQ(s16(peek16(kPart + PART_MATRIX + 4)), -1) << std::hex << v.routine;
  }
}

// Each handler's pose with every term showing, through its own scale; the
// grandparent's turn the identity, so the posed part's extra turn keeps it.
TEST_F(PartPoseTest, FullPoseThroughEachHandlersOwnScale) {
  for (const variant& v : kVariants) {
    check_full_pose(v.routine, kScales[&v - kVariants], [this] {
      fill(kGrand, 696, 0);
      set_mat(kGrand + PART_AIM_MATRIX, kIdentity);
      poke16(kParent + PART_PARENT, kGrandIndex);
      poke16(kObject + PART_PARENT, kGrandIndex);
      poke16(kObject + OBJ_DRAW_SELECT, 0xFFFF);  // no draw
    });
  }
}

}  // namespace
