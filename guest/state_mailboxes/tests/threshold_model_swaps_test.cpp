// The threshold swaps: the first run clears the level byte and never swaps;
// later runs swap a model of either range from its table once the level
// reaches the routine's threshold; the part step runs every time, after
// the swap.
#include <gtest/gtest.h>

#include "guest/state_mailboxes/state_mailboxes.h"
#include "guest/testing/routine_test.h"

using namespace state_mailboxes;

namespace {

constexpr u32 kPart = 0x802F4DB0u + 696u * 12u;
constexpr u32 kSwap1 = 0x800F1B40u, kSwap2 = 0x800F1BD8u, kSwap3 = 0x800F1C74u;

class ThresholdModelSwapsTest : public GuestRoutineTest {
 protected:
  u16 model_seen = 0;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // Table entries that tell each slot apart: A[i] = 0x0A00 + i, B[i] = 0x0B00 + i.
    for (u32 i = 0; i < 18; ++i) poke16(0x80240240u + 2 * i, u16(0x0A00 + i));
    for (u32 i = 0; i < 16; ++i) poke16(0x80240268u + 2 * i, u16(0x0B00 + i));
    stub(kPartRoutine, [this](u32) { model_seen = peek16(g::r(g::A0) + 100); });
  }
  bool go(u32 routine, u16 model, u8 level, s16 first_run = 1) {
    poke16(kPart + 14, u16(first_run));
    poke16(kPart + 100, model);
    poke32(0x802F4014u, u32(level) << 24 | 0x00123456u);
    g::r(g::A0, kPart);
    return run(routine);
  }
};

TEST_F(ThresholdModelSwapsTest, ModelsOfTheTwoRangesAreSwappedFromTheirTables) {
  struct row {
    u16 model, after;
  };
  const row rows[] = {
      {5643, 0x0A00}, {5660, 0x0A11},  // entries 0 and 17 of table A
      {5642, 5642},   {5661, 5661},    // just outside
      {6059, 6059},   {6060, 0x0B00},   {6075, 0x0B0F},
      {6076, 6076},   {0xF60B, 0xF60B},  // a negative number is not in range
  };
  for (const auto& c : rows) {
    SetUp();
    ASSERT_TRUE(go(kSwap1, c.model, 1));
    EXPECT_EQ(peek16(kPart + 100), c.after) << c.model;
    EXPECT_EQ(model_seen, c.after);  // the step reads the swapped number
    EXPECT_EQ(calls_of(kPartRoutine).size(), 1u);
    EXPECT_EQ(calls_of(kPartRoutine)[0].a[0], kPart);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ThresholdModelSwapsTest, EachRoutineSwapsFromItsOwnThreshold) {
  struct row {
    u32 routine;
    u8 level;
    bool swapped;
  };
  const row rows[] = {
      {kSwap1, 0, false}, {kSwap1, 1, true}, {kSwap1, 2, true},  {kSwap1, 0xFF, true}, {kSwap2, 1, false},
      {kSwap2, 2, true},  {kSwap2, 3, true}, {kSwap3, 2, false}, {kSwap3, 3, true},    {kSwap3, 0x80, true},
  };
  for (const auto& c : rows) {
    SetUp();
    ASSERT_TRUE(go(c.routine, 5650, c.level));
    EXPECT_EQ(peek16(kPart + 100), c.swapped ? 0x0A07 : 5650) << std::hex << c.routine << " " << +c.level;
    EXPECT_EQ(peek32(0x802F4014u), u32(c.level) << 24 | 0x00123456u);
    EXPECT_EQ(count(kPartRoutine), 1);
    TearDown();
  }
}

TEST_F(ThresholdModelSwapsTest, TheFirstRunClearsTheLevelAndDoesNotSwap) {
  for (u32 routine : {kSwap1, kSwap2, kSwap3}) {
    SetUp();
    ASSERT_TRUE(go(routine, 6061, 3, 0));
    EXPECT_EQ(peek16(kPart + 14), 1u);
    EXPECT_EQ(peek32(0x802F4014u), 0x00123456u);  // only the top byte cleared
    EXPECT_EQ(peek16(kPart + 100), 6061u);
    EXPECT_EQ(count(kPartRoutine), 1);
    // The next run swaps once the level is raised again.
    poke8(0x802F4014u, 3);
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(peek16(kPart + 100), 0x0B01u);
    EXPECT_EQ(peek16(kPart + 14), 1u);
    TearDown();
  }
}

// Only a first-run mark of 0 is a first run: a mark of -1 or 2 (not 0,
// though not 1 either) neither clears the level nor rewrites the mark, and
// the swap goes on.
TEST_F(ThresholdModelSwapsTest, AMarkOtherThanZeroIsNoFirstRun) {
  for (s16 mark : {s16(-1), s16(2)}) {
    SetUp();
    ASSERT_TRUE(go(kSwap3, 6061, 3, mark));
    EXPECT_EQ(peek16(kPart + 14), u16(mark)) << mark;
    EXPECT_EQ(peek32(0x802F4014u), 0x03123456u) << mark;
    EXPECT_EQ(peek16(kPart + 100), 0x0B01u) << mark;
    TearDown();
  }
}

}  // namespace
