// The companion object: its set-up and part take-over, the flags it takes
// from its linked record, the hand-over it answers, the one track step it
// applies when the linked record's frame moves on (mirrored, held at the end
// of the track, paused), its deactivation, and its placement through the
// linked record's anchors.
#include <gtest/gtest.h>

#include "guest/testing/pool_bounds.h"
#include "guest/testing/world_angles.h"
#include "guest/track_followers/tests/follower_test.h"

using namespace track_followers;

namespace {

constexpr u32 kCompanion = 0x800450D8u;
constexpr s32 kIndex = 20, kLinked = 21, kPrimary = 5, kSecondary = 7;
const u32 kRec = pool_record(kIndex);
const u32 kLink = pool_record(kLinked);

class CompanionTest : public FollowerTest {
 protected:
  void SetUp() override {
    FollowerTest::SetUp();
    pokef(kCompanionScale, 1.0f);
    pokef(kCompanionK, 1.0f / 16384);
    pokef(kPrimaryK, 1.0f / 16384);
    pokef(kSecondaryK, 1.0f / 16384);
    poke16(kRec + REC_INDEX, kIndex);
    poke16(kLink + REC_INDEX, kLinked);
    // The object defaults overwrite the first creation parameter.
    stub(kInitBody, [](u32) { g::wr32(g::r(g::A0) + 56, 0xFFFFFFFFu); });
    // W = M x A, as the matrix product routine forms it.
    stub(kMatrixProduct,
         [this](u32) { put_matrix(g::r(g::A2), product(get_matrix(g::r(g::A1)), get_matrix(g::r(g::A0)))); });
  }
  // A companion past its set-up, stepping a track of `frames` frames.
  void ready(s16 frame, s16 frames, s16 sync, s16 linked_frame) {
    poke16(kRec + FOLLOWER_READY, 1);
    poke16(kRec + ANCHOR_INDEX, kLinked);
    poke16(kRec + OBJ_TRACK_FRAME, u16(frame));
    poke16(kRec + OBJ_FRAME_COUNT, u16(frames));
    poke16(kRec + FOLLOWER_TIMER, u16(sync));
    poke16(kRec + OBJ_TRACK_STATE, 0xFFFF);
    put_matrix(kRec + OBJ_LOCAL_MATRIX, kIdentity);
    poke16(kLink + OBJ_TRACK_FRAME, u16(linked_frame));
    poke16(kLink + TRANSITION_SPAN, 8);
    poke16(kLink + OBJ_PARENT_INDEX, 0xFFFF);
  }
  bool call() {
    g::r(g::A0, kRec);
    return run(kCompanion);
  }
  void part(s32 i, s16 kind, s16 track, s16 track2, s16 next) {
    const u32 r = pool_record(i);
    poke16(r + REC_KIND, u16(kind));
    poke16(r + PART_NO, u16(track));
    poke16(r + PART_TRACK_MIRROR, u16(track2));
    poke16(r + PART_OWNER, 0x7777);
    poke16(r + 6, u16(next));
  }
};

TEST_F(CompanionTest, SetUpLinksBothWaysAndTakesOverTheChainsParts) {
  struct takeover_case {
    s16 count;
    s16 tracks[3];
    std::array<s16, 3> after_track, after_track2, after_owner;
  } cases[] = {
      {3, {20, 5, 30}, {3, 132, 30}, {23, 40, 40}, {0x7777, kIndex, 0x7777}},
      {0, {20, 5, 30}, {20, 5, 30}, {40, 40, 40}, {0x7777, 0x7777, 0x7777}},
      {4, {17, 18, 30}, {144, 1, 13}, {40, 23, 23}, {kIndex, 0x7777, 0x7777}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + PART_OWNER, kLinked);
    poke32(kRec + PART_HIT_TEST, 0xA0A0A0A0u);
    poke32(kRec + PART_HIT_DATA, 0xB1B1B1B1u);
    poke16(kRec + PART_MODEL, 0x1234);
    poke16(kRec + PART_MODEL_ALT, 0x5678);
    poke16(kRec + OBJ_TRACK_STATE, 0x3333);
    poke16(kRec + OBJ_FRAME_STATE, 9);
    poke16(kLink + REC_KIND, 1);
    poke16(kLink + OBJ_PART_COUNT, c.count);
    poke16(kLink + 6, 30);
    part(30, 2, c.tracks[0], 40, 31);
    part(31, 2, c.tracks[1], 40, 32);
    part(32, 2, c.tracks[2], 40, -1);
    ASSERT_TRUE(call());
    std::array<s16, 3> t, t2, o;
    for (int i = 0; i < 3; ++i) {
      t[i] = s16(peek16(pool_record(30 + i) + PART_NO));
      t2[i] = s16(peek16(pool_record(30 + i) + PART_TRACK_MIRROR));
      o[i] = s16(peek16(pool_record(30 + i) + PART_OWNER));
    }
    EXPECT_EQ(t, c.after_track) << c.count;
    EXPECT_EQ(t2, c.after_track2) << c.count;
    EXPECT_EQ(o, c.after_owner) << c.count;
    EXPECT_EQ(peek16(kLink + ANCHOR_INDEX), kIndex);
    EXPECT_EQ(peek16(kRec + ANCHOR_INDEX), kLinked);
    EXPECT_EQ(peek16(kRec + FOLLOWER_READY), 1);
    EXPECT_EQ(peek16(kRec + REC_KIND), 1);
    EXPECT_EQ(s16(peek16(kRec + OBJ_TRACK_FRAME)), -100);
    EXPECT_EQ(s16(peek16(kRec + OBJ_FRAME_COUNT)), -200);
    EXPECT_EQ(peek16(kRec + OBJ_FRAME_STATE), 0);
    EXPECT_EQ(peek16(kRec + OBJ_TRACK_STATE), 0);
    EXPECT_EQ(peek16(kRec + OBJ_PART_COUNT), 17);
    EXPECT_EQ(peek16(kRec + OBJ_TRACK_ENTRY), 128);
    EXPECT_EQ(s16(peek16(kRec + OBJ_COMPANION)), -1);
    EXPECT_EQ(peek32(kRec + OBJ_HIT_TEST), 0xA0A0A0A0u);  // taken before the defaults
    EXPECT_EQ(peek32(kRec + OBJ_HIT_DATA), 0xB1B1B1B1u);
    EXPECT_EQ(peek16(kRec + OBJ_MODEL), 0x1234);
    EXPECT_EQ(peek16(kRec + OBJ_MODEL_LAST), 0x5678);
    auto d = calls_of(kInitBody);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].a[0], kRec + OBJ_STATE_FLAGS);
    EXPECT_TRUE(eval_frames.empty());
    TearDown();
  }
}

