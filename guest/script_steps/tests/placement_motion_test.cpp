// Placement on the point table, the eased fall with its two overshoots, the
// eased turn, the spring and its setters.
#include <gtest/gtest.h>

#include "guest/script_steps/script_steps.h"
#include "guest/testing/routine_test.h"

using namespace script_steps;

namespace {

// Drives the placement, fall, turn and spring routines on one record and compares positions,
// angles and velocities pass by pass. The fall and the turn span several calls: they return 0
// while running and 1 on the pass that finishes, and leave the state flags as they were before the
// start. Their expected numbers come from the Q14 sine entries that SetUp writes, so those entries
// must be in place before a routine runs. The spring does one independent update per call.
constexpr u32 kRec = 0x80400018u;
// An entry takes 16 bytes: three position words, then a word whose low half is the heading.
constexpr u32 kPoints = 0x802D1990u;

// Sine entries at the angles the steps read (Q14, rounded).
const std::pair<u32, s16> kSines[] = {
    {0x0000, 0},      {0x1000, 6270},   {0x2000, 11585},  {0x3000, 15137}, {0x4000, 16384},  {0x5000, 15137},
    {0x6000, 11585},  {0x7000, 6270},   {0x8000, 0},      {0x9000, -6270}, {0xA000, -11585}, {0xB000, -15137},
    {0xC000, -16384}, {0xD000, -15137}, {0xE000, -11585}, {0xF000, -6270},
};

class PlacementMotionTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // The table has one halfword per angle unit, hence the factor 2; only multiples of 0x1000 are
    // filled in.
    for (auto [a, s] : kSines) poke16(kSineTable + 2 * a, u16(s));
    poke32(kRec + in_block(OBJ_STATE_FLAGS), 0x40000000u);
  }
  u32 step(u32 routine, u32 a1 = 0, u32 a2 = 0) {
    g::r(g::A0, kRec);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    EXPECT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
};

}  // namespace

// The two routines differ in how the index word picks the entry: 5 selects entry 5 in one, 2
// selects entry 14 in the other.
TEST_F(PlacementMotionTest, PlacementKeepsTwentyFourBitsSignExtended) {
  struct Case {
    u32 routine, index_word, entry;
  } cases[] = {{0x800CB3FCu, 5, 5}, {0x800CB390u, 2, 14}};
  for (const auto& c : cases) {
    SetUp();
    // The copy routine of the view, as the point table gives it.
    stub(kEntryCopy, [this](u32) {
      // The stub copies the position words unchanged, so any sign extension seen afterwards was
      // done by the routine itself, after the copy.
      const u32 e = kPoints + 16 * g::r(g::A0);
      for (u32 k = 0; k < 3; ++k) poke32(g::r(g::A1) + 4 * k, peek32(e + 4 * k));
      poke16(g::r(g::A2), 0);
      poke16(g::r(g::A2) + 2, u16(peek32(e + 12)));
      poke16(g::r(g::A2) + 4, 0);
    });
    const u32 e = kPoints + 16 * c.entry;
    poke32(e, 0x007FFFFFu);
    poke32(e + 4, 0x01800000u);
    poke32(e + 8, 0xFF000001u);
    poke32(e + 12, 0xABCD1234u);
    poke32(kRec + in_block(PLACEMENT_ENTRY), c.index_word);
    poke16(kRec + in_block(OBJ_LOCAL_ANGLES), 0x1111);
    poke16(kRec + in_block(OBJ_LOCAL_ANGLES) + 4, 0x3333);
    EXPECT_EQ(step(c.routine), 1u);
    ASSERT_EQ(count(kEntryCopy), 1);
    const auto call = calls_of(kEntryCopy)[0];
    EXPECT_EQ(call.a[0], c.entry);
    EXPECT_EQ(call.a[1], kRec + 0xA8);
    EXPECT_EQ(call.a[2], kRec + 0xE0);
    // Bit 23 decides the sign: 0x007FFFFF stays, 0x01800000 becomes 0xFF800000, and 0xFF000001
    // loses its top byte and becomes 1.
    EXPECT_EQ(peek32(kRec + 0xA8), 0x007FFFFFu);
    EXPECT_EQ(peek32(kRec + 0xAC), 0xFF800000u);
    EXPECT_EQ(peek32(kRec + 0xB0), 0x00000001u);
    EXPECT_EQ(peek16(kRec + 0xE0), 0u);
    EXPECT_EQ(peek16(kRec + 0xE2), 0x1234u);
    EXPECT_EQ(peek16(kRec + 0xE4), 0u);
    TearDown();
  }
}

