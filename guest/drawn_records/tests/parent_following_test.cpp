// The followers: the carried position (offset times the parent's matrix
// scaled by the element scale, plus the parent's position), the detach on
// every condition, the second follower's extra signal, and the parent
// watch's hand-over, wait and release.
#include "guest/drawn_records/tests/drawn_test.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/pool_bounds.h"

using namespace drawn_test;

namespace {
class ParentFollowingTest : public DrawnTest {
 protected:
  void SetUp() override {
    DrawnTest::SetUp();
    stub(kSequenceDraw);
    pokef(kFollowerScale, 1.0f / 16384);
    pokef(kFollower2Scale, 1.0f / 16384);
    poke32(kRec + REC_HANDLER, kFollower);
    set3(kRec + SEQ_OFFSET, {10, -20, 30});
    set3(kRec + SEQ_POS, {-1, -2, -3});
  }
  // The parent's frame: kind 1 at +584/+204, kind 2 at +188/+128 (the
  // kind-1 position word +204 overlaps the kind-2 matrix).
  void frames(s16 kind, mat9 m, vec3 p) {
    put_matrix(kPar + (kind == 2 ? PART_MATRIX : OBJ_WORLD_MATRIX), m);
    set3(kPar + (kind == 2 ? PART_POS : OBJ_WORLD_POS), p);
  }
};
}  // namespace

TEST_F(ParentFollowingTest, CarriedPositionFollowsBothParentKinds) {
  struct Case {
    u32 routine;
    s16 kind;
    mat9 m;
    vec3 p, want;
  } cases[] = {
      {kFollower, 1, kIdentity, {1000, 2000, 3000}, {1010, 1980, 3030}},
      {kFollower, 2, {0, 16384, 0, -16384, 0, 0, 0, 0, 16384}, {0, 0, 0}, {20, 10, 30}},
      {kFollower2, 1, {0, 16384, 0, -16384, 0, 0, 0, 0, 16384}, {5, 5, 5}, {25, 15, 35}},
      {kFollower2, 2, kIdentity, {1000, 2000, 3000}, {1010, 1980, 3030}},
  };
  for (const auto& c : cases) {
    SetUp();
    parent(c.kind);
    frames(c.kind, c.m, c.p);
    handle(c.routine);
    EXPECT_EQ(get3(kRec + SEQ_POS), c.want) << std::hex << c.routine << " " << c.kind;
    EXPECT_EQ(peek32(kRec + REC_HANDLER), kFollower);
    EXPECT_EQ(s16(peek16(kRec + SEQ_PARENT)), 20);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kSequenceDraw}));
    EXPECT_EQ(calls().at(0).a[0], kRec);
    TearDown();
  }
  // Sums truncate toward zero.
  parent(1);
  pokef(kFollowerScale, 1.0f / 65536);
  put_matrix(kPar + OBJ_WORLD_MATRIX, {-16384, 0, 0, 0, 16384, 0, 0, 0, 16384});
  set3(kPar + OBJ_WORLD_POS, {0, 0, 0});
  set3(kRec + SEQ_OFFSET, {11, 11, 0});
  handle(kFollower);
  EXPECT_EQ(get3(kRec + SEQ_POS), (vec3{-2, 2, 0}));
}

// On a full frame (no zero, one or symmetric element), each follower with
// its own element scale (the other's a decoy) and a decoy frame in the other
// kind's fields (written first, as they overlap): element j of the position
// is ((l0 m[0][j] k + l1 m[1][j] k) + l2 m[2][j] k) + p[j], truncated.
TEST_F(ParentFollowingTest, CarriedPositionOnAFullFrameWithItsOwnScale) {
  const float k1 = 3.0f / 65536, k2 = 5.0f / 65536;
  for (u32 routine : {kFollower, kFollower2}) {
    for (s16 kind : {1, 2}) {
      SetUp();
      pokef(kFollowerScale, k1);
      pokef(kFollower2Scale, k2);
      parent(kind);
      frames(kind == 1 ? 2 : 1, fixture::kFrameB, fixture::kDecoyPos);
      frames(kind, fixture::kFrameA, fixture::kFramePos);
      set3(kRec + SEQ_OFFSET, fixture::kTrackOffset);
      handle(routine);
      EXPECT_EQ(get3(kRec + SEQ_POS), fixture::part_position(fixture::kTrackOffset, fixture::kFrameA,
                                                             fixture::kFramePos, routine == kFollower ? k1 : k2))
          << std::hex << routine << " " << kind;
      TearDown();
    }
  }
  SetUp();
}

