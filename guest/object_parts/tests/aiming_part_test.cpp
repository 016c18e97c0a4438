// The aiming part: flags and pose modes, the track gate and mirror, the
// first-use set-up, the choice of a player or object target, the aim point's
// blend, the aim vector and weight, the drawn orientation, the draw builder
// and the callback.
#include <gtest/gtest.h>

#include "guest/object_parts/object_parts.h"
#include "guest/testing/part_pose_checks.h"
#include "guest/testing/routine_test.h"

using namespace object_parts;

namespace {

// The part stores 140 and 142 as its PART_OWNER and PART_PARENT, so these indices and the ones
// poked in SetUp must change together; 150 is likewise the index the kFindObject stub hands back
// for kObj.
const u32 kRoot = pool_record(140), kPart = pool_record(141), kParent = pool_record(142);
const u32 kObj = pool_record(150);
const u32 kPl0 = player_record::record(0), kPl1 = player_record::record(1);
constexpr u32 kBank = 0x80260000u, kHook = 0x80250000u;
// The stack pointer while the routine runs, 104 bytes below 0x803F0000. The draw and callback
// cases use it to find the stacked argument at +16 and the buffer given to kTrackOpen at +24, so
// it depends on the routine's frame size.
constexpr u32 kSp = 0x803F0000u - 104;

// Runs kAimingPart on a hand-built root, part and parent with its callees stubbed. SetUp gives a
// posed, drawn part with aiming off; a test changes a few fields, calls step() and reads the
// part's record back. Tests with case tables call SetUp again for each case, because the routine
// writes its state into the part.
class AimingPartTest : public GuestRoutineTest {
 protected:
  // What the kTurnToward stub returns in V0; 0 makes the routine draw the world orientation
  // instead of the turned one.
  u32 turn_result = 1;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    turn_result = 1;
    stub(kTrackOpen);
    // A zero offset and zero angles put the part exactly on its parent's frame, so the expected
    // positions are the parent's own.
    stub(kTrackEval, [](u32) {
      for (u32 i = 0; i < 3; ++i) g::wr32(g::r(g::A2) + 4 * i, 0);
      for (u32 i = 0; i < 3; ++i) g::wr16(g::r(g::A3) + 2 * i, 0);
    });
    stub_ret(kFindObject, 150);
    // The nine marker values are written even when turn_result is 0, so a failing turn also shows
    // that the routine replaces what the callee left in the output matrix.
    stub(kTurnToward, [this](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(0x700 + i));
      g::r(g::V0, turn_result);
    });
    stub(kModelPacket);
    stub(kModelPacketAlt);
    stub(kModelPacketThird);
    stub(kHook);
    // Zero angles need just these two entries: sine 0 at index 0 and cosine 1, held as 0x4000, a
    // quarter turn further on.
    poke16(sine_table::kSineTable, 0);
    poke16(sine_table::kSineTable + 2 * 0x4000, 0x4000);
    // The routine reads its constants from guest memory. These values are exact in binary, so the
    // tests can compare floats with EXPECT_EQ, and steps up and down differ (0.5 and 0.25 for the
    // weight) so that one cannot pass for the other. The length 5 matches the 3-4-5 vectors used
    // below, which therefore come back unscaled.
    const std::pair<u32, float> lits[] = {
        {AIM_SCALE, 1.0f / 16384.0f}, {AIM_T_SETUP, 0.25f}, {AIM_T_SNAP, 0.5f},
        {AIM_T_STEP, 0.25f},          {AIM_T_MAX, 1.0f},    {AIM_UNIT, 1.0f},
        {AIM_LENGTH, 5.0f},           {AIM_W_UP, 0.5f},     {AIM_W_MAX, 1.0f},
        {AIM_W_DOWN, 0.25f},
    };
    for (const auto& [a, v] : lits) pokef(a, v);
    // A different fill for each record makes an untouched field recognisable: 0xDDDDDDDD in the
    // part's position means that no pose was stored.
    fill(kRoot, kRecordSize, 0xCC);
    fill(kPart, kRecordSize, 0xDD);
    fill(kParent, kRecordSize, 0xBB);
    poke16(kRoot + REC_FLAGS, 0);
    poke16(kParent + REC_FLAGS, 0);
    poke16(kRoot + OBJ_FRAME_STATE, 2);
    poke16(kRoot + OBJ_PART_CONTROL, 0);
    poke16(kRoot + OBJ_DRAW_FLAGS, 0);
    poke16(kRoot + OBJ_TRACK_SELECT, 0);
    poke32(kRoot + OBJ_TRACK_BANK, kBank);
    poke16(kRoot + OBJ_TRACK_FRAME, 5);
    poke16(kRoot + OBJ_BOUND_INDEX, 7);
    poke16(kRoot + OBJ_TARGET_ID, 0xFFFF);
    poke16(kPart + REC_FLAGS, 0);
    poke16(kPart + PART_OWNER, 140);
    poke16(kPart + PART_PARENT, 142);
    poke16(kPart + PART_MODEL, 200);
    poke16(kPart + PART_REQUESTS, 0);
    poke16(kPart + PART_NO, 0x41);
    poke16(kPart + PART_TRACK_MIRROR, 0x42);
    // Any nonzero state will do here; with 0 the routine skips kTrackEval and leaves the pose
    // alone, as the "no track" case checks.
    poke16(kPart + PART_TRACK_STATE, 0xFFFF);
    poke16(kPart + PART_AIM_SETUP, 0);
    // The parent: (0, -5117, 4) on the identity with a third row (0, 0x2000, 0x4000).
    parent_at(0, -5117, 4);
    const s16 m[9] = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0x2000, 0x4000};
    for (u32 i = 0; i < 9; ++i) poke16(kParent + PART_MATRIX + 2 * i, u16(m[i]));
    for (u32 pl : {kPl0, kPl1}) {
      // With this word 0 neither player qualifies as a target, although the halfword at 0x368
      // already equals the root's OBJ_BOUND_INDEX of 7. A test only has to set the word to make a
      // player eligible.
      poke32(pl + 0x370, 0);
      poke16(pl + 0x368, 7);
    }
    player_at(kPl0, 100, 200, 300);
    player_at(kPl1, -100, -200, -300);
    // Bit 0x40 of this word is what makes a found object aimable.
    poke32(kObj + 0x18, 0x40);
    poke32(kObj + OBJ_WORLD_POS, 11);
    poke32(kObj + OBJ_WORLD_POS + 4, 22);
    poke32(kObj + OBJ_WORLD_POS + 8, 33);
  }
  void parent_at(s32 x, s32 y, s32 z) {
    poke32(kParent + PART_POS, u32(x));
    poke32(kParent + PART_POS + 4, u32(y));
    poke32(kParent + PART_POS + 8, u32(z));
  }
  void player_at(u32 pl, s32 x, s32 y, s32 z) {
    poke32(pl, u32(x));
    poke32(pl + 4, u32(y));
    poke32(pl + 8, u32(z));
  }
  // Runs the routine once on kPart. S0 to S2 hold markers beforehand, so each step also checks
  // that the saved registers and the stack pointer are restored; the result is false when the run
  // did not complete.
  bool step() {
    g::r(g::A0, kPart);
    for (int r = g::S0; r <= g::S2; ++r) g::r(r, 0x100 + r);
    const bool ok = run(kAimingPart);
    for (int r = g::S0; r <= g::S2; ++r) EXPECT_EQ(g::r(r), u32(0x100 + r));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return ok;
  }
  s16 h(u32 off) { return s16(peek16(kPart + off)); }
  s32 w(u32 off) { return s32(peek32(kPart + off)); }
  float f(u32 off) { return peekf(kPart + off); }
};

