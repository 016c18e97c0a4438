// The palette test pages' register presets and caption printers: which K5M1
// registers each preset writes (and which it leaves), the K7B3 depth-cue
// switch, the caption records printed, and page 0's attribute row and marks.
#include <gtest/gtest.h>

#include <map>

#include "guest/hardware_test_pages/tests/hardware_test.h"

using namespace hardware_test_pages;

namespace {

// Fills the K5M1 registers at offsets 0 to 0x5E with a canary before each run, so that a preset's
// writes show as differences, zeros included. A write of the canary value itself would go unseen,
// so no expected value may be 0xBEEF.
class PalettePageTextsTest : public HardwareTest {
 protected:
  static constexpr u16 kCanary = 0xBEEF;
  void SetUp() override {
    HardwareTest::SetUp();
    for (u32 off = 0; off < 0x60; off += 2) g::wr16(k5m1(off), kCanary);
  }
  // The registers that differ from the canary afterwards.
  static std::map<u32, u16> changed() {
    // Keyed and ordered by register offset, so the expected maps may list registers in the order
    // that reads best. The order of the writes is not checked.
    std::map<u32, u16> m;
    for (u32 off = 0; off < 0x60; off += 2)
      if (g::rd16(k5m1(off)) != kCanary) m[off] = g::rd16(k5m1(off));
    return m;
  }
};

}  // namespace

