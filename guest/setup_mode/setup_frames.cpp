// The per-frame handlers of the set-up mode and of the screen-sequence mode.
// Each frame they take in the other cabinet's frame, convert coins, run the
// request countdown that lets two linked cabinets leave a scene in the same
// frame, run the scene (or the screen sequence), start a paid game and send
// this cabinet's set-up record.
#include <algorithm>
#include <iterator>

#include "guest/setup_mode/setup_mode.h"

using namespace setup_mode;

namespace {

// The request countdown and its linked alignment, the same in both modes.
// 65 words: the split between the steps is an estimate (no addresses are
// given inside it): the decrement and the first test (5), the park (4), the
// second test (2) and its clearing (4), the third test (2) and the leave
// request (8); the wish's test (3) and restart (4); the link status (4), the
// stamps and sides (8), the peer wish's test (4) and restart (5), the
// resync's tests (4) and store (8).
void request_countdown() {
  s32 t = s32(g::rds16(kCountdown)) - 1;
  g::wr16(kCountdown, u16(t));
  g::charge(5);
  if (t < kIdleBelow) {
    gx::skips(2 + 4 + 2 + 8);  // the other arms
    t = kParked;
    g::wr16(kCountdown, u16(t));
    g::wr16(kResync, 0);
    g::charge(4);
  } else if (g::charge(2), t < 0) {
    gx::skips(2 + 8 + 4);  // the third arm, the park
    clear_flags(kLeaveWish);
    g::charge(4);
  } else if (g::charge(2), t == 0) {
    gx::skips(4 + 4);  // the park, the clearing
    g::wr16(kEndRequest, g::rd16(kResync) == 1 ? 2 : 1);
    clear_flags(kLeaveWish);
    g::charge(8);
  } else {
    gx::skips(4 + 4 + 8);  // every arm's body
  }
  g::charge(3);
  if (t < kIdleBelow && (g::rd32(kOwnBlock + REC_FLAGS) & kLeaveWish)) {
    t = 4;
    g::wr16(kCountdown, u16(t));
    g::charge(4);
  } else {
    gx::skips(4);  // the restart
  }
  g::charge(4);
  if (g::rd8(kPeerBlock + REC_LINK) != 1) {
    gx::skips(8 + 4 + 5 + 4 + 8);  // the linked alignment
    return;
  }
  g::charge(8);
  if (!linked()) {
    gx::skips(4 + 5 + 4 + 8);  // the alignment's two steps
    return;
  }
  g::charge(4);
  if (t < kIdleBelow && (g::rd32(kPeerBlock + REC_FLAGS) & kLeaveWish)) {
    t = 4 - s32(g::rd16(kLinkFrameAt));
    g::wr16(kCountdown, u16(t));
    g::charge(5);
  } else {
    gx::skips(5);  // the restart
  }
  g::charge(4);
  if (t > 0 && g::rd16(kResync) == 0 && g::rds8(kPeerBlock + REC_SCENE) >= 16 &&
      g::rd8(kOwnBlock + REC_SCENE) != g::rd8(kPeerBlock + REC_SCENE)) {
    g::wr16(kResync, 1);
    g::charge(8);
  } else {
    gx::skips(8);  // the store
  }
}

// Ends every running activity but `except` (0: none), in the fixed order:
// the end routines take no arguments, so each is its jal pair alone, one
// after the other from `site`.
bool end_all(u32 except, u32 site) {
  for (u32 routine : kEndRoutines) {
    if (routine == except) continue;
    if (!g::call(routine, site)) return false;
    site += 8;
  }
  return true;
}

// A coin came in, or a paid start is asked for; never while paused. Each
// case that asks has its own copy (13 words: the pause's test 4, the flag's
// 3, the credits' and the input's 6), charged at the asking case's place.
bool coin_or_start(const g::place& at = g::place()) {
  g::charge(4, at);
  if (g::rds16(kPause) != 0) return false;
  g::charge(3, at);
  if (g::rd32(kCreditAdded) != 0) return true;
  g::charge(6, at);
  return g::rds32(kCredits) >= g::rds32(kStartPrice) && (g::rd16(kSwitchNew) & kStartInput);
}

bool price_and_credits() { return g::rds32(kStartPrice) > 0 && g::rds32(kCredits) > 0; }

// The stores a case makes, each charged at the case's own place: the scene
// byte (2), the credit-added flag (1 for 0, 2 for another value), the
// request countdown's -1 (2) and the wanted text mode (2).
void scene(u32 n, const g::place& at = g::place()) {
  g::wr8(kOwnBlock + REC_SCENE, u8(n));
  g::charge(2, at);
}
void credit_added(u32 v, const g::place& at = g::place()) {
  g::wr32(kCreditAdded, v);
  g::charge(v == 0 ? 1 : 2, at);
}
void idle_countdown(u32 entry, const g::place& at = g::place()) {
  g::pc(entry);
  g::wr16(kCountdown, u16(-1));
  g::charge(2, at);
}
void wanted(s32 mode, const g::place& at = g::place()) {
  g::wr32(kWantedTextMode, u32(mode));
  g::charge(2, at);
}

// The tail of the case entries that keep the request countdown: to the
// timed screens on the agreement codes 5 and 6, else to the overlay screen on
// a coin or a start. 34 words (0x800181F8-0x8001827C), an estimate: the codes' test (4), scene 8
// (2), the price's and the credits' test (6), the flag and scene 10 (3), the
// coin or start (13), the flag and scene 0 (4), the jump to the frame's end
// (2).
void common_tail(s32 code) {
  g::charge(4);
  if (code == 5 || code == 6) {
    scene(8);
    g::charge(6);
    if (price_and_credits()) {
      credit_added(0);
      scene(10);
    }
  } else if (coin_or_start()) {
    credit_added(1);
    scene(0);
  }
  g::charge(2);
}

enum class flow { on, unwind };

// The case entries of the scene case table.
constexpr u32 kCaseEntries[] = {0x80017B14u, 0x80017BB0u, 0x80017BC0u, 0x80017C54u, 0x80017C64u,
                                0x80017D38u, 0x80017DC0u, 0x80017FB8u, 0x80018050u, 0x80018080u,
                                0x800180F8u, 0x80018140u, 0x800181A0u, 0x800181B4u};

// The 33 words of the block of 0x80017BC0 that its two 4-word neighbours run
// on in: the wanted mode (2), 18 words no step names, the end calls, the
// scene's store and the jump (3).
flow ended_then_scene(u32 n) {
  wanted(8);
  g::charge(18);
  if (!end_all(0, 0x80017C20u)) return flow::unwind;
  g::wr8(kOwnBlock + REC_SCENE, u8(n));
  g::charge(3);
  return flow::on;
}

// The 16 words of the block of 0x800181B4 that 0x800181A0 runs on in: the
// mode's store (1), 3 words no step names, the end calls and the jump to the
// common tail (2); then the tail.
flow ended_then_tail(s32 code) {
  g::charge(1 + 3);
  if (!end_all(0, 0x800181C8u)) return flow::unwind;
  g::charge(2);
  common_tail(code);
  return flow::on;
}

// The scene's case entry: what it ends, the text mode it wants, and the scene
// change it makes on coins, the start input or the other cabinet's state.
// Each case's block runs from its entry to the next entry (the last to the
// common tail at 0x800181F8); how its words split among its steps is
// an estimate: its stores and its tests as above, its end calls one after
// the other, the jump to the text screen's step at 0x80018280 (2), and the block's words
// that no step names charged with its first stores, which every path of the
// case runs. 0x80017BB0 and 0x80017C54 (4 words: the countdown's store and
// the jump with scene 20) run on in the block of 0x80017BC0 past its own
// first 4 words (the countdown, the flag and scene 0); 0x800181A0 (5 words:
// the setting's test 3 and the mode's choice 2) runs on in the block of
// 0x800181B4 past its own choice of mode 8 (1). The common tail follows the
// last block, at 0x800181F8.
flow scene_case(u32 entry, s32 code) {
  switch (entry) {
    case 0x80017B14u:  // 39 words
      idle_countdown(0x80017B14u);
      wanted(8);
      g::charge(16);  // the block's words no step names
      if (!end_all(0, 0x80017B64u)) return flow::unwind;
      g::charge(4);
      if (code == 5 || code == 6) {
        credit_added(0);
        scene(10);
      }
      g::charge(2);
      return flow::on;
    case 0x80017BB0u:  // 4 words
      idle_countdown(0x80017BB0u);
      g::charge(2);  // the jump into the block of 0x80017BC0, scene 20 in its slot
      return ended_then_scene(20);
    case 0x80017C54u:  // 4 words, as 0x80017BB0's
      idle_countdown(0x80017C54u);
      g::charge(2);
      return ended_then_scene(20);
    case 0x80017BC0u:  // 37 words, 33 of them shared with the two above
      idle_countdown(0x80017BC0u);
      credit_added(0);
      g::charge(1);  // the choice of scene 0
      return ended_then_scene(0);
    case 0x80017C64u:  // 53 words
      idle_countdown(0x80017C64u);
      wanted(8);
      g::charge(20);  // the block's words no step names
      if (!end_all(0, 0x80017CC4u)) return flow::unwind;
      if (coin_or_start()) {
        credit_added(1);
        scene(10);
      }
      g::charge(2);
      return flow::on;
    case 0x80017D38u:  // 34 words
      idle_countdown(0x80017D38u);
      wanted(8);
      g::charge(18);  // the block's words no step names
      if (!end_all(0, 0x80017D90u)) return flow::unwind;
      g::charge(2);
      return flow::on;
    case 0x80017DC0u:  // 126 words
      // The game state of the game-state screen keeps running on code 5.
      idle_countdown(0x80017DC0u);
      wanted(8);
      g::charge(85);  // the block's words no step names
      if (!end_all(kEndState8, 0x80017F24u)) return flow::unwind;
      g::charge(3);
      if (code == 5) {
        if (coin_or_start()) {
          credit_added(1);
          scene(14);
        }
        g::charge(2);
        return flow::on;
      }
      if (!g::call(kEndState8, 0x80017F9Cu)) return flow::unwind;
      g::wr8(kOwnBlock + REC_SCENE, code == 6 ? 8 : 20);
      g::charge(3 + 2);  // the scene's choice and store, the jump
      return flow::on;
    case 0x80017FB8u:  // 38 words
      idle_countdown(0x80017FB8u);
      wanted(8);
      g::charge(16);  // the block's words no step names
      if (!end_all(0, 0x80018008u)) return flow::unwind;
      g::charge(3);
      if (code != 5) {
        credit_added(0);
        scene(0);
      }
      g::charge(2);
      return flow::on;
    // The entries of the common tail, their own steps: the mode's store, the
    // block's words no step names, the end calls and the jump to the tail (2).
    case 0x80018050u:  // 12 words
      wanted(-1);
      if (!end_all(kEndState4, 0x80018058u)) return flow::unwind;
      g::charge(2);
      common_tail(code);
      return flow::on;
    case 0x80018080u:  // 30 words
      wanted(-1);
      g::charge(18);  // the block's words no step names
      if (!end_all(kEndSequence, 0x800180D0u)) return flow::unwind;
      g::charge(2);
      common_tail(code);
      return flow::on;
    case 0x800180F8u:  // 18 words
      wanted(2);
      g::charge(6);  // the block's words no step names
      if (!end_all(kEndState0, 0x80018118u)) return flow::unwind;
      g::charge(2);
      common_tail(code);
      return flow::on;
    case 0x80018140u:  // 24 words
      wanted(8);
      g::charge(12);  // the block's words no step names
      if (!end_all(kEndStateF8, 0x80018178u)) return flow::unwind;
      g::charge(2);
      common_tail(code);
      return flow::on;
    case 0x800181A0u:  // 5 words
      g::pc(0x800181A0u);
      g::wr32(kWantedTextMode, g::rd8(kScreenSetting) == 1 ? 24 : 8);
      g::charge(3 + 2);  // the setting's test, the mode's choice
      return ended_then_tail(code);
    case 0x800181B4u:  // 17 words, 16 of them shared with the one above
      g::pc(0x800181B4u);
      g::wr32(kWantedTextMode, 8);
      g::charge(1);  // the mode's choice
      return ended_then_tail(code);
    default:
      return flow::unwind;  // no case entry: the caller jumped before
  }
}

}  // namespace