TEST_F(AimingPartTest, FirstUseWithoutAiming) {
  ASSERT_TRUE(step());
  // kTurnToward is absent because the weight is still 0, so there is nothing to turn by.
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kTrackEval, kModelPacket}));
  EXPECT_EQ(w(PART_POS), 0);
  EXPECT_EQ(w(PART_POS + 4), -5117);
  EXPECT_EQ(w(PART_POS + 8), 4);
  EXPECT_EQ(h(PART_AIM_SETUP), 1);
  EXPECT_EQ(h(PART_TARGET_KEY), -255);
  EXPECT_EQ(f(PART_AIM_BLEND), 0.5f);  // 0.25, then one step
  for (u32 o : {PART_AIM_TARGET, PART_AIM_FROM}) {
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(w(o + 4 * i), 0);
  }
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(w(PART_AIM_POINT + 4 * i), 0);
  // d = (0, -5117 - (0 - 5120), 4) = (0, 3, 4): length 5, scaled to 5.
  EXPECT_EQ(f(PART_AIM_DIR), 0.0f);
  EXPECT_EQ(f(PART_AIM_DIR + 4), 3.0f);
  EXPECT_EQ(f(PART_AIM_DIR + 8), 4.0f);
  EXPECT_EQ(f(PART_AIM_WEIGHT), 0.0f);
  // Drawn orientation: the world orientation.
  const s16 want[9] = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0x2000, 0x4000};
  for (u32 i = 0; i < 9; ++i) {
    EXPECT_EQ(h(PART_AIM_MATRIX + 2 * i), want[i]) << i;
    EXPECT_EQ(h(PART_MATRIX + 2 * i), want[i]) << i;
  }
  const auto d = calls_of(kModelPacket)[0];
  EXPECT_EQ(d.a[0], 200u);
  EXPECT_EQ(d.a[1], kPart + PART_POS);
  EXPECT_EQ(d.a[2], kPart + PART_MATRIX);
}

