// The memory-test pages' entries and steps: each single-item page sets the
// live page up for its item and steps it after an input reading; the group
// pages run their lists in order, moving on when an item is done or skipped
// and staying on the last one.
#include <gtest/gtest.h>

#include "guest/hardware_test_pages/tests/hardware_test.h"

using namespace hardware_test_pages;

namespace {

class MemoryTestEntriesTest : public HardwareTest {
 protected:
  void SetUp() override {
    HardwareTest::SetUp();
    stub(kMemoryPageSetup, [](u32) { g::r(g::V0, 0x5E7); });
    stub(kMemoryPageStep, [](u32) { g::r(g::V0, 0x57E9); });
    stub(kReadInputs, [this](u32) {
      poke32(kP1Pressed, fresh);
      g::r(g::V0, 0x1AB);
    });
    fresh = 0;
  }
  u32 fresh;  // the newly-pressed word that the input reading leaves
};

struct group {
  u32 entry, step, start, pos, list;
  s16 last;
  bool start_reads_inputs;
};
const group kGroups[] = {
    {0x801161CCu, 0x801161F4u, 0x80116268u, kGroupPosA, kGroupListA, 2, true},
    {0x801163C8u, 0x801163F0u, 0x80116464u, kGroupPosB, kGroupListB, 3, false},
    {0x80116494u, 0x801164BCu, 0x80116530u, kGroupPosC, kGroupListC, 2, false},
};

}  // namespace

TEST_F(MemoryTestEntriesTest, SingleItemPagesSetUpTheirItemAndStepAfterAnInputReading) {
  struct Case {
    u32 entry, step, item;
  } cases[] = {
      {0x801160F4u, 0x80116114u, 6}, {0x8011613Cu, 0x8011615Cu, 0}, {0x80116184u, 0x801161A4u, 1},
      {0x801162A8u, 0x801162C8u, 7}, {0x801162F0u, 0x80116310u, 8}, {0x80116338u, 0x80116358u, 5},
      {0x80116380u, 0x801163A0u, 9},
  };
  for (const auto& c : cases) {
    SetUp();
    g::r(g::A0, 0x33);
    EXPECT_EQ(spent(c.entry), cost(8, 1));
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kMemoryPageSetup}));
    EXPECT_EQ(calls()[0].a[0], c.item) << std::hex << c.entry;
    EXPECT_EQ(g::r(g::V0), 0x5E7u);

    EXPECT_EQ(spent(c.step), cost(10, 2));
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kMemoryPageSetup, kReadInputs, kMemoryPageStep}));
    EXPECT_EQ(g::r(g::V0), 0x57E9u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(MemoryTestEntriesTest, AGroupEntryStartsTheFirstItemOfItsList) {
  for (const auto& gr : kGroups) {
    SetUp();
    poke_words(gr.list, {11, 12, 13, 14});
    poke16(gr.pos, 2);
    g::r(g::S0, 0xABCD);
    const s32 start_cost = gr.start_reads_inputs ? 16 : 12;
    EXPECT_EQ(spent(gr.entry), cost(10 + start_cost, gr.start_reads_inputs ? 2 : 1));
    EXPECT_EQ(peek16(gr.pos), 0u);
    std::vector<u32> expect{kMemoryPageSetup};
    if (gr.start_reads_inputs) expect.insert(expect.begin(), kReadInputs);
    EXPECT_EQ(called_addrs(), expect);
    EXPECT_EQ(calls_of(kMemoryPageSetup)[0].a[0], 11u);
    EXPECT_EQ(g::r(g::S0), 0xABCDu);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(MemoryTestEntriesTest, AGroupStepMovesOnWhenTheItemIsDoneOrSkipped) {
  struct Case {
    u32 running, fresh;
    s16 pos;  // from the last position when negative: last + pos + 1
    bool next;
    s32 own;  // instructions of the group step itself
  } cases[] = {
      {1, 0x0000, 0, false, 19},  {1, 0x0DFF, 0, false, 19},  // every bit but the skip bit
      {0, 0x0000, 0, true, 24},   {1, 0x0200, 1, true, 29},
      {0, 0x0000, -1, false, 19},  // done at the last position: stays
      {1, 0x0200, -1, false, 24},  // skip at the last position: no effect
  };
  for (const auto& gr : kGroups) {
    for (const auto& c : cases) {
      SetUp();
      poke_words(gr.list, {21, 22, 23, 24});
      const s16 pos = c.pos < 0 ? s16(gr.last + c.pos + 1) : c.pos;
      poke16(gr.pos, u16(pos));
      poke32(kPageRunning, c.running);
      fresh = c.fresh;
      const s32 start_cost = gr.start_reads_inputs ? 16 : 12;
      const s32 stubs = 2 + (c.next ? (gr.start_reads_inputs ? 2 : 1) : 0);
      EXPECT_EQ(spent(gr.step), cost(c.own + (c.next ? start_cost : 0), stubs)) << std::hex << gr.step << " " << pos;
      std::vector<u32> expect{kReadInputs};
      if (c.next) {
        if (gr.start_reads_inputs) expect.push_back(kReadInputs);
        expect.push_back(kMemoryPageSetup);
      }
      expect.push_back(kMemoryPageStep);
      EXPECT_EQ(called_addrs(), expect) << std::hex << gr.step << " " << pos;
      EXPECT_EQ(peek16(gr.pos), u16(c.next ? pos + 1 : pos));
      if (c.next) {
        EXPECT_EQ(calls_of(kMemoryPageSetup)[0].a[0], 21u + u32(pos) + 1);
      }
      EXPECT_EQ(g::r(g::V0), 0x57E9u);
      TearDown();
    }
  }
}

TEST_F(MemoryTestEntriesTest, AGroupStepSeesOnlyThePressesOfItsOwnInputReading) {
  // A skip press read by the caller earlier in the frame is gone by the time
  // the group step reads the inputs again.
  const group& gr = kGroups[1];
  poke_words(gr.list, {1, 2, 3, 4});
  poke32(kPageRunning, 1);
  poke32(kP1Pressed, 0x0200);
  fresh = 0;
  ASSERT_TRUE(run(gr.step));
  EXPECT_EQ(count(kMemoryPageSetup), 0);
  EXPECT_EQ(peek16(gr.pos), 0u);
}