// One frame of the set-up mode (mode 11). Only its range and its case
// entries are given: the words of its steps are an estimate, each beside its
// step, and the calls' sites follow from them. Before the cases
// (0x800178D0-0x80017B10, 145 words), the steps every frame runs; the cases'
// blocks (0x80017B14-0x80017FB4 and 0x80018050-0x800181F4, with their
// common tail at 0x800181F8-0x8001827C); then, from 0x80018280 to the
// return (88 words), the text screen, the scene, the start and the send.
GUEST_ROUTINE(800178D0, 800183DC) {
  gx::frame fr(32, 24);
  fr.keep(g::S0, 20);
  g::charge(4);  // the sp move, the stores of ra and s0, and a word no step names
  if (!g::call(kLinkReceive, 0x800178E0u)) return;
  if (!g::call(kCoinsToCredits, 0x800178E8u)) return;

  // The demo-sound rule: the setting's and the peer's tests (9), and 3 words
  // of the steps before the cases that no step names.
  u32 v = g::rd8(kDemoSetting) != 0 ? 2 : 0;
  if (peer_busy()) v = 0;
  g::charge(9 + 3);
  if (v == 0) {
    g::charge(3);  // the demo sound state's test
    if (g::rd16(kDemoSound) != 0) {
      if (!gx::call1(kMusicSelect, 0x80017930u, u32(-1))) return;
      if (!g::call(kStopAllButCoin, 0x80017938u)) return;
    }
    g::wr16(kSoundEnable, 0);
    g::wr16(kDemoSound, 0);
    g::charge(3 + 1);  // the two stores, and a word no step names
  }

  if (!g::call(kAgreement, 0x80017950u)) return;
  const s32 code = g::rs(g::V0);
  g::r(g::S0, u32(code));
  g::charge(2);

  // Frame resets (10), and 2 words no step names.
  g::wr32(kWantedTextMode, 8);
  g::wr16(kTextReset, 0);
  g::wr8(kOwnBlock + REC_KIND, 0);
  clear_flags(kSoundBit);
  g::wr16(kEndRequest, 0);
  g::charge(10 + 2);

  request_countdown();

  // The scene's test (4) and its replacement (2), the case's look-up (5) and
  // the jump through the case table (2), and the 19 words before the cases
  // that no step names.
  g::charge(4);
  if (g::rd8(kOwnBlock + REC_SCENE) >= kSceneCount) scene(20);
  const s32 sc = g::rds8(kOwnBlock + REC_SCENE);
  const u32 entry = g::rd32(kSceneCases + 4 * u32(sc));
  g::charge(5 + 19);
  if (std::find(std::begin(kCaseEntries), std::end(kCaseEntries), entry) == std::end(kCaseEntries)) {
    g::pc(0x80017B0Cu);
    g::jump(entry);
    return;
  }
  g::charge(2);
  if (scene_case(entry, code) == flow::unwind) return;

  // The wanted text screen: the mode's tests (4), the page flag's store and
  // the page's clear (4), the mode's move (1).
  const s32 w = g::rds32(kWantedTextMode);
  g::charge(4);
  if (w >= 0 && w != g::rds32(kScreenMode)) {
    g::wr16(kTextReset, 1);
    g::charge(4);
    if (!g::call(kClearPage, 0x800182A0u)) return;
    if (!gx::call1(kSetTextMode, 0x800182ACu, u32(g::rds32(kWantedTextMode)))) return;
  }

  // The scene: the routine's look-up (6).
  const u32 routine = g::rd32(kSceneRoutines + 4 * u32(s32(g::rds8(kOwnBlock + REC_SCENE))));
  g::charge(6);
  g::pc(0x800182CCu);
  if (!g::call_ptr(routine)) return;

  // A start asked for by the scene: pay it and leave for mode 14. Its test
  // (3), the calls' moves, the mode's store (2), and the 33 words before the
  // send that no step names.
  g::charge(3);
  if (g::rd32(kStartRequest) != 0) {
    if (!gx::call2(kPayCredits, 0x800182E8u, g::rd32(kStartPrice), 0)) return;
    if (!end_all(0, 0x800182F0u)) return;
    if (!gx::call2(kRasterSplit, 0x80018320u, u32(-1), 0)) return;
    if (!gx::call1(kStatusBands, 0x8001832Cu, 0)) return;
    g::wr32(kTopMode, 14);
    g::charge(2 + 33);
  }
  if (!g::call(kLinkSend, 0x800183C0u)) return;
  fr.restore(g::S0, 20);
  g::charge(4);  // the reloads of s0 and ra among them
  fr.pop();
  g::ret();
}

