// The name-entry controller: the 41 objects it builds (order, handlers, the
// grid's fields, a missing board), the frame count, and the steps by state up
// to the names written into the ranking row and the table saved.
#include <gtest/gtest.h>

#include "guest/name_entry/tests/name_entry_test.h"
#include "guest/testing/pool_bounds.h"

using namespace name_entry;

// Drives the controller one frame at a time in guest memory and reads back the records, state
// words and ranking rows it leaves. The fixture marks the controller's record as set up, so a
// frame goes straight to the step for its state; the tests of the building clear that mark first,
// and that frame then allocates the objects and resets the counters. Later states lead to the
// names in the ranking row, the save and a new mode.
class ControllerTest : public NameEntryTest {
 protected:
  void SetUp() override {
    NameEntryTest::SetUp();
    // The position is the state: 0 waits, 1 does nothing, 2 sends the own name, 3 exchanges and 4
    // stores. The routine reads these words from guest memory, so they must be there before a
    // frame runs.
    const u32 steps[5] = {kStepWait, kStepNone, kStepSend, kStepExchange, kStepStore};
    for (u32 i = 0; i < 5; ++i) poke32(kStepTable + 4 * i, steps[i]);
    logged(kSendName);
    logged(rankings::kSave);
    poke16(rec + NAME_SET_UP, 1);
    map_chars();
  }
  // Allocation hands out 100, 101, ...; `fail` lists the calls (0-based) that find the pool full.
  void pool(std::vector<int> fail = {}) {
    auto n = std::make_shared<int>(0);
    stub(kPoolAlloc, [n, fail](u32) {
      const int k = (*n)++;
      // A failed call still uses up its number: with fail = {2, 5}, call 6 answers 106, so record
      // 100 + k always belongs to call k.
      const bool full = std::find(fail.begin(), fail.end(), k) != fail.end();
      g::r(g::V0, full ? 0xFFFFFFFFu : u32(100 + k));
    });
  }
};

TEST_F(ControllerTest, FirstFrameBuildsTheFortyOneObjectsInPassOrder) {
  poke16(rec + NAME_SET_UP, 0);
  poke16(kFrames, 500);
  poke16(kCount, 2);
  poke16(kTrigger, 1);
  for (u32 i = 0; i < 32; ++i) poke16(kCellModels + 2 * i, u16(0x0B00 + i));
  // The 0x99 bytes make a later check for 0 prove that the field was written.
  fill(record(100), 41 * kRecordSize, 0x99);
  pool();
  ASSERT_TRUE(frame_of(kController));
  EXPECT_EQ(count(kPoolAlloc), 41);
  std::vector<u32> handlers;
  for (u32 k = 0; k < 41; ++k) handlers.push_back(peek32(record(100 + k)));
  std::vector<u32> want = {kGun, kPanel, kBoard};
  for (u32 i = 0; i < 31; ++i) want.push_back(kCell);
  for (u32 h : {kDeleteKey, kEndKey, kNameField, kCursor, kPrompt, kWaiting, kTimer}) want.push_back(h);
  EXPECT_EQ(handlers, want);
  for (u32 k : {0u, 3u, 40u}) {
    const u32 r = record(100 + k);
    EXPECT_EQ(peek16(r + REC_INDEX), 100 + k);
    for (u32 f : {REC_FLAGS, NAME_SET_UP, NAME_BLINK, (REC_WORK + 6)}) EXPECT_EQ(peek16(r + f), 0u) << k << " " << f;
  }
  // The grid has eight columns 64 apart and rows 48 apart: i = 9 is column 1 of row 1, so x = -224
  // + 64 = -160 and y = 136 - 48 = 88. Entry 31 is record 134, the delete key, which takes the
  // grid's last place and the 32nd model.
  struct Cell {
    u32 i;
    s32 x, y;
  } cells[] = {{0, -224, 136}, {7, 224, 136}, {9, -160, 88}, {31, 224, -8}};
  for (const auto& c : cells) {
    const u32 r = record(103 + c.i);
    EXPECT_EQ(peek16(r + REC_KIND), 2u);
    EXPECT_EQ(peek16(r + NAME_CODE), c.i);
    EXPECT_EQ(peek16(r + PART_PARENT), 102u);
    EXPECT_EQ(peek16(r + PART_MODEL), 0x0B00 + c.i);
    EXPECT_EQ(peek16(r + NAME_FADE), 0x4000u);
    EXPECT_EQ(s32(peek32(r + PART_OFFSET)), c.x) << c.i;
    EXPECT_EQ(s32(peek32(r + PART_OFFSET + 4)), c.y) << c.i;
    EXPECT_EQ(peek32(r + PART_OFFSET + 8), 0u);
    EXPECT_EQ(peek32(r + NAME_AXIS + 8), 0u);
    EXPECT_EQ(peek16(r + PART_ANGLES + 4), 0u);
  }
  EXPECT_EQ(peek16(rec + NAME_SET_UP), 1u);
  EXPECT_EQ(peek16(kFrames), 1u);  // cleared, then the set-up frame counts
  EXPECT_EQ(peek16(kTrigger), 0u);
  EXPECT_EQ(peek16(kCount), 0u);
}

