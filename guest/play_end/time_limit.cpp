// The player's time limit and play-time counters: once a frame the local
// player's two play-time counters advance, the time limit counts down (two
// warning beeps a second over its last 700 frames, a life lost when it runs
// out) and a requested reload from the sequence record is applied.
#include "guest/play_end/play_end.h"

using namespace play_end;

namespace {

// The time limit of a sequence record in frames: its seconds byte times 60,
// 40 seconds for 0 and 255.
s32 limit_frames(u8 seconds) { return seconds == 0 || seconds == 255 ? kDefaultLimit : 60 * s32(seconds); }

// One play-time counter one frame on, held at the cap.
// A play-time counter's step, capped: its words (an estimate) with their
// share of the words its routine's steps leave short of its count.
constexpr int kCountWords = 6 + 2;
void count_frame(u32 at) {
  const u32 v = g::rd32(at) + 1u;
  g::wr32(at, s32(v) > kTimeCap ? u32(kTimeCap) : v);
  g::charge(kCountWords);
}

}  // namespace

// Set-up hook of the game starts; does nothing.
GUEST_ROUTINE(80014B90, 80014B94) { g::ret(); }

// Requests a time-limit reload for the record a0; v0 keeps the new halfword.
GUEST_ROUTINE(80014B98, 80014BA4) {
  g::pc(0x80014B98u);
  const u32 at = g::r(g::A0) + PR_REQUESTS;
  const u16 v = u16(g::rd16(at) | kReloadBit);
  g::wr16(at, v);
  g::r(g::V0, v);
  g::charge(2);
  g::ret();
}

// Countdown step of the record a0: one frame off the limit, the life event
// when it runs out without a pending reload, the warning beep on the own
// record over the last 700 frames.
GUEST_ROUTINE(80014BA8, 80014CBC) {
  // The split of the 70 words is an estimate: the frame and the record's
  // move 4, the two tests that end the call 4 each, the countdown's test 3,
  // its step with the test for 0 4, the reload's test 3, the event's moves
  // 2, the remainder by 60 with the bound's test 10, the tests for 59 and
  // 44 3 each, the side's test 10, the sound set's test 4, the beep's moves
  // 6, the return 6 (the tests that end the call branch to it).
  gx::frame fr(40, 36);
  fr.keep(g::S0, 32);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::charge(4);
  g::pc(0x80014BB8u);
  g::charge(4);
  bool stop = !(g::rd32(rec + PR_STATE) & kStateSegmentBit);
  if (stop) {
    gx::skips(4);  // the flow bit's test
  } else {
    g::charge(4);
    stop = (g::rd32(kFlowFlags) & 0x4u) != 0;
  }
  if (stop) {
    gx::skips(52);  // the countdown, the event and the beep
    fr.restore(g::S0, 32);
    g::charge(4);
    fr.pop();
    g::ret();
    return;
  }
  g::pc(0x80014BD8u);
  s16 t = g::rds16(rec + PR_TIME_LIMIT);
  g::charge(3);
  if (t > 0) {
    t = s16(t - 1);
    g::wr16(rec + PR_TIME_LIMIT, u16(t));
    g::charge(4);
    if (t == 0) {
      g::charge(3);
      if (!(g::rd16(rec + PR_REQUESTS) & kReloadBit)) {
        if (!gx::call_args(kPlayerHitEvent, 0x80014C08u, 2, rec, 0)) return;  // a life lost
      } else {
        gx::skips(4);  // the event's moves and call
      }
    } else {
      gx::skips(7);  // the reload's test and the event
    }
  } else {
    gx::skips(11);  // the step, the reload's test and the event
  }
  g::pc(0x80014C10u);
  t = g::rds16(rec + PR_TIME_LIMIT);
  // The remainder by 60: a divide.
  gx::host_divides(1);
  g::charge(10 + 35);
  const s32 rem = s32(t) % 60;
  bool beep = s32(t) < kWarnBelow;
  if (!beep) {
    gx::skips(28);  // the remainder's tests and the beep
  } else {
    g::charge(3);
    beep = rem == 59;
    if (beep) {
      gx::skips(3);  // the test for 44
    } else {
      g::charge(3);
      beep = rem == 44;
      if (!beep) gx::skips(22);  // the beep
    }
  }
  if (beep) {
    g::pc(0x80014C50u);
    g::charge(10);
    if (is_local(g::rd32(rec + PR_FLAGS), g::rd32(kLocalIndex))) {
      g::pc(0x80014C78u);
      g::charge(4);
      if (g::rd16(g::rd32(kSoundSet) + 2u) != 0) {
        // The position words at sp + 16 are not set.
        g::charge(2);
        if (!gx::call4(kSoundRequest, 0x80014CA0u, kWarnSound, fr.sp() + 16, 0, 0)) return;  // warning beep
      } else {
        gx::skips(8);  // the beep's moves and call
      }
    } else {
      gx::skips(12);  // the sound set's test and the beep
    }
  }
  g::pc(0x80014CA8u);
  fr.restore(g::S0, 32);
  g::charge(4);
  fr.pop();
  g::ret();
}

