// The live memory-test page: the page record set up from an item, the slice
// of pattern tests that each frame runs above line 260 through the item's
// access routines, mismatch lines with their pause and wrap, the closing
// line, and the instruction counts of the test iterations.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "guest/hardware_test_pages/tests/hardware_test.h"

using namespace hardware_test_pages;

namespace {

constexpr u32 kAccess = 0x80480000u;
constexpr u32 kBegin = 0x80500000u, kRead = 0x80500010u, kWrite = 0x80500020u, kEnd = 0x80500030u;
constexpr u32 kArea = 0x80600000u;

u16 pattern(u32 k) { return u16(0xE000u ^ (k * 0x0813u)); }

struct device_op {
  char op;  // 'r' or 'w'
  u32 addr;
  u32 value;
  bool operator==(const device_op& o) const { return op == o.op && addr == o.addr && value == o.value; }
};

class MemoryTestPageTest : public HardwareTest {
 protected:
  void SetUp() override {
    HardwareTest::SetUp();
    mem.clear();
    ops.clear();
    flip = [](u32, u16) { return u16(0); };
    for (u32 k = 0; k < kPatternCount; ++k) poke16(kPatterns + 2 * k, pattern(k));
    poke_words(kAccess, {kBegin, kRead, kWrite, kEnd});
    stub(kBegin);
    stub(kEnd, [](u32) { g::r(g::V0, 0x77); });
    stub(kRead, [this](u32) {
      const u32 a = g::r(g::A0);
      const u16 v = u16(mem[a] ^ flip(a, mem[a]));
      ops.push_back({'r', a, v});
      g::r(g::V0, v);
    });
    stub(kWrite, [this](u32) {
      ops.push_back({'w', g::r(g::A0), g::r(g::A1)});
      mem[g::r(g::A0)] = u16(g::r(g::A1));
    });
    stub(kPrintString);
    stub(kPrintHexN, [this](u32) { digits.push_back(g::rd32(g::r(g::SP) + 16)); });
    stub(kPrintDecN, [this](u32) { digits.push_back(g::rd32(g::r(g::SP) + 16)); });
    stub(kReadInputs);
    stub(kWaitBlankEnd);
    digits.clear();
    raster_start({100});
  }

  // The page record as a set-up leaves it, then moved on.
  void page(u32 address, u32 limit, u16 mask = 0xFFFF, u16 next = 0, s32 row = 7, u32 step = 2) {
    poke32(kPageRow, u32(row));
    poke16(kPagePattern, next);
    poke32(kPageRunning, 1);
    poke32(kPageAddress, address);
    poke32(kPageLimit, limit);
    poke16(kPageMask, mask);
    poke32(kPageStep, step);
    poke_words(kPageBegin, {kBegin, kRead, kWrite, kEnd});
  }
  // The position that the stable K2R8 reading gives, call by call.
  void raster_start(std::vector<u32> values) {
    auto q = std::make_shared<std::vector<u32>>(std::move(values));
    auto n = std::make_shared<size_t>(0);
    stub(kStableLine, [q, n](u32) {
      g::r(g::V0, (*q)[std::min(*n, q->size() - 1)]);
      ++*n;
    });
  }
  // The print calls of one kind: {a0, a1, a2, a3}.
  std::vector<std::array<u32, 4>> args_of(u32 addr) const {
    std::vector<std::array<u32, 4>> v;
    for (const auto& c : calls_of(addr)) v.push_back({c.a[0], c.a[1], c.a[2], c.a[3]});
    return v;
  }
  // The device operations of one test iteration at `a` with pattern p.
  static std::vector<device_op> iteration(u32 a, u16 p, u16 before, u16 back) {
    return {{'r', a, before}, {'w', a, p}, {'r', a, back}, {'w', a, before}};
  }

  std::map<u32, u16> mem;
  std::vector<device_op> ops;
  std::function<u16(u32, u16)> flip;  // bits a read returns inverted
  std::vector<u32> digits;            // digit counts on the stack at the number prints
};

}  // namespace

