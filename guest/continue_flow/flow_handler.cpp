// The continue prompt's frame: entering the flow when the local player's
// lives run out, the per-frame handler that runs the flow state, the
// countdown, the display steps and the countdown link command, the two exits
// back into play, and the aim step that reads the gun while the flow runs.
#include "guest/continue_flow/continue_flow.h"

using namespace continue_flow;

namespace {
[[nodiscard]] bool call0(u32 routine, u32 site) { return g::call(routine, site); }

// The flag word of a record leaving the flow: flow and hit-reaction bits off,
// hits held.
void exit_flags(u32 rec) {
  g::wr32(rec + PR_FLAGS, (g::rd32(rec + PR_FLAGS) & kExitClear) | kHitsHeldBit);
  g::charge(6);
}

// The continue exit on record `rec`: the credit line blanked, the play record
// booked and a new one started, the play screen back, the record restored
// to its starting lives. `base` is where the sequence's code lies (it exists
// as a routine and once more inside the handler); the calls' sites are
// estimates past the moves and the flags' words charged before each.
bool continue_sequence(u32 rec, u32 base) {
  if (!call0(kBlankRow26, base + 0x0Cu)) return false;
  if (!call0(kPlayFiling, base + 0x14u)) return false;
  if (!call0(kContinueStart, base + 0x1Cu)) return false;
  if (!call0(kClearPage, base + 0x24u)) return false;
  if (!gx::call_args(kSetTextMode, base + 0x30u, 1, 2)) return false;
  if (!call0(kTimersClear, base + 0x38u)) return false;
  if (!call0(kStatusShow, base + 0x40u)) return false;
  exit_flags(rec);
  if (!gx::call_args(kReloadRequest, base + 0x64u, 1, rec)) return false;
  g::wr16(rec + PR_LIVES, g::rd8(kStartLives));
  g::wr16(rec + PR_HOLD, kHoldFrames);
  g::wr16(rec + PR_RESULT, u16(g::rd16(rec + PR_RESULT) | kContinueTaken));
  g::charge(8);
  return true;
}

// The leave exit: the credit line blanked and the record back in play.
bool leave_sequence(u32 rec, u32 base) {
  if (!call0(kBlankRow26, base + 0x0Cu)) return false;
  if (!call0(kTimersClear, base + 0x14u)) return false;
  exit_flags(rec);
  if (!gx::call_args(kReloadRequest, base + 0x38u, 1, rec)) return false;
  g::wr16(rec + PR_HOLD, kHoldFrames);
  g::charge(2);
  return true;
}
}  // namespace

// Flow entry, a0 = player record: only this cabinet's own record enters the
// flow (bit 13 on, bit 14 off), which restarts at flow state 0.
GUEST_ROUTINE(80016698, 800166D0) {
  g::pc(0x80016698u);
  const u32 rec = g::r(g::A0);
  const u32 w = g::rd32(rec + PR_FLAGS);
  const u32 index = g::rd32(kLocalIndex);
  g::charge(7);
  if (!is_local(w, index)) {
    g::ret();
    return;
  }
  g::wr32(rec + PR_FLAGS, (w | kFlowBit) & ~kContinuePromptBit);
  g::wr32(kFlowState, 0);
  g::wr32(kDisplayStep, 0);
  g::wr32(kSecondStep, 0);
  g::charge(6);
  g::ret();
}

// Continue exit as a routine (entered only through a code pointer).
GUEST_ROUTINE(80016A50, 80016AE0) {
  gx::frame fr(24, 20);
  const u32 rec = g::r(g::A0);
  g::charge(3);
  if (!continue_sequence(rec, 0x80016A50u)) return;
  fr.pop();
  g::ret();
}

