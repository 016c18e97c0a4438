#include "guest/linked_part_aim/tests/linked_part_test.h"
#include "guest/bouncing_pieces/tests/piece_image.h"
#include "guest/testing/part_pose_checks.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/stale_records.h"

namespace {

using lpa_edge = pool_bounds::index_edge;
constexpr u32 kRoutine = lpa::kBlendedPart;
constexpr u32 kFrameSp = 0x803F0000u - 200;  // the body's sp

class BlendedPartTest : public LinkedPartTest {
 protected:
  // The reference object: root 30 (live), part 31 (entry 3), root 32 (not
  // live), part 33 (entry 4, the part's own entry).
  static constexpr s32 kRef = 30;
  u32 src = lpa::rec(33);
  std::vector<mat> angle_mats;  // what the angle-matrix routine writes, call by call

  void SetUp() override {
    LinkedPartTest::SetUp();
    const float lit[8] = {1.0f, 1.0f / 16384, 1.0f, 1.0f, 16384.0f, 16384.0f, 2.0f, 4.0f};
    for (u32 i = 0; i < 8; ++i) pokef(0x802C0744u + 4 * i, lit[i]);
    chain(30, 1, 0x0001, 0, 31);
    chain(31, 2, 0x0000, 3, 32);
    chain(32, 1, 0x0000, 0, 33);
    chain(33, 2, 0x0000, 4, -1);
    poke16(owner + lpa::OBJ_PARENT_INDEX, kRef);
    poke16(owner + lpa::OBJ_PARENT_PART, u16(s16(-1)));
    poke16(src + lpa::PART_MODEL, 400);
    poke16(src + lpa::PART_MODEL_ALT, 500);
    angle_mats.clear();
    auto n = std::make_shared<size_t>(0);
    stub(lpa::kRotYXZ, [this, n](u32) {
      if (*n < angle_mats.size()) put_mat(g::r(g::A3), angle_mats[*n]);
      ++*n;
    });
    stub(lpa::kMatrixProduct);
    stub_ret(object_pool::kAlloc, u32(-1));
    stub(lpa::kCos);
    stub(lpa::kFloatSine);
  }
  void chain(s32 ix, s16 kind, u16 flags, s16 entry, s16 next) {
    const u32 r = lpa::rec(ix);
    poke16(r + object_pool::REC_KIND, u16(kind));
    poke16(r + object_pool::REC_FLAGS, flags);
    poke16(r + lpa::PART_NO, u16(entry));
    poke16(r + object_pool::REC_NEXT, u16(next));
    poke16(r + lpa::PART_OWNER, kind == 2 ? 30 : 0);
  }
  // Set up and linked to record 33, posed by evaluation only.
  void linked() {
    poke16(part + lpa::PART_AIM_SETUP, 1);
    poke16(part + lpa::MULTIPART_LINK, 33);
    poke16(owner + lpa::OBJ_FRAME_STATE, 2);
  }
};

TEST_F(BlendedPartTest, BlendSourceSearch) {
  struct tc {
    const char* name;
    s16 key, ref;
    u16 flags32;
    s16 kind_ref;
    s16 want;
  };
  const tc cases[] = {
      {"walks past a root that is not live", 4, 30, 0x0000, 1, 33},
      {"entry 0: the reference root", 0, 30, 0x0000, 1, 30},
      {"entry 0 from a reference part: its root", 0, 31, 0x0000, 2, 30},
      {"from a reference part: its root's chain", 4, 31, 0x0000, 2, 33},
      {"a live root ends the walk", 4, 30, 0x0001, 1, -1},
      {"a reference of another kind", 4, 30, 0x0000, 4, -1},
      {"the list ends", 9, 30, 0x0000, 1, -1},
  };
  for (const tc& c : cases) {
    SetUp();
    poke16(part + lpa::PART_NO, u16(c.key));
    poke16(owner + lpa::OBJ_PARENT_INDEX, u16(c.ref));
    poke16(lpa::rec(32) + object_pool::REC_FLAGS, c.flags32);
    poke16(lpa::rec(c.ref) + object_pool::REC_KIND, u16(c.kind_ref));
    poke16(part + object_pool::REC_FLAGS, 0x0006);
    run_checked(kRoutine);
    EXPECT_EQ(peek16(part + lpa::PART_AIM_SETUP), 1) << c.name;
    EXPECT_EQ(s16(peek16(part + lpa::MULTIPART_LINK)), c.want) << c.name;
    EXPECT_EQ(count(lpa::kTrackOpen), 1) << c.name;
    EXPECT_EQ(calls_of(lpa::kTrackOpen)[0].a[3], kFrameSp + 16) << c.name;
    // Unlinked: routine bits dropped, nothing posed or drawn.
    EXPECT_EQ(count(lpa::kTrackEval), c.want >= 0 ? 1 : 0) << c.name;
    if (c.want < 0) {
      EXPECT_EQ(peek16(part + object_pool::REC_FLAGS), 0x0000) << c.name;
      EXPECT_TRUE(draws().empty()) << c.name;
    }
    TearDown();
  }
}

// The search's indices on both sides of the pool's end, from a reference root
// (its next index) and from a reference part (its root index): the pool's
// last record is the source, or opens the chain; an index past the pool, or
// below 0 other than -1, ends the search as the list's end or opens no chain
// (unlinked, -1), though the record past the pool would give a source.
TEST_F(BlendedPartTest, BlendSourceSearchIndicesAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    poke16(part + lpa::PART_NO, 9);
    poke16(owner + lpa::OBJ_PARENT_INDEX, 30);
    poke16(lpa::rec(30) + object_pool::REC_KIND, 1);
    poke16(lpa::rec(30) + object_pool::REC_NEXT, u16(e.index));
    chain(399, 2, 0, 9, -1);
    pool_bounds::copy_record(399, 400);
    poke16(part + object_pool::REC_FLAGS, 0x0006);
    run_checked(kRoutine);
    EXPECT_EQ(s16(peek16(part + lpa::MULTIPART_LINK)), e.in_pool ? 399 : -1);
    TearDown();
    SetUp();
    poke16(part + lpa::PART_NO, 4);
    poke16(owner + lpa::OBJ_PARENT_INDEX, 31);
    poke16(lpa::rec(31) + object_pool::REC_KIND, 2);
    poke16(lpa::rec(31) + lpa::PART_OWNER, u16(e.index));
    chain(399, 1, 0, 0, 33);
    pool_bounds::copy_record(399, 400);
    poke16(part + object_pool::REC_FLAGS, 0x0006);
    run_checked(kRoutine);
    EXPECT_EQ(s16(peek16(part + lpa::MULTIPART_LINK)), e.in_pool ? 33 : -1);
    TearDown();
  }
}

