// Poses carried onto a pool object: the target lookup by id and member
// number, the first-track pair, and the second-track pair with its end pose,
// end point and motion.
#include <gtest/gtest.h>

#include <map>

#include "guest/record_poses/tests/pose_test.h"
#include "guest/testing/pool_bounds.h"

using namespace record_poses;

namespace {

constexpr u32 kCmd = 0x80200000u;
constexpr u32 kIdWord = 0x80200040u;
using player_record::PR_CARRY_TARGET_ID;
using player_record::PR_CARRY_TARGET_CODE;

class ObjectPosesTest : public PoseTest {
 protected:
  std::map<s16, u32> ids;  // id -> v0 of the id lookup
  std::vector<u16> id_at_call;

  void SetUp() override {
    PoseTest::SetUp();
    ids.clear();
    id_at_call.clear();
    poke32(kRec + PR_IDLE_OBJECT, kCmd);
    poke32(kRec + PR_SEGMENT_OBJECT, kCmd);
    poke32(kCmd + 4, kIdWord);
    stub(kFindObject, [this](u32) {
      id_at_call.push_back(peek16(kRec + PR_CARRY_TARGET_ID));
      auto it = ids.find(s16(g::r(g::A0)));
      g::r(g::V0, it == ids.end() ? 0xFFFFFFFFu : it->second);
    });
    // The carried pose: ((frame << 8) + code, code, -frame), angles (frame, code, 7).
    stub(kPoseOnObject, [this](u32) {
      const s32 f = g::rs(g::A0), c = g::rs(g::A2);
      words(g::r(g::A3), {(f << 8) + c, c, -f});
      const u32 a = peek32(g::r(g::SP) + 16);
      poke16(a, u16(f));
      poke16(a + 2, u16(c));
      poke16(a + 4, 7);
    });
    stub(kTrackEval, [this](u32) {
      const s32 f = g::rs(g::A0);
      words(g::r(g::A2), {f, 2 * f, 3 * f});
      poke16(g::r(g::A3), u16(f + 1));
      poke16(g::r(g::A3) + 2, u16(f + 2));
      poke16(g::r(g::A3) + 4, u16(f + 3));
    });
    stub_ret(kLinkAge, 5);
    stub_rotation();
  }
  void command(s16 id, s16 member) {
    poke16(kIdWord, u16(id));
    poke32(kCmd + 8, u16(member));
  }
};

}  // namespace

TEST_F(ObjectPosesTest, TargetLookupCodes) {
  struct row {
    const char* what;
    u32 found;  // v0 of the id lookup
    s16 member;
    s16 code;
  };
  // The pool: 10 kind 1 leading 11 (kind 1), 12 (member 1), 13 (member 2),
  // 14 (member 2); 30 kind 2 based on 10; 31 kind 2 based on -5; 40 leads 41
  // (starts a group) and 42 (member 3); 50 leads 51 (kind 4) and 52; 60 is
  // kind 3; 70 leads the end of the list.
  const row rows[] = {
      {"not found", 0xFFFFFFFFu, 0, -1},
      {"kind 1 itself", 10, 0, 10},
      {"kind 2 base", 30, 0, 10},
      {"kind 2 negative base", 31, 0, -5},
      {"first matching member", 10, 2, 13},
      {"kind-1 records passed over", 10, 1, 12},
      {"kind 2 walks its base's group", 30, 2, 13},
      {"kind 2 negative base with a member", 31, 1, -2},
      {"group ends at a record with bit 0", 40, 3, -2},
      {"other kind in the group", 50, 1, -3},
      {"other kind as target", 60, 0, -3},
      {"end of the list", 70, 1, -2},
      {"index taken as 16 bits", 0x0001000Au, 0, 10},
  };
  for (const row& r : rows) {
    SetUp();
    pool(10, 1, 1, 11);
    pool(11, 0, 1, 12);
    pool(12, 0, 2, 13, -1, 1);
    pool(13, 0, 2, 14, -1, 2);
    pool(14, 0, 2, -1, -1, 2);
    pool(30, 1, 2, 99, 10);
    pool(31, 1, 2, 99, -5);
    pool(40, 1, 1, 41);
    pool(41, 1, 1, 42);
    pool(42, 0, 2, -1, -1, 3);
    pool(50, 1, 1, 51);
    pool(51, 0, 4, 52);
    pool(52, 0, 2, -1, -1, 1);
    pool(60, 1, 3, -1);
    pool(70, 1, 1, -1);
    ids[0x1234] = r.found;
    command(0x1234, r.member);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kObjectStart1)) << r.what;
    EXPECT_EQ(s16(peek16(kRec + PR_CARRY_TARGET_CODE)), r.code) << r.what;
    EXPECT_EQ(peek16(kRec + PR_CARRY_TARGET_ID), 0x1234u);
    EXPECT_EQ(id_at_call, std::vector<u16>{0x1234}) << "the id is kept before the lookup";
    TearDown();
  }
}

