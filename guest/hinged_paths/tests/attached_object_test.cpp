// The attached object handler: gates and animation state, the pose alone,
// in a parent's or a part record's frame, letting go, the world angles and
// the draw.
#include <gtest/gtest.h>

#include "guest/hinged_paths/tests/hinged_test.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/world_angles.h"

using namespace hinged_paths;

namespace {

// Runs one handler routine on a record written into guest memory, then checks the record and the
// calls that went out. A test lays out the record, its carrier (a parent or a part record) and the
// arctangent answers, calls go(), and reads back the pose, the links and the logged calls. The
// carrier chosen decides which matrix, position and block of constants must have been used, so
// many tests run once for the parent and once for the part. Tests with several cases rebuild the
// fixture for each, as memory and logs would otherwise carry over.
constexpr u32 kHandler = 0x8006C90Cu;
// Each block starts with the position scale; angle constants follow at +4, +16, +28 and +40. The
// blocks lie 0x34 = 52 bytes apart: one word of scale and four groups of 12 bytes.
constexpr u32 kParentLits = 0x802C0A80u, kPartLits = 0x802C0AB4u;

class AttachedObjectTest : public HingedTest {
 protected:
  // Three different records, so that a handler reading the wrong one finds other data.
  static constexpr s32 kSelf = 3, kParent = 7, kPart = 9;
  // Computed when the fixture is constructed, before SetUp has run.
  const u32 s = record(kSelf);
  // The base state is an object without a carrier (0xFFFF reads as -1) whose model number, 200, is
  // high enough to be drawn. Tests change only what they are about.
  void SetUp() override {
    HingedTest::SetUp();
    constants(kParentLits, 4);
    constants(kPartLits, 4);
    poke16(s + OBJ_PARENT_INDEX, 0xFFFFu);
    poke16(s + OBJ_PARENT_PART, 0xFFFFu);
    poke16(s + OBJ_MODEL, 200);
    poke32(s + REC_DESCRIPTOR, 1);
  }
  // The record's address goes in A0, the handler's argument. Callers assert the result, so that a
  // failed run ends the test before stale memory is compared.
  bool go() {
    g::r(g::A0, s);
    return run(kHandler);
  }
};

TEST_F(AttachedObjectTest, GatesAndAnimationState) {
  struct gate_case {
    const char* name;
    s16 pause, skip;
    u32 state, table;
    s16 anim;
    u16 frame;
    bool updated, drawn;
    u32 state_after;
    u16 flags_after;
    s16 skip_after, anim_after;
    u16 frame_after;
  };
  // RUN is in no starting state below but in every expected one, so the handler must set it even
  // when paused or finished.
  const u32 RUN = OBJF_LINK_WORD, F = OBJF_ONE_FRAME, ST = OBJF_START_ACTION, FIN = OBJF_REMOVE, H = HINGED_HOLD;
  // Pause and finish leave the skip count at 2, while a skipped frame clears 3 to 0; all three
  // keep the one-frame flag and draw nothing. A table of 0xFFFFFFFF leaves the request pending and
  // the object undrawn, though the update ran. A request taken moves the state from 0 to 1 and the
  // frame from 9 to 0, unless the hold flag keeps it at 9. When running, frame 0xFFFF steps to 0
  // and state 1 becomes 2.
  const gate_case cases[] = {
      {"paused", 1, 2, F, 5, 0, 9, false, false, F | RUN, 1, 2, 0, 9},
      {"finished", 0, 2, FIN | F, 5, 0, 9, false, false, FIN | F | RUN, 0x8001, 2, 0, 9},
      {"skipped", 0, 3, F, 5, 0, 9, false, false, F | RUN, 1, 0, 0, 9},
      {"request held back", 0, 0, ST | F, 0xFFFFFFFF, 0, 9, true, false, ST | RUN, 1, 0, 0, 9},
      {"request taken", 0, 0, ST | F, 5, 0, 9, true, true, RUN, 1, 0, 1, 0},
      {"request, counter held", 0, 0, H | ST | F, 5, 0, 9, true, true, H | RUN, 1, 0, 1, 9},
      {"running", 0, 0, F, 5, 1, 0xFFFF, true, true, RUN, 1, 0, 2, 0},
      {"idle", 0, 0, F, 5, 0, 9, true, true, RUN, 1, 0, 0, 9},
  };
  for (const auto& c : cases) {
    // gtest has already called SetUp once and will call TearDown once more after the body, so both
    // must bear being repeated. If an assertion leaves the loop early, that last TearDown cleans
    // up the case.
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    poke16(s + OBJ_SKIP_UPDATE, u16(c.skip));
    poke32(s + OBJ_STATE_FLAGS, c.state);
    poke32(s + HINGED_TABLE, c.table);
    poke16(s + OBJ_FRAME_STATE, u16(c.anim));
    poke16(s + OBJ_TRACK_FRAME, c.frame);
    // Starting from 1 shows that the finished case adds its bit to the flags (0x8001) and does not
    // overwrite them.
    poke16(s + REC_FLAGS, 1);
    // S3 is a register the callee must preserve. With the stack pointer's check below, it shows
    // that the handler gives back its frame on each way out.
    g::r(g::S3, 0x33333333u);
    ASSERT_TRUE(go()) << c.name;
    EXPECT_EQ(count(kObjectUpdate), c.updated ? 1 : 0) << c.name;
    EXPECT_EQ(count(kModelPacket), c.drawn ? 1 : 0) << c.name;
    EXPECT_EQ(peek32(s + OBJ_STATE_FLAGS), c.state_after) << c.name;
    EXPECT_EQ(peek16(s + REC_FLAGS), c.flags_after) << c.name;
    EXPECT_EQ(s16(peek16(s + OBJ_SKIP_UPDATE)), c.skip_after) << c.name;
    EXPECT_EQ(s16(peek16(s + OBJ_FRAME_STATE)), c.anim_after) << c.name;
    EXPECT_EQ(peek16(s + OBJ_TRACK_FRAME), c.frame_after) << c.name;
    EXPECT_EQ(g::r(g::S3), 0x33333333u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// Without a carrier the angles are copied as they are, with no arctangent. The world matrix holds
// 1 to 9, which is no rotation, so its survival shows that this path doesn't write it.
TEST_F(AttachedObjectTest, AloneTheLocalPoseIsTheWorldPose) {
  put(s + OBJ_LOCAL_POS, {1, -2, 3});
  put_angles(s + OBJ_LOCAL_ANGLES, {0x10, 0x8000, 0xFFFF});
  write(s + OBJ_WORLD_MATRIX, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  ASSERT_TRUE(go());
  EXPECT_EQ(get(s + OBJ_WORLD_POS), (vec{1, -2, 3}));
  EXPECT_EQ(get_angles(s + OBJ_WORLD_ANGLES), (angles{0x10, 0x8000, 0xFFFF}));
  EXPECT_EQ(read(s + OBJ_WORLD_MATRIX), (matrix{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(atans.empty());
  const auto& d = calls_of(kModelPacket);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].a[0], 200u);
  EXPECT_EQ(d[0].a[1], s + OBJ_WORLD_POS);
  EXPECT_EQ(d[0].a[2], s + OBJ_WORLD_MATRIX);
}

TEST_F(AttachedObjectTest, ModelsBelow128AreNotDrawn) {
  // -1 is stored as 0xFFFF: an unsigned comparison would take it for 65535 and draw it. 128 is the
  // lowest number drawn.
  for (s16 m : {s16(127), s16(-1), s16(128)}) {
    SetUp();
    poke16(s + OBJ_MODEL, u16(m));
    ASSERT_TRUE(go());
    EXPECT_EQ(count(kModelPacket), m >= 128 ? 1 : 0) << m;
    TearDown();
  }
}

TEST_F(AttachedObjectTest, FollowsTheParentOrThePartRecord) {
  // A quarter turn with 16384 as one. The local position is a row multiplied by the matrix: (10,
  // 20, 30) becomes (-30, 20, 10), and adding the carrier's position gives (970, 2020, 3010). With
  // rows and columns swapped it would be (1030, 2020, 2990).
  const matrix turn = {0, 0, 16384, 0, 16384, 0, -16384, 0, 0};
  for (bool part : {false, true}) {
    SetUp();
    const u32 frame = record(part ? kPart : kParent);
    poke16(s + OBJ_PARENT_INDEX, kParent);
    // A part index equal to the parent's means no separate part, so the parent's own frame is
    // used.
    poke16(s + OBJ_PARENT_PART, part ? u16(kPart) : u16(kParent));
    poke16(record(kPart) + REC_KIND, 2);
    write(frame + (part ? PART_MATRIX : OBJ_WORLD_MATRIX), turn);
    put(frame + (part ? PART_POS : OBJ_WORLD_POS), {1000, 2000, 3000});
    put(s + OBJ_LOCAL_POS, {10, 20, 30});
    write(s + OBJ_LOCAL_MATRIX, kIdentity);
    // The one answer needed here; its conversion doubles it to 2468, the second world angle.
    atan_results = {1234.0f};
    ASSERT_TRUE(go());
    EXPECT_EQ(get(s + OBJ_WORLD_POS), (vec{970, 2020, 3010}));
    const auto& p = calls_of(kMatrixProduct);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].a[0], frame + (part ? PART_MATRIX : OBJ_WORLD_MATRIX));
    EXPECT_EQ(p[0].a[1], s + OBJ_LOCAL_MATRIX);
    EXPECT_EQ(read(s + OBJ_WORLD_MATRIX), turn);
    ASSERT_EQ(atans.size(), 1u);
    // The first argument is the negated third element of the world matrix's first row.
    EXPECT_EQ(atans[0].y, -16384.0f);
    EXPECT_EQ(get_angles(s + OBJ_WORLD_ANGLES), (angles{0, 2468, 0}));
    EXPECT_EQ(count(kModelPacket), 1);
    TearDown();
  }
}

// A finished parent breaks the link even when the part is good, and a wrong part breaks it even
// when the parent lives: there is no falling back to the parent.
TEST_F(AttachedObjectTest, LetsGoOfAFinishedParentOrAWrongPart) {
  struct let_go_case {
    const char* name;
    s16 part;
    bool finished;
    s16 kind;
  };
  for (const let_go_case c : {let_go_case{"finished parent", -1, true, 2},
                              {"part of kind 1", kPart, false, 1},
                              {"finished parent, good part", kPart, true, 2}}) {
    SetUp();
    poke16(s + OBJ_PARENT_INDEX, kParent);
    poke16(s + OBJ_PARENT_PART, u16(c.part));
    poke32(record(kParent) + OBJ_STATE_FLAGS, c.finished ? OBJF_REMOVE : 0u);
    poke16(record(kPart) + REC_KIND, u16(c.kind));
    // On letting go the world pose becomes the local one, so the object stays where it was and is
    // still drawn in that frame.
    put(s + OBJ_WORLD_POS, {100, 200, 300});
    put_angles(s + OBJ_WORLD_ANGLES, {1, 2, 3});
    ASSERT_TRUE(go()) << c.name;
    EXPECT_EQ(s16(peek16(s + OBJ_PARENT_INDEX)), -1);
    EXPECT_EQ(s16(peek16(s + OBJ_PARENT_PART)), -1);
    EXPECT_EQ(get(s + OBJ_LOCAL_POS), (vec{100, 200, 300}));
    EXPECT_EQ(get_angles(s + OBJ_LOCAL_ANGLES), (angles{1, 2, 3}));
    EXPECT_EQ(count(kMatrixProduct), 0);
    EXPECT_EQ(count(kModelPacket), 1);
    TearDown();
  }
}

// The parent and part indices on both sides of the pool's end: the pool's
// last record carries the object, as parent or as its part; an index past
// the pool, or below 0 other than -1, is none: no parent leaves the object
// alone (its local pose its world pose), no part leaves it on its parent. The
// bytes past the pool would carry it too.
TEST_F(AttachedObjectTest, CarrierIndicesAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    for (bool as_part : {false, true}) {
      SetUp();
      // Must precede the copy: record 399 needs kind 2 as well, or the handler would let go of it
      // as a wrong part.
      poke16(record(kPart) + REC_KIND, 2);
      pool_bounds::copy_record(as_part ? kPart : kParent, 399);
      pool_bounds::fill_past_pool();
      poke16(s + OBJ_PARENT_INDEX, as_part ? u16(kParent) : u16(edge.index));
      // When the edge index is the parent's, the part gets the same value, so the parent's own
      // frame is expected.
      poke16(s + OBJ_PARENT_PART, u16(edge.index));
      put(s + OBJ_LOCAL_POS, {10, 20, 30});
      // Differs from the local position, so the check for (10, 20, 30) proves that the handler
      // wrote it.
      put(s + OBJ_WORLD_POS, {-1, -2, -3});
      atan_results = {1234.0f};
      ASSERT_TRUE(go()) << edge.index;
      // 0 stands for no carrier, in which case no matrix product may be asked for.
      u32 frame = 0;
      if (as_part)
        frame = edge.in_pool ? record(399) + PART_MATRIX : record(kParent) + OBJ_WORLD_MATRIX;
      else if (edge.in_pool)
        frame = record(399) + OBJ_WORLD_MATRIX;
      const auto& p = calls_of(kMatrixProduct);
      ASSERT_EQ(p.size(), frame ? 1u : 0u) << edge.index << " " << as_part;
      if (frame) {
        EXPECT_EQ(p[0].a[0], frame) << edge.index << " " << as_part;
      } else {
        EXPECT_EQ(get(s + OBJ_WORLD_POS), (vec{10, 20, 30})) << edge.index;
      }
      // An index outside the pool is passed over but left in place, unlike a broken link, which is
      // set to -1.
      EXPECT_EQ(s16(peek16(s + OBJ_PARENT_PART)), edge.index);
      TearDown();
    }
  }
}

// The local matrix is the identity, so each case's matrix is also the world matrix.
TEST_F(AttachedObjectTest, WorldAnglesOfTheWorldMatrix) {
  struct angle_case {
    const char* name;
    matrix w;
    std::vector<float> results;
    std::vector<atan_call> expect;
    angles want;
  };
  // With the last row's middle element at 16384 or -16384, the first angle is fixed at 0x4000 or
  // 0xC000, the third is 0, and one arctangent gives the second. Upside down takes three: answers
  // 1, 2, 3 double to 2, 4, 6 and go to the second, first and third angle, hence {4, 2, 6}. The
  // answer 60000 gives 20000, so large answers are not merely doubled.
  const angle_case cases[] = {
      {"row 2 up", {0, -16384, 0, 16384, 0, 0, 0, 16384, 0}, {30000}, {{0, 0}}, {0x4000, 60000, 0}},
      {"row 2 down", {3, 0, 5, 0, 0, 16384, 0, -16384, 0}, {60000}, {{-5, 3}}, {0xC000, 20000, 0}},
      {"level", kIdentity, {100}, {{0, 16384}}, {0, 200, 0}},
      {"upside down",
       {16384, 0, 0, 0, -16384, 0, 0, 0, -16384},
       {1, 2, 3},
       {{0, -16384}, {0, 16384}, {0, -16384}},
       {4, 2, 6}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(s + OBJ_PARENT_INDEX, kParent);
    write(record(kParent) + OBJ_WORLD_MATRIX, c.w);
    write(s + OBJ_LOCAL_MATRIX, kIdentity);
    atan_results.assign(c.results.begin(), c.results.end());
    ASSERT_TRUE(go()) << c.name;
    ASSERT_EQ(atans.size(), c.expect.size()) << c.name;
    for (size_t i = 0; i < atans.size(); ++i) {
      EXPECT_EQ(atans[i].y, c.expect[i].y) << c.name;
      EXPECT_EQ(atans[i].x, c.expect[i].x) << c.name;
    }
    EXPECT_EQ(get_angles(s + OBJ_WORLD_ANGLES), c.want) << c.name;
    TearDown();
  }
}

// Following the parent or the part record with a local and a frame matrix
// that have no zero, one or mirrored element, the two paths' triples all
// different (a path that read the other's, or one triple for another,
// stores other angles), arctangents that answer each call differently, and
// world matrices on the full, the level and the upright path: every step of
// the world angles.
TEST_F(AttachedObjectTest, EveryTermAndEveryTripleOfBothPaths) {
  const auto& parent_set = fixture::kAngleSetA;
  const auto& part_set = fixture::kAngleSetB;
  // A local and a frame matrix whose product is full; and worlds forced
  // through the level and the upright path by a local identity (the frame
  // matrix is then the world matrix).
  struct world_case {
    const char* name;
    matrix local, frame;
  };
  const world_case worlds[] = {
      {"full", fixture::kFrameA, fixture::kFrameB},
      {"level", kIdentity, fixture::kLevelFrame},
      {"upright", kIdentity, fixture::kUprightFrame},
  };
  const std::vector<float>& answers = fixture::kAtanAnswers;
  for (bool part : {false, true}) {
    for (const auto& w : worlds) {
      SetUp();
      // Both blocks are filled in each case, so reading the wrong one yields wrong angles and not
      // blank constants.
      fixture::put_consts(kParentLits + 4, kParentLits + 16, kParentLits + 28, kParentLits + 40, parent_set);
      fixture::put_consts(kPartLits + 4, kPartLits + 16, kPartLits + 28, kPartLits + 40, part_set);
      const matrix frame_m = w.frame;
      const u32 frame = record(part ? kPart : kParent);
      poke16(s + OBJ_PARENT_INDEX, kParent);
      poke16(s + OBJ_PARENT_PART, part ? u16(kPart) : u16(kParent));
      poke16(record(kPart) + REC_KIND, 2);
      write(frame + (part ? PART_MATRIX : OBJ_WORLD_MATRIX), frame_m);
      write(s + OBJ_LOCAL_MATRIX, w.local);
      atan_results.assign(answers.begin(), answers.end());
      ASSERT_TRUE(go()) << w.name;
      const matrix world = read(s + OBJ_WORLD_MATRIX);
      EXPECT_EQ(world, product(w.local, frame_m)) << w.name;
      // The expected angles are worked out from the matrix the handler stored, which the check
      // before has matched to the product. The arguments of the arctangents are compared too, so a
      // wrong term shows even where the angles would agree.
      const auto want = fixture::world_angles(world, answers, part ? part_set : parent_set);
      EXPECT_EQ(fixture::asked(atans), want.asked) << part << " " << w.name;
      EXPECT_EQ(get_angles(s + OBJ_WORLD_ANGLES), want.angles) << part << " " << w.name;
      TearDown();
    }
  }
}

// Each path places the local position through its own scale (none a power
// of two) on a full frame, the other carrier's frame a decoy.
TEST_F(AttachedObjectTest, EachPathPlacesThroughItsOwnScale) {
  for (bool part : {false, true}) {
    SetUp();
    // An element of 16384 counts as 0.75 at this scale and as 1.25 at the part's, so the two paths
    // place the same offset differently.
    pokef(kParentLits, 3.0f / 65536.0f);
    pokef(kPartLits, 5.0f / 65536.0f);
    poke16(s + OBJ_PARENT_INDEX, kParent);
    poke16(s + OBJ_PARENT_PART, part ? u16(kPart) : u16(kParent));
    poke16(record(kPart) + REC_KIND, 2);
    // The carrier in use comes first and the decoy second; the expected position below is built
    // from the first one's frame.
    if (part)
      fixture::put_holders(record(kPart) + PART_MATRIX, record(kPart) + PART_POS, record(kParent) + OBJ_WORLD_MATRIX,
                           record(kParent) + OBJ_WORLD_POS);
    else
      fixture::put_holders(record(kParent) + OBJ_WORLD_MATRIX, record(kParent) + OBJ_WORLD_POS,
                           record(kPart) + PART_MATRIX, record(kPart) + PART_POS);
    put(s + OBJ_LOCAL_POS, {fixture::kTrackOffset[0], fixture::kTrackOffset[1], fixture::kTrackOffset[2]});
    ASSERT_TRUE(go()) << part;
    const auto want = fixture::part_position(fixture::kTrackOffset, fixture::kFrameA, fixture::kFramePos,
                                             part ? 5.0f / 65536.0f : 3.0f / 65536.0f);
    EXPECT_EQ(get(s + OBJ_WORLD_POS), (vec{want[0], want[1], want[2]})) << part;
    EXPECT_EQ(calls_of(kMatrixProduct).at(0).a[0],
              part ? record(kPart) + PART_MATRIX : record(kParent) + OBJ_WORLD_MATRIX);
    TearDown();
  }
}

}  // namespace
