// K5M1 set-up: registers 0-35, the shared gamma table in all three tables,
// the palette straight through the planes from the data ROM with the high
// entries from the program's colour table, the switchable register last; and
// the small writers and the toggle with its state text.
#include <gtest/gtest.h>

#include "guest/system_drivers/tests/drivers_test.h"

using namespace system_drivers;

namespace {

// The tests write each source table with values that depend on the index, run a guest routine, and
// compare what landed in the registers and planes with the same formula. A value in the wrong
// place therefore shows up as a mismatch. The two byte patterns exist only for this: nothing in
// the guest code depends on them.
class K5m1SetupTest : public DriversTest {
 protected:
  // The shift term keeps the three planes' sources apart. 13 * 0x8000 has a zero low byte, so
  // without it, offsets 0x8000 apart would give equal bytes; with it, offsets 0, 0x8000 and
  // 0x10000 give 0x00, 0x40 and 0x80.
  static u8 rom_byte(u32 k) { return u8((k * 13) ^ (k >> 9)); }
  // The pattern repeats after 251 bytes, not 256, so a source index that is off by 256 gives a
  // different value.
  static u8 colour_byte(u32 i) { return u8(0xFF - i % 251); }
  // Reads the whole halfword, so comparing it with a byte also proves that the upper eight bits
  // are zero.
  u16 entry(u32 plane, u32 e) { return peek16(plane + 2 * e); }
};

}  // namespace

