// The movement sound with the object's own code, the music selection, the
// application of a player's parameter block (this cabinet's record, the
// other cabinet's, none), the full step with its value slots, and the two
// count-down markers.
#include <gtest/gtest.h>

#include "guest/object_bodies/tests/bodies_fixture.h"
#include "guest/testing/pool_bounds.h"

using namespace bodies_fixture;

namespace {

constexpr u32 kSet = 0x80700000u;  // the current sound set's switches
// The tests write the present position here. Its address goes to the routine in a1 and must come
// back as the second argument of the sound request.
constexpr u32 kPos = 0x80710000u;

class ParametersTest : public BodiesTest {
 protected:
  void SetUp() override {
    BodiesTest::SetUp();
    // The switches are reached through this pointer, so it has to be set before a routine runs.
    // The music selection's switch is the halfword at kSet, the movement sound's the one at kSet +
    // 4.
    poke32(prog::kSoundSet, kSet);
  }
};

TEST_F(ParametersTest, MovementSoundMeasuresTheDistanceAndRequestsTheSound) {
  struct c {
    u32 prev[3];
    u32 now[3];
    float threshold;
    u16 sw;
    // The plain distance while it is below the threshold. From the threshold on it is the excess
    // with bit 31 set: 150 against 100 gives 0x80000032, and exactly 100 gives 0x80000000.
    u32 moved;
    bool requests;
    // The distance, held to 0x7FFF. It is 0 for a first call, where the previous position is zero
    // on all three axes, and for a jump, where bit 31 of the moved word is set.
    u32 param;
  };
  const c cases[] = {
      {{0, 0, 0}, {10, 20, 30}, 100.0f, 1, 0, true, 0},            // first call
      {{0, 0, 5}, {3, 4, 5}, 100.0f, 1, 5, true, 5},               // a real previous position
      {{10, 20, 30}, {13, 24, 42}, 100.0f, 1, 13, true, 13},       // every axis: (3, 4, 12)
      {{0x00FFFFFFu, 7, 7}, {1, 7, 7}, 100.0f, 1, 2, true, 2},     // 24-bit difference
      {{1, 1, 1}, {101, 1, 1}, 100.0f, 1, 0x80000000u, true, 0},   // exactly the threshold
      {{1, 1, 1}, {1, 151, 1}, 100.0f, 1, 0x80000032u, true, 0},   // a jump
      {{1, 1, 1}, {1, 1, 40001}, 1.0e9f, 1, 40000, true, 0x7FFF},  // clamped parameter
      {{0, 0, 5}, {3, 4, 5}, 100.0f, 0, 5, false, 0},              // the switch is off
      {{0, 6, 0}, {8, 0, 0}, 100.0f, 1, 10, true, 10},             // a previous position with only y
      {{6, 0, 0}, {0, 0, 8}, 100.0f, 1, 10, true, 10},             // ... with only x
      {{1, 1, 1}, {1, 2, 1}, 100.0f, 1, 1, true, 1},               // the smallest move
      {{1, 1, 1}, {1, 1, 32767}, 1.0e9f, 1, 32766, true, 32766},   // one below the clamp
      {{1, 1, 1}, {1, 1, 32768}, 1.0e9f, 1, 32767, true, 32767},   // on it
      {{1, 1, 1}, {1, 1, 32769}, 1.0e9f, 1, 32768, true, 32767},   // one above it
  };
  for (const c& x : cases) {
    // Each case expects its own count of calls, and the stub below refers to a variable of this
    // round, so the fixture is built anew and the stub installed again.
    TearDown();
    SetUp();
    u32 param = 0xDEAD;
    // The fifth argument lies on the stack above the 16 bytes kept for a0 to a3. It has to be read
    // during the call, because the stack pointer is back at kStackTop once the routine has
    // returned.
    stub(kRequestMod, [&](u32) { param = g::rd32(g::r(g::SP) + 16); });
    pokef(kJumpThreshold, x.threshold);
    poke16(kSet + 4, x.sw);
    const u32 b = body(4);
    // Bit 15 is set on purpose: the request must carry the halfword sign-extended, as 0xFFFF8123.
    poke16(b + (in_block(OBJ_SCRIPT_REGS) + 2), 0x8123);
    for (u32 n = 0; n < 3; ++n) {
      poke32(b + in_block(OBJ_SOUND_POS) + 4 * n, x.prev[n]);
      poke32(kPos + 4 * n, x.now[n]);
    }
    g::r(g::A0, b);
    g::r(g::A1, kPos);
    ASSERT_TRUE(run(kMovementSound));
    EXPECT_EQ(peek32(b + in_block(OBJ_MOVED)), x.moved) << x.now[0] << "," << x.now[1] << "," << x.now[2];
    // The new position is stored in every case, also on a jump and with the switch off, so that
    // the next distance is measured from it.
    for (u32 n = 0; n < 3; ++n) EXPECT_EQ(peek32(b + in_block(OBJ_SOUND_POS) + 4 * n), x.now[n]);
    ASSERT_EQ(count(kRequestMod), x.requests ? 1 : 0);
    if (x.requests) {
      EXPECT_EQ(arg(kRequestMod, 0, 0), 0xFFFF8123u);
      EXPECT_EQ(arg(kRequestMod, 0, 1), kPos);
      EXPECT_EQ(arg(kRequestMod, 0, 2), 0u);
      EXPECT_EQ(arg(kRequestMod, 0, 3), 0u);
      EXPECT_EQ(param, x.param);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

// An argument of -1 or one equal to the current track changes nothing. -2 requests -1, and -3
// requests 272 even with the switch off; both leave 0xFFFF as the track. Other values count by
// their low halfword: 0x00018005 is requested as 0xFFFF8005 and stored as 0x8005. With the switch
// off such a track is stored but not requested, as 7 shows.
TEST_F(ParametersTest, MusicSelection) {
  struct c {
    u16 current;
    u16 sw;
    u32 t;
    bool requests;
    u32 track;
    u16 after;
  };
  const c cases[] = {
      {5, 1, 0xFFFFFFFFu, false, 0, 5},
      {5, 1, 0xFFFFFFFEu, true, 0xFFFFFFFFu, 0xFFFF},
      {5, 0, 0xFFFFFFFDu, true, 272, 0xFFFF},
      {5, 1, 5, false, 0, 5},
      {5, 0, 7, false, 0, 7},
      {5, 1, 7, true, 7, 7},
      {5, 1, 0xFFFFFFFCu, true, 0xFFFFFFFCu, 0xFFFC},
      {5, 1, 0x00018005u, true, 0xFFFF8005u, 0x8005},
  };
  for (const c& x : cases) {
    TearDown();
    SetUp();
    stub(kMusicSelect);
    poke16(kMusicTrack, x.current);
    poke16(kSet, x.sw);
    g::r(g::A0, x.t);
    ASSERT_TRUE(run(kSelectMusic));
    ASSERT_EQ(count(kMusicSelect), x.requests ? 1 : 0) << std::hex << x.t;
    if (x.requests) {
      EXPECT_EQ(arg(kMusicSelect, 0, 0), x.track);
    }
    EXPECT_EQ(peek16(kMusicTrack), x.after) << std::hex << x.t;
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

// Runs the block's application on record 0 with the routines it calls stubbed. The setup gives a
// block whose steps all leave a trace, and the tests then change single fields of it.
class BlockTest : public ParametersTest {
 protected:
  const u32 prec = player_record::record(0);
  const u32 block = 0x80680000u;
  void SetUp() override {
    ParametersTest::SetUp();
    for (u32 a : {kSplitFields, kMusicSelect, kStatusSwitch, kRecordFromBlock, kRankingEntry}) stub(a);
    // A pattern other than zero shows both the fields the routine clears and those it must leave
    // alone, which still read 0x5A afterwards.
    fill(prec, 1140, 0x5A);
    poke32(prec + PR_NODE, block);
    poke32(prec + PR_FLAGS, 0x020F0002u);
    poke32(player_record::kLocalIndex, 0);
    poke16(block, 0x0E5A);
    poke32(block + 20, 0x80690000u);
    poke16(block + 68, 9);
    poke16(block + 70, 0x4C85);
    poke32(block + 84, 0xFFFFFFFFu);
    // No track is current and the switch is on, so the block's track 9 at offset 68 differs from
    // the current one and leads to a request.
    poke16(kMusicTrack, 0xFFFF);
    poke16(kSet, 1);
    poke8(prog::kGameFlags, 0x40);
    active({3, 4, 5});
    // Record 4 stays in the active list but is not live, so the countdown must pass over it and
    // still reach record 5.
    poke16(rec(4) + REC_FLAGS, 0x8001);
    poke16(body(3) + in_block(OBJ_REMOVAL), 0);
    poke16(body(4) + in_block(OBJ_REMOVAL), 4);
    poke16(body(5) + in_block(OBJ_REMOVAL), 5);
  }
  // Runs the routine and checks what holds for every outcome: the stack pointer is restored and
  // three fields are cleared, even when there is no block and v0 is 1.
  void apply(u32 v0) {
    g::r(g::A0, prec);
    ASSERT_TRUE(run(kApplyBlock));
    EXPECT_EQ(g::r(g::V0), v0);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(peek8(prec + PR_BLEND_MARK), 0u);
    EXPECT_EQ(peek16(prec + PR_NODE_HALF), 0u);
    EXPECT_EQ(peek32(prec + PR_UPDATE), 0u);
  }
};

TEST_F(BlockTest, ThisCabinetsRecordGetsTheWholeBlock) {
  apply(0);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kSplitFields, kMusicSelect, kStatusSwitch, kRecordFromBlock}));
  EXPECT_EQ(arg(kSplitFields, 0, 0), 0x0E5Au);
  EXPECT_EQ(arg(kSplitFields, 0, 1), kGamePart);
  EXPECT_EQ(arg(kSplitFields, 0, 2), kStagePoint);
  EXPECT_EQ(arg(kMusicSelect, 0, 0), 9u);
  EXPECT_EQ(peek16(kMusicTrack), 9u);
  EXPECT_EQ(arg(kStatusSwitch, 0, 0), 1u);
  EXPECT_EQ(arg(kRecordFromBlock, 0, 0), prec);
  EXPECT_EQ(peek32(prec + PR_FLAGS), 0x01040002u);  // 16, 17, 19 cleared; 24 set, 25 cleared
  EXPECT_EQ(peek16(prec + PR_NODE_ID), 0x0E5Au);
  EXPECT_EQ(peek8(prec + PR_PROGRESS), 0x4Cu);
  EXPECT_EQ(peek32(prec + PR_OBJECT_KEY), 0x80690000u);
  EXPECT_EQ(peek8(prog::kGameFlags), 0x42u);
  // The countdown takes one from a halfword that was 0, so it wraps to 0xFFFF; the 5 of record 5
  // becomes 4.
  EXPECT_EQ(peek16(body(3) + in_block(OBJ_REMOVAL)), 0xFFFFu);
  EXPECT_EQ(peek16(body(4) + in_block(OBJ_REMOVAL)), 4u);  // not live
  EXPECT_EQ(peek16(body(5) + in_block(OBJ_REMOVAL)), 4u);
}

// The countdown's walk with a next index on both sides of the pool's end:
// the pool's last record, live, counts down; an index past the pool, or
// below 0 other than -1, ends the walk as the end marker does, though the
// record past the pool is live too.
TEST_F(BlockTest, CountdownWalkEndsAtAnIndexOutsideThePool) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    active({3, 399});
    poke16(body(399) + in_block(OBJ_REMOVAL), 7);
    // The copy is made after the count of 7 is written, so record 400 carries the same count and a
    // walk that went past the pool would show as a 6 there.
    pool_bounds::copy_record(399, 400);
    poke16(rec(3) + REC_NEXT, u16(e.index));
    apply(0);
    // Record 3 comes before the edited link, so its count falls in every round and proves that the
    // walk did start.
    EXPECT_EQ(peek16(body(3) + in_block(OBJ_REMOVAL)), 0xFFFFu);
    EXPECT_EQ(peek16(body(399) + in_block(OBJ_REMOVAL)), e.in_pool ? 6u : 7u);
    EXPECT_EQ(peek16(body(400) + in_block(OBJ_REMOVAL)), 7u);
    TearDown();
  }
}

// The local index stays 0 here. The first run differs from the one for this cabinet's record by
// bits 31 and 24 of the flag word and by the block's halfword at 70. Only the record's own fields
// follow the block: music, status, progress, game flags and countdown stay as they were.
TEST_F(BlockTest, TheOtherCabinetsRecordAndNoBlock) {
  poke32(prec + PR_FLAGS, 0x830F0002u);
  poke16(block + 70, 0xFF1D);  // bit 4: bits 24 and 25 stay; no status bit 7
  apply(0);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kRecordFromBlock}));
  EXPECT_EQ(peek32(prec + PR_FLAGS), 0x83040002u);
  EXPECT_EQ(peek16(prec + PR_NODE_ID), 0x0E5Au);
  EXPECT_EQ(peek8(prec + PR_PROGRESS), 0x5Au);
  EXPECT_EQ(peek8(prog::kGameFlags), 0x40u);
  EXPECT_EQ(peek16(kMusicTrack), 0xFFFFu);
  EXPECT_EQ(peek16(body(5) + in_block(OBJ_REMOVAL)), 5u);

  SetUp();
  // A node of -1 means no block. The ranking entry is called instead and the node number keeps its
  // fill, yet bits 16, 17 and 19 of the flags are still cleared.
  poke32(prec + PR_NODE, 0xFFFFFFFFu);
  apply(1);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kRankingEntry}));
  EXPECT_EQ(arg(kRankingEntry, 0, 0), prec);
  EXPECT_EQ(peek32(prec + PR_FLAGS), 0x02040002u);
  EXPECT_EQ(peek16(prec + PR_NODE_ID), 0x5A5Au);
}

