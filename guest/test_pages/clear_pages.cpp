// The two yes/no pages in front of the backup RAM's destructive clears: all
// of it (settings, bookkeeping, rankings) or the bookkeeping only. Either
// answer reloads the settings, resends the sound levels, blanks the options
// and returns; only the second answer clears.
#include "guest/test_pages/test_pages.h"
#include "guest/program_addresses.h"

using namespace test_pages;

namespace {

constexpr u32 kFirstOption = 0x802C2598u, kSecondOption = 0x802C2594u, kBlankOption = 0x802C26C8u;
constexpr u32 kSettingsLoad = 0x80010308u;  // settings from backup block 2, checked
using prog::kSavedSettingsSend;
using prog::kClearAll;
using prog::kReinit;
using prog::kRankingsReset;
constexpr u32 kBookkeepingPage = 0x80012364u;  // a0 = bookkeeping page
using prog::kBookkeepingSubpage;

struct clear_layout {
  u32 base;
  u32 label;
  s32 label_col, label_row;
  s32 col, row;  // first option; the second two rows lower
  bool all;
};

// The split between the steps is an estimate: the frame and the first
// steps 8 (6 on the bookkeeping page, whose sub-page call follows with its
// two moves, 4 words in all), the label 6, the attributes' loads and tests 10 with 4 for
// each option's side, the options 6 each, the loads and the test of 0x1000
// 4 and its step 7 with the jump past the other, the test of 0x2000 3 and
// its step 5, the confirm's test 3, the answer's test 3, each clear's call
// 2, the answer's clear 1, the settings' load and send 2 each, the blanks 6
// each, the pop 12, the close 3.
void clear_page_step(const clear_layout& L) {
  constexpr int kSide = 4, kUp = 7, kDown = 5;
  const int clears = L.all ? 3 * 2 : 2;                     // the clears' calls
  const int confirm = 3 + clears + 1 + 2 + 2 + 6 + 6 + 12;  // what the confirm runs
  // The call sites are placed by the steps' words, laid out in the order
  // above: `w` counts the words from the routine's start, `site(moves)` is
  // the jal after `moves` argument moves, and moves `w` past its pair.
  u32 w = 0;
  auto site = [&](u32 moves) {
    const u32 at = L.base + 4u * (w + moves);
    w += moves + 2;
    return at;
  };
  gx::frame fr(32, 24);
  const int head = L.all ? 8 : 6;
  g::charge(head);
  w += u32(head);
  if (!L.all) {
    g::charge(1);
    w += 1;
    if (!screens::call1(kBookkeepingPage, site(1), u32(s32(g::rds16(kBookkeepingSubpage))))) return;
  }
  if (!print(site(4), L.label_col, L.label_row, L.label, ATTR_SELECTED)) return;
  const bool second = g::rd32(kConfirmChoice) != 0;
  const bool off = (g::rd16(kIdle) & 8) != 0;
  g::charge(10 + kSide);
  gx::skips(kSide);  // the other option's side
  w += 10 + 2 * kSide;
  const u32 first_attr = !second && off ? ATTR_NORMAL : ATTR_DEFAULT;
  const u32 second_attr = !second ? ATTR_NORMAL : (off ? ATTR_NORMAL : ATTR_SELECTED);
  if (!print(site(4), L.col, L.row, kFirstOption, first_attr)) return;
  if (!print(site(4), L.col, L.row + 2, kSecondOption, second_attr)) return;
  const u32 repeat = g::rd16(kSwitchRepeat);
  const s32 choice = g::rds32(kConfirmChoice);
  g::charge(4);
  if (repeat & SW_PREVIOUS) {
    g::wr32(kConfirmChoice, u32(choice + 1 == 2 ? 0 : choice + 1));
    g::charge(kUp);
    gx::skips(3 + kDown);  // the other test and its step
  } else {
    gx::skips(kUp);
    g::charge(3);
    if (repeat & SW_NEXT) {
      g::wr32(kConfirmChoice, u32(choice - 1 == -1 ? 1 : choice - 1));
      g::charge(kDown);
    } else {
      gx::skips(kDown);
    }
  }
  w += 4 + kUp + 3 + kDown + 3 + 3;  // the switches, the confirm's and the answer's tests
  if (confirmed()) {
    g::charge(3);
    const u32 clear_all = L.all ? site(0) : 0, reinit = site(0), rankings = L.all ? site(0) : 0;
    if (g::rd32(kConfirmChoice) != 0) {
      if (L.all) {
        if (!screens::call0(kClearAll, clear_all)) return;
      }
      if (!screens::call0(kReinit, reinit)) return;
      if (L.all) {
        if (!screens::call0(kRankingsReset, rankings)) return;
      }
    } else {
      gx::skips(clears);
    }
    g::wr32(kConfirmChoice, 0);
    g::charge(1);
    w += 1;
    if (!screens::call0(kSettingsLoad, site(0))) return;
    if (!screens::call0(kSavedSettingsSend, site(0))) return;
    if (!print(site(4), L.col, L.row, kBlankOption, ATTR_NORMAL)) return;
    if (!print(site(4), L.col, L.row + 2, kBlankOption, ATTR_NORMAL)) return;
    pop();
  } else {
    gx::skips(confirm);
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

}  // namespace

// Clear the whole backup RAM?
GUEST_ROUTINE(8000EF70, 8000F120) {
  clear_page_step(
      {.base = 0x8000EF70u, .label = 0x8011AB5Cu, .label_col = 5, .label_row = 17, .col = 30, .row = 17, .all = true});
}

// Clear the bookkeeping? Shown over the current bookkeeping page.
GUEST_ROUTINE(8000F370, 8000F518) {
  clear_page_step({.base = 0x8000F370u,
                   .label = 0x802C2948u,
                   .label_col = 10,
                   .label_row = 23,
                   .col = 25,
                   .row = 23,
                   .all = false});
}
