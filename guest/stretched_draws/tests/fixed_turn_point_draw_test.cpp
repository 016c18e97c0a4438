// The point draw from one found record: the factor from the found record's
// x past the mark (and its 32-bit wrap), the point copied to all three
// globals, the fixed turn drawn at the point, and what ends a run.
#include <gtest/gtest.h>

#include <array>

#include "guest/stretched_draws/stretched_draws.h"
#include "guest/testing/routine_test.h"

using namespace stretched_draws;

namespace {

using matrix = std::array<s16, 9>;
using vec = std::array<s32, 3>;
constexpr u32 kRoutine = 0x800F4458u;
constexpr s16 kRecIdx = 70, kOwnerIdx = 71, kStartIdx = 72, kFoundIdx = 73;
constexpr u32 kIdBlock = 0x80211000u;
// The routine runs in a 152-byte frame: the draw's stack arguments lie from +16, the base matrix
// at +32, the centroid at +56 and the stretched matrix at +120.
constexpr u32 kFrameSp = 0x803F0000u - 152;
// In base_turn's layout this is c = 9102 and s = -13622 in Q14, a turn of about 56.25 degrees.
constexpr matrix kTurn = {9102, 0, 13622, 0, 16384, 0, -13622, 0, 9102};

class FixedTurnPointDrawTest : public GuestRoutineTest {
 protected:
  const u32 rec = object_pool::record(kRecIdx), owner = object_pool::record(kOwnerIdx);
  matrix drawn{};
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke16(rec + 12, u16(kStartIdx));
    poke16(rec + 96, u16(kOwnerIdx));
    // The owner doubles as the parent, so flags set on it reach the record from both.
    poke16(rec + 98, u16(kOwnerIdx));
    poke16(rec + 100, 400);
    poke32(rec + 84, kIdBlock);
    poke32(kIdBlock, 12345);
    poke16(kIdBlock + 4, 21);
    // The start record is stepped over as kind 1, so the search compares only the found record's
    // tag, 21; the link 0xFFFF then ends the list.
    const u32 start = object_pool::record(kStartIdx), found = object_pool::record(kFoundIdx);
    poke16(start + 10, 1);
    poke16(start + 6, u16(kFoundIdx));
    poke16(found + 10, 2);
    poke16(found + 6, 0xFFFF);
    poke16(found + 288, 21);
    pokef(0x802C1D40u, 2.0f);    // m
    pokef(0x802C1D44u, 4.0f);    // n
    pokef(0x802C1D48u, 100.0f);  // a: x = F3 / 2 + 100
    // The threshold is out of reach here, so the base matrix is drawn unless a test lowers it.
    pokef(0x802C1D4Cu, 1e9f);
    pokef(0x802C1D50u, 1.0f);
    pokef(0x802C1D54u, 1.0f);
    pokef(0x802C1D58u, 16384.0f);
    // The fill shows afterwards whether a run got as far as writing the points.
    for (u32 p : {kPoint1, kPoint2, kPoint3})
      for (u32 k = 0; k < 3; ++k) poke32(p + 4 * k, 0x5A5A5A5Au);
    // Copies the matrix from whichever address a2 carries, so its contents are checked apart from
    // its place in the frame.
    stub(kScaledDraw, [this](u32) {
      for (u32 k = 0; k < 9; ++k) drawn[k] = g::rds16(g::r(g::A2) + 2 * k);
    });
  }
  vec point(u32 p) { return {s32(peek32(p)), s32(peek32(p + 4)), s32(peek32(p + 8))}; }
  bool go(s32 found_x) {
    poke32(object_pool::record(kFoundIdx) + 128, u32(found_x));
    g::r(g::A0, rec);
    return run(kRoutine);
  }
};

