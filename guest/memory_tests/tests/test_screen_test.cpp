// The memory-test screen: page 1 and page 2 from the program's records and
// name words, each item's marks, the key waits at the ends of pages with a
// failure, and the first pass over the items with item 8 left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/testing/kept_registers.h"
#include "guest/memory_tests/tests/self_test.h"

using namespace memory_tests;

namespace {

class TestScreenTest : public SelfTest {
 protected:
  void SetUp() override {
    SelfTest::SetUp();
    system_stubs();
    record(kSharedRecords[0], 5, 1, 0x8000, "TITLE");
    record(kSharedRecords[1], 5, 2, 0, "SUB");
    record(kSharedRecords[2], 5, 3, 0x4000, "HEAD");
    record(kPage1Records[0], 2, 13, 0, "F1");
    record(kPage1Records[1], 12, 13, 0, "F2");
    record(kPage1Records[2], 22, 23, 0, "F3");
    for (u32 i = 0; i < kItemCount; ++i) {
      poke32(name_word(i), str(("N" + std::to_string(i)).c_str()));
      poke32(second_word(i), str(("S" + std::to_string(i)).c_str()));
      poke32(kRows + 4 * i, 40 + i);
      set_item(i, 0, 0, 16, 2);
      set_result(i, 0, 0, 0);
    }
    const char* marks[4] = {".", "1", "0", "X"};
    for (u32 k = 0; k < 4; ++k) poke32(kBitMarks + 4 * k, str(marks[k]));
    str("o", kPassMark);
    str(">", kTestingMark);
    str("x", kFailMark);
  }
  void record(u32 at, s32 col, s32 row, u32 attr, const char* text) {
    poke32(at, u32(col));
    poke32(at + 4, u32(row));
    poke32(at + 8, attr);
    poke32(at + 12, str(text));
  }
  void list(s32 a) {
    g::r(g::A0, u32(a));
    ASSERT_TRUE(run(kScreenList));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  // The marks of item i's line as the screen draws them: 16 data marks,
  // then the address marks.
  std::vector<std::string> item_line(u32 i, u16 ones, u16 zeros, u32 address, s32 step) {
    static const char* marks[4] = {".", "1", "0", "X"};
    std::vector<std::string> v;
    char b[64];
    for (int bit = 15; bit >= 0; --bit) {
      const int code = ((ones >> bit) & 1) + 2 * ((zeros >> bit) & 1);
      std::snprintf(b, sizeof b, "print %d,%u %04X %s", 17 - bit, 40 + i, code ? 0x2000 : 0x4000, marks[code]);
      v.push_back(b);
    }
    for (s32 n = 21 - step; n > 0; --n) {
      const bool bad = (address >> n) & 1;
      std::snprintf(b, sizeof b, "print %d,%u %04X %s", 40 - n - step, 40 + i, bad ? 0x2000 : 0x4000, bad ? "x" : "o");
      v.push_back(b);
    }
    return v;
  }
};

const std::vector<std::string> kPage1 = {
    "records 24",          "print 5,1 8000 TITLE", "print 5,2 0000 SUB",  "print 5,3 4000 HEAD", "print 1,7 0000 N0",
    "print 20,7 0000 S0",  "print 1,9 0000 N1",    "print 20,9 0000 S1",  "print 1,11 0000 N2",  "print 20,11 0000 S2",
    "print 27,11 0000 S3", "print 34,11 0000 S4",  "print 2,13 0000 F1",  "print 12,13 0000 F2", "print 22,23 0000 F3",
    "print 1,15 0000 N5",  "print 20,15 0000 S5",  "print 1,17 0000 N6",  "print 20,17 0000 S6", "print 1,19 0000 N7",
    "print 20,19 0000 S7", "print 1,21 0000 N8",   "print 20,21 0000 S8", "print 1,25 0000 N9",  "print 20,25 0000 S9",
};
const std::vector<std::string> kPage2 = {
    "records 17",          "print 5,1 8000 TITLE", "print 5,2 0000 SUB",  "print 5,3 4000 HEAD",
    "print 1,7 0000 N10",  "print 21,7 0000 S10",  "print 1,9 0000 N11",  "print 21,9 0000 S11",
    "print 1,11 0000 N12", "print 21,11 0000 S12", "print 1,13 0000 N13", "print 21,13 0000 S13",
    "print 1,15 0000 N14", "print 21,15 0000 S14", "print 1,17 0000 N15", "print 21,17 0000 S15",
    "print 1,19 0000 N16", "print 21,19 0000 S16",
};

}  // namespace

TEST_F(TestScreenTest, PageOneComesFromTheRecordsAndNameWords) {
  for (s32 a : {-1, -7}) {
    SetUp();
    poke32(kPageErrors, 0x1234);
    list(a);
    std::vector<std::string> want = kPage1;
    want.push_back("print 2,40 8000 >");
    EXPECT_EQ(log, want) << a;
    EXPECT_EQ(peek32(kPageErrors), 0u);
    TearDown();
  }
}

// The list display's 1,200-byte frame keeps s0-s5 at sp+1172..1192, right
// below ra at sp+1196, and reloads them from there.
TEST_F(TestScreenTest, TheFrameKeepsS0ToS5BelowRa) {
  for (int i = 0; i < 6; ++i) g::r(g::S0 + i, 0x80700000u + u32(i));
  std::vector<u32> frame;
  stub(kPrintRecords, [&](u32) {
    const u32 sp = g::r(g::SP);
    for (u32 k = 0; k < 6; ++k) frame.push_back(peek32(sp + 1172 + 4 * k));
    for (u32 k = 0; k < 6; ++k) poke32(sp + 1172 + 4 * k, 0x53000000u + k);  // changed in the frame
  });
  list(-1);
  ASSERT_EQ(frame.size(), 6u);
  for (u32 k = 0; k < 6; ++k) EXPECT_EQ(frame[k], 0x80700000u + k) << k;
  for (u32 k = 0; k < 6; ++k) EXPECT_EQ(g::r(g::S0 + int(k)), 0x53000000u + k) << k;
  // The stub changed the kept values in the frame: the frame check sees it.
  EXPECT_EQ(kept_registers::take().size(), 1u);
}

TEST_F(TestScreenTest, AnItemsLineMarksEveryDataAndAddressBit) {
  set_item(3, 0, 0, 8, 2);
  set_result(3, 0x0004, 0x0404, (1u << 5) | (1u << 1) | 1u);
  poke32(kPageErrors, 0x10000);
  list(3);
  std::vector<std::string> want = item_line(3, 0x0004, 0x0404, 0x23, 2);
  want.push_back("print 2,44 8000 >");
  EXPECT_EQ(log, want);
  // Spot checks of the table: bit 2 failed both ways, bit 10 only to read 0.
  EXPECT_EQ(log[13], "print 15,43 2000 X");
  EXPECT_EQ(log[5], "print 7,43 2000 0");
  EXPECT_EQ(log[16 + 18 - 4], "print 33,43 2000 x");  // address bit 5
  EXPECT_EQ(log[16 + 18], "print 37,43 2000 x");      // address bit 1
  EXPECT_EQ(peek32(kPageErrors), 0x10000u | 0x0404u | 0x23u);
}

// A failed data-bit mark costs 23 instructions against a passed one's 22, a
// failed address-bit mark 23 against 20: the line of item 3 with data bits 2
// and 10 and address bits 5 and 1 failed costs 2 x 1 + 2 x 3 more than a
// clean one.
TEST_F(TestScreenTest, FailedMarksCostMoreThanPassedOnes) {
  auto cost = [this](u16 ones, u16 zeros, u32 address) {
    SetUp();
    set_item(3, 0, 0, 8, 2);
    set_result(3, ones, zeros, address);
    g::r(g::A0, 3);
    const s32 used = cost_of(kScreenList);
    TearDown();
    return used;
  };
  EXPECT_EQ(cost(0x0004, 0x0404, 0x23) - cost(0, 0, 0), 2 * 1 + 2 * 3);
  EXPECT_EQ(cost(0, 0, 1) - cost(0, 0, 0), 0);  // address bit 0 has no mark
}

TEST_F(TestScreenTest, TheStepDecidesHowManyAddressBitsShow) {
  struct Case {
    s32 step;
    int marks;
    s32 first_col, last_col;
  } cases[] = {{1, 20, 19, 38}, {2, 19, 19, 37}, {4, 17, 19, 35}, {20, 1, 19, 19}, {21, 0, 0, 0}, {64, 0, 0, 0}};
  // An address-bit mark costs 20 of the display's own instructions and a
  // print (a stub here: its return, 2); steps of 21 and more show none.
  auto cost = [this](s32 step) {
    SetUp();
    set_item(6, 0, 0, 16, step);
    g::r(g::A0, 6);
    const s32 used = cost_of(kScreenList);
    TearDown();
    return used;
  };
  const s32 none = cost(21);
  for (const auto& c : cases) {
    EXPECT_EQ(cost(c.step) - none, c.marks * (20 + 2)) << c.step;
    SetUp();
    set_item(6, 0, 0, 16, c.step);
    list(6);
    const auto addr = std::vector<std::string>(log.begin() + 16, log.end() - 1);
    ASSERT_EQ(int(addr.size()), c.marks) << c.step;
    if (c.marks) {
      EXPECT_EQ(addr.front(), "print " + std::to_string(c.first_col) + ",46 4000 o") << c.step;
      EXPECT_EQ(addr.back(), "print " + std::to_string(c.last_col) + ",46 4000 o") << c.step;
    }
    TearDown();
  }
}

TEST_F(TestScreenTest, PageOneEndsWithAKeyWaitOnlyAfterAFailure) {
  struct Case {
    u32 errors;
    int reads;
  } cases[] = {{0, 0}, {0x8000, 3}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kPageErrors, c.errors);
    keys = {0, 0, 0x40};
    list(9);
    std::vector<std::string> want = item_line(9, 0, 0, 0, 2);
    for (int k = 0; k < c.reads; ++k) want.push_back("inputs");
    want.push_back("clear");
    want.insert(want.end(), kPage2.begin(), kPage2.end());
    want.push_back("print 2,50 8000 >");
    EXPECT_EQ(log, want) << c.errors;
    EXPECT_EQ(peek32(kPageErrors), 0u);
    TearDown();
  }
}

