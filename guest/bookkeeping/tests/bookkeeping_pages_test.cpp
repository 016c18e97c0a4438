// The bookkeeping pages: the totals page's fields (the row of sums takes its
// attribute from the sum), the histograms and the link count, the table
// pages' rows and unsigned elements, and the dispatcher's head and page call.
#include <gtest/gtest.h>

#include <string>

#include "guest/bookkeeping/bookkeeping.h"
#include "guest/screens/tests/screen_test.h"

using namespace bookkeeping;

namespace {

class BookkeepingPagesTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    poke_str(kHoursMinutesSep, ":");
    poke_str(kHoursSecondsSep, "::::");
    poke_str(0x802C2A00u, "TITLE");
  }
  void w(u32 offset, u32 v) { poke32(word(offset), v); }
  u16 cell(s32 c, s32 r) { return peek16(text_layer::cell(c, r)); }
};

}  // namespace

TEST_F(BookkeepingPagesTest, TotalsPage) {
  w(0x04, 123456789);
  w(0x08, 0);
  w(0x14, 216000 + 3600 * 2 + 60 * 3);
  w(0x18, 2147483647);
  w(0x20, 3599);  // below a minute each, a minute together
  w(0x2C, 1);
  w(0x24, 3600 * 61);
  ASSERT_TRUE(run(0x80010EC8u));
  EXPECT_EQ(cells_text(16, 2, 5, 0xE000), "TITLE");
  EXPECT_EQ(cells_text(26, 5, 8, 0xD000), "23456789");
  EXPECT_EQ(cells_text(26, 6, 8, 0xF000), "_______0");
  EXPECT_EQ(cells_text(22, 7, 11, 0xD000), "____1:02:03");
  EXPECT_EQ(cells_text(24, 8, 10, 0xD000), "2147483647");
  EXPECT_EQ(cells_text(24, 9, 10, 0xF000), "_________0");
  EXPECT_EQ(cells_text(13, 13, 7, 0xD000), "___0:01");  // the sum
  EXPECT_EQ(cells_text(13, 14, 7, 0xF000), "___0:00");
  EXPECT_EQ(cells_text(13, 15, 7, 0xF000), "___0:00");
  EXPECT_EQ(cells_text(22, 13, 7, 0xD000), "___1:01");
  EXPECT_EQ(cells_text(22, 14, 7, 0xD000), "___1:01");
  EXPECT_EQ(cells_text(31, 13, 7, 0xF000), "___0:00");
  EXPECT_EQ(cells_text(13, 17, 8, 0xF000), "_______0");
  EXPECT_EQ(cells_text(31, 18, 8, 0xF000), "_______0");
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(BookkeepingPagesTest, TotalsPageTableTakesEachKindsOwnWords) {
  // Every word of the table differs, so that a column or a line reading a
  // neighbour's word shows. Times in whole minutes plus a part of one.
  const u32 minutes[6] = {62, 184, 306, 7, 68, 609};  // +0x20 .. +0x34
  for (u32 i = 0; i < 6; ++i) w(0x20 + 4 * i, minutes[i] * 3600 + 1234);
  for (u32 i = 0; i < 6; ++i) w(0x38 + 4 * i, 11 * (i + 1));  // +0x38 .. +0x4C
  ASSERT_TRUE(run(0x80010EC8u));
  struct Cell {
    s32 col, row;
    const char* shown;
  } cells[] = {
      // Row 13: the sum of each kind's two time words (62 + 7, 184 + 68,
      // 306 + 609 minutes, with 2468 frames that add no minute).
      {13, 13, "___1:09"}, {22, 13, "___4:12"}, {31, 13, "__15:15"}, {13, 14, "___1:02"}, {22, 14, "___3:04"},
      {31, 14, "___5:06"}, {13, 15, "___0:07"}, {22, 15, "___1:08"}, {31, 15, "__10:09"},
  };
  for (const auto& c : cells) EXPECT_EQ(cells_text(c.col, c.row, 7, 0xD000), c.shown) << c.col << "," << c.row;
  const char* counts[6] = {"______11", "______22", "______33", "______44", "______55", "______66"};
  for (s32 i = 0; i < 6; ++i) EXPECT_EQ(cells_text(13 + 9 * (i % 3), 17 + i / 3, 8, 0xD000), counts[i]) << i;
}

TEST_F(BookkeepingPagesTest, HistogramPage) {
  for (u32 i = 0; i < 10; ++i) {
    w(0x50 + 4 * i, i);
    w(0x78 + 4 * i, 100 + i);
    w(0xA0 + 4 * i, 123450 + i);
    w(0xC8 + 4 * i, u32(-s32(i)));
  }
  w(0xF0, 7);
  // Each row's two labels differ from each other and from the next row's.
  for (u32 i = 0; i < 10; ++i) {
    poke_str(0x802C2AFCu + 8 * i, ("L" + std::to_string(i)).c_str());
    poke_str(0x802C2B4Cu + 8 * i, ("R" + std::to_string(i)).c_str());
  }
  ASSERT_TRUE(run(0x80011868u));
  for (s32 i = 0; i < 10; ++i) {
    EXPECT_EQ(cells_text(2, 9 + i, 2, 0xE000), "L" + std::to_string(i));
    EXPECT_EQ(cells_text(22, 9 + i, 2, 0xE000), "R" + std::to_string(i));
  }
  EXPECT_EQ(cells_text(8, 9, 5, 0xF000), "____0");
  EXPECT_EQ(cells_text(8, 18, 5, 0xD000), "____9");
  EXPECT_EQ(cells_text(14, 10, 5, 0xD000), "__101");
  EXPECT_EQ(cells_text(27, 12, 5, 0xD000), "23453");
  EXPECT_EQ(cells_text(33, 13, 5, 0xD000), "___-4");
  EXPECT_EQ(cells_text(15, 20, 8, 0xD000), "_______7");
}

TEST_F(BookkeepingPagesTest, TablePagesShowTheirGroupsUnsigned) {
  struct Case {
    u32 routine, base;
  } cases[] = {
      {0x80011BD4u, 0x802F3E14u}, {0x80011DB8u, 0x802F3E78u}, {0x80011F9Cu, 0x802F3EDCu}, {0x80012180u, 0x802F3F40u}};
  for (const auto& c : cases) {
    SetUp();
    canary_rows(9, 21);
    for (u32 g5 = 0; g5 < 5; ++g5)
      for (u32 e = 0; e < 10; ++e) poke16(c.base + 20 * g5 + 2 * e, u16(g5 * 10 + e));
    poke16(c.base + 20 * 4 + 2 * 9, 65535);
    poke16(c.base + 20 * 5, 0x7777);  // the next group: not shown
    for (u32 e = 0; e < 10; ++e) poke_str(0x802C2BC0u + 4 * e, ("E" + std::to_string(e)).c_str());
    ASSERT_TRUE(run(c.routine));
    for (s32 e = 0; e < 10; ++e) EXPECT_EQ(cells_text(3, 9 + e + e / 3, 2, 0xE000), "E" + std::to_string(e)) << e;
    EXPECT_EQ(cells_text(7, 9, 5, 0xF000), "____0") << std::hex << c.routine;
    EXPECT_EQ(cells_text(7, 13, 5, 0xD000), "____3");  // element 3 on row 13
    EXPECT_EQ(cells_text(13, 21, 5, 0xD000), "___19");
    EXPECT_EQ(cells_text(31, 21, 5, 0xD000), "65535");
    EXPECT_EQ(entry_at(7, 12), -1);  // rows 12, 16 and 20 untouched
    EXPECT_EQ(entry_at(7, 16), -1);
    EXPECT_EQ(entry_at(20, 20), -1);
    EXPECT_EQ(entry_at(37, 9), -1);
    TearDown();
  }
}

TEST_F(BookkeepingPagesTest, DispatcherPrintsTheHeadThenCallsTheTablesPage) {
  for (u32 i = 0; i < 6; ++i) poke32(0x802C2C24u + 4 * i, 0x80700000u + 0x10 * i);
  poke_str(0x802C2C3Cu, "PG");
  for (s32 page : {0, 5}) {
    SetUp();
    for (u32 i = 0; i < 6; ++i) poke32(0x802C2C24u + 4 * i, 0x80700000u + 0x10 * i);
    poke_str(0x802C2C3Cu, "PG");
    u32 seen = 0;
    for (u32 i = 0; i < 6; ++i) stub(0x80700000u + 0x10 * i, [&seen, i](u32) { seen = 100 + i; });
    g::r(g::S0, 0xABCD);
    args(u32(page));
    ASSERT_TRUE(run(0x80012364u));
    EXPECT_EQ(seen, 100u + u32(page));
    EXPECT_EQ(cells_text(35, 2, 3, 0xE000), std::to_string(page + 1) + "PG");
    EXPECT_EQ(g::r(g::S0), 0xABCDu);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