// The linked index of the set-up on both sides of the pool's end: the pool's
// last record is linked back and its chain's part taken over; an index past
// the pool or below it (-1 included) names no record, so nothing there is
// linked back and no part is taken over, although the records there lead
// to the same part. The set-up itself is done, the index kept as it came.
TEST_F(CompanionTest, ASetUpLinkIndexOutsideThePoolTakesNoRecord) {
  for (s16 n : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    SetUp();
    poke16(kLink + REC_KIND, 1);
    poke16(kLink + OBJ_PART_COUNT, 2);
    poke16(kLink + 6, 30);
    poke16(kLink + ANCHOR_INDEX, 0x5555);
    part(30, 2, 5, 40, -1);
    for (s32 i : {399, 400, -1, -2}) pool_bounds::copy_record(kLinked, i);  // 0x7FFF lies past RAM
    poke16(kRec + PART_OWNER, u16(n));
    ASSERT_TRUE(call());
    const bool in_pool = n == 399;
    for (s32 i : {399, 400, -1, -2})
      EXPECT_EQ(peek16(pool_record(i) + ANCHOR_INDEX), in_pool && i == 399 ? u16(kIndex) : 0x5555u) << n << " " << i;
    EXPECT_EQ(s16(peek16(pool_record(30) + PART_NO)), in_pool ? 132 : 5) << n;
    EXPECT_EQ(s16(peek16(pool_record(30) + PART_OWNER)), in_pool ? kIndex : 0x7777) << n;
    EXPECT_EQ(peek16(kLink + ANCHOR_INDEX), 0x5555u) << n;
    EXPECT_EQ(s16(peek16(kRec + ANCHOR_INDEX)), n) << n;
    EXPECT_EQ(peek16(kRec + FOLLOWER_READY), 1) << n;
    EXPECT_EQ(calls_of(kInitBody).size(), 1u) << n;
    TearDown();
  }
}

