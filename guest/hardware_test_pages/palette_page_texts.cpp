// The first two bodies of every palette test page: the display registers
// that the page sets before it draws (K5M1 registers, and for some pages the
// K7B3 depth-cue switch), and the captions that it prints on the text layer.
#include <utility>

#include "guest/hardware_test_pages/hardware_test_pages.h"

using namespace hardware_test_pages;

namespace {

using reg_write = std::pair<u32, u32>;  // K5M1 register offset, value

// A register preset: the halfword stores in order, straight from the
// routine's first word `first` to its return's delay slot `last`.
struct leaf_span {
  u32 first, last;
};
void preset(const leaf_span& at, std::initializer_list<reg_write> writes) {
  for (const auto& w : writes) g::wr16(k5m1(w.first), u16(w.second));
  gx::exit_stretch(at.first, at.last);
  g::ret();
}

// A preset that ends by calling a K7B3 flag routine, its jal at `site`;
// straight, the stores and the frame before the call, the exit after it.
struct calling_span {
  u32 first, site, last, routine;
};
void preset_calling(const calling_span& at, std::initializer_list<reg_write> writes) {
  gx::frame fr(24, 16);
  for (const auto& w : writes) g::wr16(k5m1(w.first), u16(w.second));
  gx::stretch(at.first, at.site - 4);
  if (!g::call(at.routine, at.site)) return;
  fr.pop();
  gx::exit_stretch(at.site + 8, at.last);
  g::ret();
}

// A caption printer: `count` text records at `records`, one call at `site`
// (a0 set in its delay slot); straight.
struct caption_call {
  u32 first, site, last;
  s32 count;
  u32 records;
};
void captions(const caption_call& c) {
  gx::frame fr(24, 16);
  gx::stretch(c.first, c.site - 4);  // the frame, a1 := the records
  if (!call(kPrintRecords, c.site, {u32(c.count), c.records})) return;
  fr.pop();
  gx::exit_stretch(c.site + 8, c.last);
  g::ret();
}

constexpr std::initializer_list<reg_write> kColourRegs = {{0x24, 0}, {0x26, 0x007F}, {0x28, 0x000F},
                                                          {0x0A, 0}, {0x0C, 0},      {0x0E, 0}};

}  // namespace

// ---- register presets ---------------------------------------------------------------------
GUEST_ROUTINE(801179D0, 801179F4) {
  preset({.first = 0x801179D0u, .last = 0x801179F4u}, {{0x1C, 0}, {0x22, 0}, {0x2A, 0}, {0x3C, 0}});
}
GUEST_ROUTINE(80117BA4, 80117BF8) {
  preset_calling({.first = 0x80117BA4u, .site = 0x80117BE0u, .last = 0x80117BF8u, .routine = kFlagSet}, kColourRegs);
}
GUEST_ROUTINE(80117D0C, 80117D60) {
  preset_calling({.first = 0x80117D0Cu, .site = 0x80117D48u, .last = 0x80117D60u, .routine = kFlagClear}, kColourRegs);
}
GUEST_ROUTINE(80117D8C, 80117DBC) {
  preset_calling({.first = 0x80117D8Cu, .site = 0x80117DA4u, .last = 0x80117DBCu, .routine = kFlagSet},
                 {{0x22, 0x0080}, {0x2A, 0}});
}
GUEST_ROUTINE(80117E5C, 80117E94) {
  preset({.first = 0x80117E5Cu, .last = 0x80117E94u},
         {{0x24, 0}, {0x26, 0x007F}, {0x28, 0x000F}, {0x22, 0}, {0x2A, 0x0080}});
}
GUEST_ROUTINE(80117F44, 80117F58) { preset({.first = 0x80117F44u, .last = 0x80117F58u}, {{0x22, 0}, {0x2A, 0}}); }
GUEST_ROUTINE(801180D0, 801180E4) { preset({.first = 0x801180D0u, .last = 0x801180E4u}, {{0x22, 0}, {0x2A, 0}}); }
GUEST_ROUTINE(801181D8, 801181F8) {
  preset({.first = 0x801181D8u, .last = 0x801181F8u}, {{0x22, 0}, {0x2A, 0}, {0x3C, 1}});
}
GUEST_ROUTINE(8011824C, 80118260) { preset({.first = 0x8011824Cu, .last = 0x80118260u}, {{0x22, 0}, {0x2A, 0}}); }
GUEST_ROUTINE(8011841C, 80118438) {
  preset({.first = 0x8011841Cu, .last = 0x80118438u}, {{0x22, 0}, {0x2A, 0}, {0x3C, 0}});
}
GUEST_ROUTINE(8011849C, 801184B0) { preset({.first = 0x8011849Cu, .last = 0x801184B0u}, {{0x22, 0}, {0x2A, 0}}); }
GUEST_ROUTINE(801185F0, 80118604) { preset({.first = 0x801185F0u, .last = 0x80118604u}, {{0x22, 0}, {0x2A, 0}}); }
GUEST_ROUTINE(801186FC, 80118710) { preset({.first = 0x801186FCu, .last = 0x80118710u}, {{0x22, 0}, {0x2A, 0}}); }
GUEST_ROUTINE(80118794, 801187C8) {
  preset({.first = 0x80118794u, .last = 0x801187C8u}, {{0x1A, 0x0080}, {0x1C, 1}, {0x22, 0}, {0x2A, 0}, {0x42, 1}});
}

