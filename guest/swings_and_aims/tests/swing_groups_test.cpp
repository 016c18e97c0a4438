// The eight swing groups: the head routine's one-time set-up and its two
// calls, and the request-set, request-clear and pulse routines.
#include "guest/swings_and_aims/swings_and_aims.h"
#include "guest/testing/routine_test.h"

using namespace swings_and_aims;

namespace {

// The eight groups share this one request word, a bit each. The table has one entry of two words
// per group: the posted command, then the hold count.
constexpr u32 kWord = 0x802F4014u, kTable = 0x802D28C0u;
const u32 kRec = object_pool::record(9);

// The addresses of a group's four routines, its bit in the request word, and the values its first
// head call stores in the record's halfwords +14 and +18.
struct Group {
  u32 head, set, clear, pulse, mask;
  u16 state, rest;
};
// The row number is the group number: the head passes it in a2, it selects the table entry at 8 *
// k, and the mask is 0x08000000 >> k, so 0x01000000 for group 3.
constexpr Group kGroups[8] = {
    {0x801091D8u, 0x80109268u, 0x80109284u, 0x801092A4u, 0x08000000u, 0x1010, 0x4000},
    {0x801092DCu, 0x8010936Cu, 0x80109388u, 0x801093A8u, 0x04000000u, 0x1010, 0xC000},
    {0x801093E0u, 0x80109470u, 0x8010948Cu, 0x801094ACu, 0x02000000u, 0x0010, 0xC000},
    {0x801094E4u, 0x80109570u, 0x8010958Cu, 0x801095ACu, 0x01000000u, 0x0010, 0xC000},
    {0x801095E4u, 0x80109674u, 0x80109690u, 0x801096B0u, 0x00800000u, 0x0010, 0xE000},
    {0x801096E8u, 0x80109778u, 0x80109794u, 0x801097B4u, 0x00400000u, 0x0010, 0xE000},
    {0x801097ECu, 0x8010987Cu, 0x80109898u, 0x801098B8u, 0x00200000u, 0x1010, 0x6000},
    {0x801098F0u, 0x80109980u, 0x8010999Cu, 0x801099BCu, 0x00100000u, 0x1010, 0x6000},
};

class SwingGroupsTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kSwingCommandStep, [](u32) { g::r(g::A0, 0xDEAD0000u); });  // changes a0, as the real one may
    stub(kSwingingObject);
    // Sixteen words cover the eight entries, each with its own value, so a write to a wrong entry
    // shows up.
    for (u32 i = 0; i < 16; ++i) poke32(kTable + 4 * i, 0x11110000u + i);
  }
  // Every table word but those of entry k keeps its canary.
  void expect_other_entries(u32 k) {
    // Words i = 2k and 2k + 1 belong to entry k. Callers pass 99 to leave none out, which checks
    // that the whole table is untouched.
    for (u32 i = 0; i < 16; ++i)
      if (i / 2 != k) {
        EXPECT_EQ(peek32(kTable + 4 * i), 0x11110000u + i) << i;
      }
  }
};

}  // namespace

