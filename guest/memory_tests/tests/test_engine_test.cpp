// The short memory test of one item: results of sound and faulty memories,
// the exact order of accesses, the values put back, the number of address
// lines, the raster gate and a zero step.
#include <gtest/gtest.h>

#include "core/stop.h"
#include "guest/memory_tests/tests/self_test.h"

using namespace memory_tests;

namespace {

constexpr u32 kPlainAccess = 0x802BE400u;  // an access record of the plain halfword routines

class TestEngineTest : public SelfTest {
 protected:
  void SetUp() override {
    SelfTest::SetUp();
    model_stubs();
    raster_stubs({200});
    poke32(kPlainAccess + ACCESS_BEGIN, 0x80115404u);
    poke32(kPlainAccess + ACCESS_READ, 0x8011540Cu);
    poke32(kPlainAccess + ACCESS_WRITE, 0x80115418u);
    poke32(kPlainAccess + ACCESS_END, 0x80115404u);
  }
  u32 engine(u32 i) {
    g::r(g::A0, i);
    EXPECT_TRUE(run(kEngine));
    return g::r(g::V0);
  }
  // Accesses of the model memory only.
  std::vector<std::string> accesses() const {
    std::vector<std::string> v;
    for (const auto& l : log)
      if (l[0] == 'r' || l[0] == 'w' || l == "begin" || l == "end") v.push_back(l);
    return v;
  }
};

}  // namespace