TEST_F(FixedTurnPointDrawTest, TheFoundXGivesTheFactorAndThePoint) {
  struct row {
    s32 found_x, x, f3;
  };
  // Past the mark, e = found_x - 147536 and the factor is 0x4000 - 8e in 32 bits, held at 0 when
  // negative; x is half of it plus 100, so e = 1 gives 16376 and 8288. The last row has the full
  // factor again but x = 8292, not 147536: the form follows e, not the factor.
  const row rows[] = {
      {147536, 147536, 0x4000},  // at the mark: the first form stays
      {-5, 147536, 0x4000},
      {147537, 8288, 16376},               // e = 1
      {149583, 104, 8},                    // e = 2047
      {149584, 100, 0},                    // e = 2048
      {147536 + 268435456, 100, 0},        // 8e = 2^31: negative, so 0
      {147536 + 536870912, 8292, 0x4000},  // 8e wraps to 0
  };
  for (const auto& c : rows) {
    SetUp();
    ASSERT_TRUE(go(c.found_x));
    const vec p = {c.x, 12345, -731392};
    EXPECT_EQ(point(kPoint1), p) << c.found_x;
    EXPECT_EQ(point(kPoint2), p);
    EXPECT_EQ(point(kPoint3), p);
    ASSERT_EQ(count(kScaledDraw), 1);
    const auto d = calls_of(kScaledDraw)[0];
    EXPECT_EQ(d.a[0], 400u);
    EXPECT_EQ(d.a[1], kFrameSp + 56);
    EXPECT_EQ(d.a[2], kFrameSp + 32);
    EXPECT_EQ(d.a[3], 0x3CE0u);
    EXPECT_EQ(peek32(kFrameSp + 16), 0x4000u);
    EXPECT_EQ(s32(peek32(kFrameSp + 20)), c.f3) << c.found_x;
    EXPECT_EQ(peek32(kFrameSp + 24), 0u);
    EXPECT_EQ(point(kFrameSp + 56), p);  // the centroid is the point
    EXPECT_EQ(drawn, kTurn);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The three points coincide, so the length is 0, which still exceeds -1. The factor is 0 * 1 / -1
// = 0, leaving only 16384 on the diagonal, 1.0 in Q14, and the product equals the base turn.
TEST_F(FixedTurnPointDrawTest, ANegativeThresholdStretchesByTheIdentity) {
  pokef(0x802C1D4Cu, -1.0f);
  ASSERT_TRUE(go(0));
  EXPECT_EQ(calls_of(kScaledDraw)[0].a[2], kFrameSp + 120);
  EXPECT_EQ(drawn, kTurn);
}

TEST_F(FixedTurnPointDrawTest, WhatEndsARun) {
  struct row {
    const char* what;
    s16 model;
    u16 owner_flags, owner282;
    u32 ids;
    s16 id;
    bool points_written;
  };
  // The model number and the owner's draw flag are tested after the points are written; a failed
  // search, an absent id block or the release mark ends the run before that.
  const row rows[] = {
      {"model 127", 127, 0, 0, kIdBlock, 21, true},          {"model 128", 128, 0, 0, kIdBlock, 21, true},
      {"negative model", -400, 0, 0, kIdBlock, 21, true},    {"owner suppresses", 400, 0, 0x10, kIdBlock, 21, true},
      {"not found", 400, 0, 0, kIdBlock, 22, false},         {"no id block", 400, 0, 0, 0, 21, false},
      {"release mark", 400, 0x8000, 0, kIdBlock, 21, false},
  };
  for (const auto& c : rows) {
    SetUp();
    poke16(rec + 100, u16(c.model));
    poke16(owner + 8, c.owner_flags);
    poke16(owner + 282, c.owner282);
    poke32(rec + 84, c.ids);
    poke16(kIdBlock + 4, u16(c.id));
    ASSERT_TRUE(go(0));
    const bool drawn_expected = c.model == 128;
    EXPECT_EQ(count(kScaledDraw), drawn_expected ? 1 : 0) << c.what;
    EXPECT_EQ(peek32(kPoint3 + 8), c.points_written ? u32(-731392) : 0x5A5A5A5Au) << c.what;
    // The flags are merged into the record even when the release mark then stops the run.
    if (c.owner_flags) {
      EXPECT_EQ(peek16(rec + 8), 0x8000u);
    }
    TearDown();
  }
}

}  // namespace
