// The palette test pages' quad drawings, run with the real quad packing and
// corner lists: the quads each page sends (banks, colour modes, texture
// bases, sort words, corners and their shifts), the templates left as they
// are, and the instruction counts of the drawings.
#include <gtest/gtest.h>

#include "guest/hardware_test_pages/tests/hardware_test.h"

using namespace hardware_test_pages;

namespace {

// A quad entry read back into the record fields that it carries.
struct quad {
  u32 sort, bank, mode, tex, w3_high;
  u16 x[4], y[4], shade[4], exp[4];
};
// Undoes the packing of an entry's halfwords. The sort word is split into 12 low bits in q[0] and
// the bits above them in q[1], so 0x0DEF and 0x0ABC give 0xABCDEF. A q[2] of 0x9259 gives bank
// 0x12, mode 5 and texture base 9; the 0x7F mask drops its top bit, which is no part of the bank.
quad decode(const quad_entry& q) {
  quad d{};
  d.sort = u32(q[0]) | (u32(q[1]) << 12);
  d.bank = (q[2] >> 8) & 0x7F;
  d.mode = (q[2] >> 4) & 0xF;
  d.tex = q[2] & 0xF;
  d.w3_high = q[3] >> 2;
  for (u32 c = 0; c < 4; ++c) {
    // Corner c takes six halfwords from index 4 + 6c, with x and y third and fourth. The fifth
    // holds the shade in its high byte and the depth exponent in its low six bits.
    d.x[c] = q[6 + 6 * c];
    d.y[c] = q[7 + 6 * c];
    d.shade[c] = q[8 + 6 * c] >> 8;
    d.exp[c] = q[8 + 6 * c] & 0x3F;
  }
  return d;
}

constexpr u32 kTemplate0 = 0x802BE4F8u, kTemplate1 = 0x802BE6C0u, kTemplate3 = 0x802BE7ECu;
constexpr u32 kTemplate10 = 0x802BECA4u, kTemplate11 = 0x802BED40u;

class PalettePageQuadsTest : public HardwareTest {
 protected:
  void SetUp() override {
    HardwareTest::SetUp();
    sink_quads();
    // The seed is the low address byte, which differs between the five templates, so a sort word
    // tells which of them was drawn.
    for (u32 t : {kTemplate0, kTemplate1, kTemplate3, kTemplate10, kTemplate11}) make_record(t, t & 0xFF);
  }
  // A record with distinct fields; `seed` makes records tell apart.
  void make_record(u32 at, u32 seed) {
    poke32(at + Q_SORT, 0x00120000u | seed);
    // In order: bank, w3_high, w3_low, flag, mode, texture base. Bank 0x33 and mode 0x0A are the
    // values later expected where a page leaves its template's fields alone.
    poke_halves(at + Q_BANK, {0x33, 0x0444, 1, 1, 0x0A, 3});
    for (u32 c = 0; c < 4; ++c)
      poke_halves(at + corner(c, 0), {u16(0x100 + c), u16(0x200 + c), u16(0x1000 + 0x10 * c), u16(0x2000 + 0x10 * c),
                                      u16(0x300 + c), u16(0x04 + c), u16(0x50 + c)});
  }
  // A corner list item: x = base + 0x10 c, y = base + 0x10 c + 1.
  void corner_item(u32 at, u16 base) {
    // An item is 16 bytes, an x and y halfword for each of four corners. With base 0x4000, corner
    // 3 is (0x4030, 0x4031); the odd y shows up a swap of the two.
    for (u16 c = 0; c < 4; ++c) poke_halves(at + 4 * c, {u16(base + 0x10 * c), u16(base + 0x10 * c + 1)});
  }
  std::vector<quad> drawn() const {
    std::vector<quad> v;
    for (const auto& q : quads) v.push_back(decode(q));
    return v;
  }
  std::vector<u8> bytes(u32 at) {
    std::vector<u8> v(kQuadSize);
    for (u32 k = 0; k < kQuadSize; ++k) v[k] = peek8(at + k);
    return v;
  }
};

}  // namespace