// Track angles that turn all three axes, mirrored or not, on a parent's and
// a root's frame with no zero, one or mirrored element (different from each
// other): the world position and the world orientation the aim starts from.
TEST_F(AimingPartTest, WorldPoseTurnedOnEveryAxisOnEitherFrame) {
  // The last entry is PART_AIM_MATRIX and not PART_MATRIX, since the world orientation before any
  // turn is kept there, while PART_MATRIX holds what is drawn.
  const fixture::part_pose_layout L = {kPart,
                                       kRoot,
                                       kParent,
                                       AIM_SCALE,
                                       PART_PARENT,
                                       140,
                                       OBJ_PART_CONTROL,
                                       OBJ_WORLD_POS,
                                       OBJ_WORLD_MATRIX,
                                       PART_POS,
                                       PART_MATRIX,
                                       sine_table::kSineTable,
                                       PART_POS,
                                       PART_AIM_MATRIX};
  // SetUp installs the zero track pose, so the turning one has to be stubbed after it. The root's
  // position becomes (40009, 33008, 26007), a different number on each axis, so that swapped axes
  // show.
  const auto start = [this] {
    SetUp();
    stub(kTrackEval, [](u32) { fixture::write_track_pose(); });
    for (u32 i = 0; i < 3; ++i) poke32(kRoot + OBJ_WORLD_POS + 4 * i, u32(40009 - 7001 * s32(i)));
  };
  fixture::check_part_pose(
      L, start, [this] { return step(); }, [this] { TearDown(); });
}

TEST_F(AimingPartTest, SetUpTakesTheWorldThirdRowAsTheAimVector) {
  parent_at(0, -5120, 0);  // zero-length vector: the set-up's vector stays
  // The y distance is -5120 - (0 - 5120) = 0, so no direction can be computed and the vector from
  // the set-up survives: the parent's third row as raw numbers, 0x2000 = 8192 and 0x4000 = 16384,
  // without AIM_SCALE.
  ASSERT_TRUE(step());
  EXPECT_EQ(f(PART_AIM_DIR), 0.0f);
  EXPECT_EQ(f(PART_AIM_DIR + 4), 8192.0f);
  EXPECT_EQ(f(PART_AIM_DIR + 8), 16384.0f);
}