// The owner's reference index on both sides of the pool's end, and -1: the
// pool's last record is the reference root whose chain gives the source;
// an index past the pool or below 0 names no record and nothing is found,
// although the records there are roots whose chain would give one too. Then
// the root index of a reference part, with entry 0: the pool's last record
// is the source; a root outside the pool names none, and nothing is stored.
TEST_F(BlendedPartTest, ReferenceIndexAtThePoolsEnd) {
  const auto& edges = pool_bounds::kIndexEdgesAndNone;
  for (const auto& e : edges) {
    SCOPED_TRACE(e.index);
    SetUp();
    for (s32 i : {399, -1, -2}) chain(i, 1, 0x0000, 0, 35);
    pool_bounds::copy_record(399, 400);
    chain(35, 2, 0x0000, 9, -1);
    poke16(part + lpa::PART_NO, 9);
    poke16(owner + lpa::OBJ_PARENT_INDEX, u16(e.index));
    poke16(part + object_pool::REC_FLAGS, 0x0006);
    run_checked(kRoutine);
    EXPECT_EQ(s16(peek16(part + lpa::MULTIPART_LINK)), e.in_pool ? 35 : -1);
    EXPECT_EQ(count(lpa::kTrackEval), e.in_pool ? 1 : 0);
    TearDown();

    SetUp();
    poke16(part + lpa::PART_NO, 0);
    poke16(owner + lpa::OBJ_PARENT_INDEX, 31);
    poke16(lpa::rec(31) + lpa::PART_OWNER, u16(e.index));
    poke16(part + object_pool::REC_FLAGS, 0x0006);
    run_checked(kRoutine);
    EXPECT_EQ(s16(peek16(part + lpa::MULTIPART_LINK)), e.in_pool ? 399 : -1);
    TearDown();
  }
}

// The first candidate at the list's end (-1): the walk ends there, from a
// reference root and from a reference part's root, although the record just
// below the pool is a root whose chain would give a source.
TEST_F(BlendedPartTest, FirstCandidateAtTheListsEndFindsNothing) {
  for (s16 ref : {s16(30), s16(31)}) {
    SCOPED_TRACE(ref);
    SetUp();
    chain(-1, 1, 0x0000, 0, 35);
    chain(35, 2, 0x0000, 9, -1);
    poke16(lpa::rec(30) + object_pool::REC_NEXT, u16(s16(-1)));
    poke16(part + lpa::PART_NO, 9);
    poke16(owner + lpa::OBJ_PARENT_INDEX, u16(ref));
    poke16(part + object_pool::REC_FLAGS, 0x0006);
    run_checked(kRoutine);
    EXPECT_EQ(s16(peek16(part + lpa::MULTIPART_LINK)), -1);
    EXPECT_EQ(peek16(part + object_pool::REC_FLAGS), 0x0000);
    EXPECT_TRUE(draws().empty());
    TearDown();
  }
}

