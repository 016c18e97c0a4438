// The three timed plays of both player records between games: each sets
// both records up from fixed data blocks, drops the cabinet link and runs
// the full play frame until its timer (counting unpaused frames only) runs
// out. Two merge a freeze request into the pause halfword for the frame;
// one draws the in-game status display; one fades to black before its end.
#include "guest/game_states/game_states.h"

using namespace game_states;

namespace {

constexpr u32 kOwnFlagsSide1 = 0x00008002u, kOwnFlagsSide0 = 0x00008000u;
constexpr u32 kOtherFlagsSide1 = 0x80008000u, kOtherFlagsSide0 = 0x80008002u;

u32 own_record() { return record(g::rd32(kLocalIndex)); }
u32 other_record() { return record(1 - g::rd32(kLocalIndex)); }

// Steps shared by the three starts after the state's own words: inputs
// cleared, display reset, link words cleared with the coordinator bit set,
// link queue off, sound on, play globals, object pool, game-state block,
// link tracking. Call sites from `site` on, 8 bytes apart but for the link
// words' 8 and the switch's argument before the fourth; its words end at
// site + 100.
bool common_setup(u32 site) {
  if (!g::call(kCountersReset, site)) return false;
  if (!g::call(kDisplayReset, site + 8)) return false;
  g::pc(site + 16);
  g::wr32(kLocalIndex, 0);
  g::wr32(kLinkMode, 0);
  g::wr32(kLinkTimeout, 0);
  g::wr8(kGameFlags, u8(g::rd8(kGameFlags) | kCoordinatorBit));
  g::charge(8);
  if (!call1(kSetSendSwitch, site + 52, 0)) return false;
  if (!g::call(kSoundOn, site + 60)) return false;
  if (!g::call(kPlayGlobals, site + 68)) return false;
  if (!g::call(kInit, site + 76)) return false;
  if (!g::call(kResetGameState, site + 84)) return false;
  return g::call(kLinkTrackReset, site + 92);
}

// Both records of plays A and B: the own record always takes the first
// data block; the side word moves only the side bit of the flags. `site` is
// the first call's; its words end at site + 60.
bool init_records(u32 own_data, u32 other_data, u32 site) {
  g::pc(site - 40);  // its 6 words and the call's 4 moves before the jal
  u32 side = g::rd32(kSide);
  g::charge(6);
  if (!gx::call4(kRecordInit, site, g::rd32(kLocalIndex), own_data, side ? kOwnFlagsSide1 : kOwnFlagsSide0, 0))
    return false;
  g::pc(site + 8);
  side = g::rd32(kSide);
  g::charge(7);
  return gx::call4(kRecordInit, site + 52, 1 - g::rd32(kLocalIndex), other_data,
                   side ? kOtherFlagsSide1 : kOtherFlagsSide0, 0);
}

// The sound set that the other cabinet's frame type asks for (frame type 3:
// set 1, else set 2), selected only when it is not the current one.
bool follow_sound_set(u32 site) {
  g::pc(site - 36);  // its 8 words and the argument's move before the jal
  const u32 want = g::rd8(kPeerFrameType) == 3 ? 1u : 2u;
  g::charge(8);
  if (g::rd32(kSoundSetNumber) == want) {
    gx::skips(3);  // the set's selection
    return true;
  }
  return call1(kSelectSet, site, want);
}

// The play frame's fixed sequence: own-record driver and hooks, both-record
// update, object pool pass, end-of-frame 3D sequence.
bool play_frame(u32 site) {
  if (!g::call(kRecordDriver, site)) return false;
  if (!g::call(kHookCaller, site + 8)) return false;
  if (!g::call(kRecordsUpdate, site + 16)) return false;
  if (!g::call(kObjectPass, site + 24)) return false;
  return g::call(kFrameEnd3d, site + 32);
}

// Merges the freeze request into the pause halfword, keeping the pause in
// `saved` (sign-extended).
void merge_freeze(u32 saved, u32 freeze) {
  const s32 p = g::rds16(kPause);
  g::wr32(saved, u32(p));
  g::wr16(kPause, u16(u32(p) | g::rd32(freeze)));
  g::charge(7);
}

// Timer - 1; v0 = 1 when it ran out (0 or less).
s32 count_down(u32 timer) {
  const s32 t = s32(g::rd32(timer) - 1);
  g::wr32(timer, u32(t));
  g::r(g::V0, t <= 0 ? 1u : 0u);
  g::charge(6);
  return t;
}

// A per-frame routine's answer for a state that is not running: the latch's
// test, and its own return with -1, which leaves out the `words` of the
// rest of the routine; a running state leaves out that return's pair.
bool not_running(u32 latch, int words) {
  g::charge(3);
  if (g::rd32(latch) != 0) {
    gx::skips(2);  // the return of a state not running
    return false;
  }
  gx::skips(words);  // the rest of the routine
  g::r(g::V0, 0xFFFFFFFFu);
  g::ret();
  return true;
}

}  // namespace

