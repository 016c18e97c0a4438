// Target memory under the monitor's range table: the range lookup, the
// access-width choice, the raw fill and copy, and the three range-checked
// transfers with every place where they stop.
#include "guest/boot/tests/boot_test_support.h"

using namespace boot_test;
using namespace boot;

namespace {

// Runs guest routines through call(), with arguments in registers and on the guest stack, then
// compares v0 and guest memory with tables of expected values. The fixtures build on each other:
// TargetMemory puts the monitor's tables and the descriptor in place, and Checked adds a fixed set
// of ranges and known byte patterns. The lookup and width tests check only v0, and the raw fill
// and copy run with no ranges set by their tests. The checked transfers combine these parts, so
// their results depend on range, access, width and alignment together.
class TargetMemory : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    put_monitor_tables();
    poke32(state(MS_DESCRIPTOR), DESCRIPTOR);
  }
};

TEST_F(TargetMemory, RangeLookupFindsTheEntryHoldingTheAddress) {
  // An entry holds the first address, the last address, the access and the width mask. Access 3
  // lets a range be written and 1 does not; each mask bit equals a width in bytes, so 7 allows 1,
  // 2 and 4.
  put_ranges({{0x00001000u, 0x00001FFFu, 3, 7},
              {0x80000000u, 0x803FFFFFu, 3, 0xF},
              {0xA0000000u, 0xA00000FFu, 1, 4},
              {0xBFC00000u, 0xBFFFFFFFu, 1, 7}});
  // Both ends of a range belong to it: 0x00001FFF is found, 0x80400000 is not. The result is the
  // entry's address, entries being 16 bytes apart, or 0 when no range holds the address.
  const std::pair<u32, u32> cases[] = {
      {0x00001000u, kRangeEntries},
      {0x00001FFFu, kRangeEntries},
      {0x00000FFFu, 0},
      {0x80000000u, kRangeEntries + 16},
      {0x803FFFFFu, kRangeEntries + 16},
      {0x80400000u, 0},
      {0xA0000080u, kRangeEntries + 32},
      {0xA0000100u, 0},
      {0xBFFFFFFFu, kRangeEntries + 48},
      {0xFFFFFFFFu, 0},
      {0x00000000u, 0},
  };
  for (const auto& [addr, entry] : cases) {
    ASSERT_TRUE(call(RANGE_LOOKUP, addr));
    EXPECT_EQ(v0(), entry) << std::hex << addr;
  }
  // With an empty table, even an address found a moment ago gives 0.
  put_ranges({});
  ASSERT_TRUE(call(RANGE_LOOKUP, 0x80000000u));
  EXPECT_EQ(v0(), 0u);
}

TEST_F(TargetMemory, WidthChoiceTakesTheWidestWidthDividingAddressAndBound) {
  struct width_case {
    u32 addr, mask, bound, want;
  };
  // For bound 6 and mask 7, width 4 does not divide 6, so 2 is chosen. Address 0x80001002 with
  // mask 4 gives 0, as the only allowed width is unaligned there. A bound of 0 also gives 0, and
  // mask bits above 8 add no wider width.
  const width_case cases[] = {
      {0x80001000u, 7, 6, 2},       {0x80001000u, 7, 0x100, 4}, {0x80001002u, 4, 8, 0},    {0x80001001u, 1, 1, 1},
      {0x80001000u, 0, 8, 0},       {0x80001000u, 7, 0, 0},     {0x80001000u, 0xF, 16, 8}, {0x80001008u, 0xF, 7, 1},
      {0x80001004u, 0xF, 0x100, 4}, {0x80001000u, 0xFF, 32, 8},
  };
  for (const width_case& c : cases) {
    ASSERT_TRUE(call(WIDTH_CHOICE, c.addr, c.mask, c.bound));
    EXPECT_EQ(v0(), c.want) << std::hex << c.addr << " " << c.mask << " " << c.bound;
  }
}

struct raw_case {
  const char* name;
  // The count is in bytes, not elements.
  u32 width, count;
  std::vector<u8> want;  // the bytes at the destination, 0xCC where untouched
};