// A stored blend source on both sides of the pool's end, and -1: the pool's
// last record is the source, its model drawn. Outside the pool it names
// none, as a negative index: pose mode 3 leaves the part unlinked (routine
// bits dropped, nothing drawn); pose mode 2 searches and links record 33.
// The record past the pool is a copy of the last one, so a source taken
// from it would draw that model.
TEST_F(BlendedPartTest, StoredBlendSourceAtThePoolsEnd) {
  const auto& edges = pool_bounds::kIndexEdgesAndNone;
  for (const auto& e : edges) {
    for (s16 mode : {s16(2), s16(3)}) {
      SCOPED_TRACE(testing::Message() << e.index << " mode " << mode);
      SetUp();
      linked();
      chain(399, 2, 0x0000, 4, -1);
      poke16(lpa::rec(399) + lpa::PART_MODEL, 311);
      poke16(lpa::rec(399) + lpa::PART_MODEL_ALT, 127);
      pool_bounds::copy_record(399, 400);
      poke16(part + lpa::MULTIPART_LINK, u16(e.index));
      poke16(owner + lpa::OBJ_FRAME_STATE, u16(mode));
      poke16(owner + lpa::OBJ_DRAW_SELECT, 1);
      poke16(owner + lpa::OBJ_TRACK_SELECT, 0x1000);  // no lit builder here
      poke16(part + object_pool::REC_FLAGS, 0x0006);
      run_checked(kRoutine);
      using drawn = std::vector<std::pair<u32, s32>>;
      if (e.in_pool) {
        EXPECT_EQ(s16(peek16(part + lpa::MULTIPART_LINK)), 399);
        EXPECT_EQ(draws(), (drawn{{lpa::kModelPacket, 311}}));
      } else if (mode == 2) {
        EXPECT_EQ(s16(peek16(part + lpa::MULTIPART_LINK)), 33);
        EXPECT_EQ(draws(), (drawn{{lpa::kModelPacket, 500}}));
      } else {
        EXPECT_EQ(peek16(part + object_pool::REC_FLAGS), 0x0000);
        EXPECT_TRUE(draws().empty());
      }
      TearDown();
    }
  }
}

TEST_F(BlendedPartTest, PoseModesKeepOrSearchTheLink) {
  struct tc {
    s16 mode, preset, want;
    bool rest;
  };
  const tc cases[] = {
      {2, 31, 31, false},  // a link once made stays
      {2, -1, 33, false},  // searched while unlinked
      {1, 31, 33, false},  // searched anew every call
      {3, -1, -1, false},  // no search: unlinked
      {0, 31, 31, true},   // rest pose: link kept, routine bits dropped
  };
  for (const tc& c : cases) {
    SetUp();
    poke16(part + lpa::PART_AIM_SETUP, 1);
    poke16(part + lpa::MULTIPART_LINK, u16(c.preset));
    poke16(owner + lpa::OBJ_FRAME_STATE, u16(c.mode));
    poke16(part + object_pool::REC_FLAGS, 0x0006);
    put3(part + lpa::PART_POS, 1, 2, 3);
    poke16(part + lpa::PART_REQUESTS, lpa::PARTREQ_SPAWN);
    run_checked(kRoutine);
    EXPECT_EQ(s16(peek16(part + lpa::MULTIPART_LINK)), c.want) << c.mode;
    if (c.rest) {
      EXPECT_TRUE(calls().empty());
      EXPECT_EQ(peek16(part + object_pool::REC_FLAGS), 0x0000);
      EXPECT_EQ(get3(part + lpa::PART_POS), (std::array<s32, 3>{0, 0, 0}));
      EXPECT_EQ(get_mat(part + lpa::PART_MATRIX), (mat{11, 12, 13, 14, 15, 16, 17, 18, 19}));
    }
    // A call that ends early leaves the fragment request for later.
    if (c.rest || c.want < 0) {
      EXPECT_EQ(peek16(part + lpa::PART_REQUESTS), lpa::PARTREQ_SPAWN) << c.mode;
    }
    TearDown();
  }
}