TEST_F(AimingPartTest, PlayerTargetSnapsAndTurnsTheDrawnOrientation) {
  poke16(kRoot + OBJ_DRAW_FLAGS, DRAWF_AIMING | DRAWF_TARGET_1);
  poke32(kPl0 + 0x370, 0x01008000u);
  // Relative to player 0 at (100, 200, 300) this gives the vector (0, 3, 4) once the 5120 is taken
  // off the player's y.
  parent_at(100, 200 - 5120 + 3, 304);
  ASSERT_TRUE(step());
  EXPECT_EQ(h(PART_TARGET_KEY), 0);
  EXPECT_EQ(w(PART_AIM_TARGET), 100);
  EXPECT_EQ(w(PART_AIM_FROM + 8), 300);  // snapped to the target
  EXPECT_EQ(f(PART_AIM_BLEND), 0.75f);   // 0.5, then one step
  EXPECT_EQ(w(PART_AIM_POINT), 100);
  EXPECT_EQ(w(PART_AIM_POINT + 4), 200);
  EXPECT_EQ(w(PART_AIM_POINT + 8), 300);
  EXPECT_EQ(f(PART_AIM_DIR + 4), 3.0f);
  EXPECT_EQ(f(PART_AIM_DIR + 8), 4.0f);
  EXPECT_EQ(f(PART_AIM_WEIGHT), 0.5f);
  const auto t = calls_of(kTurnToward);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].a[0], kPart + PART_AIM_MATRIX);
  EXPECT_EQ(t[0].a[1], kPart + PART_AIM_DIR);
  // The bits of 0.5f: the turn receives the weight after this frame's step, passed in an integer
  // register.
  EXPECT_EQ(t[0].a[2], 0x3F000000u);
  EXPECT_EQ(t[0].a[3], kPart + PART_MATRIX);
  for (u32 i = 0; i < 9; ++i) EXPECT_EQ(h(PART_MATRIX + 2 * i), 0x700 + s16(i));
  // The turn fails: the world orientation is drawn.
  SetUp();
  turn_result = 0;
  poke16(kRoot + OBJ_DRAW_FLAGS, DRAWF_AIMING | DRAWF_TARGET_1);
  poke32(kPl0 + 0x370, 0x01008000u);
  parent_at(100, 200 - 5120 + 3, 304);
  ASSERT_TRUE(step());
  // Element 7 comes from the parent's third row; had the failed turn's output been drawn, it would
  // be 0x707.
  EXPECT_EQ(h(PART_MATRIX + 14), 0x2000);
}

// A player qualifies when its word has 0x8000 and the bit its draw flag asks for (0x04 goes with
// 0x01000000, 0x08 with 0x02000000), and its halfword equals the root's key or that key is -1.
// Exactly one must qualify: the code is then 0 or 1, while none or both give -1. With aiming off
// the code is -255.
TEST_F(AimingPartTest, WhichPlayerQualifies) {
  struct pcase {
    const char* what;
    u16 draw;
    u32 w0, w1;
    s16 key, h0, h1;
    s16 code;
  };
  const pcase cases[] = {
      {"first only", 0x84, 0x01008000u, 0x01008000u, 7, 7, 8, 0},
      {"second only", 0x88, 0x01008000u, 0x02008000u, 7, 7, 7, 1},
      {"both", 0x8C, 0x01008000u, 0x02008000u, 7, 7, 7, -1},
      {"key -1 matches any", 0x84, 0x01008000u, 0x01008000u, -1, 3, 4, -1},
      {"key -1, second only", 0x84, 0x01000000u, 0x01008000u, -1, 3, 4, 1},
      {"no 0x8000", 0x84, 0x01000000u, 0, 7, 7, 7, -1},
      {"no player bits", 0x80, 0x03008000u, 0, 7, 7, 7, -1},
      {"aiming off", 0x0C, 0x03008000u, 0, 7, 7, 7, -255},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRoot + OBJ_DRAW_FLAGS, c.draw);
    poke32(kPl0 + 0x370, c.w0);
    poke32(kPl1 + 0x370, c.w1);
    poke16(kRoot + OBJ_BOUND_INDEX, u16(c.key));
    poke16(kPl0 + 0x368, u16(c.h0));
    poke16(kPl1 + 0x368, u16(c.h1));
    ASSERT_TRUE(step());
    EXPECT_EQ(h(PART_TARGET_KEY), c.code) << c.what;
    // Without a chosen player the target stays at the zeros of the first-use set-up.
    EXPECT_EQ(w(PART_AIM_TARGET), c.code == 0 ? 100 : c.code == 1 ? -100 : 0) << c.what;
    TearDown();
  }
}

