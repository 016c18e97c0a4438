// The sum-check pages: the starters' screens and resets, one frame of each
// step (addresses read, sums added, progress marker), the verdicts of the
// finished items, the finished page and the way back to the menu.
#include <gtest/gtest.h>

#include <cstring>

#include "guest/system_test_pages/tests/system_page_test.h"

using namespace system_test_pages;

namespace {

constexpr u32 kK4f6Start = 0x801115E4u, kK4f6Step = 0x80111750u;
constexpr u32 kRomStart = 0x80111A54u, kRomStep = 0x80111BC0u;
constexpr u32 kExpected = 0x80402000u;  // the expected sums' table

// The tests also call SetUp inside their case loops, so the state set here is what every case
// starts from, not just every test.
class SumCheckPagesTest : public SystemPageTest {
 protected:
  void SetUp() override {
    SystemPageTest::SetUp();
    // The ROM cases below place just a few halfwords and expect their bytes alone in the sums,
    // which holds only while the rest of the data reads as zero.
    std::memset(vdl_data, 0, VDL_DATA_SIZE);
    // Both pages compare against the same table, so one set of expected values serves the K4F6 and
    // the ROM cases.
    poke32(kK4f6SumTable, kExpected);
    poke32(kRomSumTable, kExpected);
    // Each item takes two halfwords, the low sum first: item i expects 0x1111 x (2i + 1) and
    // 0x1111 x (2i + 2), so item 1 expects 0x3333 and 0x4444.
    for (u32 i = 0; i < 8; ++i) poke16(kExpected + 2 * i, u16(0x1111 * (i + 1)));
    // 99 is a state none of these cases expects a routine to write, so finding it afterwards shows
    // that the step left the page state alone.
    poke32(kPageState, 99);
  }
  // The filter keeps the order of calls across the six routines, so comparing with a list also
  // checks which came first.
  std::vector<page_call> message_calls() const {
    return calls_of({kMsgShow, kMsgHide, kMsgSelect, kMsgPlace, kMsgStep, kPieceLine});
  }
};

}  // namespace