TEST_F(BlendedPartTest, TakeOverAndRelease) {
  struct tc {
    const char* name;
    s16 q, r;
    u16 want_part, want_src, want_taken;
    bool words_taken, blended;
  };
  const tc cases[] = {
      {"no take-over", 0, 0, 0x0002, 0x0104, 0x0002, false, false},
      {"take-over starts", 1, 0, 0x0006, 0x0100, 0x0004, true, true},
      {"take-over held", 1, 1, 0x0002, 0x0104, 0x0002, false, true},
      {"release", 0, 1, 0x0000, 0x0106, 0x0002, false, true},
  };
  for (const tc& c : cases) {
    SetUp();
    linked();
    poke16(owner + lpa::LINKED_TAKEOVER, u16(c.q));
    poke16(owner + lpa::LINKED_TAKEOVER_PREV, u16(c.r));
    poke16(part + object_pool::REC_FLAGS, 0x0002);
    poke16(part + lpa::LINKED_TAKEN_CONTACT, 0x0002);
    poke16(src + object_pool::REC_FLAGS, 0x0104);
    poke32(part + lpa::PART_HIT_TEST, 0x11111111);
    poke32(part + lpa::PART_HIT_DATA, 0x22222222);
    poke32(src + lpa::PART_HIT_TEST, 0x80123456);
    poke32(src + lpa::PART_HIT_DATA, 0x33333333);
    angle_mats = {kIdent, kIdent};
    run_checked(kRoutine);
    EXPECT_EQ(peek16(part + object_pool::REC_FLAGS), c.want_part) << c.name;
    EXPECT_EQ(peek16(src + object_pool::REC_FLAGS), c.want_src) << c.name;
    EXPECT_EQ(peek16(part + lpa::LINKED_TAKEN_CONTACT), c.want_taken) << c.name;
    EXPECT_EQ(peek32(part + lpa::PART_HIT_TEST), c.words_taken ? 0x80123456u : 0x11111111u) << c.name;
    EXPECT_EQ(peek32(part + lpa::PART_HIT_DATA), c.words_taken ? 0x33333333u : 0x22222222u) << c.name;
    EXPECT_EQ(count(lpa::kRotYXZ), c.blended ? 2 : 0) << c.name;
    EXPECT_EQ(count(lpa::kMatrixProduct), c.blended ? 1 : 0) << c.name;
    TearDown();
  }
}

TEST_F(BlendedPartTest, ReleaseMarkGivesTheRoutineBitsBack) {
  for (s16 prev : {1, 0}) {
    SetUp();
    linked();
    poke16(owner + object_pool::REC_FLAGS, 0x8001);
    poke16(owner + lpa::LINKED_TAKEOVER_PREV, u16(prev));
    poke16(part + object_pool::REC_FLAGS, 0x0006);
    poke16(part + lpa::LINKED_TAKEN_CONTACT, 0x0004);
    poke16(src + object_pool::REC_FLAGS, 0x0100);
    run_checked(kRoutine);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(peek16(part + object_pool::REC_FLAGS), 0x8006);
    EXPECT_EQ(peek16(src + object_pool::REC_FLAGS), prev ? 0x0104 : 0x0100);
    EXPECT_EQ(s16(peek16(part + lpa::MULTIPART_LINK)), 33);
    TearDown();
  }
}

// The give-back's blend source on both sides of the pool's end, and -1: the
// pool's last record gets the taken bits back; an index past the pool or below 0
// names no record, and nothing is written there.
TEST_F(BlendedPartTest, GiveBackSourceAtThePoolsEnd) {
  const auto& edges = pool_bounds::kIndexEdgesAndNone;
  for (const auto& e : edges) {
    SCOPED_TRACE(e.index);
    SetUp();
    linked();
    poke16(owner + object_pool::REC_FLAGS, 0x8001);
    poke16(owner + lpa::LINKED_TAKEOVER_PREV, 1);
    poke16(part + object_pool::REC_FLAGS, 0x0006);
    poke16(part + lpa::LINKED_TAKEN_CONTACT, 0x0004);
    poke16(part + lpa::MULTIPART_LINK, u16(e.index));
    for (s32 i : {399, -2}) poke16(lpa::rec(i) + object_pool::REC_FLAGS, 0x0100);
    pool_bounds::fill_past_pool();
    run_checked(kRoutine);
    EXPECT_EQ(peek16(lpa::rec(399) + object_pool::REC_FLAGS), e.index == 399 ? 0x0104 : 0x0100);
    EXPECT_EQ(peek16(lpa::rec(-2) + object_pool::REC_FLAGS), 0x0100);
    EXPECT_EQ(peek16(lpa::rec(400) + object_pool::REC_FLAGS), 0x0101);
    TearDown();
  }
}

