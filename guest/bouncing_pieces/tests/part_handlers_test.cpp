// The attached part handlers: the flags they take from the object and the
// record they hang on, the release that stops them, the pose they copy, the
// model and builder they choose, and the one-shot request routine.
#include <gtest/gtest.h>

#include <array>

#include "guest/bouncing_pieces/bouncing_pieces.h"
#include "guest/testing/routine_test.h"

using namespace bouncing_pieces;

namespace {

constexpr u32 kPlain = 0x80046FC4u, kTwo = 0x8004713Cu, kThree = 0x800472F4u;
// An address of the test's own that stands in for the routine a part can ask for; SetUp stubs it,
// so a jump there is recorded like a builder call.
constexpr u32 kRequest = 0x80120000u;
constexpr s32 kPart = 50, kObject = 51, kParent = 52;
const u32 kRec = pool_record(kPart), kObj = pool_record(kObject), kPar = pool_record(kParent);

// Object and parent part hold different numbers, positions from 100 against 200 and matrices from
// 1000 against 2000, so a copied pose tells which record it came from.
class PartTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (u32 b : {kModelPacket, kModelPacketAlt, kModelPacketThird, kRequest}) stub(b);
    poke16(kRec + PART_OWNER, kObject);
    poke16(kRec + PART_PARENT, kParent);
    poke16(kRec + PART_MODEL, 300);
    // As a signed halfword this is -1, so a test has a second model only when it sets one.
    poke16(kRec + PART_MODEL_ALT, 0xFFFF);
    for (u32 i = 0; i < 3; ++i) {
      poke32(kObj + OBJ_WORLD_POS + 4 * i, 100 + i);
      poke32(kPar + PART_POS + 4 * i, 200 + i);
      // The nonzero marks in the offsets and angles make the handler's clearing visible; a mark
      // still there means the handler stopped before that step.
      poke32(kRec + PART_OFFSET + 4 * i, 0x77);
      poke16(kRec + PART_ANGLES + 2 * i, 0x77);
    }
    for (u32 i = 0; i < 9; ++i) {
      poke16(kObj + OBJ_WORLD_MATRIX + 2 * i, u16(1000 + i));
      poke16(kPar + PART_MATRIX + 2 * i, u16(2000 + i));
    }
  }
  bool call(u32 routine) {
    g::r(g::A0, kRec);
    return run(routine);
  }
};

TEST_F(PartTest, FlagsMergeAndAReleaseStopsThePartAtOnce) {
  // The part keeps only bits 0x4007 of its own flags and takes every other bit from the object and
  // the parent: 0x0005, 0x0018 and 0x0120 give 0x013D. Its own 0x8000 is dropped, so 0xFFFF
  // becomes 0x4007 and the part runs on.
  struct flag_case {
    u16 own, object, parent, after;
  } cases[] = {
      {0xFFFF, 0, 0, 0x4007},      {0x0000, 0x4007, 0x4007, 0}, {0x0005, 0x0018, 0x0120, 0x013D},
      {0x4000, 0, 0x8000, 0xC000}, {0x0001, 0x8000, 0, 0x8001},
  };
  for (u32 routine : {kPlain, kTwo, kThree}) {
    for (const auto& c : cases) {
      // Each case builds the fixture anew, since the handler overwrites the marks, flags and
      // request that the next case relies on.
      SetUp();
      poke16(kRec + REC_FLAGS, c.own);
      poke16(kObj + REC_FLAGS, c.object);
      poke16(kPar + REC_FLAGS, c.parent);
      poke16(kRec + PART_REQUESTS, 1);
      poke32(kRec + PART_ROUTINE, kRequest);
      ASSERT_TRUE(call(routine));
      EXPECT_EQ(peek16(kRec + REC_FLAGS), c.after);
      const bool released = c.after & 0x8000;
      // Comparing two truth values checks both directions: the mark must survive a release and
      // must be gone otherwise.
      EXPECT_EQ(peek32(kRec + PART_OFFSET) == 0x77, released);
      EXPECT_EQ(peek16(kRec + PART_ANGLES) == 0x77, released);
      EXPECT_EQ(peek32(kRec + PART_POS) == 0, released);
      EXPECT_EQ(peek16(kRec + PART_REQUESTS), released ? 1 : 0);
      EXPECT_EQ(calls().empty(), released);
      TearDown();
    }
  }
}

TEST_F(PartTest, PoseComesFromTheObjectOrFromTheParentPart) {
  for (bool on_object : {true, false}) {
    SetUp();
    // With the parent index equal to the owner's, the pose must come from the object's world
    // position and matrix instead of a part's fields.
    if (on_object) poke16(kRec + PART_PARENT, kObject);
    ASSERT_TRUE(call(kPlain));
    for (u32 i = 0; i < 3; ++i) {
      EXPECT_EQ(peek32(kRec + PART_POS + 4 * i), (on_object ? 100u : 200u) + i);
      EXPECT_EQ(peek32(kRec + PART_OFFSET + 4 * i), 0u);
      EXPECT_EQ(peek16(kRec + PART_ANGLES + 2 * i), 0u);
    }
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(peek16(kRec + PART_MATRIX + 2 * i), (on_object ? 1000u : 2000u) + i);
    auto d = calls_of(kModelPacket);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].a[0], 300u);
    EXPECT_EQ(d[0].a[1], kRec + PART_POS);
    EXPECT_EQ(d[0].a[2], kRec + PART_MATRIX);
    TearDown();
  }
}