// One frame of the screen-sequence mode (mode 13).
// 157 words: the split between the steps is an estimate (only the range is
// given): the frame, the two calls and the store (8), the countdown (65),
// the leave input (11: its test 4, the wish 7), the sequence step (6, its
// pair among them), the pause's test (3), the coin's tests (9: the flag 3,
// the credits and the input 6), the coin (27: the mode and the frame 4, the
// credits' test 4, the start 19), the state step and the frame (5, the pairs
// among them), the release (3) and the return's pair; the 18 words of the
// range beyond these are charged with the leave input's test.
GUEST_ROUTINE(800183E0, 80018650) {
  constexpr int kCoinTests = 3 + 6, kStart = 4 + 4 + 2 + 4 + 3 + 2, kCoin = 2 + 2 + 4 + kStart, kTail = 3 + 2;
  gx::frame fr(24, 16);
  g::charge(2);
  if (!g::call(kLinkReceive, 0x800183ECu)) return;
  if (!g::call(kCoinsToCredits, 0x800183F4u)) return;
  g::wr16(kEndRequest, 0);
  g::charge(2);
  request_countdown();

  // The leave input, as the scenes take it.
  g::charge(4 + 18);
  if (g::rds16(kCountdown) < kIdleBelow && (g::rd16(kSwitchNew) & kLeaveInput)) {
    set_flags(kLeaveWish);
    g::charge(7);
  } else {
    gx::skips(7);  // the wish
  }

  if (!g::call(kSequenceStep, 0x80018578u)) return;
  g::charge(2);
  if (g::r(g::V0) != 0) {
    g::wr32(kTopMode, 10);
    g::charge(2);
  } else {
    gx::skips(2);  // the mode's store
  }

  g::charge(3);
  if (g::rds16(kPause) == 0) {
    g::charge(3);
    bool coin = g::rd32(kCreditAdded) != 0;
    if (!coin) {
      g::charge(6);
      coin = g::rds32(kCredits) >= g::rds32(kStartPrice) && (g::rd16(kSwitchNew) & kStartInput);
    } else {
      gx::skips(6);  // the credits' and the input's tests
    }
    if (coin) {
      gx::skips(kTail);  // the state step and the frame
      g::wr32(kTopMode, 10);
      g::charge(2);
      if (!g::call(kLinkSend, 0x800185D0u)) return;
      g::charge(4);
      if (g::rds32(kCredits) >= g::rds32(kStartPrice)) {
        if (!gx::call2(kDisplayBits, 0x800185F0u, 0, 0)) return;
        if (!gx::call2(kPayCredits, 0x80018600u, g::rd32(kStartPrice), 0)) return;
        if (!g::call(kEndSequence, 0x80018608u)) return;
        if (!gx::call2(kRasterSplit, 0x80018618u, u32(-1), 0)) return;
        if (!gx::call1(kStatusBands, 0x80018624u, 0)) return;
        g::wr32(kTopMode, 14);
        g::charge(2);
      } else {
        gx::skips(kStart);  // the start
      }
      g::charge(3);
      fr.pop();
      g::ret();
      return;
    }
    gx::skips(kCoin);  // the coin
  } else {
    gx::skips(kCoinTests + kCoin);  // the coin's tests and the coin
  }
  if (!gx::call1(kStateStep, 0x80018628u, 10)) return;
  if (!g::call(kLinkSend, 0x80018630u)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}
