// The palette test pages' loads: patterns A and B written only when the
// other (or none) is loaded, the bank fill, the ramps of bank 127, the
// character set copy and the depth-cue table upload.
#include <gtest/gtest.h>

#include "guest/hardware_test_pages/tests/hardware_test.h"

using namespace hardware_test_pages;

namespace {

struct rgb {
  u16 r, g, b;
  bool operator==(const rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& os, const rgb& c) {
  return os << std::hex << "(" << c.r << ", " << c.g << ", " << c.b << ")" << std::dec;
}

class PalettePatternsTest : public HardwareTest {
 protected:
  void SetUp() override {
    HardwareTest::SetUp();
    for (u32 k = 0; k < 16; ++k) poke_halves(kLowColours + 6 * k, {u16(0x100 + k), u16(0x200 + k), u16(0x300 + k)});
    poke_halves(kBankColours, {0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x31, 0x32, 0x33});
    // 0x110 falls to 256 at its second entry, the first value out of range;
    // 0x10F to 255, the last in range.
    poke_halves(kRampStarts, {0x45, 0, 0xFF, 0x10, 0x110, 0x30, 0x1FF, 0x10F, 0x0F});
    // Canaries over the whole palette.
    for (u32 n = 0; n < 0x8000; ++n) put(n, {0xDEAD, 0xDEAD, 0xDEAD});
  }
  static rgb at(u32 n) { return {g::rd16(kPlaneR + 2 * n), g::rd16(kPlaneG + 2 * n), g::rd16(kPlaneB + 2 * n)}; }
  static void put(u32 n, rgb c) {
    g::wr16(kPlaneR + 2 * n, c.r);
    g::wr16(kPlaneG + 2 * n, c.g);
    g::wr16(kPlaneB + 2 * n, c.b);
  }
  static bool bank_is(u32 bank, rgb c) {
    for (u32 i = 0; i < 256; ++i)
      if (!(at(256 * bank + i) == c)) return false;
    return true;
  }
  // Ramps of bank 127 from the three start triples above.
  static void expect_ramps() {
    const rgb starts[3] = {{0x45, 0, 0xFF}, {0x10, 0x110, 0x30}, {0x1FF, 0x10F, 0x0F}};
    auto fall = [](u16 c, u32 e) {
      for (u32 k = 0; k < e; ++k) c = u16(c - 16) >= 256 ? 0 : u16(c - 16);
      return c;
    };
    for (u32 r = 0; r < 16; ++r)
      for (u32 e = 0; e < 16; ++e) {
        const rgb s = starts[r % 3];
        EXPECT_EQ(at(0x7F00 + 16 * r + e), (rgb{fall(s.r, e), fall(s.g, e), fall(s.b, e)})) << r << " " << e;
      }
  }
};

}  // namespace

TEST_F(PalettePatternsTest, PatternALoadsUnlessItIsLoaded) {
  stub(kBankFill);  // the fill routine's own effect is tested alone
  poke32(kPatternState, 0);
  ASSERT_TRUE(run(kPatternA));
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(at(0), (rgb{0xDEAD, 0xDEAD, 0xDEAD}));

  for (s32 state : {-1, 1, 2}) {
    SetUp();
    stub(kBankFill);
    poke32(kPatternState, u32(state));
    ASSERT_TRUE(run(kPatternA));
    EXPECT_EQ(peek32(kPatternState), 0u);
    for (u32 k = 0; k < 16; ++k) EXPECT_EQ(at(k), (rgb{u16(0x100 + k), u16(0x200 + k), u16(0x300 + k)}));
    EXPECT_EQ(at(16), (rgb{16, 16, 16}));
    EXPECT_EQ(at(255), (rgb{255, 255, 255}));
    EXPECT_EQ(at(256 + 0x07), (rgb{0xE0, 0, 0}));
    EXPECT_EQ(at(256 + 0x38), (rgb{0, 0xE0, 0}));
    EXPECT_EQ(at(256 + 0xFF), (rgb{0xE0, 0xE0, 0xC0}));
    EXPECT_EQ(at(256 + 0x40), (rgb{0, 0, 0x40}));
    // Bank 6: groups of 16, four entries a level.
    for (u32 grp : {0u, 15u}) {
      const u32 n = 0x600 + 16 * grp;
      EXPECT_EQ(at(n + 0), (rgb{0x3F, 0, 0}));
      EXPECT_EQ(at(n + 5), (rgb{0, 0x6F, 0}));
      EXPECT_EQ(at(n + 10), (rgb{0, 0, 0x9F}));
      EXPECT_EQ(at(n + 15), (rgb{0xCF, 0xCF, 0xCF}));
    }
    // Bank 7: 16 entries of each kind a level.
    EXPECT_EQ(at(0x700 + 15), (rgb{0x3F, 0, 0}));
    EXPECT_EQ(at(0x700 + 16), (rgb{0, 0x3F, 0}));
    EXPECT_EQ(at(0x700 + 64 + 47), (rgb{0, 0, 0x6F}));
    EXPECT_EQ(at(0x700 + 255), (rgb{0xCF, 0xCF, 0xCF}));
    // Banks 2-5, then 8-126 from the table's three colours in turn.
    const auto fills = calls_of(kBankFill);
    ASSERT_EQ(fills.size(), 4u + 119u);
    const u32 first[4][4] = {{2, 255, 255, 255}, {3, 255, 0, 0}, {4, 0, 255, 0}, {5, 0, 0, 255}};
    for (u32 k = 0; k < 4; ++k)
      EXPECT_EQ((std::vector<u32>(fills[k].a, fills[k].a + 4)), (std::vector<u32>(first[k], first[k] + 4)));
    for (u32 b = 8; b <= 126; ++b) {
      const auto& f = fills[4 + b - 8];
      const u32 t = (b - 8) % 3;
      EXPECT_EQ((std::vector<u32>(f.a, f.a + 4)),
                (std::vector<u32>{b, 0x11 + 0x10 * t, 0x12 + 0x10 * t, 0x13 + 0x10 * t}));
    }
    expect_ramps();
    TearDown();
  }
}

TEST_F(PalettePatternsTest, PatternBLoadsUnlessItIsLoaded) {
  poke32(kPatternState, 1);
  ASSERT_TRUE(run(kPatternB));
  EXPECT_EQ(at(0), (rgb{0xDEAD, 0xDEAD, 0xDEAD}));

  for (s32 state : {0, -1}) {
    SetUp();
    poke32(kPatternState, u32(state));
    ASSERT_TRUE(run(kPatternB));  // with the real bank fill
    EXPECT_EQ(peek32(kPatternState), 1u);
    for (u32 b = 0; b < 16; ++b) EXPECT_TRUE(bank_is(b, {0, 0, 0})) << b;
    EXPECT_TRUE(bank_is(126, {255, 255, 255}));
    EXPECT_TRUE(bank_is(122, {255, 0, 0}));
    EXPECT_TRUE(bank_is(118, {0, 255, 0}));
    EXPECT_TRUE(bank_is(114, {0, 0, 255}));
    for (u32 b : {125u, 124u, 123u, 121u, 120u, 119u, 18u, 17u, 16u}) {
      const u32 m = (126 - b) % 3;
      EXPECT_TRUE(bank_is(b, {u16(m == 0 ? 255 : 0), u16(m == 1 ? 255 : 0), u16(m == 2 ? 255 : 0)})) << b;
    }
    expect_ramps();
    TearDown();
  }
}

// A ramp entry costs one more for each component that its step sets to 0.
// Starts of 0 set all three to 0 after every one of the 256 entries (768);
// starts of 0xFF only after the 16th entry of each ramp (3 x 16 = 48).
TEST_F(PalettePatternsTest, ARampEntryCostsOneMoreForEachComponentSetToZero) {
  auto cost = [this](u16 start) {
    SetUp();
    stub(kBankFill);
    poke32(kPatternState, 1);
    for (u32 k = 0; k < 9; ++k) poke16(kRampStarts + 2 * k, start);
    const s32 used = spent(kPatternA);
    TearDown();
    return used;
  };
  EXPECT_EQ(cost(0) - cost(0xFF), 768 - 48);
}

TEST_F(PalettePatternsTest, TheBankFillWritesOneBankWithTheLowSevenBitsOfItsNumber) {
  struct Case {
    u32 a0, bank;
  } cases[] = {{2, 2}, {130, 2}, {127, 127}, {0xFFFFFF80u, 0}};
  for (const auto& c : cases) {
    SetUp();
    g::r(g::A0, c.a0);
    g::r(g::A1, 0x10012);
    g::r(g::A2, 0x34);
    g::r(g::A3, 0x56);
    EXPECT_EQ(spent(kBankFill), cost(9 + 256 * 9 + 2, 0));
    EXPECT_TRUE(bank_is(c.bank, {0x0012, 0x34, 0x56})) << c.a0;
    if (c.bank > 0) {
      EXPECT_EQ(at(256 * c.bank - 1), (rgb{0xDEAD, 0xDEAD, 0xDEAD}));
    }
    if (c.bank < 127) {
      EXPECT_EQ(at(256 * c.bank + 256), (rgb{0xDEAD, 0xDEAD, 0xDEAD}));
    }
    TearDown();
  }
}

TEST_F(PalettePatternsTest, TheCharacterSetCopyAndTheDepthCueUpload) {
  for (u32 k = 0; k < kCharsetHalfwords; ++k) poke16(kCharset + 2 * k, u16(k * 7 + 1));
  g::wr16(kGlyphRam + 2 * kCharsetHalfwords, 0xC0DE);
  EXPECT_EQ(spent(kCharsetCopy), cost(6 + 7 * s32(kCharsetHalfwords), 0));
  for (u32 k : {0u, 1u, 3000u, kCharsetHalfwords - 1}) EXPECT_EQ(g::rd16(kGlyphRam + 2 * k), u16(k * 7 + 1));
  EXPECT_EQ(g::rd16(kGlyphRam + 2 * kCharsetHalfwords), 0xC0DEu);

  stub(kDepthCueLoad);
  EXPECT_EQ(spent(kPczLoad), cost(10, 1));
  ASSERT_EQ(count(kDepthCueLoad), 1);
  EXPECT_EQ(calls_of(kDepthCueLoad)[0].a[0], kPczTable);
}
