// The free-viewpoint screen: its start and step, the four adjust routines
// with their bounds, and the two print routines.
#include <gtest/gtest.h>

#include <cmath>

#include "guest/developer_screens/developer_screens.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"

using namespace developer_screens;

namespace {

// Drives the guest routines by address over emulated memory and registers, with the routines they
// call replaced by stubs. A test pokes the screen's variables, runs one routine, then checks the
// memory it left, the order of the stubbed calls and their arguments. The plain call log serves
// for arguments in a0 to a3. Calls that also pass words on the stack go through `record`, which
// appends to `stacked` in call order.
class FreeViewpointTest : public GuestRoutineTest {
 protected:
  std::vector<std::vector<u32>> stacked;  // a0-a3 and the stack words +16, +20, +24 of the recorded calls
  // Reads the stack words inside the stub, while the caller's frame is still open; after the
  // routine returns, sp has moved back and the offsets no longer match.
  void record(u32 addr) {
    stub(addr, [this](u32) {
      const u32 sp = g::r(g::SP);
      stacked.push_back(
          {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), peek32(sp + 16), peek32(sp + 20), peek32(sp + 24)});
    });
  }
  // The adjust routines look only at a1, zero for up and anything else for down, so a0 holds a
  // filler. A failed ASSERT here ends this helper, not the calling test.
  void adjust(u32 routine, u32 down) {
    g::r(g::A0, 0x1234);
    g::r(g::A1, down);
    ASSERT_TRUE(run(routine));
  }
};

}  // namespace

TEST_F(FreeViewpointTest, IntegerValueStaysAtOneOrMore) {
  poke32(kTuneCount, 3);
  // Pairs of a1 and the value expected afterwards, carried from step to step. The last pair takes
  // 1 down to 0, which the floor puts back to 1.
  const std::pair<u32, s32> steps[] = {{0, 4}, {0, 5}, {1, 4}, {1, 3}, {1, 2}, {1, 1}, {1, 1}};
  for (auto [down, v] : steps) {
    adjust(0x800CD170u, down);
    EXPECT_EQ(s32(peek32(kTuneCount)), v);
  }
  // As a signed word this is -16, so one step down gives -17 and the floor's `v <= 0` catches it.
  // An unsigned compare would let it through.
  poke32(kTuneCount, 0xFFFFFFF0u);  // below 1 already: down gives 1
  adjust(0x800CD170u, 7);
  EXPECT_EQ(peek32(kTuneCount), 1u);
}

TEST_F(FreeViewpointTest, BoundedFloatStopsAboveOneAndBelowZero) {
  // Both routines share `adjust_float` with the bound on and differ only in the address, so one
  // sequence fits both.
  for (u32 routine : {0x800CD220u, 0x800CD2A8u}) {
    const u32 at = routine == 0x800CD220u ? kTuneA : kTuneC;
    poke32(at, 0x3F7D2F1Bu);  // 0.989
    // In decimals 0.989 plus eleven steps of 0.001 is exactly 1.0, but single-precision rounding
    // ends two representable values below it, so a twelfth step is still allowed.
    for (int i = 1; i <= 11; ++i) adjust(routine, 0);
    EXPECT_EQ(peek32(at), 0x3F7FFFFEu);  // 0.99999988
    // The bound is tested before the sum and the result is not clamped, so the value may pass 1.0
    // by less than one step and is then held.
    adjust(routine, 0);
    EXPECT_NEAR(peekf(at), 1.0009999f, 1e-7f);
    EXPECT_GT(peekf(at), 1.0f);
    const u32 top = peek32(at);
    adjust(routine, 0);
    EXPECT_EQ(peek32(at), top);
    pokef(at, 1.0f);  // not below 1.0: held
    adjust(routine, 0);
    EXPECT_EQ(peek32(at), 0x3F800000u);
    // The lower bound works the same way: 0.0005 is above 0, so a whole step is taken and leaves
    // -0.0005, from where down does nothing.
    pokef(at, 0.0005f);
    adjust(routine, 1);
    EXPECT_NEAR(peekf(at), -0.0005f, 1e-7f);
    const u32 bottom = peek32(at);
    adjust(routine, 1);
    EXPECT_EQ(peek32(at), bottom);
    pokef(at, 0.0f);
    adjust(routine, 1);
    EXPECT_EQ(peek32(at), 0u);
  }
}

