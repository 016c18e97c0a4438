// The bouncing pieces' per-frame handlers: life, spin, motion, gravity and
// drag, the bounce on the floor height, the draw, the pause, and the attached
// handler's anchor check, placement and landing.
#include <gtest/gtest.h>

#include "guest/bouncing_pieces/bouncing_pieces.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"

using namespace bouncing_pieces;

namespace {

constexpr u32 kFlatLanding = 0x80046574u;
constexpr s32 kPiece = 41, kAnchor = 5, kOwner = 6;
const u32 kRec = pool_record(kPiece);
const u32 kAnchorRec = pool_record(kAnchor);

class PieceTest : public GuestRoutineTest {
 protected:
  struct draw {
    u32 a[4];
    s32 ang[3];
  };
  std::vector<draw> draws;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    draws.clear();
    stub(kRotationSelect);
    stub(kModelDraw, [this](u32) {
      draw d;
      for (int i = 0; i < 4; ++i) d.a[i] = g::r(g::A0 + i);
      for (u32 i = 0; i < 3; ++i) d.ang[i] = s32(peek32(g::r(g::SP) + 16 + 4 * i));
      draws.push_back(d);
    });
    poke16(kRec + PIECE_MODEL, 0x0A91);
    poke16(kRec + PIECE_LIFE, 90);
    poke32(kRec + PIECE_FLOOR, u32(-1000));
  }
  void set3(u32 a, s32 x, s32 y, s32 z) {
    poke32(a, u32(x));
    poke32(a + 4, u32(y));
    poke32(a + 8, u32(z));
  }
  s32 w(u32 off) { return s32(peek32(kRec + off)); }
  s16 h(u32 off) { return s16(peek16(kRec + off)); }
  bool call(u32 routine) {
    g::r(g::A0, kRec);
    return run(routine);
  }
};

TEST_F(PieceTest, FreePieceSpinsMovesFallsAndIsDrawn) {
  set3(kRec + PIECE_POS, 10, 0, -20);
  set3(kRec + PIECE_VEL, -100, 300, 130);
  poke16(kRec + PIECE_ANGLES, 0xFFF0);
  poke16(kRec + PIECE_ANGLES + 2, 5);
  poke16(kRec + PIECE_ANGLES + 4, 7);
  poke16(kRec + PIECE_SPIN, 0x20);
  poke16(kRec + PIECE_SPIN + 2, 0xFFFF);
  poke16(kRec + PIECE_SPIN + 4, 0x0300);
  poke32(kRec + PIECE_FLOOR, 0);
  g::r(g::S0, 0x5050);
  ASSERT_TRUE(call(kFreePiece));
  EXPECT_EQ(w(PIECE_POS), -90);
  EXPECT_EQ(w(PIECE_POS + 4), 300);
  EXPECT_EQ(w(PIECE_POS + 8), 110);
  EXPECT_EQ(w(PIECE_VEL), -1);  // the drag divides toward zero
  EXPECT_EQ(w(PIECE_VEL + 4), 254);
  EXPECT_EQ(w(PIECE_VEL + 8), 2);
  EXPECT_EQ(h(PIECE_ANGLES), 0x10);
  EXPECT_EQ(h(PIECE_ANGLES + 2), 4);
  EXPECT_EQ(h(PIECE_LIFE), 89);
  EXPECT_EQ(calls_of(kRotationSelect).at(0).a[0], 1u);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].a[0], 0x0A91u);
  EXPECT_EQ(draws[0].a[1], u32(-90));
  EXPECT_EQ(draws[0].a[2], 300u);
  EXPECT_EQ(draws[0].a[3], 110u);
  EXPECT_EQ(draws[0].ang[0], 0x10);
  EXPECT_EQ(draws[0].ang[1], 4);
  EXPECT_EQ(draws[0].ang[2], 0x307);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  EXPECT_EQ(g::r(g::S0), 0x5050u);
  // Heights 300, 554, 762 as the vertical speed falls by 46 a frame.
  ASSERT_TRUE(call(kFreePiece));
  EXPECT_EQ(w(PIECE_POS + 4), 554);
  ASSERT_TRUE(call(kFreePiece));
  EXPECT_EQ(w(PIECE_POS + 4), 762);

  // Drag: 63 becomes 0.
  SetUp();
  set3(kRec + PIECE_VEL, 63, 0, -63);
  ASSERT_TRUE(call(kFreePiece));
  EXPECT_EQ(w(PIECE_VEL), 0);
  EXPECT_EQ(w(PIECE_VEL + 8), 0);
}