TEST_F(TestScreenTest, TheEndOfTheListWaitsOnlyAfterAFailure) {
  struct Case {
    s32 a;
    u32 errors;
    int reads;
  } cases[] = {{17, 0, 0}, {17, 1, 2}, {99, 0x100, 2}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kPageErrors, c.errors);
    keys = {0, 0x800};
    list(c.a);
    EXPECT_EQ(log, std::vector<std::string>(size_t(c.reads), "inputs")) << c.a;
    EXPECT_EQ(peek32(kPageErrors), c.errors);
    TearDown();
  }
  // Item 16's line has no testing mark after it.
  SetUp();
  list(16);
  EXPECT_EQ(log, item_line(16, 0, 0, 0, 2));
}

// One pass of the wait for a key costs 6 of the display's own instructions
// and a read of the inputs (a stub here: its return, 2), at the end of page
// 1 and at the end of the list alike: three reads more cost 3 x 8.
TEST_F(TestScreenTest, EachKeyReadOfAWaitCostsSixAndTheRead) {
  auto cost = [this](s32 a, std::vector<u32> pressed) {
    SetUp();
    poke32(kPageErrors, 0x10);
    keys = pressed;
    g::r(g::A0, u32(a));
    const s32 used = cost_of(kScreenList);
    const size_t reads = lines("inputs").size();
    TearDown();
    EXPECT_EQ(reads, pressed.size()) << a;
    return used;
  };
  for (s32 a : {9, 17}) EXPECT_EQ(cost(a, {0, 0, 0, 0x40}) - cost(a, {0x40}), 3 * (6 + 2)) << a;
}

