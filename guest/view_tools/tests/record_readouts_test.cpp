// The viewpoint and light read-outs and the blanking worker: every print in
// order, the values in hexadecimal and divided by their unit constants, the
// speed entry's name and the colour word.
#include "guest/view_tools/tests/tool_test.h"

using namespace view_tools;

namespace {

constexpr u32 kLabel = 0x8011C000u;
constexpr u32 kView = 0x80500000u;
constexpr u32 kLight = 0x802F481Eu;  // player record 1 + 842: 2 modulo 4
using rows = std::vector<std::vector<u32>>;

// Expected bits of a value divided by its unit, worked out in single precision because the log is
// compared bit for bit. Converting 0x12345678 to float already rounds it.
u32 per(s32 v, u32 unit) { return f32_bits(float(v) / bits_f32(unit)); }

class RecordReadoutsTest : public ViewToolTest {
 protected:
  void SetUp() override {
    ViewToolTest::SetUp();
    record_text();
    // Entries are 12 bytes apart and the name pointer is the first word of each.
    for (u32 i = 0; i < 4; ++i) poke32(kSpeedTable + 12 * i, 0x8011C300u + i);
  }
};

}  // namespace

TEST_F(RecordReadoutsTest, TheViewpointReadoutShowsSevenRows) {
  // With this index the name must come from entry 2, at byte offset 24 of the table.
  poke32(kSpeedIndex, 6);
  // The coordinate unit 0x46480000 is 12800.0, so -12800 must print as -1.0 (0xBF800000) and 25600
  // as 2.0 (0x40000000).
  poke32(kView, u32(-12800));
  poke32(kView + 4, 0x12345678u);
  poke32(kView + 8, 25600);
  poke16(kView + 12, 0x8000);
  poke16(kView + 14, 0x4000);
  poke16(kView + 16, 0xFFFF);
  // S7, FP and f20 are callee-saved, so the values planted here must still be there after the
  // call.
  g::r(g::S7, 0x7777);
  g::r(g::FP, 0x8888);
  g::f(20, g::fs::of_bits(0x3F800000u));
  args(1, 17, kLabel, kView);
  ASSERT_TRUE(run(kViewReadout));
  const u32 x = 0x46480000u, d = 0x43360B44u;
  // The order matters: the three hexadecimal coordinates come before their three quotients, and
  // the angles follow the same pattern.
  const rows want = {
      {kPrint, 1, 17, kLabel, 0xF000},
      {kPrint, 8, 17, 0x8011C302u, 0xC000},
      {kPrintHex, 1, 18, 0xFFFFCE00u, 8, 0xC000},
      {kPrintHex, 1, 19, 0x12345678u, 8, 0xC000},
      {kPrintHex, 1, 20, 25600, 8, 0xC000},
      {kPrintFloat, 9, 18, 0xBF800000u, 7, 2, 0xC000},
      {kPrintFloat, 9, 19, per(0x12345678, x), 7, 2, 0xC000},
      {kPrintFloat, 9, 20, 0x40000000u, 7, 2, 0xC000},
      {kPrintHex, 1, 21, 0xFFFF8000u, 4, 0xC000},
      {kPrintHex, 1, 22, 0x4000, 4, 0xC000},
      {kPrintHex, 1, 23, 0xFFFFFFFFu, 4, 0xC000},
      {kPrintFloat, 9, 21, per(-32768, d), 6, 1, 0xC000},
      {kPrintFloat, 9, 22, per(0x4000, d), 6, 1, 0xC000},
      {kPrintFloat, 9, 23, per(-1, d), 6, 1, 0xC000},
  };
  EXPECT_EQ(seen(), want);
  // These two lines check the expectation itself: the unit is about 182.044 per degree, so -32768
  // is close to -180 and 0x4000 close to 90.
  EXPECT_NEAR(bits_f32(per(-32768, d)), -180.0004f, 1e-4);
  EXPECT_NEAR(bits_f32(per(0x4000, d)), 90.0002f, 1e-4);
  EXPECT_EQ(g::r(g::S7), 0x7777u);
  EXPECT_EQ(g::r(g::FP), 0x8888u);
  EXPECT_EQ(g::f(20).bits, 0x3F800000u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(RecordReadoutsTest, TheLightReadoutShowsSixRows) {
  poke16(kLight, 0x4000);
  poke16(kLight + 2, 0x2000);
  poke16(kLight + 4, 0x8000);
  poke16(kLight + 6, 0x0200);
  // The colour is written bytewise. It starts at 0x802F4826, again 2 modulo 4, where an aligned
  // word load is not possible.
  poke8(kLight + 8, 0x12);
  poke8(kLight + 9, 0x34);
  poke8(kLight + 10, 0x56);
  // The fourth byte must not appear: the last row prints 0x123456 in six digits.
  poke8(kLight + 11, 0x78);
  args(1, 17, kLabel, kLight);
  ASSERT_TRUE(run(kLightReadout));
  // The first two values are divided by 163.84, so 0x4000 gives 100.0 and 0x2000 gives 50.0. The
  // two angles use the same degree unit as the viewpoint.
  const u32 pc = 0x4323D70Au, d = 0x43360B44u;
  const rows want = {
      {kPrint, 1, 17, kLabel, 0xF000},
      {kPrint, 1, 18, 0x8011B0CCu, 0xE000},
      {kPrintHex, 5, 18, 0x4000, 4, 0xC000},
      {kPrintFloat, 10, 18, 0x42C80000u, 6, 2, 0xC000},  // 100.0
      {kPrint, 1, 19, 0x8011B0D4u, 0xE000},
      {kPrintHex, 5, 19, 0x2000, 4, 0xC000},
      {kPrintFloat, 10, 19, 0x42480000u, 6, 2, 0xC000},  // 50.0
      {kPrint, 1, 20, 0x8011B0DCu, 0xE000},
      {kPrintHex, 5, 20, 0xFFFF8000u, 4, 0xC000},
      {kPrintFloat, 9, 20, per(-32768, d), 6, 1, 0xC000},
      {kPrint, 1, 21, 0x8011B0E4u, 0xE000},
      {kPrintHex, 5, 21, 0x0200, 4, 0xC000},
      {kPrintFloat, 9, 21, per(0x200, d), 6, 1, 0xC000},
      {kPrint, 1, 22, 0x8011B0ECu, 0xE000},
      {kPrintHex, 5, 22, 0x123456, 6, 0xC000},
  };
  EXPECT_EQ(seen(), want);
  EXPECT_EQ(per(0x4000, pc), 0x42C80000u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(RecordReadoutsTest, TheBlankingWorkerFillsSevenRows) {
  args(3, 9);
  ASSERT_TRUE(run(kBlankReadout));
  rows want;
  // Seven rows from 9 run to 15. That is as many rows as the viewpoint read-out fills and one more
  // than the light read-out.
  for (u32 i = 0; i < 7; ++i) want.push_back({kPrint, 3, 9 + i, kBlankRow, 0xF000});
  EXPECT_EQ(seen(), want);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