TEST_F(PieceTest, BounceHalvesTheMotionAndLandsOnTheFloor) {
  for (u32 routine : {kFreePiece, kFlatLanding}) {
    for (s32 height : {0, 1, 2}) {
      SetUp();
      poke32(kRec + PIECE_FLOOR, 100);
      set3(kRec + PIECE_POS, 0, 100 + height, 0);
      set3(kRec + PIECE_VEL, -192, -1, 5 * 64);
      poke16(kRec + PIECE_SPIN, u16(-5));
      poke16(kRec + PIECE_SPIN + 2, 7);
      poke16(kRec + PIECE_SPIN + 4, 1);
      poke16(kRec + PIECE_ANGLES + 4, 0x1111);
      ASSERT_TRUE(call(routine));
      if (height <= 1) {  // at or below the floor height after the move: it bounces
        EXPECT_EQ(w(PIECE_VEL + 4), 11);
        EXPECT_EQ(w(PIECE_VEL), -1);
        EXPECT_EQ(w(PIECE_VEL + 8), 2);
        EXPECT_EQ(h(PIECE_SPIN), -2);
        EXPECT_EQ(h(PIECE_SPIN + 2), 3);
        EXPECT_EQ(h(PIECE_SPIN + 4), 0);
        EXPECT_EQ(w(PIECE_POS + 4), 100);
        EXPECT_EQ(peek16(kRec + PIECE_ANGLES + 4), routine == kFreePiece ? 0x4000 : 0);
      } else {
        EXPECT_EQ(w(PIECE_VEL + 4), -47);
        EXPECT_EQ(w(PIECE_POS + 4), 101);
        EXPECT_EQ(peek16(kRec + PIECE_ANGLES + 4), 0x1112);
      }
      TearDown();
    }
  }
}

TEST_F(PieceTest, LifeRunsOutOnTheCallAfterTheLast) {
  struct life_case {
    u16 life;
    u16 after;
    bool released;
  } cases[] = {{90, 89, false}, {1, 0, false}, {0, 0xFFFF, true}, {0x8000, 0x7FFF, false}};
  for (u32 routine : {kFreePiece, kFlatLanding}) {
    for (const auto& c : cases) {
      SetUp();
      poke16(kRec + PIECE_LIFE, c.life);
      poke16(kRec + REC_FLAGS, 0x4000);
      set3(kRec + PIECE_VEL, 64, 64, 64);
      ASSERT_TRUE(call(routine));
      EXPECT_EQ(peek16(kRec + PIECE_LIFE), c.after);
      EXPECT_EQ(peek16(kRec + REC_FLAGS), c.released ? 0xC000 : 0x4000);
      EXPECT_EQ(draws.size(), c.released ? 0u : 1u);
      EXPECT_EQ(w(PIECE_VEL), c.released ? 64 : 1);
      TearDown();
    }
  }
}