TEST_F(TargetMemory, RawFillStoresWholeElementsOfItsWidth) {
  // Widths other than 2, 4 and 8 store single bytes. A rest shorter than one element stays
  // untouched: five bytes as halfwords write two elements, four bytes.
  const raw_case cases[] = {
      {"bytes for width 7", 7, 3, {0x44, 0x44, 0x44, 0xCC}},
      {"bytes for width 3", 3, 2, {0x44, 0x44, 0xCC, 0xCC}},
      {"halfwords", 2, 5, {0x33, 0x44, 0x33, 0x44, 0xCC, 0xCC}},
      {"one word of seven bytes", 4, 7, {0x11, 0x22, 0x33, 0x44, 0xCC, 0xCC, 0xCC, 0xCC}},
      {"doublewords", 8, 16, {0, 0, 0, 1, 0x11, 0x22, 0x33, 0x44, 0, 0, 0, 1, 0x11, 0x22, 0x33, 0x44, 0xCC}},
      {"less than one element", 4, 3, {0xCC, 0xCC, 0xCC, 0xCC}},
  };
  for (const raw_case& c : cases) {
    SCOPED_TRACE(c.name);
    fill(0x80100000u, 0x20, 0xCC);
    // Count and width are the fifth and sixth arguments, so they go on the stack above the 16
    // bytes kept for a0-a3. The value takes the pair a2:a3, which leaves a1 as filler; 0xDEAD must
    // not show up in the destination.
    poke32(g::r(g::SP) + 16, c.count);
    poke32(g::r(g::SP) + 20, c.width);
    ASSERT_TRUE(call(RAW_FILL, 0x80100000u, 0xDEAD, 1, 0x11223344u));
    for (size_t i = 0; i < c.want.size(); ++i) ASSERT_EQ(peek8(0x80100000u + u32(i)), c.want[i]) << i;
  }
}

TEST_F(TargetMemory, RawCopyMovesWholeElementsUpwards) {
  const std::vector<u8> src = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const raw_case cases[] = {
      {"bytes", 0, 3, {1, 2, 3, 0xCC}},
      {"halfwords", 2, 5, {1, 2, 3, 4, 0xCC}},
      {"one word of seven bytes", 4, 7, {1, 2, 3, 4, 0xCC}},
      {"doublewords", 8, 16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0xCC}},
  };
  for (const raw_case& c : cases) {
    SCOPED_TRACE(c.name);
    poke_bytes(0x80200000u, src);
    fill(0x80100000u, 0x20, 0xCC);
    ASSERT_TRUE(call(RAW_COPY, 0x80100000u, 0x80200000u, c.count, c.width));
    for (size_t i = 0; i < c.want.size(); ++i) ASSERT_EQ(peek8(0x80100000u + u32(i)), c.want[i]) << i;
  }
  // An overlapping copy to a higher address repeats the leading elements.
  poke_bytes(0x80200000u, src);
  // Each halfword is read after the one before it was stored: 0x0102 goes from offset 0 to 2, is
  // read again there and goes on to 4, then 6.
  ASSERT_TRUE(call(RAW_COPY, 0x80200002u, 0x80200000u, 8, 2));
  EXPECT_EQ(peek32(0x80200000u), 0x01020102u);
  EXPECT_EQ(peek32(0x80200004u), 0x01020102u);
}

class Checked : public TargetMemory {
 protected:
  void SetUp() override {
    TargetMemory::SetUp();
    // The first two ranges touch, so a transfer can cross from one into the other under a
    // different width mask.
    put_ranges({{0x80100000u, 0x801000FFu, 3, 0x7},    // words and smaller
                {0x80100100u, 0x801001FFu, 3, 0x4},    // words only
                {0x80100200u, 0x801002FFu, 1, 0x7},    // read only
                {0x80100300u, 0x80100305u, 3, 0x4},    // ends inside its second word
                {0x80100400u, 0x801004FFu, 3, 0x8}});  // doublewords only
    fill(0x80100000u, 0x500, 0xCC);
    // Every source byte differs, so a byte copied from the wrong offset shows.
    for (u32 i = 0; i < 0x20; ++i) poke8(0x80200000u + i, u8(0x40 + i));
  }
};

struct transfer_case {
  const char* name;
  u32 routine, target, count, mask;
  u32 moved;
  // Both ends are inclusive; the pair 1, 0 is an empty span for cases that write nothing.
  u32 first_changed, last_changed;  // target bytes written (write and fill)
};