TEST_F(TestEngineTest, SoundRamPassesAndKeepsEveryValue) {
  // 32,768 halfword units in RAM through the plain accessors.
  const u32 base = 0x80500000u;
  for (u32 k = 0; k < 0x8000; ++k) poke16(base + 2 * k, u16(0x9000 + 7 * k));
  fill(base - 16, 16, 0xC5);
  fill(base + 0x10000, 16, 0xC5);
  set_item(3, base, 0x10000, 16, 2, kPlainAccess);
  set_result(3, 0xFFFF, 0xFFFF, 0xFFFFFFFFu);
  EXPECT_EQ(engine(3), 0u);
  EXPECT_EQ(ones(3), 0);
  EXPECT_EQ(zeros(3), 0);
  EXPECT_EQ(address_failed(3), 0u);
  for (u32 k = 0; k < 0x8000; ++k) ASSERT_EQ(peek16(base + 2 * k), u16(0x9000 + 7 * k)) << k;
  for (u32 k = 0; k < 16; ++k) {
    EXPECT_EQ(peek8(base - 16 + k), 0xC5);
    EXPECT_EQ(peek8(base + 0x10000 + k), 0xC5);
  }
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(TestEngineTest, AccessesComeInTheirOrder) {
  set_item(5, 0x100, 4, 2, 2);
  cells[0x100] = 0x1234;
  cells[0x102] = 0x5678;
  EXPECT_EQ(engine(5), 0u);
  EXPECT_EQ(accesses(), (std::vector<std::string>{"begin",
                                                  // walking one
                                                  "r 100", "r 102", "w 100 0001", "w 102 FFFE", "r 100", "w 100 0002",
                                                  "w 102 FFFD", "r 100", "w 100 1234", "w 102 5678",
                                                  // walking zero
                                                  "r 100", "r 102", "w 100 FFFE", "w 102 0001", "r 100", "w 100 FFFD",
                                                  "w 102 0002", "r 100", "w 100 1234", "w 102 5678",
                                                  // address line at offset 2
                                                  "r 100", "r 102", "w 102 0000", "w 100 FFFF", "r 102", "w 102 5678",
                                                  "w 100 1234", "end"}));
  EXPECT_EQ(cells[0x100], 0x1234);
  EXPECT_EQ(cells[0x102], 0x5678);
}

TEST_F(TestEngineTest, FaultsGoToTheirResultFields) {
  struct Case {
    const char* what;
    s32 width;
    u32 stuck_at;
    u16 one, zero;
    u32 alias;
    u32 failures;
    u16 ones, zeros;
    u32 address;
  } cases[] = {
      {"bit 3 stuck at 1", 16, 0x1000, 0x0008, 0, ~0u, 1, 0, 0x0008, 0},
      {"bit 15 stuck at 0", 16, 0x1000, 0, 0x8000, ~0u, 1, 0x8000, 0, 0},
      {"bits 0 and 9 stuck at 0", 16, 0x1000, 0, 0x0201, ~0u, 2, 0x0201, 0, 0},
      {"bit 5 beyond a width of 4", 4, 0x1000, 0, 0x0020, ~0u, 0, 0, 0, 0},
      {"address line 4 missing", 16, 0, 0, 0, ~0x10u, 1, 0, 0, 0x10},
      {"high byte set at offset 4, 16 bits", 16, 0x1004, 0x0100, 0, ~0u, 1, 0, 0, 4},
      {"high byte set at offset 4, 8 bits", 8, 0x1004, 0x0100, 0, ~0u, 0, 0, 0, 0},
      {"low byte bit set at offset 64", 8, 0x1040, 0x0001, 0, ~0u, 1, 0, 0, 0x40},
  };
  for (const auto& c : cases) {
    // The same item sound: a failing bit or offset costs 8 more (28 against
    // 20 in the walking one, 29 against 21 in the walking zero, 34 against 26
    // on an address line), with the same accesses.
    SetUp();
    set_item(2, 0x1000, 128, c.width, 2);
    g::r(g::A0, 2);
    const s32 sound = cost_of(kEngine);
    TearDown();
    SetUp();
    set_item(2, 0x1000, 128, c.width, 2);  // 64 units: offsets 2 .. 64
    if (c.one) stuck_one[c.stuck_at] = c.one;
    if (c.zero) stuck_zero[c.stuck_at] = c.zero;
    alias_mask = c.alias;
    set_result(2, 0x5555, 0x5555, 0x55555555u);
    g::r(g::A0, 2);
    EXPECT_EQ(cost_of(kEngine) - sound, 8 * s32(c.failures)) << c.what;
    EXPECT_EQ(g::r(g::V0), c.failures) << c.what;
    EXPECT_EQ(ones(2), c.ones) << c.what;
    EXPECT_EQ(zeros(2), c.zeros) << c.what;
    EXPECT_EQ(address_failed(2), c.address) << c.what;
    EXPECT_EQ(accesses().front(), "begin") << c.what;
    EXPECT_EQ(accesses().back(), "end") << c.what;
    TearDown();
  }
}

TEST_F(TestEngineTest, AddressLinesArePowersOfTwoBelowTheCount) {
  struct Case {
    s32 size, step;
    int lines;
  } cases[] = {{0, 2, 0}, {2, 2, 0}, {4, 2, 1}, {6, 2, 2}, {0x20000, 2, 16}, {-8, 2, 0}, {9, 3, 2}, {7, -2, 0}};
  for (const auto& c : cases) {
    SetUp();
    set_item(0, 0x2000, c.size, 16, c.step);
    engine(0);
    EXPECT_EQ(count("w 2000 FFFF"), c.lines) << c.size << " / " << c.step;
    TearDown();
  }
}

TEST_F(TestEngineTest, OffsetsOfAStepThatIsNoPowerOfTwoShareBits) {
  // step 3, offsets 3, 6, 12; units at offsets 3 and 6 mirror the base.
  set_item(1, 0x3000, 3 * 16, 16, 3);
  stuck_one[0x3003] = 0x0010;
  stuck_one[0x3006] = 0x0100;
  EXPECT_EQ(engine(1), 2u);
  EXPECT_EQ(address_failed(1), 3u | 6u);
}

TEST_F(TestEngineTest, TheRasterGateHoldsTheTestUntilLine10) {
  struct Case {
    std::vector<u32> positions;
    std::vector<std::string> before_test;
  } cases[] = {
      {{200}, {"line 200"}},
      {{519}, {"line 519"}},
      {{520, 8, 19, 20}, {"line 520", "blank end", "line 8", "line 19", "line 20"}},
      {{961, 21}, {"line 961", "blank end", "line 21"}},
      // Only the low 16 bits of the reader's value count: 256, then 5.
      {{0xFFFF0100u}, {"line 4294902016"}},
      {{520, 0x00010005u, 20}, {"line 520", "blank end", "line 65541", "line 20"}},
  };
  for (const auto& c : cases) {
    SetUp();
    raster_stubs(c.positions);
    set_item(4, 0x100, 4, 1, 2);
    engine(4);
    std::vector<std::string> head(log.begin() + 1, log.begin() + 1 + long(c.before_test.size()));
    EXPECT_EQ(log[0], "begin");
    EXPECT_EQ(head, c.before_test) << c.positions[0];
    EXPECT_EQ(log[1 + c.before_test.size()], "r 100") << c.positions[0];
    EXPECT_EQ(lines("line").size(), c.before_test.size() - count("blank end")) << c.positions[0];
    TearDown();
  }
}

TEST_F(TestEngineTest, AZeroStepIsReportedAndSkipsTheAddressLines) {
  set_item(6, 0x100, 64, 16, 0);
  expect_reports(1, 2);  // the division's two reports and the program's break 7
  testing::internal::CaptureStderr();
  const u32 failures = engine(6);
  const std::string err = testing::internal::GetCapturedStderr();
  // Both units are one: every complementary write overwrites the pattern.
  EXPECT_EQ(failures, 32u);
  EXPECT_EQ(address_failed(6), 0u);
  EXPECT_EQ(count("w 100 FFFF"), 0);
  EXPECT_NE(err.find("signed divide by zero"), std::string::npos) << err;
  EXPECT_NE(err.find("trap instruction"), std::string::npos) << err;
}

TEST_F(TestEngineTest, AnAccessRoutineThatIsNoEntryStopsAtTheTrap) {
  set_item(7, 0x100, 4, 16, 2);
  poke32(kModelAccess + ACCESS_READ, 0x80115410u);  // inside the plain read routine
  EXPECT_EXIT(engine(7), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "-> 0x80115410: entry inside a routine at an address that is no named entry");
}

TEST_F(TestEngineTest, DataBitsAndAddressLinesCostTheirInstructions) {
  // Accessor stubs cost only their calls' returns (2 each).
  auto cost = [this](s32 size, s32 width) {
    SetUp();
    set_item(0, 0x100, size, width, 2);
    const s32 used = cost_of(kEngine);
    TearDown();
    return used;
  };
  // One more data bit: a walking-one and a walking-zero pass, three calls each.
  EXPECT_EQ(cost(4, 2) - cost(4, 1), 20 + 21 + 6 * 2);
  // One more address line: five calls, the multiply 4 units.
  EXPECT_EQ(cost(8, 1) - cost(4, 1), 29 + 5 * 2);
}
