// The answering side of a transfer request: once the other cabinet's request
// bit falls, raise the transfer bit and send this cabinet's objects, players,
// game-state blocks and view block as a fixed sequence of link messages, then
// take over the other cabinet's variant flag and wait again.
#include "guest/object_transfers/object_transfers.h"

using namespace object_transfers;

namespace {

void next_state() { g::wr32(kSendState, g::rd32(kSendState) + 1); }

// Queues a fixed-block message; the state moves on when the queue took it.
// `step_words`, where the caller charges the state's step apart, are the
// step's words: charged when it runs, declared left out when it does not.
bool queue_block(u32 site, u32 encoder, int step_words = 0) {
  if (!gx::call_args(prog::kLinkQueue, site, 4, encoder, 0, 0, kQueueFlags)) return false;
  if (s32(g::r(g::V0)) >= 0) {
    next_state();
    g::charge(step_words);
  } else {
    gx::skips(step_words);  // the state's step
  }
  return true;
}

}  // namespace

// Start: release the local player record; idle when not linked (mode 1),
// else wait for a request.
GUEST_ROUTINE(800C92E0, 800C930C) {
  g::wr32(kHoldFlag, 0);
  g::wr32(kSendState, g::rd32(kLinkMode) == 1 ? 0u : 1u);
  g::charge(10);
  g::ret();
}

// Step: run the current state's handler from the program's table (not
// range-checked; the handlers store only states 0-10). The split between
// the steps is an estimate: the frame, the state and the handler's load 7
// words from the entry, the call after them.
GUEST_ROUTINE(800C9310, 800C9340) {
  gx::frame fr(24, 16);
  const u32 handler = g::rd32(kSendHandlers + 4 * g::rd32(kSendState));
  g::charge(7);
  g::pc(0x800C932Cu);
  if (!g::call_ptr(handler)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// Idle: keep the transfer bit clear.
GUEST_ROUTINE(800C94E4, 800C94F8) {
  const u32 b = g::rd8(kGameFlags) & 0xDF;
  g::wr8(kGameFlags, u8(b));
  g::r(g::V0, b);
  g::charge(4);
  g::ret();
}

// Wait: on the frame the other cabinet's request bit falls, raise the
// transfer bit, fix the objects to send and begin the sequence. The split
// between the steps is an estimate: ten words up to the condition, eight on
// its side (the call's pair among them), six on the other, four after (the
// return's pair among them).
GUEST_ROUTINE(800C94FC, 800C9568) {
  gx::frame fr(24, 16);
  const u32 w = g::rd32(kGameFlags);
  g::charge(10);
  if ((w & 0x00101000u) == 0x00001000u) {
    g::wr8(kGameFlags, u8(g::rd8(kGameFlags) | 0x20));
    if (!g::call(kFillIds, 0x800C9530u)) return;
    g::wr32(kSendState, 2);
    g::charge(6);
    gx::skips(6);  // the bit's clear
  } else {
    g::wr8(kGameFlags, u8(g::rd8(kGameFlags) & 0xDF));
    g::charge(6);
    gx::skips(8);  // the bit's set, the fill and the state's store
  }
  g::charge(2);
  fr.pop();
  g::ret();
}

// Sets the pause before the 32-byte block.
GUEST_ROUTINE(800C956C, 800C9584) {
  g::wr32(kSendPause, 8);
  next_state();
  g::charge(5);
  g::ret();
}

// Counts the pause down; at 0 queues the 32-byte game-state block. The split
// between the steps is an estimate: six words up to the pause's test, two of
// its decrement, two of the second test, six of the queue call (its four
// moves and its pair), two of the result's test, two of the state's step,
// four after (the return's pair among them).
GUEST_ROUTINE(800C9588, 800C95E4) {
  gx::frame fr(24, 16);
  const s32 pause = s32(g::rd32(kSendPause));
  g::charge(6);
  if (pause > 0) {
    g::wr32(kSendPause, u32(pause - 1));
    g::charge(2);
  } else {
    gx::skips(2);  // the decrement
  }
  g::charge(2);
  if (s32(g::rd32(kSendPause)) <= 0) {
    if (!queue_block(0x800C95C0u, kEncGame52, 2)) return;
    g::charge(2);
  } else {
    gx::skips(6 + 2 + 2);  // the queue call, its result's test and the state's step
  }
  g::charge(2);
  fr.pop();
  g::ret();
}

// Queues the 52-byte game-state block.
GUEST_ROUTINE(800C95E8, 800C962C) {
  gx::frame fr(24, 16);
  g::charge(3);
  if (!queue_block(0x800C9604u, kEncGame53)) return;
  g::charge(7);
  fr.pop();
  g::ret();
}

// Saves the view parameters into the view and colour block. The split
// between the steps is an estimate: the frame's opening 2 words at the entry,
// the call's moves and call, the state's step and the frame's close 5.
GUEST_ROUTINE(800C9630, 800C9660) {
  gx::frame fr(24, 16);
  g::charge(2);
  if (!gx::call_args(kSaveView, 0x800C9640u, 2, kViewBlock)) return;
  next_state();
  g::charge(5);
  fr.pop();
  g::ret();
}

// Queues the view and colour block.
GUEST_ROUTINE(800C9664, 800C96A8) {
  gx::frame fr(24, 16);
  g::charge(3);
  if (!queue_block(0x800C9680u, kEncView54)) return;
  g::charge(7);
  fr.pop();
  g::ret();
}

// End of the sequence: a request of the variant (the other cabinet's bit 6)
// marks player record 1; then wait again.
GUEST_ROUTINE(800C96AC, 800C96F4) {
  const u32 rec1 = player_record::kRecord1;
  if (g::rd8(kGameFlags + 1) & 0x40) {
    g::wr32(kLinkTimeout, 16);
    g::wr32(rec1 + PR_FLAGS, g::rd32(rec1 + PR_FLAGS) | player_record::kLinkDrivenBit);
    g::wr16(rec1 + PR_LINK_NODE_ID, 0xFFFF);
    g::charge(12);
  }
  g::wr32(kSendState, 1);
  g::charge(5);
  g::ret();
}