// A next index of the part take-over on both sides of the pool's end: the
// pool's last record is visited and its part taken over; an index past the
// pool ends the walk as a negative one does, although the record there is a
// part too (a copy of 399).
TEST_F(CompanionTest, TakeOverNextIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SetUp();
    poke16(kRec + PART_OWNER, kLinked);
    poke16(kLink + REC_KIND, 1);
    poke16(kLink + OBJ_PART_COUNT, 3);
    poke16(kLink + 6, u16(e.index));
    part(399, 2, 5, 40, -1);
    pool_bounds::copy_record(399, 400);
    ASSERT_TRUE(call());
    EXPECT_EQ(s16(peek16(pool_record(399) + PART_NO)), e.in_pool ? 132 : 5) << e.index;
    EXPECT_EQ(s16(peek16(pool_record(399) + PART_OWNER)), e.in_pool ? kIndex : 0x7777) << e.index;
    EXPECT_EQ(s16(peek16(pool_record(400) + PART_NO)), 5) << e.index;
    EXPECT_EQ(s16(peek16(pool_record(400) + PART_OWNER)), 0x7777) << e.index;
    TearDown();
  }
}

TEST_F(CompanionTest, HandOverResynchronisesAndStepsInTheSameCall) {
  ready(12, 60, -2, 40);
  poke32(kRec + OBJ_STATE_FLAGS, 0x10000002u);
  poke16(kRec + OBJ_TURN_STEP, 0x1111);
  halves(kRec + OBJ_POS_STEP, {5, 6, 7});
  poke32(kRec + OBJ_HEIGHT_OFFSET, 99);
  words(kRec + OBJ_LOCAL_POS, {10, 20, 30});
  track = [](s32) { return track_values{{0, 32, 0}, {}}; };
  ASSERT_TRUE(call());
  EXPECT_EQ(peek32(kRec + OBJ_STATE_FLAGS), 0x10000000u);
  EXPECT_EQ(peek16(kRec + FOLLOWER_TIMER), 40);
  EXPECT_EQ(peek16(kRec + OBJ_TRACK_FRAME), 13);
  EXPECT_EQ(eval_frames, (std::vector<s32>{13}));
  EXPECT_EQ(peek16(kRec + OBJ_FRAME_STATE), 1);
  // The step parameters are reset each call: no turn offset, drift or descent.
  EXPECT_EQ(rotations[0], (std::array<s32, 3>{0, 0, 0}));
  EXPECT_EQ(words(kRec + OBJ_LOCAL_POS), (std::array<s32, 3>{10, 52, 30}));
  EXPECT_EQ(peek32(kRec + OBJ_HEIGHT_OFFSET), 0u);
  // No anchor: the world placement is the local one.
  EXPECT_EQ(words(kRec + OBJ_WORLD_POS), (std::array<s32, 3>{10, 52, 30}));

  // The next call steps only once the linked frame moves again.
  eval_frames.clear();
  ASSERT_TRUE(call());
  EXPECT_TRUE(eval_frames.empty());
  EXPECT_EQ(peek16(kRec + OBJ_FRAME_STATE), 2);
  poke16(kLink + OBJ_TRACK_FRAME, 43);
  ASSERT_TRUE(call());
  EXPECT_EQ(eval_frames, (std::vector<s32>{14}));
  EXPECT_EQ(peek16(kRec + FOLLOWER_TIMER), 43);
}