TEST_F(ParentFollowingTest, LostParentDetachesAndTheRecordIsStillDrawn) {
  struct Case {
    u32 routine;
    s16 parent;  // index at +24
    s16 kind;
    u16 par_flags;
    u32 par_word, lnk_word;
    u16 par_signal, lnk_signal;
    bool detached;
  } cases[] = {
      {kFollower, 20, 1, 0x8000, 0, 0, 0, 0, true},
      {kFollower, 20, 0, 0, 0, 0, 0, 0, true},
      {kFollower, 20, 3, 0, 0, 0, 0, 0, true},
      {kFollower, 20, 1, 0, OBJF_REMOVE, 0, 0, 0, true},
      {kFollower, 20, 1, 0, 0, 0, DRAWN_SIGNAL_DETACH, 0, false},
      {kFollower2, 20, 1, 0, 0, 0, DRAWN_SIGNAL_DETACH, 0, true},
      {kFollower, 20, 2, 0, 0, OBJF_REMOVE, 0, 0, true},
      {kFollower2, 20, 2, 0, OBJF_REMOVE, 0, DRAWN_SIGNAL_DETACH, 0, false},  // kind 2 reads the named record
      {kFollower2, 20, 2, 0, 0, 0, 0, DRAWN_SIGNAL_DETACH, true},
  };
  for (const auto& c : cases) {
    SetUp();
    parent(c.kind);
    frames(c.kind, kIdentity, {100, 100, 100});
    poke16(kPar + REC_FLAGS, c.par_flags);
    poke32(kPar + OBJ_STATE_FLAGS, c.par_word);
    poke32(kLnk + OBJ_STATE_FLAGS, c.lnk_word);
    poke16(kPar + DRAWN_SIGNALS, c.par_signal);
    poke16(kLnk + DRAWN_SIGNALS, c.lnk_signal);
    handle(c.routine);
    EXPECT_EQ(peek32(kRec + REC_HANDLER), c.detached ? kSequenceDraw : kFollower)
        << std::hex << c.routine << " " << c.kind;
    EXPECT_EQ(s16(peek16(kRec + SEQ_PARENT)), c.detached ? -1 : 20);
    EXPECT_EQ(get3(kRec + SEQ_POS), (c.detached ? vec3{-1, -2, -3} : vec3{110, 80, 130}));
    EXPECT_EQ(count(kSequenceDraw), 1);
    TearDown();
  }
  // No parent: only the handler word changes.
  poke16(kRec + SEQ_PARENT, u16(-5));
  handle(kFollower);
  EXPECT_EQ(peek32(kRec + REC_HANDLER), kSequenceDraw);
  EXPECT_EQ(s16(peek16(kRec + SEQ_PARENT)), -5);
  EXPECT_EQ(get3(kRec + SEQ_POS), (vec3{-1, -2, -3}));
  EXPECT_EQ(count(kSequenceDraw), 1);
}

