// The item routines of the debug menu: actions that flip or step debug bits
// of the flags word, open the editing pages and the object viewer, act on
// this cabinet's player record or switch the text window; and the value
// routines that show each setting beside its item.
#include "guest/debug_overlay/debug_overlay.h"
#include "guest/text_window/text_window.h"
#include "guest/program_addresses.h"

using namespace debug_overlay;

namespace {

using prog::kPlayerHitEvent;               // (record, value): player-record event (player records)
constexpr u32 kNoEffect = 0x800850DCu;     // empty routine (spawners)
constexpr u32 kNoEffectArg = 0x800850E4u;  // empty routine taking a0 (spawners)
constexpr u32 kOpenPageA = 0x800D2A38u, kOpenPageB = 0x800D2C2Cu;
constexpr u32 kViewerOpenA = 0x800D0A00u, kViewerOpenB = 0x800D0A4Cu;

// A leaf that flips `bits` of the flags word, straight from `first` to its
// return's delay slot `last`.
struct flip_leaf {
  u32 bits, first, last;
};
void flip(const flip_leaf& f) {
  g::wr32(kFlowFlags, g::rd32(kFlowFlags) ^ f.bits);
  gx::exit_stretch(f.first, f.last);
  g::ret();
}

// One call in a routine of its own frame, 8 instructions: the sp move and ra
// store, the jal pair at first + 8 (its argument, if any, set in the delay
// slot), the ra reload and the slot after it, the return's pair.
struct forward_call {
  u32 first, routine;
  bool with_a0;
  u32 a0;
};
void forward(const forward_call& c) {
  gx::frame fr(24, 16);
  gx::stretch(c.first, c.first + 4);  // the frame
  if (c.with_a0) g::r(g::A0, c.a0);
  if (!g::call(c.routine, c.first + 8)) return;
  fr.pop();
  gx::exit_stretch(c.first + 16, c.first + 28);
  g::ret();
}

// The two empty routines, only while paused. The split between the steps is
// an estimate: the frame's sp move and ra store, the pause test (its branch's delay slot a nop), each call's pair
// (a0 in the second's delay slot), the ra reload.
void paused_pair(u32 a0, u32 site) {
  gx::frame fr(24, 16);
  g::charge(2);
  const bool p = paused();
  g::charge(1);  // the branch's delay slot
  if (p) {
    if (!g::call(kNoEffect, site)) return;
    g::r(g::A0, a0);
    if (!g::call(kNoEffectArg, site + 8)) return;
  } else {
    gx::skips(4);  // the two calls' pairs
  }
  g::charge(1);
  fr.pop();
  g::ret();
}

// The same shape with one call.
void paused_call(u32 routine, u32 site) {
  gx::frame fr(24, 16);
  g::charge(2);
  const bool p = paused();
  g::charge(1);  // the branch's delay slot
  if (p) {
    if (!g::call(routine, site)) return;
  } else {
    gx::skips(2);  // the call's pair
  }
  g::charge(1);
  fr.pop();
  g::ret();
}

// The player-record event for this cabinet's record with value 0; its life
// counter PR_LIVES first set to 1 when asked. Straight: the frame, the record
// (its counter's set) and the arguments up to the jal at `site`, then the
// exit up to `last`.
struct record_call {
  u32 first, site, last;
  bool preset;
};
void record_event(const record_call& c) {
  gx::frame fr(24, 16);
  const u32 rec = own_record();
  if (c.preset) g::wr16(rec + PR_LIVES, 1);
  gx::stretch(c.first, c.site - 4);
  g::r(g::A0, own_record());
  g::r(g::A1, 0);
  if (!g::call(kPlayerHitEvent, c.site)) return;
  fr.pop();
  gx::exit_stretch(c.site + 8, c.last);
  g::ret();
}

// A setting's string at (a0, a1): `on` in 0xE000 when set, else `off` in 0xF000.
bool show(bool set, u32 on, u32 off, u32 site) {
  return gx::call4(kPrint, site, g::r(g::A0), g::r(g::A1), set ? on : off, set ? ATTR_LABEL : ATTR_TEXT);
}
// The split between the steps is an estimate: each side sets the string's
// low half and the attribute (2 words) and leaves the other side's out; a bit
// above the low halfword takes one word more for its mask.
void value(u32 bit, u32 on, u32 off, u32 site) {
  gx::frame fr(24, 16);
  const bool set = (g::rd32(kFlowFlags) & bit) != 0;
  g::charge(bit > 0xFFFFu ? 6 : 5);
  gx::skips(2);  // the other side's string and attribute
  if (!show(set, on, off, site)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800D14F8, 800D1508) { flip({.bits = 0x1, .first = 0x800D14F8u, .last = 0x800D1508u}); }
GUEST_ROUTINE(800D150C, 800D151C) { flip({.bits = 0x2, .first = 0x800D150Cu, .last = 0x800D151Cu}); }
GUEST_ROUTINE(800D1520, 800D1530) { flip({.bits = 0x4, .first = 0x800D1520u, .last = 0x800D1530u}); }

// Flip bit 3 and set bit 16.
GUEST_ROUTINE(800D1534, 800D154C) {
  g::wr32(kFlowFlags, (g::rd32(kFlowFlags) ^ 0x8) | 0x10000);
  gx::exit_stretch(0x800D1534u, 0x800D154Cu);
  g::ret();
}

GUEST_ROUTINE(800D1550, 800D1564) { flip({.bits = 0x100000, .first = 0x800D1550u, .last = 0x800D1564u}); }

// The three-state setting of bits 24-25: off, first, second, off.
GUEST_ROUTINE(800D1568, 800D15C0) {
  // The split between the steps is an estimate: the first state's arm 5
  // words, the second bit's test 3, each of its two arms 2.
  u32 f = g::rd32(kFlowFlags);
  if (!(f & FL_THREE_STATE_1)) {
    f = (f | FL_THREE_STATE_1) & ~FL_THREE_STATE_2;
    gx::skips(3 + 2 + 2);  // the second bit's test and its arms
  } else if (!(f & FL_THREE_STATE_2)) {
    f |= FL_THREE_STATE_2;
    gx::skips(5 + 2);  // the first state's arm, the clearing arm
  } else {
    f &= ~(FL_THREE_STATE_1 | FL_THREE_STATE_2);
    gx::skips(5 + 2);  // the first state's arm, the second state's
  }
  g::wr32(kFlowFlags, f);
  g::charge(14);
  g::ret();
}

// Open the parameter-block page.
GUEST_ROUTINE(800D15C4, 800D15E0) { forward({.first = 0x800D15C4u, .routine = kOpenPageA, .with_a0 = false, .a0 = 0}); }
// Open the depth-table page.
GUEST_ROUTINE(800D15E4, 800D1600) { forward({.first = 0x800D15E4u, .routine = kOpenPageB, .with_a0 = false, .a0 = 0}); }
// Toggle the text window's output switch.
GUEST_ROUTINE(800D1604, 800D1620) {
  forward({.first = 0x800D1604u, .routine = text_window::kSetSwitch, .with_a0 = true, .a0 = u32(-1)});
}
// The player-record event for this cabinet's record.
GUEST_ROUTINE(800D1624, 800D166C) {
  record_event({.first = 0x800D1624u, .site = 0x800D1654u, .last = 0x800D166Cu, .preset = false});
}
// The same with the counter +928 set to 1 first.
GUEST_ROUTINE(800D1670, 800D16C0) {
  record_event({.first = 0x800D1670u, .site = 0x800D16A8u, .last = 0x800D16C0u, .preset = true});
}
// Two empty routines while paused (the second with 0).
GUEST_ROUTINE(800D16C4, 800D16F4) { paused_pair(0, 0x800D16DCu); }
// The same with 1.
GUEST_ROUTINE(800D16F8, 800D1728) { paused_pair(1, 0x800D1710u); }

// Flip the object panel bit; erase the panel rows, and the buffered window's
// screen area when the bit went off.
GUEST_ROUTINE(800D172C, 800D176C) {
  // The split between the steps is an estimate: the frame's sp move and ra
  // store, the flip, the bit's test (4 words), the ra reload; the calls
  // stand where those words lay them.
  gx::frame fr(24, 16);
  g::charge(2);
  flags_flip(FL_PANEL);
  if (!g::call(kPanelErase, 0x800D1744u)) return;
  g::charge(4);
  if (!(g::rd32(kFlowFlags) & FL_PANEL)) {
    if (!g::call(text_window::kBufHide, 0x800D175Cu)) return;
  } else {
    gx::skips(2);  // the blanking call's pair
  }
  g::charge(1);
  fr.pop();
  g::ret();
}

// Open the object viewer on its second list, while paused.
GUEST_ROUTINE(800D1770, 800D1798) { paused_call(kViewerOpenB, 0x800D1788u); }
// Open the object viewer on its first list, while paused.
GUEST_ROUTINE(800D179C, 800D17C4) { paused_call(kViewerOpenA, 0x800D17B4u); }

// Set bit 9 (cleared again by the next dispatcher run).
GUEST_ROUTINE(800D17C8, 800D17D8) {
  g::wr32(kFlowFlags, g::rd32(kFlowFlags) | FL_ONE_RUN_A);
  gx::exit_stretch(0x800D17C8u, 0x800D17D8u);
  g::ret();
}

GUEST_ROUTINE(800D17DC, 800D181C) { value(0x1, 0x802C3F14u, 0x802C3F18u, 0x800D1804u); }
GUEST_ROUTINE(800D1820, 800D1860) { value(0x2, 0x802C3F1Cu, 0x802C3F28u, 0x800D1848u); }
GUEST_ROUTINE(800D1864, 800D18A4) { value(0x4, 0x802C3F34u, 0x802C3F3Cu, 0x800D188Cu); }
GUEST_ROUTINE(800D18A8, 800D18E8) { value(0x8, 0x802C3F44u, 0x802C3F4Cu, 0x800D18D0u); }
GUEST_ROUTINE(800D18EC, 800D1930) { value(0x100000, 0x802C3F34u, 0x802C3F3Cu, 0x800D1918u); }

// The three-state setting's string.
GUEST_ROUTINE(800D1934, 800D1990) {
  gx::frame fr(24, 16);
  const u32 f = g::rd32(kFlowFlags);
  // The split between the steps is an estimate: the clear bit's arm 3
  // words, the second bit's test 2, each of its strings 1.
  u32 text = 0x802C3F74u, attr = ATTR_TEXT;
  if (f & FL_THREE_STATE_1) {
    attr = ATTR_LABEL;
    text = (f & FL_THREE_STATE_2) ? 0x802C3F64u : 0x802C3F6Cu;
    gx::skips(3 + 1);  // the clear bit's arm, the other string
  } else {
    gx::skips(2 + 1 + 1);  // the second bit's test and its two strings
  }
  g::charge(10);
  if (!gx::call4(kPrint, 0x800D1978u, g::r(g::A0), g::r(g::A1), text, attr)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// The object panel setting, then the selected record's id in 4 digits.
GUEST_ROUTINE(800D1994, 800D1A0C) {
  // The split between the steps is an estimate, as in the value routines.
  gx::frame fr(32, 28, gx::charged);
  fr.keep(g::S0, 20);
  fr.keep(g::S1, 24);
  g::r(g::S0, g::r(g::A0));
  g::r(g::S1, g::r(g::A1));
  const bool set = (g::rd32(kFlowFlags) & FL_PANEL) != 0;
  g::charge(7);
  gx::skips(2);  // the other side's string and attribute
  if (!show(set, 0x802C3F14u, 0x802C3F18u, 0x800D19D8u)) return;
  if (!gx::call5(kPrintHex, 0x800D19F4u, g::r(g::S0) + 4, g::r(g::S1), u32(s32(g::rds16(kSelectedId))), 4, ATTR_NUMBER))
    return;
  fr.restore(g::S0, 20);
  fr.restore(g::S1, 24);
  fr.pop();
  g::ret();
}