TEST_F(FreeViewpointTest, UnboundedFloatGrowsPastOne) {
  pokef(kTuneB, 4.0f);
  adjust(0x800CD1B4u, 0);
  // Neighbouring floats near 4.0 lie about 4.8e-7 apart, hence a wider tolerance than in the
  // checks of small values.
  EXPECT_NEAR(peekf(kTuneB), 4.001f, 1e-6f);
  pokef(kTuneB, 0.0f);
  adjust(0x800CD1B4u, 1);
  EXPECT_EQ(peek32(kTuneB), 0u);
  pokef(kTuneB, 0.002f);
  adjust(0x800CD1B4u, 1);
  EXPECT_NEAR(peekf(kTuneB), 0.001f, 1e-7f);
}

TEST_F(FreeViewpointTest, PrintsTheValueAtA2) {
  record(kPrintDec);
  record(kPrintFloat);
  // Negative as an integer and a NaN as a float, so the float print passes only if the word is
  // handed on as raw bits.
  poke32(0x80430000u, 0xFFFFFFFEu);
  g::r(g::A0, 9);
  g::r(g::A1, 13);
  g::r(g::A2, 0x80430000u);
  ASSERT_TRUE(run(0x800CD330u));
  g::r(g::A0, 9);
  g::r(g::A1, 14);
  g::r(g::A2, 0x80430000u);
  ASSERT_TRUE(run(0x800CD35Cu));
  ASSERT_EQ(stacked.size(), 2u);
  // Five words only: the integer print does not set the word at sp + 20, while the float print
  // keeps its attribute there.
  EXPECT_EQ(std::vector<u32>(stacked[0].begin(), stacked[0].begin() + 5),
            (std::vector<u32>{9, 13, 0xFFFFFFFEu, 3, 0xC000}));
  EXPECT_EQ(std::vector<u32>(stacked[1].begin(), stacked[1].begin() + 6),
            (std::vector<u32>{9, 14, 0xFFFFFFFEu, 5, 3, 0xC000}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(FreeViewpointTest, StartSetsValuesMenuLinkViewpointAndOneObject) {
  for (u32 a : {kClearPage, kDisplayReset, kInstallOverlay, kInit, kResetGameState, kBindById, kObjectPass}) stub(a);
  record(kMenuOpen);
  // The start uses only the low half of the answer, sign-extended, so this means record 3; the
  // high half is there to show that it is dropped.
  stub_ret(kCreateObject, 0x00010003u);
  const u32 b = kFirstBlock + 696 * 3;
  // Bits outside 0x30 are set beforehand to show that the flags are ORed in: 0x40000001 becomes
  // 0x40000031.
  poke32(b, 0x40000001u);
  // Eighteen bytes cover the three position words and the three angle halfwords after them; the
  // nonzero fill makes a missed store visible.
  fill(kViewRecord, 18, 0x77);
  poke8(kGameFlags, 0x05);
  poke32(kLinkTimeout, 9);
  ASSERT_TRUE(run(0x800CCF3Cu));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kClearPage, kDisplayReset, kInstallOverlay, kMenuOpen, kInit,
                                              kResetGameState, kCreateObject, kBindById, kObjectPass}));
  EXPECT_EQ(peek32(kTuneCount), 3u);
  EXPECT_EQ(peek32(kTuneA), 0x3F7D2F1Bu);
  EXPECT_EQ(peek32(kTuneB), 0x3B83126Fu);
  EXPECT_EQ(peek32(kTuneC), 0x3E99999Au);
  EXPECT_EQ(calls_of(kInstallOverlay)[0].a[0], kMenuRoutine);
  EXPECT_EQ(std::vector<u32>(stacked[0].begin(), stacked[0].begin() + 6),
            (std::vector<u32>{1, 11, 16, 4, 4, kMenuItems}));
  EXPECT_EQ(peek32(kLinkMode), 1u);
  EXPECT_EQ(peek32(kLinkTimeout), 0u);
  EXPECT_EQ(peek8(kGameFlags), 0x85);
  for (u32 k = 0; k < 18; ++k) EXPECT_EQ(peek8(kViewRecord + k), 0) << k;
  EXPECT_EQ(calls_of(kCreateObject)[0].a[0], kObjectKey);
  EXPECT_EQ(peek16(b + 134), 0xFFFFu);
  EXPECT_EQ(peek16(b + 132), 0xFFFFu);
  const auto bind = calls_of(kBindById)[0];
  EXPECT_EQ((std::vector<u32>{bind.a[0], bind.a[1], bind.a[2]}), (std::vector<u32>{b, 0xFFFFFFFFu, 0}));
  EXPECT_EQ(peek32(b), 0x40000031u);
  EXPECT_EQ(peek32(kTopMode), 0x2Au);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The creation's answer on both sides of the pool's end, and -1: the pool's
// last record's block gets its two halfwords, the binding and bits 0x30; an
// answer outside the pool names no record, nothing is set or bound there,
// and the object pass and the next state follow either way.
TEST_F(FreeViewpointTest, CreatedIndexOnBothSidesOfThePoolsEnd) {
  const auto& edges = pool_bounds::kIndexEdgesAndNone;
  for (const auto& e : edges) {
    SCOPED_TRACE(e.index);
    // Repeated for each edge because the counts below expect the calls of a single run.
    SetUp();
    for (u32 a : {kClearPage, kDisplayReset, kInstallOverlay, kInit, kResetGameState, kBindById, kObjectPass}) stub(a);
    record(kMenuOpen);
    stub_ret(kCreateObject, u32(s32(e.index)));
    // Besides the last record, its neighbour past the end and the two places before the first are
    // marked, to catch a stray write. For negative i the unsigned product wraps, so -1 gives the
    // address 696 bytes below the first block.
    for (s32 i : {399, 400, -1, -2}) {  // 0x7FFF lies past RAM
      const u32 b = kFirstBlock + 696 * u32(i);
      poke32(b, 0x40000001u);
      poke16(b + 132, 0x1111);
      poke16(b + 134, 0x2222);
    }
    ASSERT_TRUE(run(0x800CCF3Cu));
    for (s32 i : {399, 400, -1, -2}) {
      const u32 b = kFirstBlock + 696 * u32(i);
      const bool set = i == e.index && e.in_pool;
      EXPECT_EQ(peek32(b), set ? 0x40000031u : 0x40000001u) << i;
      EXPECT_EQ(peek16(b + 132), set ? 0xFFFFu : 0x1111u) << i;
      EXPECT_EQ(peek16(b + 134), set ? 0xFFFFu : 0x2222u) << i;
    }
    EXPECT_EQ(count(kBindById), e.in_pool ? 1 : 0);
    if (e.in_pool) {
      EXPECT_EQ(calls_of(kBindById)[0].a[0], kFirstBlock + 696 * 399);
    }
    EXPECT_EQ(count(kObjectPass), 1);
    EXPECT_EQ(peek32(kTopMode), 0x2Au);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(FreeViewpointTest, StepFliesSetsTheViewRunsTheMenuDrawsAndPasses) {
  for (u32 a : {kViewMover, kViewRotation, kSetViewOrigin, kRunInstalled, kObjectPass}) stub(a);
  record(kModelDraw);
  poke32(kViewRecord, 0x100);
  poke32(kViewRecord + 4, 0x5000);
  // This is -256, and the words of the position must reach the view and the model unchanged in
  // sign.
  poke32(kViewRecord + 8, 0xFFFFFF00u);
  // The angles are read as signed halfwords: 0x8000 must arrive as 0xFFFF8000, while 0x1234 stays
  // as it is.
  poke16(kViewRecord + 12, 0x8000);
  poke16(kViewRecord + 14, 0x1234);
  poke16(kViewRecord + 16, 0xC000);
  poke16(kHeld, 0x8504);  // 0x100 held, not newly pressed: no leave
  poke32(kTopMode, 0x2A);
  // The run without the press comes first, since the state is not poked again between the two and
  // the press changes it to 3.
  for (auto [input, state] : {std::pair{u16(0x0000), 0x2Au}, {u16(0x0100), 3u}}) {
    poke16(kP1New, input);
    stacked.clear();
    ASSERT_TRUE(run(0x800CD0B8u));
    EXPECT_EQ(peek32(kTopMode), state);
  }
  const auto mover = calls_of(kViewMover)[0];
  EXPECT_EQ((std::vector<u32>{mover.a[0], mover.a[1], mover.a[2]}), (std::vector<u32>{kViewRecord, 0xFFFF8504u, 0}));
  const auto rot = calls_of(kViewRotation)[0];
  EXPECT_EQ((std::vector<u32>{rot.a[0], rot.a[1], rot.a[2], rot.a[3]}),
            (std::vector<u32>{0xFFFF8000u, 0x1234, 0xFFFFC000u, 4}));
  const auto org = calls_of(kSetViewOrigin)[0];
  EXPECT_EQ((std::vector<u32>{org.a[0], org.a[1], org.a[2]}), (std::vector<u32>{0x100, 0x5000, 0xFFFFFF00u}));
  // The model's second coordinate is 0x10000 less than the viewpoint's, so 0x5000 wraps to
  // 0xFFFF5000; the three zeros are the stack arguments.
  EXPECT_EQ(stacked[0], (std::vector<u32>{0x90A, 0x100, 0xFFFF5000u, 0xFFFFFF00u, 0, 0, 0}));
  const auto order = called_addrs();
  // The log holds both runs, so only the first six calls are compared.
  EXPECT_EQ(std::vector<u32>(order.begin(), order.begin() + 6),
            (std::vector<u32>{kViewMover, kViewRotation, kSetViewOrigin, kRunInstalled, kModelDraw, kObjectPass}));
}
