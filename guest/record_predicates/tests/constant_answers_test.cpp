// Constant answers, the wrapped aimed step and coded messages, and the
// single-halfword setters.
#include <gtest/gtest.h>

#include "guest/record_predicates/record_predicates.h"
#include "guest/testing/routine_test.h"

using namespace record_predicates;

namespace {

// State block of the pool's slot 7 (counted from 0): slots are 696 bytes apart and the block
// starts 0x18 into its slot, so fields are reached as kObj + in_block(FIELD).
constexpr u32 kObj = object_pool::kPool + 0x18 + 696 * 7;

class ConstantAnswersTest : public GuestRoutineTest {
 protected:
  // Leaves V0 as the test set it, so a routine that never writes its answer shows the seeded
  // value.
  u32 call(u32 addr, u32 a0 = 0, u32 a1 = 0, u32 a2 = 0, u32 a3 = 0) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    g::r(g::A3, a3);
    EXPECT_TRUE(run(addr)) << std::hex << addr;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
};

}  // namespace

TEST_F(ConstantAnswersTest, ConstantsAndHalfwordSetters) {
  for (u32 r : {0x800CA728u, 0x800CA730u, 0x800CA738u, 0x800CAA1Cu}) {
    g::r(g::V0, 9);
    EXPECT_EQ(call(r), 1u);
  }
  // Marks the neighbouring halfword, so a store wider than 16 bits at 0x802F4048 would show.
  poke16(0x802F404Au, 0xAAAA);
  // The two setters must hand this 77 back untouched.
  g::r(g::V0, 77);
  EXPECT_EQ(call(0x800CAD6Cu, 0x12345678u), 77u);
  EXPECT_EQ(peek16(0x802F4048u), 0x5678);
  EXPECT_EQ(peek16(0x802F404Au), 0xAAAA);
  EXPECT_EQ(call(0x800CADA8u, 0xFFFF0001u), 77u);
  EXPECT_EQ(peek16(0x802F404Au), 0x0001);
  poke16(0x80250000u, 0);
  poke16(kObj + in_block(OBJ_PARTNER_ID), 0x1234);
  EXPECT_EQ(call(0x800CAE5Cu, kObj, 0x80250000u), 1u);
  EXPECT_EQ(peek16(kObj + in_block(OBJ_PARTNER_ID)), 0);
  EXPECT_EQ(call(0x800CAE5Cu, kObj, 0xFFFFFFFFu), 1u);
  EXPECT_EQ(peek16(kObj + in_block(OBJ_PARTNER_ID)), 0xFFFF);
}

TEST_F(ConstantAnswersTest, WrappedAimedStep) {
  // With the top flag bit set the routine answers 1 without calling the step; otherwise a step of
  // 0 gives 1 and a step of 1 gives 0.
  struct Case {
    u32 flags, step, want;
    int calls;
  } cases[] = {{0x80000000u, 5, 1, 0}, {0, 0, 1, 1}, {0, 1, 0, 1}};
  for (const auto& c : cases) {
    // Call counts are expected per case, so each one gets its own fixture setup.
    SetUp();
    stub(0x800C1EB0u, [&c](u32) {
      EXPECT_EQ(g::r(g::A0), kObj);
      EXPECT_EQ(g::r(g::A1), 0xA1u);
      EXPECT_EQ(g::r(g::A2), 0xA2u);
      EXPECT_EQ(g::r(g::A3), 0xA3u);
      g::r(g::V0, c.step);
    });
    poke32(kObj, c.flags);
    EXPECT_EQ(call(0x800CAD2Cu, kObj, 0xA1, 0xA2, 0xA3), c.want);
    EXPECT_EQ(count(0x800C1EB0u), c.calls);
    TearDown();
  }
}

TEST_F(ConstantAnswersTest, WrappedCodedMessages) {
  struct Case {
    // The low half of a2 arrives sign-extended (0x00018000 becomes 0xFFFF8000), and a negative
    // queue result turns the answer to 0.
    u32 routine, a2, queue, code, want_a2, want;
  } cases[] = {{0x800CAD7Cu, 0x00018000u, 0, 105, 0xFFFF8000u, 1},
               {0x800CAD7Cu, 0x7FFF, 0xFFFFFFFFu, 105, 0x7FFF, 0},
               {0x800CADB8u, 0xABCD0005u, 0x7FFFFFFFu, 106, 5, 1}};
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kRunBothArg, c.queue);
    EXPECT_EQ(call(c.routine, kObj, 0, c.a2), c.want);
    // Must stop here on failure, since calls()[0] is read next.
    ASSERT_EQ(count(kRunBothArg), 1);
    EXPECT_EQ((std::vector<u32>{calls()[0].a[0], calls()[0].a[1], calls()[0].a[2]}),
              (std::vector<u32>{kObj, c.code, c.want_a2}));
    TearDown();
  }
}
