// The per-frame handlers of the set-up mode and of the screen-sequence mode.
// Each frame they take in the other cabinet's frame, convert coins, run the
// request countdown that lets two linked cabinets leave a scene in the same
// frame, run the scene (or the screen sequence), start a paid game and send
// this cabinet's set-up record.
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
void request_countdown(u32 at) {
  g::pc(at);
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
  g::pc(at + 0x80);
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

// Ends every running activity but `except` (0: none), in the fixed order.
bool end_all(u32 except, u32 site) {
  for (u32 routine : kEndRoutines) {
    if (routine == except) continue;
    g::charge(1);
    if (!g::call(routine, site)) return false;
    site += 8;
  }
  return true;
}

// A coin came in, or a paid start is asked for; never while paused.
bool coin_or_start() {
  g::charge(4);
  if (g::rds16(kPause) != 0) return false;
  g::charge(3);
  if (g::rd32(kCreditAdded) != 0) return true;
  g::charge(6);
  return g::rds32(kCredits) >= g::rds32(kStartPrice) && (g::rd16(kSwitchNew) & kStartInput);
}

bool price_and_credits() { return g::rds32(kStartPrice) > 0 && g::rds32(kCredits) > 0; }

void scene(u32 n) {
  g::wr8(kOwnBlock + REC_SCENE, u8(n));
  g::charge(2);
}

// The tail of the case entries that keep the request countdown: to the
// timed screens on the agreement codes 5 and 6, else to the overlay screen on
// a coin or a start.
void common_tail(s32 code) {
  g::pc(0x800181C0u);
  g::charge(4);
  if (code == 5 || code == 6) {
    scene(8);
    g::charge(4);
    if (price_and_credits()) {
      g::wr32(kCreditAdded, 0);
      scene(10);
    }
  } else if (coin_or_start()) {
    g::wr32(kCreditAdded, 1);
    scene(0);
  }
}

void idle_countdown(u32 at) {
  g::pc(at);
  g::wr16(kCountdown, u16(-1));
  g::charge(2);
}
void wanted(s32 mode) {
  g::wr32(kWantedTextMode, u32(mode));
  g::charge(2);
}

enum class flow { on, unwind, jumped };

// The scene's case entry: what it ends, the text mode it wants, and the scene
// change it makes on coins, the start input or the other cabinet's state.
flow scene_case(u32 entry, s32 code) {
  switch (entry) {
    case 0x80017B14u:
      idle_countdown(0x80017B14u);
      wanted(8);
      if (!end_all(0, 0x80017B24u)) return flow::unwind;
      g::charge(4);
      if (code == 5 || code == 6) {
        g::wr32(kCreditAdded, 0);
        scene(10);
      }
      return flow::on;
    case 0x80017BB0u:
    case 0x80017C54u:
      idle_countdown(entry);
      wanted(8);
      if (!end_all(0, 0x80017BD0u)) return flow::unwind;
      scene(20);
      return flow::on;
    case 0x80017BC0u:
      idle_countdown(0x80017BC0u);
      wanted(8);
      if (!end_all(0, 0x80017BD0u)) return flow::unwind;
      g::wr32(kCreditAdded, 0);
      scene(0);
      return flow::on;
    case 0x80017C64u:
      idle_countdown(0x80017C64u);
      wanted(8);
      if (!end_all(0, 0x80017C74u)) return flow::unwind;
      if (coin_or_start()) {
        g::wr32(kCreditAdded, 1);
        scene(10);
      }
      return flow::on;
    case 0x80017D38u:
      idle_countdown(0x80017D38u);
      wanted(8);
      if (!end_all(0, 0x80017D48u)) return flow::unwind;
      return flow::on;
    case 0x80017DC0u:
      // The game state of the game-state screen keeps running on code 5.
      idle_countdown(0x80017DC0u);
      wanted(8);
      if (!end_all(kEndState8, 0x80017DD0u)) return flow::unwind;
      g::pc(0x80017E00u);
      g::charge(3);
      if (code == 5) {
        if (coin_or_start()) {
          g::wr32(kCreditAdded, 1);
          scene(14);
        }
        return flow::on;
      }
      if (!g::call(kEndState8, 0x80017E30u)) return flow::unwind;
      scene(code == 6 ? 8 : 20);
      return flow::on;
    case 0x80017FB8u:
      idle_countdown(0x80017FB8u);
      wanted(8);
      if (!end_all(0, 0x80017FC8u)) return flow::unwind;
      g::charge(3);
      if (code != 5) {
        g::wr32(kCreditAdded, 0);
        scene(0);
      }
      return flow::on;
    case 0x80018050u:
      wanted(-1);
      if (!end_all(kEndState4, 0x80018058u)) return flow::unwind;
      common_tail(code);
      return flow::on;
    case 0x80018080u:
      wanted(-1);
      if (!end_all(kEndSequence, 0x80018088u)) return flow::unwind;
      common_tail(code);
      return flow::on;
    case 0x800180F8u:
      wanted(2);
      if (!end_all(kEndState0, 0x80018100u)) return flow::unwind;
      common_tail(code);
      return flow::on;
    case 0x80018140u:
      wanted(8);
      if (!end_all(kEndStateF8, 0x80018148u)) return flow::unwind;
      common_tail(code);
      return flow::on;
    case 0x800181A0u:
      g::pc(0x800181A0u);
      g::charge(3);
      wanted(g::rd8(kScreenSetting) == 1 ? 24 : 8);
      if (!end_all(0, 0x80018150u)) return flow::unwind;
      common_tail(code);
      return flow::on;
    case 0x800181B4u:
      wanted(8);
      if (!end_all(0, 0x80018150u)) return flow::unwind;
      common_tail(code);
      return flow::on;
    default:
      g::pc(0x80017B0Cu);
      g::jump(entry);
      return flow::jumped;
  }
}

}  // namespace

