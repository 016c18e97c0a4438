// The second pass: the driver's rows and page breaks, an item's screen
// (skipped items, item 8, the 64 blocks and the marker, mismatches with and
// without abort, 8-bit items), and the error line with its key wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "guest/memory_tests/tests/self_test.h"

using namespace memory_tests;

namespace {

// Tests the second pass one layer at a time, each with the layer below it stubbed. The driver runs
// against a stubbed item and next-row routine, the item routine against modelled cells, raster
// lines and usually a stubbed error line, and the real error line comes last. Prints, memory
// accesses and raster reads go into one log, so comparing it checks their order as well as their
// content. The fixture starts with clean first-pass results and a clear item 8 failure flag, and
// each test then sets up the fault it needs.
class SecondPassTest : public SelfTest {
 protected:
  void SetUp() override {
    SelfTest::SetUp();
    system_stubs();
    model_stubs();
    raster_stubs({200});
    for (u32 i = 0; i < kItemCount; ++i) {
      poke32(name_word(i), str(("NAME" + std::to_string(i)).c_str()));
      poke32(second_word(i), str(("SECOND" + std::to_string(i)).c_str()));
      // The second text starts one column after this end: 10 + i here gives the column 11 + i that
      // head() expects.
      poke32(kItemNameEnds + 4 * i, 10 + i);
      set_result(i, 0, 0, 0);
    }
    str(">", kTestingMark);
    str("SKIP", kFirstPassFailed);
    str("GOOD", kItem8Clean);
    str("ABT", kAborted);
    str("FAILED", kFailedText);
    str("PASSED", kPassedText);
    str("ERR", kErrorLabel);
    poke32(kItem8Failed, 0);
  }
  void item_on(u32 i, s32 row) {
    g::r(g::A0, i);
    g::r(g::A1, u32(row));
    ASSERT_TRUE(run(kSecondItem));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  // The error line stub: a log line, then the newly-pressed word it leaves.
  void error_line_stub(u32 pressed) {
    // The item routine reads the pressed word after the error line returns, so the value left here
    // decides whether it goes on or aborts: 0x0040 goes on, 0x0140 aborts.
    stub(kErrorLine, [this, pressed](u32) {
      note("error %d %X %04X %04X", g::rs(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3));
      poke32(kP1Pressed, pressed);
    });
  }
  std::vector<std::string> head(u32 i, s32 row) {
    return {"print 1," + std::to_string(row) + " 0000 NAME" + std::to_string(i),
            "print " + std::to_string(11 + i) + "," + std::to_string(row) + " 0000 SECOND" + std::to_string(i),
            "print 3," + std::to_string(row + 1) + " 8000 >"};
  }
  // Gives what follows the first match only. A missing line gives an empty list, so a comparison
  // with expected entries fails instead of passing by accident.
  std::vector<std::string> after(const std::string& line) const {
    auto it = std::find(log.begin(), log.end(), line);
    return it == log.end() ? std::vector<std::string>{} : std::vector<std::string>(it + 1, log.end());
  }
};

}  // namespace

TEST_F(SecondPassTest, TheDriverCarriesTheRowFromItemToItem) {
  stub(kSecondItem);
  // Doubling makes each row depend on the one before: row 3 is passed on as 4 and comes back as 8,
  // then 9 gives 18. A driver that lost the returned row would soon differ.
  stub(kNextRow, [](u32) { g::r(g::V0, 2 * g::r(g::A0)); });
  g::r(g::V0, 0x55);
  ASSERT_TRUE(run(kSecondPass));
  EXPECT_EQ(g::r(g::V0), 0u);
  ASSERT_EQ(calls().size(), 2 * kItemCount);
  u32 row = 3;
  for (u32 i = 0; i < kItemCount; ++i) {
    EXPECT_EQ(calls()[2 * i].addr, kSecondItem);
    EXPECT_EQ(calls()[2 * i].a[0], i);
    EXPECT_EQ(calls()[2 * i].a[1], row);
    EXPECT_EQ(calls()[2 * i + 1].addr, kNextRow);
    EXPECT_EQ(calls()[2 * i + 1].a[0], row + 1);
    EXPECT_EQ(calls()[2 * i + 1].a[1], i);
    row = 2 * (row + 1);
  }
}

TEST_F(SecondPassTest, TheNextRowBreaksThePageAfterItem9OrAtTheBottom) {
  // The next row is row + 1 until that reaches 24, so 22 goes on to 23 while 23 breaks the page
  // and restarts at 3. Item 9 breaks on any row, here 10, and -5 shows the comparison is signed.
  struct Case {
    s32 row;
    u32 item;
    s32 next;
    bool page_break;
  } cases[] = {{5, 3, 6, false}, {22, 2, 23, false}, {23, 4, 3, true},
               {40, 0, 3, true}, {10, 9, 3, true},   {-5, 0, -4, false}};
  for (const auto& c : cases) {
    SetUp();
    stub(kPageBreak, [this](u32) { note("page break"); });
    g::r(g::A0, u32(c.row));
    g::r(g::A1, c.item);
    ASSERT_TRUE(run(kNextRow));
    EXPECT_EQ(g::rs(g::V0), c.next) << c.row << " " << c.item;
    EXPECT_EQ(log, c.page_break ? (std::vector<std::string>{"page break", "clear"}) : std::vector<std::string>{});
    TearDown();
  }
}

TEST_F(SecondPassTest, ThePageBreakRoutineChangesNothing) {
  g::r(g::V0, 0x1234);
  g::r(g::T0, 0x5678);
  EXPECT_EQ(cost_of(kPageBreak), 4 + 2);
  EXPECT_EQ(g::r(g::V0), 0x1234u);
  EXPECT_EQ(g::r(g::T0), 0x5678u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(SecondPassTest, AnItemThatFailedTheFirstPassIsOnlyMarked) {
  set_item(4, 0x100, 256, 16, 2);
  set_result(4, 0, 0, 0x10);
  item_on(4, 11);
  std::vector<std::string> want = head(4, 11);
  // The mark lands on the testing mark's own place, column 3 of the next row, and the exact log
  // shows that no cell was read or written.
  want.push_back("print 3,12 8000 SKIP");
  EXPECT_EQ(log, want);
}

TEST_F(SecondPassTest, Item8ShowsItsStartUpResult) {
  set_item(8, 0x100, 256, 16, 2);
  // A clean record must not reach the error line; this stub would add a log line if it did.
  error_line_stub(0x100);
  item_on(8, 19);
  std::vector<std::string> want = head(8, 19);
  want.push_back("print 3,20 4000 GOOD");
  EXPECT_EQ(log, want);

  SetUp();
  set_item(8, 0x100, 256, 16, 2);
  error_line_stub(0);
  poke32(kItem8Failed, 0xFFFFFFFFu);
  poke32(kItem8Address, 0x80123456u);
  poke16(kItem8Expected, 0x55AA);
  poke16(kItem8Found, 0x55AB);
  item_on(8, 19);
  want = head(8, 19);
  // The stored record is passed on as it stands, on the row below the item's name. Message 1 is
  // selected just for that line, and 0 is selected again after it.
  want.insert(want.end(), {"select 1", "error 20 80123456 55AA 55AB", "select 0"});
  EXPECT_EQ(log, want);
}

TEST_F(SecondPassTest, ACleanItemRunsSixtyFourBlocksWithTheMarker) {
  set_item(2, 0x1000, 256, 16, 2);  // 128 units: two a block
  for (u32 k = 0; k < 128; ++k) cells[0x1000 + 2 * k] = u16(0x3000 + k);
  item_on(2, 7);
  std::vector<std::string> want = head(2, 7);
  want.insert(want.end(), {"begin", "show", "place 4,27 8000", "select 0", "bar 4,27 32 0"});
  u32 a = 0x1000;
  // The countdown mirrors the marker's formula: b = 64 gives column 4 and b = 1 gives 63 / 2 + 4 =
  // 35, so each of the 32 columns is used for two blocks.
  for (int b = 64; b > 0; --b) {
    for (int u = 0; u < 2; ++u, a += 2) {
      char l[6][40];
      std::snprintf(l[0], 40, "r %X", a);
      std::snprintf(l[1], 40, "w %X AA55", a);
      std::snprintf(l[2], 40, "r %X", a);
      std::snprintf(l[3], 40, "w %X 55AA", a);
      std::snprintf(l[4], 40, "r %X", a);
      std::snprintf(l[5], 40, "w %X %04X", a, 0x3000 + (a - 0x1000) / 2);
      want.push_back("line 200");
      for (auto& s : l) want.push_back(s);
    }
    want.push_back("place " + std::to_string((64 - b) / 2 + 4) + ",27 8000");
  }
  want.insert(want.end(), {"hide", "print 1,8 4000 PASSED", "end"});
  EXPECT_EQ(log, want);
  EXPECT_EQ(cells[0x1000], 0x3000);
  EXPECT_EQ(cells[0x10FE], 0x307F);
  EXPECT_EQ(lines("place 35,27").size(), 2u);
}

TEST_F(SecondPassTest, EachBlockTestsCountOver64Units) {
  // The division rounds down and the remainder is left untested: 130 units give 2 a block, so 128
  // are tested, and 63 give none. Such an item still passes.
  struct Case {
    s32 units;
    int tested;
  } cases[] = {{0, 0}, {63, 0}, {64, 64}, {130, 128}, {200, 192}};
  for (const auto& c : cases) {
    SetUp();
    set_item(5, 0x2000, 2 * c.units, 16, 2);
    item_on(5, 13);
    EXPECT_EQ(int(lines("w").size()), 3 * c.tested) << c.units;
    // One placing at set-up and one after each of the 64 blocks, even when the blocks are empty.
    EXPECT_EQ(lines("place").size(), 65u) << c.units;
    EXPECT_EQ(log[log.size() - 2], "print 1,14 4000 PASSED") << c.units;
    if (c.tested) {
      EXPECT_EQ(count("r " + SelfTest::hex(0x2000 + 2 * u32(c.tested), 4)), 0) << c.units;
    }
    TearDown();
  }
}

// A unit costs 64 instructions of the item routine's own, the line reader
// of the raster gate and three reads and three writes (stubs here: their
// returns, 2 each): 128 units against 64 test 64 more.
TEST_F(SecondPassTest, AUnitCosts64OfItsOwnAndItsSevenCalls) {
  auto cost = [this](s32 units) {
    SetUp();
    set_item(5, 0x2000, 2 * units, 16, 2);
    g::r(g::A0, 5);
    g::r(g::A1, 13);
    const s32 used = cost_of(kSecondItem);
    TearDown();
    return used;
  };
  // Both sizes run 64 blocks, so the block and marker costs cancel and 64 extra units remain, at
  // 64 + 14 = 78 instructions each.
  EXPECT_EQ(cost(128) - cost(64), 64 * (64 + 7 * 2));
}

TEST_F(SecondPassTest, AMismatchIsShownAndTestingGoesOn) {
  set_item(6, 0x100, 128, 16, 2);  // one unit a block
  // Each fault spoils just one of the two patterns, so each unit gives a single error line: AA55
  // without bit 9 is A855, and AA55 with bit 7 is AAD5.
  stuck_zero[0x104] = 0x0200;      // fails AA55 (bit 9 set); 55AA has bit 9 clear
  stuck_one[0x108] = 0x0080;       // fails AA55 (bit 7 clear); 55AA has bit 7 set
  error_line_stub(0x0040);
  raster_stubs({200});
  item_on(6, 9);
  EXPECT_EQ(lines("error"), (std::vector<std::string>{"error 10 104 AA55 A855", "error 10 108 AA55 AAD5"}));
  // Message 1 around each error line, then the raster gate again.
  const auto rest = after("error 10 104 AA55 A855");
  ASSERT_GE(rest.size(), 3u);
  EXPECT_EQ(rest[0], "select 0");
  EXPECT_EQ(rest[1], "line 200");
  // The same unit still gets its second pattern; a failed first pattern does not skip the rest of
  // the unit.
  EXPECT_EQ(rest[2], "w 104 55AA");
  EXPECT_EQ(log[log.size() - 3], "hide");
  EXPECT_EQ(log[log.size() - 2], "print 1,10 2000 FAILED");
  EXPECT_EQ(log.back(), "end");
  EXPECT_EQ(cells[0x104], 0);  // put back
}

TEST_F(SecondPassTest, AMismatchAnsweredWithBit8AbortsTheItem) {
  set_item(6, 0x100, 128, 16, 2);
  cells[0x104] = 0x1234;
  stuck_zero[0x104] = 0x0001;  // AA55 has bit 0 set: the first pattern fails
  error_line_stub(0x0140);
  item_on(6, 9);
  // An abort leaves at once: the second pattern, the write-back and the marker's hide are all
  // skipped, but "end" still runs.
  EXPECT_EQ(after("error 10 104 AA55 AA54"), (std::vector<std::string>{"select 0", "print 1,10 4000 ABT", "end"}));
  EXPECT_EQ(cells[0x104], 0xAA55);  // not put back
  EXPECT_EQ(count("r 106"), 0);
  EXPECT_EQ(count("hide"), 0);
}

TEST_F(SecondPassTest, EightBitItemsCompareTheLowByte) {
  set_item(7, 0x100, 128, 8, 2);
  // The high byte's stuck ones turn AA55 into FF55, which must pass on its low byte. At 0x102 the
  // low byte reads 54 for 55, and both values are shown without their high byte.
  stuck_one[0x100] = 0xFF00;
  stuck_zero[0x102] = 0x0001;
  error_line_stub(0);
  item_on(7, 9);
  EXPECT_EQ(lines("error"), std::vector<std::string>{"error 10 102 0055 0054"});
  EXPECT_EQ(count("w 102 AA55"), 1);
  EXPECT_EQ(log[log.size() - 2], "print 1,10 2000 FAILED");
}

TEST_F(SecondPassTest, TheRasterGateRunsBeforeEveryUnit) {
  set_item(3, 0x100, 128, 16, 2);
  raster_stubs({200, 520, 12, 20, 300});
  item_on(3, 5);
  const auto rest = after("bar 4,27 32 0");
  EXPECT_EQ(
      std::vector<std::string>(rest.begin(), rest.begin() + 7),
      (std::vector<std::string>{"line 200", "r 100", "w 100 AA55", "r 100", "w 100 55AA", "r 100", "w 100 0000"}));
  // Entry 7 is the marker's move after the first block, so the second unit's lines start at entry
  // 8.
  EXPECT_EQ(std::vector<std::string>(rest.begin() + 8, rest.begin() + 13),
            (std::vector<std::string>{"line 520", "blank end", "line 12", "line 20", "r 102"}));
}

TEST_F(SecondPassTest, TheErrorLineWaitsForAKeyAfterEachDelay) {
  str("ERR", kErrorLabel);
  auto run_line = [this](std::vector<u32> k) {
    SetUp();
    keys = std::move(k);
    g::r(g::A0, 14);
    g::r(g::A1, 0x80123456u);
    // The upper halves are set on purpose: only the low 16 bits of the expected and found values
    // may be shown, AA55 and 55AA.
    g::r(g::A2, 0x1AA55);
    g::r(g::A3, 0xFFFF55AAu);
    const s32 used = cost_of(kErrorLine);
    EXPECT_EQ(g::r(g::V0), 9999u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return used;
  };
  const s32 one = run_line({0x8});
  EXPECT_EQ(log, (std::vector<std::string>{"print 3,14 2000 ERR", "hex 11,14 0000 80123456", "hex 22,14 0000 AA55",
                                           "hex 29,14 0000 55AA", "inputs"}));
  // Each 0 is a poll with no key, so this run makes two polls more than the first, and the
  // difference is twice 20,009 instructions.
  const s32 three = run_line({0, 0, 0x8});
  EXPECT_EQ(lines("inputs").size(), 3u);
  // A poll: 20,001 delay instructions, 6 of its own, the reader's return.
  EXPECT_EQ(three - one, 2 * (20001 + 6 + 2));
}