TEST_F(PieceTest, PausedPiecesHoldStillAndAreDrawn) {
  for (u32 routine : {kFreePiece, kFlatLanding, kAttachedPiece}) {
    SetUp();
    poke16(kPause, 1);
    poke16(kRec + PIECE_ANCHOR, kAnchor);
    poke16(kAnchorRec + REC_FLAGS, 0x8000);  // not even looked at
    set3(kRec + PIECE_POS, 1, 2, 3);
    set3(kRec + PIECE_VEL, 100, 100, 100);
    ASSERT_TRUE(call(routine));
    EXPECT_EQ(peek16(kRec + PIECE_LIFE), 90);
    EXPECT_EQ(w(PIECE_POS + 4), 2);
    EXPECT_EQ(w(PIECE_VEL), 100);
    EXPECT_EQ(h(PIECE_ANCHOR), kAnchor);
    EXPECT_EQ(count(kRotationSelect), 1);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a[2], 2u);
    TearDown();
  }
}

TEST_F(PieceTest, AttachedPieceFollowsItsAnchorOrTurnsFree) {
  struct anchor_case {
    const char* what;
    s16 anchor;
    u16 flags;
    s16 kind;
    u32 word24, owner_word24;
    bool attached;
  } cases[] = {
      {"object", kAnchor, 0, 1, 0, 0, true},
      {"part", kAnchor, 0, 2, OBJF_REMOVE, 0, true},
      {"released record", kAnchor, 0x8000, 1, 0, 0, false},
      {"object being released", kAnchor, 0, 1, OBJF_REMOVE, 0, false},
      {"part of an object being released", kAnchor, 0, 2, 0, OBJF_REMOVE, false},
      {"kind 3", kAnchor, 0, 3, 0, 0, false},
      {"let go", -1, 0, 1, 0, 0, false},
      {"let go by another negative index", -2, 0, 1, 0, 0, false},
  };
  for (const auto& c : cases) {
    SetUp();
    stub(kFreePiece);
    poke32(kRec + REC_HANDLER, kAttachedPiece);
    poke16(kRec + PIECE_ANCHOR, u16(c.anchor));
    poke16(kAnchorRec + REC_FLAGS, c.flags);
    poke16(kAnchorRec + REC_KIND, u16(c.kind));
    poke32(kAnchorRec + OBJ_STATE_FLAGS, c.word24);
    poke16(kAnchorRec + PART_OWNER, kOwner);
    poke32(pool_record(kOwner) + OBJ_STATE_FLAGS, c.owner_word24);
    set3(kAnchorRec + OBJ_WORLD_POS, 1000, 2000, 3000);
    set3(kAnchorRec + PART_POS, 5000, 6000, 7000);
    set3(kRec + PIECE_OFFSET, 10, 20, 30);
    set3(kRec + PIECE_VEL, 1, 2, 3);
    set3(kRec + PIECE_POS, 7, 8, 9);
    ASSERT_TRUE(call(kAttachedPiece));
    if (c.attached) {
      const s32 base = c.kind == 1 ? 1000 : 5000, step = 1000;
      EXPECT_EQ(w(PIECE_POS), base + 11) << c.what;
      EXPECT_EQ(w(PIECE_POS + 4), base + step + 22) << c.what;
      EXPECT_EQ(w(PIECE_POS + 8), base + 2 * step + 33) << c.what;
      EXPECT_EQ(w(PIECE_OFFSET + 4), 22) << c.what;
      EXPECT_EQ(w(PIECE_VEL + 4), -44) << c.what;
      EXPECT_EQ(count(kFreePiece), 0) << c.what;
      EXPECT_EQ(draws.size(), 1u) << c.what;
    } else {
      // A failed anchor is let go with -1; a negative index stays as it was.
      EXPECT_EQ(h(PIECE_ANCHOR), c.anchor < 0 ? c.anchor : -1) << c.what;
      EXPECT_EQ(peek32(kRec + REC_HANDLER), kFreePiece) << c.what;
      auto v = calls_of(kFreePiece);
      ASSERT_EQ(v.size(), 1u) << c.what;
      EXPECT_EQ(v[0].a[0], kRec);
      EXPECT_EQ(w(PIECE_POS), 7) << c.what;
      EXPECT_EQ(peek16(kRec + PIECE_LIFE), 90) << c.what;
      EXPECT_TRUE(draws.empty()) << c.what;
    }
    TearDown();
  }
}