TEST_F(MemoryTestPageTest, SetUpCopiesTheItemAndPrintsTheHeading) {
  constexpr u32 i = 3;
  poke_words(item(i), {kArea, 0x10, 8, 2, kAccess});
  poke_words(kItemNames + 8 * i, {0x80470000u, 0x80470010u});
  poke32(kItemNameEnds + 4 * i, 9);
  poke32(kWidthLabel, 0x80470020u);
  poke32(kPageRunning, 0);
  poke16(kPagePattern, 17);
  stub(kReadInputs, [](u32) { g::r(g::V0, 0x0A0A); });
  g::r(g::A0, i);
  ASSERT_TRUE(run(kMemoryPageSetup));

  EXPECT_EQ(peek32(kPageAddress), kArea);
  EXPECT_EQ(peek32(kPageLimit), kArea + 0x10);
  EXPECT_EQ(peek16(kPageMask), 0x00FFu);
  EXPECT_EQ(peek32(kPageStep), 2u);
  EXPECT_EQ(peek32(kPageRow), 7u);
  EXPECT_EQ(peek32(kPageRunning), 1u);
  EXPECT_EQ(peek16(kPagePattern), 0u);
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(peek32(kPageBegin + 4 * k), peek32(kAccess + 4 * k));

  std::vector<std::array<u32, 4>> prints{{1, 5, 0, kTextHeading}};
  for (u32 row = 7; row <= 24; ++row) prints.push_back({3, row, 0, kTextBlankRow});
  prints.push_back({1, 5, 0, 0x80470000u});
  prints.push_back({10, 5, 0, 0x80470010u});
  prints.push_back({1, 4, 0, 0x80470020u});
  EXPECT_EQ(args_of(kPrintString), prints);
  EXPECT_EQ(args_of(kPrintDecN), (std::vector<std::array<u32, 4>>{{14, 4, 0, 8}}));
  EXPECT_EQ(digits, (std::vector<u32>{2}));
  EXPECT_EQ(called_addrs().back(), kReadInputs);
  EXPECT_EQ(g::r(g::V0), 0x0A0Au);
}

TEST_F(MemoryTestPageTest, TheMaskFollowsTheWidthAndTheLimitWraps) {
  struct Case {
    u32 base, size, width;
    u16 mask;
    u32 limit;
  } cases[] = {
      {kArea, 4, 16, 0xFFFF, kArea + 4},     {kArea, 4, 8, 0x00FF, kArea + 4},  {kArea, 4, 0, 0x0000, kArea + 4},
      {kArea, 4, 12, 0x0FFF, kArea + 4},     {kArea, 4, 32, 0x0000, kArea + 4},  // shift count modulo 32
      {kArea, 4, 24, 0xFFFF, kArea + 4},                                         // low 16 bits of 0xFFFFFF
      {0xFFFFFFF0u, 0x20, 16, 0xFFFF, 0x10},                                     // 32-bit sum
  };
  for (const auto& c : cases) {
    poke_words(item(16), {c.base, c.size, c.width, 4, kAccess});
    g::r(g::A0, 16);
    ASSERT_TRUE(run(kMemoryPageSetup));
    EXPECT_EQ(peek16(kPageMask), c.mask) << c.width;
    EXPECT_EQ(peek32(kPageLimit), c.limit) << c.width;
  }
}

TEST_F(MemoryTestPageTest, AStoppedOrPausedPageDoesNothing) {
  struct Case {
    u32 running;
    s32 row;
    u32 fresh, held;
    u32 v0;
    bool tests;
    s32 row_after;
  } cases[] = {
      {0, 7, 0, 0, 0, false, 7},         {1, 25, 0, 0x0EFF, 7, false, 25},  // every bit but 8 held: still paused
      {1, 25, 0x0001, 0, 0x77, true, 7}, {1, 30, 0x0800, 0, 0x77, true, 7}, {1, 25, 0, 0x0100, 0x77, true, 7},
  };
  for (const auto& c : cases) {
    SetUp();
    page(kArea, kArea + 16, 0xFFFF, 0, c.row);
    poke32(kPageRunning, c.running);
    poke32(kP1Pressed, c.fresh);
    poke32(kP1Held, c.held);
    script_read(kRasterPort, {600});
    g::r(g::V0, 0x1234);
    ASSERT_TRUE(run(kMemoryPageStep));
    EXPECT_EQ(g::r(g::V0), c.v0) << c.row;
    EXPECT_EQ(count(kBegin), c.tests ? 1 : 0) << c.row;
    EXPECT_EQ(calls().empty(), !c.tests) << c.row;
    EXPECT_EQ(peek32(kPageRow), u32(c.row_after)) << c.row;
    TearDown();
  }
}