// An object's code is its id plus 2, because 0 and 1 are the players: 0x25 gives 0x27. The
// finder's answer counts by its signed low half, so 0x0001FFFF is -1 and means not found. A
// missing object gives -255, but one found without bit 0x40 gives -1.
TEST_F(AimingPartTest, ObjectTarget) {
  struct ocase {
    const char* what;
    u32 found;
    u32 aimable;
    s16 code;
    s32 target_x;
  };
  const ocase cases[] = {
      {"aimable", 150, 0x40, 0x25 + 2, 11},      {"not aimable", 150, 0xFFFFFFBFu, -1, 0},
      {"not found", 0xFFFFFFFFu, 0x40, -255, 0}, {"low half negative", 0x0001FFFFu, 0x40, -255, 0},
      {"past the pool", 450, 0x40, -255, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRoot + OBJ_DRAW_FLAGS, DRAWF_AIMING);
    poke16(kRoot + OBJ_TARGET_ID, 0x25);
    stub_ret(kFindObject, c.found);
    poke32(kObj + 0x18, c.aimable);
    ASSERT_TRUE(step());
    EXPECT_EQ(calls_of(kFindObject)[0].a[0], 0x25u);
    EXPECT_EQ(h(PART_TARGET_KEY), c.code) << c.what;
    EXPECT_EQ(w(PART_AIM_TARGET), c.target_x) << c.what;
    TearDown();
  }
}

TEST_F(AimingPartTest, BlendWeightAndRetargeting) {
  // Set-up done; an object target held at (1000, 0, 0), the aim point at (200, 0, 0).
  poke16(kPart + PART_AIM_SETUP, 1);
  poke16(kRoot + OBJ_DRAW_FLAGS, DRAWF_AIMING);
  poke16(kRoot + OBJ_TARGET_ID, 0x25);
  poke32(kObj + OBJ_WORLD_POS, 1000);
  poke32(kObj + OBJ_WORLD_POS + 4, 0);
  poke32(kObj + OBJ_WORLD_POS + 8, 0);
  for (u32 i = 0; i < 3; ++i) {
    poke32(kPart + PART_AIM_FROM + 4 * i, 0);
    poke32(kPart + PART_AIM_POINT + 4 * i, 0);
  }
  poke32(kPart + PART_AIM_POINT, 200);
  struct bcase {
    const char* what;
    // 0x27 is the code this step computes for id 0x25, so the target counts as held; 0x30 is a
    // different one and forces a new blend or a snap.
    s16 code_before;
    float weight, blend;
    s32 start_x;
    float blend_after;
    // The blend and the weight stop at 1: 0.875 + 0.25 and 0.75 + 0.5 both end there. On a
    // retarget the blend restarts and takes one step to 0.25, so the point is 0.75 x 200 + 0.25 x
    // 1000 = 400, with no jump from the old 200.
    s32 point_x;
    float weight_after;
  };
  const bcase cases[] = {
      // Same target: the blend goes on: t = 0.5 + 0.25; 0.25 x 0 + 0.75 x 1000.
      {"held", 0x27, 0.25f, 0.5f, 0, 0.75f, 750, 0.75f},
      {"held, limits", 0x27, 0.75f, 0.875f, 0, 1.0f, 1000, 1.0f},
      // New target while aiming: from the current aim point, t from 0.
      {"retarget", 0x30, 0.25f, 0.5f, 200, 0.25f, 400, 0.75f},
      // New target at weight 0: snap.
      {"snap", 0x30, 0.0f, 0.5f, 1000, 0.75f, 1000, 0.5f},
  };
  for (const auto& c : cases) {
    SetUp();
    // Without this the first-use set-up would run and overwrite the key, blend and weight poked
    // below.
    poke16(kPart + PART_AIM_SETUP, 1);
    poke16(kRoot + OBJ_DRAW_FLAGS, DRAWF_AIMING);
    poke16(kRoot + OBJ_TARGET_ID, 0x25);
    poke32(kObj + OBJ_WORLD_POS, 1000);
    poke32(kObj + OBJ_WORLD_POS + 4, 0);
    poke32(kObj + OBJ_WORLD_POS + 8, 0);
    for (u32 i = 0; i < 3; ++i) {
      poke32(kPart + PART_AIM_FROM + 4 * i, 0);
      poke32(kPart + PART_AIM_POINT + 4 * i, 0);
    }
    poke32(kPart + PART_AIM_POINT, 200);
    poke16(kPart + PART_TARGET_KEY, u16(c.code_before));
    pokef(kPart + PART_AIM_WEIGHT, c.weight);
    pokef(kPart + PART_AIM_BLEND, c.blend);
    ASSERT_TRUE(step());
    EXPECT_EQ(h(PART_TARGET_KEY), 0x27) << c.what;
    EXPECT_EQ(w(PART_AIM_FROM), c.start_x) << c.what;
    EXPECT_EQ(f(PART_AIM_BLEND), c.blend_after) << c.what;
    EXPECT_EQ(w(PART_AIM_POINT), c.point_x) << c.what;
    EXPECT_EQ(f(PART_AIM_WEIGHT), c.weight_after) << c.what;
    TearDown();
  }
}