TEST_F(BlendedPartTest, PoseWithoutBlendIsTheFramePose) {
  linked();
  const mat quarter_z{0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000};
  put_mat(owner + lpa::OBJ_WORLD_MATRIX, quarter_z);
  put3(owner + lpa::OBJ_WORLD_POS, 1000, 2000, 3000);
  poke16(owner + lpa::OBJ_PART_CONTROL, lpa::PARTC_MIRRORED);
  track_offset = {100, 20, 3};
  track_angle = {0, 0, 0};
  put3(src + lpa::PART_OFFSET, 7, 7, 7);
  run_checked(kRoutine);
  EXPECT_EQ(get3(part + lpa::PART_OFFSET), (std::array<s32, 3>{-100, 20, 3}));
  EXPECT_EQ(get3(part + lpa::PART_POS), (std::array<s32, 3>{980, 1900, 3003}));
  EXPECT_EQ(get_mat(part + lpa::PART_MATRIX), quarter_z);
  EXPECT_EQ(count(lpa::kRotYXZ), 0);
}

// Without a blend: track angles that turn all three axes, mirrored or not,
// on the owner's and the parent part's frame with no zero, one or mirrored
// element (different from each other) and a scale that is no power of two:
// every term of the frame pose.
TEST_F(BlendedPartTest, PoseWithoutBlendTurnedOnEveryAxisOnEitherFrame) {
  const fixture::part_pose_layout L = {part,
                                       owner,
                                       parent,
                                       0x802C0748u,
                                       lpa::PART_PARENT,
                                       kOwnerIx,
                                       lpa::OBJ_PART_CONTROL,
                                       lpa::OBJ_WORLD_POS,
                                       lpa::OBJ_WORLD_MATRIX,
                                       lpa::PART_POS,
                                       lpa::PART_MATRIX,
                                       lpa::kSineTable,
                                       lpa::PART_POS,
                                       lpa::PART_MATRIX};
  const auto start = [this] {
    SetUp();
    linked();
    hang_from_parent();
    put3(owner + lpa::OBJ_WORLD_POS, 40009, -12011, 7001);
    put3(parent + lpa::PART_POS, -3011, 25013, -9001);
    track_offset = fixture::kTrackOffset;
    track_angle = {fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]};
  };
  const auto run = [this] {
    run_checked(kRoutine);
    return true;
  };
  fixture::check_part_pose(L, start, run, [this] { TearDown(); });
}

TEST_F(BlendedPartTest, BlendedPose) {
  const mat quarter_z{0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000};
  const mat half_z{-0x4000, 0, 0, 0, -0x4000, 0, 0, 0, 0x4000};
  struct tc {
    const char* name;
    float weight;
    mat s;
    std::array<s32, 3> want_offset;
    mat want_b;
  };
  const tc cases[] = {
      {"a quarter of the part", 0.25f, quarter_z, {700, 200, 200}, {5181, 15543, 0, -15543, 5181, 0, 0, 0, 0x4000}},
      {"above the bound: the part alone", 2.0f, quarter_z, {0, 1600, -1200}, kIdent},
      {"below 0: the source alone", -1.0f, quarter_z, {1200, -800, 1200}, quarter_z},
      {"second rows cancel: the source", 0.5f, half_z, {600, 400, 0}, half_z},
  };
  for (const tc& c : cases) {
    SetUp();
    linked();
    poke16(owner + lpa::LINKED_TAKEOVER, 1);
    poke16(owner + lpa::LINKED_TAKEOVER_PREV, 1);
    pokef(owner + lpa::MULTIPART_WEIGHT, c.weight);
    track_offset = {400, 800, -400};
    track_angle = {0x0100, s16(0xFF00), 0x0300};
    put3(src + lpa::PART_OFFSET, 800, 0, 400);
    for (u32 i = 0; i < 3; ++i) poke16(src + lpa::PART_ANGLES + 2 * i, u16(0x1000 * (i + 1)));
    angle_mats = {kIdent, c.s};
    mat seen{};
    stub(lpa::kMatrixProduct, [&](u32) { seen = get_mat(g::r(g::A1)); });
    run_checked(kRoutine);
    EXPECT_EQ(get3(part + lpa::PART_OFFSET), c.want_offset) << c.name;
    EXPECT_EQ(get3(part + lpa::PART_POS), c.want_offset) << c.name;
    ASSERT_EQ(count(lpa::kRotYXZ), 2);
    const auto o = calls_of(lpa::kRotYXZ)[0], s = calls_of(lpa::kRotYXZ)[1];
    EXPECT_EQ((std::array<u32, 4>{o.a[0], o.a[1], o.a[2], o.a[3]}),
              (std::array<u32, 4>{0x100u, 0xFFFFFF00u, 0x300u, kFrameSp + 24}));
    EXPECT_EQ((std::array<u32, 4>{s.a[0], s.a[1], s.a[2], s.a[3]}),
              (std::array<u32, 4>{0x1000u, 0x2000u, 0x3000u, kFrameSp + 48}));
    const auto mm = calls_of(lpa::kMatrixProduct)[0];
    EXPECT_EQ((std::array<u32, 3>{mm.a[0], mm.a[1], mm.a[2]}),
              (std::array<u32, 3>{owner + lpa::OBJ_WORLD_MATRIX, kFrameSp + 72, part + lpa::PART_MATRIX}));
    EXPECT_EQ(seen, c.want_b) << c.name;
    TearDown();
  }
}