// A part anchor's owner on both sides of the pool's end: the pool's last
// record is read for the remove bit as any other (clear: the piece follows
// the part); an owner past the pool or below it (-1 included) names no
// record, and the part is no anchor: the piece is let go (-1) and turns
// free, although the records there have the bit clear too.
TEST_F(PieceTest, APartAnchorWhoseOwnerIsOutsideThePoolLetsThePieceGo) {
  for (s16 o : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    SetUp();
    stub(kFreePiece);
    poke32(kRec + REC_HANDLER, kAttachedPiece);
    poke16(kRec + PIECE_ANCHOR, u16(kAnchor));
    poke16(kAnchorRec + REC_KIND, 2);
    poke16(kAnchorRec + PART_OWNER, u16(o));
    for (s32 i : {399, 400, -1, -2}) poke32(pool_record(i) + OBJ_STATE_FLAGS, ~OBJF_REMOVE);  // 0x7FFF lies past RAM
    set3(kAnchorRec + PART_POS, 5000, 6000, 7000);
    set3(kRec + PIECE_OFFSET, 10, 20, 30);
    set3(kRec + PIECE_POS, 7, 8, 9);
    ASSERT_TRUE(call(kAttachedPiece));
    const bool in_pool = o == 399;
    EXPECT_EQ(w(PIECE_POS), in_pool ? 5010 : 7) << o;  // the part's 5000 and the offset's 10
    EXPECT_EQ(h(PIECE_ANCHOR), in_pool ? s16(kAnchor) : s16(-1)) << o;
    EXPECT_EQ(peek32(kRec + REC_HANDLER), in_pool ? kAttachedPiece : kFreePiece) << o;
    EXPECT_EQ(count(kFreePiece), in_pool ? 0 : 1) << o;
    TearDown();
  }
}

// The "0 or more" bound of the anchor index: a failed anchor at index 0 or 1
// is let go with -1 like any other, while -1 stays as it was.
TEST_F(PieceTest, FailedAnchorAtIndexZeroIsLetGo) {
  for (s16 index : {s16(-1), s16(0), s16(1)}) {
    SetUp();
    stub(kFreePiece);
    poke16(kAnchorRec + REC_FLAGS, 0x8000);  // the anchor record went away
    poke16(kAnchorRec + REC_KIND, 1);
    if (index >= 0) pool_bounds::copy_record(kAnchor, index);
    poke32(kRec + REC_HANDLER, kAttachedPiece);
    poke16(kRec + PIECE_ANCHOR, u16(index));
    ASSERT_TRUE(call(kAttachedPiece));
    EXPECT_EQ(h(PIECE_ANCHOR), s16(-1)) << index;
    EXPECT_EQ(peek32(kRec + REC_HANDLER), kFreePiece) << index;
    EXPECT_EQ(count(kFreePiece), 1) << index;
    TearDown();
  }
}

// The anchor index on both sides of the pool's end: the pool's last record
// carries the piece; an index past the pool is no anchor and the piece turns
// free with the index let go (-1); a negative index turns it free and is kept
// as it is. The record past the pool would carry it too.
TEST_F(PieceTest, AnchorIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    stub(kFreePiece);
    poke16(kAnchorRec + REC_KIND, 1);
    set3(kAnchorRec + OBJ_WORLD_POS, 1000, 2000, 3000);
    pool_bounds::copy_record(kAnchor, 399);
    pool_bounds::copy_record(kAnchor, 400);
    poke32(kRec + REC_HANDLER, kAttachedPiece);
    poke16(kRec + PIECE_ANCHOR, u16(edge.index));
    set3(kRec + PIECE_OFFSET, 10, 20, 30);
    set3(kRec + PIECE_POS, 7, 8, 9);
    ASSERT_TRUE(call(kAttachedPiece));
    EXPECT_EQ(w(PIECE_POS), edge.in_pool ? 1010 : 7) << edge.index;  // the anchor's 1000 and the offset's 10
    EXPECT_EQ(h(PIECE_ANCHOR), edge.in_pool ? s16(399) : edge.index < 0 ? edge.index : s16(-1)) << edge.index;
    EXPECT_EQ(peek32(kRec + REC_HANDLER), edge.in_pool ? kAttachedPiece : kFreePiece) << edge.index;
    TearDown();
  }
}

