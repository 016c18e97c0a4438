// The continue prompt's flow states, one routine each: the start values, the
// wait before the prompt is set up, the wait for credits, the choice between
// the YES and NO boxes once a continue is paid for, and the closing timers
// after YES and after NO or a time-out. Each returns the handler's result
// code: 0 go on, 1 continue, 2 leave, -1 mode 19.
#include "guest/continue_flow/continue_flow.h"

using namespace continue_flow;

namespace {
[[nodiscard]] bool call0(u32 routine, u32 site) { return g::call(routine, site); }

// Coins to credits, and the countdown back to its start when credits came in.
[[nodiscard]] bool credits_step(u32 site) {
  if (!call0(kCoinsToCredits, site)) return false;
  g::charge(3);
  if (g::rd32(kCreditAdded) != 0) {
    g::wr32(kCountdown, u32(kCountdownStart));
    g::charge(2);
  } else {
    gx::skips(2);  // the countdown's store
  }
  return true;
}

void result(s32 v) {
  g::r(g::V0, u32(v));
  g::charge(1);
}
}  // namespace

// Flow state 1: coins to credits; the in-game status display while the wait
// runs; on the 71st counted frame the prompt screen, the voice and the start
// of the countdown. v0 = 0, or bit 1 of the game flag byte before the set-up.
// The split between the steps is an estimate, in the order of the code: the
// frame's opening 2, the coins' call, the pause's test 3 words, the count and
// its test 6, the status display's call 2; the set-up 71 (its three calls 7,
// the two stores 3, the voice's record word and code 11, its two tests 3
// each, the position block and the request 11, the three tile blocks 21, the
// six stores 12); the result's test 4 and each side's value 1, the end 3 and
// the frame's close 1. The steps hold their share of the range's words no
// step names; the call sites lie where these words put them.
GUEST_ROUTINE(800166D4, 80016858) {
  constexpr int kCount = 6, kVoice = 11, kSetUp = 2 + 2 + 3 + 3 + 11 + 3 + 3 + kVoice + 21 + 12;
  static_assert(2 + 2 + 3 + kCount + 2 + kSetUp + 4 + 1 + 1 + 3 + 1 + 2 == gx::words(0x800166D4u, 0x80016858u));
  gx::frame fr(48, 40, gx::charged);
  if (!call0(kCoinsToCredits, 0x800166DCu)) return;
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    const s32 wait = s32(g::rd32(kWaitCounter) + 1u);
    g::wr32(kWaitCounter, u32(wait));
    g::charge(kCount);
    if (wait < kWaitFrames) {
      gx::skips(kSetUp);  // the prompt's set-up
      if (!call0(kStatusDisplay, 0x80016708u)) return;
    } else {
      gx::skips(2);  // the status display's call
      if (!call0(kStatsLeave, 0x80016710u)) return;
      if (!call0(kClearPage, 0x80016718u)) return;
      if (!gx::call_args(kSetTextMode, 0x80016724u, 1, 7)) return;
      g::wr32(kCountdownStopped, 0);
      g::wr32(kPromptClosed, 0);
      g::charge(3);
      // The voice of the prompt, for this cabinet's own record and while the
      // sound set allows it. The position block is the origin.
      const u32 index = g::rd32(kLocalIndex);
      const u32 w = g::rd32(record(index) + PR_FLAGS);
      const u32 code = (w & kSecondSetBit) != 0 ? 20u : 19u;
      g::charge(11 + 3);
      if (!is_local(w, index)) {
        gx::skips(3 + kVoice);  // the sound set's test, the request
      } else {
        g::charge(3);
        if (g::rd16(g::rd32(kSoundSet) + 2u) == 0) {
          gx::skips(kVoice);  // the request
        } else {
          const u32 pos = g::r(g::SP) + 24u;
          g::wr32(pos, 0);
          g::wr32(pos + 4u, 0);
          g::wr32(pos + 8u, 0);
          g::charge(5);
          if (!gx::call_args(kSoundRequest, 0x800167A0u, 4, code, pos, 0, 0)) return;
        }
      }
      if (!block(0x800167BCu, 2, 4, 0x10F6, 16, 5)) return;
      if (!block(0x800167D8u, 18, 4, 0x1146, 16, 5)) return;
      if (!block(0x800167F4u, 34, 4, 0x1196, 4, 5)) return;
      g::wr32(kPromptShown, 1);
      g::wr32(kSecondStep, 1);
      g::wr32(kDisplayStep, 1);
      g::wr32(kAimDelay, u32(kAimDelayStart));
      g::wr32(kSkipEnable, 0);
      g::wr32(kFlowState, g::rd32(kFlowState) + 1);
      g::charge(12);
    }
  } else {
    gx::skips(kCount + 2 + kSetUp);  // the count, the status display, the set-up
  }
  g::charge(4);
  gx::skips(1);  // the other side's value
  if (g::rds32(kWaitCounter) >= kWaitFrames)
    result(0);
  else
    result(g::rd8(kGameFlags) & kEndFlowBit);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Flow state 2: waiting for credits; enough of them lead to state 3, a shot