// The blend with literals that are none 1 or 16384 and differ from each
// other (the offset's whole, the weight's bound, the orientation's whole, the
// two row lengths), and matrices O and S with no 0, no 1 and no symmetric
// pair, different in every element: the offset mixes with the raw weight,
// the orientation with the clamped one. B follows the mix, the two scaled
// rows and the integer first row in their described order.
TEST_F(BlendedPartTest, BlendedPoseWithDistinctLiterals) {
  const float whole = 1.25f, bound = 0.8125f, mix_whole = 1.125f, row1_len = 15013.0f, row2_len = 14009.0f;
  const fixture::q14_matrix& o = fixture::kFrameA;
  const fixture::q14_matrix& s = fixture::kFrameB;
  constexpr std::array<s32, 3> kOwn = {4003, 8009, -4001}, kSrc = {8011, -3001, 4007};
  for (float weight : {0.375f, 0.9f}) {
    SetUp();
    linked();
    pokef(0x802C0744u, whole);
    pokef(0x802C074Cu, bound);
    pokef(0x802C0750u, mix_whole);
    pokef(0x802C0754u, row1_len);
    pokef(0x802C0758u, row2_len);
    poke16(owner + lpa::LINKED_TAKEOVER, 1);
    poke16(owner + lpa::LINKED_TAKEOVER_PREV, 1);
    pokef(owner + lpa::MULTIPART_WEIGHT, weight);
    track_offset = kOwn;
    put3(src + lpa::PART_OFFSET, kSrc[0], kSrc[1], kSrc[2]);
    angle_mats = {o, s};
    mat seen{};
    stub(lpa::kMatrixProduct, [&](u32) { seen = get_mat(g::r(g::A1)); });
    run_checked(kRoutine);
    // The offset: t x own + (whole - t) x source, t unclamped.
    const float u_off = whole - weight;
    std::array<s32, 3> offset{};
    for (size_t i = 0; i < 3; ++i) offset[i] = s32((weight * float(kOwn[i])) + (u_off * float(kSrc[i])));
    EXPECT_EQ(get3(part + lpa::PART_OFFSET), offset) << weight;
    // The orientation: w clamped to the bound, the first two rows mixed.
    const float w = weight > bound ? bound : weight, u = mix_whole - w;
    float b[6];
    for (size_t k = 0; k < 6; ++k) b[k] = (u * float(s[k])) + (w * float(o[k]));
    const float k1 = row1_len / std::sqrt(((b[3] * b[3]) + (b[4] * b[4])) + (b[5] * b[5]));
    const float cx = (b[1] * b[5]) - (b[4] * b[2]), cy = (b[2] * b[3]) - (b[5] * b[0]),
                cz = (b[0] * b[4]) - (b[3] * b[1]);
    const float k2 = row2_len / std::sqrt(((cx * cx) + (cy * cy)) + (cz * cz));
    const s32 r1[3] = {s16(s32(b[3] * k1)), s16(s32(b[4] * k1)), s16(s32(b[5] * k1))};
    const s32 r2[3] = {s16(s32(cx * k2)), s16(s32(cy * k2)), s16(s32(cz * k2))};
    const mat want = {s16((r1[1] * r2[2] - r1[2] * r2[1]) >> 14),
                      s16((r2[0] * r1[2] - r1[0] * r2[2]) >> 14),
                      s16((r1[0] * r2[1] - r1[1] * r2[0]) >> 14),
                      s16(r1[0]),
                      s16(r1[1]),
                      s16(r1[2]),
                      s16(r2[0]),
                      s16(r2[1]),
                      s16(r2[2])};
    EXPECT_EQ(seen, want) << weight;
    TearDown();
  }
}

