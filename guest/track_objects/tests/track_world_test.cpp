// The world pose of a track object (free, on its parent, on a part record,
// detached) and its view class: far, outside the cone, hidden, hidden with
// its anchor, hide request; and the close of an unpaused call.
#include <gtest/gtest.h>

#include "guest/testing/pool_bounds.h"
#include "guest/testing/world_angles.h"
#include "guest/track_objects/tests/track_test.h"

using namespace track_test;

namespace {
class TrackWorldTest : public TrackTest {
 protected:
  void SetUp() override {
    TrackTest::SetUp();
    poke16(rec + OBJ_TRACK_FRAME, 20);  // no track: no evaluation
    set3(rec + OBJ_LOCAL_POS, {5, 6, 7});
    set_ang3(rec + OBJ_LOCAL_ANGLES, {0x4000, 0, 0});
    // Distinct pure-yaw multipliers per conversion copy: local 1, parent 2, part 3.
    poke32(kParentConv + 12, f32(2.0f));
    poke32(kPartConv + 12, f32(3.0f));
    arctan_answers = {10, 10};
    set3(parent + OBJ_WORLD_POS, {1000, 2000, 3000});
    put_matrix(parent + OBJ_WORLD_MATRIX, rot_yxz(0, 0x4000, 0));
    set3(part + PART_POS, {-1000, -2000, -3000});
    put_matrix(part + PART_MATRIX, rot_yxz(0, 0x8000, 0));
    poke16(part + REC_KIND, 2);
    // The previous call's world pose.
    set3(rec + OBJ_WORLD_POS, {71, 72, 73});
    set_ang3(rec + OBJ_WORLD_ANGLES, {0xC000, 0x8001, 0x0003});
    put_matrix(rec + OBJ_WORLD_MATRIX, {1, -2, 3, -4, 5, -6, 7, -8, 9});
  }
  void carried(s16 p, s16 q) {
    poke16(rec + OBJ_PARENT_INDEX, u16(p));
    poke16(rec + OBJ_PARENT_PART, u16(q));
  }
};
}  // namespace

