// The request halfword's setters: the 15-bit value replaced with the flag
// kept, the flag cleared or set with the value kept; the halfwords around it
// stay, and each answers 1.
#include <gtest/gtest.h>

#include "guest/state_mailboxes/state_mailboxes.h"
#include "guest/testing/routine_test.h"

using namespace state_mailboxes;

namespace {

using RequestSettersTest = GuestRoutineTest;

constexpr u32 kRec = 0x802F4DB0u + 696u * 7u;
constexpr u32 kPutValue = 0x800F1240u, kClearFlag = 0x800F125Cu, kSetFlag = 0x800F1270u;

TEST_F(RequestSettersTest, EachSetterCombinesTheHalfwordAsItsTableSays) {
  struct row {
    u32 routine;
    u16 before;
    u32 a1;
    u16 after;
    s32 own;  // instructions
  };
  const row rows[] = {
      {kPutValue, 0x8123, 0x8005, 0x8005, 7},       // bit 15 of a1 ignored, the flag kept
      {kPutValue, 0x0123, 0x8005, 0x0005, 7},       // a clear flag stays clear
      {kPutValue, 0x8000, 0xFFFFFFFFu, 0xFFFF, 7},  // -1 gives the value 0x7FFF
      {kPutValue, 0x7FFF, 0, 0x0000, 7},
      {kClearFlag, 0xC001, 0, 0x4001, 5},
      {kClearFlag, 0x1234, 0, 0x1234, 5},  // already clear: stored unchanged
      {kSetFlag, 0x4001, 0, 0xC001, 5},
      {kSetFlag, 0x8765, 0, 0x8765, 5},  // already set
  };
  for (const auto& c : rows) {
    SetUp();
    poke16(kRec + 106, 0xA5A5);
    poke16(kRec + 110, 0x5A5A);
    poke16(kRec + 108, c.before);
    g::r(g::A0, kRec);
    g::r(g::A1, c.a1);
    EXPECT_EQ(spent(c.routine), cost(c.own)) << std::hex << c.routine;
    EXPECT_EQ(peek16(kRec + 108), c.after) << std::hex << c.routine << " " << c.before;
    EXPECT_EQ(peek16(kRec + 106), 0xA5A5);
    EXPECT_EQ(peek16(kRec + 110), 0x5A5A);
    EXPECT_EQ(g::r(g::V0), 1u);
    if (c.routine == kPutValue) {
      EXPECT_EQ(g::r(g::A1), c.a1 & 0x7FFFu);
    }
    TearDown();
  }
}

}  // namespace