TEST_F(BlendedPartTest, DrawsTheBlendSourcesModel) {
  struct tc {
    s16 mode, model, alt;
    u16 part_flags;
    u32 builder;
    s32 drawn;
  };
  const tc cases[] = {
      {-1, 400, 500, 0, 0, 0},
      {1, 127, 200, 0, 0, 0},
      {1, 300, 127, 0, lpa::kModelPacket, 300},
      {1, 300, 128, 0, lpa::kModelPacket, 128},
      {0, 300, 128, 0x0200, lpa::kModelPacketAlt, 300},
  };
  for (const tc& c : cases) {
    SetUp();
    linked();
    poke16(owner + lpa::OBJ_DRAW_SELECT, u16(c.mode));
    poke16(owner + lpa::OBJ_DRAW_FLAGS, c.part_flags);
    poke16(owner + lpa::OBJ_TRACK_SELECT, 0x1000);  // no lit builder here
    poke16(src + lpa::PART_MODEL, u16(c.model));
    poke16(src + lpa::PART_MODEL_ALT, u16(c.alt));
    run_checked(kRoutine);
    if (c.builder == 0) {
      EXPECT_TRUE(draws().empty()) << c.model;
    } else {
      EXPECT_EQ(draws(), (std::vector<std::pair<u32, s32>>{{c.builder, c.drawn}})) << c.model;
      EXPECT_EQ(calls_of(c.builder)[0].a[1], part + lpa::PART_POS);
    }
    TearDown();
  }
}

TEST_F(BlendedPartTest, FragmentThrownOnRequest) {
  constexpr s32 kFrag = 50;
  struct tc {
    const char* name;
    s16 a, b;
    u32 a_flags, a_handler;
    s16 b_kind;
    u32 want_handler;
    s16 want_anchor;
    std::array<s32, 3> want_offset;  // unused when free
  };
  const std::array<s32, 3> none{};
  const u32 attached = lpa::kAttachedPiece, free_ = lpa::kFreePiece, dflt = lpa::kDefaultHandler;
  const tc cases[] = {
      {"no reference", -1, -1, 0, 0x80201234u, 2, free_, -1, none},
      {"the reference root", 30, -1, 0, 0x80201234u, 2, attached, 30, {0x12345 - 10, 0x21 - 20, 0x3FF - 30}},
      {"both the same", 30, 30, 0, 0x80201234u, 2, attached, 30, {0x12345 - 10, 0x21 - 20, 0x3FF - 30}},
      {"root still on the default handler", 30, -1, 0, dflt, 2, free_, -1, none},
      {"root lets go", 30, -1, lpa::OBJF_REMOVE, 0x80201234u, 2, free_, -1, none},
      {"the second reference", 30, 33, 0, dflt, 2, attached, 33, {0x12345 - 100, 0x21 - 200, 0x3FF - 300}},
      {"second, the first lets go", 30, 33, lpa::OBJF_REMOVE, 0x80201234u, 2, free_, -1, none},
      {"second of another kind", 30, 33, 0, 0x80201234u, 1, free_, -1, none},
  };
  for (const tc& c : cases) {
    SetUp();
    linked();
    stub_ret(object_pool::kAlloc, kFrag);
    std::vector<float> args;
    stub(lpa::kCos, [&](u32) {
      args.push_back(g::f(12).host());
      g::f(0, g::fs::of_bits(0x3F000000u));  // 0.5
    });
    stub(lpa::kFloatSine, [&](u32) {
      args.push_back(g::f(12).host());
      g::f(0, g::fs::of_bits(0x3E800000u));  // 0.25
    });
    poke16(part + lpa::PART_REQUESTS, 0x0003);
    poke32(part + lpa::PART_SPAWN_MODEL, 0xABCD1234u);
    poke32(owner + lpa::PART_POS, 0x12345678u);  // the parent (the owner) word +128
    track_offset = {0x12345, 0x21, 0x3FF};       // the world position, from the origin
    poke16(owner + lpa::OBJ_WORLD_ANGLE_Y, 100);
    poke16(owner + lpa::OBJ_DRAW_FLAGS, 0x0020);
    poke32(owner + lpa::OBJ_ALT_HEIGHT, u32(-77));
    poke16(owner + lpa::OBJ_PARENT_INDEX, u16(c.a));
    poke16(owner + lpa::OBJ_PARENT_PART, u16(c.b));
    const u32 ra = lpa::rec(30);
    poke32(ra + object_pool::REC_HANDLER, c.a_handler);
    poke32(ra + lpa::OBJ_STATE_FLAGS, c.a_flags);
    put3(ra + lpa::OBJ_WORLD_POS, 10, 20, 30);
    poke16(src + object_pool::REC_KIND, u16(c.b_kind));
    put3(src + lpa::PART_POS, 100, 200, 300);
    // The fragment's record as the pool hands it out: the last object's
    // leftovers in every field but the links. Every field the request
    // stores is named, zeros included; every other byte (the offset of a
    // free fragment among them) keeps its leftover.
    fixture::stale_record(kFrag);
    fixture::record_image want(kFrag);
    run_checked(kRoutine);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(peek16(part + lpa::PART_REQUESTS), 0x0001);
    // The rest does not depend on the anchor (speed r = 129, h = 50).
    piece_image::free_piece(
        want,
        {free_, kFrag, 0x1234, -77, {0x12345, 0x21, 0x3FF}, {0xC000, 0, 0x678 + 2432}, {-64, 767, 32}, {581, 251, 0}});
    if (c.want_anchor >= 0) piece_image::anchored(want, c.want_anchor, c.want_handler, c.want_offset);
    want.check();
    EXPECT_EQ(args, (std::vector<float>{50.0f, 50.0f}));
    TearDown();
  }
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record is filled in; an answer past the pool, or below 0 other than -1, is
// a full pool and nothing is written there.
TEST_F(BlendedPartTest, FragmentIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    linked();
    poke16(owner + lpa::OBJ_DRAW_SELECT, u16(s16(-1)));
    poke16(part + lpa::PART_REQUESTS, lpa::PARTREQ_SPAWN);
    stub_ret(object_pool::kAlloc, u32(s32(e.index)));
    pool_bounds::mark_allocation_edges();
    run_checked(kRoutine);
    EXPECT_EQ(peek16(part + lpa::PART_REQUESTS), 0);
    pool_bounds::expect_allocation_edges(e);
    TearDown();
  }
}

