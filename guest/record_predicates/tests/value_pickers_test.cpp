// Player-value pickers: which records take part, the gate bit, signed and
// unsigned comparisons, ties, defaults, and what each writes.
#include <gtest/gtest.h>

#include "guest/record_predicates/record_predicates.h"
#include "guest/testing/routine_test.h"

using namespace record_predicates;

namespace {

// The address lies 0x18 bytes into the pool entry with index 3, entries being 696 bytes apart (696
// * 3 = 2088). The routines get it in a0, and every object field is reached from it through
// in_block().
constexpr u32 kObj = object_pool::kPool + 0x18 + 696 * 3;
// Written as literals, so a changed bit constant in the routines shows up as a failing case. The
// first is tested in a record's flags word, the second in its state word.
constexpr u32 kIn = 0x8000, kGate = 0x02000000u;

struct Rec {
  u32 flags, mode, value;
};

class ValuePickersTest : public GuestRoutineTest {
 protected:
  // The state flags start as 1, which leaves bit 31 clear; with that bit set the side pickers
  // would skip both picks. The stub records the arguments of the hex-printing call.
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kWindowHex);
    poke32(kObj + in_block(OBJ_STATE_FLAGS), 1);
  }
  // Writes all six words the pickers read, so no case depends on what an earlier one left in the
  // records.
  void records(Rec r0, Rec r1) {
    poke32(kRecords + PR_FLAGS, r0.flags);
    poke32(kRecords + PR_STATE, r0.mode);
    poke32(kRecords + PR_WORK_PICK, r0.value);
    poke32(kRecord1 + PR_FLAGS, r1.flags);
    poke32(kRecord1 + PR_STATE, r1.mode);
    poke32(kRecord1 + PR_WORK_PICK, r1.value);
  }
  // A failed ASSERT_TRUE leaves only this helper, and the calling test still goes on to its own
  // checks. The stack pointer check catches a frame that is pushed and not popped.
  void call(u32 addr) {
    g::r(g::A0, kObj);
    ASSERT_TRUE(run(addr));
    EXPECT_EQ(g::r(g::V0), 1u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

}  // namespace

TEST_F(ValuePickersTest, LargerUnsignedValue) {
  struct Case {
    Rec r0, r1;
    u32 want;
  } cases[] = {
      {{kIn, kGate, 0xFFFFFFF0u}, {kIn, kGate, 5}, 0xFFFFFFF0u},  // unsigned
      {{kIn, kGate, 3}, {kIn, kGate, 5}, 5},
      {{kIn, 0, 9}, {kIn, kGate, 5}, 5},    // without the gate record 0 counts 0
      {{0, kGate, 9}, {kIn, kGate, 5}, 5},  // record 0 takes no part
      {{kIn, kGate, 9}, {0, kGate, 50}, 9},
      {{0, kGate, 9}, {0, kGate, 5}, 0},
  };
  for (const auto& c : cases) {
    // Each case sets the fixture up afresh inside the one GoogleTest already made, and GoogleTest
    // tears it down once more after the loop. SetUp and TearDown must therefore bear being
    // repeated.
    SetUp();
    records(c.r0, c.r1);
    call(0x800CA858u);
    // Script registers are words, so offset 28 is register 7.
    EXPECT_EQ(peek32(kObj + (in_block(OBJ_SCRIPT_REGS) + 28)), c.want) << c.r0.value << " " << c.r1.value;
    TearDown();
  }
}

// Bit 2 of the selection goes with record flag 0x01000000 and bit 3 with 0x02000000. With both
// records chosen the comparison is signed: 0xFFFFFFF0 is -16 and loses to 5, though
// LargerUnsignedValue expects it to win.
TEST_F(ValuePickersTest, ValueOfTheSelectedRecords) {
  struct Case {
    u16 select;
    Rec r0, r1;
    u32 want;
  } cases[] = {
      {0x000C, {0x01008000u, kGate, 0xFFFFFFF0u}, {0x02008000u, kGate, 5}, 5},  // both: signed
      {0x0000, {0x01008000u, kGate, 7}, {0x02008000u, kGate, 5}, 0},            // none selected
      {0x000C, {0x01008000u, kGate, 0}, {0x02008000u, kGate, 0xFFFFFFFBu}, 0},  // both: 0 > -5
      {0x0004, {0x01000000u, kGate, 7}, {0x02008000u, kGate, 5}, 0},            // match without 0x8000
      {0x0004, {0x01008000u, kGate, 7}, {0x03008000u, kGate, 5}, 7},            // both match bit 2: larger
      {0x0008, {0x01008000u, kGate, 7}, {0x02008000u, 0, 5}, 0},                // record 1, no gate
      {0x0008, {0x01008000u, kGate, 7}, {0x02008000u, kGate, 5}, 5},
      {0x0004, {0x01008000u, kGate, 7}, {0x02008000u, kGate, 5}, 7},
  };
  for (const auto& c : cases) {
    SetUp();
    records(c.r0, c.r1);
    poke16(kObj + in_block(OBJ_DRAW_FLAGS), c.select);
    call(0x800CA8E0u);
    EXPECT_EQ(peek32(kObj + (in_block(OBJ_SCRIPT_REGS) + 28)), c.want) << c.select << " " << c.r0.value;
    TearDown();
  }
}

TEST_F(ValuePickersTest, SideOfTheLargerAndOfTheSmallerHolder) {
  // Record 0 carries selection bit 0x01000000 (side 1), record 1 not (side 2).
  struct Case {
    u32 routine;
    Rec r0, r1;
    // Starting from 0xFFFF, bits 2 and 3 are cleared (0xFFF3) and the side code is put there: side
    // 1 gives 0xFFF3 | 4 = 0xFFF7, side 2 gives 0xFFF3 | 8 = 0xFFFB. The remaining ones show that
    // no other bit is touched.
    u16 select_after;
  } cases[] = {
      {0x800CAA24u, {0x01008000u, kGate, 3}, {0x02008000u, kGate, 5}, 0xFFFB},            // larger: record 1
      {0x800CAA24u, {0x01008000u, kGate, 5}, {0x02008000u, kGate, 5}, 0xFFF7},            // tie: record 0
      {0x800CAA24u, {0x01008000u, kGate, 0xFFFFFFFFu}, {0x02008000u, kGate, 5}, 0xFFF7},  // unsigned
      {0x800CAA24u, {0x00000000u, kGate, 9}, {0x00000000u, kGate, 9}, 0xFFFB},            // none: record 0, side 2
      {0x800CABA8u, {0x01008000u, kGate, 7}, {0x02000000u, kGate, 0}, 0xFFF7},            // record 1 out: 0xFFFFFFFF
      {0x800CABA8u, {0x01000000u, kGate, 0}, {0x02008000u, kGate, 7}, 0xFFFB},            // record 0 out
      {0x800CABA8u, {0x01008000u, 0, 7}, {0x02008000u, kGate, 7}, 0xFFF7},                // gate off: counts 0
      {0x800CABA8u, {0x01008000u, kGate, 7}, {0x02008000u, kGate, 0x80000000u}, 0xFFF7},
      {0x800CABA8u, {0x01008000u, kGate, 7}, {0x03008000u, kGate, 6}, 0xFFF7},  // side 1 from record 1
      {0x800CABA8u, {0x01008000u, kGate, 6}, {0x02008000u, kGate, 6}, 0xFFF7},  // tie: record 0
      {0x800CABA8u, {0x01000000u, kGate, 6}, {0x02000000u, kGate, 6}, 0xFFF7},  // both out: tie, record 0
      {0x800CABA8u, {0x01008000u, kGate, 6}, {0x02008000u, kGate, 5}, 0xFFFB},  // record 1 one below
  };
  for (const auto& c : cases) {
    SetUp();
    records(c.r0, c.r1);
    poke16(kObj + in_block(OBJ_DRAW_FLAGS), 0xFFFF);
    call(c.routine);
    EXPECT_EQ(peek16(kObj + in_block(OBJ_DRAW_FLAGS)), c.select_after) << std::hex << c.routine << " " << c.r0.value;
    TearDown();
  }
  for (u32 routine : {0x800CAA24u, 0x800CABA8u}) {
    SetUp();
    records({0x01008000u, kGate, 3}, {0x02008000u, kGate, 5});
    // Bit 31 makes the routine pass over the picks and the write, yet it still answers 1. Without
    // it the larger picker would choose record 1 and turn 0x1234 into 0x1238.
    poke32(kObj + in_block(OBJ_STATE_FLAGS), 0x80000000u);
    poke16(kObj + in_block(OBJ_DRAW_FLAGS), 0x1234);
    call(routine);
    EXPECT_EQ(peek16(kObj + in_block(OBJ_DRAW_FLAGS)), 0x1234u);
    TearDown();
  }
}

// The counted value only decides which record wins; the sum then reads that record's word again,
// ungated. In the third case record 1 counts 0 against 7, wins, and adds its stored 0x40.
TEST_F(ValuePickersTest, SmallerSignedRecordGivesTheBasePlusItsOwnValue) {
  struct Case {
    Rec r0, r1;
    u32 want;
  } cases[] = {
      {{kIn, kGate, 7}, {kIn, kGate, 7}, 0x12345600u + 7},            // tie: record 0
      {{kIn, kGate, 7}, {kIn, kGate, 0xFFFFFFFFu}, 0x12345600u - 1},  // signed: -1 smaller
      {{kIn, kGate, 7}, {0, kGate, 0x40}, 0x12345600u + 0x40},        // record 1 out counts 0: its own word used
      {{kIn, kGate, 7}, {kIn, 0, 0x50}, 0x12345600u + 0x50},          // gate off counts 0: its word used
  };
  for (const auto& c : cases) {
    SetUp();
    records(c.r0, c.r1);
    // The shift by 8 drops the top byte: 0xAB123456 becomes 0x12345600. Adding 0xFFFFFFFF wraps
    // round to 0x123455FF, one less.
    poke32(kObj + (in_block(OBJ_SCRIPT_REGS) + 20), 0xAB123456u);
    call(0x800CA740u);
    EXPECT_EQ(peek32(kObj + (in_block(OBJ_SCRIPT_REGS) + 16)), c.want);
    // Stops before the recorded call is indexed if there is none. A count of 1 in every case also
    // needs SetUp to start the record of calls anew.
    ASSERT_EQ(count(kWindowHex), 1);
    EXPECT_EQ(calls_of(kWindowHex)[0].a[0], c.want);
    EXPECT_EQ(calls_of(kWindowHex)[0].a[1], 8u);
    TearDown();
  }
}
