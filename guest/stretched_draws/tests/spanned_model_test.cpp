// The model spanned by three found records: the turn built from the first
// record's first row and the fixed axis (or that record's matrix when the
// cross product vanishes), the points with a y from their z, the stop bit
// of the game-state word, and what ends a run.
#include <gtest/gtest.h>

#include <array>

#include "guest/stretched_draws/stretched_draws.h"
#include "guest/testing/routine_test.h"

using namespace stretched_draws;

namespace {

using matrix = std::array<s16, 9>;
using vec = std::array<s32, 3>;
constexpr u32 kRoutine = 0x800F1D7Cu;
constexpr s16 kRecIdx = 80, kOwnerIdx = 81, kStartIdx = 82, kFirst = 83, kSecond = 84, kThird = 85;
constexpr u32 kIdBlock = 0x80212000u;
constexpr u32 kFrameSp = 0x803F0000u - 48;
// Fills the point buffers before a run, so a word that still holds it afterwards was not written.
// No expected coordinate may equal it.
constexpr u32 kCanary = 0x5A5A5A5Au;

// SetUp lays out a run that goes all the way to the draw, and each test then changes a few of its
// inputs. Changes must come after SetUp, because it pokes the defaults again.
class SpannedModelTest : public GuestRoutineTest {
 protected:
  const u32 rec = object_pool::record(kRecIdx), owner = object_pool::record(kOwnerIdx);
  matrix drawn{};
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke16(rec + 12, u16(kStartIdx));
    // Non-zero means the first run is over, so by default the routine does not clear the stop bit.
    poke16(rec + 14, 1);
    // Both links name the same record, so the release mark at +8 and the suppress bit at +282 can
    // be set through the one owner address.
    poke16(rec + 96, u16(kOwnerIdx));
    poke16(rec + 98, u16(kOwnerIdx));
    poke16(rec + 100, 300);
    poke32(rec + 84, kIdBlock);
    poke16(kIdBlock + 4, 11);
    poke16(kIdBlock + 6, 12);
    poke16(kIdBlock + 8, 13);
    const u32 start = object_pool::record(kStartIdx);
    poke16(start + 10, 1);
    poke16(start + 6, u16(kFirst));
    // The search starts at a record of kind 1 and follows the links at +6 until 0xFFFF. The tags
    // at +288 are 11, 12 and 13, matching the id block, so an id of 14 there finds nothing.
    const s16 chain[3] = {kFirst, kSecond, kThird};
    for (u32 k = 0; k < 3; ++k) {
      const u32 r = object_pool::record(chain[k]);
      poke16(r + 10, 2);
      poke16(r + 288, u16(11 + k));
      poke16(r + 6, k < 2 ? u16(chain[k + 1]) : 0xFFFF);
      poke32(r + 132, 0x77777777u);  // the found records' y is not read
    }
    place(kFirst, {1000, 0, -3});
    place(kSecond, {-2000, 0, 100});
    place(kThird, {30, 0, 10});
    first_turn({16384, 0, 16384, 1, 2, 3, 4, 5, 6});
    // The fixed axis is (0, b, a), and c is the length the cross product is scaled to before it
    // becomes row 2.
    pokef(0x802C1CDCu, 0.5f);      // a
    pokef(0x802C1CE0u, 1.0f);      // b
    pokef(0x802C1CE4u, 12288.0f);  // c
    // One slope and offset pair per point: y = trunc(z * slope - offset). The third offset is
    // negative, so it adds 4.
    pokef(0x802C1CE8u, 1.0f), pokef(0x802C1CECu, 0.5f);
    pokef(0x802C1CF0u, 2.0f), pokef(0x802C1CF4u, 1.0f);
    pokef(0x802C1CF8u, 0.5f), pokef(0x802C1CFCu, -4.0f);
    for (u32 p : {kPoint1, kPoint2, kPoint3})
      for (u32 k = 0; k < 3; ++k) poke32(p + 4 * k, kCanary);
    // The matrix is copied during the call because a0 points into the routine's own stack frame.
    stub(kSpanDraw, [this](u32) {
      for (u32 k = 0; k < 9; ++k) drawn[k] = g::rds16(g::r(g::A0) + 2 * k);
    });
  }
  void place(s16 idx, vec p) {
    // The step of 2 writes x and z only, which leaves the marker in y.
    for (u32 k = 0; k < 3; k += 2) poke32(object_pool::record(idx) + 128 + 4 * k, u32(p[k]));
  }
  void first_turn(matrix m) {
    for (u32 k = 0; k < 9; ++k) poke16(object_pool::record(kFirst) + 188 + 2 * k, u16(m[k]));
  }
  vec point(u32 p) { return {s32(peek32(p)), s32(peek32(p + 4)), s32(peek32(p + 8))}; }
  bool go() {
    g::r(g::A0, rec);
    return run(kRoutine);
  }
};