TEST_F(CompanionTest, EarlyStopsLeaveTheirStatesAndSkipThePlacement) {
  struct stop_case {
    const char* what;
    u16 link_flags;
    s16 frame, span;
    s16 call_state, frame_after, sync_after;
  } cases[] = {
      {"released link", 0x8008, 5, 8, 7, 5, 0},
      {"dormant", 0, -100, 8, 0, -100, 0},
      {"deactivated", 0, 5, 0, 0, -101, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    ready(c.frame, 60, 0, 3);
    poke16(kLink + REC_FLAGS, c.link_flags);
    poke16(kLink + TRANSITION_SPAN, u16(c.span));
    poke16(kRec + REC_FLAGS, 0x4007);
    poke16(kRec + OBJ_FRAME_STATE, 7);
    fill(kRec + OBJ_WORLD_POS, 12, 0xEE);
    ASSERT_TRUE(call());
    EXPECT_EQ(peek16(kRec + REC_FLAGS), u16(0x4001 | (c.link_flags & 0xBFF8))) << c.what;
    EXPECT_EQ(s16(peek16(kRec + OBJ_FRAME_STATE)), c.call_state) << c.what;
    EXPECT_EQ(s16(peek16(kRec + OBJ_TRACK_FRAME)), c.frame_after) << c.what;
    EXPECT_EQ(s16(peek16(kRec + FOLLOWER_TIMER)), c.sync_after) << c.what;
    EXPECT_EQ(peek32(kRec + OBJ_WORLD_POS), 0xEEEEEEEEu) << c.what;
    EXPECT_TRUE(eval_frames.empty()) << c.what;
    TearDown();
  }
}

// The link index on both sides of the pool's end, for the per-call flags:
// the pool's last record gives its flags as any other (here a released
// link: merged in, the step stops); an index past the pool or below it (-1
// included) names no record, and the object is left as it stands (flags,
// call state and position untouched, no step), although the records there
// carry flags too.
TEST_F(CompanionTest, ALinkIndexOutsideThePoolLeavesTheObjectAsItStands) {
  for (s16 li : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    SetUp();
    ready(5, 60, 0, 3);
    for (s32 i : {399, 400, -1, -2}) pool_bounds::copy_record(kLinked, i);  // 0x7FFF lies past RAM
    for (s32 i : {399, 400, -1, -2}) poke16(pool_record(i) + REC_FLAGS, 0x8008);
    poke16(kRec + ANCHOR_INDEX, u16(li));
    poke16(kRec + REC_FLAGS, 0x4007);
    poke16(kRec + OBJ_FRAME_STATE, 7);
    fill(kRec + OBJ_WORLD_POS, 12, 0xEE);
    ASSERT_TRUE(call());
    const bool in_pool = li == 399;
    EXPECT_EQ(peek16(kRec + REC_FLAGS), in_pool ? 0xC009u : 0x4007u) << li;
    EXPECT_EQ(s16(peek16(kRec + OBJ_FRAME_STATE)), 7) << li;
    EXPECT_EQ(peek32(kRec + OBJ_WORLD_POS), 0xEEEEEEEEu) << li;
    EXPECT_TRUE(eval_frames.empty()) << li;
    TearDown();
  }
}

TEST_F(CompanionTest, StepIsHeldAtTheTrackEndAndByThePauseButThePlacementRuns) {
  struct hold_case {
    s16 frame, frames, pause;
    s16 frame_after, sync_after;
  } cases[] = {
      {9, 10, 0, 9, 4},  // the advance to 10 is held back to 9
      {3, 10, 1, 3, 0},  // paused: no advance, the sync counter stays behind
  };
  for (const auto& c : cases) {
    SetUp();
    ready(c.frame, c.frames, 0, 4);
    poke16(kPause, u16(c.pause));
    words(kRec + OBJ_LOCAL_POS, {1, 2, 3});
    ASSERT_TRUE(call());
    EXPECT_TRUE(eval_frames.empty());
    EXPECT_EQ(peek16(kRec + OBJ_TRACK_FRAME), u16(c.frame_after));
    EXPECT_EQ(peek16(kRec + FOLLOWER_TIMER), u16(c.sync_after));
    EXPECT_EQ(words(kRec + OBJ_WORLD_POS), (std::array<s32, 3>{1, 2, 3}));
    EXPECT_EQ(peek16(kRec + OBJ_FRAME_STATE), 2);
    TearDown();
  }
}

TEST_F(CompanionTest, MirroredStepNegatesTheXDisplacementAndTheYAndZTurns) {
  ready(3, 60, 0, 1);
  poke16(kRec + OBJ_DRAW_FLAGS, 0x2000);
  words(kRec + OBJ_LOCAL_POS, {1000, 0, 0});
  track = [](s32) { return track_values{{100, 0, 0}, {0x0300, 0x1000, 0x0200}}; };
  ASSERT_TRUE(call());
  EXPECT_EQ(peek16(kRec + OBJ_PART_CONTROL), 2);
  ASSERT_EQ(rotations.size(), 1u);
  EXPECT_EQ(rotations[0], (std::array<s32, 3>{0x0300, -0x1000, -0x0200}));
  EXPECT_EQ(words(kRec + OBJ_LOCAL_POS)[0], 900);
}

TEST_F(CompanionTest, PlacementFollowsTheLinkedRecordsAnchors) {
  const matrix local = {16384, 0, 0, 0, 0, 16384, 0, -16384, 0};  // x turned a quarter
  const matrix anchor = {0, 16384, 0, -16384, 0, 0, 0, 0, 16384};
  struct place_case {
    const char* what;
    s16 primary, secondary;
    s16 secondary_kind;
    u32 primary_flags;
    bool placed_on_primary, placed_on_secondary;
  } cases[] = {
      {"primary", kPrimary, -1, 2, 0, true, false},
      {"primary named twice", kPrimary, kPrimary, 2, 0, true, false},
      {"secondary", kPrimary, kSecondary, 2, 0, false, true},
      {"secondary not a part", kPrimary, kSecondary, 1, 0, false, false},
      {"secondary, primary released", kPrimary, kSecondary, 2, OBJF_REMOVE, false, false},
      {"primary released", kPrimary, -1, 2, OBJF_REMOVE, false, false},
  };
  for (const auto& c : cases) {
    SetUp();
    ready(3, 60, 5, 5);
    put_matrix(kRec + OBJ_LOCAL_MATRIX, local);
    words(kRec + OBJ_LOCAL_POS, {10, 20, 30});
    halves(kRec + OBJ_LOCAL_ANGLES, {1, 2, 3});
    words(kRec + OBJ_WORLD_POS, {-1, -2, -3});
    halves(kRec + OBJ_WORLD_ANGLES, {-4, -5, -6});
    put_matrix(kRec + OBJ_WORLD_MATRIX, kIdentity);
    poke16(kLink + OBJ_PARENT_INDEX, u16(c.primary));
    poke16(kLink + OBJ_PARENT_PART, u16(c.secondary));
    const u32 p = pool_record(kPrimary), s = pool_record(kSecondary);
    poke32(p + OBJ_STATE_FLAGS, c.primary_flags);
    words(p + OBJ_WORLD_POS, {100, 200, 300});
    put_matrix(p + OBJ_WORLD_MATRIX, anchor);
    poke16(s + REC_KIND, u16(c.secondary_kind));
    words(s + PART_POS, {1000, 2000, 3000});
    put_matrix(s + PART_MATRIX, anchor);
    ASSERT_TRUE(call());
    if (c.placed_on_primary || c.placed_on_secondary) {
      const u32 a = c.placed_on_primary ? p + OBJ_WORLD_MATRIX : s + PART_MATRIX;
      const s32 base = c.placed_on_primary ? 100 : 1000;
      // The local position (10, 20, 30) turned by the anchor: (-20, 10, 30).
      EXPECT_EQ(words(kRec + OBJ_WORLD_POS), (std::array<s32, 3>{base - 20, 2 * base + 10, 3 * base + 30})) << c.what;
      auto mm = calls_of(kMatrixProduct);
      ASSERT_EQ(mm.size(), 1u) << c.what;
      EXPECT_EQ(mm[0].a[0], a);
      EXPECT_EQ(mm[0].a[1], kRec + OBJ_LOCAL_MATRIX);
      EXPECT_EQ(mm[0].a[2], kRec + OBJ_WORLD_MATRIX);
      EXPECT_EQ(get_matrix(kRec + OBJ_WORLD_MATRIX), product(local, anchor)) << c.what;
      EXPECT_FALSE(atan_args.empty()) << c.what;
      EXPECT_EQ(words(kRec + OBJ_LOCAL_POS), (std::array<s32, 3>{10, 20, 30})) << c.what;
    } else {
      // Unusable anchor: the local placement takes the world one.
      EXPECT_EQ(words(kRec + OBJ_LOCAL_POS), (std::array<s32, 3>{-1, -2, -3})) << c.what;
      EXPECT_EQ(halves(kRec + OBJ_LOCAL_ANGLES), (std::array<s16, 3>{-4, -5, -6})) << c.what;
      EXPECT_EQ(get_matrix(kRec + OBJ_LOCAL_MATRIX), kIdentity) << c.what;
      EXPECT_EQ(count(kMatrixProduct), 0) << c.what;
      EXPECT_TRUE(atan_args.empty()) << c.what;
    }
    TearDown();
  }
}

// The linked record's anchor indices on both sides of the pool's end: the
// pool's last record is the anchor, primary or secondary; an index past the
// pool, or below 0 other than -1, is none: no primary leaves the world pose
// the local one, no secondary places on the primary. The records past the
// pool would be anchors too.
TEST_F(CompanionTest, AnchorIndicesAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    for (bool secondary : {false, true}) {
      SetUp();
      ready(3, 60, 5, 5);
      words(kRec + OBJ_LOCAL_POS, {10, 20, 30});
      words(kRec + OBJ_WORLD_POS, {-1, -2, -3});
      const u32 p = pool_record(kPrimary), s = pool_record(kSecondary);
      put_matrix(p + OBJ_WORLD_MATRIX, kIdentity);
      poke16(s + REC_KIND, 2);
      put_matrix(s + PART_MATRIX, kIdentity);
      const s32 anchor = secondary ? kSecondary : kPrimary;
      pool_bounds::copy_record(anchor, 399);
      pool_bounds::copy_record(anchor, 400);
      poke16(kLink + OBJ_PARENT_INDEX, secondary ? u16(kPrimary) : u16(edge.index));
      poke16(kLink + OBJ_PARENT_PART, secondary ? u16(edge.index) : 0xFFFFu);
      ASSERT_TRUE(call());
      u32 want = 0;
      if (secondary)
        want = edge.in_pool ? pool_record(399) + PART_MATRIX : p + OBJ_WORLD_MATRIX;
      else if (edge.in_pool)
        want = pool_record(399) + OBJ_WORLD_MATRIX;
      auto mm = calls_of(kMatrixProduct);
      ASSERT_EQ(mm.size(), want ? 1u : 0u) << edge.index << " " << secondary;
      if (want) {
        EXPECT_EQ(mm[0].a[0], want) << edge.index << " " << secondary;
      } else {
        EXPECT_EQ(words(kRec + OBJ_WORLD_POS), (std::array<s32, 3>{10, 20, 30})) << edge.index;
      }
      TearDown();
    }
  }
}