// The weight drops by 0.25 a frame without a target, and also with one when the aim vector has no
// length. The turn goes on until the weight reaches 0, so the part eases back to its world
// orientation.
TEST_F(AimingPartTest, WeightFalls) {
  struct wcase {
    const char* what;
    u16 draw;
    s32 py;
    float weight, after;
    bool turned;
  };
  const wcase cases[] = {
      {"no target", 0, -5117, 0.5f, 0.25f, true},
      {"no target, floor at 0", 0, -5117, 0.125f, 0.0f, false},
      {"zero-length vector", DRAWF_AIMING | DRAWF_TARGET_1, -5120, 0.5f, 0.25f, true},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kPart + PART_AIM_SETUP, 1);
    // 0 is player 0's code, so in the zero-length case the target is held and no snap disturbs the
    // weight or the blend.
    poke16(kPart + PART_TARGET_KEY, 0);
    for (u32 i = 0; i < 3; ++i) {
      poke32(kPart + PART_AIM_FROM + 4 * i, 0);
      poke32(kPart + PART_AIM_TARGET + 4 * i, 0);
      // A marker no case computes; it shows that a zero-length vector leaves the stored direction
      // alone.
      pokef(kPart + PART_AIM_DIR + 4 * i, 9.0f);
    }
    player_at(kPl0, 0, 0, 0);
    poke32(kPl0 + 0x370, 0x01008000u);
    pokef(kPart + PART_AIM_BLEND, 0.5f);
    poke16(kRoot + OBJ_DRAW_FLAGS, c.draw);
    parent_at(0, c.py, 0);
    pokef(kPart + PART_AIM_WEIGHT, c.weight);
    ASSERT_TRUE(step());
    EXPECT_EQ(f(PART_AIM_WEIGHT), c.after) << c.what;
    EXPECT_EQ(count(kTurnToward), c.turned ? 1 : 0) << c.what;
    if (c.py == -5120) {
      EXPECT_EQ(f(PART_AIM_DIR), 9.0f);  // not rewritten
    }
    TearDown();
  }
}