TEST_F(BlockTest, StatusSwitchValue) {
  struct c {
    u16 flags70;
    u32 w84;
    u32 s;
  };
  // Each of the first three cases breaks one condition for the value 1: bit 1 of the halfword at
  // 70 clear, the word at 84 equal to -1, and the halfword's high byte not zero. The last shows
  // that a high byte of 0xFF counts as not zero.
  const c cases[] = {{0x4C87, 0xFFFFFFFFu, 0}, {0x4C85, 5, 0}, {0x0085, 0xFFFFFFFFu, 0}, {0xFF85, 0xFFFFFFFFu, 1}};
  for (const c& x : cases) {
    SetUp();
    poke16(block + 70, x.flags70);
    poke32(block + 84, x.w84);
    apply(0);
    EXPECT_EQ(arg(kStatusSwitch, 0, 0), x.s) << std::hex << x.flags70;
  }
}

TEST_F(BlockTest, FullStepCreatesObjectsAndSetsAValueSlot) {
  constexpr u32 kValues = 0x806A0000u;
  for (bool second : {false, true}) {
    SetUp();
    poke32(block + 88, kValues);
    // Of the first four words the last two bytes are taken, of the fifth the last three. The bytes
    // left out have values of their own, so a wrong offset shows in the result.
    poke_bytes(kValues, {0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x44, 0x44, 0x55, 0x55,
                         0x66, 0x66, 0x77, 0x77, 0x88, 0x88, 0xAA, 0xBB, 0xCC, 0xDD});
    // Bit 1 of the flag word picks the slot: set for the second, clear for the first.
    poke32(prec + PR_FLAGS, second ? 2u : 0u);
    stub_ret(kApplyBlock, 0);
    stub(kKeyedCreate);
    stub(kCompanions);
    std::vector<u8> seen;
    for (u32 slot : {kSetSlot1, kSetSlot2})
      stub(slot, [&](u32) {
        // The eleven bytes are copied during the call, so the check covers what a0 points at in
        // that moment.
        for (u32 n = 0; n < 11; ++n) seen.push_back(g::rd8(g::r(g::A0) + n));
      });
    // The fill lets the check of the fourth byte show that only three bytes are written to the
    // slot's byte group.
    fill(0x8033A750u, 24, 0xE1);
    g::r(g::A0, prec);
    ASSERT_TRUE(run(kApplyBlockFull));
    const u32 slot = second ? kSetSlot2 : kSetSlot1;
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kApplyBlock, kKeyedCreate, kCompanions, slot}));
    // The application is stubbed, so the record's object key still holds its fill; this key can
    // only come from the block's word at 20.
    EXPECT_EQ(arg(kKeyedCreate, 0, 0), 0x80690000u);
    EXPECT_EQ(arg(kCompanions, 0, 0), prec);
    EXPECT_EQ(arg(slot, 0, 1), 0u);
    const std::vector<u8> v = {0x22, 0x22, 0x44, 0x44, 0x66, 0x66, 0x88, 0x88, 0xBB, 0xCC, 0xDD};
    EXPECT_EQ(seen, v);
    const u32 bytes = second ? kValueSlot2Bytes : kValueSlot1Bytes;
    for (u32 n = 0; n < 3; ++n) EXPECT_EQ(peek8(bytes + n), v[8 + n]);
    EXPECT_EQ(peek8(bytes + 3), 0xE1u);
    for (u32 n = 0; n < 11; ++n) EXPECT_EQ(peek8(prec + PR_LIGHT + n), v[n]) << n;
    EXPECT_EQ(peek8(prec + PR_LIGHT + 12), 0x5Au);
    // The result is the first word of the packed values, made of the first two halfwords, 0x2222
    // and 0x4444.
    EXPECT_EQ(g::r(g::V0), 0x22224444u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  // No value entry: -1, the slots and the record's copy untouched.
  SetUp();
  poke32(block + 88, 0xFFFFFFFFu);
  stub_ret(kApplyBlock, 0);
  stub(kKeyedCreate);
  stub(kCompanions);
  g::r(g::A0, prec);
  ASSERT_TRUE(run(kApplyBlockFull));
  EXPECT_EQ(g::r(g::V0), 0xFFFFFFFFu);
  EXPECT_EQ(count(kCompanions), 1);
  EXPECT_EQ(peek16(prec + PR_LIGHT), 0x5A5Au);
  // No parameter block: 1, nothing created.
  SetUp();
  stub_ret(kApplyBlock, 1);
  g::r(g::A0, prec);
  ASSERT_TRUE(run(kApplyBlockFull));
  EXPECT_EQ(g::r(g::V0), 1u);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kApplyBlock}));
}

