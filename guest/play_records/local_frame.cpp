// This cabinet's player in a frame of play: its start-of-frame flags, the
// status bits of both records, the play work with its hint timers (or the
// game-flow handler), the pause and frame-step switch, the status display,
// and the play record's frame counts while the game runs.
#include "guest/play_records/play_records.h"

using namespace play_records;

namespace {

// The pause switch: a pending step freezes a running game; a step input
// while frozen runs one frame.
// The split between the steps is an estimate: the test of the pause 4, the
// running side 10 (its jump past the frozen side among them), the frozen
// side 18 (the step inputs 4, the DIP switches' test 5, the step bit's set
// 4, its test 3, the pause's clear 2).
void pause_switch(u32 at) {
  g::pc(at);
  g::charge(4);
  if (g::rds16(kPause) == 0) {
    const u32 f = g::rd32(kFlowFlags);
    g::charge(4);
    if (f & kStepBit) {
      g::wr32(kFlowFlags, g::rd32(kFlowFlags) & ~kStepBit);
      g::wr16(kPause, 1);
      g::charge(6);
    } else {
      gx::skips(6);  // the step bit's clear and the freeze
    }
    gx::skips(18);  // the frozen side
    return;
  }
  gx::skips(10);  // the running side
  bool step = (g::rd16(kP2Repeat) & 0x200u) != 0;
  g::charge(4);
  if (!step && (g::rd16(kSwitchNew) & 0x1000u) != 0) {
    g::pc(at + 0x30);
    step = (gx::io_rd16(kDipSwitches) & 0x80u) == 0;
    g::charge(5);
  } else {
    gx::skips(5);  // the DIP switches' test
  }
  if (step) {
    g::wr32(kFlowFlags, g::rd32(kFlowFlags) | kStepBit);
    g::charge(4);
  } else {
    gx::skips(4);  // the step bit's set
  }
  g::charge(3);
  if (g::rd32(kFlowFlags) & kStepBit) {
    g::wr16(kPause, 0);
    g::charge(2);
  } else {
    gx::skips(2);  // the pause's clear
  }
}

void or_bits(u32 a, u32 bits) { g::wr32(a, g::rd32(a) | bits); }
void clear_bits(u32 a, u32 bits) { g::wr32(a, g::rd32(a) & ~bits); }

}  // namespace

// The pause and frame-step switch of the link's set-up phase.
GUEST_ROUTINE(800132D8, 80013364) {
  pause_switch(0x800132D8u);
  g::charge(2);
  g::ret();
}

