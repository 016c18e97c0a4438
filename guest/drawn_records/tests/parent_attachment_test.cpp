// The attachment set-ups: no parent or no positive frame gives the in-place
// draw; a kind-1 or kind-2 parent gives the local offset (the parent's
// matrix times the difference of the positions, scaled) and the follower;
// any other kind the scaled position and a follower that will detach; the
// second set-up swaps the follower for its twin.
#include "guest/drawn_records/tests/drawn_test.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/pool_bounds.h"

using namespace drawn_test;

namespace {
class ParentAttachmentTest : public DrawnTest {
 protected:
  u32 handler_at_draw = 0, handler_at_follow = 0;
  bool follower_detaches = false;
  void SetUp() override {
    DrawnTest::SetUp();
    handler_at_draw = handler_at_follow = 0;
    follower_detaches = false;
    stub(kSequenceDraw, [this](u32) { handler_at_draw = g::rd32(g::r(g::A0)); });
    stub(kFollower, [this](u32) {
      handler_at_follow = g::rd32(g::r(g::A0));
      if (follower_detaches) g::wr32(g::r(g::A0), kSequenceDraw);
    });
    pokef(kAttachScale, 1.0f / 16384);
    pokef(kAttach2Scale, 1.0f / 16384);
    set3(kRec + SEQ_POS, {1020, 2010, 3030});
    set3(kRec + SEQ_OFFSET, {-9, -9, -9});
    frame(1);
  }
};
const mat9 kTurn{0, 16384, 0, -16384, 0, 0, 0, 0, 16384};
}  // namespace

TEST_F(ParentAttachmentTest, ParentFrameGivesTheLocalOffsetAndTheFollower) {
  struct Case {
    u32 routine;
    s16 kind;
    bool detaches;
    vec3 offset;
    u32 at_follow, after;
  } cases[] = {
      {kAttach, 1, false, {10, -20, 30}, kFollower, kFollower},
      {kAttach, 2, false, {10, -20, 30}, kFollower, kFollower},
      {kAttach2, 1, false, {10, -20, 30}, kFollower, kFollower2},
      {kAttach2, 2, true, {10, -20, 30}, kFollower, kSequenceDraw},
      {kAttach, 3, false, {1020, 2010, 3030}, kSequenceDraw, kSequenceDraw},
      {kAttach2, 0, false, {1020, 2010, 3030}, kSequenceDraw, kSequenceDraw},
  };
  for (const auto& c : cases) {
    SetUp();
    follower_detaches = c.detaches;
    parent(c.kind);
    put_matrix(kPar + (c.kind == 2 ? PART_MATRIX : OBJ_WORLD_MATRIX), kTurn);
    set3(kPar + (c.kind == 2 ? PART_POS : OBJ_WORLD_POS), {1000, 2000, 3000});
    g::r(g::S0, 0x5050);
    poke32(kStackTop - 64 + 16, 0x11111111);
    handle(c.routine);
    EXPECT_EQ(get3(kRec + SEQ_OFFSET), c.offset) << std::hex << c.routine << " " << c.kind;
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kFollower}));
    EXPECT_EQ(calls().at(0).a[0], kRec);
    EXPECT_EQ(handler_at_follow, c.at_follow);
    EXPECT_EQ(peek32(kRec + REC_HANDLER), c.after);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ParentAttachmentTest, NoParentOrNoPositiveFrameDrawsInPlace) {
  struct Case {
    u32 routine;
    s16 parent, frame;
    u32 handler, at_draw, after;
  } cases[] = {
      {kAttach, -1, 5, kAttach, kSequenceDraw, kSequenceDraw},
      {kAttach2, -1, 5, kAttach2, kSequenceDraw, kSequenceDraw},
      {kAttach, 20, 0, kAttach, kAttach, kAttach},
      {kAttach2, 20, -3, kAttach2, kAttach2, kAttach2},
      {kAttach2, 20, 0, kFollower, kFollower, kFollower2},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kRec + REC_HANDLER, c.handler);
    poke16(kRec + SEQ_PARENT, u16(c.parent));
    poke16(kPar + REC_KIND, 1);
    frame(c.frame);
    handle(c.routine);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kSequenceDraw})) << std::hex << c.routine << " " << c.parent;
    EXPECT_EQ(handler_at_draw, c.at_draw);
    EXPECT_EQ(peek32(kRec + REC_HANDLER), c.after);
    EXPECT_EQ(get3(kRec + SEQ_OFFSET), (vec3{-9, -9, -9}));
    TearDown();
  }
}

