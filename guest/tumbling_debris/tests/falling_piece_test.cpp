// The falling piece: its move, tumble and fall each frame, the floor height
// in its three sections, the spinning sequence and landing sound at the
// floor, the draw while above it, and the paused frame.
#include <gtest/gtest.h>

#include "guest/testing/routine_test.h"
#include "guest/tumbling_debris/tumbling_debris.h"
#include "guest/testing/pool_bounds.h"
#include "guest/tumbling_debris/tests/spinning_replacement.h"

#include <optional>

using namespace tumbling_debris;

namespace {

const u32 kRec = pool_record(30);
constexpr s32 kRep = 31;
const u32 kRepRec = pool_record(kRep);
constexpr u32 kSet = 0x80220000u;

class FallingPieceTest : public GuestRoutineTest {
 protected:
  // The replacement record as the pool hands it out, with an earlier
  // object's leftovers in every field but its links.
  std::optional<fixture::record_image> rep;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub_ret(kAlloc, kRep);
    stub(kRotXYZ);
    stub_ret(kSoundCodePick, 0x1234FF86u);
    stub(kSoundRequest);
    stub(kRotationSelect);
    stub(kModelDraw);
    fill(kRec, kRecordSize, 0xDD);
    fixture::stale_record(kRep);
    rep.emplace(kRep);
    poke16(kRec + REC_FLAGS, 0x0004);
    poke16(kRec + PIECE_OWNER, 0xFFFE);
    poke16(kRec + PIECE_MODEL, 0x097E);
    set3h(PIECE_ANGLES, 0xFFF0, 0x1000, 0x0002);
    set3h(PIECE_SPIN, 0x0020, 0x8000, 0xFFFF);
    set3w(PIECE_POS, 100, 5000, 0);
    set3w(PIECE_VEL, -7, 10, 0);
    pokef(kFallGravity, 2.0f);
    pokef(kFallSlope, 0.25f);
    pokef(kFallSpin, 0.5f);
    poke32(kHandOverTable, 0x80123450u);
    poke32(prog::kSoundSet, kSet);
    poke16(kSet + 4, 1);
  }
  void set3h(u32 off, u16 a, u16 b, u16 c) {
    poke16(kRec + off, a);
    poke16(kRec + off + 2, b);
    poke16(kRec + off + 4, c);
  }
  void set3w(u32 off, s32 a, s32 b, s32 c) {
    poke32(kRec + off, u32(a));
    poke32(kRec + off + 4, u32(b));
    poke32(kRec + off + 8, u32(c));
  }
  // Places the piece so that after this frame's move (vy = 10) it is at y, z.
  void place_after_move(s32 y, s32 z) { set3w(PIECE_POS, 100, y - 10, z); }
  bool step() {
    g::r(g::A0, kRec);
    g::r(g::S0, 0x1111);
    g::r(g::S1, 0x2222);
    const bool ok = run(kFallingPiece);
    EXPECT_EQ(g::r(g::S0), 0x1111u);
    EXPECT_EQ(g::r(g::S1), 0x2222u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return ok;
  }
};

TEST_F(FallingPieceTest, FloorHeightByDepth) {
  struct fcase {
    s32 y, z;
    bool lands;
  };
  const fcase cases[] = {
      {1, 0, false},  // z = 0: flat, the floor at y = 0
      {0, 0, true},
      {0, -5, true},
      {65858, 0x40000, false},  // sloped: trunc(0x40000 x 0.25) + 4792 - 4471 = 65857
      {65857, 0x40000, true},
      {67000, 0x40000, false},
      {67841, 0x40001, false},  // beyond the slope: 72311 - 4471 = 67840
      {67840, 0x40001, true},
      {67000, 0x40001, true},
      {323, 4, false},  // sloped at z = 4: trunc(1.0) + 321 = 322
      {322, 4, true},
  };
  for (const auto& c : cases) {
    SetUp();
    place_after_move(c.y, c.z);
    ASSERT_TRUE(step());
    EXPECT_EQ(s32(peek32(kRec + PIECE_POS + 4)), c.y);
    EXPECT_EQ(peek16(kRec + REC_FLAGS), c.lands ? 0x8004 : 0x0004) << c.y << " " << c.z;
    EXPECT_EQ(count(kAlloc), c.lands ? 1 : 0) << c.y << " " << c.z;
    EXPECT_EQ(count(kModelDraw), c.lands ? 0 : 1) << c.y << " " << c.z;
    TearDown();
  }
}

TEST_F(FallingPieceTest, MovesTumblesAndFallsThenDraws) {
  ASSERT_TRUE(step());
  // Angles wrap at 16 bits; the position moves with the old velocity.
  EXPECT_EQ(peek16(kRec + PIECE_ANGLES), 0x0010);
  EXPECT_EQ(peek16(kRec + PIECE_ANGLES + 2), 0x9000);
  EXPECT_EQ(peek16(kRec + PIECE_ANGLES + 4), 0x0001);
  EXPECT_EQ(s32(peek32(kRec + PIECE_POS)), 93);
  EXPECT_EQ(s32(peek32(kRec + PIECE_POS + 4)), 5010);
  EXPECT_EQ(s32(peek32(kRec + PIECE_VEL + 4)), 8);  // 10.0 - 2.0
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kRotationSelect, kModelDraw}));
  EXPECT_EQ(calls_of(kRotationSelect)[0].a[0], 0u);
  const auto d = calls_of(kModelDraw)[0];
  EXPECT_EQ(d.a[0], 0x097Eu);
  EXPECT_EQ(d.a[1], 93u);
  EXPECT_EQ(d.a[2], 5010u);
  EXPECT_EQ(d.a[3], 0u);
  EXPECT_EQ(peek32(d.sp + 16), 0x10u);
  EXPECT_EQ(peek32(d.sp + 20), 0xFFFF9000u);
  EXPECT_EQ(peek32(d.sp + 24), 1u);
}

