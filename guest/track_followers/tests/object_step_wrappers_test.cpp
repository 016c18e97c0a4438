// The wrappers of the shared object routines: the large object's bank swap,
// transition length, hand-over to its linked record, release and skip-once
// requests, the hidden update word and the transition ratio; the linked
// object's id resolution and its markers.
#include <gtest/gtest.h>

#include <string>

#include "guest/testing/pool_bounds.h"
#include "guest/track_followers/tests/follower_test.h"

using namespace track_followers;

namespace {

// Guest addresses of the two routines under test; the tests start them with run or spent, with the
// record's address in A0.
constexpr u32 kTransitions = 0x80044B80u;
constexpr u32 kIdWrapper = 0x80043A64u;
// The record under test, its linked record and its partner are three different pool slots, so a
// write that lands on the wrong one shows up in the checks.
constexpr s32 kIndex = 10, kLinked = 11, kPartner = 12;
const u32 kRec = pool_record(kIndex);
const u32 kLink = pool_record(kLinked);

// The starting state is a record linked to slot 11, with no companion, a 100-frame track and a
// transition length of 10. Tests with several cases call SetUp and TearDown around each one, so
// recorded calls and altered fields do not carry over from case to case.
class TransitionTest : public FollowerTest {
 protected:
  // Both lists are filled from inside the stubs because the wrapper changes these fields for the
  // length of a call and puts them back; reading the record after the call would miss the
  // temporary value.
  std::vector<u32> due_seen;    // word +32 as the large routine saw it
  std::vector<s16> frame_seen;  // +286 as the update saw it