TEST_F(PartTest, ModelAndBuilderFollowTheObjectsStateAndFlags) {
  // The plain handler ignores the display value; for the others a negative one draws nothing, 0
  // takes the first model and a positive one the second if it is at least 128, else the first. A
  // first model below 128 draws nothing, even with 400 as the second. Draw flag 0x200 picks the
  // alternate builder in the second and third handlers, and bank flag 0x1000 the third builder in
  // the third handler only, where 0x200 wins over it.
  struct draw_case {
    u32 routine;
    s16 display, model, model2;
    u16 draw_flags, bank_flags;
    u32 builder;  // 0 = nothing drawn
    s32 drawn;
  } cases[] = {
      {kPlain, -1, 300, 400, 0x200, 0x1000, kModelPacket, 300},
      {kPlain, 1, 127, 400, 0, 0, 0, 0},
      {kPlain, 1, 128, 400, 0, 0, kModelPacket, 128},
      {kTwo, -1, 300, 400, 0, 0, 0, 0},
      {kTwo, 0, 300, 400, 0, 0, kModelPacket, 300},
      {kTwo, 1, 300, 400, 0, 0x1000, kModelPacket, 400},
      {kTwo, 1, 300, 127, 0x200, 0, kModelPacketAlt, 300},
      {kTwo, 1, -1, 400, 0, 0, 0, 0},
      {kThree, 2, 300, 128, 0, 0x1000, kModelPacketThird, 128},
      {kThree, 0, 300, 400, 0x200, 0x1000, kModelPacketAlt, 300},
      {kThree, 0, 300, 400, 0, 0xEFFF, kModelPacket, 300},
      {kThree, -5, 300, 400, 0, 0x1000, 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kObj + OBJ_DRAW_SELECT, u16(c.display));
    poke16(kRec + PART_MODEL, u16(c.model));
    poke16(kRec + PART_MODEL_ALT, u16(c.model2));
    poke16(kObj + OBJ_DRAW_FLAGS, c.draw_flags);
    poke16(kObj + OBJ_TRACK_SELECT, c.bank_flags);
    poke16(kRec + PART_REQUESTS, 1);
    ASSERT_TRUE(call(c.routine));
    int drawn = 0;
    // Counting over all three builders also catches a second draw through the wrong one.
    for (u32 b : {kModelPacket, kModelPacketAlt, kModelPacketThird}) drawn += count(b);
    EXPECT_EQ(drawn, c.builder ? 1 : 0) << std::hex << c.routine << " " << c.model;
    if (c.builder) {
      auto d = calls_of(c.builder);
      ASSERT_EQ(d.size(), 1u) << std::hex << c.routine << " " << c.model;
      EXPECT_EQ(d[0].a[0], u32(c.drawn));
      EXPECT_EQ(d[0].a[1], kRec + PART_POS);
      EXPECT_EQ(d[0].a[2], kRec + PART_MATRIX);
      if (c.builder == kModelPacketThird) {
        EXPECT_EQ(d[0].a[3], 15u);
        // The fifth argument lies on the stack at sp+16, above the 16 bytes the MIPS calling
        // convention reserves for a0-a3.
        EXPECT_EQ(peek32(d[0].sp + 16), 1550u);
      }
    }
    EXPECT_EQ(peek16(kRec + PART_REQUESTS), 0);  // the request is served either way
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PartTest, RequestRoutineRunsOnceWhenAsked) {
  // Only bit 0 asks for the call, and only that bit is cleared: 3 becomes 2. A zero routine
  // address uses up the request without a call.
  struct request_case {
    u16 bits;
    u32 routine;
    u16 after;
    bool called;
  } cases[] = {{0x0003, kRequest, 0x0002, true}, {0x0001, 0, 0, false}, {0x0002, kRequest, 0x0002, false}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + PART_REQUESTS, c.bits);
    poke32(kRec + PART_ROUTINE, c.routine);
    ASSERT_TRUE(call(kThree));
    EXPECT_EQ(peek16(kRec + PART_REQUESTS), c.after);
    auto v = calls_of(kRequest);
    ASSERT_EQ(v.size(), c.called ? 1u : 0u);
    if (c.called) {
      EXPECT_EQ(v[0].a[0], kRec);
      EXPECT_EQ(called_addrs().back(), kRequest);  // after the draw
    }
    TearDown();
  }
}

using PartDeathTest = PartTest;

TEST_F(PartDeathTest, ARequestRoutineThatIsNoCodeStopsAtTheCoresTrap) {
  poke16(kRec + PART_REQUESTS, 1);
  poke32(kRec + PART_ROUTINE, 0x00000100u);
  // The call runs in a child process, so the trap's exit ends only that child; both its exit code
  // and its error output are matched.
  EXPECT_EXIT(call(kThree), testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00000100: jump to an address that is no known instruction");
}

}  // namespace