// A gravity that is not a whole number: the new velocity truncates toward
// zero on both sides (10 - 2.75 = 7.25 -> 7; -7 - 2.75 = -9.75 -> -9, where a
// floor would give -10); every axis moves by its own velocity.
TEST_F(FallingPieceTest, FractionalGravityTruncatesTowardZero) {
  struct vcase {
    s32 vy, after;
  } cases[] = {{10, 7}, {-7, -9}};
  for (const auto& c : cases) {
    SetUp();
    pokef(kFallGravity, 2.75f);
    set3w(PIECE_VEL, -7, c.vy, 13);
    ASSERT_TRUE(step());
    EXPECT_EQ(s32(peek32(kRec + PIECE_VEL + 4)), c.after) << c.vy;
    EXPECT_EQ(s32(peek32(kRec + PIECE_VEL)), -7);
    EXPECT_EQ(s32(peek32(kRec + PIECE_VEL + 8)), 13);
    EXPECT_EQ(s32(peek32(kRec + PIECE_POS + 8)), 13);
    EXPECT_EQ(s32(peek32(kRec + PIECE_POS + 4)), 5000 + c.vy);
    TearDown();
  }
}

TEST_F(FallingPieceTest, PausedOnlyDraws) {
  poke16(prog::kPause, 1);
  place_after_move(-100, 0);  // below the floor: not tested while paused
  ASSERT_TRUE(step());
  EXPECT_EQ(peek16(kRec + PIECE_ANGLES), 0xFFF0);
  EXPECT_EQ(s32(peek32(kRec + PIECE_POS + 4)), -110);
  EXPECT_EQ(s32(peek32(kRec + PIECE_VEL + 4)), 10);
  EXPECT_EQ(peek16(kRec + REC_FLAGS), 0x0004);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kRotationSelect, kModelDraw}));
  const auto d = calls_of(kModelDraw)[0];
  EXPECT_EQ(d.a[2], u32(-110));
  EXPECT_EQ(peek32(d.sp + 16), 0xFFFFFFF0u);
  EXPECT_EQ(peek32(d.sp + 20), 0x1000u);
}