TEST_F(TrackWorldTest, CarrierIsChosenByTheTwoIndices) {
  enum Way { FREE, PARENT, PART, DETACH };
  struct Case {
    s16 p, q;
    u32 parent_mode;
    s16 kind;
    Way way;
  } cases[] = {
      {-1, 7, 0, 2, FREE},
      {3, -1, 0, 2, PARENT},
      {3, 3, 0, 2, PARENT},
      {3, 7, 0, 2, PART},
      {3, 7, OBJF_REMOVE, 2, DETACH},
      {3, 7, 0, 1, DETACH},
      {3, -1, OBJF_REMOVE, 2, DETACH},
      // An index past the pool names none: no carrier, or the parent itself.
      {400, -1, 0, 2, FREE},
      {0x7FFF, 7, 0, 2, FREE},
      {3, 400, 0, 2, PARENT},
      {3, 0x7FFF, 0, 2, PARENT},
  };
  for (const auto& c : cases) {
    SetUp();
    carried(c.p, c.q);
    poke32(parent + OBJ_STATE_FLAGS, c.parent_mode);
    poke16(part + REC_KIND, u16(c.kind));
    poke32(part + OBJ_STATE_FLAGS, OBJF_REMOVE);  // the part's own release bit is not looked at
    run_track();
    const mat3 local = rot_yxz(0x4000, 0, 0);
    switch (c.way) {
      case FREE:
        EXPECT_EQ(get3(rec + OBJ_WORLD_POS), (vec3{5, 6, 7}));
        EXPECT_EQ(get_ang3(rec + OBJ_WORLD_ANGLES), (ang3{0x4000, 0, 10}));  // the pole case
        EXPECT_EQ(get_matrix(rec + OBJ_WORLD_MATRIX), local);
        EXPECT_EQ(h(OBJ_PARENT_PART), c.q);
        break;
      case PARENT:
        // (5, 6, 7) through rows (0,0,-1) (0,1,0) (1,0,0): (7, 6, -5).
        EXPECT_EQ(get3(rec + OBJ_WORLD_POS), (vec3{1007, 2006, 2995}));
        EXPECT_EQ(get_matrix(rec + OBJ_WORLD_MATRIX), mat_mul(local, rot_yxz(0, 0x4000, 0)));
        EXPECT_EQ(calls_of(kMatrixProduct)[0].a[0], parent + OBJ_WORLD_MATRIX);
        break;
      case PART:
        EXPECT_EQ(get3(rec + OBJ_WORLD_POS), (vec3{-1005, -1994, -3007}));
        EXPECT_EQ(get_matrix(rec + OBJ_WORLD_MATRIX), mat_mul(local, rot_yxz(0, 0x8000, 0)));
        EXPECT_EQ(calls_of(kMatrixProduct)[0].a[0], part + PART_MATRIX);
        break;
      case DETACH:
        EXPECT_EQ(h(OBJ_PARENT_INDEX), -1);
        EXPECT_EQ(h(OBJ_PARENT_PART), -1);
        EXPECT_EQ(get3(rec + OBJ_LOCAL_POS), (vec3{71, 72, 73}));
        EXPECT_EQ(get_ang3(rec + OBJ_LOCAL_ANGLES), (ang3{0xC000, 0x8001, 0x0003}));
        EXPECT_EQ(get_matrix(rec + OBJ_LOCAL_MATRIX), (mat3{1, -2, 3, -4, 5, -6, 7, -8, 9}));
        EXPECT_EQ(get3(rec + OBJ_WORLD_POS), (vec3{71, 72, 73}));
        EXPECT_EQ(count(kMatrixProduct), 0);
        break;
    }
    if (c.way == PARENT || c.way == PART) {
      const auto m = calls_of(kMatrixProduct);
      ASSERT_EQ(m.size(), 1u);
      EXPECT_EQ(m[0].a[1], rec + OBJ_LOCAL_MATRIX);
      EXPECT_EQ(m[0].a[2], rec + OBJ_WORLD_MATRIX);
    }
    TearDown();
  }
}

// The pool's last record carries as the parent or as the part.
TEST_F(TrackWorldTest, LastRecordOfThePoolCarries) {
  for (bool on_part : {false, true}) {
    SetUp();
    pool_bounds::copy_record(on_part ? 7 : 3, 399);
    carried(on_part ? 3 : 399, on_part ? 399 : -1);
    run_track();
    const auto m = calls_of(kMatrixProduct);
    ASSERT_EQ(m.size(), 1u) << on_part;
    EXPECT_EQ(m[0].a[0], object_pool::record(399) + (on_part ? PART_MATRIX : OBJ_WORLD_MATRIX)) << on_part;
    EXPECT_EQ(get3(rec + OBJ_WORLD_POS), (on_part ? vec3{-1005, -1994, -3007} : vec3{1007, 2006, 2995})) << on_part;
    TearDown();
  }
}

TEST_F(TrackWorldTest, WorldAnglesUseTheCopyOfTheirCarrier) {
  // Carried with local angles 0: the world matrix is the carrier's own, a
  // pure yaw for both carriers; the copy's multiplier shows in the angle.
  struct Case {
    s16 q;
    u16 y;
  } cases[] = {{-1, 20}, {7, 30}};
  for (const auto& c : cases) {
    SetUp();
    set_ang3(rec + OBJ_LOCAL_ANGLES, {0, 0, 0});
    carried(3, c.q);
    run_track();
    EXPECT_EQ(get_ang3(rec + OBJ_WORLD_ANGLES), (ang3{0, c.y, 0}));
    EXPECT_EQ(get_ang3(rec + OBJ_LOCAL_ANGLES), (ang3{0, 10, 0}));  // local copy, multiplier 1
    TearDown();
  }
}