// With n = 3 the height is scaled by 1, 0.707 and 0 after the set-up pass; with n = 0 the
// overshoots follow the set-up directly. Products round down, so 1000 gives 707 but -1000 gives
// -708. The overshoots are half waves of eight passes with depths 400 and 200: 400 x 6270 / 16384
// = 153.08, stored as -154.
TEST_F(PlacementMotionTest, ApproachFallsAlongTheSineThenOvershootsTwice) {
  const s32 overshoots[] = {-154, -283, -370, -400, -370, -283, -154, 0, -77, -142, -185, -200, -185, -142, -77, 0};
  struct Case {
    u32 n;
    s32 h;
    std::vector<s32> approach;  // y after the set-up pass and each approach pass
  } cases[] = {
      {3, 1000, {1000, 1000, 707, 0}},
      {3, -1000, {-1000, -1000, -708, 0}},
      {0, 1000, {1000}},
  };
  for (const auto& c : cases) {
    SetUp();
    std::vector<s32> ys;
    for (size_t i = 0; i < c.approach.size() + 16; ++i) {
      EXPECT_EQ(step(0x800CB85Cu, c.n, u32(c.h)), 0u) << i;
      ys.push_back(s32(peek32(kRec + (in_block(OBJ_LOCAL_POS) + 4))));
    }
    std::vector<s32> expect = c.approach;
    expect.insert(expect.end(), std::begin(overshoots), std::end(overshoots));
    EXPECT_EQ(ys, expect) << c.n << " " << c.h;
    // The 55 shows that the finishing pass writes y = 0 itself and does not rely on the last
    // overshoot having ended there.
    poke32(kRec + (in_block(OBJ_LOCAL_POS) + 4), 55);
    EXPECT_EQ(step(0x800CB85Cu, c.n, u32(c.h)), 1u);
    EXPECT_EQ(peek32(kRec + (in_block(OBJ_LOCAL_POS) + 4)), 0u);
    EXPECT_EQ(peek32(kRec + in_block(OBJ_STATE_FLAGS)), 0x40000000u);
    TearDown();
  }
}

// Pass k of n covers (1 - cos(k x 180 / n degrees)) / 2 of the way: for 0 to 0x4000 in four
// passes, the first gives 0.1464 x 16384 = 2399. The last pass stores the low 16 bits of the
// target, so 0x00014000 ends as 0x4000.
TEST_F(PlacementMotionTest, TurnEasesAlongTheCosineAndEndsOnTheTarget) {
  struct Case {
    u16 start;
    u32 target, n;
    std::vector<u16> headings;
  } cases[] = {
      {0x1000, 0x00014000u, 1, {0x4000}},
      {0, 0x4000, 4, {2399, 8192, 13984, 0x4000}},
      {30000, u32(-30000), 2, {0, u16(-30000)}},  // through 0, not round the circle
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + in_block(OBJ_LOCAL_ANGLE_Y), c.start);
    for (size_t i = 0; i < c.headings.size(); ++i) {
      const u32 last = i + 1 == c.headings.size();
      EXPECT_EQ(step(0x800CBB24u, c.target, c.n), last) << i;
      EXPECT_EQ(peek16(kRec + in_block(OBJ_LOCAL_ANGLE_Y)), c.headings[i]) << c.start << " pass " << i;
    }
    EXPECT_EQ(peek32(kRec + in_block(OBJ_STATE_FLAGS)), 0x40000000u);
    TearDown();
  }
}