// The local player's frame: play-time counters, the countdown step, then a
// pending reload (which never lowers the countdown). 80 words: the split
// between the steps is an estimate (only the range is given): the frame 3,
// the pause's test 6, the record and its frozen test 9, the node's tests 6,
// each counter 8, the flow test 5, the countdown step's argument and call,
// the request's test 5, the reload 18 and the new limit's store 1, the tail
// 4 and the epilogue. The estimates hold their share of the 16 words of the
// range no step names, in proportion to their words (the pause's test 2
// with the frame's, the record 2, the node's tests 1, each counter 2, the
// flow test 1, the request's test 1, the reload 4, the tail 1), and the
// steps' places and the call stand where those words lay them. The early
// returns leave by the frame's epilogue.
GUEST_ROUTINE(80014CC0, 80014DFC) {
  constexpr int kTail = 4, kReload = 18 + 1, kAfterFlow = 3 + 5 + kReload + kTail;
  constexpr int kAfterRecord = 6 + 2 * kCountWords + 5 + kAfterFlow;
  gx::frame fr(24, 20, gx::charged);
  fr.keep(g::S0, 16);
  const auto leave = [&] {
    fr.restore(g::S0, 16);
    fr.pop();
    g::ret();
  };
  g::pc(0x80014CCCu);
  g::charge(6);
  if (g::rds16(kPause) != 0) {
    gx::skips(9 + kAfterRecord);  // the rest of the routine
    return leave();
  }
  g::pc(0x80014CE4u);
  const u32 rec = record(g::rd32(kLocalIndex));
  g::r(g::S0, rec);
  g::charge(9);
  if (g::rd32(rec + PR_FLAGS) & kFrozenBit) {
    gx::skips(kAfterRecord);  // the rest of the routine
    return leave();
  }
  g::pc(0x80014D08u);
  const u32 seq = g::rd32(rec + PR_NODE);
  g::charge(6);
  if (g::rd8(seq + NODE_TIME_LIMIT) != 0 && g::rd32(seq + NODE_JUMP) == 0xFFFFFFFFu) {
    count_frame(rec + PR_TIME_A);
    count_frame(rec + PR_TIME_B);
  } else {
    gx::skips(2 * kCountWords);  // the two counters
  }
  g::pc(0x80014D60u);
  g::charge(5);
  if (g::rd32(rec + PR_FLAGS) & kFlowBit) {
    gx::skips(kAfterFlow);  // the countdown step, the reload and the tail
    return leave();
  }
  if (!gx::call_args(kLimitStep, 0x80014D78u, 1, rec)) return;  // countdown step
  g::pc(0x80014D80u);
  const u16 req = g::rd16(rec + PR_REQUESTS);
  g::charge(5);
  if (req & kReloadBit) {
    g::wr16(rec + PR_REQUESTS, u16(req & ~kReloadBit));
    const s32 limit = limit_frames(g::rd8(g::rd32(rec + PR_NODE) + NODE_TIME_LIMIT));
    g::charge(18);
    if (s32(g::rds16(rec + PR_TIME_LIMIT)) < s32(s16(limit))) {
      g::wr16(rec + PR_TIME_LIMIT, u16(limit));
      g::charge(1);
    } else {
      gx::skips(1);  // the new limit's store
    }
  } else {
    gx::skips(kReload);  // the reload
  }
  g::pc(0x80014DE0u);
  g::charge(kTail);
  leave();
}
