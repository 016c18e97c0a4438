// The selector of the rotation builder and the call through the builder
// table: the arguments handed on, the selected entry read at each call, the
// builder's result, and the trap for an entry that holds no routine.
#include <gtest/gtest.h>

#include "core/stop.h"
#include "guest/matrices/matrices.h"
#include "guest/testing/routine_test.h"

using namespace matrices;

namespace {

// Runs two guest routines through registers and guest memory: select() stores an index, and
// build() calls the table entry that this index picks. The fixture refills the six-entry table
// before each test, so a test may overwrite entries freely. Each test selects before it builds,
// since build() passes no index itself.
constexpr u32 kOut = 0x80500000u;
// Position is the selector value: the tests rely on 2 being kRotYXZ and 4 being kAngleMatrix.
constexpr u32 kTable[] = {kRotXYZ, kRotXZY, kRotYXZ, kRotYZX, kAngleMatrix, kRotZYX};

class SelectableBuilderTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (u32 i = 0; i < 6; ++i) poke32(kBuilderTable + 4 * i, kTable[i]);
  }
  void select(u32 a0) {
    g::r(g::A0, a0);
    ASSERT_TRUE(run(kRotationSelect));
  }
  void build(u32 x, u32 y, u32 z, u32 out) {
    g::r(g::A0, x);
    g::r(g::A1, y);
    g::r(g::A2, z);
    g::r(g::A3, out);
    ASSERT_TRUE(run(kSelectedRotation));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

TEST_F(SelectableBuilderTest, TheSelectorKeepsTheLowHalfwordSignExtended) {
  // Bit 15 alone decides the sign: 0x7FFF8000 keeps 0x8000 and becomes 0xFFFF8000, though its own
  // top bit is clear.
  const std::pair<u32, u32> cases[] = {{0x12345, 0x2345}, {0xFFFF, 0xFFFFFFFFu}, {4, 4}, {0x7FFF8000, 0xFFFF8000u}};
  for (const auto& c : cases) {
    select(c.first);
    EXPECT_EQ(peek32(kBuilderIndex), c.second) << std::hex << c.first;
  }
}

TEST_F(SelectableBuilderTest, CallsTheSelectedEntryWithSignExtendedAnglesEachTime) {
  stub_ret(kRotYXZ, 0x1111);
  stub_ret(kAngleMatrix, 0x2222);
  select(2);
  g::r(g::S0, 0x5050);
  // The low half of 0x00019000 is 0x9000, negative as a halfword, hence 0xFFFF9000; the output
  // pointer must arrive whole.
  build(0x00019000, 0x12347FFF, 0xFFFF0001, 0xDEADBEEF);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].addr, kRotYXZ);
  EXPECT_EQ(calls()[0].a[0], 0xFFFF9000u);
  EXPECT_EQ(calls()[0].a[1], 0x7FFFu);
  EXPECT_EQ(calls()[0].a[2], 1u);
  EXPECT_EQ(calls()[0].a[3], 0xDEADBEEFu);
  EXPECT_EQ(g::r(g::V0), 0x1111u);
  EXPECT_EQ(g::r(g::S0), 0x5050u);
  // A new selection takes effect at the next call; so does a changed table.
  select(4);
  build(1, 2, 3, kOut);
  EXPECT_EQ(calls().back().addr, kAngleMatrix);
  EXPECT_EQ(g::r(g::V0), 0x2222u);
  // Byte offset 16 is entry 4, still selected, so only a table read at call time finds the new
  // routine.
  poke32(kBuilderTable + 16, kRotYXZ);
  build(1, 2, 3, kOut);
  EXPECT_EQ(calls().back().addr, kRotYXZ);
}

TEST_F(SelectableBuilderTest, BuildsWhatTheSelectedBuilderBuilds) {
  for (u32 i = 0; i <= 0x10000; ++i) poke16(sine_table::entry(i), u16(i * 7 + 3));
  g::r(g::A0, 0x1234);
  g::r(g::A1, 0x5678);
  g::r(g::A2, 0x9ABC);
  // The reference matrix takes 18 bytes, so 0x40 keeps it clear of the one at kOut.
  g::r(g::A3, kOut + 0x40);
  ASSERT_TRUE(run(kAngleMatrix));
  select(4);
  build(0x1234, 0x5678, 0x9ABC, kOut);
  EXPECT_EQ(g::r(g::V0), kOut);
  for (u32 k = 0; k < 9; ++k) EXPECT_EQ(peek16(kOut + 2 * k), peek16(kOut + 0x40 + 2 * k)) << k;
}

TEST_F(SelectableBuilderTest, AnEntryThatHoldsNoRoutineEndsAtTheTrap) {
  select(1);
  poke32(kBuilderTable + 4, 0x80123456u);
  // The death test runs build() in a child process, so the exit leaves the test runner alive.
  EXPECT_EXIT(build(0, 0, 0, kOut), testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] f0 at 0x8009008C -> 0x80123456: jump to an address that is no known instruction");
}

}  // namespace
