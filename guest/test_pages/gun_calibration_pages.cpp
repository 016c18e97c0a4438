// The gun calibration pages: a one-shot page (centre shot, default scales)
// and a four-step page (centre, top, bottom shots; fixed scales), both saving
// the references in the settings block and handing them to the aim code;
// and the step of the gun code's own capture-and-test screen.
#include "guest/test_pages/test_pages.h"
#include "guest/gx.h"
#include "guest/program_addresses.h"

using namespace test_pages;

namespace {

constexpr u32 kFreeAim = 0x8000F51Cu;       // free-aim view, shots leave marks
constexpr u32 kCentreTarget = 0x8000F6C4u;  // v0 = 1: usable shot at the centre
constexpr u32 kBottomTarget = 0x8000F874u;  // v0 = 1: usable shot at the bottom
using prog::kCopyRefs;
using prog::kCaptureStep;
constexpr u32 kHRef = 0x802CEE0Cu, kVRef = 0x802CEE0Eu, kScaleUp = 0x802CEE12u, kScaleDown = 0x802CEE14u;
constexpr u32 kScaleUpDefault = 0x802C24DEu, kScaleDownDefault = 0x802C24E0u;
constexpr u32 kCentreH = 0x802CE7E0u, kCentreV = 0x802CE7E4u;  // words: the centre shot
constexpr u32 SW_START = 0x0080;                               // in switch_new
constexpr u32 SW_LEAVE_HELD = 0x1000;                          // in switch_now, with confirm: leave

bool colour(u32 site, u32 rgb) { return screens::call1(screens::kBackdrop, site, rgb); }

// Step 0's switches: leave (confirm while 0x1000 held) or start a run. Its
// words (an estimate, and so are its call sites, from `at`, its first word):
// the leave's test 4, the leave 17 (the clear's pair, the backdrop's call with
// its move, the POP), the start's test 3 and the start 6.
bool leave_or_start(u32 at) {
  const u32 fresh = g::rd16(kSwitchNew);
  g::charge(4);
  if ((fresh & SW_CONFIRM) && (g::rd16(kSwitchNow) & SW_LEAVE_HELD)) {
    if (!clear_page(at + 4 * 4)) return false;
    if (!colour(at + 7 * 4, 0)) return false;
    pop();
    gx::skips(3 + 6);  // the start's test and the start
    return true;
  }
  gx::skips(2 + 3 + 12);  // the leave
  g::charge(3);
  if ((fresh & SW_CONFIRM) || (fresh & SW_START)) {
    if (!clear_page(at + 24 * 4)) return false;
    g::wr16(kHRef, 1);
    g::wr16(kCursor, 1);
    g::charge(4);
  } else {
    gx::skips(2 + 4);  // the start
  }
  return true;
}

// The end of a run: save, hand over, clear, back to step 0; `site` the save's
// call, the other two calls' pairs right after it.
bool finish(u32 site) {
  if (!save_settings(site)) return false;
  if (!screens::call0(kCopyRefs, site + 8)) return false;
  if (!clear_page(site + 0x10u)) return false;
  g::wr16(kCursor, 0);
  g::charge(2);
  return true;
}

// A value's line, with `share` words of the page's that no step names.
bool value(u32 site, s32 row, u32 addr, int share) {
  g::charge(3 + share);
  return screens::print_dec(site, 10, row, g::rds16(addr), 8, ATTR_NORMAL);
}

}  // namespace