TEST_F(ObjectPosesTest, StartReadsTheMemberAfterTheLookup) {
  pool(10, 1, 1, 11);
  pool(11, 0, 2, -1, -1, 4);
  command(-1, 0);
  stub(kFindObject, [this](u32) {
    EXPECT_EQ(g::r(g::A0), 0xFFFFFFFFu);  // the id sign-extended
    poke32(kCmd + 8, 4);                  // the entry changes under the call
    g::r(g::V0, 10);
  });
  g::r(g::A0, kRec);
  g::r(g::S0, 0x5050);
  g::r(g::S1, 0x6060);
  ASSERT_TRUE(run(kObjectStart1));
  EXPECT_EQ(peek16(kRec + PR_CARRY_TARGET_CODE), 11u);
  EXPECT_EQ(g::r(g::S0), 0x5050u);
  EXPECT_EQ(g::r(g::S1), 0x6060u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The pose is carried onto the target when its code is 0 or more, and left
// as it was for a negative code (lost, or a kind-2 target on a negative base).
TEST_F(ObjectPosesTest, FirstTrackPoseFollowsTheTargetOrStays) {
  struct row {
    const char* what;
    u32 found, state, flags_in, flags_out;
    s16 code;
  };
  const row rows[] = {
      {"kind 1 itself", 10, kStateEndBit, 0, kAtEndBit, 10},
      {"lost: pose kept, mirror done", 0xFFFFFFFFu, 0, kAtEndBit | 8, 8, -1},
      {"kind 2 on base 0", 30, 0, 0, 0, 0},
      {"kind 2 on a negative base", 31, kStateEndBit, 8, kAtEndBit | 8, -5},
  };
  for (const row& r : rows) {
    SetUp();
    pool(10, 1, 1, -1);
    pool(30, 1, 2, 99, 0);
    pool(31, 1, 2, 99, -5);
    ids[0x22] = r.found;
    command(0x33, 0);  // the entry's id is not read again
    poke16(kRec + PR_CARRY_TARGET_ID, 0x22);
    poke16(kRec + PR_TRACK_POS, 9);
    poke32(kRec + PR_STATE, r.state);
    poke32(kRec + PR_FLAGS, r.flags_in);
    pose(kRec, {1, 2, 3}, {4, 5, 6});
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kObjectPose1)) << r.what;
    EXPECT_EQ(peek32(kRec + PR_FLAGS), r.flags_out) << r.what;
    EXPECT_EQ(s16(peek16(kRec + PR_CARRY_TARGET_CODE)), r.code) << r.what;
    if (r.code >= 0) {
      ASSERT_EQ(count(kPoseOnObject), 1) << r.what;
      const auto c = calls_of(kPoseOnObject)[0];
      EXPECT_EQ(c.a[0], 9u);
      EXPECT_EQ(c.a[1], kRec + PR_TRACK);
      EXPECT_EQ(c.a[2], u32(r.code));
      EXPECT_EQ(c.a[3], kRec);
      EXPECT_EQ(words(kRec), (std::array<s32, 3>{(9 << 8) + r.code, r.code, -9})) << r.what;
      EXPECT_EQ(halves(kRec + PR_ANGLES), (std::array<s16, 3>{9, r.code, 7})) << r.what;
    } else {
      EXPECT_EQ(count(kPoseOnObject), 0) << r.what;
      EXPECT_EQ(words(kRec), (std::array<s32, 3>{1, 2, 3})) << r.what;
      EXPECT_EQ(halves(kRec + PR_ANGLES), (std::array<s16, 3>{4, 5, 6})) << r.what;
    }
    TearDown();
  }
}

