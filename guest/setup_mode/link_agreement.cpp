// The small routines that read the set-up record pair: what the other
// cabinet is doing (the link agreement code and its countdown), the sound rule
// of the set-up screens, the end of running activities, and the start and
// leave requests that the scene routines raise.
#include "guest/setup_mode/setup_mode.h"

using namespace setup_mode;

namespace {

// The result v and the return, with the words before it (`at`: the case's
// address where one is given, else 0).
void result(u32 at, s32 v, int n) {
  if (at != 0) g::pc(at);
  g::r(g::V0, u32(v));
  g::charge(n);
  g::ret();
}

}  // namespace

// Link agreement code: 1 unless the two cabinets are linked, else a code
// chosen by the other cabinet's frame type and phase word.
//
// The case addresses give the blocks' words: the tests and the status
// table's jump 21 (the stamps' test 6, the sides' 5, the status's bound 4,
// the table 6), the phase case's 17 (its bound's test 4 with 7 words no
// step holds, the table 6; the split an estimate), five phase cases of 2,
// the scene case 7, the status cases 0x8001742C and 0x80017434 of 2 and
// 0x8001743C of 3, whose last two words are the return every case ends in.
// Each case returns declaring the words its path leaves out.
GUEST_ROUTINE(80017350, 80017444) {
  // A case's return with the words its path leaves out of the range: the
  // jump or branch to it (`to`), then its own words (`own`).
  const auto leave = [](u32 at, s32 v, int to, int own, int left_out) {
    g::charge(to);
    gx::skips(left_out);
    result(at, v, own);
  };
  g::pc(0x80017350u);
  g::charge(6);
  if (g::rd32(kOwnStamp) != g::rd32(kPeerStamp)) return leave(0x8001743Cu, 1, 1, 0, 53);
  g::charge(5);
  if (g::rd32(kSide) + g::rd32(kPeerSide) != 1u) return leave(0x8001743Cu, 1, 1, 0, 48);
  const u32 s = g::rd8(kPeerBlock + REC_LINK);
  g::charge(4);
  if (s >= 6) return leave(0x8001743Cu, 1, 1, 0, 44);
  const u32 status_case = g::rd32(kStatusCases + 4 * s);
  g::charge(4);
  switch (status_case) {
    case 0x800173A4u: {
      g::charge(2);  // the table's jump
      g::pc(0x800173A4u);
      const u32 idx = g::rd32(kPeerBlock + REC_PHASE) - 1u;
      g::charge(4 + 7);
      if (idx >= 6) return leave(0x80017408u, 9, 2, 0, 26);
      const u32 phase_case = g::rd32(kPhaseCases + 4 * idx);
      g::charge(4);
      switch (phase_case) {
        case 0x800173E8u:
          return leave(0x800173E8u, 6, 2, 2, 20);
        case 0x800173F0u:
          return leave(0x800173F0u, 7, 2, 2, 20);
        case 0x800173F8u:
          return leave(0x800173F8u, 8, 2, 2, 20);
        case 0x80017400u:
          return leave(0x80017400u, 11, 2, 2, 20);
        case 0x80017408u:
          return leave(0x80017408u, 9, 2, 2, 20);
        case 0x80017410u: {
          const s8 peer_scene = g::rds8(kPeerBlock + REC_SCENE);
          return leave(0x80017410u, peer_scene >= 16 ? 3 : 0, 2, 7, 15);
        }
        default:
          g::pc(0x800173DCu);
          g::jump(phase_case);
          return;
      }
    }
    case 0x8001742Cu:
      return leave(0x8001742Cu, 5, 2, 2, 37);
    case 0x80017434u:
      return leave(0x80017434u, 2, 2, 2, 37);
    case 0x8001743Cu:
      return leave(0x8001743Cu, 1, 2, 1, 38);
    default:
      g::pc(0x8001739Cu);
      g::jump(status_case);
      return;
  }
}

// The other cabinet's screen-task countdown, less the link delay; -16 for a
// delay of 5 or more, -15 when the other cabinet runs no counting task.
// The split is an estimate: 5 words for the delay's test, 4 for the link
// status's, 7 for the phase's, 8 for the difference with its return's 3
// words, 2 for -15 (a jump to the shared return with the value in its delay
// slot), 1 for -16 before the shared return's 2.
GUEST_ROUTINE(80017448, 800174C0) {
  g::pc(0x80017448u);
  const u32 d = g::rd16(kLinkFrameAt);
  g::charge(5);
  if (d >= 5) {
    gx::skips(4 + 7 + 8 + 2 + 2);  // the other tests, the difference and -15
    return result(0, -16, 1);
  }
  g::charge(4);
  if (g::rd8(kPeerBlock + REC_LINK) != 2) {
    gx::skips(7 + 8 + 2 + 1);  // the phase's test, the difference and -16
    return result(0, -15, 2);
  }
  const u32 phase = g::rd32(kPeerBlock + REC_PHASE);
  g::charge(7);
  if (phase != 0 && phase != 5) {
    gx::skips(8 + 2 + 1);  // the difference and -16
    return result(0, -15, 2);
  }
  const u32 count = g::rd32(kPeerBlock + REC_COUNT);
  gx::skips(2 + 1 + 2);  // -15, -16 and the shared return
  return result(0, s32(count - d), 8);
}

