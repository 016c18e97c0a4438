// The timed attached part: its lifetime of 120 counted runs (signed count,
// no counting while paused or released), the rigid pose on owner or parent,
// the draw for a model of 128 or more, and the one-shot hook request.
#include <gtest/gtest.h>

#include <array>

#include "guest/sounding_attached_parts/sounding_attached_parts.h"
#include "guest/testing/routine_test.h"

using namespace sounding_attached_parts;

namespace {

// Pool records 40, 41 and 42 of 696 bytes each; the fixture links the first to the other two by
// these indexes.
constexpr u32 kPart = 0x802F4DB0u + 696u * 40;
constexpr u32 kOwner = 0x802F4DB0u + 696u * 41;
constexpr u32 kParent = 0x802F4DB0u + 696u * 42;
constexpr u32 kHookRoutine = 0x800E9EDCu;

class TimedPartTest : public GuestRoutineTest {
 protected:
  // Owner and parent get different positions and matrices, so the copied values tell which of them
  // the part followed. The default is a part on its parent, with a model high enough to be drawn.
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kModelPacket);
    poke16(kPart + PART_OWNER, 41);
    poke16(kPart + PART_PARENT, 42);
    poke16(kPart + PART_MODEL, 200);
    for (u32 i = 0; i < 3; ++i) {
      poke32(kOwner + OBJ_WORLD_POS + 4 * i, 1000 + i);
      poke32(kParent + PART_POS + 4 * i, 2000 + i);
    }
    for (u32 i = 0; i < 9; ++i) {
      poke16(kOwner + OBJ_WORLD_MATRIX + 2 * i, u16(100 + i));
      poke16(kParent + PART_MATRIX + 2 * i, u16(200 + i));
    }
    // Leftovers that a posing run must turn to zero and a skipped run must leave.
    for (u32 i = 0; i < 3; ++i) {
      poke32(kPart + PART_OFFSET + 4 * i, 7);
      poke16(kPart + PART_ANGLES + 2 * i, 7);
    }
  }
  // A failed assertion here ends only this helper, not the test that called it.
  void run_part() {
    g::r(g::A0, kPart);
    ASSERT_TRUE(run(kTimedPart));
  }
};

// The count is raised first and then compared: 119 becomes 120 and still draws, 120 becomes 121
// and releases the part. A start at 0 therefore gives 120 drawn runs. 0x7FFF becomes 0x8000, which
// is -32768 when read signed, so it draws too.
TEST_F(TimedPartTest, Lifetime) {
  struct Case {
    u16 age;
    bool paused;
    u16 parent_flags;
    u16 age_after;
    bool released, drawn;
  } cases[] = {
      {0, false, 0, 1, false, true},      {119, false, 0, 120, false, true},       {120, false, 0, 121, true, false},
      {120, true, 0, 120, false, true},   {0x7FFF, false, 0, 0x8000, false, true},  // the count read signed
      {5, false, 0x8000, 5, true, false},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kPart + TIMED_AGE, c.age);
    // Pausing stops the count but not the pose or the draw, so a part at 120 stays alive for as
    // long as the pause lasts.
    poke16(prog::kPause, c.paused ? 1 : 0);
    poke16(kParent + REC_FLAGS, c.parent_flags);
    // A hook request is pending in each case: a drawn run must serve and clear it, and a run that
    // releases the part must leave it standing.
    poke16(kPart + PART_REQUESTS, 1);
    poke32(kPart + PART_ROUTINE, kHookRoutine);
    stub(kHookRoutine);
    run_part();
    EXPECT_EQ(peek16(kPart + TIMED_AGE), c.age_after) << c.age;
    EXPECT_EQ((peek16(kPart + REC_FLAGS) & 0x8000u) != 0, c.released) << c.age;
    EXPECT_EQ(count(kModelPacket), c.drawn ? 1 : 0) << c.age;
    EXPECT_EQ(count(kHookRoutine), c.drawn ? 1 : 0) << c.age;
    EXPECT_EQ(peek16(kPart + PART_REQUESTS), c.drawn ? 0u : 1u);
    TearDown();
  }
}

