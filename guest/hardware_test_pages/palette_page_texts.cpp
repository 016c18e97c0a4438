// The first two bodies of every palette test page: the display registers
// that the page sets before it draws (K5M1 registers, and for some pages the
// K7B3 depth-cue switch), and the captions that it prints on the text layer.
#include <utility>

#include "guest/hardware_test_pages/hardware_test_pages.h"

using namespace hardware_test_pages;

namespace {

using reg_write = std::pair<u32, u32>;  // K5M1 register offset, value

// A register preset: the halfword stores in order; `charge` is the routine's
// own instruction count less its return (and its call).
void preset(std::initializer_list<reg_write> writes, int charge) {
  for (const auto& w : writes) g::wr16(k5m1(w.first), u16(w.second));
  g::charge(charge);
  g::ret();
}

// A preset that ends by calling a K7B3 flag routine.
void preset_calling(std::initializer_list<reg_write> writes, int charge, u32 routine, u32 site) {
  gx::frame fr(24, 16);
  for (const auto& w : writes) g::wr16(k5m1(w.first), u16(w.second));
  g::charge(charge - 2);
  if (!g::call(routine, site)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// A caption printer: `count` text records at `records`.
void captions(u32 site, s32 count, u32 records) {
  gx::frame fr(24, 16);
  g::charge(4);
  if (!call(kPrintRecords, site, {u32(count), records})) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

constexpr std::initializer_list<reg_write> kColourRegs = {{0x24, 0}, {0x26, 0x007F}, {0x28, 0x000F},
                                                          {0x0A, 0}, {0x0C, 0},      {0x0E, 0}};

}  // namespace

// ---- register presets ---------------------------------------------------------------------
GUEST_ROUTINE(801179D0, 801179F4) { preset({{0x1C, 0}, {0x22, 0}, {0x2A, 0}, {0x3C, 0}}, 8); }
GUEST_ROUTINE(80117BA4, 80117BF8) { preset_calling(kColourRegs, 18, kFlagSet, 0x80117BE0u); }
GUEST_ROUTINE(80117D0C, 80117D60) { preset_calling(kColourRegs, 18, kFlagClear, 0x80117D48u); }
GUEST_ROUTINE(80117D8C, 80117DBC) { preset_calling({{0x22, 0x0080}, {0x2A, 0}}, 9, kFlagSet, 0x80117DA4u); }
GUEST_ROUTINE(80117E5C, 80117E94) {
  preset({{0x24, 0}, {0x26, 0x007F}, {0x28, 0x000F}, {0x22, 0}, {0x2A, 0x0080}}, 13);
}
GUEST_ROUTINE(80117F44, 80117F58) { preset({{0x22, 0}, {0x2A, 0}}, 4); }
GUEST_ROUTINE(801180D0, 801180E4) { preset({{0x22, 0}, {0x2A, 0}}, 4); }
GUEST_ROUTINE(801181D8, 801181F8) { preset({{0x22, 0}, {0x2A, 0}, {0x3C, 1}}, 7); }
GUEST_ROUTINE(8011824C, 80118260) { preset({{0x22, 0}, {0x2A, 0}}, 4); }
GUEST_ROUTINE(8011841C, 80118438) { preset({{0x22, 0}, {0x2A, 0}, {0x3C, 0}}, 6); }
GUEST_ROUTINE(8011849C, 801184B0) { preset({{0x22, 0}, {0x2A, 0}}, 4); }
GUEST_ROUTINE(801185F0, 80118604) { preset({{0x22, 0}, {0x2A, 0}}, 4); }
GUEST_ROUTINE(801186FC, 80118710) { preset({{0x22, 0}, {0x2A, 0}}, 4); }
GUEST_ROUTINE(80118794, 801187C8) { preset({{0x1A, 0x0080}, {0x1C, 1}, {0x22, 0}, {0x2A, 0}, {0x42, 1}}, 12); }

// ---- caption printers ---------------------------------------------------------------------
GUEST_ROUTINE(80117BFC, 80117C20) { captions(0x80117C0Cu, 1, 0x802BE6B0u); }
GUEST_ROUTINE(80117D64, 80117D88) { captions(0x80117D74u, 1, 0x802BE74Cu); }
GUEST_ROUTINE(80117DC0, 80117DE4) { captions(0x80117DD0u, 9, 0x802BE75Cu); }
GUEST_ROUTINE(80117E98, 80117EBC) { captions(0x80117EA8u, 13, 0x802BE834u); }
GUEST_ROUTINE(80117F5C, 80117F80) { captions(0x80117F6Cu, 1, 0x802BE914u); }
GUEST_ROUTINE(801180E8, 8011810C) { captions(0x801180F8u, 9, 0x802BEA38u); }
GUEST_ROUTINE(801181FC, 80118220) { captions(0x8011820Cu, 1, 0x802BEB4Cu); }
GUEST_ROUTINE(80118264, 80118288) { captions(0x80118274u, 3, 0x802BEBA4u); }
GUEST_ROUTINE(8011843C, 80118460) { captions(0x8011844Cu, 1, 0x802BEBF4u); }
GUEST_ROUTINE(801184B4, 801184D8) { captions(0x801184C4u, 1, 0x802BEC94u); }
GUEST_ROUTINE(80118608, 8011862C) { captions(0x80118618u, 1, 0x802BED30u); }
GUEST_ROUTINE(80118714, 80118738) { captions(0x80118724u, 1, 0x802BED88u); }

// Page 14: two caption records, the second the one of page 5.
GUEST_ROUTINE(801187CC, 80118800) {
  gx::frame fr(24, 16);
  g::charge(4);
  if (!call(kPrintRecords, 0x801187DCu, {1, 0x802BEEB8u})) return;
  g::charge(2);
  if (!call(kPrintRecords, 0x801187E8u, {1, 0x802BE914u})) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// Page 0: ten captions, the sample string in each of the 16 tile attributes
// along row 11, and the marks of the mark list.
GUEST_ROUTINE(801179F8, 80117AAC) {
  gx::frame fr(40, 36);
  fr.keep(g::S2, 32);
  fr.keep(g::S1, 28);
  fr.keep(g::S0, 24);
  g::charge(7);
  if (!call(kPrintRecords, 0x80117A18u, {10, 0x802BE540u})) return;
  g::pc(0x80117A20u);
  g::charge(2);
  for (u32 k = 0; k < 16; ++k) {
    if (!call(kPrintString, 0x80117A34u, {k + 4, 11, (k << 12) & 0xF000u, 0x801E2300u})) return;
    g::pc(0x80117A3Cu);
    g::loop(8);
  }
  g::charge(6);
  const u32 n = g::rd16(0x802BE5E0u);
  for (u32 j = 0; j < n; ++j) {
    g::pc(0x80117A64u);
    const u32 col = g::rd16(0x802BE5E2u + 4 * j);
    const u32 row = g::rd16(0x802BE5E2u + 4 * j + 2);
    if (!call(kPrintString, 0x80117A78u, {col, row, 0, 0x801E2304u})) return;
    g::loop(10);
  }
  g::pc(0x80117A90u);
  fr.restore(g::S2, 32);
  fr.restore(g::S1, 28);
  fr.restore(g::S0, 24);
  g::charge(5);
  fr.pop();
  g::ret();
}