TEST_F(PieceTest, AttachedPieceLandsOnTheFloorWhileFollowingItsAnchor) {
  poke16(kRec + PIECE_ANCHOR, kAnchor);
  poke16(kAnchorRec + REC_KIND, 1);
  set3(kAnchorRec + OBJ_WORLD_POS, 0, 1000, 0);
  set3(kRec + PIECE_OFFSET, 0, -150, 0);
  set3(kRec + PIECE_VEL, 0, 0, 0);
  poke32(kRec + PIECE_FLOOR, 900);
  ASSERT_TRUE(call(kAttachedPiece));
  EXPECT_EQ(w(PIECE_OFFSET + 4), -100);
  EXPECT_EQ(w(PIECE_POS + 4), 900);
  EXPECT_EQ(w(PIECE_VEL + 4), 11);
  EXPECT_EQ(peek16(kRec + PIECE_ANGLES + 4), 0x4000);
}

// Paused, the attached piece neither moves nor looks at its anchor, but a
// piece at or below its floor still bounces: the vertical speed -(-8) / 4,
// the others and the spins halved toward zero, the offset raised by the
// floor's 100 less the height 50, the height set to the floor.
TEST_F(PieceTest, PausedAttachedPieceBelowItsFloorStillBounces) {
  poke16(kPause, 1);
  poke16(kRec + PIECE_ANCHOR, kAnchor);
  poke16(kAnchorRec + REC_FLAGS, 0x8000);  // not looked at
  poke32(kRec + PIECE_FLOOR, 100);
  set3(kRec + PIECE_POS, 3, 50, 4);
  set3(kRec + PIECE_OFFSET, 10, 20, 30);
  set3(kRec + PIECE_VEL, -192, -8, 320);
  poke16(kRec + PIECE_SPIN, u16(-5));
  poke16(kRec + PIECE_SPIN + 2, 7);
  poke16(kRec + PIECE_SPIN + 4, 9);
  poke16(kRec + PIECE_ANGLES + 4, 0x1111);
  ASSERT_TRUE(call(kAttachedPiece));
  EXPECT_EQ(w(PIECE_VEL), -96);
  EXPECT_EQ(w(PIECE_VEL + 4), 2);
  EXPECT_EQ(w(PIECE_VEL + 8), 160);
  EXPECT_EQ(h(PIECE_SPIN), -2);
  EXPECT_EQ(h(PIECE_SPIN + 2), 3);
  EXPECT_EQ(h(PIECE_SPIN + 4), 4);
  EXPECT_EQ(w(PIECE_OFFSET + 4), 70);
  EXPECT_EQ(w(PIECE_POS + 4), 100);
  EXPECT_EQ(w(PIECE_POS), 3);
  EXPECT_EQ(peek16(kRec + PIECE_ANGLES + 4), 0x4000);
  EXPECT_EQ(peek16(kRec + PIECE_LIFE), 90);
  EXPECT_EQ(h(PIECE_ANCHOR), kAnchor);
  EXPECT_EQ(draws.size(), 1u);
}

TEST_F(PieceTest, AttachedPieceLifeRunsOutWithoutADraw) {
  poke16(kRec + PIECE_ANCHOR, kAnchor);
  poke16(kAnchorRec + REC_KIND, 1);
  poke16(kRec + PIECE_LIFE, 0);
  ASSERT_TRUE(call(kAttachedPiece));
  EXPECT_EQ(peek16(kRec + REC_FLAGS), 0x8000);
  EXPECT_TRUE(draws.empty());
}

}  // namespace