// Leave exit as a routine (entered only through a code pointer).
GUEST_ROUTINE(80016AE4, 80016B38) {
  gx::frame fr(24, 20);
  const u32 rec = g::r(g::A0);
  g::charge(3);
  if (!leave_sequence(rec, 0x80016AE4u)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// One frame of the continue flow, a0 = the local player record.
// The split between the steps is an estimate, in the order of the code: the
// frame's opening 2, the record's flag 7, the link status 5 and its value
// 15, the state routine's call 7, each exit's test 2 (the first 3), the
// continue exit 37 (3 before its sequence) and the leave exit 18 (1 before
// its sequence), each with its jump to the end, mode 19's store 2, the
// frame's main steps 70 (the countdown's call 2 and test 9, the forced end's
// test 2, close and store 3, the two display calls 6 each, the prompt steps
// 4 and 5, the flag word 9, the countdown's send 4 and 7), the end 4 and the
// frame's close 1. The steps hold their share of the range's words no step
// names; the call sites lie where these words put them.
GUEST_ROUTINE(80016B3C, 80016DFC) {
  constexpr int kFirstTest = 3, kExitTest = 2, kContinueExit = 3 + 32 + 2, kLeaveExit = 1 + 15 + 2, kMode19 = 2;
  constexpr int kCountdownTest = 9, kForced = 2 + kClosePromptWords + 3, kPromptTest = 4, kPrompt = 5, kFlagWord = 9;
  constexpr int kSendTest = 4, kSend = 7;
  constexpr int kMain = 2 + kCountdownTest + kForced + 6 + 6 + kPromptTest + kPrompt + kFlagWord + kSendTest + kSend;
  static_assert(2 + 7 + 5 + 15 + 7 + kFirstTest + kContinueExit + kExitTest + kLeaveExit + kExitTest + kMode19 + kMain +
                    4 + 1 + 2 ==
                gx::words(0x80016B3Cu, 0x80016DFCu));
  gx::frame fr(32, 24, gx::charged);
  const u32 rec = g::r(g::A0);
  g::wr32(rec + PR_FLAGS, g::rd32(rec + PR_FLAGS) & ~kStandBit);
  g::charge(7);

  // Flow link status: is the other cabinet's player in the prompt too?
  g::wr32(kLinkStatus, LINK_NONE);
  g::charge(5);
  if (g::rd32(kLinkMode) == 2 && g::rds32(kLinkTimeout) > 0) {
    const u32 other = record(1u - g::rd32(kLocalIndex));
    const bool in = (g::rd32(other + PR_FLAGS) & (kFlowBit | kContinuePromptBit)) == (kFlowBit | kContinuePromptBit);
    g::wr32(kLinkStatus, u32(in ? LINK_BOTH_IN : LINK_OTHER_OUT));
    g::charge(15);
  } else {
    gx::skips(15);  // the status value
  }

  const u32 state_routine = g::rd32(kStateTable + 4u * g::rd32(kFlowState));
  g::charge(5);
  g::pc(0x80016BC4u);
  if (!g::call_ptr(state_routine)) return;
  const s32 v = g::rs(g::V0);
  g::charge(kFirstTest);
  if (v == FLOW_CONTINUE) {
    gx::skips(kExitTest + kLeaveExit + kExitTest + kMode19 + kMain);  // the later tests and steps
    g::charge(3);
    if (!continue_sequence(rec, 0x80016BD8u)) return;
    g::charge(2);  // the jump to the end
    g::charge(4);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kContinueExit);  // the continue exit
  g::charge(kExitTest);
  if (v == FLOW_LEAVE) {
    gx::skips(kExitTest + kMode19 + kMain);  // the later test and steps
    // The sequence's first call 3 words past its anchor, one past the
    // exit's first word.
    g::charge(1);
    if (!leave_sequence(rec, 0x80016C6Cu)) return;
    g::charge(2);  // the jump to the end
    g::charge(4);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kLeaveExit);  // the leave exit
  g::charge(kExitTest);
  if (v == FLOW_MODE19) {
    g::wr32(kTopMode, u32(kModeAfterNo));
    g::charge(kMode19);
  } else {
    gx::skips(kMode19);  // mode 19's store
  }

  if (!call0(kCountdownStep, 0x80016CCCu)) return;
  const s32 c = g::rs(g::V0);
  const s32 state = g::rds32(kFlowState);
  g::charge(kCountdownTest);
  const bool go_on = (c > 0 && state == kStateYesTaken) || (c > 0 && (g::rd8(kGameFlags) & kEndFlowBit) == 0);
  if (!go_on) {  // forced end: time is up, or the game flag ends the flow
    g::charge(2);
    close_unless_closing(state);
    g::wr32(kCountdown, 0);
    g::charge(3);
  } else {
    gx::skips(kForced);  // the forced end
  }

  const u32 display_routine = g::rd32(kDisplayTable + 4u * g::rd32(kDisplayStep));
  g::charge(4);
  g::pc(0x80016D50u);
  if (!g::call_ptr(display_routine)) return;
  const u32 second_routine = g::rd32(kSecondTable + 4u * g::rd32(kSecondStep));
  g::charge(4);
  g::pc(0x80016D68u);
  if (!g::call_ptr(second_routine)) return;

  g::charge(kPromptTest);
  if (g::rd32(kPromptShown) != 0) {
    if (!gx::call_args(kCountdownDisplay, 0x80016D84u, 1, g::rd32(kCountdown))) return;
    if (!call0(kState11Step, 0x80016D8Cu)) return;
  } else {
    gx::skips(kPrompt);  // the countdown's display
  }

  u32 w = g::rd32(rec + PR_FLAGS);
  if (g::rd32(kPromptClosed) != 0)
    w &= ~kContinuePromptBit;
  else
    w |= kContinuePromptBit;
  g::wr32(rec + PR_FLAGS, w);
  g::charge(kFlagWord);

  g::charge(kSendTest);
  if (g::rds32(kLinkStatus) == LINK_BOTH_IN) {
    const u32 value = g::rd32(kCountdownStopped) != 0 ? 0u : g::rd32(kCountdown);
    g::charge(4);
    if (!gx::call_args(kCountdownSend, 0x80016DDCu, 1, value)) return;
  } else {
    gx::skips(kSend);  // the countdown's send
  }
  g::charge(4);
  fr.pop();
  g::ret();
}

// Aim step of the flow: the gun's aim and trigger in the flow's aim mode; the
// frame's shot code goes to the shot flag. a0 is not used.
GUEST_ROUTINE(80016E00, 80016E24) {
  gx::frame fr(24, 16);
  if (!gx::call_args(kAimStep, 0x80016E04u, 1, g::rd32(kAimMode))) return;
  g::wr32(kShotFlag, g::r(g::V0));
  g::charge(5);  // with the frame's words: the 10 words of the range
  fr.pop();
  g::ret();
}
