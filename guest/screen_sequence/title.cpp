// The title sequence of the attract cycle (scenes 24 to 27): the background
// model and two panels, a light-gun shot that keeps the title up longer or
// leaves it, two voice cues that only one of two linked cabinets sounds, and
// the timers and counters that a linked follower takes from the leader.
#include "guest/screen_sequence/screen_sequence.h"

using namespace screen_sequence;

namespace {

constexpr u32 kTitleModel = 0x9E8;
constexpr u32 kCue1 = 0x36E, kCue2 = 0x36F;

void add16(u32 a, s32 d) { g::wr16(a, u16(g::rds16(a) + d)); }

[[nodiscard]] bool background(u32 at) {
  return const_call_next(at, kSetViewOrigin, {0, 0, 0}) && const_call_next(at, kViewRotation, {0, 0, 0, 4}) &&
         const_call_next(at, kRotationSelect, {4}) &&
         const_call_next(at, kModelDraw, {kTitleModel, 0, 0, 0x00FF1000u}, {0, 0, 0});
}

// Plays a voice cue when the current sound set switches the cues on: its
// test (4), the call (3), the state's store (2).
constexpr int kCueWords = 4 + 3 + 2;
[[nodiscard]] bool cue(u32 at, u32 code, s16 state) {
  const u32 set = g::rd32(kSoundSet);
  g::charge(4);
  if (g::rd16(set + 4) != 0) {
    if (!gx::call1(kNumberedSound, at + 16, code)) return false;
  } else {
    gx::skips(3);  // the cue's call
  }
  g::wr16(kCueState, u16(state));
  g::charge(2);
  return true;
}

}  // namespace