// The board's allocator answer on both sides of the pool's end: the pool's
// last record becomes the board; an answer past the pool, or below 0 other
// than -1, is a full pool and nothing is written there.
TEST_F(ControllerTest, BoardIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    poke16(rec + NAME_SET_UP, 0);
    auto n = std::make_shared<int>(0);
    stub(kPoolAlloc, [n, e](u32) {
      const int k = (*n)++;
      g::r(g::V0, k == 0 ? u32(s32(e.index)) : u32(100 + k));
    });
    fill(record(399), kRecordSize, 0xCC);
    fill(record(-2), kRecordSize, 0xCC);
    pool_bounds::fill_past_pool();
    ASSERT_TRUE(frame_of(kController));
    EXPECT_EQ(peek16(record(399) + REC_INDEX), e.in_pool ? 399u : 0xCCCCu);
    EXPECT_EQ(peek32(record(-2)), 0xCCCCCCCCu);
    for (u32 o = 0; o < kRecordSize; o += 4) ASSERT_EQ(peek32(record(400) + o), 0x01010101u);
    TearDown();
  }
}

TEST_F(ControllerTest, AFullPoolLeavesObjectsOutAndCellsWithoutTheirBoard) {
  poke16(rec + NAME_SET_UP, 0);
  // An answer of -1 used as an index would land on this record, just before the pool.
  fill(record(-1), kRecordSize, 0x55);
  pool({2, 5});  // the board and cell 2
  ASSERT_TRUE(frame_of(kController));
  EXPECT_EQ(peek8(record(-1)), 0x55);
  EXPECT_EQ(peek16(record(103) + PART_PARENT), 0xFFFFu);  // cell 0
  EXPECT_EQ(peek16(record(106) + NAME_CODE), 3u);         // cell 3 keeps its code
}

// A count of 39 becomes 40 and opens state 1 in the same frame, while 38 only reaches 39. A paused
// frame is not counted, so 39 stays and so does state 0.
TEST_F(ControllerTest, WaitOpensTheEntryOnTheFortiethCountedFrame) {
  struct Case {
    u16 frames;
    s16 pause;
    u16 state_after, frames_after;
  } cases[] = {{38, 0, 0, 39}, {39, 0, 1, 40}, {39, 1, 0, 39}};
  for (const auto& c : cases) {
    poke16(kState, 0);
    poke16(kFrames, c.frames);
    poke16(kPause, u16(c.pause));
    ASSERT_TRUE(frame_of(kController));
    EXPECT_EQ(peek16(kState), c.state_after) << c.frames;
    EXPECT_EQ(peek16(kFrames), c.frames_after) << c.frames;
  }
}

// State 3 moves to 4 when the partner's name is taken and the partner reports state 3, or when the
// timeout is 0; a taken name with the partner still at 2 is not enough. States 5 and -1 lie
// outside the five table entries, so the frame sends nothing and leaves them as they are.
TEST_F(ControllerTest, SendAndExchangeStepsCloseByThePartnerOrTheTimeout) {
  struct Case {
    s16 state, taken, other;
    u32 timeout;
    u16 state_after;
    int sends;
  } cases[] = {
      {1, 0, 0, 5, 1, 0}, {2, 0, 0, 5, 2, 1}, {3, 1, 3, 5, 4, 1}, {3, 1, 2, 5, 3, 1},
      {3, 0, 4, 5, 3, 1}, {3, 0, 0, 0, 4, 1}, {5, 1, 3, 0, 5, 0}, {-1, 1, 3, 0, 0xFFFF, 0},
  };
  for (const auto& c : cases) {
    log.clear();
    poke16(kState, u16(c.state));
    poke16(kOtherTaken, u16(c.taken));
    poke16(kOtherState, u16(c.other));
    poke32(kLinkTimeout, c.timeout);
    poke32(kTopMode, 24);
    ASSERT_TRUE(frame_of(kController));
    EXPECT_EQ(peek16(kState), c.state_after) << c.state << c.taken << c.other;
    EXPECT_EQ(log_of(kSendName).size(), size_t(c.sends)) << c.state;
    if (c.sends) {
      EXPECT_EQ(log_of(kSendName)[0].a[0], kOwnName);
    }
    EXPECT_EQ(peek32(kTopMode), 24u);
  }
}

