// The automatic-fire window and the counter clears: which words each one
// writes, and that the flag byte changes only in bit 3.
#include <gtest/gtest.h>

#include "guest/play_records/play_records.h"
#include "guest/testing/routine_test.h"

using namespace play_records;

namespace {
// Fixture that starts each run with known non-zero values in the counter words, so that a clear to
// 0 shows and a word left alone still holds its seed.
class PlayCountersTest : public GuestRoutineTest {
 protected:
  const std::vector<u32> words = {kAutoFireCount, kEmptyGun, kHint7Timer, kHint8Count,
                                  kHint8Latch,    kPanelOn,  kJumpCount};
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // The low 12 bits of the address go into the seed: a word whose address ends in 0x800 starts
    // as 0x5A5A0800. A value that lands in the wrong word therefore shows.
    for (u32 a : words) poke32(a, 0x5A5A0000u + (a & 0xFFF));
    poke32(0x802CE7FCu, 0xC0C0C0C0u);  // canaries around the counters
    poke32(0x802CE814u, 0xC0C0C0C0u);
  }
};
}  // namespace

TEST_F(PlayCountersTest, EachRoutineWritesItsWords) {
  struct row {
    u32 routine;
    u8 flags_in, flags_out;
    std::vector<std::pair<u32, u32>> set;  // words written; the rest keep their values
  };
  const row rows[] = {
      {kAutoFireOpen, 0xF7, 0xFF, {{kAutoFireCount, 100}}},
      {kAutoFireOpen, 0x08, 0x08, {{kAutoFireCount, 100}}},
      {kAutoFireClose, 0xFF, 0xF7, {{kAutoFireCount, 0}, {kJumpCount, 0}}},
      {kTimersClear, 0x5C, 0x5C, {{kEmptyGun, 0}, {kHint7Timer, 0}, {kHint8Count, 0}}},
      {kCountersClear,
       0x5C,
       0x5C,
       {{kHint8Latch, 0}, {kEmptyGun, 0}, {kHint7Timer, 0}, {kHint8Count, 0}, {kPanelOn, 0}}},
  };
  for (const row& r : rows) {
    // Seeds the words again, as the row before has changed some of them.
    SetUp();
    poke8(kGameFlags, r.flags_in);
    ASSERT_TRUE(run(r.routine));
    EXPECT_EQ(peek8(kGameFlags), r.flags_out) << std::hex << r.routine;
    // The expected value starts as the seed and is replaced where the row lists the word, so an
    // extra write fails just as a missing one does.
    for (u32 a : words) {
      u32 want = 0x5A5A0000u + (a & 0xFFF);
      for (auto [w, v] : r.set)
        if (w == a) want = v;
      EXPECT_EQ(peek32(a), want) << std::hex << r.routine << " " << a;
    }
    EXPECT_EQ(peek32(0x802CE7FCu), 0xC0C0C0C0u);
    EXPECT_EQ(peek32(0x802CE814u), 0xC0C0C0C0u);
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}