// The fragment's anchor candidates on both sides of the pool's end, and -1.
// The first: the pool's last record, a live root, is the anchor; an index past
// the pool or below 0 names none and the fragment is free. The second, with
// the reference root 30 first: the pool's last record, a part, is the
// anchor; outside the pool it names none, and the reference root itself is
// the anchor. The record past the pool is a copy of the last one, so an
// anchor taken from it would be attached there.
TEST_F(BlendedPartTest, FragmentAnchorAtThePoolsEnd) {
  constexpr s32 kFrag = 50;
  const auto& edges = pool_bounds::kIndexEdgesAndNone;
  for (const auto& e : edges) {
    for (bool second : {false, true}) {
      SCOPED_TRACE(testing::Message() << e.index << (second ? " second" : " first"));
      SetUp();
      linked();
      stub_ret(object_pool::kAlloc, kFrag);
      poke16(part + lpa::PART_REQUESTS, lpa::PARTREQ_SPAWN);
      const u32 last = lpa::rec(399);
      poke16(last + object_pool::REC_KIND, second ? 2 : 1);
      poke32(last + object_pool::REC_HANDLER, 0x80201234u);
      poke32(last + lpa::OBJ_STATE_FLAGS, 0);
      poke32(lpa::rec(30) + object_pool::REC_HANDLER, 0x80201234u);
      poke32(lpa::rec(30) + lpa::OBJ_STATE_FLAGS, 0);
      pool_bounds::copy_record(399, 400);
      poke16(owner + lpa::OBJ_PARENT_INDEX, u16(second ? s16(30) : e.index));
      poke16(owner + lpa::OBJ_PARENT_PART, u16(second ? e.index : s16(-1)));
      run_checked(kRoutine);
      const u32 frag = lpa::rec(kFrag);
      const s16 want = e.in_pool ? 399 : second ? 30 : -1;
      EXPECT_EQ(s16(peek16(frag + lpa::PIECE_ANCHOR)), want);
      EXPECT_EQ(peek32(frag + object_pool::REC_HANDLER), want >= 0 ? lpa::kAttachedPiece : lpa::kFreePiece);
      TearDown();
    }
  }
}

TEST_F(BlendedPartTest, FullPoolLosesTheRequest) {
  linked();
  poke16(owner + lpa::OBJ_DRAW_SELECT, u16(s16(-1)));  // nothing drawn; the request is still served
  poke16(part + lpa::PART_REQUESTS, lpa::PARTREQ_SPAWN);
  run_checked(kRoutine);
  EXPECT_EQ(peek16(part + lpa::PART_REQUESTS), 0);
  EXPECT_EQ(count(object_pool::kAlloc), 1);
  EXPECT_EQ(count(lpa::kCos), 0);
  EXPECT_TRUE(draws().empty());
}

}  // namespace