// ---- play A: 7,200 frames, a delayed fade in, the freeze request ------------------------------

GUEST_ROUTINE(8001E100, 8001E224) {
  g::pc(0x8001E100u);
  g::charge(3);
  if (g::rd32(kPlayALatch) != 0) {
    g::ret();
    return;
  }
  // The last argument move of each of its own calls sits in the jal's delay
  // slot, charged with the call.
  gx::frame fr(24, 16);
  if (!gx::call2_in_slot(kDisplayBits, 0x8001E110u, 0, 1)) return;
  if (!gx::call3_in_slot(kFallDelayed, 0x8001E120u, kFadeColour, 30, 3)) return;
  g::pc(0x8001E128u);
  g::wr32(kStateTimer, u32(kPlayFrames));
  g::wr32(kPlayAFreeze, 0);
  g::wr32(kPauseCopy, u32(s32(g::rds16(kPause))));
  g::charge(6);
  if (!common_setup(0x8001E140u)) return;
  if (!gx::call1_in_slot(kSelectSet, 0x8001E1A4u, 0)) return;
  if (!init_records(kPlayAOwnData, kPlayAOtherData, 0x8001E1D4u)) return;
  g::pc(0x8001E210u);
  g::wr32(kPlayALatch, 1);
  g::charge(4);
  fr.pop();
  g::ret();
}

// One frame: -1 not running, 0 paused or going on, 1 when the timer ran out.
// 67 words: the split between the steps is an estimate (only the range is
// given); the two records' addresses (index x 696 and the table's base) are
// charged 8 and 7.
GUEST_ROUTINE(8001E228, 8001E330) {
  g::pc(0x8001E228u);
  if (not_running(kPlayALatch, 62)) return;
  gx::frame fr(24, 20, gx::charged);
  g::pc(0x8001E244u);
  g::charge(3);
  if (g::rds32(kStateTimer) == kPlayABitsAt) {
    if (!call2(kDisplayBits, 0x8001E258u, 1, 1)) return;
  } else {
    gx::skips(4);  // the display bits' call
  }
  g::pc(0x8001E260u);
  merge_freeze(kPauseCopy, kPlayAFreeze);
  g::charge(8);
  if (!call1(kAutoUpdate, 0x8001E2A0u, own_record())) return;
  g::charge(7);
  if (!call1(kAutoUpdate, 0x8001E2C8u, other_record())) return;
  if (!play_frame(0x8001E2D0u)) return;
  g::pc(0x8001E2F8u);
  const u16 p = u16(g::rd32(kPauseCopy));
  g::wr16(kPause, p);
  g::charge(4);
  if (p != 0) {
    gx::skips(6);  // the countdown
    g::r(g::V0, 0);
  } else {
    g::pc(0x8001E308u);
    count_down(kStateTimer);
  }
  g::charge(2);
  fr.pop();
  g::ret();
}

GUEST_ROUTINE(8001E334, 8001E33C) {
  g::pc(0x8001E334u);
  g::wr32(kPlayALatch, 0);
  g::charge(1);
  g::ret();
}

// ---- play B: 7,200 frames, the in-game status display, the freeze request --------------------

GUEST_ROUTINE(8001E340, 8001E4AC) {
  g::pc(0x8001E340u);
  g::charge(3);
  if (g::rd32(kPlayBLatch) != 0) {
    gx::skips(87);  // the rest of the routine
    g::ret();
    return;
  }
  gx::skips(2);  // the return of a state already started
  gx::frame fr(24, 16, gx::charged);
  if (!call2(kFadeDown, 0x8001E364u, kFadeColour, 30)) return;
  g::pc(0x8001E36Cu);
  g::wr32(kPlayBTimer, u32(kPlayFrames));
  g::wr32(kPlayBFreeze, 0);
  g::wr32(kPlayBSavedPause, u32(s32(g::rds16(kPause))));
  g::charge(6);
  if (!common_setup(0x8001E384u)) return;
  if (!g::call(kEmptyRoutine, 0x8001E3E8u)) return;
  if (!g::call(kStatusReset, 0x8001E3F0u)) return;
  g::pc(0x8001E3F8u);
  g::wr16(kStatusMessage, 0);
  g::charge(1);
  if (!call1(kSelectSet, 0x8001E400u, 2)) return;
  if (!init_records(kPlayBOwnData, kPlayBOtherData, 0x8001E430u)) return;
  g::pc(0x8001E46Cu);
  const u32 setting = own_record() + PR_LIVES;
  g::charge(8);
  if (g::rds16(setting) == 1) {
    g::wr16(setting, 2);
    g::charge(2);
  } else {
    gx::skips(2);  // the setting's raise
  }
  g::pc(0x8001E494u);
  g::wr32(kPlayBLatch, 1);
  g::charge(4);
  fr.pop();
  g::ret();
}

