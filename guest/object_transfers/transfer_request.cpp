// The transfer request machine: a linked cabinet raises its request bit, waits
// until the other cabinet has seen it, lowers it, then waits for the other
// cabinet's transfer to rise and fall; the last state adjusts player record 0.
#include "guest/object_transfers/object_transfers.h"

using namespace object_transfers;

namespace {

// A wait that did not see its condition: one frame less; -1 once it ran out.
u32 count_down() {
  const s32 left = s32(g::rd32(kReqCounter)) - 1;
  g::wr32(kReqCounter, u32(left));
  return left <= 0 ? u32(-1) : 0u;
}

}  // namespace

// Start: keep the argument, begin at state 0.
GUEST_ROUTINE(800C8C30, 800C8C3C) {
  g::wr32(kReqArgument, g::r(g::A0));
  g::wr32(kReqState, 0);
  gx::exit_stretch(0x800C8C30u, 0x800C8C3Cu);
  g::ret();
}

// Step: run the current state's handler from the program's table; its answer
// stays in v0. The state is not range-checked (the handlers store only 1-3).
// The split between the steps is an estimate: the frame, the state and the
// handler's load 7 words from the entry, the call after them.
GUEST_ROUTINE(800C8C40, 800C8C70) {
  gx::frame fr(24, 16);
  const u32 state = g::rd32(kReqState);
  const u32 handler = g::rd32(kReqHandlers + 4 * state);
  g::charge(7);
  g::pc(0x800C8C5Cu);
  if (!g::call_ptr(handler)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// State 0: raise the request bit (bit 6 tells the variant), hold the local
// player record, begin the 16-frame wait. The split between the steps is an
// estimate: eight words up to the argument's test, three on each side of it,
// six after.
GUEST_ROUTINE(800C9344, 800C9390) {
  const u32 b = g::rd8(kGameFlags);
  g::wr8(kGameFlags, u8(b | 0x10));
  g::charge(8);
  if (g::rd32(kReqArgument) != 0) {
    g::wr8(kGameFlags, u8(b | 0x50));
    gx::skips(3);  // the bit's clear
  } else {
    g::wr8(kGameFlags, u8(g::rd8(kGameFlags) & 0xBF));
    gx::skips(3);  // the variant's bits
  }
  g::charge(3);
  g::wr32(kHoldFlag, 1);
  g::wr32(kReqCounter, 16);
  g::wr32(kReqState, 1);
  g::r(g::V0, 0);
  g::charge(4);
  g::ret();
}

// State 1: wait until the other cabinet shows our request bit back while its
// own transfer bit is clear; then lower the request and wait for the transfer.
// The split between the steps is an estimate: twelve words on the
// condition's side, six on the count's, eight around them.
GUEST_ROUTINE(800C9394, 800C93F8) {
  const u32 w = g::rd32(kGameFlags);
  if ((w & 0x00200010u) == 0x10u) {
    g::wr8(kGameFlags, u8(g::rd8(kGameFlags) & 0xEF));
    g::wr32(kLinkTimeout, 0x10);
    g::wr32(kReqCounter, 240);
    g::wr32(kReqState, 2);
    g::charge(18);
    gx::skips(6);  // the count's step
  } else {
    const s32 left = s32(g::rd32(kReqCounter)) - 1;
    g::wr32(kReqCounter, u32(left));
    g::charge(12);
    gx::skips(12);  // the condition's stores
  }
  g::r(g::V0, s32(g::rd32(kReqCounter)) <= 0 ? u32(-1) : 0u);
  g::ret();
}

// State 2: wait for the falling edge of the other cabinet's transfer bit.
// The split between the steps is an estimate: three words on the edge's
// side, eight on the count's, seven around them.
GUEST_ROUTINE(800C93FC, 800C9440) {
  const u32 w = g::rd32(kGameFlags);
  if ((w & 0x00202000u) == 0x2000u) {
    g::wr32(kReqState, 3);
    g::r(g::V0, 0);
    g::charge(8);
    gx::skips(8);  // the count's step
  } else {
    g::r(g::V0, count_down());
    g::charge(13);
    gx::skips(3);  // the state's store
  }
  g::ret();
}

// State 3: done. The variant clears record 0's bits 30 and 12, sets or clears
// bit 13 of +0x39C from the two link words and +0x379, and clears the target
// +0x68 of a record in mode 1 (bit 0 set, bit 3 clear). The split between the
// steps is an estimate: four words of the argument's test, six of the flags'
// clear, four of each of the three tests, five of the bit's clear, three of
// its set, five of the mode's test, two of the target's store, three of the
// result and the return.
GUEST_ROUTINE(800C9444, 800C94E0) {
  if (g::rd32(kReqArgument) == 0) {
    g::r(g::V0, 1);
    g::charge(5);
    gx::skips(33);  // the record's adjustments
    g::ret();
    return;
  }
  g::wr32(kRecords + PR_FLAGS,
          g::rd32(kRecords + PR_FLAGS) & ~(player_record::kLinkDrivenBit | player_record::kAltTakenBit));
  g::charge(4 + 6 + 4);
  bool clear = false;
  if (g::rd32(kGamePart) != 1) {
    gx::skips(4 + 4 + 5);  // the later tests and the bit's clear
  } else {
    g::charge(4);
    if (g::rd32(kStagePoint) != 1) {
      gx::skips(4 + 5);  // the byte's test and the bit's clear
    } else {
      g::charge(4);
      clear = g::rd8(kRecords + PR_PROGRESS) < 6;
      if (!clear) gx::skips(5);  // the bit's clear
    }
  }
  if (clear) {
    g::wr16(kRecords + PR_RESULT, u16(g::rd16(kRecords + PR_RESULT) & 0xDFFF));
    g::charge(5);
    gx::skips(3);  // the bit's set
  } else {
    g::wr16(kRecords + PR_RESULT, u16(g::rd16(kRecords + PR_RESULT) | 0x2000));
    g::charge(3);
  }
  g::charge(5);
  if ((g::rd32(kRecords + PR_STATE) & (kStateSegmentBit | kStateDirectionBit)) == kStateSegmentBit) {
    g::wr16(kRecords + PR_TRACK_POS, 0);
    g::charge(2);
  } else {
    gx::skips(2);  // the target's store
  }
  g::r(g::V0, 1);
  g::charge(1);
  g::ret();
}