TEST_F(ObjectPosesTest, SecondTrackStartKeepsEndPoseOnTargetAndInTrackCoordinates) {
  const float s_target = 0.5f, s_own = 2.0f;
  for (bool found : {true, false}) {
    SetUp();
    pokef(0x802C13D0u, s_target);
    pokef(0x802C13D4u, s_own);
    words(0x802C354Cu, {300, -40, 5000});
    pool(10, 1, 1, -1);
    ids[0x44] = found ? 10 : 0xFFFFFFFFu;
    command(0x44, 0);
    poke16(kRec + PR_TRACK_LEN, 6);
    pose(kRec, {11, 12, 13}, {14, 15, 16});
    poke16(kRec + 0x12, 0x1717);
    pose(kRec, {0x28, 0x2C, 0x30}, {0x34, 0x36, 0x38}, PR_TARGET_POS);
    words(kRec + PR_OFFSET_POINT, {-1, -2, -3});
    words(kRec + PR_OFFSET_STEP, {7, 8, 9});
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kObjectStart2));
    if (found) {
      const std::array<s32, 3> end = {(5 << 8) + 10, 10, -5};
      EXPECT_EQ(words(kRec + PR_TARGET_POS), end);
      EXPECT_EQ(halves(kRec + PR_TARGET_ANGLES), (std::array<s16, 3>{5, 10, 7}));
      // (300, -40, 5000) by kM x 0.5 onto the end pose: x = ((2457600 + -50000) +
      // -7250000) + 1290; z = 35532000 - 5 rounds to 35531996 (steps of 4).
      EXPECT_EQ(words(kRec + PR_OFFSET_POINT), (std::array<s32, 3>{-4841110, 12270010, 35531996}));
      EXPECT_EQ(halves(kRec + PR_OFFSET_ANGLES), (std::array<s16, 3>{5, 10, 7}));
      EXPECT_EQ(calls_of(kPoseOnObject)[0].a[0], 5u);
    } else {
      EXPECT_EQ(words(kRec + PR_TARGET_POS), (std::array<s32, 3>{0x28, 0x2C, 0x30}));
      EXPECT_EQ(words(kRec + PR_OFFSET_POINT), (std::array<s32, 3>{-1, -2, -3}));
      EXPECT_EQ(count(kPoseOnObject), 0);
    }
    // Always: the track's own last-frame pose and end point, the pose copy.
    const auto eval = calls_of(kTrackEval);
    ASSERT_EQ(eval.size(), 1u);
    EXPECT_EQ(eval[0].a[0], 5u);
    EXPECT_EQ(eval[0].a[2], kRec + 0x1AC);
    EXPECT_EQ(eval[0].a[3], kRec + 0x1B8);
    // The same offset by kM x 2 onto (5, 10, 15): -19369600 + 5 and 142128000 + 15
    // round to steps of 2 and 16.
    EXPECT_EQ(words(kRec + 0x1C0), (std::array<s32, 3>{-19369596, 49080008, 142128016}));
    EXPECT_EQ(halves(kRec + 0x1CC), (std::array<s16, 3>{6, 7, 8}));
    EXPECT_EQ(words(kRec + 0x14), (std::array<s32, 3>{11, 12, 13}));
    EXPECT_EQ(peek32(kRec + 0x20), 0x000E000Fu);
    EXPECT_EQ(peek32(kRec + 0x24), 0x00101717u);
    EXPECT_EQ(words(kRec), (std::array<s32, 3>{11, 12, 13}));
    EXPECT_EQ(words(kRec + PR_OFFSET_STEP), (std::array<s32, 3>{7, 8, 9}));
    TearDown();
  }
}