// Each path's instructions, from the steps' addresses. Common to all: the
// frame and the index test (6), the draw's jal pair (2) and the exit (4);
// with a parent the parent's address (11), the released flag's test (4) and
// a0 := rec before the jal (1). The kind tests take 4 (kind 1), 6 (kind 2)
// or 8 words; a detach block 5, a keep block 3, the transform 94. The
// first follower's kind blocks are 5 (kind 1) and 15 (kind 2) words long;
// the second's test the owner's remove flag in 5 and 16, the detach signal
// in 9 and 20.
TEST_F(ParentFollowingTest, EachPathRunsTheWordsOfItsSteps) {
  struct Case {
    u32 routine;
    s16 parent, kind;
    u16 par_flags;
    u32 owner_word;    // the remove flag's word of the parent (kind 1) or its owner (kind 2)
    u16 owner_signal;  // the detach signal of the same record
    s32 instructions;
  } cases[] = {
      {kFollower, -1, 1, 0, 0, 0, 6 + 4 + 2 + 4},
      {kFollower, 20, 1, 0x8000, 0, 0, 6 + 11 + 4 + 5 + 1 + 6},
      {kFollower, 20, 3, 0, 0, 0, 6 + 11 + 4 + 8 + 5 + 1 + 6},
      {kFollower, 20, 1, 0, OBJF_REMOVE, 0, 6 + 11 + 4 + 4 + 5 + 5 + 1 + 6},
      {kFollower, 20, 1, 0, 0, DRAWN_SIGNAL_DETACH, 6 + 11 + 4 + 4 + 5 + 3 + 94 + 1 + 6},
      {kFollower, 20, 2, 0, OBJF_REMOVE, 0, 6 + 11 + 4 + 6 + 15 + 5 + 1 + 6},
      {kFollower, 20, 2, 0, 0, 0, 6 + 11 + 4 + 6 + 15 + 3 + 94 + 1 + 6},
      {kFollower2, -1, 1, 0, 0, 0, 6 + 4 + 2 + 4},
      {kFollower2, 20, 1, 0x8000, 0, 0, 6 + 11 + 4 + 5 + 1 + 6},
      {kFollower2, 20, 0, 0, 0, 0, 6 + 11 + 4 + 8 + 5 + 1 + 6},
      {kFollower2, 20, 1, 0, OBJF_REMOVE, 0, 6 + 11 + 4 + 4 + 5 + 5 + 1 + 6},
      {kFollower2, 20, 1, 0, 0, DRAWN_SIGNAL_DETACH, 6 + 11 + 4 + 4 + 9 + 5 + 1 + 6},
      {kFollower2, 20, 1, 0, 0, 0, 6 + 11 + 4 + 4 + 9 + 3 + 94 + 1 + 6},
      {kFollower2, 20, 2, 0, OBJF_REMOVE, 0, 6 + 11 + 4 + 6 + 16 + 5 + 1 + 6},
      {kFollower2, 20, 2, 0, 0, DRAWN_SIGNAL_DETACH, 6 + 11 + 4 + 6 + 20 + 5 + 1 + 6},
      {kFollower2, 20, 2, 0, 0, 0, 6 + 11 + 4 + 6 + 20 + 3 + 94 + 1 + 6},
  };
  for (const auto& c : cases) {
    SetUp();
    parent(c.kind);
    poke16(kRec + SEQ_PARENT, u16(c.parent));
    frames(c.kind, kIdentity, {100, 100, 100});
    poke16(kPar + REC_FLAGS, c.par_flags);
    const u32 owner = c.kind == 2 ? kLnk : kPar;
    poke32(owner + OBJ_STATE_FLAGS, c.owner_word);
    poke16(owner + DRAWN_SIGNALS, c.owner_signal);
    g::r(g::A0, kRec);
    EXPECT_EQ(spent(c.routine), cost(c.instructions, 1))
        << std::hex << c.routine << " kind " << c.kind << " " << c.par_flags << " " << c.owner_word << " "
        << c.owner_signal << " parent " << std::dec << c.parent;
    TearDown();
  }
}

