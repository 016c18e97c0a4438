/*
 * Runs guest routines that turn scoring events into points, a combo count and link messages, then
 * compares guest memory, registers and recorded calls with worked values. An event for the own
 * record goes straight to kApply; one for the other record is queued for kEncode57, and the
 * decoder of message 57 ends in kApply on the receiving end. kApply adds the points to the own
 * record and queues a block for kEncode58, so that the peer can add the same points. Callees are
 * stubbed test by test, so kApply and kDisplay run for real in some tests and are recorded calls
 * in others.
 */
#include <vector>

#include "guest/link_codecs/tests/link_codec_test.h"
#include "guest/linked_play/linked_play.h"

namespace {

using namespace linked_play;

// Most tests rely on the defaults of SetUp: own index 0, so that kRecords is the own record, and a
// link mode other than 0, without which kApply does nothing.
class ScoreEventsTest : public LinkCodecTest {
 protected:
  std::vector<std::vector<u8>> queued;  // argument blocks handed to the queue
  void SetUp() override {
    LinkCodecTest::SetUp();
    queued.clear();
    stub(kAddPoints);
    stub(kShowCombo);
    stub(kQueueOutcome);
    // The six bytes are copied during the call, so a later change to the guest's argument block
    // cannot alter what the test compares.
    stub(kQueue, [this](u32) {
      const u32 a = g::r(g::A1);
      std::vector<u8> b;
      for (u32 k = 0; k < 6; ++k) b.push_back(g::rd8(a + k));
      queued.push_back(b);
      g::r(g::V0, 3);
    });
    poke32(kLocalIndex, 0);
    poke32(kLinkMode, 2);
    // First table: rows 0-2 usable, row 3 ends; second table distinct.
    for (u32 r = 0; r < 4; ++r)
      for (u32 i = 0; i < 6; ++i) {
        // Each value names its place: word 2 of row 1 is 202 in the first table and 2002 in the
        // second. The second table has no end row (its row 3 starts at 4000), so a row that stops
        // at 2 was stopped by the first table.
        poke32(kScoreTable1 + kRowSize * r + 4 * i, r == 3 ? 0xFFFFFFFFu : 100 * (r + 1) + i);
        poke32(kScoreTable2 + kRowSize * r + 4 * i, 1000 * (r + 1) + i);
      }
  }
  void apply(u32 flags, s32 value) {
    g::r(g::A0, flags);
    g::r(g::A1, u32(value));
    ASSERT_TRUE(run(kApply));
  }
};

TEST_F(ScoreEventsTest, ApplyTakesPointsAndRunsTheCombo) {
  struct C {
    u32 flags;
    s32 value;
    u32 row;
    u32 combo;
    u32 points;
    u32 row_after, combo_after;
  };
  // Both 0x04 cases at row 0 matter for the run bit. From 0x00 the count is 0, so bit 7 flips to
  // 0x80 and the step makes 0x81; from 0xFF the count is 0x7F, so nothing flips and the step alone
  // gives 0x100.
  const std::vector<C> cases = {
      {0x00, 2, 1, 0x05, 202, 1, 0x05},         // table 1, row 1, word 2
      {0x02, 7, 1, 0x05, 2000, 1, 0x05},        // table 2, value 6+ takes word 0
      {0x00, 5, 2, 0x05, 305, 2, 0x05},         // value 5: the row's last word
      {0x00, 6, 2, 0x05, 300, 2, 0x05},         // value 6: the row's first word
      {0x10, -40, 1, 0x05, u32(-40), 1, 0x05},  // explicit points
      {0x04, 1, 0, 0x00, 101, 1, 0x81},         // a run begins: bit 7 flips
      {0x04, 1, 1, 0x83, 201, 2, 0x84},         // goes on
      {0x06, 0, 2, 0x84, 3000, 2, 0x85},        // first table's end stops the row, also for table 2
      {0x04, 0, 0, 0xFF, 100, 1, 0x100},        // the count carries into the run bit
  };
  for (const C& c : cases) {
    SetUp();
    poke32(kComboRow, c.row);
    poke32(kCombo, c.combo);
    poke32(kComboCountdown, 7);
    apply(c.flags, c.value);
    EXPECT_EQ(peek32(kComboRow), c.row_after) << std::hex << c.flags << " " << c.value;
    EXPECT_EQ(peek32(kCombo), c.combo_after);
    EXPECT_EQ(peek32(kComboCountdown), (c.flags & EV_COMBO) ? 50u : 7u);
    ASSERT_EQ(count(kAddPoints), 1);
    EXPECT_EQ(calls_of(kAddPoints)[0].a[0], kRecords);
    EXPECT_EQ(calls_of(kAddPoints)[0].a[1], c.points);
    // For a combo of 0x100 the whole word is not 0, so kShowCombo is still called, while the
    // queued byte is 0.
    const u32 cv = (c.flags & EV_COMBO) ? c.combo_after : 0;
    EXPECT_EQ(count(kShowCombo), cv != 0 ? 1 : 0);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(calls_of(kQueue)[0].a[0], kEncode58);
    EXPECT_EQ(calls_of(kQueue)[0].a[3], 0x01000020u);
    EXPECT_EQ(queued[0][0], u8(c.points >> 8));
    EXPECT_EQ(queued[0][1], u8(c.points));
    EXPECT_EQ(queued[0][2], u8(cv));
    // kEncode58 turns a nonzero fourth byte into message 0x59, which the peer applies to the
    // record that is not its own, that is, to this side's record.
    EXPECT_EQ(queued[0][3], 1);
    // The sign is taken from all 32 bits: -40 adds no event, though its queued low half 0xFFD8
    // would be positive if read unsigned.
    EXPECT_EQ(peek16(kOwnEvents), s32(c.points) > 0 ? 1u : 0u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ScoreEventsTest, ApplyDoesNothingAloneOrRefused) {
  // The first pair has no link; the second has a link but bit 3 set in the game flags. Either
  // alone must stop the event before any call or count.
  for (auto [state, own] : std::vector<std::pair<u32, u8>>{{0, 0}, {2, 0x08}}) {
    SetUp();
    poke32(kLinkMode, state);
    poke8(kGameFlags, own);
    poke32(kCombo, 3);
    apply(0x1C, 50);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(peek32(kCombo), 3u);
    EXPECT_EQ(peek16(kOwnEvents), 0u);
    TearDown();
  }
}

TEST_F(ScoreEventsTest, PositivePointsCountAndConfirmTheirTag) {
  poke32(kRecordFlag, 1);
  poke32(kRecordFlag2, 1);
  poke32(kPlayRecordEvents, 9);
  poke32(kRingRead, 30);
  poke32(kRingWrite, 2);
  // The top two bits are the tag. Confirming 0x40 turns 0x45 and 0x40 into 0xFF, the latter
  // although its low bits are 0; 0x85 and 0xDF carry other tags.
  const std::vector<u8> ring = {0x45, 0x85, 0xDF, 0x40};  // slots 30, 31, 0, 1
  const u32 slots[] = {30, 31, 0, 1};
  for (int k = 0; k < 4; ++k) poke8(kRing + slots[k], ring[k]);
  poke8(kRing + 2, 0x41);  // at the write index: not outstanding
  apply(0x10 | EV_CONFIRM | 0x40, 5);
  EXPECT_EQ(peek32(kPlayRecordEvents), 10u);
  EXPECT_EQ(peek16(kOwnEvents), 1u);
  EXPECT_EQ(peek8(kRing + 30), 0xFF);
  EXPECT_EQ(peek8(kRing + 31), 0x85);
  EXPECT_EQ(peek8(kRing + 0), 0xDF);
  EXPECT_EQ(peek8(kRing + 1), 0xFF);
  EXPECT_EQ(peek8(kRing + 2), 0x41);
  // Zero points: mirrored, not counted, nothing confirmed.
  poke8(kRing + 31, 0x81);
  // Slot 31 now carries the tag being confirmed, so its staying 0x81 shows that zero points skip
  // the confirmation; the queue still grows to 2.
  apply(0x10 | EV_CONFIRM | 0x80, 0);
  EXPECT_EQ(peek16(kOwnEvents), 1u);
  EXPECT_EQ(peek8(kRing + 31), 0x81);
  EXPECT_EQ(queued.size(), 2u);
}

// The combo row moves onto a next row whose first word is 0 (0 or more),
// not onto one whose first word is -1; the points come from the row before.
TEST_F(ScoreEventsTest, ComboRowMovesOntoARowStartingAtZero) {
  poke32(kScoreTable1 + kRowSize * 2, 0);
  poke32(kComboRow, 1);
  apply(EV_COMBO, 3);
  EXPECT_EQ(peek32(kComboRow), 2u);
  // Row 1, word 3 is 100 * 2 + 3 = 203; taking the points after the move would give 303.
  EXPECT_EQ(calls_of(kAddPoints)[0].a[1], 203u);
  apply(EV_COMBO, 3);  // row 3 begins with -1
  EXPECT_EQ(peek32(kComboRow), 2u);
}

// The play-record count goes up only while both progress words are 1; the
// own event count goes up for any positive points.
TEST_F(ScoreEventsTest, PlayRecordCountNeedsBothProgressWordsAtOne) {
  struct C {
    u32 first, second;
    u32 counted;
  };
  // The cases with a 2 tell a comparison with exactly 1 from a mere test for nonzero.
  const std::vector<C> cases = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {1, 2, 0}, {2, 1, 0}};
  for (const C& c : cases) {
    SetUp();
    poke32(kRecordFlag, c.first);
    poke32(kRecordFlag2, c.second);
    poke32(kPlayRecordEvents, 9);
    apply(EV_POINTS, 5);
    EXPECT_EQ(peek32(kPlayRecordEvents), 9 + c.counted) << c.first << " " << c.second;
    EXPECT_EQ(peek16(kOwnEvents), 1u);
    TearDown();
  }
}

TEST_F(ScoreEventsTest, DisplayFollowsTheRun) {
  struct C {
    u32 acc, shown;
    u32 points, combo;
    u32 acc_after, shown_after;
    bool shows;
  };
  // Bit 7 tells one run from the next, which is why kApply flips it when a run begins. The same
  // bit adds up, 50 + 10 = 60, and keeps the old shown combo; a changed bit, or a sum of 0, starts
  // again at 10 and stores the new combo. A combo byte of 0 changes nothing.
  const std::vector<C> cases = {
      {0, 0x83, 10, 0, 0, 0x83, false},
      {50, 0x83, 10, 0x85, 60, 0x83, true},
      {50, 0x83, 10, 0x05, 10, 0x05, true},
      {0, 0x03, 10, 0x05, 10, 0x05, true},
  };
  for (const C& c : cases) {
    SetUp();
    poke32(kShownSum, c.acc);
    poke32(kShownCombo, c.shown);
    g::r(g::A0, c.points);
    g::r(g::A1, c.combo | 0x300);  // only the byte counts
    ASSERT_TRUE(run(kDisplay));
    EXPECT_EQ(peek32(kShownSum), c.acc_after);
    EXPECT_EQ(peek32(kShownCombo), c.shown_after);
    ASSERT_EQ(count(kShowCombo), c.shows ? 1 : 0);
    if (c.shows) {
      EXPECT_EQ(calls_of(kShowCombo)[0].a[0], c.combo & 0x7F);
      EXPECT_EQ(calls_of(kShowCombo)[0].a[1], c.acc_after);
    }
    TearDown();
  }
}

TEST_F(ScoreEventsTest, RoutingAppliesOwnAndSendsOther) {
  stub(kApply);
  poke32(kRecords + PR_FLAGS, 0x0A);  // bits 1 and 3
  poke32(kRecords + kRecordSize + PR_FLAGS, 0x02);
  struct C {
    u32 addr;
    u32 rec;
    u32 a1;
    u32 a3;
    u32 flags;
  };
  // Flag 0x02 follows bit 3 of the record's flags, 0x04 a nonzero A1, and 0x10 the second routine.
  // A low byte of A3 other than 1 adds 0x08 and its top two bits as the tag: 0x1C1 gives 0xC1,
  // hence 0x08 and 0xC0.
  const std::vector<C> cases = {
      {0x800B37C8u, kRecords, 1, 0x1C1, 0x0F | 0xC0},
      {0x800B37C8u, kRecords, 0, 0x101, 0x03},        // low byte exactly 1: no tag
      {0x800B37C8u, kRecords, 0, 0x81, 0x0B | 0x80},  // low byte 0x81 is not 1: tag 0x80
      {0x800B3894u, kRecords, 0, 0x40, 0x1B | 0x40},
      {0x800B3894u, kRecords + kRecordSize, 2, 0x01, 0x15},
      {0x800B37C8u, kRecords + kRecordSize, 0, 0x80, 0x89},
  };
  for (const C& c : cases) {
    queued.clear();
    // The call log runs on through the loop, so each case compares against the count before it and
    // reads the last call.
    const int before = count(kApply);
    g::r(g::A0, c.rec);
    g::r(g::A1, c.a1);
    g::r(g::A2, 0x1FFFE);  // low 16 bits, signed: -2
    g::r(g::A3, c.a3);
    ASSERT_TRUE(run(c.addr));
    if (c.rec == kRecords) {
      ASSERT_EQ(count(kApply), before + 1);
      EXPECT_EQ(calls_of(kApply).back().a[0], c.flags) << std::hex << c.addr << " " << c.a3;
      EXPECT_EQ(calls_of(kApply).back().a[1], 0xFFFFFFFEu);
      EXPECT_TRUE(queued.empty());
    } else {
      EXPECT_EQ(count(kApply), before);
      ASSERT_EQ(queued.size(), 1u);
      // The block is the flags as a big-endian word followed by the value's low halfword, the
      // layout kEncode57 reads.
      EXPECT_EQ(queued[0], (std::vector<u8>{0, 0, 0, u8(c.flags), 0xFF, 0xFE}));
      EXPECT_EQ(calls_of(kQueue).back().a[0], kEncode57);
      EXPECT_EQ(calls_of(kQueue).back().a[2], 0u);
      EXPECT_EQ(calls_of(kQueue).back().a[3], 0x01000020u);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(ScoreEventsTest, KindEventAppliesThenQueuesAHit) {
  // Kinds run from 0 to 2; 3 is the first one past them, and 0xFFFFFFFF would slip through a
  // signed upper bound alone.
  for (u32 k : {0u, 1u, 2u, 3u, 0xFFFFFFFFu}) {
    SetUp();
    stub(kApply);
    poke32(kRecords + PR_FLAGS, 0x08);
    for (u32 j = 0; j < 3; ++j) {
      // A zero word leaves out the combo flag, so kind 1 gives 0x12 and the others 0x16. The
      // points are a signed halfword: 0x8000 arrives as 0xFFFF8000.
      poke32(kKindWords + 8 * j, j == 1 ? 0 : 0x100);
      poke16(kKindPoints + 8 * j, u16(j == 2 ? 0x8000 : 300 + j));
    }
    g::r(g::A0, k);
    ASSERT_TRUE(run(0x800B3960u));
    if (k >= 3) {
      EXPECT_TRUE(calls().empty());
    } else {
      EXPECT_EQ(called_addrs(), (std::vector<u32>{kApply, kQueueOutcome}));
      EXPECT_EQ(calls_of(kApply)[0].a[0], k == 1 ? 0x12u : 0x16u);
      EXPECT_EQ(calls_of(kApply)[0].a[1], k == 2 ? 0xFFFF8000u : 300 + k);
      EXPECT_EQ(calls_of(kQueueOutcome)[0].a[0], 0xFFu);
    }
    TearDown();
  }
}

TEST_F(ScoreEventsTest, Message57RoundTrip) {
  // Flag 0x10 sends the value as two bytes, without it as the low byte alone. The decoder extends
  // the sign of the two-byte form, 0x8102 to 0xFFFF8102, but not of the single byte, where 0xF0
  // stays 240.
  for (auto [flags, want] :
       std::vector<std::pair<u8, std::vector<u8>>>{{0x14, {0x57, 0x14, 0x81, 0x02}}, {0x0C, {0x57, 0x0C, 0x02}}}) {
    poke32(kArgs, 0xEEEEEE00u | flags);
    poke16(kArgs + 4, 0x8102);
    EXPECT_EQ(encode(kEncode57), want);
  }
  stub(kApply);
  EXPECT_EQ(decode(0x800B12E0u, 0x57, {0x14, 0x81, 0x02}), 3);
  EXPECT_EQ(calls_of(kApply).back().a[0], 0x14u);
  EXPECT_EQ(calls_of(kApply).back().a[1], 0xFFFF8102u);
  EXPECT_EQ(decode(0x800B12E0u, 0x57, {0x0C, 0xF0}), 2);
  EXPECT_EQ(calls_of(kApply).back().a[1], 0xF0u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // Cut off by the end of the incoming stream: not applied.
  const int n = count(kApply);
  // Flags 0x10 ask for two value bytes and one is left, so the decoder returns the stream's end.
  poke8(kInEnd - 2, 0x10);
  g::r(g::A0, kInEnd - 2);
  ASSERT_TRUE(run(0x800B12E0u));
  EXPECT_EQ(g::r(g::V0), kInEnd);
  EXPECT_EQ(count(kApply), n);
}

TEST_F(ScoreEventsTest, Messages58And59) {
  for (auto [target, op] : std::vector<std::pair<u8, u8>>{{0, 0x58}, {1, 0x59}, {7, 0x59}}) {
    poke16(kArgs, 0xFF38);
    poke8(kArgs + 2, 0x83);
    poke8(kArgs + 3, target);
    EXPECT_EQ(encode(kEncode58), (std::vector<u8>{op, 0xFF, 0x38, 0x83}));
  }
  stub(kDisplay);
  // With own index 1, message 0x58 must reach the second record and the display, and any other
  // opcode the first record without a display call.
  poke32(kLocalIndex, 1);
  EXPECT_EQ(decode(0x800B1384u, 0x58, {0xFF, 0x38, 0x83}), 3);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kAddPoints, kDisplay}));
  EXPECT_EQ(calls_of(kAddPoints)[0].a[0], kRecords + kRecordSize);
  EXPECT_EQ(calls_of(kAddPoints)[0].a[1], 0xFFFFFF38u);
  EXPECT_EQ(calls_of(kDisplay)[0].a[0], 0xFFFFFF38u);
  EXPECT_EQ(calls_of(kDisplay)[0].a[1], 0x83u);
  EXPECT_EQ(decode(0x800B1384u, 0x5A, {0x01, 0x00, 0x00}), 3);  // anything but 0x58 goes to the other record
  EXPECT_EQ(calls_of(kAddPoints)[1].a[0], kRecords);
  EXPECT_EQ(calls_of(kAddPoints)[1].a[1], 0x100u);
  EXPECT_EQ(count(kDisplay), 1);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

}  // namespace