TEST_F(TestScreenTest, TheFirstPassTestsEveryItemButItem8AndSumsTheFailures) {
  stub(kEngine, [](u32) { g::r(g::V0, g::r(g::A0) + 1); });
  stub(kScreenList);
  ASSERT_TRUE(run(kMemoryTestScreen));
  EXPECT_EQ(g::r(g::V0), 144u);  // 1 + 2 + ... + 17 without item 8's 9
  std::vector<std::pair<u32, u32>> want = {{kScreenList, 0xFFFFFFFFu}};
  for (u32 i = 0; i < kItemCount; ++i) {
    if (i != 8) want.push_back({kEngine, i});
    want.push_back({kScreenList, i});
  }
  want.push_back({kScreenList, 17});
  std::vector<std::pair<u32, u32>> got;
  for (const auto& c : calls()) got.push_back({c.addr, c.a[0]});
  EXPECT_EQ(got, want);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(TestScreenTest, AnItem8FailureShowsAndWaitsButIsNotCounted) {
  stub_ret(kEngine, 0);
  set_result(8, 0x0001, 0, 0);
  keys = {0x2};
  ASSERT_TRUE(run(kMemoryTestScreen));
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_EQ(count("print 17,48 2000 1"), 1);  // item 8, bit 0 failed to read 1
  EXPECT_EQ(lines("inputs").size(), 1u);
  // The wait comes after item 9's line, before page 2.
  const auto at = std::find(log.begin(), log.end(), "inputs");
  EXPECT_EQ(*(at - 1), item_line(9, 0, 0, 0, 2).back());
  EXPECT_EQ(*(at + 1), "clear");
}

TEST_F(TestScreenTest, ACleanBoardRunsThroughWithoutWaiting) {
  stub_ret(kEngine, 0);
  ASSERT_TRUE(run(kMemoryTestScreen));
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_TRUE(lines("inputs").empty());
  // Both pages, 17 lines of 16 data and 19 address marks, 17 testing marks.
  EXPECT_EQ(lines("print").size(), 24u + 17u + kItemCount * (16 + 19) + 17);
  for (const auto& l : log) EXPECT_EQ(l.find(" 2000 "), std::string::npos) << l;
}