TEST_F(PalettePageTextsTest, EachPresetWritesItsRegistersOnly) {
  struct Case {
    u32 routine;
    std::map<u32, u16> regs;
    u32 k7b3;  // the depth-cue routine called, or 0
    s32 own;
  } cases[] = {
      {0x801179D0u, {{0x1C, 0}, {0x22, 0}, {0x2A, 0}, {0x3C, 0}}, 0, 10},
      {0x80117BA4u, {{0x24, 0}, {0x26, 0x7F}, {0x28, 0x0F}, {0x0A, 0}, {0x0C, 0}, {0x0E, 0}}, kFlagSet, 22},
      {0x80117D0Cu, {{0x24, 0}, {0x26, 0x7F}, {0x28, 0x0F}, {0x0A, 0}, {0x0C, 0}, {0x0E, 0}}, kFlagClear, 22},
      {0x80117D8Cu, {{0x22, 0x80}, {0x2A, 0}}, kFlagSet, 13},
      {0x80117E5Cu, {{0x24, 0}, {0x26, 0x7F}, {0x28, 0x0F}, {0x22, 0}, {0x2A, 0x80}}, 0, 15},
      {0x80117F44u, {{0x22, 0}, {0x2A, 0}}, 0, 6},
      {0x801180D0u, {{0x22, 0}, {0x2A, 0}}, 0, 6},
      {0x801181D8u, {{0x22, 0}, {0x2A, 0}, {0x3C, 1}}, 0, 9},
      {0x8011824Cu, {{0x22, 0}, {0x2A, 0}}, 0, 6},
      {0x8011841Cu, {{0x22, 0}, {0x2A, 0}, {0x3C, 0}}, 0, 8},
      {0x8011849Cu, {{0x22, 0}, {0x2A, 0}}, 0, 6},
      {0x801185F0u, {{0x22, 0}, {0x2A, 0}}, 0, 6},
      {0x801186FCu, {{0x22, 0}, {0x2A, 0}}, 0, 6},
      {0x80118794u, {{0x1A, 0x80}, {0x1C, 1}, {0x22, 0}, {0x2A, 0}, {0x42, 1}}, 0, 14},
  };
  for (const auto& c : cases) {
    // Lays the canaries again for each preset; otherwise registers written by the previous one
    // would count as this one's.
    SetUp();
    stub(kFlagSet);
    stub(kFlagClear);
    EXPECT_EQ(spent(c.routine), cost(c.own, c.k7b3 ? 1 : 0)) << std::hex << c.routine;
    EXPECT_EQ(changed(), c.regs) << std::hex << c.routine;
    // Compares the whole call list, so a preset with no depth-cue routine must make no recorded
    // call, and one that has it must call that one once and not its opposite.
    EXPECT_EQ(called_addrs(), c.k7b3 ? std::vector<u32>{c.k7b3} : std::vector<u32>{}) << std::hex << c.routine;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PalettePageTextsTest, CaptionPrintersPrintTheirRecords) {
  struct Case {
    u32 routine;
    std::vector<std::pair<u32, u32>> prints;  // count, records
  } cases[] = {
      {0x80117BFCu, {{1, 0x802BE6B0u}}},
      {0x80117D64u, {{1, 0x802BE74Cu}}},
      {0x80117DC0u, {{9, 0x802BE75Cu}}},
      {0x80117E98u, {{13, 0x802BE834u}}},
      {0x80117F5Cu, {{1, 0x802BE914u}}},
      {0x801180E8u, {{9, 0x802BEA38u}}},
      {0x801181FCu, {{1, 0x802BEB4Cu}}},
      {0x80118264u, {{3, 0x802BEBA4u}}},
      {0x8011843Cu, {{1, 0x802BEBF4u}}},
      {0x801184B4u, {{1, 0x802BEC94u}}},
      {0x80118608u, {{1, 0x802BED30u}}},
      {0x80118714u, {{1, 0x802BED88u}}},
      {0x801187CCu, {{1, 0x802BEEB8u}, {1, 0x802BE914u}}},
  };
  for (const auto& c : cases) {
    SetUp();
    stub(kPrintRecords);
    // The single printer with two calls spends four instructions more of its own than those with
    // one.
    const s32 own = c.prints.size() == 2 ? 14 : 10;
    EXPECT_EQ(spent(c.routine), cost(own, s32(c.prints.size()))) << std::hex << c.routine;
    std::vector<std::pair<u32, u32>> got;
    // The arguments are taken in call order, A0 as the count and A1 as the first record's address,
    // so swapped prints would fail too.
    for (const auto& p : calls_of(kPrintRecords)) got.push_back({p.a[0], p.a[1]});
    EXPECT_EQ(got, c.prints) << std::hex << c.routine;
    EXPECT_EQ(calls().size(), c.prints.size());
    TearDown();
  }
}

// The count 0x8001 has its top bit set and must still give 32769 marks, which shows that it is
// read as unsigned.
TEST_F(PalettePageTextsTest, PageZeroPrintsTheAttributeRowAndItsMarks) {
  struct Case {
    u16 n;
    u32 marks_printed;
  } cases[] = {{0, 0}, {3, 3}, {0x8001, 0x8001}};
  for (const auto& c : cases) {
    SetUp();
    stub(kPrintRecords);
    stub(kPrintString);
    poke16(0x802BE5E0u, c.n);
    // Each mark is a pair of halfwords after the count. Their top bits are set as well: the
    // printer must receive 0x8000 and 0x9000, not sign-extended values.
    for (u32 j = 0; j < 4; ++j) poke_halves(0x802BE5E2u + 4 * j, {u16(0x8000 + 2 * j), u16(0x9000 + j)});
    g::r(g::S0, 0x10);
    g::r(g::S1, 0x11);
    g::r(g::S2, 0x12);
    // The fixed part is 184 instructions and each mark adds 12. The calls are one for the records,
    // 16 for the row and one a mark, so three marks give 220 and 20 calls.
    EXPECT_EQ(spent(0x801179F8u), cost(9 + 2 + 16 * 10 + 6 + 12 * s32(c.marks_printed) + 7, 17 + s32(c.marks_printed)));
    const auto recs = calls_of(kPrintRecords);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].a[0], 10u);
    EXPECT_EQ(recs[0].a[1], 0x802BE540u);
    const auto prints = calls_of(kPrintString);
    ASSERT_EQ(prints.size(), 16 + c.marks_printed);
    for (u32 k = 0; k < 16; ++k) {
      // Entry k sits at column argument k + 4 with k in the top four bits of the attribute
      // halfword: the last one gets 19, 11 and 0xF000.
      EXPECT_EQ((std::vector<u32>(prints[k].a, prints[k].a + 4)), (std::vector<u32>{k + 4, 11, k << 12, 0x801E2300u}));
    }
    // Just four pairs are set up above, so with the large count the marks after the fourth are
    // counted but their arguments are not compared.
    for (u32 j = 0; j < std::min<u32>(c.marks_printed, 4); ++j) {
      EXPECT_EQ((std::vector<u32>(prints[16 + j].a, prints[16 + j].a + 4)),
                (std::vector<u32>{0x8000 + 2 * j, 0x9000 + j, 0, 0x801E2304u}));
    }
    EXPECT_EQ(called_addrs().front(), kPrintRecords);
    // The caller's S registers must come back unchanged although the routine makes many calls.
    EXPECT_EQ(g::r(g::S0), 0x10u);
    EXPECT_EQ(g::r(g::S1), 0x11u);
    EXPECT_EQ(g::r(g::S2), 0x12u);
    TearDown();
  }
}