TEST_F(SumCheckPagesTest, StartersResetTheirPageAndDrawItWithTheExpectedSums) {
  struct starter_case {
    u32 routine, count_word, count, item, position, low, high, records;
    s32 row, state;
  } cases[] = {
      {kK4f6Start, kK4f6SumCount, 3, kK4f6SumItem, kK4f6SumPosition, kK4f6SumsLow, kK4f6SumsHigh, kK4f6SumRecords, 8,
       7},
      {kRomStart, kRomSumCount, 2, kRomSumItem, kRomSumPosition, kRomSumsLow, kRomSumsHigh, kRomSumRecords, 12, 9},
  };
  for (const auto& c : cases) {
    SetUp();
    // The non-zero fill makes a zero found later proof of a write. It covers the count words too,
    // so the count has to be poked after it.
    fill(kK4f6SumItem, 0x30, 0xA5);  // every word of both pages
    poke32(c.count_word, c.count);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(peek32(c.item), 0u);
    EXPECT_EQ(peek32(c.position), 0u);
    for (u32 i = 0; i < c.count; ++i) {
      EXPECT_EQ(peek16(c.low + 2 * i), 0u) << i;
      EXPECT_EQ(peek16(c.high + 2 * i), 0u) << i;
    }
    // With a count of 3, the fourth sum of each half, 6 bytes in, must still hold the fill; a
    // starter that cleared a fixed four items would fail here.
    if (c.routine == kK4f6Start) {  // only the counted items
      EXPECT_EQ(peek16(c.low + 2 * c.count), 0xA5A5u);
      EXPECT_EQ(peek16(c.high + 2 * c.count), 0xA5A5u);
    }
    EXPECT_EQ(s32(peek32(kPageState)), c.state);
    EXPECT_EQ(g::r(g::V0), 0u);
    // The record count follows the item count: 2 x 3 + 2 = 8 for K4F6 and 2 x 2 + 2 = 6 for the
    // ROMs.
    std::vector<page_call> text{{kClearText, 0, 0, 0, 0}, {kPrintRecords, 2 * c.count + 2, c.records, 0, 0}};
    for (u32 i = 0; i < c.count; ++i) {
      // An item takes four rows, its low sum two above its high sum. Three items from row 8 and
      // two from row 12 both end at row 18.
      text.push_back({kPrintHex4, 17, u32(c.row) + 4 * i, 0, 0x1111u * (2 * i + 1)});
      text.push_back({kPrintHex4, 17, u32(c.row) + 4 * i + 2, 0, 0x1111u * (2 * i + 2)});
    }
    EXPECT_EQ(text_calls(), text) << std::hex << c.routine;
    EXPECT_EQ(message_calls(), (std::vector<page_call>{{kMsgShow, 0, 0, 0, 0},
                                                       {kMsgPlace, 4, 25, 0x8000, 0},
                                                       {kMsgSelect, 0, 0, 0, 0},
                                                       {kPieceLine, 4, 25, 0x20, 0}}));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(SumCheckPagesTest, K4f6StepReadsAFrameOfWordsOfTheCurrentItemAndShowsTheFinishedOnes) {
  poke32(kK4f6SumCount, 2);
  // The bits from 21 up give the item: 0x00212345 >> 21 = 1, which leaves word offset 0x12345
  // within it.
  poke32(kK4f6SumPosition, 0x00212345u);  // item 1
  poke16(kK4f6SumsLow + 2, 0x1000);
  // This start value is near the top so that the 16-bit sum wraps: 0xFFF0 + 0x47 gives 0x0037.
  poke16(kK4f6SumsHigh + 2, 0xFFF0);
  poke16(kK4f6SumsLow, 0x1111);   // item 0 low: as expected
  poke16(kK4f6SumsHigh, 0x2223);  // item 0 high: one off
  // The sums add bytes, not halfwords: 0x1234 counts as 0x12 + 0x34 = 0x46. The closing 0 serves
  // the remaining reads of the frame, so they add nothing.
  script_read(kK4f6High, {0x1234, 0x0001, 0});
  script_read(kK4f6Low, {0xABCD, 0});
  ASSERT_TRUE(run(kK4f6Step));

  EXPECT_EQ(peek32(kK4f6SumItem), 1u);
  EXPECT_EQ(peek32(kK4f6SumPosition), 0x00212345u + 4096);
  EXPECT_EQ(peek16(kK4f6SumsHigh + 2), u16(0xFFF0 + 0x46 + 0x01));
  EXPECT_EQ(peek16(kK4f6SumsLow + 2), 0x1000u + 0x178);
  // The flag set, then each word's address as two halves: the arithmetic high
  // half, then the low half.
  const auto shift = writes_to(kK4f6Shift);
  // 4,096 words with two address halves each make 8,192 writes.
  ASSERT_EQ(shift.size(), 8192u);
  EXPECT_EQ(std::vector<u32>(shift.begin(), shift.begin() + 4), (std::vector<u32>{0x0021, 0x2345, 0x0021, 0x2346}));
  EXPECT_EQ(shift.back(), 0x2345u + 4095);
  EXPECT_EQ(chip_writes().front(), (chip_write{kK4f6Flag, 2, 0}));
  EXPECT_EQ(reads_of(kK4f6High), 4096);
  EXPECT_EQ(reads_of(kK4f6Low), 4096);
  EXPECT_EQ(called_addrs().front(), kK4f6Ack);
  // Two acknowledges and one set-up cover the whole frame; they are not repeated for each of the
  // 4,096 words.
  EXPECT_EQ(count(kK4f6Ack), 2);
  EXPECT_EQ(count(kK3p7Setup), 1);
  // Progress 0x213345 / 0x20000 = 16; item 0's verdicts.
  EXPECT_EQ(message_calls(), (std::vector<page_call>{{kMsgStep, 0, 0, 0, 0}, {kMsgPlace, 20, 25, 0x8000, 0}}));
  // Only item 0 lies wholly before the position, so item 1 gets no verdict yet. Its low sum equals
  // 0x1111 and passes; its high sum is 0x2223 against 0x2222 and fails.
  EXPECT_EQ(text_calls(), (std::vector<page_call>{{kPrintHex4, 23, 8, 0x4000, 0x1111},
                                                  {kPrintString, 28, 8, 0x4000, kSumPassText},
                                                  {kPrintHex4, 23, 10, 0x2000, 0x2223},
                                                  {kPrintString, 28, 10, 0x2000, kSumFailText}}));
  EXPECT_EQ(s32(peek32(kPageState)), 99);
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(SumCheckPagesTest, AFinishedPageHidesTheMarkerAtColumn36AndShowsEveryItem) {
  struct finished_case {
    u32 routine, count_word, position_word, position, low, high;
    s32 row;
  } cases[] = {
      {kK4f6Step, kK4f6SumCount, kK4f6SumPosition, 3u << 21, kK4f6SumsLow, kK4f6SumsHigh, 8},
      {kRomStep, kRomSumCount, kRomSumPosition, 1u << 23, kRomSumsLow, kRomSumsHigh, 12},
      {kRomStep, kRomSumCount, kRomSumPosition, 2u << 23, kRomSumsLow, kRomSumsHigh, 12},
  };
  for (const auto& c : cases) {
    SetUp();
    // A page is finished when the position reaches count x item size, so the count can be taken
    // back from the position: 3 << 21 gives 3.
    const u32 n = c.position >> (c.routine == kK4f6Step ? 21 : 23);
    poke32(c.count_word, n);
    poke32(c.position_word, c.position);
    for (u32 i = 0; i < n; ++i) {
      poke16(c.low + 2 * i, u16(0x1111 * (2 * i + 1)));   // as expected
      poke16(c.high + 2 * i, u16(0x1111 * (2 * i + 2)));  // as expected
    }
    ASSERT_TRUE(run(c.routine));
    // A finished page must leave the chip alone, or a further frame would add to sums already
    // judged.
    EXPECT_TRUE(chip_writes().empty());
    EXPECT_EQ(count(kK4f6Ack), 0);
    EXPECT_EQ(message_calls(),
              (std::vector<page_call>{{kMsgHide, 0, 0, 0, 0}, {kMsgStep, 0, 0, 0, 0}, {kMsgPlace, 36, 25, 0x8000, 0}}))
        << std::hex << c.routine << " " << c.position;
    std::vector<page_call> text;
    for (u32 i = 0; i < n; ++i)
      for (u32 h = 0; h < 2; ++h) {
        text.push_back({kPrintHex4, 23, u32(c.row) + 4 * i + 2 * h, 0x4000, 0x1111u * (2 * i + 1 + h)});
        text.push_back({kPrintString, 28, u32(c.row) + 4 * i + 2 * h, 0x4000, kSumPassText});
      }
    EXPECT_EQ(text_calls(), text);
    // The position stays at the end, so the next frame finds the page finished again.
    EXPECT_EQ(peek32(c.position_word), c.position);
    TearDown();
  }
}

TEST_F(SumCheckPagesTest, RomStepReadsEachHalfwordOnceWithOffsetZeroLastThroughTheMirror) {
  poke32(kRomSumCount, 2);
  // A frame reads the offsets position + 1 to position + 4,096, here 0x7FF001 to 0x800000. The
  // last is one past the ROM's end and comes back as offset 0.
  const u32 start = (1u << 23) - 4096;  // the last frame of data ROM 0
  poke32(kRomSumPosition, start);
  rom16(kDataRomBank0 + 2 * start, 0xFFFF);  // read in the previous frame: not again
  rom16(kDataRomBank0 + 2 * start + 2, 0x0304);
  rom16(kDataRomBank0 + 0xFFFFFE, 0x0102);
  rom16(kDataRomBank0, 0x12AB);  // offset 0, read as 0xA9000000
  rom16(kDataRom1, 0x7777);      // data ROM 1: not in this frame
  ASSERT_TRUE(run(kRomStep));
  // The item comes from the position before the frame's advance: the new position already belongs
  // to item 1, but these bytes went to item 0.
  EXPECT_EQ(peek32(kRomSumItem), 0u);
  EXPECT_EQ(peek32(kRomSumPosition), 1u << 23);
  // The upper byte of each halfword goes to the high sum and the lower byte to the low sum.
  EXPECT_EQ(peek16(kRomSumsHigh), 0x12u + 0x01 + 0x03);
  EXPECT_EQ(peek16(kRomSumsLow), 0xABu + 0x02 + 0x04);
  EXPECT_EQ(peek16(kRomSumsHigh + 2), 0u);
  EXPECT_EQ(message_calls(), (std::vector<page_call>{{kMsgStep, 0, 0, 0, 0}, {kMsgPlace, 20, 25, 0x8000, 0}}));
  EXPECT_TRUE(chip_writes().empty());

  // Data ROM 1 from its offset 2, in its own sums; ROM 0's verdicts shown.
  SetUp();
  poke32(kRomSumCount, 2);
  poke32(kRomSumPosition, 1u << 23);
  poke16(kRomSumsLow + 2, 0xFFFF);
  rom16(kDataRom1, 0x7777);  // offset 0: read last, 2,048 frames later
  rom16(kDataRom1 + 2, 0x12AB);
  rom16(kDataRom1 + 2 * 4096, 0x0101);
  rom16(kDataRom1 + 2 * 4097, 0x4444);  // the next frame's
  ASSERT_TRUE(run(kRomStep));
  EXPECT_EQ(peek32(kRomSumItem), 1u);
  EXPECT_EQ(peek16(kRomSumsHigh + 2), 0x12u + 0x01);
  // 0xFFFF + 0xAC wraps to 0x00AB, so the carry is dropped and does not reach the high sum.
  EXPECT_EQ(peek16(kRomSumsLow + 2), u16(0xFFFF + 0xAB + 0x01));
  EXPECT_EQ(message_calls(), (std::vector<page_call>{{kMsgStep, 0, 0, 0, 0}, {kMsgPlace, 20, 25, 0x8000, 0}}));
  // ROM 0's sums are still zero here, against 0x1111 and 0x2222, so both are drawn with the
  // mismatch attribute.
  EXPECT_EQ(calls_of({kPrintHex4}),
            (std::vector<page_call>{{kPrintHex4, 23, 12, 0x2000, 0}, {kPrintHex4, 23, 14, 0x2000, 0}}));
}

// The column is 4 + position / (count x 0x40000), using the position after the frame. For count 2
// the third case reaches 0xC00000, and 0xC00000 / 0x80000 = 24 gives column 28; the position
// before the frame would give 27.
TEST_F(SumCheckPagesTest, RomProgressDividesByTheCount) {
  struct progress_case {
    u32 count, position;
    u32 column;
  } cases[] = {
      {1, 0, 4},
      {1, (1u << 22) - 4096, 20},
      {2, (1u << 23) + (1u << 22) - 4096, 28},
      {1, (1u << 23) - 4096, 36},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kRomSumCount, c.count);
    poke32(kRomSumPosition, c.position);
    ASSERT_TRUE(run(kRomStep));
    EXPECT_EQ(calls_of({kMsgPlace}), (std::vector<page_call>{{kMsgPlace, c.column, 25, 0x8000, 0}}))
        << c.count << " " << std::hex << c.position;
    TearDown();
  }
}

TEST_F(SumCheckPagesTest, SelectWithTheModifierLeavesToTheMenuInAnyFrame) {
  for (u32 routine : {kK4f6Step, kRomStep}) {
    for (bool leave : {false, true}) {
      SetUp();
      poke32(kK4f6SumCount, 1);
      poke32(kRomSumCount, 1);
      // Select alone is the control case: it must neither change the state nor draw the menu.
      keys(KEY_SELECT, leave ? u32(KEY_MODIFIER) : 0u);
      ASSERT_TRUE(run(routine));
      EXPECT_EQ(s32(peek32(kPageState)), leave ? 1 : 99);
      EXPECT_EQ(text_calls(), leave ? test_menu_calls() : std::vector<page_call>{});
      // The position has moved by a full frame in both cases, so leaving does not skip the summing
      // of that frame.
      EXPECT_EQ(peek32(routine == kK4f6Step ? kK4f6SumPosition : kRomSumPosition), 4096u);
      TearDown();
    }
  }
}

TEST_F(SumCheckPagesTest, AK4f6CountOfZeroReportsTheDivisionAndGoesOn) {
  poke32(kK4f6SumCount, 0);
  expect_reports(1, 2);  // the division's two reports and the program's break 7
  testing::internal::CaptureStderr();
  ASSERT_TRUE(run(kK4f6Step));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("trap instruction"), std::string::npos) << log;
  // The routine still places the marker after the trap, at column 4, so the failed division adds
  // nothing to the start column.
  EXPECT_EQ(calls_of({kMsgPlace}), (std::vector<page_call>{{kMsgPlace, 4, 25, 0x8000, 0}}));
}

// A K4F6 count of 4, beyond the page's range: the item index keeps its two
// bits, so from position 4 x 2^21 on item 0 is summed again and the page
// never finishes. Progress (4 x 2^21 + 4,096) / (4 x 65,536) = 32: column 36.
TEST_F(SumCheckPagesTest, TheK4f6ItemIndexKeepsTwoBitsAndWrapsToItemZero) {
  poke32(kK4f6SumCount, 4);
  poke32(kK4f6SumPosition, 4u << 21);
  poke16(kK4f6SumsLow, 0x0100);
  poke16(kK4f6SumsHigh, 0x0200);
  script_read(kK4f6High, {0x0102, 0});
  script_read(kK4f6Low, {0x0304, 0});
  ASSERT_TRUE(run(kK4f6Step));
  EXPECT_EQ(peek32(kK4f6SumItem), 0u);
  // The stored position is not reduced along with the index: it goes on to 0x801000.
  EXPECT_EQ(peek32(kK4f6SumPosition), (4u << 21) + 4096);
  EXPECT_EQ(peek16(kK4f6SumsHigh), 0x0200u + 0x01 + 0x02);
  EXPECT_EQ(peek16(kK4f6SumsLow), 0x0100u + 0x03 + 0x04);
  EXPECT_EQ(count(kK4f6Ack), 2);
  EXPECT_EQ(message_calls(), (std::vector<page_call>{{kMsgStep, 0, 0, 0, 0}, {kMsgPlace, 36, 25, 0x8000, 0}}));
  EXPECT_TRUE(text_calls().empty());  // no item finished before item 0
  // The address sent to the chip keeps the bits the item index drops, so the words summed into
  // item 0 come from 0x800000 on, not from address 0.
  const auto shift = writes_to(kK4f6Shift);
  ASSERT_EQ(shift.size(), 8192u);
  EXPECT_EQ(shift.front(), 0x0080u);  // the high half of 0x00800000
}