TEST_F(ParentFollowingTest, ParentWatchHandsOverWaitsOrReleases) {
  struct Case {
    s16 parent, kind;
    u16 par_flags, par_signal, lnk_signal;
    u16 wait;
    bool paused;
    bool handed_over, released;
    u16 wait_after;
  } cases[] = {
      {-1, 1, 0, 0, 0, 0, false, false, true, 0},
      {20, 4, 0, 0, 0, 0, false, false, true, 0},
      {20, 1, 0x8000, DRAWN_SIGNAL_FOLLOW, 0, 0, false, false, true, 0},
      {20, 1, 0, DRAWN_SIGNAL_FOLLOW, 0, 5, false, true, false, 5},
      {20, 2, 0, 0, DRAWN_SIGNAL_FOLLOW, 5, true, true, false, 5},
      {20, 2, 0, DRAWN_SIGNAL_FOLLOW, 0, 5, false, false, false, 6},  // kind 2 reads the named record
      {20, 1, 0, 0, 0, 31, false, false, false, 32},
      {20, 1, 0, 0, 0, 32, false, false, true, 33},
      {20, 1, 0, 0, 0, 32, true, false, false, 32},
      {20, 1, 0, 0, 0, 0x7FFF, false, false, false, 0x8000},
  };
  for (const auto& c : cases) {
    SetUp();
    stub(kFollower);
    poke32(kRec + REC_HANDLER, kParentWatch);
    poke16(kRec + SEQ_PARENT, u16(c.parent));
    poke16(kPar + REC_KIND, u16(c.kind));
    poke16(kPar + PART_OWNER, 30);
    poke16(kPar + REC_FLAGS, c.par_flags);
    poke16(kPar + DRAWN_SIGNALS, c.par_signal);
    poke16(kLnk + DRAWN_SIGNALS, c.lnk_signal);
    poke16(kRec + SEQ_COUNTDOWN, c.wait);
    pause(c.paused);
    handle(kParentWatch);
    EXPECT_EQ(peek32(kRec + REC_HANDLER), c.handed_over ? kFollower : kParentWatch) << c.parent << " " << c.wait;
    EXPECT_EQ(count(kFollower), c.handed_over ? 1 : 0);
    EXPECT_EQ(released(), c.released);
    EXPECT_EQ(peek16(kRec + SEQ_COUNTDOWN), c.wait_after);
    EXPECT_EQ(count(kSequenceDraw), 0);
    TearDown();
  }
}

// The parent watch's budget where its steps' addresses fix it: without a
// parent steps 1-2 (6), the release mark (3) and the exit (4); with a
// released parent step 3 too (15 words, its test at its end). The count
// and its test (8 words) separate an unpaused wait from a paused one, and
// the release mark (3) follows the count that reaches 33. The hand-over
// (step 5, 9 words with the jal and the branch to the exit) takes the place
// of the signal's test (2) and the pause's (3), and adds the follower's return.
TEST_F(ParentFollowingTest, ParentWatchCostsOfItsSteps) {
  auto watch = [this](s16 parent, u16 flags, u16 wait, bool paused, u16 signal = 0) {
    SetUp();
    stub(kFollower);
    poke32(kRec + REC_HANDLER, kParentWatch);
    poke16(kPar + DRAWN_SIGNALS, signal);
    poke16(kRec + SEQ_PARENT, u16(parent));
    poke16(kPar + REC_KIND, 1);
    poke16(kPar + REC_FLAGS, flags);
    poke16(kRec + SEQ_COUNTDOWN, wait);
    pause(paused);
    g::r(g::A0, kRec);
    const s32 took = spent(kParentWatch);
    TearDown();
    return took;
  };
  EXPECT_EQ(watch(-1, 0, 0, false), cost(6 + 3 + 4));
  EXPECT_EQ(watch(20, 0x8000, 0, false), cost(6 + 15 + 3 + 4));
  const s32 paused = watch(20, 0, 5, true);
  EXPECT_EQ(watch(20, 0, 5, false) - paused, 8);
  EXPECT_EQ(watch(20, 0, 32, false) - paused, 8 + 3);
  EXPECT_EQ(watch(20, 0, 5, true, DRAWN_SIGNAL_FOLLOW) - paused, 9 - 2 - 3 + 2);
}