// Ends every running game state and the screen sequence but the end routine
// whose address is a0.
GUEST_ROUTINE(800174C4, 8001755C) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  g::r(g::S0, g::r(g::A0));
  g::charge(4);  // the sp move, the stores of ra and s0, a0 into s0
  static constexpr u32 kSites[5] = {0x800174E4u, 0x800174FCu, 0x80017514u, 0x8001752Cu, 0x80017544u};
  // Each test is 4 words: the routine's address (lui, addiu), the compare
  // and branch, its delay slot.
  for (int i = 0; i < 5; ++i) {
    g::charge(4);
    if (g::r(g::S0) == kEndRoutines[i]) {
      gx::skips(2);  // the call's pair
      continue;
    }
    if (!g::call(kEndRoutines[i], kSites[i])) return;
  }
  fr.restore(g::S0, 16);
  g::charge(3);  // the reloads of s0 and ra, and a word no step names
  fr.pop();
  g::ret();
}

// The sound rule of the set-up screens: unless the other cabinet runs a
// screen task or plays, the sound follows the demo-sound setting.
GUEST_ROUTINE(80017560, 80017594) {
  g::pc(0x80017560u);
  g::charge(5);
  if (peer_busy()) {
    gx::skips(5);  // the setting's stores (an estimate: no address is given inside)
    return result(0, s32(g::r(g::V0)), 2);
  }
  const u16 v = g::rd8(kDemoSetting) != 0 ? 2 : 0;
  g::charge(5);
  g::wr16(kSoundEnable, v);
  g::wr16(kDemoSound, v);
  g::r(g::V0, v);
  g::charge(2);
  g::ret();
}

// Silences the set-up screens when the demo-sound setting is off or the
// other cabinet runs a screen task or plays.
// The split is an estimate: 10 words to the test of v (the frame's sp move
// among them), 2 for the sound state's test with the call's move in its
// delay slot, the two calls' pairs, 8 to the stores' end, 5 to return.
GUEST_ROUTINE(80017598, 80017608) {
  gx::frame fr(24, 16);
  u32 v = g::rd8(kDemoSetting) != 0 ? 2 : 0;
  g::charge(6 + 1);
  if (peer_busy()) v = 0;
  g::charge(3);
  if (v == 0) {
    g::charge(1);
    if (g::rd16(kDemoSound) != 0) {
      if (!gx::call1(kMusicSelect, 0x800175C8u, u32(-1))) return;
      if (!g::call(kStopAllButCoin, 0x800175D0u)) return;
    } else {
      g::charge(1);      // the move in the branch's delay slot
      gx::skips(2 + 2);  // the two calls' pairs
    }
    g::wr16(kSoundEnable, 0);
    g::wr16(kDemoSound, 0);
    g::charge(8);
  } else {
    gx::skips(2 + 2 + 2 + 8);  // the silencing
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// Start request: the set-up mode handler pays a start after the scene.
GUEST_ROUTINE(8001760C, 80017618) {
  g::pc(0x8001760Cu);
  g::wr32(kStartRequest, 1);
  g::r(g::V0, 1);
  g::charge(2);
  g::ret();
}

// This cabinet's leave wish from the leave input, while no leave is under
// way.
// The words of each step (the tests 4 and 4, the flag's store 5) are an
// estimate: no address is given inside the routine.
GUEST_ROUTINE(8001761C, 80017654) {
  g::pc(0x8001761Cu);
  g::charge(4);
  if (g::rds16(kCountdown) < kIdleBelow) {
    g::charge(4);
    if (g::rd16(kSwitchNew) & kLeaveInput) {
      set_flags(kLeaveWish);
      g::charge(5);
    } else {
      gx::skips(5);  // the flag's store
    }
  } else {
    gx::skips(4 + 5);  // the input's test and the flag's store
  }
  g::ret();
}

// 1 while the request countdown is idle.
GUEST_ROUTINE(80017658, 80017660) {
  g::pc(0x80017658u);
  g::r(g::V0, g::rds16(kCountdown) < kIdleBelow ? 1u : 0u);
  g::charge(1);
  g::ret();
}