  void SetUp() override {
    FollowerTest::SetUp();
    due_seen.clear();
    frame_seen.clear();
    // Two recognisable values: 2.5 turns up in the track scale when the reset has run, and -1 in
    // the weight when no ratio applies, which no quotient in these tests can equal.
    pokef(kSwitchScale, 2.5f);
    pokef(kRatioDefault, -1.0f);
    poke16(kRec + ANCHOR_INDEX, kLinked);
    poke16(kRec + OBJ_COMPANION, 0xFFFF);
    poke16(kRec + OBJ_FRAME_COUNT, 100);
    poke16(kRec + TRANSITION_SPAN, 10);
    poke16(kRec + OBJ_TRACK_STATE, 0xFFFF);
    stub(kObjectUpdate, [this](u32) { frame_seen.push_back(s16(peek16(kRec + OBJ_TRACK_FRAME))); });
    stub(kObjectStep, [this](u32) { due_seen.push_back(peek32(kRec + REC_DESCRIPTOR)); });
    stub(kTrackOpen);
  }
  // Fills one eight-byte bank table entry: the address word at +0 and the length halfword at +4.
  // The id is the bare index, without the flag bits that the record's halfwords carry above it.
  void bank(u32 id, u32 address, s16 length) {
    poke32(kBankTableA + 8 * id, address);
    poke16(kBankTableA + 8 * id + 4, u16(length));
  }
  bool call() {
    g::r(g::A0, kRec);
    return run(kTransitions);
  }
};

TEST_F(TransitionTest, PendingSwitchNegatesTheFrameForTheUpdateAndResetsTheStepParameters) {
  // Frame 7 reaches the update as -7 and triggers the reset. Frame 0 is its own negative, so the
  // update sees 0 and the step parameters must stay as they were.
  for (s16 frame : {s16(7), s16(0)}) {
    SetUp();
    poke16(kRec + FOLLOWER_SWITCH, 0x8033);
    poke16(kRec + OBJ_TRACK_FRAME, u16(frame));
    // With bit 13 set here, the reset also leaves 2 in the part control halfword, which is checked
    // below.
    poke16(kRec + OBJ_DRAW_FLAGS, 0x2000);
    poke32(kRec + REC_DESCRIPTOR, 0x11223344u);
    halves(kRec + OBJ_POS_STEP, {1, 2, 3});
    poke32(kRec + OBJ_HEIGHT_OFFSET, 5);
    ASSERT_TRUE(call());
    EXPECT_EQ(frame_seen, (std::vector<s16>{s16(-frame)}));
    // The large routine must find 0 in the descriptor word, while the record has its old value
    // back once the call returns.
    EXPECT_EQ(due_seen, (std::vector<u32>{0}));
    EXPECT_EQ(peek32(kRec + REC_DESCRIPTOR), 0x11223344u);
    EXPECT_EQ(s16(peek16(kRec + OBJ_TRACK_FRAME)), frame);
    EXPECT_EQ(calls_of(kObjectUpdate)[0].a[0], kRec + OBJ_STATE_FLAGS);
    // Each comparison below is matched against this flag, so one set of lines proves both that the
    // reset writes all four fields for frame 7 and that it writes none of them for frame 0.
    const bool reset = frame > 0;
    EXPECT_EQ(peekf(kRec + OBJ_TRACK_SCALE + 4) == 2.5f, reset);
    EXPECT_EQ(peek16(kRec + OBJ_POS_STEP + 2) == 0, reset);
    EXPECT_EQ(peek32(kRec + OBJ_HEIGHT_OFFSET) == 0, reset);
    EXPECT_EQ(peek16(kRec + OBJ_PART_CONTROL) == 2, reset);
    TearDown();
  }
}

TEST_F(TransitionTest, TransitionLengthIsHalfTheNewLengthCappedBelowTheOldOne) {
  // The length is half the new one, at most 30 and at most the old length less one. So 61 gives
  // 30, 80 gives 30 instead of 40, and 61 against an old length of 10 gives 9. Halving rounds
  // toward zero, since -3 gives -1 where an arithmetic shift would give -2. An old length of 0
  // gives -1.
  struct span_case {
    s16 new_length, old_length, span;
  } cases[] = {{61, 100, 30}, {59, 100, 29}, {80, 100, 30}, {-3, 100, -1}, {61, 10, 9}, {61, 0, -1}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kRec + OBJ_STATE_FLAGS, 2);
    poke16(kRec + FOLLOWER_SWITCH, 0x8000 | 0x155);
    // The new bank is named by the select halfword and the old one by the switch word. The extra
    // high bits in both must be masked off before the table is indexed: 0xF8AA means bank 0x0AA.
    poke16(kRec + OBJ_TRACK_SELECT, 0xF800 | 0x0AA);
    bank(0x0AA, 0, c.new_length);
    bank(0x155, 0, c.old_length);
    ASSERT_TRUE(call());
    EXPECT_EQ(s16(peek16(kRec + TRANSITION_SPAN)), c.span) << c.new_length << " " << c.old_length;
    EXPECT_EQ(count(kTrackOpen), 0);
    EXPECT_EQ(count(kObjectStep), 1);
    TearDown();
  }
}

TEST_F(TransitionTest, SwapModeTurnsABareBankIdIntoAPendingSwitch) {
  poke32(kRec + OBJ_STATE_FLAGS, 2);
  poke16(kRec + FOLLOWER_SWITCH, 0x0123);
  // Only the low ten bits trade places. 0xFC45 holds id 0x045 under the flags 0xFC00, so the
  // select becomes 0xFC00 | 0x123 = 0xFD23, and the old id goes to the switch word with bit 15
  // added, 0x8045.
  poke16(kRec + OBJ_TRACK_SELECT, 0xFC45);
  bank(0x123, 0, 40);
  bank(0x45, 0, 50);
  ASSERT_TRUE(call());
  EXPECT_EQ(peek16(kRec + FOLLOWER_SWITCH), 0x8045);
  EXPECT_EQ(peek16(kRec + OBJ_TRACK_SELECT), 0xFD23);
  // Half of 40, the length of the bank just swapped in; measuring before the swap would give 25
  // from the other bank.
  EXPECT_EQ(peek16(kRec + TRANSITION_SPAN), 20);

  // Bit 31 blocks the swap; the bare id is then dropped.
  SetUp();
  poke32(kRec + OBJ_STATE_FLAGS, 0x80000002u);
  poke16(kRec + FOLLOWER_SWITCH, 0x0123);
  poke16(kRec + OBJ_TRACK_SELECT, 0xFC45);
  ASSERT_TRUE(call());
  EXPECT_EQ(peek16(kRec + FOLLOWER_SWITCH), 0);
  EXPECT_EQ(peek16(kRec + OBJ_TRACK_SELECT), 0xFC45);
  EXPECT_EQ(s16(peek16(kRec + TRANSITION_SPAN)), -1);
}