// Set-up of the title (scenes 24 and 26; 26 plays no voice cue).
GUEST_ROUTINE(80018C48, 80018E34) {
  gx::frame fr(40, 32, gx::charged);
  if (!text_page(0x80018C50u)) return;
  if (!colours(0x80018C70u)) return;
  if (!view_and_light(0x80018C80u, 0x2000, 0, 0, 0, 4, 0x2000)) return;
  if (!const_call(kRasterSplit, 0x80018D0Cu, {u32(-1), 0})) return;
  if (!const_call(kStatusBands, 0x80018D14u, {0})) return;
  if (!const_call(kDisplayBits, 0x80018D20u, {1, 1})) return;
  if (!const_call(kFadeDown, 0x80018D2Cu, {kFadeBlackMode, 30})) return;
  clear_flags(kFadeOutBit);
  g::wr16(kMainTimer, 300);
  g::wr16(kSecondTimer, 900);
  g::wr16(kLimitTimer, 7200);
  g::wr8(kReaction, 0);
  clear_flags(kShotBit);
  g::charge(16);
  if (!family_sound(0x80018D74u)) return;
  g::wr16(kElapsed, 0);
  g::wr16(kCueState, 0);
  // The split between the steps is an estimate: the cue state's two tests
  // take the words the range holds beyond the others.
  g::charge(6 + 7);
  if (g::rds8(kOwnBlock + REC_SCENE) == 26 || g::rd16(kSoundEnable) == 0) {
    g::wr16(kCueState, 100);
    g::charge(2);
  } else {
    gx::skips(2);  // the silent cue state's store
  }
  if (!const_call(kSelectSet, 0x80018D98u, {0})) return;
  if (!g::call(kAimReset, 0x80018DD0u)) return;
  g::wr8(kOwnBlock + REC_PRIVATE, 0);
  clear_flags(kSoundBit);
  const u8 next = u8(g::rd8(kOwnBlock + REC_SCENE) + 1);
  g::wr8(kOwnBlock + REC_SCENE, next);
  const u32 routine = g::rd32(kSceneRoutines + 4 * u32(s32(s8(next))));
  g::charge(14);
  g::pc(0x80018E10u);  // the jalr: an estimate past the words before it (no address is given)
  if (!g::call_ptr(routine)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// The family's background: view reset and model 0x9E8 far behind.
GUEST_ROUTINE(80018E38, 80018E9C) {
  gx::frame fr(40, 32);
  g::charge(2);  // the frame's sp move and ra store
  if (!background(0x80018E40u)) return;
  g::charge(2);  // ra's reload, sp restored before the return
  fr.pop();
  g::ret();
}

// Step of the title (scenes 25 and 27). The split between the steps is an
// estimate: the frame and the published state take the words the range
// holds beyond the others; the words of each step are named beside it.
GUEST_ROUTINE(80018EA0, 800193F4) {
  // The shot: a hit (3, the first reaction 14, the mark 2, the jump 2), a
  // leave shot (its test 2, 3, the countdown's call 2 and test 2, the wish
  // 6). The other cabinet: its kind (4), a leader's timers (4, 3 and the
  // jump 2), a follower's (6; 6, the reaction 8; 5; another scene 5 + 2 and
  // the jump 2, or the side 3, the delay 3, the timer 4, the cycle 8).
  constexpr int kHit = 3 + 14 + 2 + 2, kLeave = 2 + 3 + 2 + 2 + 6;
  constexpr int kLeader = 4 + 3 + 2, kOtherScene = 5 + 2 + 2, kSameScene = 3 + 3 + 4 + 8;
  constexpr int kFollower = 6 + 6 + 8 + 5 + kOtherScene + kSameScene;
  constexpr int kOther = 4 + kLeader + kFollower;
  gx::frame fr(40, 32, gx::charged);
  // Publish this cabinet's state for the other one.
  g::wr8(kOwnBlock + REC_KIND, 1);
  g::wr16(kOwnBlock + REC_TIMER, g::rd16(kMainTimer));
  {
    u32 f = g::rd32(kOwnBlock + REC_FLAGS) & 0x1FFFFFFFu;
    f |= (g::rd32(kGameCycle) & 3u) << 30;
    f |= (g::rd16(kCycleBit) & 1u) << 29;
    g::wr32(kOwnBlock + REC_FLAGS, f);
  }
  g::charge(20 + 46);

  if (!background(0x80018FB0u)) return;
  if (!gx::call1(kStateStep, 0x80019004u, 1)) return;

  if (!gx::call1(kPanelWidth, 0x80019010u, 0x15)) return;
  const s32 w = g::rs(g::V0);
  g::charge(6);
  if (!gx::call3(kPanelDraw, 0x8001903Cu, u32(20 - w / 2), 22, 0x15)) return;
  if (!gx::call3(kPanelDraw, 0x80019050u, 13, 25, 0x1B)) return;

  // The light gun.
  if (!gx::call1(kAimStep, 0x8001905Cu, u32(-2))) return;
  const u32 shot = g::r(g::V0);
  g::charge(4);
  if (shot == 1) {
    gx::skips(kLeave);  // the leave shot
    g::charge(3);
    if (g::rd8(kReaction) == 0) {
      add16(kMainTimer, 600);
      add16(kSecondTimer, 600);
      set_flags(kShotBit);
      g::charge(14);
    } else {
      gx::skips(14);  // the first reaction
    }
    g::wr8(kReaction, 1);
    g::charge(2 + 2);  // the mark and the jump over the leave shot
  } else {
    gx::skips(kHit);  // the hit
    g::charge(2);
    if (shot == 2) {
      g::charge(3);
      if (g::rd8(kReaction) == 0) {
        if (!g::call(kCountdownIdle, 0x80019088u)) return;
        g::charge(2);
        if (g::r(g::V0) != 0) {
          set_flags(kLeaveWish);
          g::wr8(kReaction, 1);
          g::charge(6);
        } else {
          gx::skips(6);  // the wish
        }
      } else {
        gx::skips(2 + 2 + 6);  // the countdown's call, its test and the wish
      }
    } else {
      gx::skips(kLeave - 2);  // the leave shot
    }
  }

  // The other cabinet.
  if (!g::call(kAgreement, 0x800190C8u)) return;
  g::charge(3);
  if (g::r(g::V0) == 3) {
    const u8 peer_kind = g::rd8(kPeerBlock + REC_KIND);
    g::charge(4);
    if (peer_kind == 0 || peer_kind == 2) {
      gx::skips(kFollower);  // the follower
      g::charge(4);
      if (!(g::rd32(kOwnBlock + REC_FLAGS) & kFadeOutBit)) {
        g::wr16(kMainTimer, 240);
        if (peer_kind == 2) g::wr16(kSecondTimer, 1024);
        g::charge(3);
      } else {
        gx::skips(3);  // the timers
      }
      g::charge(2);  // the jump over the follower
    } else {
      gx::skips(kLeader);  // the leader
      g::wr16(kSecondTimer, 1024);
      g::charge(6);
      if (g::rds16(kMainTimer) >= 32 && !(g::rd32(kOwnBlock + REC_FLAGS) & kFadeOutBit)) {
        g::charge(6);
        if (g::rd8(kReaction) == 0 && (g::rd32(kPeerBlock + REC_FLAGS) & kShotBit)) {
          add16(kMainTimer, 600);
          g::wr16(kSecondTimer, 1624);
          g::wr8(kReaction, 1);
          g::charge(8);
        } else {
          gx::skips(8);  // the follower's reaction
        }
        g::charge(5);
        if (g::rd8(kOwnBlock + REC_SCENE) != g::rd8(kPeerBlock + REC_SCENE)) {
          gx::skips(kSameScene);  // the same scene's steps
          g::charge(5);
          if (g::rds16(kMainTimer) < g::rds16(kPeerBlock + REC_TIMER))
            g::wr16(kMainTimer, g::rd16(kPeerBlock + REC_TIMER));
          set_scene(19);
          g::charge(2);  // the jump over the same scene's steps
        } else {
          gx::skips(kOtherScene);  // another scene's steps
          g::charge(3);
          if (g::rd32(kSide) != 0) {
            const u32 d = g::rd16(kLinkFrameAt);
            g::charge(3);
            if (d < 5) {
              g::wr16(kMainTimer, u16(s32(g::rds16(kPeerBlock + REC_TIMER)) - s32(d)));
              g::charge(4);
            } else {
              gx::skips(4);  // the timer
            }
            const u32 pf = g::rd32(kPeerBlock + REC_FLAGS);
            g::wr32(kGameCycle, pf >> 30);
            g::wr16(kCycleBit, u16((pf >> 29) & 1u));
            g::charge(8);
          } else {
            gx::skips(3 + 4 + 8);  // the delay, the timer and the cycle
          }
        }
      } else {
        gx::skips(6 + 8 + 5 + kOtherScene + kSameScene);  // the follower's steps
      }
    }
  } else {
    gx::skips(kOther);  // the other cabinet's steps
  }

  // The other cabinet sounding first silences this one.
  g::charge(6);
  if ((g::rd32(kPeerBlock + REC_FLAGS) & kSoundBit) && g::rds16(kCueState) == 0) g::wr16(kCueState, 100);

  // Count.
  g::charge(3);
  if (paused()) {
    if (!g::call(kFadeStop, 0x80019100u)) return;
    g::charge(2);   // the jump over the count
    gx::skips(16);  // the count
  } else {
    gx::skips(2 + 2);  // the fade stop's call pair and the jump after it
    add16(kMainTimer, -1);
    add16(kLimitTimer, -1);
    add16(kSecondTimer, -1);
    add16(kElapsed, 1);
    g::charge(16);
  }

  // Voice cues: the first (its test in the 6, the cue, the jump 2), the
  // second (its test 2, the cue, the jump 2), the silent state (its test 2,
  // the store 2).
  const s16 el = g::rds16(kElapsed);
  const s16 cs = g::rds16(kCueState);
  g::charge(6);
  if (el >= 30 && cs <= 0) {
    gx::skips(2 + kCueWords + 2 + 2 + 2);  // the other cues
    if (!cue(0x80019290u, kCue1, 1)) return;
    g::charge(2);
  } else {
    gx::skips(kCueWords + 2);  // the first cue and its jump
    g::charge(2);
    if (el >= 120 && cs < 2) {
      gx::skips(2 + 2);  // the silent state
      if (!cue(0x800192C8u, kCue2, 2)) return;
      g::charge(2);
    } else {
      gx::skips(kCueWords + 2);  // the second cue and its jump
      g::charge(2);
      if (el >= 180 && cs < 3) {
        g::wr16(kCueState, 3);
        g::charge(2);
      } else {
        gx::skips(2);  // the silent state's store
      }
    }
  }
  {
    const s16 c = g::rds16(kCueState);
    const bool sounding = c == 2 || (c == 1 && g::rds16(kElapsed) >= 34);
    const u32 f = g::rd32(kOwnBlock + REC_FLAGS) & ~kSoundBit;
    g::wr32(kOwnBlock + REC_FLAGS, f | (sounding ? kSoundBit : 0u));
    g::charge(12);
  }

  // Fade-out.
  g::charge(8);
  if ((g::rds16(kMainTimer) < 31 || g::rds16(kSecondTimer) < 31) && !(g::rd32(kOwnBlock + REC_FLAGS) & kFadeOutBit)) {
    if (!gx::call2(kFadeUp, 0x800191E8u, kFadeBlackMode, 30)) return;
    set_flags(kFadeOutBit);
    g::wr8(kReaction, 1);
    g::charge(6);
  } else {
    gx::skips(4 + 6);  // the fade-out
  }

  // End.
  g::charge(8);
  if (g::rds16(kMainTimer) < 0 || g::rds16(kLimitTimer) < 0 || g::rd16(kEndRequest) != 0) {
    const u8 next = u8(g::rd8(kOwnBlock + REC_SCENE) + 1);
    g::wr8(kOwnBlock + REC_SCENE, next);
    g::charge(6);
    if (s8(next) >= 42 || g::rd16(kEndRequest) == 2)
      set_scene(20);
    else
      gx::skips(2);  // the store of scene 20
  } else {
    gx::skips(6 + 2);  // the next scene
  }
  g::charge(3);
  if (g::rds16(kSecondTimer) < 0)
    set_scene(16);
  else
    gx::skips(2);  // the store of scene 16
  g::charge(2);
  fr.pop();
  g::ret();
}
