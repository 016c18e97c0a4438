// The palette and brightness library: colour sets into bank 127 with the
// fixed colours, single entries and colour copies, colour cycling (with its
// division by zero), the register setters, and the chip's start-up.
#include "guest/palette/palette.h"

#include <gtest/gtest.h>
#include <cstdlib>

#include "guest/testing/routine_test.h"

using namespace palette;

namespace {

// The components are 16 bits wide because a colour-word store leaves more than a byte in a plane:
// 0x00123456 puts 0x1234 in green, which a u8 would cut to 0x34.
struct rgb {
  u16 r, g, b;
  bool operator==(const rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
// gtest prints a failed comparison through this. The stream goes back to decimal at the end, so an
// index streamed after a colour is not shown in hex.
std::ostream& operator<<(std::ostream& os, const rgb& c) {
  return os << std::hex << "{" << c.r << ", " << c.g << ", " << c.b << "}" << std::dec;
}

class PaletteTest : public GuestRoutineTest {
 protected:
  rgb entry(u32 e) { return {peek16(kPlaneR + 2 * e), peek16(kPlaneG + 2 * e), peek16(kPlaneB + 2 * e)}; }
  u16 reg(u32 off) { return peek16(kK5m1 + off); }
  // A colour table with colour c = (c, c + 1, c + 2) + bias.
  void colour_table(u32 at, u8 bias, bool in_rom) {
    for (u32 c = 0; c < 256; ++c) {
      for (u32 k = 0; k < 3; ++k) {
        // The sum wraps at 8 bits: colour 0xFE with bias 0x43 starts at 0x41. The three components
        // differ by one, so swapped planes or a source address off by a byte show up.
        const u8 v = u8(c + k + bias);
        if (in_rom)
          *rom(at + 3 * c + k) = v;
        else
          poke8(at + 3 * c + k, v);
      }
    }
  }
  // The value colour_table stored for colour c. The inner u8 casts repeat its wrap; without them
  // the carry would stay in the 16-bit component.
  static rgb colour(u32 c, u8 bias) { return {u16(u8(c + bias)), u16(u8(c + 1 + bias)), u16(u8(c + 2 + bias))}; }
  // Sets all three argument registers every time, so an argument left out is 0 and not a leftover
  // from the previous call.
  bool call(u32 routine, u32 a0, u32 a1 = 0, u32 a2 = 0) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    return run(routine);
  }
};

}  // namespace

TEST_F(PaletteTest, ColourSetLoadFillsBank127AndTheFixedColours) {
  struct Case {
    u32 set;
    u32 source;
    bool in_rom;
  } cases[] = {{3, kSetInRam, false}, {0, kSetsInRom, true}, {2, kSetsInRom + 1536, true}};
  const std::pair<u32, rgb> fixed[] = {
      {0x7FF0, {0x00, 0xFF, 0x00}}, {0x7FE0, {0xFF, 0xFF, 0xFF}}, {0x7FD0, {0xFF, 0x00, 0x00}},
      {0x7FC0, {0xFF, 0xFF, 0x00}}, {0x7FB0, {0x00, 0x00, 0xFF}}, {0x7FA0, {0x00, 0x00, 0x00}},
      {0x7FE2, {0x00, 0x00, 0x00}}, {0x7FEF, {0xBB, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    // Each case has its own set-up and tear-down inside the pair gtest runs round the whole test,
    // so the fixture has to bear repeated calls.
    SetUp();
    colour_table(c.source, u8(0x40 + c.set), c.in_rom);
    // These two marks sit just outside what the load may write: its loop ends at colour 254, entry
    // 0x7FFE, and begins at 0x7F00.
    poke16(kPlaneR + 2 * 0x7FFF, 0x1111);  // the background colour
    poke16(kPlaneR + 2 * 0x7EFF, 0x2222);  // bank 126
    ASSERT_TRUE(call(0x80002B30u, c.set));
    EXPECT_EQ(peek16(kSelector), c.set);
    // The samples avoid the offsets that the fixed colours overwrite, such as 0xA0 and 0xE2. 0xFE
    // is the last colour the loop loads.
    for (u32 col : {0u, 1u, 0x11u, 0xA1u, 0xFEu}) EXPECT_EQ(entry(0x7F00 + col), colour(col, u8(0x40 + c.set))) << col;
    for (const auto& f : fixed) EXPECT_EQ(entry(f.first), f.second) << std::hex << f.first;
    EXPECT_EQ(peek16(kPlaneR + 2 * 0x7FFF), 0x1111u);
    EXPECT_EQ(peek16(kPlaneR + 2 * 0x7EFF), 0x2222u);
    TearDown();
  }
}

TEST_F(PaletteTest, ColourWordsSplitIntoThreeOverlappingStores) {
  // Bank 2, colour 5 is entry 2 * 256 + 5 = 0x205. The word is stored shifted right by 16, 8 and 0
  // bits without masking, so neighbouring components share a byte.
  ASSERT_TRUE(call(0x80002E4Cu, 2, 5, 0x00123456u));
  EXPECT_EQ(entry(0x205), (rgb{0x0012, 0x1234, 0x3456}));
  ASSERT_TRUE(call(0x80002FCCu, 0x00ABCDEFu));  // background colour
  EXPECT_EQ((rgb{reg(0x10), reg(0x12), reg(0x14)}), (rgb{0x00AB, 0xABCD, 0xCDEF}));
  EXPECT_EQ(entry(0x7FFF), (rgb{0x00AB, 0xABCD, 0xCDEF}));
  // The top byte is not masked off either: 0x7F010203 shifted right by 16 leaves 0x7F01 in the
  // first register.
  ASSERT_TRUE(call(0x80003094u, 0x7F010203u));  // brightness
  EXPECT_EQ((rgb{reg(0x00), reg(0x02), reg(0x04)}), (rgb{0x7F01, 0x0102, 0x0203}));
  ASSERT_TRUE(call(0x800030C8u, 0x12340060u));
  EXPECT_EQ(reg(0x2A), 0x0060u);
  ASSERT_TRUE(call(0x800030DCu, 0xFF, 0, 0x0D));
  EXPECT_EQ((rgb{reg(0x24), reg(0x26), reg(0x28)}), (rgb{0xFF, 0, 0x0D}));
}

TEST_F(PaletteTest, FadeModeFollowsStrengthAndFlag) {
  struct Case {
    u32 colour, strength;
    u16 reg2c, mode;
  } cases[] = {
      {0x02000000u, 0, 0x0200, 0},        // the fade routines' stop
      {0x02102030u, 128, 0x0210, 3},      // flag set
      {0x00102030u, 128, 0x0010, 1},      // flag clear
      {0x00102030u, 0x10000, 0x0010, 1},  // the register keeps 16 bits; strength is non-zero
  };
  // The cases can share one set-up because each call writes all three registers checked here.
  for (const auto& c : cases) {
    ASSERT_TRUE(call(0x80003024u, c.colour, c.strength));
    EXPECT_EQ(reg(0x2C), c.reg2c);
    EXPECT_EQ(reg(0x32), u16(c.strength));
    EXPECT_EQ(reg(0x34), c.mode) << std::hex << c.colour << " " << c.strength;
  }
}

TEST_F(PaletteTest, Register3EHoldsTwoSwitches) {
  struct Case {
    u32 a0, a1;
    // The 0x80000000 case shows that the whole word is tested: cut to 16 bits it would be 0 and
    // bit 0 would stay clear.
    u16 value;
  } cases[] = {{0, 0, 0}, {5, 0, 1}, {0, 7, 4}, {1, 1, 5}, {0x80000000u, 0xFFFFFFFFu, 5}};
  for (const auto& c : cases) {
    ASSERT_TRUE(call(0x80003220u, c.a0, c.a1));
    EXPECT_EQ(reg(0x3E), c.value) << c.a0 << " " << c.a1;
  }
}

TEST_F(PaletteTest, ColourCopiesReadTheCurrentSet) {
  // Different biases show which table a copy read: colour 9 begins with 0x19 from the RAM set and
  // 0x69 from ROM set 1.
  colour_table(kSetInRam, 0x10, false);
  colour_table(kSetsInRom + 768, 0x60, true);
  poke16(kSelector, 3);
  ASSERT_TRUE(call(0x80002E94u, 9));
  EXPECT_EQ(entry(0x7F09), colour(9, 0x10));
  poke16(kSelector, 1);
  // The first argument is the destination and the second the source, so colour 9 lands in 0x7F20.
  ASSERT_TRUE(call(0x80002F30u, 0x20, 9));
  EXPECT_EQ(entry(0x7F20), colour(9, 0x60));
  ASSERT_TRUE(call(0x80002E94u, 10));  // a set in ROM
  EXPECT_EQ(entry(0x7F0A), colour(10, 0x60));
  // The selector is signed: 0xFFFF is set -1, 768 bytes below set 0.
  colour_table(kSetsInRom - 768, 0x70, true);
  // Sign extension makes the offset 768 * -1, which wraps in 32 bits to kSetsInRom - 768. Read
  // unsigned, the selector would give set 65535.
  poke16(kSelector, 0xFFFF);
  ASSERT_TRUE(call(0x80002F30u, 0x21, 9));
  EXPECT_EQ(entry(0x7F21), colour(9, 0x70));
}

TEST_F(PaletteTest, ColourCyclingRotatesTheRange) {
  struct Case {
    u32 first, last, rotation;
    // Pairs of entry and the colour expected there. The start is first + rotation % count: for 16
    // to 19 rotated by 6, 6 % 4 = 2, so colour 16 goes to 0x7F12, 17 to 0x7F13, and 18 wraps to
    // 0x7F10.
    std::vector<std::pair<u32, u32>> entry_colour;
  } cases[] = {
      {16, 19, 1, {{0x7F11, 16}, {0x7F12, 17}, {0x7F13, 18}, {0x7F10, 19}}},
      {16, 19, 4, {{0x7F10, 16}, {0x7F11, 17}, {0x7F12, 18}, {0x7F13, 19}}},
      {16, 19, 0, {{0x7F10, 16}, {0x7F13, 19}}},
      {16, 19, 6, {{0x7F12, 16}, {0x7F11, 19}}},
      {30, 30, 7, {{0x7F1E, 30}}},
  };
  for (const auto& c : cases) {
    SetUp();
    colour_table(kSetInRam, 0x10, false);
    poke16(kSelector, 3);
    ASSERT_TRUE(call(0x80003108u, c.first, c.last, c.rotation));
    for (const auto& ec : c.entry_colour)
      EXPECT_EQ(entry(ec.first), colour(ec.second, 0x10)) << c.rotation << " " << std::hex << ec.first;
    TearDown();
  }
}

TEST_F(PaletteTest, ColourCyclingOfAnEmptyRangeDividesByZeroAndCopiesNothing) {
  colour_table(kSetInRam, 0x10, false);
  poke16(kSelector, 3);
  // 512 bytes cover the 256 red entries of bank 127. Watching red is enough, since a copy writes
  // all three planes together.
  fill(kPlaneR + 2 * 0x7F00, 512, 0xEE);
  expect_reports(1, 2);  // the division's two reports and the program's break 7
  testing::internal::CaptureStderr();
  // The count is 19 - 20 + 1 = 0, the one empty range that makes the divisor zero. The routine
  // carries on after the break and returns at its first > last test.
  ASSERT_TRUE(call(0x80003108u, 20, 19, 3));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("unsigned divide by zero"), std::string::npos) << log;
  EXPECT_NE(log.find("-> 0x00001C00: trap instruction"), std::string::npos) << log;
  for (u32 e = 0x7F00; e < 0x8000; ++e) ASSERT_EQ(peek16(kPlaneR + 2 * e), 0xEEEEu) << e;
}

using PaletteDeathTest = PaletteTest;

// The loop's comparison is signed: a negative last colour ends it at once. The
// run is bounded by the instruction limit, so that a loop read unsigned (four
// billion passes) ends the run at the limit (exit 0) instead of coming back
// (exit 3 when nothing was copied, 4 otherwise).
TEST_F(PaletteDeathTest, ColourCyclingWithTheLastFurtherBelowTheFirstCopiesNothing) {
  // With 17 the count is -2, so nothing divides by zero. Only 0xFFFFFFFB, which is -5, tells the
  // signed comparison from an unsigned one, as 17 is below 20 either way.
  for (u32 last : {17u, 0xFFFFFFFBu}) {
    SCOPED_TRACE(s32(last));
    // The statement runs in a child process, so its pokes and the lowered limit do not reach the
    // next pass, and it must report through its exit code.
    EXPECT_EXIT(
        {
          colour_table(kSetInRam, 0x10, false);
          poke16(kSelector, 3);
          fill(kPlaneR + 2 * 0x7F00, 512, 0xEE);
          short_slices();
          ins_limit = 100000;
          bool ok = call(0x80003108u, 20, last, 3);
          for (u32 e = 0x7F00; e < 0x8000; ++e) ok = ok && peek16(kPlaneR + 2 * e) == 0xEEEEu;
          std::exit(ok ? 3 : 4);
        },
        testing::ExitedWithCode(3), "");
  }
}

TEST_F(PaletteTest, StartUpInitialisesRegistersGammaAndTheWholePalette) {
  for (u32 i = 0; i < 36; ++i) poke16(kRegImage + 2 * i, u16(0x100 + i));
  for (u32 k = 0; k < 256; ++k) poke8(kGammaImage + k, u8(255 - k));
  // k * 7 repeats every 256 bytes, so k >> 15 adds the plane number: entry 0 reads 0, 1 and 2 in
  // the three planes.
  for (u32 k = 0; k < 3 * kPlaneEntries; ++k) *rom(kDataRomBank0 + k) = u8(k * 7 + (k >> 15));
  colour_table(kSetsInRom, 0x30, true);
  stub(0x800266E0u);
  ASSERT_TRUE(run(0x80002CE8u));

  for (u32 i = 0; i < 36; ++i) {
    // Index 29 is left out: its image value 0x11D is overwritten later in the start-up.
    if (2 * i != 0x3A) {
      ASSERT_EQ(reg(2 * i), 0x100 + i) << i;
    }
  }
  EXPECT_EQ(reg(0x3A), 1u);  // written after the image
  for (u32 k : {0u, 1u, 128u, 255u}) {
    EXPECT_EQ(peek16(kGammaR + 2 * k), 255 - k);
    EXPECT_EQ(peek16(kGammaG + 2 * k), 255 - k);
    EXPECT_EQ(peek16(kGammaB + 2 * k), 255 - k);
  }
  // The planes lie end to end, so k runs on from red into green at 0x8000 and blue at 0x10000.
  // 0x7CFF and 0x17CFF are the last entries before bank 125, where later steps overwrite the ROM
  // data.
  for (u32 k : {0u, 0x1234u, 0x7CFFu, 0x8000u, 0x10000u, 0x17CFFu})
    EXPECT_EQ(peek16(kPlaneR + 2 * k), u8(k * 7 + (k >> 15))) << k;
  for (u32 e : {0x7D00u, 0x7D80u, 0x7DFFu}) EXPECT_EQ(entry(e), (rgb{0x0A, 0x0F, 0x19}));
  for (u32 e : {0x7E00u, 0x7EFFu}) EXPECT_EQ(entry(e), (rgb{0xFF, 0xFF, 0xFF}));
  // Holds only if the set is loaded after the ROM palette, which covers bank 127 as well.
  EXPECT_EQ(entry(0x7F05), colour(5, 0x30));          // colour set 0
  EXPECT_EQ(entry(0x7FB0), (rgb{0x00, 0x00, 0xFF}));  // with the fixed colours
  EXPECT_EQ(peek16(kSelector), 0u);
  // Only the stubbed routine is listed; the colour-set loader ran for real, as the entries above
  // show.
  EXPECT_EQ(called_addrs(), std::vector<u32>{0x800266E0u});
}