TEST_F(TransitionTest, HandOverGivesTheLinkedRecordThePoseAndTheOutgoingTrack) {
  // Bank ids below 825 are opened from the table; 900 lies past that limit and takes the path
  // without a track. Both fit in the ten id bits.
  for (u32 id : {0x1A0u, 900u}) {
    SetUp();
    poke16(kRec + FOLLOWER_SWITCH, 0x8000 | 0x50);
    poke16(kRec + OBJ_TRACK_SELECT, u16(0xC000 | id));
    poke16(kRec + OBJ_DRAW_FLAGS, 0x1234);
    // Frame 95 of 100 with a transition length of 5 is exactly the point where the length still
    // fits before the end, and the hand-over already happens there.
    poke16(kRec + OBJ_TRACK_FRAME, 95);
    poke16(kRec + OBJ_FRAME_COUNT, 100);
    poke16(kRec + TRANSITION_SPAN, 5);
    // The pose fields hold the running values 1 to 30, so a field copied to the wrong place, cut
    // short or taken from the local instead of the world pose cannot match by chance.
    words(kRec + OBJ_LOCAL_POS, {1, 2, 3});
    halves(kRec + OBJ_LOCAL_ANGLES, {4, 5, 6});
    put_matrix(kRec + OBJ_LOCAL_MATRIX, {7, 8, 9, 10, 11, 12, 13, 14, 15});
    words(kRec + OBJ_WORLD_POS, {16, 17, 18});
    halves(kRec + OBJ_WORLD_ANGLES, {19, 20, 21});
    put_matrix(kRec + OBJ_WORLD_MATRIX, {22, 23, 24, 25, 26, 27, 28, 29, 30});
    // 131 is 128 + 3, and the open must receive 3, so the 128 is stripped from the entry number on
    // the way.
    poke16(kLink + OBJ_TRACK_ENTRY, 131);
    poke32(kLink + OBJ_STATE_FLAGS, 0x100);
    poke32(kLink + OBJ_TRACK_BANK, 0xCAFE);
    poke16(kLink + OBJ_TRACK_STATE, 0x7777);
    poke16(kLink + OBJ_FRAME_STATE, 2);
    bank(0x1A0, 0x80300000u, 40);
    ASSERT_TRUE(call());
    EXPECT_EQ(s16(peek16(kLink + FOLLOWER_TIMER)), -2);
    // Bit 1 is added to the linked record's flags, and the 0x100 already there must survive.
    EXPECT_EQ(peek32(kLink + OBJ_STATE_FLAGS), 0x102u);
    EXPECT_EQ(peek16(kLink + OBJ_DRAW_FLAGS), 0x1234);
    EXPECT_EQ(peek16(kLink + OBJ_TRACK_SELECT), u16(0xC000 | id));
    EXPECT_EQ(peek16(kLink + OBJ_TRACK_FRAME), 95);
    EXPECT_EQ(words(kLink + OBJ_LOCAL_POS), (std::array<s32, 3>{1, 2, 3}));
    EXPECT_EQ(halves(kLink + OBJ_LOCAL_ANGLES), (std::array<s16, 3>{4, 5, 6}));
    EXPECT_EQ(get_matrix(kLink + OBJ_LOCAL_MATRIX), (matrix{7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(words(kLink + OBJ_WORLD_POS), (std::array<s32, 3>{16, 17, 18}));
    EXPECT_EQ(halves(kLink + OBJ_WORLD_ANGLES), (std::array<s16, 3>{19, 20, 21}));
    EXPECT_EQ(get_matrix(kLink + OBJ_WORLD_MATRIX), (matrix{22, 23, 24, 25, 26, 27, 28, 29, 30}));
    if (id < 825) {
      auto open = calls_of(kTrackOpen);
      ASSERT_EQ(open.size(), 1u);
      EXPECT_EQ(open[0].a[0], 0x80300000u);
      EXPECT_EQ(open[0].a[1], 3u);
      EXPECT_EQ(open[0].a[2], kLink + OBJ_TRACK_STATE);
      EXPECT_EQ(open[0].a[3], kLink + OBJ_FRAME_COUNT);
      EXPECT_EQ(peek32(kLink + OBJ_TRACK_BANK), 0x80300000u);
      EXPECT_EQ(peek16(kLink + OBJ_FRAME_STATE), 2);
    } else {
      // With no bank to open, the linked record's track state and frame state are cleared and its
      // frame count becomes -100, while the bank word keeps its old value.
      EXPECT_EQ(count(kTrackOpen), 0);
      EXPECT_EQ(peek16(kLink + OBJ_TRACK_STATE), 0);
      EXPECT_EQ(s16(peek16(kLink + OBJ_FRAME_COUNT)), -100);
      EXPECT_EQ(peek16(kLink + OBJ_FRAME_STATE), 0);
      EXPECT_EQ(peek32(kLink + OBJ_TRACK_BANK), 0xCAFEu);
    }
    // The record restarts at frame 1 on the new bank, in the ratio phase.
    EXPECT_EQ(peek32(kRec + OBJ_STATE_FLAGS), 2u);
    EXPECT_EQ(peek16(kRec + OBJ_TRACK_SELECT), 0xC050);
    EXPECT_EQ(peek16(kRec + OBJ_TRACK_FRAME), 1);
    EXPECT_EQ(peek16(kRec + FOLLOWER_SWITCH), 0x4050);
    // The ratio is worked out in the same call as the hand-over, from the restarted frame: 1 / 5.
    EXPECT_EQ(peekf(kRec + ANCHOR_WEIGHT), 0.2f);
    TearDown();
  }
}

TEST_F(TransitionTest, LinkedFrameTestHandsOverAgainOnlyToALinkedRecordThatIsFree) {
  struct again_case {
    u32 flags;
    s16 link_index, link_frame;
    bool handed;
    u16 switch_after;
    s16 span_after;
  } cases[] = {
      {0x80000002u, kLinked, -1, true, 0x4050, 10},
      {0x80000002u, kLinked, 0, false, 0x4050, 10},
      {0x00000002u, kLinked, -1, false, 0, -1},
      {0x80000002u, -1, -1, false, 0x4050, 10},  // no linked record: nobody to hand over to
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kRec + OBJ_STATE_FLAGS, c.flags);
    poke16(kRec + FOLLOWER_SWITCH, 0x4050);
    poke16(kRec + OBJ_TRACK_SELECT, 0x20);
    poke16(kRec + OBJ_TRACK_FRAME, 1);
    poke16(kRec + ANCHOR_INDEX, u16(c.link_index));
    poke16(kLink + OBJ_TRACK_FRAME, u16(c.link_frame));
    // Index -1 taken as a real slot would address the bytes just before the pool. They are filled
    // with a pattern so that the check at the end can tell whether the flags word there was
    // written.
    fill(kPool - kRecordSize, kRecordSize, 0xAB);
    bank(0x20, 0x80300000u, 40);
    ASSERT_TRUE(call());
    EXPECT_EQ(count(kTrackOpen), c.handed ? 1 : 0);
    EXPECT_EQ(peek16(kLink + OBJ_TRACK_FRAME), u16(c.handed ? 1 : c.link_frame));
    EXPECT_EQ(peek16(kRec + FOLLOWER_SWITCH), c.switch_after);
    EXPECT_EQ(s16(peek16(kRec + TRANSITION_SPAN)), c.span_after);
    EXPECT_EQ(peek32(kPool - kRecordSize + OBJ_STATE_FLAGS), 0xABABABABu);
    TearDown();
  }
}

// The linked record's index on both sides of the pool's end: the pool's
// last record is handed over to; an index past the pool names no linked
// record (though the bytes there look like a free one), as -1 does.
TEST_F(TransitionTest, LinkedIndexAtThePoolsEnd) {
  for (s16 link : {s16(399), s16(400), s16(0x7FFF)}) {
    // Both ways into the hand-over are tried, the linked-frame test at frame 1 and the end of the
    // track at frame 95, since each has to reject an index outside the pool.
    for (bool linked_frame_test : {true, false}) {
      SetUp();
      pool_bounds::fill_past_pool();
      // The frame is set before the copy, so that slot 399 receives a record that looks free. Slot
      // 400 is marked free separately, which leaves the index check as the reason it is refused.
      poke16(kLink + OBJ_TRACK_FRAME, 0xFFFF);
      pool_bounds::copy_record(kLinked, 399);
      poke16(object_pool::record(400) + OBJ_TRACK_FRAME, 0xFFFF);
      poke16(kRec + ANCHOR_INDEX, u16(link));
      if (linked_frame_test) {
        poke32(kRec + OBJ_STATE_FLAGS, 0x80000002u);
        poke16(kRec + FOLLOWER_SWITCH, 0x4050);
        poke16(kRec + OBJ_TRACK_SELECT, 0x20);
        poke16(kRec + OBJ_TRACK_FRAME, 1);
      } else {
        poke16(kRec + FOLLOWER_SWITCH, 0x8000 | 0x50);
        poke16(kRec + OBJ_TRACK_SELECT, 0xC1A0);
        poke16(kRec + OBJ_TRACK_FRAME, 95);
        poke16(kRec + TRANSITION_SPAN, 5);
      }
      bank(0x20, 0x80300000u, 40);
      bank(0x1A0, 0x80300000u, 40);
      ASSERT_TRUE(call());
      const bool handed = link == 399;
      EXPECT_EQ(count(kTrackOpen), handed ? 1 : 0) << link << " " << linked_frame_test;
      if (handed) {
        EXPECT_EQ(calls_of(kTrackOpen)[0].a[2], object_pool::record(399) + OBJ_TRACK_STATE);
      }
      // A hand-over would have replaced this with the giver's frame, 1 or 95.
      EXPECT_EQ(peek16(object_pool::record(400) + OBJ_TRACK_FRAME), 0xFFFFu) << link;
      TearDown();
    }
  }
}

TEST_F(TransitionTest, ReleaseSkipOnceAndPauseDecideWhatRuns) {
  // The pause is the strongest: with it set, neither the release nor the skip request takes effect
  // and the large routine still runs, but the update does not. Otherwise a release or a skip
  // request stops both routines, and only the release marks records.
  struct gate_case {
    const char* what;
    u32 flags;
    s16 partner, skip, pause;
    bool own_released, partner_released, updated, stepped;
  } cases[] = {
      {"release", OBJF_REMOVE, kPartner, 0, 0, true, true, false, false},
      {"release alone", OBJF_REMOVE, -1, 0, 0, true, false, false, false},
      {"skip once", 0, kPartner, 1, 0, false, false, false, false},
      {"paused", OBJF_REMOVE, kPartner, 1, 1, false, false, false, true},
      {"plain", 0, kPartner, 0, 0, false, false, true, true},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kRec + OBJ_STATE_FLAGS, c.flags);
    poke16(kRec + OBJ_COMPANION, u16(c.partner));
    poke16(kRec + OBJ_SKIP_UPDATE, u16(c.skip));
    poke16(kPause, u16(c.pause));
    poke32(kRec + REC_DESCRIPTOR, 1);
    poke16(kRec + FOLLOWER_SWITCH, 0x8001);
    poke16(kRec + OBJ_TRACK_FRAME, 3);
    ASSERT_TRUE(call());
    // Bit 15 of the record flags is the release mark. The partner's slot is checked in every case,
    // so the release without a partner also proves that slot 12 is left alone.
    EXPECT_EQ((peek16(kRec + REC_FLAGS) & 0x8000) != 0, c.own_released) << c.what;
    EXPECT_EQ((peek16(pool_record(kPartner) + REC_FLAGS) & 0x8000) != 0, c.partner_released) << c.what;
    EXPECT_EQ(count(kObjectUpdate), c.updated ? 1 : 0) << c.what;
    EXPECT_EQ(count(kObjectStep), c.stepped ? 1 : 0) << c.what;
    // The request is used up by the call that honours it. The text is compared as a string,
    // because comparing the pointers would not be reliable.
    if (std::string(c.what) == "skip once") {
      EXPECT_EQ(peek16(kRec + OBJ_SKIP_UPDATE), 0);
    }
    // Without the large routine the frame stays negated until the next call.
    EXPECT_EQ(s16(peek16(kRec + OBJ_TRACK_FRAME)), c.stepped ? 3 : -3) << c.what;
    TearDown();
  }
}

TEST_F(TransitionTest, RatioPhaseDividesTheFrameByTheLengthUntilItEnds) {
  // The ratio is frame over length, 3 / 12 = 0.25, until the frame reaches the length; at 12 of 12
  // the default -1 comes back and the length becomes -2. A length of 0 gives the default as well,
  // and a pending switch (bit 15) holds the ratio at the default while keeping its word.
  struct ratio_case {
    u16 word;
    s16 frame, span;
    float ratio;
    u16 word_after;
    s16 span_after;
  } cases[] = {
      {0x4050, 3, 12, 0.25f, 0x4050, 12},
      {0x4050, 4, 12, 4.0f / 12.0f, 0x4050, 12},  // the phase bit kept below frame 5
      {0x4050, 5, 12, 5.0f / 12.0f, 0, 12},       // and dropped from frame 5 on
      {0x4050, 6, 12, 0.5f, 0, 12},
      {0x4050, 12, 12, -1.0f, 0, -2},
      {0, 3, 12, 0.25f, 0, 12},  // the ratio goes on without the phase bit
      {0, 3, 0, -1.0f, 0, 0},
      {0x0050, 3, 12, -1.0f, 0, 12},  // a bare id is dropped
      {0x8050, 3, 12, -1.0f, 0x8050, 12},
      {0x4050, -32768, 12, -1.0f, 0x4050, 12},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + FOLLOWER_SWITCH, c.word);
    poke16(kRec + OBJ_TRACK_FRAME, u16(c.frame));
    poke16(kRec + TRANSITION_SPAN, u16(c.span));
    // The longest possible track keeps every frame in the table far from the end, so no hand-over
    // can interfere with the pending-switch case.
    poke16(kRec + OBJ_FRAME_COUNT, 0x7FFF);
    ASSERT_TRUE(call());
    // For the lowest halfword value the ratio column is not compared; that case checks that the
    // word, the length and the frame come through unchanged.
    if (c.frame != -32768) {
      EXPECT_EQ(peekf(kRec + ANCHOR_WEIGHT), c.ratio) << c.word << " " << c.frame;
    }
    EXPECT_EQ(peek16(kRec + FOLLOWER_SWITCH), c.word_after) << c.word << " " << c.frame;
    EXPECT_EQ(s16(peek16(kRec + TRANSITION_SPAN)), c.span_after) << c.word << " " << c.frame;
    EXPECT_EQ(s16(peek16(kRec + OBJ_TRACK_FRAME)), c.frame);
    TearDown();
  }
}