TEST_F(MemoryTestPageTest, ASliceTestsUntilLine260AndLeavesThePlaceForTheNextFrame) {
  page(kArea + 6, kArea + 16, 0xFFFF, 5, 9);
  mem[kArea + 6] = 0xBEEF;
  script_read(kRasterPort, {100, 518, 520});
  ASSERT_TRUE(run(kMemoryPageStep));

  std::vector<device_op> expect;
  for (u32 k = 5; k < 8; ++k) {
    const auto it = iteration(kArea + 6, pattern(k), 0xBEEF, pattern(k));
    expect.insert(expect.end(), it.begin(), it.end());
  }
  EXPECT_EQ(ops, expect);
  EXPECT_EQ(peek16(kPagePattern), 8u);
  EXPECT_EQ(peek32(kPageAddress), kArea + 6);
  EXPECT_EQ(peek32(kPageRow), 9u);
  EXPECT_EQ(args_of(kPrintString), (std::vector<std::array<u32, 4>>{{3, 9, 0, kTextProgress}}));
  EXPECT_EQ(args_of(kPrintHexN), (std::vector<std::array<u32, 4>>{{11, 9, 0, kArea + 6}}));
  EXPECT_EQ(digits, (std::vector<u32>{8}));
  // begin before the raster check; end last, its v0 the result.
  const auto order = called_addrs();
  EXPECT_EQ(order[2], kBegin);
  EXPECT_EQ(order[3], kStableLine);
  EXPECT_EQ(order.back(), kEnd);
  EXPECT_EQ(g::r(g::V0), 0x77u);
  EXPECT_EQ(reads_of(kRasterPort), 3);
  EXPECT_EQ(count(kWaitBlankEnd), 0);
}

TEST_F(MemoryTestPageTest, FromTheVerticalBlankOnTestingWaitsForLineTen) {
  // Position 520 (line 260) is the first that waits; 519 tests at once.
  struct Case {
    std::vector<u32> positions;
    std::vector<u32> before_test;
  } cases[] = {
      {{600, 4, 19, 20}, {kStableLine, kWaitBlankEnd, kStableLine, kStableLine, kStableLine}},
      {{520, 19, 20}, {kStableLine, kWaitBlankEnd, kStableLine, kStableLine}},
      {{519}, {kStableLine}},
  };
  std::vector<s32> spent_on;
  for (const auto& c : cases) {
    SetUp();
    page(kArea, kArea + 16);
    raster_start(c.positions);
    script_read(kRasterPort, {600});
    spent_on.push_back(spent(kMemoryPageStep));
    const auto order = called_addrs();
    std::vector<u32> want = c.before_test;
    want.push_back(kRead);
    ASSERT_GE(order.size(), 3 + want.size());
    EXPECT_EQ(std::vector<u32>(order.begin() + 3, order.begin() + 3 + long(want.size())), want) << c.positions[0];
    TearDown();
  }
  // A poll below line 10 costs 6 of the step's own and the reader (a stub
  // here: its return, 2); the first case polls once more than the second.
  EXPECT_EQ(spent_on[0] - spent_on[1], 6 + 2);
}

TEST_F(MemoryTestPageTest, AMismatchIsListedAndEndsTheSlice) {
  // Bit 8 reads back set; with mask 0x00FF the same fault passes unseen.
  struct Case {
    u16 mask;
    bool listed;
  } cases[] = {{0xFFFF, true}, {0x00FF, false}};
  for (const auto& c : cases) {
    SetUp();
    page(kArea, kArea + 16, c.mask, 0, 12);
    mem[kArea] = 0x0042;
    flip = [](u32, u16 v) { return u16(v & 0x0100 ? 0 : 0x0100); };
    poke32(kP1Held, 0x0EFF);  // every input but bit 8 held
    script_read(kRasterPort, {100, 100, 600});
    ASSERT_TRUE(run(kMemoryPageStep));
    const u16 p0 = pattern(0);
    ASSERT_EQ(p0 & 0x0100, 0);
    if (c.listed) {
      EXPECT_EQ(ops, iteration(kArea, p0, 0x0142, p0 | 0x0100));
      EXPECT_EQ(args_of(kPrintString),
                (std::vector<std::array<u32, 4>>{{3, 12, 0, kTextProgress}, {3, 12, 0x2000, kTextMismatch}}));
      EXPECT_EQ(args_of(kPrintHexN),
                (std::vector<std::array<u32, 4>>{
                    {11, 12, 0, kArea}, {11, 12, 0, kArea}, {22, 12, 0, p0}, {29, 12, 0, p0 | 0x0100u}}));
      EXPECT_EQ(digits, (std::vector<u32>{8, 8, 4, 4}));
      EXPECT_EQ(peek32(kPageRow), 13u);
      EXPECT_EQ(peek16(kPagePattern), 1u);
      EXPECT_EQ(reads_of(kRasterPort), 0);  // the slice ended at the mismatch
    } else {
      EXPECT_EQ(ops.size(), 12u);
      EXPECT_EQ(count(kPrintString), 1);
      EXPECT_EQ(peek32(kPageRow), 12u);
    }
    EXPECT_EQ(called_addrs().back(), kEnd);
    TearDown();
  }
}