// On a full parent frame (no zero, one or symmetric element), each set-up
// with its own scale (the other's a decoy) and a decoy frame in the other
// kind's fields (written first, as they overlap): the local offset's
// element i is ((d0 m[i][0] k + d1 m[i][1] k) + d2 m[i][2] k), truncated,
// for the difference d from the parent's position. Another kind: the
// position through the identity, scaled: (1020, 2010, 3030) x 0.75 gives
// (765, 1507, 2272), x 1.25 gives (1275, 2512, 3787).
TEST_F(ParentAttachmentTest, LocalOffsetOnAFullFrameWithItsOwnScale) {
  const float k1 = 3.0f / 65536, k2 = 5.0f / 65536;
  const auto frames = [this](s16 kind, mat9 m, vec3 p) {
    put_matrix(kPar + (kind == 2 ? PART_MATRIX : OBJ_WORLD_MATRIX), m);
    set3(kPar + (kind == 2 ? PART_POS : OBJ_WORLD_POS), p);
  };
  const vec3 d = fixture::kTrackOffset, p = fixture::kFramePos;
  for (u32 routine : {kAttach, kAttach2}) {
    for (s16 kind : {1, 2, 3}) {
      SetUp();
      pokef(kAttachScale, k1);
      pokef(kAttach2Scale, k2);
      parent(kind);
      frames(kind == 1 ? 2 : 1, fixture::kFrameB, fixture::kDecoyPos);
      frames(kind == 3 ? 1 : kind, fixture::kFrameA, p);
      if (kind == 3) {
        set3(kRec + SEQ_POS, {1020, 2010, 3030});
      } else {
        set3(kRec + SEQ_POS, {p[0] + d[0], p[1] + d[1], p[2] + d[2]});
      }
      handle(routine);
      const float k = routine == kAttach ? k1 : k2;
      const vec3 want = kind != 3            ? fixture::along_rows(d, fixture::kFrameA, k)
                        : routine == kAttach ? vec3{765, 1507, 2272}
                                             : vec3{1275, 2512, 3787};
      EXPECT_EQ(get3(kRec + SEQ_OFFSET), want) << std::hex << routine << " " << kind;
      TearDown();
    }
  }
  SetUp();
}

// The parent index on both sides of the pool's end: the pool's last record
// gives the local offset and the follower; an index past the pool names no
// parent, and the record is drawn in place as with a negative one.
TEST_F(ParentAttachmentTest, ParentIndexAtThePoolsEnd) {
  struct Case {
    u32 routine;
    s16 parent;
    bool attached;
  } cases[] = {
      {kAttach, 399, true},   {kAttach2, 399, true},    {kAttach, 400, false},
      {kAttach2, 400, false}, {kAttach, 0x7FFF, false}, {kAttach2, -2, false},
  };
  for (const auto& c : cases) {
    SetUp();
    parent(1);
    put_matrix(kPar + OBJ_WORLD_MATRIX, kTurn);
    set3(kPar + OBJ_WORLD_POS, {1000, 2000, 3000});
    pool_bounds::fill_past_pool();
    pool_bounds::copy_record(20, 399);
    poke32(kRec + REC_HANDLER, c.routine);
    poke16(kRec + SEQ_PARENT, u16(c.parent));
    handle(c.routine);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{c.attached ? kFollower : kSequenceDraw})) << c.parent;
    EXPECT_EQ(get3(kRec + SEQ_OFFSET), (c.attached ? vec3{10, -20, 30} : vec3{-9, -9, -9})) << c.parent;
    EXPECT_EQ(handler_at_draw, c.attached ? 0u : kSequenceDraw) << c.parent;
    EXPECT_EQ(s16(peek16(kRec + SEQ_PARENT)), c.parent);
    TearDown();
  }
}
