// The gate to the test menu: once a pass, the test switch or DIP switch 1
// puts the game into the test mode (silenced, blanked, menu reset) and their
// release takes it out again (credits taken, settings saved); the cabinet
// switches are copied into the settings block every pass.
#include "guest/test_pages/test_pages.h"
#include "guest/program_addresses.h"

using namespace test_pages;

namespace {

using prog::kTopMode;
constexpr u32 MODE_TEST = 0x40, MODE_AFTER_TEST = 2;
constexpr u32 SW_TEST = 0x0004, SW_SIDE = 0x0040, SW_DIRECT = 0x4000;  // in switch_now
constexpr u32 DIP_TEST_OFF = 0x0001, DIP_BYTE6_OFF = 0x0040;
using prog::kSoundRunning;  // s16: frames the sound CPU has run, up to 10
using prog::kSoundInit;
using prog::kPause;
using prog::kBookkeepingSubpage;
constexpr u32 kLinkType = 0x802F3D12u, kLinkLength = 0x802F3910u, kLinkData = 0x802F3912u;
using prog::kOwnStamp;

constexpr u32 kSettingsCheck = 0x8000FEB4u;
using prog::kCoins;
using prog::kSpendCoins;
using prog::kReadCredits;
using prog::kSpendCredits;
constexpr u32 kWord730 = 0x80002700u, kWord734 = 0x800026F4u;  // a0 = value
using prog::kDisplayBits;                                      // (a0, a1): K5M1 control switches
using prog::kFadeStop;
using prog::kDepthFade;    // (curve, entries, colour, frames)
using prog::kRasterSplit;  // (line request, word)
using prog::kFadeDown;     // (colour, frames)
using prog::kSoundSetup;
using prog::kChannelStop;
using prog::kCopyRefs;

// A call whose one argument is set in its jal's delay slot (the move is in
// the call's charge).
bool call_slot_a0(u32 routine, u32 site, u32 a0) {
  g::r(g::A0, a0);
  return g::call(routine, site);
}

bool pass_coins(u32 site) {
  if (!screens::call0(kCoins, site)) return false;
  g::pc(site + 8);
  return call_slot_a0(kSpendCoins, site + 8, g::r(g::V0));
}

// The test menu opens on page 12; leaving it goes back through 10 to 0.
void direct_preset() {
  g::wr16(kPageStack + 0, 0);
  g::wr16(kPageStack + 2, 2);
  g::wr16(kPageStack + 4, 10);
  g::wr16(kPageStack + 6, 2);
  g::wr16(kPageDepth, 2);
  g::wr16(kTestPage, 12);
  g::wr16(kCursor, 0);
  g::charge(12);
}

// The way out of the test mode; the mode word is left to the caller.
// The calls follow each other jal after jal, each argument set in the
// delay slot, except for the words at +0x48, +0x54 and +0x60-+0x64.
bool exit_sequence(u32 at) {
  if (!clear_page(at)) return false;
  if (!call_slot_a0(kWord730, at + 0x08u, 0)) return false;
  if (!call_slot_a0(kWord734, at + 0x10u, 0)) return false;
  if (!call_slot_a0(screens::kSetTextMode, at + 0x18u, 1)) return false;
  if (!call_slot_a0(screens::kSetTextMode, at + 0x20u, 2)) return false;
  if (!pass_coins(at + 0x28u)) return false;
  if (!screens::call0(kReadCredits, at + 0x38u)) return false;
  g::pc(at + 0x40u);
  if (!call_slot_a0(kSpendCredits, at + 0x40u, g::r(g::V0))) return false;
  g::r(g::A1, kSettings);
  g::charge(1);
  if (!call_slot_a0(kBlockWrite, at + 0x4Cu, 2)) return false;
  g::pc(at + 0x54u);
  g::wr16(kPause, 0);
  g::charge(1);
  if (!call_slot_a0(kChannelStop, at + 0x58u, 0)) return false;
  g::pc(at + 0x60u);
  g::wr16(kSoundInit, 1);
  g::charge(2);
  return screens::call0(kCopyRefs, at + 0x68u);
}

}  // namespace

