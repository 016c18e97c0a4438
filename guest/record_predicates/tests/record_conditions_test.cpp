// Conditions on a player record: the absent-objects list, the order of two
// records, the threshold comparisons and the completed-flags test.
#include <gtest/gtest.h>

#include "guest/record_predicates/record_predicates.h"
#include "guest/testing/routine_test.h"

using namespace record_predicates;

namespace {

// Runs routines by address against two player records in guest memory and checks the answer left
// in V0. Both records share one parameter block that leads to the object list and the limits, so
// tests poke those first and then go through ask, which also checks the saved registers and the
// stack pointer.
constexpr u32 kParams = 0x80250000u;
constexpr u32 kList = 0x80250100u;
constexpr u32 kItems = 0x80250200u;
constexpr u32 kLimits = 0x80250300u;

class RecordConditionsTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (u32 r : {kRecords, kRecord1}) poke32(r + PR_NODE, kParams);
    poke32(kParams + 0x40, kList);
    poke32(kParams + 0x50, kLimits);
  }
  u32 ask(u32 routine, u32 a0, u32 a1 = 0) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::S0, 0x5050);
    g::r(g::S1, 0x5151);
    EXPECT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::S1), 0x5151u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
  void list(const std::vector<u16>& ids) {
    poke32(kList, 0x12345678u);  // entry 0 is never read as an item
    for (size_t k = 0; k < ids.size(); ++k) {
      poke32(kList + 4 * u32(k + 1), kItems + 4 * u32(k));
      poke16(kItems + 4 * u32(k), ids[k]);
    }
    // The list ends at a pointer word of all ones, not at an id: with two ids it sits in entry 3,
    // with none in entry 1.
    poke32(kList + 4 * u32(ids.size() + 1), 0xFFFFFFFFu);
  }
};

}  // namespace

TEST_F(RecordConditionsTest, AbsentObjectsStopsAtTheFirstPresentId) {
  stub(kFindObject, [](u32) { g::r(g::V0, (g::r(g::A0) & 0xFFFF) == 0x0022 ? 7u : 0xFFFFFFFFu); });
  // An empty list answers 1, and a mode with bit 0 clear answers 0 without a lookup. An id of
  // 0xFFFF is an ordinary item, passed on sign-extended, and finding 0x22 ends the walk before
  // 0x33.
  struct Case {
    u32 mode;
    std::vector<u16> ids;
    u32 want;
    std::vector<u32> looked;
  } cases[] = {{1, {}, 1, {}},
               {0xFFFFFFFEu, {0x11}, 0, {}},
               {1, {0x11, 0xFFFF, 0x8033}, 1, {0x11, 0xFFFFFFFFu, 0xFFFF8033u}},
               {1, {0x11, 0x22, 0x33}, 0, {0x11, 0x22}},
               // Only bit 15 of the answer tells: 0x00008000 is absent,
               // 0xFFFF7FFF (negative, bit 15 clear) is found.
               {1, {0x55, 0x44, 0x33}, 0, {0x55, 0x44}}};
  for (const auto& c : cases) {
    SetUp();
    stub(kFindObject, [](u32) {
      const u32 id = g::r(g::A0) & 0xFFFF;
      g::r(g::V0, id == 0x0022 ? 7u : id == 0x0044 ? 0xFFFF7FFFu : id == 0x0055 ? 0x00008000u : 0xFFFFFFFFu);
    });
    poke32(kRecords + PR_STATE, c.mode);
    list(c.ids);
    EXPECT_EQ(ask(0x800C9E44u, kRecords), c.want);
    std::vector<u32> looked;
    for (const auto& k : calls_of(kFindObject)) looked.push_back(k.a[0]);
    EXPECT_EQ(looked, c.looked);
    TearDown();
  }
}