// The parent index on both sides of the pool's end: the pool's last record
// carries the record and gives the watch its signal; an index past the pool
// names no parent, as a negative one: the followers fall back to the in-place
// draw with the index left as it was, the watch releases the record.
TEST_F(ParentFollowingTest, ParentIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    const s16 index = edge.index;
    const bool found = edge.in_pool;
    for (u32 routine : {kFollower, kFollower2}) {
      SetUp();
      parent(1);
      frames(1, kIdentity, {100, 100, 100});
      pool_bounds::fill_past_pool();
      pool_bounds::copy_record(20, 399);
      poke32(kRec + REC_HANDLER, routine);
      poke16(kRec + SEQ_PARENT, u16(index));
      handle(routine);
      EXPECT_EQ(peek32(kRec + REC_HANDLER), found ? routine : kSequenceDraw) << index << std::hex << routine;
      EXPECT_EQ(s16(peek16(kRec + SEQ_PARENT)), index) << index;
      EXPECT_EQ(get3(kRec + SEQ_POS), (found ? vec3{110, 80, 130} : vec3{-1, -2, -3})) << index;
      EXPECT_EQ(count(kSequenceDraw), 1);
      TearDown();
    }
    SetUp();
    stub(kFollower);
    poke32(kRec + REC_HANDLER, kParentWatch);
    poke16(kPar + REC_KIND, 1);
    poke16(kPar + DRAWN_SIGNALS, DRAWN_SIGNAL_FOLLOW);
    poke16(kRec + SEQ_COUNTDOWN, 5);
    pool_bounds::copy_record(20, 399);
    // The bytes past the pool look like a signalling parent too.
    pool_bounds::copy_record(20, 400);
    poke16(kRec + SEQ_PARENT, u16(index));
    handle(kParentWatch);
    EXPECT_EQ(peek32(kRec + REC_HANDLER), found ? kFollower : kParentWatch) << index;
    EXPECT_EQ(count(kFollower), found ? 1 : 0) << index;
    EXPECT_EQ(released(), !found) << index;
    TearDown();
  }
}

// A kind-2 parent's owner on both sides of the pool's end: the pool's last
// record is read as any other (no remove bit: carried; its follow signal:
// handed over); an owner past the pool or below it (-1 included) names no
// record, and the part hangs on nothing: the followers draw the record where
// it is with its parent kept, the watch neither hands it over nor releases
// it nor moves its wait. The records there would carry it and signal too.
TEST_F(ParentFollowingTest, APartParentsOwnerOutsideThePoolNeitherCarriesNorLetsGo) {
  const s16 owners[] = {399, 400, 0x7FFF, -1, -2};
  const auto lay = [this](s16 o) {
    parent(2);
    frames(2, kIdentity, {100, 100, 100});
    poke16(kPar + PART_OWNER, u16(o));
    for (s32 i : {399, 400, -1, -2}) {  // 0x7FFF lies past RAM
      poke32(object_pool::record(i) + OBJ_STATE_FLAGS, ~OBJF_REMOVE);
      poke16(object_pool::record(i) + DRAWN_SIGNALS, DRAWN_SIGNAL_FOLLOW);
    }
  };
  for (s16 o : owners) {
    const bool in_pool = o == 399;
    for (u32 routine : {kFollower, kFollower2}) {
      SetUp();
      lay(o);
      poke16(object_pool::record(399) + DRAWN_SIGNALS, 0);  // no detach signal for the second follower
      poke32(kRec + REC_HANDLER, routine);
      handle(routine);
      EXPECT_EQ(peek32(kRec + REC_HANDLER), routine) << o << std::hex << routine;
      EXPECT_EQ(s16(peek16(kRec + SEQ_PARENT)), 20) << o;
      EXPECT_EQ(get3(kRec + SEQ_POS), (in_pool ? vec3{110, 80, 130} : vec3{-1, -2, -3})) << o;
      EXPECT_EQ(count(kSequenceDraw), 1);
      TearDown();
    }
    SetUp();
    stub(kFollower);
    lay(o);
    poke32(kRec + REC_HANDLER, kParentWatch);
    poke16(kRec + SEQ_COUNTDOWN, 5);
    handle(kParentWatch);
    EXPECT_EQ(peek32(kRec + REC_HANDLER), in_pool ? kFollower : kParentWatch) << o;
    EXPECT_EQ(count(kFollower), in_pool ? 1 : 0) << o;
    EXPECT_FALSE(released()) << o;
    EXPECT_EQ(peek16(kRec + SEQ_COUNTDOWN), 5u) << o;
    TearDown();
  }
}