// in the NO box ends the flow.
// The split between the steps is an estimate, in the order of the code: the
// frame's opening 2, the credits' step, the credits' test 5, the state's
// step 4, the shot's test 4; the shot's steps: the voice's call, the point's
// loads 6, the column's and the row's tests 3 each, the state's test 2, the
// close; the result 1 and the frame's close 1. The steps hold their share of
// the range's words no step names; the voice's call lies where these words
// put it.
GUEST_ROUTINE(8001685C, 80016934) {
  constexpr int kStateStep = 4, kShotTest = 4, kLoads = 6, kTest = 3, kStateTest = 2;
  static_assert(2 + 7 + 5 + kStateStep + kShotTest + 2 + kLoads + 2 * kTest + kStateTest + kClosePromptWords + 1 + 1 +
                    2 ==
                gx::words(0x8001685Cu, 0x80016934u));
  gx::frame fr(24, 16, gx::charged);
  if (!credits_step(0x80016864u)) return;
  g::charge(5);
  if (g::rds32(kCredits) >= g::rds32(kContinuePrice)) {
    g::wr32(kFlowState, g::rd32(kFlowState) + 1);
    g::charge(kStateStep);
  } else {
    gx::skips(kStateStep);  // the state's step
  }
  g::charge(kShotTest);
  if (g::rds32(kShotFlag) == 1) {
    if (!call0(kViewVoice, 0x800168B4u)) return;
    const u32 x = g::rd16(kShotX), y = g::rd16(kShotY);
    g::charge(kLoads + kTest);
    if (!in_no_box_x(x)) {
      gx::skips(kTest + kStateTest + kClosePromptWords);  // the later tests, the close
    } else {
      g::charge(kTest);
      if (!in_box_y(y)) {
        gx::skips(kStateTest + kClosePromptWords);  // the state's test, the close
      } else {
        g::charge(kStateTest);
        close_unless_closing(g::rds32(kFlowState));
      }
    }
  } else {
    gx::skips(2 + kLoads + 2 * kTest + kStateTest +
              kClosePromptWords);  // the voice's call, the point's tests, the close
  }
  result(0);
  fr.pop();
  g::ret();
}