// ---- caption printers ---------------------------------------------------------------------
GUEST_ROUTINE(80117BFC, 80117C20) {
  captions({.first = 0x80117BFCu, .site = 0x80117C0Cu, .last = 0x80117C20u, .count = 1, .records = 0x802BE6B0u});
}
GUEST_ROUTINE(80117D64, 80117D88) {
  captions({.first = 0x80117D64u, .site = 0x80117D74u, .last = 0x80117D88u, .count = 1, .records = 0x802BE74Cu});
}
GUEST_ROUTINE(80117DC0, 80117DE4) {
  captions({.first = 0x80117DC0u, .site = 0x80117DD0u, .last = 0x80117DE4u, .count = 9, .records = 0x802BE75Cu});
}
GUEST_ROUTINE(80117E98, 80117EBC) {
  captions({.first = 0x80117E98u, .site = 0x80117EA8u, .last = 0x80117EBCu, .count = 13, .records = 0x802BE834u});
}
GUEST_ROUTINE(80117F5C, 80117F80) {
  captions({.first = 0x80117F5Cu, .site = 0x80117F6Cu, .last = 0x80117F80u, .count = 1, .records = 0x802BE914u});
}
GUEST_ROUTINE(801180E8, 8011810C) {
  captions({.first = 0x801180E8u, .site = 0x801180F8u, .last = 0x8011810Cu, .count = 9, .records = 0x802BEA38u});
}
GUEST_ROUTINE(801181FC, 80118220) {
  captions({.first = 0x801181FCu, .site = 0x8011820Cu, .last = 0x80118220u, .count = 1, .records = 0x802BEB4Cu});
}
GUEST_ROUTINE(80118264, 80118288) {
  captions({.first = 0x80118264u, .site = 0x80118274u, .last = 0x80118288u, .count = 3, .records = 0x802BEBA4u});
}
GUEST_ROUTINE(8011843C, 80118460) {
  captions({.first = 0x8011843Cu, .site = 0x8011844Cu, .last = 0x80118460u, .count = 1, .records = 0x802BEBF4u});
}
GUEST_ROUTINE(801184B4, 801184D8) {
  captions({.first = 0x801184B4u, .site = 0x801184C4u, .last = 0x801184D8u, .count = 1, .records = 0x802BEC94u});
}
GUEST_ROUTINE(80118608, 8011862C) {
  captions({.first = 0x80118608u, .site = 0x80118618u, .last = 0x8011862Cu, .count = 1, .records = 0x802BED30u});
}
GUEST_ROUTINE(80118714, 80118738) {
  captions({.first = 0x80118714u, .site = 0x80118724u, .last = 0x80118738u, .count = 1, .records = 0x802BED88u});
}

// Page 14: two caption records, the second the one of page 5.
GUEST_ROUTINE(801187CC, 80118800) {
  gx::frame fr(24, 16);
  gx::stretch(0x801187CCu, 0x801187D8u);  // the frame, a1 := the first record
  if (!call(kPrintRecords, 0x801187DCu, {1, 0x802BEEB8u})) return;
  gx::stretch(0x801187E4u, 0x801187E4u);  // a1 := the second record
  if (!call(kPrintRecords, 0x801187E8u, {1, 0x802BE914u})) return;
  fr.pop();
  gx::exit_stretch(0x801187F0u, 0x80118800u);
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