// The one-shot page. The split of its words between the steps is an estimate,
// and so are the call sites placed by it: each call its argument moves and
// its jal pair, the step's test 3, the shot's test 2 and its stores 12, the
// end 3.
GUEST_ROUTINE(8000F94C, 8000FA74) {
  gx::frame fr(24, 16);
  if (!colour(0x8000F950u, 0)) return;
  g::charge(3);
  if (g::rds16(kCursor) == 0) {
    if (!print(0x8000F974u, 10, 2, 0x802C2738u, ATTR_NORMAL)) return;
    if (!screens::call0(kFreeAim, 0x8000F97Cu)) return;
    if (!leave_or_start(0x8000F984u)) return;
  } else {
    if (!screens::call0(kCentreTarget, 0x8000F9FCu)) return;
    g::charge(2);
    if (g::r(g::V0) == 1) {
      g::wr16(kHRef, g::rd16(kRawGunX));
      g::wr16(kVRef, u16(2u * g::rd16(kRawGunY)));
      g::wr16(kScaleUp, g::rd16(kScaleUpDefault));
      g::wr16(kScaleDown, g::rd16(kScaleDownDefault));
      g::charge(12);
      if (!finish(0x8000FA44u)) return;
    }
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// The four-step page.
GUEST_ROUTINE(8000FA78, 8000FD5C) {
  gx::frame fr(32, 24);
  if (!colour(0x8000FA7Cu, 0x606060u)) return;
  const s32 step = g::rds16(kCursor);
  // The split between the steps is an estimate, and so are the call sites
  // placed by it, each step's branch after the one before: the words before
  // the steps 7 (the choice of step 4 among them), the steps' branches, the
  // end 3. The branches hold the 9 words of the range that the estimates
  // leave, in proportion to their words: step 0 4 (one with each value),
  // step 1 1 and step 3 1 (with the target), step 2 3 (with each line and
  // the target).
  g::charge(4);
  // The words of each step's branch: step 0 the title 6, the four values 40,
  // the free-aim view 2 and the switches 30; step 1 the target 4 and its
  // shot 12; step 2 the lines 12, the target 18, the gun step 5, the
  // reading 8 and its shot 4; step 3 the target 4 and its shot 20; each with
  // its share.
  constexpr int kStep0 = 6 + 40 + 2 + 30 + 4, kStep1 = 4 + 12 + 1, kStep2 = 12 + 18 + 5 + 8 + 4 + 3,
                kStep3 = 4 + 20 + 1;
  constexpr u32 kAt0 = 0x8000FA78u + 4 * 7, kAt1 = kAt0 + 4 * kStep0, kAt2 = kAt1 + 4 * kStep1,
                kAt3 = kAt2 + 4 * kStep2;
  static_assert(kAt3 + 4 * (kStep3 + 3 + 2) == 0x8000FD5Cu + 4);  // the end and the return's pair close the range
  if (step == 0) {
    gx::skips(kStep1 + kStep2 + kStep3);
    if (!print(kAt0 + 4 * 4, 7, 2, 0x8011AA4Cu, ATTR_NORMAL)) return;
    if (!value(kAt0 + 4 * 15, 4, kHRef, 1)) return;
    if (!value(kAt0 + 4 * 26, 5, kVRef, 1)) return;
    if (!value(kAt0 + 4 * 37, 6, kScaleUp, 1)) return;
    if (!value(kAt0 + 4 * 48, 7, kScaleDown, 1)) return;
    if (!screens::call0(kFreeAim, kAt0 + 4 * 50)) return;
    if (!leave_or_start(kAt0 + 4 * 52)) return;
  } else if (step == 1) {
    gx::skips(kStep0 + kStep2 + kStep3);
    g::charge(1);  // the step's share
    if (!screens::call0(kCentreTarget, kAt1 + 4 * 1)) return;
    g::charge(2);
    if (g::r(g::V0) == 1) {
      g::wr32(kCentreH, u32(s32(g::rds16(kRawGunX))));
      g::wr32(kCentreV, 2u * g::rd16(kRawGunY));
      g::charge(8);
      if (!clear_page(kAt1 + 4 * 13)) return;
      g::wr16(kCursor, 2);
      g::charge(2);
    } else {
      gx::skips(8 + 2 + 2);  // the shot's stores, the clear and the step
    }
  } else if (step == 2) {
    gx::skips(kStep0 + kStep1 + kStep3);
    g::charge(1);  // the first line's share
    if (!print(kAt2 + 4 * 5, 7, 26, 0x8011AB98u, ATTR_NORMAL)) return;
    g::charge(1);  // the second line's share
    if (!print(kAt2 + 4 * 12, 7, 28, 0x802C2980u, ATTR_NORMAL)) return;
    g::charge(1);  // the target's share
    if (!gun_target(kAt2 + 4 * 25, 0, ATTR_SELECTED)) return;
    if (!screens::call1(kAimStep, kAt2 + 4 * 34, u32(GUN_PLAIN))) return;
    g::charge(2);
    const bool shot = g::r(g::V0) != 0;
    if (!shot) gx::skips(8);  // the reading's test
    if (shot && gun_reading_usable()) {
      if (!clear_page(kAt2 + 4 * 46)) return;
      g::wr16(kCursor, 3);
      g::charge(2);
    } else {
      gx::skips(2 + 2);  // the clear and the step
    }
  } else if (step == 3) {
    gx::skips(kStep0 + kStep1 + kStep2);
    g::charge(1);  // the step's share
    if (!screens::call0(kBottomTarget, kAt3 + 4 * 1)) return;
    g::charge(2);
    if (g::r(g::V0) == 1) {
      g::wr16(kHRef, u16(g::rd32(kCentreH)));
      g::wr16(kVRef, u16(g::rd32(kCentreV)));
      g::wr16(kScaleUp, 98);
      g::wr16(kScaleDown, 120);
      g::charge(10);
      if (!finish(kAt3 + 4 * 17)) return;
    } else {
      gx::skips(10 + 10);  // the references and the end of the run
    }
  } else {
    gx::skips(kStep0 + kStep1 + kStep2 + kStep3);
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// One step of the gun code's capture-and-test screen; confirm or 0x80 sends
// it back to capturing.
GUEST_ROUTINE(8000FE34, 8000FE54) {
  gx::frame fr(24, 16);
  g::pc(0x8000FE3Cu);
  g::r(g::A0, g::rd16(kSwitchNew) & (SW_CONFIRM | SW_START));
  gx::stretch(0x8000FE34u, 0x8000FE40u);
  if (!g::call(kCaptureStep, 0x8000FE44u)) return;
  fr.pop();
  gx::exit_stretch(0x8000FE4Cu, 0x8000FE54u);
  g::ret();
}