TEST_F(RecordConditionsTest, OrderAndThresholds) {
  poke32(kRecords + PR_SEG_POINTS, u32(-3));
  poke32(kRecord1 + PR_SEG_POINTS, u32(-3));
  poke32(kRecords + PR_FLAGS, 0);
  EXPECT_EQ(ask(0x800C9F20u, kRecords, kRecord1), 1u);
  poke32(kRecords + PR_FLAGS, 0x01000000u);
  EXPECT_EQ(ask(0x800C9F20u, kRecords, kRecord1), 1u);
  // With flag 0x01000000 set in the first record, -3 must be at least 5 and fails; with it clear,
  // at most 5 and passes. Compared unsigned, both answers would swap.
  poke32(kRecord1 + PR_SEG_POINTS, 5);
  EXPECT_EQ(ask(0x800C9F20u, kRecords, kRecord1), 0u);
  poke32(kRecords + PR_FLAGS, 0);
  EXPECT_EQ(ask(0x800C9F20u, kRecords, kRecord1), 1u);

  // The three routines share this limit. Segment points must reach it, so -4 passes and -5 fails;
  // segment frames must not exceed it, so -9 passes and -3 fails. Link modes 0 and 2 answer 0 even
  // for 100 and 9.
  poke32(kLimits + 8, u32(-4));
  struct Case {
    u32 routine, field, mode;
    s32 value;
    u32 want;
  } cases[] = {{0x800C9F6Cu, PR_SEG_POINTS, 1, -4, 1}, {0x800C9F6Cu, PR_SEG_POINTS, 1, -5, 0},
               {0x800C9F6Cu, PR_SEG_POINTS, 2, 9, 0},  {0x800C9FA4u, PR_POINTS, 1, -4, 1},
               {0x800C9FA4u, PR_POINTS, 0, 100, 0},    {0x800C9FDCu, PR_SEG_FRAMES, 1, -4, 1},
               {0x800C9FDCu, PR_SEG_FRAMES, 1, -3, 0}, {0x800C9FDCu, PR_SEG_FRAMES, 1, -9, 1}};
  for (const auto& c : cases) {
    poke32(kLinkMode, c.mode);
    poke32(kRecord1 + c.field, u32(c.value));
    EXPECT_EQ(ask(c.routine, kRecord1), c.want) << std::hex << c.routine << " " << std::dec << c.value;
  }
}

TEST_F(RecordConditionsTest, CompletedFlagsAgainstTheRecordState) {
  // The flag word must equal a run of low ones exactly. In the rows with bit 30 of the state set
  // the run is x + 1 long: x = 2 wants 0x7, and 0xF fails. With it clear the run is x long, so 0x3
  // is wanted. Shift counts wrap at 32, so x = 31 wants 0.
  struct Case {
    u32 mode, x, flags, local, state, want;
  } cases[] = {
      {1, 2, 0x7, 1, 0x40000000u, 1},       {1, 2, 0xF, 1, 0x40000000u, 0},          {1, 31, 0x0, 1, 0x40000000u, 1},
      {1, u32(-1), 0x0, 1, 0xC0000000u, 1}, {1, 30, 0x7FFFFFFFu, 1, 0x40000000u, 1}, {1, 2, 0x7, 0, 0x80000000u, 0},
      {1, 2, 0x3, 0, 0x80000000u, 1},       {1, 2, 0x3, 1, 0x3FFFFFFFu, 1},          {2, 2, 0x7, 1, 0x40000000u, 0},
  };
  for (const auto& c : cases) {
    poke32(kLinkMode, c.mode);
    poke32(kLimits + 8, c.x);
    poke32(kGameFlagWord, c.flags);
    poke32(kLocalIndex, c.local);
    poke32(kRecords + PR_FLAGS, c.state);
    for (u32 routine : {0x800CA0B8u, 0x800CA13Cu})
      EXPECT_EQ(ask(routine, kRecords), c.want) << c.x << " " << std::hex << c.flags << " " << c.state;
  }
}