TEST_F(K5m1SetupTest, SetUpFillsRegistersGammaAndPaletteFromTheirTables) {
  for (u32 r = 0; r < kK5m1Regs; ++r) poke16(kK5m1RegTable + 2 * r, u16(0x0100 + r));
  // Register 36 lies just past the loaded range and acts as a guard.
  poke16(k5m1_reg(36), 0xBEEF);
  // The values run downwards, from 0x80FF at entry 0 to 0x8000 at entry 255, so a ramp made from
  // the index would not pass.
  for (u32 i = 0; i < 256; ++i) poke16(kGammaTable + 2 * i, u16(0x8000 | (255 - i)));
  for (u32 k = 0; k < kPaletteRomBytes; ++k) *rom(kDataRomBank0 + k) = rom_byte(k);
  for (u32 i = 0; i < 768; ++i) poke8(kHighColours + i, colour_byte(i));
  // The table gives register 29 the value 0x011D, so reading back 1 shows that the flag's write
  // came after the table's.
  poke16(kK5m1Flag, 1);

  ASSERT_TRUE(run(kK5m1Setup));

  for (u32 r = 0; r < kK5m1Regs; ++r) {
    // Register 29 (+0x3A) is written again last, from the flag word.
    EXPECT_EQ(peek16(k5m1_reg(r)), r == 29 ? 1u : 0x0100 + r) << r;
  }
  EXPECT_EQ(peek16(k5m1_reg(36)), 0xBEEFu);
  for (u32 i = 0; i < 256; ++i) {
    for (u32 table : {kGammaR, kGammaG, kGammaB}) {
      ASSERT_EQ(peek16(table + 2 * i), 0x8000 | (255 - i)) << i;
    }
  }
  const u32 planes[] = {kPlaneR, kPlaneG, kPlaneB};
  for (u32 p = 0; p < 3; ++p) {
    // Each plane's bytes start 0x8000 after the previous plane's, though only the first 0x7F00 of
    // them are used.
    for (u32 e = 0; e < 0x7F00; ++e) ASSERT_EQ(entry(planes[p], e), rom_byte(0x8000 * p + e)) << p << " " << e;
    // The colour table is interleaved, three bytes a colour: entry 0x7F01 of the third plane comes
    // from byte 3 * 1 + 2 = 5.
    for (u32 i = 0; i < 256; ++i) ASSERT_EQ(entry(planes[p], 0x7F00 + i), colour_byte(3 * i + p)) << p << " " << i;
  }
  EXPECT_EQ(entry(kPlaneB, 0x7EFF), rom_byte(65536 + 0x7EFF));
  EXPECT_EQ(entry(kPlaneR, 0x7F00), colour_byte(0));
  EXPECT_EQ(entry(kPlaneB, 0x7F00), colour_byte(2));
  EXPECT_EQ(entry(kPlaneB, 0x7FFF), colour_byte(767));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(K5m1SetupTest, SetUpStepsRunInTheirOrder) {
  const std::vector<u32> steps{kK5m1LoadRegs,    kK5m1Nothing,  kK5m1LoadGamma,
                               kK5m1LoadPalette, kK5m1LoadHigh, kK5m1SwitchLoad};
  // With the steps stubbed, only the calls themselves are recorded; comparing the whole list also
  // catches an extra or a repeated step.
  for (u32 s : steps) stub(s);
  ASSERT_TRUE(run(kK5m1Setup));
  EXPECT_EQ(called_addrs(), steps);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(K5m1SetupTest, TheSmallWritersSetTheirRegistersAndTheFlagWord) {
  struct Case {
    u32 routine;
    u16 flag_before;
    std::vector<std::pair<u32, u16>> after;  // address, halfword
  } cases[] = {
      {kK5m1SetColour, 0, {{kBackgroundRed, 0x11}, {kBackgroundRed + 2, 0x22}, {kBackgroundRed + 4, 0x33}}},
      {kK5m1LayersOn, 0, {{kK5m1LayerReg, 7}}},
      {kK5m1LayersOff, 0, {{kK5m1LayerReg, 0}}},
      {kK5m1SwitchOn, 0, {{kK5m1Flag, 1}, {kK5m1Switch, 1}}},
      {kK5m1SwitchOff, 1, {{kK5m1Flag, 0}, {kK5m1Switch, 0}}},
      {kK5m1SwitchLoad, 1, {{kK5m1Flag, 1}, {kK5m1Switch, 1}}},
      {kK5m1Nothing, 1, {{kK5m1Flag, 1}}},
  };
  for (const auto& c : cases) {
    // Each case starts from fresh state, so the fixture's set-up and tear-down are called by hand
    // inside the loop.
    SetUp();
    for (u32 r = 0; r < 64; ++r) poke16(k5m1_reg(r), 0xAAAA);
    poke16(kK5m1Flag, c.flag_before);
    g::r(g::A0, 0x11);
    g::r(g::A1, 0x22);
    g::r(g::A2, 0x33);
    ASSERT_TRUE(run(c.routine));
    int written = 0;
    for (auto [addr, v] : c.after) {
      EXPECT_EQ(peek16(addr), v) << std::hex << c.routine << " " << addr;
      // The flag word is in memory, not among the registers, so it is left out of the count that
      // must match the changed registers.
      written += addr != kK5m1Flag;
    }
    int changed = 0;
    for (u32 r = 0; r < 64; ++r) changed += peek16(k5m1_reg(r)) != 0xAAAA;
    EXPECT_EQ(changed, written) << std::hex << c.routine;
    TearDown();
  }
}

TEST_F(K5m1SetupTest, TheToggleFlipsTheFlagAndPrintsItsStateText) {
  stub(kPrintString);
  poke16(kK5m1Flag, 0);
  // The flag carries over between the passes: 0 becomes 1, then 1 becomes 0.
  for (u32 expect : {1u, 0u}) {
    g::r(g::A0, 12);
    g::r(g::A1, 20);
    g::r(g::A2, 0x4000);
    ASSERT_TRUE(run(kK5m1Toggle));
    EXPECT_EQ(g::r(g::V0), expect);
    EXPECT_EQ(peek16(kK5m1Flag), expect);
    EXPECT_EQ(peek16(kK5m1Switch), expect);
    const auto& c = calls().back();
    EXPECT_EQ(c.addr, kPrintString);
    EXPECT_EQ((std::vector<u32>{c.a[0], c.a[1], c.a[2], c.a[3]}),
              (std::vector<u32>{12, 20, 0x4000, expect ? kFlagText1 : kFlagText0}));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  EXPECT_EQ(calls().size(), 2u);
}