// 108 words: the split between the steps is an estimate (only the range is
// given); the records' addresses are charged as in play A, and the 7 words
// the steps leave short of the range are held by the estimates of the steps
// from the freeze's test on, near their own's proportion (the freeze's test
// 1, the time limit's test 2, the entry 1, the tile block's call 1, the
// pause's test 1, the countdown 1). The step addresses and call sites are
// placed by these words.
GUEST_ROUTINE(8001E4B0, 8001E65C) {
  g::pc(0x8001E4B0u);
  if (not_running(kPlayBLatch, 103)) return;
  gx::frame fr(32, 24, gx::charged);
  if (!follow_sound_set(0x8001E4F0u)) return;
  g::pc(0x8001E4F8u);
  merge_freeze(kPlayBSavedPause, kPlayBFreeze);
  g::charge(8);
  if (!call1(kPlayerUpdate, 0x8001E538u, own_record())) return;
  g::charge(7);
  if (!call1(kPartnerUpdate, 0x8001E560u, other_record())) return;
  if (!g::call(kLocalCounters, 0x8001E568u)) return;
  if (!g::call(kStatusDisplay, 0x8001E570u)) return;
  constexpr int kLimitTest = 8 + 2, kEntry = 4 + 1, kTileCall = 7 + 1, kCountdown = 6 + 1;
  g::pc(0x8001E578u);
  g::charge(4 + 1);  // the freeze's test
  if (g::rd32(kPlayBFreeze) != 0) {
    g::pc(0x8001E58Cu);
    g::charge(kLimitTest);
    if (g::rds16(own_record() + PR_TIME_LIMIT) < kFullCountdown) {
      const u32 entry = 1020 + 4 * (g::rd8(kLinkSetting) & 7u);
      g::charge(kEntry);
      g::charge(kTileCall - 7);  // the tile block's share, before its arguments
      if (!gx::call5(kTileBlock, 0x8001E5E0u, 36, 26, entry, 2, 2)) return;
    } else {
      gx::skips(kEntry + kTileCall);  // the tile block's entry and its call
    }
  } else {
    gx::skips(kLimitTest + kEntry + kTileCall);  // the time limit's test and the tile block
  }
  if (!play_frame(0x8001E5E8u)) return;
  g::pc(0x8001E610u);
  g::wr16(kPause, u16(g::rd32(kPlayBSavedPause)));
  g::charge(2);
  if (!g::call(kPlayerShotRay, 0x8001E618u)) return;
  g::pc(0x8001E620u);
  g::charge(3 + 1);
  if (g::rds16(kPause) != 0) {
    gx::skips(kCountdown);  // the countdown
    g::r(g::V0, 0);
  } else {
    g::pc(0x8001E630u);
    count_down(kPlayBTimer);
    g::charge(kCountdown - 6);
  }
  g::charge(2);
  fr.pop();
  g::ret();
}

GUEST_ROUTINE(8001E660, 8001E668) {
  g::pc(0x8001E660u);
  g::wr32(kPlayBLatch, 0);
  g::charge(1);
  g::ret();
}

// ---- play C: 3,600 frames from a pair of data blocks, a fade to black at the end ---------------

