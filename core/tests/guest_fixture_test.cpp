// The guest fixture's fresh start: RAM zero, but for the stack below the
// stack top, which every case starts with the same leftovers (not what the
// previous case left there), so that a frame slot a routine never sets does
// not read as the 0 it may have meant to store; the registers a routine must
// give back start each case with the same values of their own, not 0, so
// that one restored from another's slot shows.
#include "core/testing/guest_fixture.h"

#include <gtest/gtest.h>

#include "core/memory.h"

namespace {

class GuestFixture : public GuestTest {
 protected:
  // The words in [from, to) that read 0.
  u32 zero_words(u32 from, u32 to) {
    u32 n = 0;
    for (u32 a = from; a < to; a += 4) n += peek32(a) == 0;
    return n;
  }
};

TEST_F(GuestFixture, TheStackBelowTheTopStartsWithLeftoversAndTheRestZero) {
  const u32 s0_at_start = g::r(g::S0);
  EXPECT_NE(s0_at_start, 0u);
  EXPECT_NE(g::r(g::S1), s0_at_start);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(zero_words(kStackTop - 0x10000u, kStackTop), 0u);
    EXPECT_EQ(zero_words(kStackTop, kStackTop + 0x100u), 0x40u);  // the caller's side: arguments a test lays out
    EXPECT_EQ(zero_words(kStackTop - 0x10100u, kStackTop - 0x10000u), 0x40u);
    EXPECT_EQ(g::r(g::S0), s0_at_start);
    EXPECT_EQ(g::r(g::A0), 0u);
    // What a case writes there is gone at the next case's start.
    poke32(kStackTop - 8, 0);
    poke32(kStackTop - 0x10000u, 0);
    g::r(g::S0, 5);
    g::r(g::A0, 5);
    TearDown();
    SetUp();
  }
}

}  // namespace
