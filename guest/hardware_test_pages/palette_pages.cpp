// The palette test pages of the test menu: the entry that loads palette
// pattern A, the character set and the depth-cue table and readies the
// K7B3; the page step that moves to the next of the 13 pages on a press and
// runs the current page routine every frame; and the 14 page routines.
#include "guest/hardware_test_pages/hardware_test_pages.h"

using namespace hardware_test_pages;

// Entry: the screen prepared, page index 0, no page shown yet.
GUEST_ROUTINE(801174A0, 80117548) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  gx::stretch(0x801174A0u, 0x801174A8u);  // the frame
  if (!g::call(kClearText, 0x801174ACu)) return;
  g::pc(0x801174B4u);
  g::wr32(kPatternState, u32(-1));
  gx::stretch(0x801174B4u, 0x801174BCu);  // the pattern state := -1
  if (!g::call(kPatternA, 0x801174C0u)) return;
  if (!g::call(kCharsetCopy, 0x801174C8u)) return;
  if (!g::call(kPczLoad, 0x801174D0u)) return;
  g::pc(0x801174D8u);
  g::wr16(k5m1(0x36), 0x007F);
  g::wr16(k5m1(0x0A), 0);
  g::wr16(k5m1(0x0C), 0);
  g::wr16(k5m1(0x0E), 0);
  g::wr32(kPageIndex, 0);
  g::wr32(kPageShown, u32(-1));
  g::wr32(kPageBefore, u32(-1));
  gx::stretch(0x801174D8u, 0x80117510u);          // the K5M1 registers, the page words
  if (!g::call(kBankMode0, 0x80117514u)) return;  // low bank bits 0
  if (!g::call(kWaitBlankEnd, 0x8011751Cu)) return;
  if (!g::call(kPatternFill, 0x80117524u)) return;  // K7B3 SRAM words from the table
  if (!g::call(kBankMode2, 0x8011752Cu)) return;    // low bank bits 2: quads to K3P7
  if (!g::call(kWaitBlankEnd, 0x80117534u)) return;
  g::pc(0x8011753Cu);
  fr.restore(g::S0, 16);
  fr.pop();
  gx::exit_stretch(0x8011753Cu, 0x80117548u);
  g::ret();
}

// Page step (a0 = frame count, a1 = step flag): the next page on a step,
// wrapping after 13; then the current page routine with a0 unchanged.
GUEST_ROUTINE(8011754C, 801175A4) {
  gx::frame fr(24, 16);
  g::charge(4);
  if (g::r(g::A1) != 0) {
    const s32 n = g::rds32(kPageIndex) + 1;
    g::wr32(kPageIndex, u32(n) & (n < kPageCount ? 0xFFFFFFFFu : 0u));
    g::charge(8);
  } else {
    gx::skips(8);  // the step
  }
  const u32 routine = g::rd32(kPageTable + 4 * g::rd32(kPageIndex));
  g::charge(5);
  g::pc(0x80117590u);  // the page routine's jalr, placed by the steps' words
  if (!g::call_ptr(routine)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

namespace {

// A page routine: page change, background colour, then the page's three
// bodies (display registers, captions, quads). One code at every page, found
// from its first word: straight, the frame before its five calls, the exit
// after them.
struct page_routine {
  u32 first, number, registers, captions, quads;
};
void page(const page_routine& pr) {
  const u32 start = pr.first;
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  g::r(g::S0, g::r(g::A0));
  gx::stretch(start, start + 12);  // the frame, s0 := a0
  if (!call(kPageChange, start + 16, {pr.number})) return;
  if (!call(kBackgroundColour, start + 24, {g::r(g::S0)})) return;
  if (!g::call(pr.registers, start + 32)) return;
  if (!g::call(pr.captions, start + 40)) return;
  if (!g::call(pr.quads, start + 48)) return;
  g::pc(start + 56);
  fr.restore(g::S0, 16);
  fr.pop();
  gx::exit_stretch(start + 56, start + 72);
  g::ret();
}

}  // namespace

GUEST_ROUTINE(801175A8, 801175F0) {
  page({.first = 0x801175A8u, .number = 0, .registers = 0x801179D0u, .captions = 0x801179F8u, .quads = 0x80117AB0u});
}
GUEST_ROUTINE(801175F4, 8011763C) {
  page({.first = 0x801175F4u, .number = 1, .registers = 0x80117BA4u, .captions = 0x80117BFCu, .quads = 0x80117C24u});
}
GUEST_ROUTINE(80117640, 80117688) {
  page({.first = 0x80117640u, .number = 2, .registers = 0x80117D0Cu, .captions = 0x80117D64u, .quads = 0x80117C24u});
}
GUEST_ROUTINE(8011768C, 801176D4) {
  page({.first = 0x8011768Cu, .number = 3, .registers = 0x80117D8Cu, .captions = 0x80117DC0u, .quads = 0x80117DE8u});
}
GUEST_ROUTINE(801176D8, 80117720) {
  page({.first = 0x801176D8u, .number = 4, .registers = 0x80117E5Cu, .captions = 0x80117E98u, .quads = 0x80117EC0u});
}
GUEST_ROUTINE(80117724, 8011776C) {
  page({.first = 0x80117724u, .number = 5, .registers = 0x80117F44u, .captions = 0x80117F5Cu, .quads = 0x80117F84u});
}
GUEST_ROUTINE(80117770, 801177B8) {
  page({.first = 0x80117770u, .number = 6, .registers = 0x801180D0u, .captions = 0x801180E8u, .quads = 0x80118110u});
}
GUEST_ROUTINE(801177BC, 80117804) {
  page({.first = 0x801177BCu, .number = 7, .registers = 0x801181D8u, .captions = 0x801181FCu, .quads = 0x80118224u});
}
GUEST_ROUTINE(80117808, 80117850) {
  page({.first = 0x80117808u, .number = 8, .registers = 0x8011824Cu, .captions = 0x80118264u, .quads = 0x8011828Cu});
}
GUEST_ROUTINE(80117854, 8011789C) {
  page({.first = 0x80117854u, .number = 9, .registers = 0x8011841Cu, .captions = 0x8011843Cu, .quads = 0x80118464u});
}
GUEST_ROUTINE(801178A0, 801178E8) {
  page({.first = 0x801178A0u, .number = 10, .registers = 0x8011849Cu, .captions = 0x801184B4u, .quads = 0x801184DCu});
}
GUEST_ROUTINE(801178EC, 80117934) {
  page({.first = 0x801178ECu, .number = 11, .registers = 0x801185F0u, .captions = 0x80118608u, .quads = 0x80118630u});
}
GUEST_ROUTINE(80117938, 80117980) {
  page({.first = 0x80117938u, .number = 12, .registers = 0x801186FCu, .captions = 0x80118714u, .quads = 0x8011873Cu});
}
GUEST_ROUTINE(80117984, 801179CC) {
  page({.first = 0x80117984u, .number = 14, .registers = 0x80118794u, .captions = 0x801187CCu, .quads = 0x80118804u});
}