TEST_F(CompanionTest, WorldAnglesUseTheTriplesOfTheAnchorInUse) {
  // The world matrix is the identity: a pure yaw, use 2.
  for (bool secondary : {false, true}) {
    SetUp();
    ready(3, 60, 5, 5);
    poke16(kLink + OBJ_PARENT_INDEX, kPrimary);
    poke16(kLink + OBJ_PARENT_PART, u16(secondary ? kSecondary : -1));
    put_matrix(pool_record(kPrimary) + OBJ_WORLD_MATRIX, kIdentity);
    poke16(pool_record(kSecondary) + REC_KIND, 2);
    put_matrix(pool_record(kSecondary) + PART_MATRIX, kIdentity);
    triple((secondary ? kSecondaryAngles : kPrimaryAngles) + 12, 1.0f, 4.0f, 1e9f);
    halves(kRec + OBJ_WORLD_ANGLES, {9, 9, 9});
    ASSERT_TRUE(call());
    EXPECT_EQ(atan_args, (std::vector<std::pair<float, float>>{{0.0f, 16384.0f}}));
    EXPECT_EQ(halves(kRec + OBJ_WORLD_ANGLES), (std::array<s16, 3>{0, 4096, 0})) << secondary;
    TearDown();
  }
}

// On either anchor, a frame with no zero, one or symmetric element (the
// other anchor a decoy differing in every element and position component),
// each anchor its own position factor and its own five angle conversions
// (none with a divisor of 1), a local matrix that is no rotation of quarter
// turns: the world position is the local position as a row vector times the
// anchor's matrix, scaled, plus its origin; the world matrix local x
// anchor; the world angles turned back out of it through the anchor's own
// set, with answers that differ call by call.
TEST_F(CompanionTest, PlacedOnAFullAnchorWithItsOwnFactorAndConversions) {
  for (const bool secondary : {false, true}) {
    SetUp();
    ready(3, 60, 5, 5);
    const auto primary_set = fixture::row_one_consts(0), secondary_set = fixture::row_one_consts(1);
    fixture::put_row_one_consts(kPrimaryAngles, primary_set);
    fixture::put_row_one_consts(kSecondaryAngles, secondary_set);
    pokef(kPrimaryK, 3.0f / 65536);
    pokef(kSecondaryK, 5.0f / 65536);
    fixture::put(kRec + OBJ_LOCAL_MATRIX, fixture::kFrameB);
    const std::array<s32, 3> local_pos = fixture::kTrackOffset;
    words(kRec + OBJ_LOCAL_POS, local_pos);
    poke16(kLink + OBJ_PARENT_INDEX, kPrimary);
    poke16(kLink + OBJ_PARENT_PART, u16(secondary ? kSecondary : -1));
    const u32 p = pool_record(kPrimary), q = pool_record(kSecondary);
    poke16(q + REC_KIND, 2);
    if (secondary)
      fixture::put_holders(q + PART_MATRIX, q + PART_POS, p + OBJ_WORLD_MATRIX, p + OBJ_WORLD_POS);
    else
      fixture::put_holders(p + OBJ_WORLD_MATRIX, p + OBJ_WORLD_POS, q + PART_MATRIX, q + PART_POS);
    std::vector<std::pair<u32, u32>> asked;
    stub(kArctan, fixture::answering_arctan(asked, fixture::kAtanAnswers));
    ASSERT_TRUE(call());
    SCOPED_TRACE(secondary ? "secondary" : "primary");
    EXPECT_EQ(words(kRec + OBJ_WORLD_POS), fixture::part_position(local_pos, fixture::kFrameA, fixture::kFramePos,
                                                                  secondary ? 5.0f / 65536 : 3.0f / 65536));
    const matrix world = product(fixture::kFrameB, fixture::kFrameA);
    EXPECT_EQ(get_matrix(kRec + OBJ_WORLD_MATRIX), world);
    const auto want =
        fixture::row_one_angles(world, fixture::kAtanAnswers, secondary ? secondary_set : primary_set, false);
    EXPECT_EQ(fixture::asked(asked), want.asked);
    EXPECT_EQ(halves(kRec + OBJ_WORLD_ANGLES),
              (std::array<s16, 3>{s16(want.angles[0]), s16(want.angles[1]), s16(want.angles[2])}));
    TearDown();
  }
}

}  // namespace
