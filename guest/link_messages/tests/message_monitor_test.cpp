// The link message monitor drawn through the real text-layer routines: the
// list ends, one row per record, the seen bytes and the list marks.
#include <gtest/gtest.h>

#include <string>

#include "guest/link_messages/tests/link_message_test.h"
#include "guest/text_layer/tests/tilemap_view.h"

using namespace link_messages;

namespace {

constexpr u32 kAttr = 0xF000;

class MessageMonitorTest : public LinkMessageTest {
 protected:
  void SetUp() override {
    LinkMessageTest::SetUp();
    poke_str(text_layer::kHexDigits, "0123456789ABCDEF");
    // The two marks of a row start as this text: F replaces the X for a record on the free list, B
    // replaces the Y for one on the send list, so FY and XB tell which column was written.
    poke_str(kMonitorRowText, "XY");
    // 33 rows of 128 bytes, one more than there are records, so that drawing past record 31 shows
    // up as a changed cell.
    fill(text_layer::cell(0, 0), 33 * 128, 0xEE);
    ASSERT_TRUE(init());
  }
  std::string at(s32 col, s32 row, int n) { return cells_text(col, row, n, kAttr); }
  bool untouched(s32 col, s32 row) { return peek16(text_layer::cell(col, row)) == 0xEEEE; }
  bool draw() {
    g::r(g::S0, 0x5050);
    const bool ok = run(kQueueMonitor);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return ok;
  }
};

}  // namespace

TEST_F(MessageMonitorTest, AfterInitialisationEveryRecordIsFreeAndEverySeenByteFF) {
  // put() leaves the links alone and chain() leaves the fields alone, so record 9 is free and
  // still has to show priority 12, sent count -7 and id A9.
  put(9, {12, 0, 0, -7, 0xA9, 0x04, 0});
  chain({});
  ASSERT_TRUE(draw());
  EXPECT_EQ(at(1, 1, 3), "__0");
  EXPECT_EQ(at(1, 2, 3), "_31");
  EXPECT_EQ(at(1, 4, 3), "_-1");
  EXPECT_EQ(at(1, 5, 3), "_-1");
  EXPECT_TRUE(untouched(1, 3));
  EXPECT_TRUE(untouched(1, 6));
  for (s32 i = 0; i < 32; ++i) {
    const bool nine = i == 9;
    EXPECT_EQ(at(5, i, 2), "FY") << i;
    EXPECT_EQ(at(8, i, 2), nine ? "12" : "_0") << i;
    EXPECT_EQ(at(11, i, 4), nine ? "__-7" : "___0") << i;
    EXPECT_EQ(at(16, i, 2), nine ? "A9" : "00") << i;
    EXPECT_EQ(at(19, i, 2), "FF") << i;
    for (s32 col : {0, 4, 7, 10, 15, 18, 21}) EXPECT_TRUE(untouched(col, i)) << col << " " << i;
  }
  EXPECT_TRUE(untouched(5, 32));
}

TEST_F(MessageMonitorTest, AQueuedMessageIsMarkedOnItsRowInTheSendColumn) {
  EXPECT_EQ(queue(2, request(3, 7)), 0);
  // Seen bytes are drawn by record index, whatever is queued: 3C turns up on row 4, whose record
  // is free, while the message sits on row 0.
  poke8(kSeen + 4, 0x3C);
  ASSERT_TRUE(draw());
  EXPECT_EQ(at(1, 1, 3), "__1");
  EXPECT_EQ(at(1, 2, 3), "_31");
  EXPECT_EQ(at(1, 4, 3), "__0");
  EXPECT_EQ(at(1, 5, 3), "__0");
  EXPECT_EQ(at(5, 0, 2), "XB");
  EXPECT_EQ(at(8, 0, 2), "_7");
  EXPECT_EQ(at(11, 0, 4), "___0");
  EXPECT_EQ(at(16, 0, 2), "00");
  for (s32 i = 1; i < 32; ++i) EXPECT_EQ(at(5, i, 2), "FY") << i;
  EXPECT_EQ(at(19, 4, 2), "3C");
  EXPECT_EQ(at(19, 5, 2), "FF");
}