TEST_F(TimedPartTest, RidesOnOwnerOrParent) {
  struct Case {
    bool on_owner;
    s16 model;
  } cases[] = {{false, 200}, {true, 128}, {false, 127}};
  for (const auto& c : cases) {
    SetUp();
    // A parent index equal to the owner's selects the owner's world position and matrix instead of
    // a part's pose.
    if (c.on_owner) poke16(kPart + PART_PARENT, 41);
    poke16(kPart + PART_MODEL, u16(c.model));
    run_part();
    for (u32 i = 0; i < 3; ++i) {
      EXPECT_EQ(peek32(kPart + PART_OFFSET + 4 * i), 0u);
      EXPECT_EQ(peek16(kPart + PART_ANGLES + 2 * i), 0u);
      // With offset and angles zero, the position is the carrier's, unchanged.
      EXPECT_EQ(peek32(kPart + PART_POS + 4 * i), (c.on_owner ? 1000u : 2000u) + i);
    }
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(peek16(kPart + PART_MATRIX + 2 * i), (c.on_owner ? 100u : 200u) + i);
    const auto d = calls_of(kModelPacket);
    // The model number decides only about the draw; at 127 the pose checked above is still
    // written.
    ASSERT_EQ(d.size(), c.model >= 128 ? 1u : 0u);
    if (!d.empty()) {
      EXPECT_EQ(d[0].a[0], u32(c.model));
      EXPECT_EQ(d[0].a[1], kPart + PART_POS);
      EXPECT_EQ(d[0].a[2], kPart + PART_MATRIX);
    }
    TearDown();
  }
}

// Bit 0 of the requests asks for one call. A set low bit in the stored address does not change the
// routine reached, and an address of 0 makes no call yet still uses up the request. The other bits
// stay: 3 becomes 2.
TEST_F(TimedPartTest, HookRequest) {
  struct Case {
    u16 requests;
    u32 hook;
    bool rearm;
    int calls;
    u16 after;
  } cases[] = {
      {0x0001, kHookRoutine | 1, false, 1, 0}, {0x0001, 0, false, 0, 0},           {0x0000, kHookRoutine, false, 0, 0},
      {0x0003, kHookRoutine, false, 1, 2},     {0x0001, kHookRoutine, true, 1, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kPart + PART_REQUESTS, c.requests);
    poke32(kPart + PART_ROUTINE, c.hook);
    u32 seen = 0xFFFF;
    stub(kHookRoutine, [&](u32) {
      // Reads the requests as the hook finds them. Bit 0 must already be clear at this point, or a
      // request the hook makes for the next run, as in the rearm case, would be lost when the
      // routine cleared it afterwards.
      seen = g::rd16(g::r(g::A0) + PART_REQUESTS);
      if (c.rearm) g::wr16(g::r(g::A0) + PART_REQUESTS, u16(seen | 1));
    });
    run_part();
    const auto h = calls_of(kHookRoutine);
    ASSERT_EQ(int(h.size()), c.calls);
    if (c.calls) {
      EXPECT_EQ(h[0].a[0], kPart);
      EXPECT_EQ(seen & 1u, 0u);
    }
    EXPECT_EQ(peek16(kPart + PART_REQUESTS), c.after);
    TearDown();
  }
}

// An owner or parent index outside the pool names no record: the part is
// left alone (no count, no pose, no draw, no hook).
TEST_F(TimedPartTest, APartOnNoRecordIsLeftAlone) {
  // One bad index at a time, below and above the pool, with the other link valid, so both links
  // are shown to be tested.
  const std::array<s16, 2> cases[] = {{-1, 42}, {41, -1}, {400, 42}, {41, 400}};
  for (const auto& [owner, parent] : cases) {
    SetUp();
    poke16(kPart + PART_OWNER, u16(owner));
    poke16(kPart + PART_PARENT, u16(parent));
    poke16(kPart + REC_FLAGS, 0x0001);
    poke16(kPart + TIMED_AGE, 5);
    // With a request pending and a hook address set, a run that went past the link test would show
    // up as a call.
    poke16(kPart + PART_REQUESTS, 1);
    poke32(kPart + PART_ROUTINE, kHookRoutine);
    stub(kHookRoutine);
    run_part();
    EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x0001u) << owner << " " << parent;
    EXPECT_EQ(peek16(kPart + TIMED_AGE), 5u);
    EXPECT_EQ(peek16(kPart + PART_REQUESTS), 1u);
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek32(kPart + PART_OFFSET + 4 * i), 7u) << owner << " " << parent;
    // Covers the model draw and the hook together, as both are stubbed.
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

}  // namespace