// Play work of this cabinet's record (a0): the stand bit from the switch
// input and the timers of hints 7 and 8.
GUEST_ROUTINE(80013368, 8001349C) {
  const u32 rec = g::r(g::A0);
  const u32 fa = rec + PR_FLAGS;
  g::pc(0x80013368u);
  // The split of the 78 words between the steps is an estimate; the stops
  // branch to the one return at the end.
  g::charge(4);
  if (g::rd32(fa) & kHitReactionBit) {
    clear_bits(fa, kMayFireBit);
    g::charge(4);
  } else {
    gx::skips(4);  // the fire bit's clear
  }
  g::charge(4);
  if (g::rd16(kSwitchHeld) & 0x80u) {
    or_bits(fa, kStandBit);
    g::wr32(kHint7Timer, 0);
    g::charge(5);
    gx::skips(15);  // the switch-off side
  } else {
    gx::skips(5);  // the switch-on side
    clear_bits(fa, kStandBit);
    g::wr32(kHint8Count, 0);
    g::charge(6);
    if ((g::rd32(rec + PR_STATE) & kStateSegmentBit) == 0) {
      g::wr32(kHint7Timer, 0);
      g::charge(3);
      gx::skips(6);  // the pause's test and the count
    } else {
      gx::skips(3);  // the timer's clear
      g::charge(3);
      if (g::rds16(kPause) == 0) {
        g::wr32(kHint7Timer, g::rd32(kHint7Timer) + 1u);
        g::charge(3);
      } else {
        gx::skips(3);  // the count
      }
    }
  }
  g::charge(3);
  if ((g::rd32(rec + PR_STATE) & kStateSegmentBit) == 0) {
    g::wr32(kEmptyGun, 0);
    g::wr32(kHint7Timer, 0);
    g::wr32(kHint8Count, 0);
    g::charge(5);
    gx::skips(36);  // the hints' steps
    g::ret();
    return;
  }
  gx::skips(5);  // the clears of the stop
  g::charge(3);
  if (g::rd32(kGamePart) != 1) {
    gx::skips(33);  // the hints' steps
    g::ret();
    return;
  }
  g::charge(3);
  if (g::rds32(kHint7Timer) >= 420) {
    g::wr16(kStatusMessage, 7);
    g::charge(2);
  } else {
    gx::skips(2);  // hint 7
  }
  g::charge(3);
  if (g::rd32(kStagePoint) != 1) {
    gx::skips(25);  // hint 8's steps
    g::ret();
    return;
  }
  const u32 f = g::rd32(fa);
  g::charge(5);
  if ((f & kTimedStartBit) && (f & kOpenToShotsBit)) {
    if (g::rd32(kHint8Latch) == 0) {
      g::wr32(kHint8Count, 180);
      g::charge(2);
    } else {
      gx::skips(2);  // the count's start
    }
    g::wr32(kHint8Latch, 1);
    g::charge(5);
  } else {
    gx::skips(7);  // the latch's test, the count's start and the latch
  }
  g::charge(3);
  if (g::rds32(kHint8Count) > 0) {
    g::charge(3);
    if (g::rds16(kPause) == 0) {
      g::wr32(kHint8Count, g::rd32(kHint8Count) - 1u);
      g::charge(3);
    } else {
      gx::skips(3);  // the count
    }
    g::wr16(kStatusMessage, 8);
    g::charge(2);
  } else {
    gx::skips(8);  // hint 8
  }
  g::charge(2);
  g::ret();
}

// This cabinet's player in a frame of play. The split of the 105 words
// between the steps is an estimate: 27 of the frame and the two records'
// addresses (each a product by 1,140 in shifts and adds) with the flags'
// copy; four of the message's clear and the flow bit's test, the flow
// handler's call with its jump past the play work's; the pause switch; four
// of the second test, the statistics' call with its jump past the status
// display's; three of the pause's test, eight of the two counters; three of
// the end.
GUEST_ROUTINE(800134A0, 80013640) {
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  const u32 rec = record(g::rd32(kLocalIndex));
  const u32 other = record(1u - g::rd32(kLocalIndex));
  g::r(g::S0, rec);
  g::wr32(rec + PR_FLAGS_PREV, g::rd32(rec + PR_FLAGS));
  g::charge(27);
  if (!gx::call_args(kStatusBits, 0x80013510u, 1, rec)) return;    // local status bits, reload
  if (!gx::call_args(kAutoUpdate, 0x8001351Cu, 1, other)) return;  // the other player's record
  g::wr16(kStatusMessage, 0);
  g::charge(4);
  if (g::rd32(rec + PR_FLAGS) & kFlowBit) {
    gx::skips(3);                                                   // the play work's call
    if (!gx::call_args(kFlowHandler, 0x80013538u, 1, rec)) return;  // game-flow state handler
    g::charge(2);
  } else {
    gx::skips(3 + 2);  // the flow handler's call and its jump
    if (!gx::call_args(kPlayWork, 0x80013540u, 1, rec)) return;
  }
  pause_switch(0x80013520u);
  if (!g::call(kLocalCounters, 0x8001358Cu)) return;  // local record's frame counters
  g::charge(4);
  if (g::rd32(rec + PR_FLAGS) & kFlowBit) {
    gx::skips(2);                                    // the status display's call
    if (!g::call(kStatsFrame, 0x800135A4u)) return;  // statistics and ranking screens
    g::charge(2);
  } else {
    gx::skips(2 + 2);                                   // the statistics' call and its jump
    if (!g::call(kStatusDisplay, 0x800135A4u)) return;  // in-game status display
  }
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    g::wr32(kRecFrames, g::rd32(kRecFrames) + 1u);
    g::wr32(kRecGameFrames, g::rd32(kRecGameFrames) + 1u);
    g::charge(8);
  } else {
    gx::skips(8);  // the two counters
  }
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}
