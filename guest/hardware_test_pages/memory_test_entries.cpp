// The memory-test pages of the test menu: each page's entry sets the live
// memory-test page up for its item and its step reads the inputs and runs one
// frame's slice; three group pages run short lists of items one after the
// other, moving on when an item is done or the player skips it.
#include "guest/hardware_test_pages/hardware_test_pages.h"

using namespace hardware_test_pages;

namespace {

// Each shape below is one code at every page, found from its first word
// `first`: it runs straight, its stretches lying between its calls' jal
// pairs.

// Entry of a single-item page (8 instructions): the item's set-up.
struct entry_page {
  u32 first, item_number;
};
void entry(const entry_page& e) {
  gx::frame fr(24, 16);
  gx::stretch(e.first, e.first + 4);  // the frame
  if (!call(kMemoryPageSetup, e.first + 8, {e.item_number})) return;
  fr.pop();
  gx::exit_stretch(e.first + 16, e.first + 28);
  g::ret();
}

// Step of a page (10 instructions): inputs, then the test's slice.
void step(u32 first) {
  gx::frame fr(24, 16);
  gx::stretch(first, first + 4);  // the frame
  if (!g::call(kReadInputs, first + 8)) return;
  if (!g::call(kMemoryPageStep, first + 16)) return;
  fr.pop();
  gx::exit_stretch(first + 24, first + 36);
  g::ret();
}

// Group start (a0 = position k): the group's k-th item set up, after an
// input reading in group a (16 instructions) and without it in b and c (12).
struct group_start_page {
  u32 first, list;
  bool read_inputs;
};
void group_start(const group_start_page& p) {
  const u32 start = p.first;
  const u32 k = g::r(g::A0);
  if (p.read_inputs) {
    gx::frame fr(24, 20);
    fr.keep(g::S0, 16);
    g::r(g::S0, k);
    gx::stretch(start, start + 8);  // the frame, s0 kept; s0 := k in the jal's slot
    if (!g::call(kReadInputs, start + 12)) return;
    gx::stretch(start + 20, start + 32);  // word k of the list
    if (!call(kMemoryPageSetup, start + 36, {g::rd32(p.list + 4 * g::r(g::S0))})) return;
    fr.restore(g::S0, 16);
    fr.pop();
    gx::exit_stretch(start + 44, start + 60);
  } else {
    gx::frame fr(24, 16);
    gx::stretch(start, start + 24);  // the frame, word k of the list
    if (!call(kMemoryPageSetup, start + 28, {g::rd32(p.list + 4 * k)})) return;
    fr.pop();
    gx::exit_stretch(start + 36, start + 44);
  }
  g::ret();
}

// Group entry (10 instructions): position 0, the first item.
struct group_entry_page {
  u32 first, pos, group_start_routine;
};
void group_entry(const group_entry_page& p) {
  gx::frame fr(24, 16);
  g::wr16(p.pos, 0);
  gx::stretch(p.first, p.first + 12);  // the frame, position := 0
  if (!call(p.group_start_routine, p.first + 16, {0})) return;
  fr.pop();
  gx::exit_stretch(p.first + 24, p.first + 36);
  g::ret();
}

// Group step: inputs; when the item is done or the player skips it, the
// next item of the list unless the last one runs; then the test's slice.
void group_step(u32 start, u32 pos, s32 last, u32 group_start_routine) {
  gx::frame fr(24, 16);
  g::charge(2);
  if (!g::call(kReadInputs, start + 8)) return;
  g::pc(start + 16);
  g::charge(4);
  bool next = g::rd32(kPageRunning) == 0;
  if (!next) {
    next = (g::rd32(kP1Pressed) & kSkipItem) != 0;
    g::charge(5);
  } else {
    gx::skips(5);  // the skip switch's test
  }
  if (next) {
    const s32 k = g::rds16(pos);
    g::charge(5);
    if (k < last) {
      const u16 k1 = u16(k + 1);
      g::wr16(pos, k1);
      g::charge(3);
      if (!call(group_start_routine, start + 84, {u32(s32(s16(k1)))})) return;
    } else {
      gx::skips(3 + 2);  // the position's store and the start's call
    }
  } else {
    gx::skips(5 + 3 + 2);  // the next item's steps
  }
  if (!g::call(kMemoryPageStep, start + 92)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(801160F4, 80116110) { entry({.first = 0x801160F4u, .item_number = 6}); }
GUEST_ROUTINE(80116114, 80116138) { step(0x80116114u); }
GUEST_ROUTINE(8011613C, 80116158) { entry({.first = 0x8011613Cu, .item_number = 0}); }
GUEST_ROUTINE(8011615C, 80116180) { step(0x8011615Cu); }
GUEST_ROUTINE(80116184, 801161A0) { entry({.first = 0x80116184u, .item_number = 1}); }
GUEST_ROUTINE(801161A4, 801161C8) { step(0x801161A4u); }
GUEST_ROUTINE(801161CC, 801161F0) {
  group_entry({.first = 0x801161CCu, .pos = kGroupPosA, .group_start_routine = 0x80116268u});
}
GUEST_ROUTINE(801161F4, 80116264) { group_step(0x801161F4u, kGroupPosA, 2, 0x80116268u); }
GUEST_ROUTINE(80116268, 801162A4) { group_start({.first = 0x80116268u, .list = kGroupListA, .read_inputs = true}); }
GUEST_ROUTINE(801162A8, 801162C4) { entry({.first = 0x801162A8u, .item_number = 7}); }
GUEST_ROUTINE(801162C8, 801162EC) { step(0x801162C8u); }
GUEST_ROUTINE(801162F0, 8011630C) { entry({.first = 0x801162F0u, .item_number = 8}); }
GUEST_ROUTINE(80116310, 80116334) { step(0x80116310u); }
GUEST_ROUTINE(80116338, 80116354) { entry({.first = 0x80116338u, .item_number = 5}); }
GUEST_ROUTINE(80116358, 8011637C) { step(0x80116358u); }
GUEST_ROUTINE(80116380, 8011639C) { entry({.first = 0x80116380u, .item_number = 9}); }
GUEST_ROUTINE(801163A0, 801163C4) { step(0x801163A0u); }
GUEST_ROUTINE(801163C8, 801163EC) {
  group_entry({.first = 0x801163C8u, .pos = kGroupPosB, .group_start_routine = 0x80116464u});
}
GUEST_ROUTINE(801163F0, 80116460) { group_step(0x801163F0u, kGroupPosB, 3, 0x80116464u); }
GUEST_ROUTINE(80116464, 80116490) { group_start({.first = 0x80116464u, .list = kGroupListB, .read_inputs = false}); }
GUEST_ROUTINE(80116494, 801164B8) {
  group_entry({.first = 0x80116494u, .pos = kGroupPosC, .group_start_routine = 0x80116530u});
}
GUEST_ROUTINE(801164BC, 8011652C) { group_step(0x801164BCu, kGroupPosC, 2, 0x80116530u); }
GUEST_ROUTINE(80116530, 8011655C) { group_start({.first = 0x80116530u, .list = kGroupListC, .read_inputs = false}); }