// One frame of the set-up mode (mode 11).
GUEST_ROUTINE(800178D0, 800183DC) {
  gx::frame fr(32, 24);
  fr.keep(g::S0, 20);
  if (!g::call(kLinkReceive, 0x800178E0u)) return;
  if (!g::call(kCoinsToCredits, 0x800178E8u)) return;

  // The demo-sound rule.
  g::pc(0x800178F0u);
  u32 v = g::rd8(kDemoSetting) != 0 ? 2 : 0;
  // The frame and the demo-sound setting (9), and 393 words more than the
  // named steps' own charges give (the scene cases' own copies of their
  // shared steps among them), an estimate charged here.
  g::charge(9 + 393);
  if (peer_busy()) v = 0;
  if (v == 0) {
    g::pc(0x80017920u);
    g::charge(3);
    if (g::rd16(kDemoSound) != 0) {
      if (!gx::call1(kMusicSelect, 0x80017930u, u32(-1))) return;
      if (!g::call(kStopAllButCoin, 0x80017938u)) return;
    }
    g::pc(0x80017940u);
    g::wr16(kSoundEnable, 0);
    g::wr16(kDemoSound, 0);
    g::charge(3);
  }

  if (!g::call(kAgreement, 0x80017950u)) return;
  g::pc(0x80017958u);
  const s32 code = g::rs(g::V0);
  g::r(g::S0, u32(code));
  g::charge(2);

  // Frame resets.
  g::wr32(kWantedTextMode, 8);
  g::wr16(kTextReset, 0);
  g::wr8(kOwnBlock + REC_KIND, 0);
  clear_flags(kSoundBit);
  g::wr16(kEndRequest, 0);
  g::charge(10);

  request_countdown(0x80017990u);

  g::pc(0x80017AE0u);
  g::charge(4);
  if (g::rd8(kOwnBlock + REC_SCENE) >= kSceneCount) scene(20);
  const s32 sc = g::rds8(kOwnBlock + REC_SCENE);
  const u32 entry = g::rd32(kSceneCases + 4 * u32(sc));
  g::charge(5);
  switch (scene_case(entry, code)) {
    case flow::on:
      break;
    case flow::unwind:
      return;
    case flow::jumped:
      return;
  }

  // The wanted text screen.
  g::pc(0x800181F8u);
  const s32 w = g::rds32(kWantedTextMode);
  g::charge(4);
  if (w >= 0 && w != g::rds32(kScreenMode)) {
    g::wr16(kTextReset, 1);
    g::charge(4);
    if (!g::call(kClearPage, 0x80018220u)) return;
    g::pc(0x80018228u);
    if (!gx::call1(kSetTextMode, 0x80018230u, u32(g::rds32(kWantedTextMode)))) return;
  }

  // The scene.
  g::pc(0x80018238u);
  const u32 routine = g::rd32(kSceneRoutines + 4 * u32(s32(g::rds8(kOwnBlock + REC_SCENE))));
  g::charge(6);
  g::pc(0x80018250u);
  if (!g::call_ptr(routine)) return;

  // A start asked for by the scene: pay it and leave for mode 14.
  g::pc(0x80018258u);
  g::charge(3);
  if (g::rd32(kStartRequest) != 0) {
    if (!gx::call2(kPayCredits, 0x80018270u, g::rd32(kStartPrice), 0)) return;
    if (!end_all(0, 0x80018278u)) return;
    if (!gx::call2(kRasterSplit, 0x800182A8u, u32(-1), 0)) return;
    if (!gx::call1(kStatusBands, 0x800182B0u, 0)) return;
    g::pc(0x800182B8u);
    g::wr32(kTopMode, 14);
    g::charge(2);
  }
  if (!g::call(kLinkSend, 0x800183C0u)) return;
  g::pc(0x800183C8u);
  fr.restore(g::S0, 20);
  g::charge(4);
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
  g::pc(0x800183FCu);
  g::wr16(kEndRequest, 0);
  g::charge(2);
  request_countdown(0x80018400u);

  // The leave input, as the scenes take it.
  g::pc(0x80018540u);
  g::charge(4 + 18);
  if (g::rds16(kCountdown) < kIdleBelow && (g::rd16(kSwitchNew) & kLeaveInput)) {
    set_flags(kLeaveWish);
    g::charge(7);
  } else {
    gx::skips(7);  // the wish
  }

  if (!g::call(kSequenceStep, 0x80018578u)) return;
  g::pc(0x80018580u);
  g::charge(2);
  if (g::r(g::V0) != 0) {
    g::wr32(kTopMode, 10);
    g::charge(2);
  } else {
    gx::skips(2);  // the mode's store
  }

  g::pc(0x80018590u);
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
      g::pc(0x800185C8u);
      g::wr32(kTopMode, 10);
      g::charge(2);
      if (!g::call(kLinkSend, 0x800185D0u)) return;
      g::pc(0x800185D8u);
      g::charge(4);
      if (g::rds32(kCredits) >= g::rds32(kStartPrice)) {
        if (!gx::call2(kDisplayBits, 0x800185F0u, 0, 0)) return;
        if (!gx::call2(kPayCredits, 0x800185FCu, g::rd32(kStartPrice), 0)) return;
        if (!g::call(kEndSequence, 0x80018604u)) return;
        if (!gx::call2(kRasterSplit, 0x80018610u, u32(-1), 0)) return;
        if (!gx::call1(kStatusBands, 0x80018618u, 0)) return;
        g::pc(0x80018620u);
        g::wr32(kTopMode, 14);
        g::charge(2);
      } else {
        gx::skips(kStart);  // the start
      }
      g::pc(0x80018640u);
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
  g::pc(0x80018640u);
  g::charge(3);
  fr.pop();
  g::ret();
}