TEST_F(SpannedModelTest, TheTurnAndThePointsGoToTheSpanDraw) {
  // Row 0 shows the floor: its y is (7767 * -8192) / 16384 = -3883.5, which becomes -3884, where
  // truncation would give -3883.
  ASSERT_TRUE(go());
  // Row 2: (16384, 0, 16384) x (0, 1, 0.5) = (-16384, -8192, 16384), length
  // 24576, scaled by 12288 / 24576; row 0 = row 1 x row 2 in Q14 (floored).
  EXPECT_EQ(drawn, (matrix{9154, -3884, 7213, 0, 14426, 7767, -8192, -4096, 8192}));
  ASSERT_EQ(count(kSpanDraw), 1);
  EXPECT_EQ(calls_of(kSpanDraw)[0].a[0], kFrameSp + 16);
  EXPECT_EQ(calls_of(kSpanDraw)[0].a[1], 300u);
  EXPECT_EQ(point(kPoint1), (vec{1000, -3, -3}));     // trunc(-3 * 1 - 0.5)
  EXPECT_EQ(point(kPoint2), (vec{-2000, 199, 100}));  // 100 * 2 - 1
  EXPECT_EQ(point(kPoint3), (vec{30, 9, 10}));        // 10 * 0.5 + 4
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(SpannedModelTest, AVanishingCrossProductKeepsTheFoundTurnWhole) {
  struct row {
    matrix m;
    float a, b;
  };
  // SetUp does not reset drawn, so the two matrices must differ; otherwise a missing draw in the
  // second row could pass on the first row's result.
  const row rows[] = {
      {{0, 0, 0, 1, 2, 3, 4, 5, 6}, 0.5f, 1.0f},            // a zero first row
      {{0, 16384, 0, -7, 8, -9, 10, -11, 12}, 0.0f, 0.0f},  // a zero axis: every component 0
  };
  for (const auto& c : rows) {
    SetUp();
    pokef(0x802C1CDCu, c.a);
    pokef(0x802C1CE0u, c.b);
    first_turn(c.m);
    ASSERT_TRUE(go());
    EXPECT_EQ(drawn, c.m);  // row 1 included
    TearDown();
  }
}

TEST_F(SpannedModelTest, TheStopBitRetiresTheRecordAfterTheFirstRun) {
  struct row {
    s16 first_run;
    u32 before, after;
    bool drawn;
  };
  // The last row sets every bit except 23, proving that no other bit stops the record.
  const row rows[] = {
      {0, 0xAB800001u, 0xAB000001u, true},  // the first run clears bit 23 before the test
      {1, 0xAB800001u, 0xAB800001u, false},
      {1, 0xFF7FFFFFu, 0xFF7FFFFFu, true},
  };
  for (const auto& c : rows) {
    SetUp();
    poke16(rec + 14, u16(c.first_run));
    poke16(rec + 8, 0x4003);
    poke32(kPartCommandWord, c.before);
    ASSERT_TRUE(go());
    EXPECT_EQ(peek32(kPartCommandWord), c.after);
    EXPECT_EQ(peek16(rec + 14), 1u);
    EXPECT_EQ(count(kSpanDraw), c.drawn ? 1 : 0) << std::hex << c.before;
    // Stopping adds 0x8000 to the flags and keeps the rest, so 0x4003 becomes 0xC003.
    EXPECT_EQ(peek16(rec + 8), c.drawn ? 0x4003u : 0xC003u);
    // The stop test comes before the search, so a stopped record leaves the points untouched.
    EXPECT_EQ(peek32(kPoint1), c.drawn ? 1000u : kCanary);
    TearDown();
  }
}

TEST_F(SpannedModelTest, WhatEndsARun) {
  struct row {
    const char* what;
    s16 model;
    u16 owner_flags, owner282;
    u32 ids;
    s16 start_kind, second_id, third_id;
    int points;  // how many points were written
    bool drawn;
  };
  // The points column shows how far a run got. Each point is written as soon as its record is
  // found, so a later miss leaves the earlier ones in place. The model and suppress tests come
  // after all three points, while the release mark ends the run before the first.
  const row rows[] = {
      {"model 127", 127, 0, 0, kIdBlock, 1, 12, 13, 3, false},
      {"model 128", 128, 0, 0, kIdBlock, 1, 12, 13, 3, true},
      {"negative model", -300, 0, 0, kIdBlock, 1, 12, 13, 3, false},
      {"owner suppresses", 300, 0, 0x10, kIdBlock, 1, 12, 13, 3, false},
      {"owner's other bits", 300, 0, 0xFFEF, kIdBlock, 1, 12, 13, 3, true},
      {"third not found", 300, 0, 0, kIdBlock, 1, 12, 14, 2, false},
      {"second not found", 300, 0, 0, kIdBlock, 1, 14, 13, 1, false},
      {"start of kind 3", 300, 0, 0, kIdBlock, 3, 12, 13, 0, false},
      {"no id block", 300, 0, 0, 0, 1, 12, 13, 0, false},
      {"owner's release mark", 300, 0x8000, 0, kIdBlock, 1, 12, 13, 0, false},
  };
  for (const auto& c : rows) {
    SetUp();
    // The model number is compared as signed: -300 read as an unsigned halfword would be 65236 and
    // pass the limit of 128.
    poke16(rec + 100, u16(c.model));
    poke16(owner + 8, c.owner_flags);
    poke16(owner + 282, c.owner282);
    poke32(rec + 84, c.ids);
    poke16(object_pool::record(kStartIdx) + 10, u16(c.start_kind));
    poke16(kIdBlock + 6, u16(c.second_id));
    poke16(kIdBlock + 8, u16(c.third_id));
    ASSERT_TRUE(go());
    EXPECT_EQ(count(kSpanDraw), c.drawn ? 1 : 0) << c.what;
    // The z word is checked because it is copied unchanged from the found record, without the
    // slope and offset.
    EXPECT_EQ(peek32(kPoint1 + 8), c.points >= 1 ? u32(-3) : kCanary) << c.what;
    EXPECT_EQ(peek32(kPoint2 + 8), c.points >= 2 ? 100u : kCanary) << c.what;
    EXPECT_EQ(peek32(kPoint3 + 8), c.points >= 3 ? 10u : kCanary) << c.what;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