// Enter the test mode.
GUEST_ROUTINE(8000FFDC, 800100D4) {
  // The calls follow each other jal after jal, the last argument of each
  // set in its delay slot; the words between them are charged as they
  // stand (the frame and one word before the first).
  gx::frame fr(24, 16);
  g::charge(3);
  if (!screens::call0(kSettingsCheck, 0x8000FFE8u)) return;
  if (!pass_coins(0x8000FFF0u)) return;
  if (!call_slot_a0(kWord730, 0x80010000u, 0)) return;
  if (!call_slot_a0(kWord734, 0x80010008u, 0)) return;
  if (!clear_page(0x80010010u)) return;
  if (!gx::call_args(kDisplayBits, 0x8001001Cu, 1, 1, 1, g::r(g::A2), g::r(g::A3))) return;
  if (!call_slot_a0(screens::kSetTextMode, 0x80010024u, 1)) return;
  if (!screens::call0(kFadeStop, 0x8001002Cu)) return;
  if (!gx::call_args(kDepthFade, 0x8001003Cu, 2, 0, 0, 0, 0)) return;
  if (!call_slot_a0(screens::kBackdrop, 0x80010044u, 0)) return;
  if (!gx::call_args(kRasterSplit, 0x80010050u, 1, 0xFFFFFFFFu, 0, g::r(g::A2), g::r(g::A3))) return;
  if (!gx::call_args(kFadeDown, 0x8001005Cu, 1, 0, 1, g::r(g::A2), g::r(g::A3))) return;
  g::pc(0x80010064u);
  g::wr16(kCursor, 0);
  g::wr16(kIdle, 0);
  g::wr16(kBookkeepingSubpage, 0);
  const u32 stamp = g::rd32(kOwnStamp);
  g::wr8(kLinkType, 5);
  g::wr16(kLinkLength, 4);
  g::wr8(kLinkData + 0, u8(stamp >> 24));
  g::wr8(kLinkData + 1, u8(stamp >> 16));
  g::wr8(kLinkData + 2, u8(stamp >> 8));
  g::wr8(kLinkData + 3, u8(stamp));
  g::charge(17);
  if (!screens::call0(kSoundSetup, 0x800100A8u)) return;
  g::pc(0x800100B0u);
  g::wr16(kSoundInit, 0);
  g::wr16(kPause, 0);
  g::charge(2);
  if (!screens::call0(kCopyRefs, 0x800100B8u)) return;
  g::pc(0x800100C0u);
  g::wr32(kTopMode, MODE_TEST);
  g::wr16(kTestPage, 0);
  g::charge(4);
  fr.pop();
  g::ret();
}

// The exit sequence as a routine of its own.
GUEST_ROUTINE(800100D8, 8001015C) {
  gx::frame fr(24, 16);
  g::charge(3);
  if (!exit_sequence(0x800100E4u)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}

// The direct-entry preset.
GUEST_ROUTINE(80010160, 80010194) {
  direct_preset();
  g::ret();
}

// The test switch and DIP switch 1, once a pass. The split between the
// steps is an estimate: the frame 2, the switch's test 4, the DIP switch's
// 5, the mode's test 4, the entry's call, the direct entry's test 3 with its
// preset (13) and the jump past the other side (2); the sound count's test
// 4, the early return's ra reload with its own return 3, the mode's test 4,
// the exit sequence (28) and the mode's store 2; the two setting bytes 5 and
// 8, the close 1. The entry's and the exit sequence's sites are placed by
// these words.
GUEST_ROUTINE(80010198, 80010304) {
  constexpr int kDipTest = 5, kModeTest = 4, kDirect = 3 + 13 + 2, kEarly = 3, kExit = 28 + 2;
  constexpr int kWanted = kModeTest + 2 + kDirect;  // the mode's test, the entry and the preset
  constexpr int kSettled = kModeTest + kExit;       // the mode's test, the exit sequence and the store
  constexpr int kCopies = 5 + 8, kClose = 1 + 2;    // the setting bytes, the ra reload and the return
  gx::frame fr(24, 16);
  bool wanted = (g::rd16(kSwitchNow) & SW_TEST) != 0;
  g::charge(2 + 4);
  if (!wanted) {
    wanted = (gx::io_rd16(controls::kDipSwitches) & DIP_TEST_OFF) == 0;
    g::charge(kDipTest);
  } else {
    gx::skips(kDipTest);
  }
  if (wanted) {
    gx::skips(4 + kEarly + kSettled);  // the other side
    g::charge(kModeTest);
    if (g::rd32(kTopMode) == MODE_TEST) {
      gx::skips(2 + kDirect);  // the entry
    } else {
      if (!screens::call0(0x8000FFDCu, 0x800101D4u)) return;
      g::charge(3);
      if (g::rd16(kSwitchNow) & SW_DIRECT) {
        direct_preset();
        g::charge(1 + 2);  // the inline copy here takes 13 words, then the jump
      } else {
        gx::skips(kDirect - 3);
      }
    }
  } else {
    gx::skips(kWanted);  // the other side
    g::charge(4);
    if (g::rds16(kSoundRunning) < 3) {
      gx::skips(kSettled + kCopies + kClose);  // the rest and its close
      g::charge(1);
      fr.pop();
      g::ret();
      return;
    }
    gx::skips(kEarly);
    g::charge(kModeTest);
    if (g::rd32(kTopMode) == MODE_TEST) {
      if (!exit_sequence(0x80010250u)) return;
      g::wr32(kTopMode, MODE_AFTER_TEST);
      g::charge(2);
    } else {
      gx::skips(kExit);
    }
  }
  g::wr8(setting(0x03), u8((g::rd16(kSwitchNow) & SW_SIDE) ? 1 : 0));
  g::charge(5);
  const u32 dip = gx::io_rd16(controls::kDipSwitches);
  g::wr8(setting(0x06), u8(1u - ((dip & DIP_BYTE6_OFF) ? 1u : 0u)));
  g::charge(8 + 1);  // the second byte and the ra reload
  fr.pop();
  g::ret();
}