// Flow state 3: YES available; a shot in the YES box pays the continue, one
// in the NO box ends the flow.
// The split between the steps is an estimate, in the order of the code: the
// frame's opening 2, the credits' step, the store 3, the shot's test 4; the
// shot's steps: the voice's call, the point's loads and the row's test 7,
// the NO column's test 3, the state's 2, the close, the YES column's test 2,
// the YES block 21 (its stores 8 and 7, the payment's call 4, the auto-fire
// call's pair 2); the result 1 and the frame's close 1. The steps hold their
// share of the range's words no step names; the calls lie where these words
// put them.
GUEST_ROUTINE(80016938, 80016A4C) {
  gx::frame fr(24, 16, gx::charged);
  if (!credits_step(0x80016940u)) return;
  g::wr32(kYesAvailable, 1);
  g::charge(3);
  g::charge(4);
  constexpr int kYesBlock = 8 + 4 + 7 + 2, kInRow = 3 + 2 + kClosePromptWords + 2 + kYesBlock;
  static_assert(2 + 7 + 3 + 4 + 2 + 7 + kInRow + 1 + 1 + 2 == gx::words(0x80016938u, 0x80016A4Cu));
  if (g::rds32(kShotFlag) == 1) {
    if (!call0(kViewVoice, 0x80016978u)) return;
    const u32 x = g::rd16(kShotX), y = g::rd16(kShotY);
    g::charge(7);
    if (in_box_y(y)) {
      g::charge(3);
      if (!in_no_box_x(x)) {
        gx::skips(2 + kClosePromptWords);  // the state's test, the close
      } else {
        g::charge(2);
        close_unless_closing(g::rds32(kFlowState));
      }
      g::charge(2);
      if (in_yes_box_x(x)) {
        g::wr32(kEndTimer, 60);
        g::wr32(kCountdownStopped, 1);
        g::wr32(kPromptClosed, 1);
        g::wr32(kAimMode, 0);
        g::charge(8);
        if (!gx::call_args(kPayCredits, 0x80016A14u, 2, g::rd32(kContinuePrice), 1)) return;
        g::wr32(kFlowState, u32(kStateYesTaken));
        g::wr32(kDisplayStep, u32(kStepYes));
        g::charge(7);
        if (g::rd32(kLinkTimeout) == 0) {
          if (!call0(kAutoFireOpen, 0x80016A38u)) return;
        } else {
          gx::skips(2);  // the auto-fire call
        }
      } else {
        gx::skips(kYesBlock);  // the YES block
      }
    } else {
      gx::skips(kInRow);  // the columns' tests, the close, the YES block
    }
  } else {
    gx::skips(2 + 7 + kInRow);  // the voice's call, the point's tests, the close, the YES block
  }
  result(0);
  fr.pop();
  g::ret();
}

// Flow state 0: the start values of the flow, then state 1 at once.
GUEST_ROUTINE(80017024, 8001708C) {
  gx::frame fr(24, 16);
  if (!call0(kForcedRefresh, 0x80017024u)) return;
  g::wr32(kCountdown, u32(kCountdownStart));
  g::wr32(kCountdownStopped, 1);
  g::wr32(kPromptClosed, 1);
  g::wr32(kWaitCounter, 0);
  g::wr32(kAimDelay, u32(-1));
  g::wr32(kShotFlag, 0);
  g::wr32(kAimMode, 0);
  g::wr32(kSkipEnable, 0);
  g::wr32(kFlowFrames, 0);
  g::wr32(kPromptShown, 0);
  g::wr32(kYesAvailable, 0);
  g::wr32(kFlowState, g::rd32(kFlowState) + 1);
  g::charge(20);  // with the frame's words: the 27 words of the range
  if (!call0(kState1, 0x8001707Cu)) return;
  result(0);
  fr.pop();
  g::ret();
}

// Flow state 4 (after YES): the end timer counts down unless paused; v0 = 1
// once it is 0.
GUEST_ROUTINE(80017090, 800170B8) {
  g::pc(0x80017090u);
  s32 t = g::rds32(kEndTimer);
  g::charge(4);
  if (t > 0 && g::rds16(kPause) == 0) {
    --t;
    g::wr32(kEndTimer, u32(t));
    g::charge(3);
  }
  g::r(g::V0, t == 0 ? 1u : 0u);
  g::charge(2);
  g::ret();
}

// Flow state 5 (after NO or a time-out): the end timer counts down unless
// paused, the fade to black starts at 20 frames left; v0 = -1 once it is 0.
GUEST_ROUTINE(800170BC, 80017108) {
  gx::frame fr(24, 16);
  s32 t = g::rds32(kEndTimer);
  g::charge(7);  // the frame, the timer's load and the tests (the split between the steps is an estimate)
  if (t > 0 && g::rds16(kPause) == 0) {
    --t;
    g::wr32(kEndTimer, u32(t));
    g::charge(4);
    if (t == 20) {
      if (!gx::call_args(kFadeUp, 0x800170F0u, 2, 0x02000000u, 18)) return;
    } else {
      gx::skips(4);  // the fade's call with its moves
    }
  } else {
    gx::skips(4 + 4);  // the count and the fade's call
  }
  result(g::rds32(kEndTimer) == 0 ? FLOW_MODE19 : FLOW_GO_ON);
  g::charge(2);
  fr.pop();
  g::ret();
}