// The second pass is half way to the 0x4000 given at the start; a switch to 0x2000 would show
// 4096.
TEST_F(PlacementMotionTest, TurnIgnoresATargetChangedWhileRunning) {
  poke16(kRec + in_block(OBJ_LOCAL_ANGLE_Y), 0);
  step(0x800CBB24u, 0x4000, 4);
  step(0x800CBB24u, 0x2000, 4);
  EXPECT_EQ(peek16(kRec + in_block(OBJ_LOCAL_ANGLE_Y)), 8192u);
}

// The new velocity is v + e / 64 - (v >> 3), using the velocity from before the push, and the
// position then moves by the new velocity. Row two: e = 896, so 14 + 14 - 1 = 27 and 14 + 27 = 41.
// The error e is taken as a signed 16-bit difference, which gives the short way.
TEST_F(PlacementMotionTest, SpringTakesTheShortWayAndDampsByAnEighth) {
  struct Case {
    u16 pos;
    s32 vel;
    u32 target;
    s32 vel_after;
    u16 pos_after;
  } cases[] = {
      {0, 0, 910, 14, 14},
      {14, 14, 910, 27, 41},
      {0xFF00, 0, 0x12340100u, 8, 0xFF08},  // e = 0x200 up through 0; only the low half of the target
      {0, -9, 0, -7, 0xFFF9},               // -9 >> 3 = -2
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + in_block(OBJ_COUNT16), c.pos);
    poke32(kRec + in_block(SPRING_VELOCITY), u32(c.vel));
    poke32(kRec + in_block(SPRING_TARGET), c.target);
    EXPECT_EQ(step(0x800CBA40u), 1u);
    EXPECT_EQ(s32(peek32(kRec + in_block(SPRING_VELOCITY))), c.vel_after) << c.pos;
    EXPECT_EQ(peek16(kRec + in_block(OBJ_COUNT16)), c.pos_after) << c.pos;
    TearDown();
  }
}

// A first argument of -1 stores 0xFFFF and a zero byte whatever the second argument is; otherwise
// it is the address of the halfword to load. A second argument of -1 also gives a zero byte, and
// 0x1A7 keeps only 0xA7.
TEST_F(PlacementMotionTest, SpringSetters) {
  constexpr u32 kHalf = 0x80420000u;
  poke16(kHalf, 0x8123);
  struct Case {
    u32 a1, a2;
    u16 pos;
    u8 byte;
  } cases[] = {{0xFFFFFFFFu, 5, 0xFFFF, 0}, {kHalf, 0xFFFFFFFFu, 0x8123, 0}, {kHalf, 0x1A7, 0x8123, 0xA7}};
  for (const auto& c : cases) {
    poke16(kRec + in_block(OBJ_COUNT16), 0);
    poke8(kRec + in_block(OBJ_COUNT8), 0x77);
    // The neighbouring byte must survive, which shows that the store is one byte wide.
    poke8(kRec + in_block(OBJ_COUNT8) + 1, 0x5A);
    EXPECT_EQ(step(0x800CBC10u, c.a1, c.a2), 1u);
    EXPECT_EQ(peek16(kRec + in_block(OBJ_COUNT16)), c.pos);
    EXPECT_EQ(peek8(kRec + in_block(OBJ_COUNT8)), c.byte);
    EXPECT_EQ(peek8(kRec + in_block(OBJ_COUNT8) + 1), 0x5A);
  }
  // The other setter takes the position from the record's own OBJ_AGE halfword.
  poke16(kRec + in_block(OBJ_AGE), 0xBEEF);
  EXPECT_EQ(step(0x800CBC48u), 1u);
  EXPECT_EQ(peek16(kRec + in_block(OBJ_COUNT16)), 0xBEEFu);
}