TEST_F(TrackWorldTest, NegativeSumTruncatesTowardZero) {
  put_matrix(parent + OBJ_WORLD_MATRIX, kIdentity);
  set_ang3(rec + OBJ_LOCAL_ANGLES, {0, 0, 0});
  set3(parent + OBJ_WORLD_POS, {0, 0, 0});
  set3(rec + OBJ_LOCAL_POS, {-3, 3, 0});
  poke32(kParentK, f32(0.9f / 16384));
  carried(3, -1);
  run_track();
  EXPECT_EQ(get3(rec + OBJ_WORLD_POS), (vec3{-2, 2, 0}));
}

TEST_F(TrackWorldTest, ViewClassFollowsDistanceAndCone) {
  struct Case {
    vec3 pos;
    s16 vis;
  } cases[] = {
      {{0, 0, 0}, 0},  {{0, 0, -500}, 0}, {{0, 0, -2000}, 1},     {{2000, 0, 0}, -1},    {{0, 0, 50}, -1},
      {{50, 0, 0}, 0}, {{5, 0, 5}, 0},    {{0, 0, 0x1000000}, 0}, {{0, 0, 0x800000}, 1}, {{0, 0, -0x800000}, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    set3(kCameraOrigin, {100, 200, 300});
    set3(rec + OBJ_LOCAL_POS, {c.pos[0] + 100, c.pos[1] + 200, c.pos[2] + 300});
    set_ang3(rec + OBJ_LOCAL_ANGLES, {0, 0, 0});
    run_track();
    EXPECT_EQ(h(OBJ_DRAW_SELECT), c.vis) << c.pos[0] << " " << c.pos[1] << " " << c.pos[2];
    TearDown();
  }
}

TEST_F(TrackWorldTest, HiddenObjectsAndTheirAnchor) {
  struct Case {
    u32 mode;
    s16 anchor_id;
    u32 found;        // the lookup's answer
    u32 anchor_mode;  // of pool record 9
    s16 hide;
    bool start;
    s16 vis, status;
    int lookups;
  } cases[] = {
      {OBJF_NO_DRAW, -1, 9, 0, 0, false, -2, 2, 0},
      {OBJF_NO_DRAW | OBJF_SHARED, -1, 9, 0, 0, false, -2, 0, 0},
      {OBJF_NO_DRAW | OBJF_SHARED, -1, 9, 0, 0, true, -2, 1, 0},
      {OBJF_NO_DRAW | OBJF_SHARED, 0x42, 9, OBJF_NO_DRAW, 0, false, -2, 0, 1},
      {OBJF_NO_DRAW | OBJF_SHARED, 0x42, 9, 0, 0, false, -2, 2, 1},
      {OBJF_NO_DRAW | OBJF_SHARED, 0x42, 0xFFFFFFFFu, 0, 0, false, -2, 0, 1},
      {OBJF_SHARED, 0x42, 9, OBJF_NO_DRAW, 0, false, 0, 2, 0},
      {0, -1, 9, 0, 1, false, -2, 2, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    open_track(10);
    poke16(rec + OBJ_TRACK_FRAME, 2);
    set3(rec + OBJ_LOCAL_POS, {0, 0, 0});  // at the view: class 0 unless hidden
    stub_ret(kFindObject, c.found);
    poke32(rec + OBJ_STATE_FLAGS, c.mode | (c.start ? u32(OBJF_START_ACTION) : 0u));
    poke16(rec + TRACK_ANCHOR_ID, u16(c.anchor_id));
    poke32(pool_record(9) + OBJ_STATE_FLAGS, c.anchor_mode);
    poke16(rec + OBJ_HIDE_REQUEST, u16(c.hide));
    run_track();
    EXPECT_EQ(h(OBJ_DRAW_SELECT), c.vis) << c.mode << " " << c.anchor_id;
    EXPECT_EQ(h(OBJ_FRAME_STATE), c.status);
    ASSERT_EQ(count(kFindObject), c.lookups);
    if (c.lookups) {
      EXPECT_EQ(calls_of(kFindObject)[0].a[0], 0x42u);
    }
    TearDown();
  }
}

TEST_F(TrackWorldTest, PausedPeerDrivenCallKeepsTheOneCallFlags) {
  poke16(kPause, 1);
  poke32(rec + OBJ_STATE_FLAGS, OBJF_LINK_FED | OBJF_ONE_FRAME);
  poke16(rec + OBJ_SKIP_UPDATE, 4);
  set3(rec + OBJ_LOCAL_POS, {0, 0, -2000});
  run_track();
  EXPECT_EQ(h(OBJ_DRAW_SELECT), 1);
  EXPECT_EQ(get3(rec + OBJ_WORLD_POS), (vec3{0, 0, -2000}));
  EXPECT_EQ(peek32(rec + OBJ_STATE_FLAGS), OBJF_LINK_FED | OBJF_ONE_FRAME);
  EXPECT_EQ(h(OBJ_SKIP_UPDATE), 4);
}

// On either carrier, a frame with no zero, one or symmetric element (the
// other carrier's a decoy that differs in every element and position
// component), each carrier its own position factor and its own five angle
// conversions (and the local copy a third set), none with a divisor of 1:
// the world position is the local offset row vector times the carrier's
// matrix, scaled, plus its origin; the world matrix local x carrier; the
// world angles turned back out of it through the carrier's own set, after
// the local angles through the local set, with answers that differ call by
// call.
TEST_F(TrackWorldTest, CarriedOnAFullFrameWithEachCarriersOwnFactorAndConversions) {
  for (const bool on_part : {false, true}) {
    SetUp();
    const std::array<fixture::conv_consts, 5> local_set = fixture::row_one_consts(2),
                                              parent_set = fixture::row_one_consts(0),
                                              part_set = fixture::row_one_consts(1);
    fixture::put_row_one_consts(kLocalConv, local_set);
    fixture::put_row_one_consts(kParentConv, parent_set);
    fixture::put_row_one_consts(kPartConv, part_set);
    pokef(kParentK, 3.0f / 65536.0f);
    pokef(kPartK, 5.0f / 65536.0f);
    const std::array<s32, 3> local_pos = fixture::kTrackOffset;
    set3(rec + OBJ_LOCAL_POS, {local_pos[0], local_pos[1], local_pos[2]});
    if (on_part) {
      carried(3, 7);
      fixture::put_holders(part + PART_MATRIX, part + PART_POS, parent + OBJ_WORLD_MATRIX, parent + OBJ_WORLD_POS);
    } else {
      carried(3, -1);
      fixture::put_holders(parent + OBJ_WORLD_MATRIX, parent + OBJ_WORLD_POS, part + PART_MATRIX, part + PART_POS);
    }
    arctan_answers.assign(fixture::kAtanAnswers.begin(), fixture::kAtanAnswers.end());
    run_track();
    SCOPED_TRACE(on_part ? "on the part" : "on the parent");
    const float k = on_part ? 5.0f / 65536.0f : 3.0f / 65536.0f;
    EXPECT_EQ(get3(rec + OBJ_WORLD_POS), fixture::part_position(local_pos, fixture::kFrameA, fixture::kFramePos, k));
    const mat3 local = get_matrix(rec + OBJ_LOCAL_MATRIX);
    const mat3 world = mat_mul(local, fixture::kFrameA);
    EXPECT_EQ(get_matrix(rec + OBJ_WORLD_MATRIX), world);
    // The local angles first, then the world's with the answers left.
    const auto lw = fixture::row_one_angles(local, fixture::kAtanAnswers, local_set, false);
    const std::vector<float> rest(fixture::kAtanAnswers.begin() + std::ptrdiff_t(lw.asked.size()),
                                  fixture::kAtanAnswers.end());
    const auto ww = fixture::row_one_angles(world, rest, on_part ? part_set : parent_set, false);
    std::vector<fixture::atan_args> want = lw.asked;
    want.insert(want.end(), ww.asked.begin(), ww.asked.end());
    EXPECT_EQ(fixture::asked(arctan_args), want);
    EXPECT_EQ(get_ang3(rec + OBJ_LOCAL_ANGLES), (ang3{lw.angles[0], lw.angles[1], lw.angles[2]}));
    EXPECT_EQ(get_ang3(rec + OBJ_WORLD_ANGLES), (ang3{ww.angles[0], ww.angles[1], ww.angles[2]}));
    TearDown();
  }
}