// A release with the pending switch's reset and a partner runs each of
// its steps whole: the prologue (5), the reset (24, bit 13 set), the pause
// test (3), the release with the partner's flag (24), the epilogue (6).
TEST_F(TransitionTest, AReleaseAfterTheResetTakesTheWordsOfItsSteps) {
  poke32(kRec + OBJ_STATE_FLAGS, OBJF_REMOVE);
  poke16(kRec + OBJ_COMPANION, u16(kPartner));
  poke16(kRec + FOLLOWER_SWITCH, 0x8033);
  poke16(kRec + OBJ_TRACK_FRAME, 7);
  poke16(kRec + OBJ_DRAW_FLAGS, 0x2000);
  g::r(g::A0, kRec);
  // The sum is 62 words. Measuring also runs the routine, so the record can be inspected
  // afterwards.
  EXPECT_EQ(spent(kTransitions), cost(5 + 24 + 3 + 24 + 6, 0));
  // The release leaves before the large routine, after which the sign would have been restored.
  EXPECT_EQ(s16(peek16(kRec + OBJ_TRACK_FRAME)), -7);
  EXPECT_EQ(peek16(kRec + OBJ_PART_CONTROL), u16(2));
}

class IdWrapperTest : public FollowerTest {};

TEST_F(IdWrapperTest, ResolvesTheLinkBeforeTheObjectRoutineAndSetsTheMarkersAfter) {
  // Bits 21 and 23 ask for a lookup, and its answer becomes the link, even when it is -1. With
  // neither bit the link is set to -1 without a lookup. Bit 26 puts -2 in the draw select and
  // turns a frame state of 2 into 0, but leaves a state of 1 as it is.
  struct id_case {
    u32 flags;
    u32 found;
    bool sets_bit26;
    s16 state;
    bool looked_up;
    s16 link, display, state_after;
  } cases[] = {
      {0x200000, 9, false, 2, true, 9, 0x55, 2},
      {0x800000, 0xFFFFFFFFu, false, 2, true, -1, 0x55, 2},
      {0x400000, 9, false, 2, false, -1, 0x55, 2},
      {0x4000000, 9, false, 2, false, -1, -2, 0},
      {0x4200000, 9, false, 1, true, 9, -2, 1},
      {0x200000, 7, true, 2, true, 7, -2, 0},  // bit 26 set by the object routine
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kRec + OBJ_STATE_FLAGS, c.flags);
    // A negative halfword id: the lookup must receive it sign-extended, as 0xFFFFFFF3.
    poke16(kRec + TRACK_ANCHOR_ID, 0xFFF3);
    // A stale link that matches no expected result, so a wrapper that failed to write the link
    // before the object routine would be caught.
    poke16(kRec + ANCHOR_INDEX, 0x3333);
    poke16(kRec + OBJ_DRAW_SELECT, 0x55);
    poke16(kRec + OBJ_FRAME_STATE, u16(c.state));
    s16 seen_link = 0;
    stub_ret(kFindObject, c.found);
    // The stub notes the link as the object routine finds it. In the last case it also sets bit 26
    // itself, which shows that the wrapper reads the flags again after the call instead of relying
    // on a copy taken earlier.
    stub(kAnchoredBlend, [&, c](u32) {
      seen_link = s16(peek16(kRec + ANCHOR_INDEX));
      if (c.sets_bit26) poke32(kRec + OBJ_STATE_FLAGS, peek32(kRec + OBJ_STATE_FLAGS) | 0x4000000u);
    });
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kIdWrapper));
    auto lookups = calls_of(kFindObject);
    ASSERT_EQ(lookups.size(), c.looked_up ? 1u : 0u);
    if (c.looked_up) {
      EXPECT_EQ(lookups[0].a[0], 0xFFFFFFF3u);
    }
    EXPECT_EQ(seen_link, c.link);
    EXPECT_EQ(calls_of(kAnchoredBlend).at(0).a[0], kRec);
    EXPECT_EQ(s16(peek16(kRec + OBJ_DRAW_SELECT)), c.display);
    EXPECT_EQ(s16(peek16(kRec + OBJ_FRAME_STATE)), c.state_after);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace

// The partner index on both sides of the pool's end: the pool's last record
// is released with the follower; an index past the pool, or below 0 other
// than -1, is no partner, and nothing past the pool is marked.
TEST_F(TransitionTest, PartnerIndexAtThePoolsEnd) {
  // The follower's own release must go through for every index, valid or not; a bad partner index
  // may not stop it.
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    pool_bounds::fill_past_pool();
    poke32(kRec + OBJ_STATE_FLAGS, OBJF_REMOVE);
    poke16(kRec + OBJ_COMPANION, u16(edge.index));
    poke32(kRec + REC_DESCRIPTOR, 1);
    ASSERT_TRUE(call());
    EXPECT_EQ(peek16(kRec + REC_FLAGS) & 0x8000, 0x8000) << edge.index;
    EXPECT_EQ(peek16(pool_record(399) + REC_FLAGS), edge.in_pool ? 0x8000 : 0) << edge.index;
    // 0x0101 is the fill pattern; a release mark written here would turn it into 0x8101.
    EXPECT_EQ(peek16(pool_record(400) + REC_FLAGS), 0x0101u) << edge.index;
    TearDown();
  }
}