TEST_F(ObjectPosesTest, SecondTrackFrameRecordsTheEndPointMotion) {
  const float s_frame = -0.25f;
  pokef(0x802C13D8u, s_frame);
  words(0x802C3558u, {-64, 1000, 70});
  pool(10, 1, 1, -1);
  ids[0x44] = 10;
  command(0x44, 0);
  poke16(kRec + PR_CARRY_TARGET_ID, 0x44);
  poke16(kRec + PR_TRACK_LEN, 6);
  poke16(kRec + PR_TRACK_POS, 3);
  poke32(kRec + PR_FLAGS, kLinkDrivenBit);
  words(kRec + PR_OFFSET_POINT, {100, 0x7FFFFFFF, -3});
  g::r(g::A0, kRec);
  ASSERT_TRUE(run(kObjectPose2));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kFindObject, kPoseOnObject, kLinkAge, kPoseOnObject, kAngleMatrix}));
  EXPECT_EQ(words(kRec), (std::array<s32, 3>{(3 << 8) + 10, 10, -3}));
  EXPECT_EQ(words(kRec + 0x14), (std::array<s32, 3>{(3 << 8) + 10, 10, -3}));
  const std::array<s32, 3> end = {(5 << 8) + 10, 10, -5};
  EXPECT_EQ(words(kRec + PR_TARGET_POS), end);
  // (-64, 1000, 70) by kM x -0.25: x = ((262144 + -625000) + 50750) + 1290.
  const std::array<s32, 3> point = {-310816, -3858440, 827995};
  EXPECT_EQ(words(kRec + PR_OFFSET_POINT), point);
  EXPECT_EQ(halves(kRec + PR_OFFSET_ANGLES), (std::array<s16, 3>{5, 10, 7}));
  // New minus old (100, 0x7FFFFFFF, -3), wrapping.
  EXPECT_EQ(words(kRec + PR_OFFSET_STEP), (std::array<s32, 3>{-310916, 2143625209, 827998}));
  EXPECT_EQ(peek32(kRec + PR_CMD_COUNTER), 0u);

  // Target lost: pose, end pose, end point and motion keep their values; the
  // copy is refreshed from the unchanged pose.
  ids[0x44] = 0xFFFFFFFFu;
  const auto motion = words(kRec + PR_OFFSET_STEP);
  pose(kRec, {-9, -8, -7}, {1, 2, 3});
  g::r(g::A0, kRec);
  ASSERT_TRUE(run(kObjectPose2));
  EXPECT_EQ(s16(peek16(kRec + PR_CARRY_TARGET_CODE)), -1);
  EXPECT_EQ(words(kRec), (std::array<s32, 3>{-9, -8, -7}));
  EXPECT_EQ(words(kRec + 0x14), (std::array<s32, 3>{-9, -8, -7}));
  EXPECT_EQ(words(kRec + PR_OFFSET_POINT), point);
  EXPECT_EQ(words(kRec + PR_OFFSET_STEP), motion);
}

// The part walk's indices on both sides of the pool's end, from an object
// (its next index) and from a part (its owner): the pool's last record is
// found, or opens the chain; an index past the pool, or below 0 other than
// -1, ends the walk as the end marker does or opens no chain (-2), though
// the record past the pool would give a find of its own.
TEST_F(ObjectPosesTest, PartWalkIndicesAtThePoolsEnd) {
  using namespace object_pool;
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    pool_bounds::lay_walk_from_object(e.index);
    EXPECT_EQ(group_member(10, 6), e.in_pool ? s32(399) : -2);
    TearDown();
    SetUp();
    pool_bounds::lay_walk_from_part(e.index);
    EXPECT_EQ(group_member(20, 6), e.in_pool ? s32(21) : -2);
    TearDown();
  }
}