struct draw {
  s32 x, y;
};

// Catches the marker's model draws. The stub checks the arguments that are the same for each draw
// and keeps the two coordinates and the four stack words for the test to compare.
class MarkerTest : public ParametersTest {
 protected:
  std::vector<draw> draws;
  std::vector<u32> extra;
  void SetUp() override {
    ParametersTest::SetUp();
    draws.clear();
    extra.clear();
    stub(kModelDrawPrefixed, [this](u32) {
      EXPECT_EQ(g::r(g::A0), kMarkerModel);
      EXPECT_EQ(g::r(g::A3), 0xFFFD0000u);
      draws.push_back({g::rs(g::A1), g::rs(g::A2)});
      for (u32 n = 0; n < 4; ++n) extra.push_back(g::rd32(g::r(g::SP) + 16 + 4 * n));
    });
    // With link mode and state latch both 1 the marker may be drawn; the cases change these two to
    // reach the other outcomes.
    poke32(prog::kLinkMode, 1);
    poke32(kStateLatch, 1);
  }
};

// A running count falls by one, and the point is rewritten relative to the screen's centre: x -
// 320, and 240 - y + 60 - 2 * the new count. For (100, 50) and 40 this gives -220 and 190 + 60 -
// 78 = 172. The model's coordinates are about 254.34 times these, cut towards zero. In the cases
// that reach the drawing, a new count of 15 or more draws and one of 14 or less does not.
TEST_F(MarkerTest, CallersCountRisesBlinksAndStops) {
  constexpr u32 kCount = 0x80720000u, kPoint = 0x80720010u;
  struct c {
    s32 count;
    s32 x, y;
    u32 link;
    s32 after;
    s32 px, py;
    bool drawn;
    s32 mx, my;
    u32 latch = 1;
  };
  const c cases[] = {
      {0, 320, 240, 1, 0, 320, 240, false, 0, 0},
      {30, 320, 240, 1, 29, 0, 2, true, 0, 508},
      {1, 320, 240, 1, 0, 0, 60, false, 0, 0},
      {17, 320, 240, 1, 16, 0, 28, true, 0, 7121},
      {16, 320, 240, 1, 15, 0, 30, true, 0, 7630},
      {15, 320, 240, 1, 14, 0, 32, false, 0, 0},
      {30, 320, 240, 0, 29, 320, 240, false, 0, 0},  // unlinked in that game state
      {30, 320, 240, 0, 29, 0, 2, true, 0, 508, 0},  // unlinked, the state latch clear
      {40, 100, 50, 1, 39, -220, 172, true, -55955, 43747},
  };
  for (const c& x : cases) {
    // The fixture is set up once for all these cases, so the caught draws are emptied by hand to
    // keep each size check to its own case.
    draws.clear();
    extra.clear();
    poke32(prog::kLinkMode, x.link);
    poke32(kStateLatch, x.latch);
    poke32(kCount, u32(x.count));
    poke32(kPoint, u32(x.x));
    poke32(kPoint + 4, u32(x.y));
    g::r(g::A0, kCount);
    g::r(g::A1, kPoint);
    ASSERT_TRUE(run(kScreenMarker));
    EXPECT_EQ(g::rds32(kCount), x.after) << x.count;
    EXPECT_EQ(g::rds32(kPoint), x.px) << x.count;
    EXPECT_EQ(g::rds32(kPoint + 4), x.py) << x.count;
    ASSERT_EQ(draws.size(), x.drawn ? 1u : 0u) << x.count;
    if (x.drawn) {
      EXPECT_EQ(draws[0].x, x.mx);
      EXPECT_EQ(draws[0].y, x.my);
      EXPECT_EQ(extra, (std::vector<u32>{0, 0, 0, 0x4000}));
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

// Bit 16 of the record's word starts a count at 30 unless bit 3 of the game flags is set; the same
// call already takes it to 29. A count that is running goes on without either condition, as the
// last case shows.
TEST_F(MarkerTest, OwnCountStartsFromTheRecordAndProjectsTheObject) {
  constexpr u32 kRecord = 0x80730000u;
  struct c {
    u32 word;
    u8 flags;
    s32 count;
    bool projects;
    s32 after;
    s32 px, py;
    bool drawn;
  };
  const c cases[] = {
      {0x00010000u, 0x00, 0, true, 29, 80, -58, true},
      {0xFFFEFFFFu, 0x00, 0, false, 0, 7, 8, false},
      {0x00010000u, 0x08, 0, false, 0, 7, 8, false},
      {0x00000000u, 0x08, 5, true, 4, 80, -8, false},
  };
  for (const c& x : cases) {
    TearDown();
    SetUp();
    stub(kObjectProject, [](u32) {
      // The projected point goes straight into the marker's own point, which the shared step then
      // rewrites: (400, 300) with a new count of 29 becomes 80 and 240 - 300 + 60 - 58 = -58.
      g::wr32(g::r(g::A2), 400);
      g::wr32(g::r(g::A2) + 4, 300);
      g::r(g::V0, 0);
    });
    poke32(kRecord, x.word);
    poke8(prog::kGameFlags, x.flags);
    poke32(kMarkerCount, u32(x.count));
    // These values stay in the cases without a projection, which shows that the point is not
    // touched while no count runs.
    poke32(kMarkerPoint, 7);
    poke32(kMarkerPoint + 4, 8);
    g::r(g::A0, kRecord);
    ASSERT_TRUE(run(kOwnMarker));
    ASSERT_EQ(count(kObjectProject), x.projects ? 1 : 0);
    if (x.projects) {
      EXPECT_EQ(arg(kObjectProject, 0, 0), 0xFFFFFFFFu);
      EXPECT_EQ(arg(kObjectProject, 0, 1), 3u);
      EXPECT_EQ(arg(kObjectProject, 0, 2), kMarkerPoint);
    }
    EXPECT_EQ(g::rds32(kMarkerCount), x.after);
    EXPECT_EQ(g::rds32(kMarkerPoint), x.px);
    EXPECT_EQ(g::rds32(kMarkerPoint + 4), x.py);
    EXPECT_EQ(draws.size(), x.drawn ? 1u : 0u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

}  // namespace