TEST_F(SwingGroupsTest, HeadFirstCallSetsUpAndPassesZero) {
  for (u32 k = 0; k < 8; ++k) {
    SetUp();
    const Group& G = kGroups[k];
    poke32(kWord, 0xFFFFFFFFu);  // a request set before the first call is wiped
    // A zero state halfword is what marks the first call. The set-up stores a nonzero state, so it
    // runs once per record.
    poke16(kRec + 14, 0);
    poke16(kRec + 18, 0x5555);
    g::r(g::A0, kRec);
    g::r(g::S0, 0xCAFEu);
    ASSERT_TRUE(run(G.head));
    EXPECT_EQ(peek16(kRec + 14), G.state) << k;
    EXPECT_EQ(peek16(kRec + 18), G.rest) << k;
    // The own bit is cleared before it is read for the command step, which is why a1 is 0 below
    // although the word began as all ones.
    EXPECT_EQ(peek32(kWord), ~G.mask) << k;
    // Command -1 means nothing is posted, and hold 0 means no count is running.
    EXPECT_EQ(peek32(kTable + 8 * k), 0xFFFFFFFFu) << k;
    EXPECT_EQ(peek32(kTable + 8 * k + 4), 0u) << k;
    expect_other_entries(k);
    ASSERT_EQ(called_addrs(), (std::vector<u32>{kSwingCommandStep, kSwingingObject})) << k;
    const auto c = calls_of(kSwingCommandStep)[0];
    EXPECT_EQ(c.a[0], kRec);
    EXPECT_EQ(c.a[1], 0u);
    EXPECT_EQ(c.a[2], k);
    // The command step's stub has overwritten a0, so the head has to bring the record back from a
    // place that survives the call.
    EXPECT_EQ(calls_of(kSwingingObject)[0].a[0], kRec);
    EXPECT_EQ(g::r(g::S0), 0xCAFEu);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(SwingGroupsTest, HeadLaterCallsPassTheRequestBit) {
  for (u32 k = 0; k < 8; ++k) {
    const Group& G = kGroups[k];
    // The own bit alone, every other bit, and (group 3) the neighbour bit 25.
    const std::pair<u32, u32> words[] = {{G.mask, 1}, {~G.mask, 0}, {0x02000000u & ~G.mask, 0}, {0xFFFFFFFFu, 1}};
    for (auto [word, bit] : words) {
      SetUp();
      poke32(kWord, word);
      poke16(kRec + 14, 0x0010);
      poke16(kRec + 18, 0x5555);
      g::r(g::A0, kRec);
      ASSERT_TRUE(run(G.head));
      EXPECT_EQ(peek16(kRec + 14), 0x0010u);
      EXPECT_EQ(peek16(kRec + 18), 0x5555u);
      EXPECT_EQ(peek32(kWord), word);
      expect_other_entries(99);
      const auto c = calls_of(kSwingCommandStep).at(0);
      EXPECT_EQ(c.a[1], bit) << k << " " << std::hex << word;
      EXPECT_EQ(c.a[2], k);
      EXPECT_EQ(calls_of(kSwingingObject).at(0).a[0], kRec);
      TearDown();
    }
  }
}

// Set starts from all zeros, clear and pulse from all ones, so a change to any bit but the group's
// own would show. The registers left behind are checked as well.
TEST_F(SwingGroupsTest, RequestSetClearAndPulse) {
  for (u32 k = 0; k < 8; ++k) {
    const Group& G = kGroups[k];
    SetUp();
    poke32(kWord, 0);
    ASSERT_TRUE(run(G.set));
    EXPECT_EQ(peek32(kWord), G.mask) << k;
    EXPECT_EQ(g::r(g::V0), 0x802F4000u);
    EXPECT_EQ(g::r(g::V1), G.mask);
    EXPECT_EQ(g::r(g::A0), G.mask);
    poke32(kWord, 0xFFFFFFFFu);
    ASSERT_TRUE(run(G.clear));
    EXPECT_EQ(peek32(kWord), ~G.mask) << k;
    EXPECT_EQ(g::r(g::V1), u32(s32(~G.mask)));
    EXPECT_EQ(g::r(g::A0), u32(s32(~G.mask)));
    expect_other_entries(99);
    poke32(kWord, 0xFFFFFFFFu);
    ASSERT_TRUE(run(G.pulse));
    // A pulse drops the standing request and posts command 1 with a hold of 2. The command step
    // counts the hold down and posts command 0 when it runs out, which swings the object back.
    EXPECT_EQ(peek32(kWord), ~G.mask) << k;
    EXPECT_EQ(peek32(kTable + 8 * k), 1u);
    EXPECT_EQ(peek32(kTable + 8 * k + 4), 2u);
    expect_other_entries(k);
    EXPECT_EQ(g::r(g::A0), 0x802F4000u);
    EXPECT_EQ(g::r(g::V1), kTable + 8 * k);
    EXPECT_EQ(g::r(g::V0), 2u);
    EXPECT_TRUE(called_addrs().empty());
    TearDown();
  }
}

// The lengths agree with the address table: head to set is 0x90 bytes, or 36 instructions, and
// 0x8C, or 35, in group 3.
TEST_F(SwingGroupsTest, InstructionCounts) {
  // Head: 36 instructions on the first call, 21 later (35 and 20 in group 3);
  // set 7, clear 8, pulse 14.
  for (u32 k = 0; k < 8; ++k) {
    const Group& G = kGroups[k];
    const s32 d = k == 3 ? 1 : 0;
    poke16(kRec + 14, 0);
    g::r(g::A0, kRec);
    EXPECT_EQ(spent(G.head), cost(36 - d, 2)) << k;
    // The first run left the state nonzero, so this one skips the 15 set-up instructions. a0 must
    // be loaded again because the stub destroyed it.
    g::r(g::A0, kRec);
    EXPECT_EQ(spent(G.head), cost(21 - d, 2)) << k;
    EXPECT_EQ(spent(G.set), cost(7)) << k;
    EXPECT_EQ(spent(G.clear), cost(8)) << k;
    EXPECT_EQ(spent(G.pulse), cost(14)) << k;
  }
}