TEST_F(MemoryTestPageTest, FullRowsPauseUntilAnInputAndHoldingBit8WrapsThem) {
  flip = [](u32, u16) { return u16(0x0001); };  // every comparison fails
  page(kArea, kArea + 16, 0xFFFF, 0, 24);
  script_read(kRasterPort, {100});
  ASSERT_TRUE(run(kMemoryPageStep));
  EXPECT_EQ(peek32(kPageRow), 25u);
  const size_t before = calls().size();
  ASSERT_TRUE(run(kMemoryPageStep));
  EXPECT_EQ(g::r(g::V0), 7u);
  EXPECT_EQ(calls().size(), before);

  // Holding bit 8: the rows wrap from 25 to 7 and testing goes on.
  SetUp();
  flip = [](u32, u16) { return u16(0x0001); };
  page(kArea, kArea + 16, 0xFFFF, 0, 23);
  poke32(kP1Held, 0x0100);
  script_read(kRasterPort, {100, 100, 100, 600});
  ASSERT_TRUE(run(kMemoryPageStep));
  std::vector<u32> rows;
  for (const auto& p : args_of(kPrintString))
    if (p[3] == kTextMismatch) rows.push_back(p[1]);
  EXPECT_EQ(rows, (std::vector<u32>{23, 24, 7, 8}));
  EXPECT_EQ(peek32(kPageRow), 9u);
  EXPECT_EQ(peek16(kPagePattern), 4u);
}

TEST_F(MemoryTestPageTest, TheAreaClosesAfterItsLastUnitWithTheLastComparisonsColour) {
  // A size-0 area still tests its first unit with all 32 patterns; only the
  // last comparison decides the closing line's attribute.
  struct Case {
    u32 failing_pattern;
    u32 attr;
    int mismatch_lines;
  } cases[] = {{99, 0x4000, 0}, {31, 0x2000, 1}, {4, 0x4000, 1}};
  for (const auto& c : cases) {
    SetUp();
    page(kArea, kArea, 0xFFFF, 0, 7, 4);
    const u16 bad = pattern(c.failing_pattern);
    flip = [bad, c](u32, u16 v) { return u16(c.failing_pattern < 32 && v == bad ? 0x8000 : 0); };
    poke32(kP1Held, 0x0100);
    script_read(kRasterPort, {100});
    ASSERT_TRUE(run(kMemoryPageStep));
    EXPECT_EQ(ops.size(), 128u);
    EXPECT_EQ(peek32(kPageRunning), 0u);
    EXPECT_EQ(peek32(kPageAddress), kArea + 4);
    EXPECT_EQ(peek16(kPagePattern), 0u);
    const auto prints = args_of(kPrintString);
    EXPECT_EQ(prints.back(), (std::array<u32, 4>{3, u32(7 + c.mismatch_lines), c.attr, kTextClosing}));
    EXPECT_EQ(int(prints.size()), 2 + c.mismatch_lines);
    EXPECT_EQ(called_addrs().back(), kEnd);
    EXPECT_EQ(g::r(g::V0), 0x77u);
    // Done: the next step returns at once with 0.
    ASSERT_TRUE(run(kMemoryPageStep));
    EXPECT_EQ(g::r(g::V0), 0u);
    EXPECT_EQ(ops.size(), 128u);
    TearDown();
  }
}

TEST_F(MemoryTestPageTest, TestIterationsCostTheirInstructions) {
  // Cost of one more iteration in a slice: its own instructions plus the
  // returns of the four access calls (2 each). A unit that advances costs
  // 68, one that stays 54; a mismatch adds 36 and four prints, and the
  // bit-8 check 5 (10 with bit 8 held, 12 when the rows also wrap).
  struct Case {
    u16 first_pattern;
    u32 flip_bits, held;
    s32 row;
    s32 extra;
  } cases[] = {
      {5, 0, 0, 7, 54 + 8},
      {30, 0, 0, 7, 68 + 8},
      {5, 0x0010, 0, 7, 54 + 8 + 36 + 8 + 5},
      {5, 0x0010, 0x0100, 7, 54 + 8 + 36 + 8 + 10},
      {5, 0x0010, 0x0100, 24, 54 + 8 + 36 + 8 + 12},  // the mismatch line fills row 24
  };
  for (const auto& c : cases) {
    s32 one = 0, two = 0;
    for (int n = 1; n <= 2; ++n) {
      SetUp();
      page(kArea, kArea + 64, 0xFFFF, c.first_pattern, c.row);
      // The second iteration fails where the case says so; the first passes.
      const u16 last = pattern(c.first_pattern + 1u);
      const u32 bits = c.flip_bits;
      flip = [last, bits](u32, u16 v) { return u16(v == last ? bits : 0); };
      poke32(kP1Held, c.held);
      script_read(kRasterPort, n == 1 ? std::vector<u32>{600} : std::vector<u32>{100, 600});
      (n == 1 ? one : two) = spent(kMemoryPageStep);
      TearDown();
    }
    EXPECT_EQ(two - one, c.extra) << c.first_pattern << " " << c.flip_bits << " " << c.held;
  }
}