TEST_F(AimingPartTest, PoseModesDrawAndCallback) {
  // The table's fields go to the root and the part under other names: mirror to OBJ_PART_CONTROL,
  // draw2 to OBJ_TRACK_SELECT, format to PART_TRACK_STATE and req to PART_REQUESTS. Bit 0x1000 of
  // draw2 selects the third builder, or the second when draw has 0x0200 as well.
  struct mcase {
    const char* what;
    u16 root_flags;
    s16 mode, model;
    u16 mirror, draw, draw2, format, req;
    u32 hook;
    std::vector<u32> calls;
  };
  const mcase cases[] = {
      {"released", 0x8000, 2, 200, 0, 0, 0, 0xFFFF, 1, kHook, {}},
      {"rest", 0, 0, 200, 0, 0, 0, 0xFFFF, 1, kHook, {}},
      {"open, mirrored", 0, 1, 200, 2, 0, 0, 0xFFFF, 0, kHook, {kTrackOpen, kTrackEval, kModelPacket}},
      {"no track", 0, 2, 200, 0, 0, 0, 0, 0, kHook, {kModelPacket}},
      {"model 127 still drawn", 0, 2, 127, 0, 0, 0, 0xFFFF, 0, kHook, {kModelPacket}},
      {"second builder", 0, 2, 200, 0, 0x0200, 0x1000, 0xFFFF, 0, kHook, {kTrackEval, kModelPacketAlt}},
      {"third builder", 0, 2, 200, 0, 0, 0x1000, 0xFFFF, 0, kHook, {kTrackEval, kModelPacketThird}},
      {"callback", 0, 2, 200, 0, 0, 0, 0xFFFF, 0xFFFF, kHook, {kTrackEval, kModelPacket, kHook}},
      {"no callback address", 0, 2, 200, 0, 0, 0, 0xFFFF, 1, 0, {kTrackEval, kModelPacket}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRoot + REC_FLAGS, c.root_flags);
    poke16(kRoot + OBJ_FRAME_STATE, u16(c.mode));
    poke16(kPart + PART_MODEL, u16(c.model));
    poke16(kRoot + OBJ_PART_CONTROL, c.mirror);
    poke16(kRoot + OBJ_DRAW_FLAGS, c.draw);
    poke16(kRoot + OBJ_TRACK_SELECT, c.draw2);
    poke16(kPart + PART_TRACK_STATE, c.format);
    poke16(kPart + PART_REQUESTS, c.req);
    poke32(kPart + PART_ROUTINE, c.hook);
    // Mirroring negates the x offset and the second and third angles, so the stub gives those
    // nonzero values.
    if (c.mirror) {
      stub(kTrackEval, [](u32) {
        g::wr32(g::r(g::A2), 100);
        g::wr32(g::r(g::A2) + 4, 0);
        g::wr32(g::r(g::A2) + 8, 0);
        g::wr16(g::r(g::A3), 0);
        g::wr16(g::r(g::A3) + 2, 0x10);
        g::wr16(g::r(g::A3) + 4, 0x20);
      });
    }
    ASSERT_TRUE(step());
    EXPECT_EQ(called_addrs(), c.calls) << c.what;
    if (c.mode == 0) {
      for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek32(kPart + PART_POS + 4 * i), 0u);
      for (u32 i = 0; i < 9; ++i) EXPECT_EQ(peek16(kPart + PART_MATRIX + 2 * i), i % 4 == 0 ? 0x4000 : 0);
      // A resting part does not serve its request; it stays pending for a later frame.
      EXPECT_EQ(peek16(kPart + PART_REQUESTS), 1);
    }
    if (c.root_flags & 0x8000) {
      EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x8000);
      EXPECT_EQ(peek32(kPart + PART_POS), 0xDDDDDDDDu);
    }
    if (c.mirror) {
      // A mirrored part opens the track numbered by PART_TRACK_MIRROR, 0x42, and not its PART_NO
      // of 0x41.
      EXPECT_EQ(calls_of(kTrackOpen)[0].a[1], 0x42u);
      EXPECT_EQ(calls_of(kTrackOpen)[0].a[3], kSp + 24);
      EXPECT_EQ(w(PART_OFFSET), -100);
      EXPECT_EQ(h(PART_ANGLES + 2), -0x10);
      EXPECT_EQ(h(PART_ANGLES + 4), -0x20);
    }
    if (c.format == 0 || c.model == 127) {
      EXPECT_EQ(peek32(kPart + PART_POS), 0xDDDDDDDDu) << c.what;  // pose not updated
    }
    // This builder takes five arguments: the fourth is in A3 and the fifth on the stack, at 16
    // above the stack pointer.
    if (c.draw2 && !c.draw) {
      EXPECT_EQ(calls_of(kModelPacketThird)[0].a[3], 15u);
      EXPECT_EQ(peek32(kSp + 16), 0x060Eu);
    }
    if (c.mode != 0 && !(c.root_flags & 0x8000)) {
      // Only bit 0 is cleared, so 0xFFFF becomes 0xFFFE, and it is cleared even when the hook
      // address is 0 and nothing is called.
      EXPECT_EQ(peek16(kPart + PART_REQUESTS), c.req & 0xFFFE) << c.what;
      if (c.hook && (c.req & 1)) {
        EXPECT_EQ(calls_of(kHook)[0].a[0], kPart);
      }
    }
    // The draw is the last call, or the one before it when the hook ran; whichever builder was
    // chosen, its first argument must be the sign-extended model.
    if (!calls().empty()) {
      EXPECT_EQ(calls_of(calls().back().addr == kHook ? calls()[calls().size() - 2].addr : calls().back().addr)[0].a[0],
                u32(s32(c.model)));
    }
    TearDown();
  }
}

}  // namespace