// 112 words: the split between the steps is an estimate (only the range is
// given); the 14 words the steps leave short of the range are held by the
// estimates of the timer's store 1, the pair entry's selection 4, its hold
// to 0-2 2, the words between each side's two set-ups 3 and the latch's
// store 1. The step addresses and call sites are placed by these words.
GUEST_ROUTINE(8001E66C, 8001E828) {
  constexpr int kBetween = 6 + 3, kSideSetUps = 4 + 2 + kBetween + 4 + 2;
  g::pc(0x8001E66Cu);
  g::charge(3);
  if (g::rd32(kStateLatch) != 0) {
    gx::skips(107);  // the rest of the routine
    g::ret();
    return;
  }
  gx::skips(2);  // the return of a state already started
  gx::frame fr(24, 16, gx::charged);
  if (!call2(kFadeDown, 0x8001E690u, kFadeColour, 30)) return;
  g::pc(0x8001E698u);
  g::wr32(kPlayCTimer, u32(kPlayCFrames));
  g::charge(2 + 1);
  if (!common_setup(0x8001E6A4u)) return;
  if (!call1(kSelectSet, 0x8001E70Cu, 2)) return;
  // The pair entry by the selector, one further on side 1 (signed remainder,
  // then held to 0-2). Word 0 goes to the record that plays side 1.
  g::pc(0x8001E714u);
  const s32 sel = g::rds32(kGameCycle);
  u32 side = g::rd32(kSide);
  s32 k = side == 0 ? sel % 3 : s32(u32(sel) + 1u) % 3;
  gx::host_divides(1);  // the remainder by 3, its cycles in the count
  g::charge((side == 0 ? 13 : 14) + 35);
  if (side == 0) gx::skips(1);  // side 1's step of the selector
  if (k < 0)
    k = 0;
  else if (k >= 3)
    k = 2;
  const u32 entry = kPlayCPairs + 8u * u32(k);
  g::charge(4 + 2);
  if (side == 0) {
    g::pc(0x8001E764u);
    if (!gx::call4(kRecordInit, 0x8001E774u, g::rd32(kLocalIndex), g::rd32(entry + 4), kOwnFlagsSide0, 0)) return;
    g::pc(0x8001E77Cu);
    g::charge(kBetween);
    if (!gx::call4(kRecordInit, 0x8001E7B0u, 1 - g::rd32(kLocalIndex), g::rd32(entry), kOtherFlagsSide0, 0)) return;
    gx::skips(kSideSetUps);  // side 1's two set-ups
  } else {
    gx::skips(kSideSetUps);  // side 0's two set-ups
    g::pc(0x8001E7B8u);
    if (!gx::call4(kRecordInit, 0x8001E7C8u, g::rd32(kLocalIndex), g::rd32(entry), kOwnFlagsSide1, 0)) return;
    g::pc(0x8001E7D0u);
    g::charge(kBetween);
    if (!gx::call4(kRecordInit, 0x8001E804u, 1 - g::rd32(kLocalIndex), g::rd32(entry + 4), kOtherFlagsSide1, 0)) return;
  }
  g::pc(0x8001E80Cu);
  g::wr32(kStateLatch, 1);
  g::charge(4 + 1);
  fr.pop();
  g::ret();
}

// 84 words: the split between the steps is an estimate (only the range is
// given); the other record's address is charged as in play A, the fade's
// test 3. The 11 words the steps leave short of the range are held by the
// estimates of the record's lives 2, the other record's 2, the pause's test
// 2, the countdown 2, the fade's test 2 and the close 1. The step addresses
// and call sites are placed by these words.
GUEST_ROUTINE(8001E82C, 8001E978) {
  constexpr int kCountdown = 6 + 2, kFadeTest = 3 + 2, kFade = 5;
  g::pc(0x8001E82Cu);
  if (not_running(kStateLatch, 79)) return;
  gx::frame fr(24, 20, gx::charged);
  if (!follow_sound_set(0x8001E86Cu)) return;
  g::pc(0x8001E874u);
  g::wr16(own_record() + PR_LIVES, 4);
  g::charge(8 + 2);
  if (!call1(kDemoUpdate, 0x8001E8A0u, own_record())) return;
  g::charge(7 + 2);
  if (!call1(kAutoUpdate, 0x8001E8D0u, other_record())) return;
  if (!play_frame(0x8001E8D8u)) return;
  if (!g::call(kDemoShotRay, 0x8001E900u)) return;
  g::pc(0x8001E908u);
  g::charge(3 + 2);
  if (g::rds16(kPause) != 0) {
    gx::skips(kCountdown + kFadeTest + kFade);  // the countdown, the fade's test and the fade
    g::r(g::V0, 0);
  } else {
    g::pc(0x8001E91Cu);
    const s32 t = count_down(kPlayCTimer);
    g::charge(kCountdown - 6);
    g::charge(kFadeTest);
    if (t == kPlayCFadeAt) {
      if (!call2(kFadeUp, 0x8001E958u, kFadeColour, 30)) return;
      g::r(g::V0, 0);
      g::charge(1);
    } else {
      gx::skips(kFade);  // the fade and v0's clear
    }
  }
  g::charge(2 + 1);
  fr.pop();
  g::ret();
}

// Its range holds two words after the return's delay slot, before
// 0x8001E990, that no path runs.
GUEST_ROUTINE(8001E97C, 8001E98C) {
  g::pc(0x8001E97Cu);
  gx::skips(2);  // the two words past the return
  g::wr32(kStateLatch, 0);
  g::charge(1);
  g::ret();
}