TEST_F(FallingPieceTest, AtTheFloorASpinningSequenceAndTheLandingSound) {
  place_after_move(0, -1);
  ASSERT_TRUE(step());
  EXPECT_EQ(peek16(kRec + REC_FLAGS), 0x8004);
  EXPECT_EQ(peek32(kRepRec + REC_HANDLER), 0x800D4E60u);
  spinning_replacement::expect(*rep, kRep, 16, {93, 0, -1});  // spin 0x20 x 0.5
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kAlloc, kRotXYZ, kSoundCodePick, kSoundRequest}));
  const auto rot = calls_of(kRotXYZ)[0];
  EXPECT_EQ(rot.a[0], 0x10u);
  EXPECT_EQ(rot.a[1], 0xFFFF9000u);
  EXPECT_EQ(rot.a[2], 1u);
  EXPECT_EQ(rot.a[3], kRepRec + SEQ_MATRIX);
  EXPECT_EQ(calls_of(kSoundCodePick)[0].a[0], 0x86u);
  const auto snd = calls_of(kSoundRequest)[0];
  EXPECT_EQ(snd.a[0], 0xFFFFFF86u);
  EXPECT_EQ(snd.a[1], kRec + PIECE_POS);
  EXPECT_EQ(snd.a[2], 0u);
  EXPECT_EQ(snd.a[3], 0xFFFFFFFEu);
}

// The sequence's spin: the x rate times a scale that is not a power of two,
// truncated toward zero on both sides (0x20 x 0.625 = 20; -0x21 x 0.625 =
// -20.625 -> -20).
TEST_F(FallingPieceTest, SpinScaleTruncatesTowardZero) {
  struct scase {
    s16 rate;
    s16 spin;
  } cases[] = {{0x20, 20}, {-0x21, -20}};
  for (const auto& c : cases) {
    SetUp();
    pokef(kFallSpin, 0.625f);
    set3h(PIECE_SPIN, u16(c.rate), 0x8000, 0xFFFF);
    place_after_move(0, -1);
    ASSERT_TRUE(step());
    EXPECT_EQ(s16(peek16(kRepRec + SEQ_SPIN)), c.spin) << c.rate;
    SCOPED_TRACE(c.rate);
    spinning_replacement::expect(*rep, kRep, c.spin, {93, 0, -1});
    TearDown();
  }
}

TEST_F(FallingPieceTest, LandingVariants) {
  struct lcase {
    const char* what;
    u16 rx;
    bool full_pool, sound_off;
    std::vector<u32> calls;
    u16 spin;
  };
  const lcase cases[] = {
      {"negative rate", 0x8000, false, false, {kAlloc, kRotXYZ, kSoundCodePick, kSoundRequest}, 0xC000},
      {"full pool", 0x0020, true, false, {kAlloc}, 0},
      {"sound off", 0x0020, false, true, {kAlloc, kRotXYZ}, 16},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + PIECE_SPIN, c.rx);
    if (c.full_pool) stub_ret(kAlloc, 0xFFFFFFFFu);
    if (c.sound_off) poke16(kSet + 4, 0);
    place_after_move(0, 0);
    ASSERT_TRUE(step());
    EXPECT_EQ(peek16(kRec + REC_FLAGS), 0x8004) << c.what;
    EXPECT_EQ(called_addrs(), c.calls) << c.what;
    SCOPED_TRACE(c.what);
    if (c.full_pool) {
      rep->check();  // the record not handed out keeps every leftover
    } else {
      spinning_replacement::expect(*rep, kRep, s16(c.spin), {93, 0, 0});
    }
    TearDown();
  }
}

}  // namespace

// The allocator's answer on both sides of the pool's end: the pool's last
// record is filled in; an answer past the pool, or below 0 other than -1, is
// a full pool and nothing is written there.
TEST_F(FallingPieceTest, LandingIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    poke16(kRec + PIECE_SPIN, 0x0020);
    stub_ret(kAlloc, u32(s32(e.index)));
    pool_bounds::mark_allocation_edges();
    place_after_move(0, 0);
    ASSERT_TRUE(step());
    pool_bounds::expect_allocation_edges(e);
    TearDown();
  }
}