TEST_F(PalettePageQuadsTest, PageZeroSwitchesToBankFiveAtItsThirdQuad) {
  // Counts on both sides of the change: an empty list, two quads that stay in the first setting,
  // then three and five that go past it.
  for (u16 n : {0, 2, 3, 5}) {
    SetUp();
    const auto tmpl = bytes(kTemplate0);
    // The list starts with a halfword count, and its 16-byte items follow directly, so item i lies
    // at count address + 2 + 16i.
    poke16(0x802BE64Cu, n);
    for (u16 i = 0; i < n; ++i) corner_item(0x802BE64Eu + 16 * i, u16(0x4000 + 0x100 * i));
    ASSERT_TRUE(run(0x80117AB0u));
    const auto q = drawn();
    ASSERT_EQ(q.size(), n);
    for (u16 i = 0; i < n; ++i) {
      // The template holds bank 0x33 and mode 0x0A, so these values can come from the routine
      // alone. Texture base 3 and shade 0x51 below are the template's own and must survive.
      EXPECT_EQ(q[i].bank, i < 2 ? 2u : 5u) << i;
      EXPECT_EQ(q[i].mode, i < 2 ? 0u : 1u) << i;
      EXPECT_EQ(q[i].x[3], 0x4000u + 0x100 * i + 0x30);
      EXPECT_EQ(q[i].y[2], 0x4000u + 0x100 * i + 0x21);
      EXPECT_EQ(q[i].tex, 3u);
      EXPECT_EQ(q[i].shade[1], 0x51u);
    }
    // The bank, mode and corners of each quad must not be written back into the template, or a
    // later frame would start from changed fields.
    EXPECT_EQ(bytes(kTemplate0), tmpl);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PalettePageQuadsTest, PagesOneAndTwoDrawThirtyTwoQuadsSteppingRight) {
  // Corner 2 starts 16 below the 16-bit limit, so quad 1 already wraps: 0xFFF0 + 16 gives 0.
  poke16(kTemplate1 + corner(2, C_X), 0xFFF0);
  ASSERT_TRUE(run(0x80117C24u));
  const auto q = drawn();
  ASSERT_EQ(q.size(), 32u);
  for (u32 k = 0; k < 32; ++k) {
    EXPECT_EQ(q[k].w3_high, 256 * k);
    // Read from the raw entry because decode() shifts these two bits out. The template's w3_low is
    // 1, so a routine that left it alone would fail here.
    EXPECT_EQ(quads[k][3] & 3, 0);  // w3_low cleared
    EXPECT_EQ(q[k].x[0], 0x1000 + 16 * k);
    EXPECT_EQ(q[k].x[2], u16(0xFFF0 + 16 * k));  // 16-bit wrap
    EXPECT_EQ(q[k].y[1], 0x2010u);
    EXPECT_EQ(q[k].mode, 0x0Au);
  }
}

TEST_F(PalettePageQuadsTest, SingleQuadPagesDrawTheirTemplateChanged) {
  poke_halves(0x802BE904u, {1, 2, 3, 4, 5, 6, 7, 8});
  struct Case {
    u32 routine;
    u32 mode;
    u16 x0, y0, x3, y3;
  } cases[] = {
      {0x80117DE8u, 1, 0x1000, 0x2000, 0x1030, 0x2030},  // page 3: colour mode 1
      {0x80117EC0u, 0x0A, 1, 2, 7, 8},                   // page 4: corners from the data
      {0x80118630u, 0x0A, u16(0x1000 - 288), u16(0x2000 - 320), u16(0x1030 - 288), u16(0x2030 - 320)},  // page 11
  };
  // Page 11 moves its corners by (-288, -320): x 0x1000 becomes 0x0EE0 and y 0x2000 becomes
  // 0x1EC0. Page 3 keeps the template's corners and page 4 keeps its mode.
  for (const auto& c : cases) {
    SetUp();
    poke_halves(0x802BE904u, {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(run(c.routine));
    const auto q = drawn();
    ASSERT_EQ(q.size(), 1u) << std::hex << c.routine;
    EXPECT_EQ(q[0].mode, c.mode);
    EXPECT_EQ(q[0].x[0], c.x0);
    EXPECT_EQ(q[0].y[0], c.y0);
    EXPECT_EQ(q[0].x[3], c.x3);
    EXPECT_EQ(q[0].y[3], c.y3);
    EXPECT_EQ(q[0].bank, 0x33u);
    TearDown();
  }
}

TEST_F(PalettePageQuadsTest, PageFiveTakesShadesExponentsAndBankFromEachItem) {
  // A count halfword, then items of 34 bytes: 16 of corners, four shades, four exponents and one
  // bank halfword.
  constexpr u32 kList = 0x802BE924u;
  poke16(kList, 2);
  for (u16 i = 0; i < 2; ++i) {
    const u32 it = kList + 2 + 34 * i;
    corner_item(it, u16(0x6000 + 0x100 * i));
    // The last shade and exponent are wider than their packed fields on purpose. Shade 0x1F0 must
    // come out as 0xF0 and exponent 0x7F as 0x3F, without spilling into each other.
    poke_halves(it + 16, {u16(0x10 + i), u16(0x20 + i), u16(0x30 + i), u16(0x1F0 + i),  // shades
                          u16(0x01 + i), u16(0x02 + i), u16(0x03 + i), u16(0x7F - i),   // exponents
                          u16(0x40 + 3 * i)});                                          // bank
  }
  ASSERT_TRUE(run(0x80117F84u));
  const auto q = drawn();
  ASSERT_EQ(q.size(), 2u);
  for (u16 i = 0; i < 2; ++i) {
    EXPECT_EQ(q[i].x[1], 0x6000u + 0x100 * i + 0x10);
    EXPECT_EQ((std::vector<u16>(q[i].shade, q[i].shade + 4)),
              (std::vector<u16>{u16(0x10 + i), u16(0x20 + i), u16(0x30 + i), u16((0x1F0 + i) & 0xFF)}));
    EXPECT_EQ((std::vector<u16>(q[i].exp, q[i].exp + 4)),
              (std::vector<u16>{u16(0x01 + i), u16(0x02 + i), u16(0x03 + i), u16((0x7F - i) & 0x3F)}));
    EXPECT_EQ(q[i].bank, 0x40u + 3 * i);
  }
}

TEST_F(PalettePageQuadsTest, PageSixCountsColourModesOnPastSixteen) {
  constexpr u32 kList = 0x802BEAC8u;
  // Two items more than the 4-bit mode field can tell apart, so items 16 and 17 must show modes 0
  // and 1 again, with the list still walked to its end.
  poke16(kList, 18);
  for (u16 i = 0; i < 18; ++i) corner_item(kList + 2 + 16 * i, u16(0x100 * i));
  ASSERT_TRUE(run(0x80118110u));
  const auto q = drawn();
  ASSERT_EQ(q.size(), 18u);
  for (u32 i = 0; i < 18; ++i) {
    EXPECT_EQ(q[i].mode, i & 0xF) << i;
    EXPECT_EQ(q[i].x[0], 0x100 * i);
  }
}

TEST_F(PalettePageQuadsTest, PageEightDrawsTwoSeriesFromTheirOwnCorners) {
  corner_item(0x802BEBD4u, 0x0100);
  corner_item(0x802BEBE4u, 0x0800);
  // A mode that neither series sets itself: the 25 quads of the first must carry it over from the
  // template, while the last four alternate between 0 and 1.
  poke16(kTemplate0 + Q_MODE, 6);
  ASSERT_TRUE(run(0x8011828Cu));
  const auto q = drawn();
  ASSERT_EQ(q.size(), 29u);
  for (u32 k = 0; k < 25; ++k) {
    EXPECT_EQ(q[k].bank, 126 - 2 * k) << k;
    // The sort word starts with all 24 bits set and loses one low bit a quad: 0xFFFFFF, 0xFFFFFE,
    // 0xFFFFFC, and so on. After 24 shifts nothing is left, hence the 0 of the last quad.
    EXPECT_EQ(q[k].sort, (0x00FFFFFFu << k) & 0x00FFFFFFu) << k;
    EXPECT_EQ(q[k].x[2], 0x0120 + 16 * k) << k;
    EXPECT_EQ(q[k].mode, 6u);
  }
  EXPECT_EQ(q[24].sort, 0u);
  for (u32 k = 0; k < 4; ++k) {
    // The second series follows the 25 quads of the first in the same capture. Its banks run 126,
    // 122, 118, 114 and its x steps by 32 instead of 16.
    const quad& s = q[25 + k];
    EXPECT_EQ(s.bank, 126 - 4 * k) << k;
    EXPECT_EQ(s.mode, k & 1) << k;
    EXPECT_EQ(s.sort, 0u);
    EXPECT_EQ(s.x[0], 0x0800 + 32 * k) << k;
    EXPECT_EQ(s.y[3], 0x0831u);
  }
}

TEST_F(PalettePageQuadsTest, PageTenStepsTheTextureBaseFourQuadsAnEntry) {
  constexpr u32 kList = 0x802BECECu;
  // Five entries make 20 quads, enough for the texture base to pass 15 and start again at 0 with
  // the fifth entry.
  for (u16 n : {0, 5}) {
    SetUp();
    poke16(kList, n);
    for (u16 r = 0; r < n; ++r) corner_item(kList + 2 + 16 * r, u16(0x200 * r));
    // Replaces just one x so that the shift across an entry wraps: quad 1 must have 0xFFF0 + 128 =
    // 0x0070 there, while corner 1 keeps the plain values checked in the loop.
    poke16(kList + 2, 0xFFF0);  // entry 0, corner 0 x
    ASSERT_TRUE(run(0x801184DCu));
    const auto q = drawn();
    ASSERT_EQ(q.size(), 4u * n);
    for (u32 k = 0; k < q.size(); ++k) {
      const u32 r = k / 4, j = k % 4;
      EXPECT_EQ(q[k].tex, k & 0xF) << k;
      EXPECT_EQ(q[k].x[1], u16(0x200 * r + 0x10 + 128 * j)) << k;
    }
    if (n) {
      EXPECT_EQ(q[1].x[0], 0x0070u);
    }
    TearDown();
  }
}

TEST_F(PalettePageQuadsTest, FixedRecordPagesDrawTheirRecordsInOrder) {
  struct Case {
    u32 routine;
    std::vector<u32> records;
  } cases[] = {
      {0x80118224u, {0x802BEB5Cu}},
      {0x80118464u, {0x802BEC04u, 0x802BEC4Cu}},
      {0x8011873Cu, {0x802BED98u, 0x802BEDE0u, 0x802BEE28u, 0x802BEE70u}},
      {0x80118804u, {0x802BEEC8u}},
  };
  for (const auto& c : cases) {
    SetUp();
    // The low 12 address bits differ between the records of a page, so the sort words show both
    // which records were drawn and in what order.
    for (u32 rec : c.records) make_record(rec, rec & 0xFFF);
    const auto first = bytes(c.records[0]);
    ASSERT_TRUE(run(c.routine));
    const auto q = drawn();
    ASSERT_EQ(q.size(), c.records.size());
    for (size_t k = 0; k < q.size(); ++k) EXPECT_EQ(q[k].sort, 0x00120000u | (c.records[k] & 0xFFF));
    EXPECT_EQ(bytes(c.records[0]), first);
    TearDown();
  }
}

TEST_F(PalettePageQuadsTest, DrawingsCostTheirInstructions) {
  // With the packing and the corner loads stubbed: the drawings' own
  // instructions plus 2 for each stubbed callee's return.
  struct Case {
    // A count_at of 0 marks a drawing whose list count is not set here. stub_calls counts corner
    // loads and drawings together, so three quads of page 0 make 6.
    u32 routine, count_at;
    u16 n;
    s32 own, stub_calls;
  } cases[] = {
      {0x80117AB0u, 0x802BE64Cu, 0, 79, 0},
      {0x80117AB0u, 0x802BE64Cu, 3, 79 + 3 + 3 * 10 + 2, 6},
      {0x80117C24u, 0, 0, 835, 32},
      {0x80117DE8u, 0, 0, 62, 1},
      {0x80117EC0u, 0, 0, 66, 2},
      {0x80117F84u, 0x802BE924u, 0, 70, 0},
      {0x80117F84u, 0x802BE924u, 2, 70 + 1 + 2 * 45, 4},
      {0x80118110u, 0x802BEAC8u, 0, 71, 0},
      {0x80118110u, 0x802BEAC8u, 2, 71 + 1 + 2 * 11, 4},
      {0x80118224u, 0, 0, 10, 1},
      {0x80118464u, 0, 0, 14, 2},
      {0x80118630u, 0, 0, 84, 1},
      {0x8011873Cu, 0, 0, 22, 4},
      {0x80118804u, 0, 0, 10, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    stub(kDrawQuad);
    stub(kLoadCorners, [](u32) { g::wr32(g::r(g::A1), g::rd32(g::r(g::A1)) + 16); });
    if (c.count_at) poke16(c.count_at, c.n);
    EXPECT_EQ(spent(c.routine), cost(c.own, c.stub_calls)) << std::hex << c.routine << " " << c.n;
    TearDown();
  }
  // Page 10: a list entry costs 7 and its four quads 21 each, besides its
  // corner load and four drawings (2 each).
  auto page10 = [this](u16 n) {
    SetUp();
    stub(kDrawQuad);
    stub(kLoadCorners, [](u32) { g::wr32(g::r(g::A1), g::rd32(g::r(g::A1)) + 16); });
    poke16(0x802BECECu, n);
    const s32 used = spent(0x801184DCu);
    TearDown();
    return used;
  };
  // Subtracting two runs cancels the fixed cost of the routine and leaves one entry: 7 + 84 + 10 =
  // 101. The second check shows that the first entry costs no more than a later one.
  EXPECT_EQ(page10(3) - page10(2), 7 + 4 * 21 + 5 * 2);
  EXPECT_EQ(page10(1) - page10(0), 7 + 4 * 21 + 5 * 2);
}
