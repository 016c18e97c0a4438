// The nine gated part routines: a set own field releases the record without
// a call; a clear one passes the record on to its routine.
#include <gtest/gtest.h>

#include "guest/state_gated_parts/state_gated_parts.h"
#include "guest/testing/routine_test.h"

using namespace state_gated_parts;

namespace {

class GatedPartsTest : public GuestRoutineTest {};

constexpr u32 kRecord = 0x802F4DB0u + 696u * 3u;

struct gated_member {
  u32 routine, mask, callee;
};
const gated_member kMembers[] = {
    {0x800FCBC0u, 0x000C0000u, 0x80047A20u}, {0x800FCC08u, 0x000C0000u, 0x800F7784u},
    {0x800FCC50u, 0x00030000u, 0x80047A20u}, {0x800FCC98u, 0x0000C000u, 0x80047A20u},
    {0x800FCCDCu, 0x00000C00u, 0x80047A20u}, {0x800FCD20u, 0x00000300u, 0x80047A20u},
    {0x800FCD64u, 0x00003000u, 0x80047A20u}, {0x800FCDA8u, 0x000000C0u, 0x80047A20u},
    {0x800FCDECu, 0x00000030u, 0x80047A20u},
};

TEST_F(GatedPartsTest, OwnFieldReleasesOtherwiseTheCalleeRuns) {
  for (const auto& m : kMembers) {
    // Each value of the own field, low bit and high bit, and every other bit set.
    const u32 low = m.mask & (m.mask >> 1), high = m.mask & ~low;
    const struct {
      u32 word;
      bool released;
    } words[] = {{low, true}, {high, true}, {~m.mask, false}, {0, false}};
    for (const auto& w : words) {
      SetUp();
      stub(0x80047A20u);
      stub(0x800F7784u);
      poke32(kStateFields, w.word);
      poke16(kRecord + 8, 0x0123);
      poke16(kRecord + 10, 0x0002);
      g::r(g::A0, kRecord);
      ASSERT_TRUE(run(m.routine));
      if (w.released) {
        EXPECT_EQ(peek16(kRecord + 8), 0x8123) << std::hex << m.routine << " " << w.word;
        EXPECT_TRUE(calls().empty()) << std::hex << m.routine;
      } else {
        EXPECT_EQ(peek16(kRecord + 8), 0x0123) << std::hex << m.routine << " " << w.word;
        ASSERT_EQ(called_addrs(), std::vector<u32>{m.callee}) << std::hex << m.routine;
        EXPECT_EQ(calls()[0].a[0], kRecord);
      }
      EXPECT_EQ(peek16(kRecord + 10), 0x0002);
      EXPECT_EQ(peek32(kStateFields), w.word);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

}  // namespace