TEST_F(Checked, TransfersStopWhereTheTableDoesNotAllow) {
  // From 0x801000FC, four bytes fit in the first range. With count 12 the other 8 go on as words,
  // but with count 10 the 6 left are no multiple of 4, the only width there, so v0 stays 4. At
  // 0x80100300 the range holds six bytes: one word moves, and the two bytes after it cannot hold
  // another.
  const transfer_case cases[] = {
      {"count 0", CHECKED_WRITE, 0x80100000u, 0, 7, 0, 1, 0},
      {"write within a range", CHECKED_WRITE, 0x80100010u, 10, 7, 10, 0x80100010u, 0x80100019u},
      {"write across into the next range", CHECKED_WRITE, 0x801000FCu, 12, 7, 12, 0x801000FCu, 0x80100107u},
      {"write across with an odd rest", CHECKED_WRITE, 0x801000FCu, 10, 7, 4, 0x801000FCu, 0x801000FFu},
      {"write into a read-only range", CHECKED_WRITE, 0x80100200u, 8, 7, 0, 1, 0},
      {"write past the last range", CHECKED_WRITE, 0x801004F8u, 0x10, 0xF, 8, 0x801004F8u, 0x801004FFu},
      {"write in no range", CHECKED_WRITE, 0x80100600u, 4, 7, 0, 1, 0},
      {"no width both allow", CHECKED_WRITE, 0x80100100u, 8, 3, 0, 1, 0},
      {"unaligned for the only width", CHECKED_WRITE, 0x80100102u, 8, 7, 0, 1, 0},
      {"range ends inside a word", CHECKED_WRITE, 0x80100300u, 8, 7, 4, 0x80100300u, 0x80100303u},
      {"doublewords", CHECKED_WRITE, 0x80100400u, 16, 8, 16, 0x80100400u, 0x8010040Fu},
      // A count equal to the chosen width moves: one word, one byte, one doubleword.
      {"exactly one word", CHECKED_WRITE, 0x80100104u, 4, 7, 4, 0x80100104u, 0x80100107u},
      {"exactly one byte", CHECKED_WRITE, 0x80100011u, 1, 7, 1, 0x80100011u, 0x80100011u},
      {"exactly one doubleword", CHECKED_WRITE, 0x80100408u, 8, 8, 8, 0x80100408u, 0x8010040Fu},
      {"fill within a range", CHECKED_FILL, 0x80100020u, 0x20, 7, 0x20, 0x80100020u, 0x8010003Fu},
      {"fill into a read-only range", CHECKED_FILL, 0x80100200u, 4, 7, 0, 1, 0},
      {"read from a read-only range", CHECKED_READ, 0x80100200u, 8, 7, 8, 1, 0},
      {"read from no range", CHECKED_READ, 0x80100700u, 8, 7, 0, 1, 0},
  };
  for (const transfer_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both patterns are laid down again for each case, since writes and fills change the target
    // and reads change the buffer.
    SetUp();
    if (c.routine == CHECKED_FILL) {
      // The value pair fills a2:a3, so the fill's mask goes on the stack; reads and writes pass
      // theirs in a3.
      poke32(g::r(g::SP) + 16, c.mask);
      ASSERT_TRUE(call(c.routine, c.target, c.count, 0, 0x5A5A5A5Au));
    } else {
      ASSERT_TRUE(call(c.routine, c.target, 0x80200000u, c.count, c.mask));
    }
    EXPECT_EQ(v0(), c.moved);
    if (c.routine == CHECKED_READ) {
      // A read puts the target's 0xCC over the buffer's first bytes; those past the moved count
      // must keep their pattern.
      for (u32 i = 0; i < 0x10; ++i) ASSERT_EQ(peek8(0x80200000u + i), i < c.moved ? 0xCC : 0x40 + i) << i;
      continue;
    }
    // The scan covers all five ranges and the gaps between them, so a stray store outside the
    // expected span fails too.
    for (u32 a = 0x80100000u; a < 0x80100500u; ++a) {
      const bool changed = a >= c.first_changed && a <= c.last_changed;
      const u8 want = !changed ? 0xCC : c.routine == CHECKED_FILL ? 0x5A : u8(0x40 + (a - c.target));
      ASSERT_EQ(peek8(a), want) << std::hex << a;
    }
  }
}

// The fill's value is the register pair a2:a3: widths below 8 store the low
// part, width 8 both words.
TEST_F(Checked, FillStoresTheValuePairByWidth) {
  poke32(g::r(g::SP) + 16, 8);
  // Sixteen bytes make two doublewords, each with a2 = 1 at the lower address and a3 = 2 after it.
  ASSERT_TRUE(call(CHECKED_FILL, 0x80100400u, 16, 1, 2));
  EXPECT_EQ(v0(), 16u);
  EXPECT_EQ(peek32(0x80100400u), 1u);
  EXPECT_EQ(peek32(0x80100404u), 2u);
  EXPECT_EQ(peek32(0x80100408u), 1u);
  EXPECT_EQ(peek32(0x8010040Cu), 2u);
  EXPECT_EQ(peek8(0x80100410u), 0xCCu);
}

}  // namespace