// Place 7 is row 6, at byte 20 * 6 = 120. A name is three characters and a 0: codes 1, 2, 30 give
// B, C, _. With flag 0 only the own name goes in, at byte 0 even for side 1, and w to z stay. With
// flag 1 side 0's name fills bytes 0-3 and side 1's bytes 4-7.
TEST_F(ControllerTest, StoreWritesTheNamesSideZeroFirstAndSaves) {
  struct Case {
    s16 flag;
    u8 side;
    u32 row;
    std::vector<u8> want;  // row bytes 0-7
  } cases[] = {
      {0, 1, rankings::kTable0 + 20 * 6, {'B', 'C', '_', 0, 'w', 'x', 'y', 'z'}},
      {1, 0, rankings::kRankingTable + 20 * 6, {'B', 'C', '_', 0, 'Z', 'A', '?', 0}},
      {1, 1, rankings::kRankingTable + 20 * 6, {'Z', 'A', '?', 0, 'B', 'C', '_', 0}},
  };
  for (const auto& c : cases) {
    log.clear();
    poke16(kState, 4);
    poke32(kPlace, 7);
    poke16(kTableFlag, u16(c.flag));
    poke8(kSideSetting, c.side);
    poke_bytes(kOwnName, {1, 2, 30});
    poke_bytes(kOtherName, {25, 0, 29});
    poke_bytes(c.row, {'q', 'q', 'q', 'q', 'w', 'x', 'y', 'z'});
    poke32(c.row + 8, 0x600DF00Du);
    poke32(kTopMode, 24);
    ASSERT_TRUE(frame_of(kController));
    EXPECT_EQ(bytes(c.row, 8), c.want) << c.flag << c.side;
    EXPECT_EQ(peek32(c.row + 8), 0x600DF00Du);
    EXPECT_EQ(log_of(rankings::kSave), (std::vector<logged_call>{{rankings::kSave, {u32(c.flag), 0, 0, 0}}}));
    EXPECT_EQ(peek32(kTopMode), 17u);
    EXPECT_EQ(peek16(kState), 4u);
  }
}

TEST_F(ControllerTest, StoreWithAPlaceOutsideTheTableWritesNoRow) {
  // A row that did not enter reports place 21: its row would be the first
  // row of the other table (or the bytes after table 0).
  for (s32 place : {21, 0, -3}) {
    for (s16 flag : {0, 1}) {
      log.clear();
      put_table(rankings::kRankingTable, 900, 1);
      put_table(rankings::kTable0, 800, 2);
      fill(rankings::kTable0 + rankings::kTableSize, 64, 0x3C);
      // One snapshot covers both tables and the 64 bytes behind them, so a row written for place
      // 21, at offset 20 * 20 = 400, shows up with either flag.
      const auto t1 = bytes(rankings::kRankingTable, 2 * rankings::kTableSize + 64);
      poke16(kState, 4);
      poke32(kPlace, u32(place));
      poke16(kTableFlag, u16(flag));
      poke32(kTopMode, 24);
      ASSERT_TRUE(frame_of(kController));
      EXPECT_EQ(bytes(rankings::kRankingTable, 2 * rankings::kTableSize + 64), t1) << place << " " << flag;
      EXPECT_EQ(log_of(rankings::kSave).size(), 1u);
      EXPECT_EQ(peek32(kTopMode), 17u);
    }
  }
}

using ControllerDeathTest = ControllerTest;

// State 1 takes the table's second word, hence the + 4. EXPECT_EXIT runs the call in a child
// process that has to end there, so the record goes into A0 by hand and frame_of's checks after a
// return are not used.
TEST_F(ControllerDeathTest, AStepTableWordThatIsNoStepEndsAtTheCoresTrap) {
  poke16(kState, 1);
  poke32(kStepTable + 4, 0x80023600u);  // inside the routine, no step
  g::r(g::A0, rec);
  EXPECT_EXIT(run(kController), ::testing::ExitedWithCode(EXIT_CAME_BACK), "\\[TRAP\\]");
}
