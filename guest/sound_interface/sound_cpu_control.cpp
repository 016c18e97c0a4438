// The sound CPU's life as the game runs it: stop and start through the run
// register, the control register step, the set-up of the shared words after
// a handshake, the once-a-frame supervisor (busy wait, heartbeat watch,
// relayed words, restart by hand, restart cycle), the cold start and the
// stop that clears shared RAM.
#include "guest/sound_interface/sound_interface.h"

using namespace sound_interface;

namespace {

constexpr u32 kControlMark = 0x4D0Fu;
constexpr s16 kStateMax = 10;
constexpr s16 kStallLimit = 61;
constexpr s32 kCycleFrames = 721;
constexpr s32 kStartFrame = 5;
constexpr s32 kFirstLook = 11;
constexpr u16 kRestartButtons = 0x0100;

// The control register step: 3 while not running or while the sound program
// asks for it with bit 6 of +0x3380, else 1 and the control mark. Its words
// (an estimate: the description gives only the ranges): the state's test 3,
// the not-running arm 3, the request's test 4, its arm 2 (the 3 loaded in
// the test's delay slot), the run's two writes 6.
void control_step(u32 at) {
  constexpr int kIdleArm = 3, kSelectTest = 4, kAskedArm = 2, kRun = 6;
  g::pc(at);
  const s16 state = g::rds16(kSoundRunning);
  g::charge(3);
  if (state == 0) {
    g::pc(at + 4 * 3);
    gx::io_wr16(kControlRegister, 3);
    g::charge(kIdleArm);
    gx::skips(kSelectTest + kAskedArm + kRun);  // the request's test and what follows it
    return;
  }
  g::pc(at + 4 * (3 + kIdleArm));
  const u32 select = gx::io_rd16(shared(SH_CONTROL_SELECT));
  g::charge(kSelectTest);
  if (select & 0x40u) {
    g::pc(at + 4 * (3 + kIdleArm + kSelectTest));
    gx::io_wr16(kControlRegister, 3);
    g::charge(kAskedArm);
    gx::skips(kIdleArm + kRun);  // the not-running arm and the run's writes
    return;
  }
  const u32 run = at + 4 * (3 + kIdleArm + kSelectTest + kAskedArm);
  g::pc(run);
  gx::io_wr16(kControlRegister, 1);
  g::charge(kRun / 2);
  g::pc(run + 4 * (kRun / 2));
  gx::io_wr16(shared(SH_CONTROL_MARK), kControlMark);
  g::charge(kRun / 2);
  gx::skips(kIdleArm + kAskedArm);  // the two arms that write 3
}

// Every halfword of shared RAM := 0, a tick point on every pass.
void clear_shared(u32 at) {
  for (u32 k = 0; k < kSharedHalfwords; ++k) {
    g::pc(at);
    gx::io_wr16(shared(2 * k), 0);
    gx::pass_end(k + 1 < kSharedHalfwords, 4, 4);
  }
}

}  // namespace

// The control register step.
GUEST_ROUTINE(8009CC50, 8009CCA4) {
  control_step(0x8009CC50u);
  g::charge(2);
  g::ret();
}

// Stop: run register := 0.
GUEST_ROUTINE(8009CCA8, 8009CCB8) {
  g::pc(0x8009CCB4u);
  gx::io_wr16(kRunRegister, 0);
  gx::exit_stretch(0x8009CCA8u, 0x8009CCB8u);  // the whole leaf
  g::ret();
}

// Start: run register := 1.
GUEST_ROUTINE(8009CCBC, 8009CCD0) {
  g::pc(0x8009CCCCu);
  gx::io_wr16(kRunRegister, 1);
  gx::exit_stretch(0x8009CCBCu, 0x8009CCD0u);  // the whole leaf
  g::ret();
}

// Set-up of the shared words after a successful handshake.
GUEST_ROUTINE(8009CD0C, 8009CF00) {
  gx::frame fr(24, 16);
  struct word {
    u32 offset, value;
  };
  static constexpr word kFirst[] = {
      {0x30F4, 0x0001}, {0x3068, 0},      {0x306A, 0x3163}, {0x300A, 0},      {0x3050, 0x004C}, {0x3052, 0},
      {0x3054, 0},      {0x3056, 0},      {0x3058, 0x00FF}, {0x305A, 0x00FF}, {0x305C, 0x00FF}, {0x3060, 0x0100},
      {0x3062, 0x0100}, {0x3064, 0x0100}, {0x3066, 0x0100}, {0x306C, 0x5000}, {0x306E, 0x5000}, {0x3070, 0x5000},
      {0x3072, 0},      {0x3074, 0},      {0x3076, 0},      {0x305E, 0x3163},
  };
  static constexpr word kLast[] = {
      {0x3A00, 0x3163}, {0x3100, 0x0100}, {0x3480, 0x0100}, {0x3482, 0x0100},
      {0x3280, 0x0100}, {0x3440, 0x0100}, {0x30F0, 0x3163},
  };
  // The frame 4; each write two words (its value and its store). The words
  // no step holds (45: the table loop's set-up among them) are charged at
  // the end, an estimate: the description gives the range alone. The places
  // are plausible ones, laid out by these words.
  g::charge(4);
  u32 at = 0x8009CD1Cu;
  for (const word& w : kFirst) {
    g::pc(at);
    gx::io_wr16(shared(w.offset), w.value);
    g::charge(2);
    at += 8;
  }
  // The 19 halfwords of the program's table, composed from its bytes.
  const u32 table = at;
  for (u32 i = 0; i < 19; ++i) {
    g::pc(table);
    const u32 hi = g::rd8(kSetupHalfwords + 2 * i);
    const u32 lo = g::rd8(kSetupHalfwords + 2 * i + 1);
    gx::io_wr16(shared(0x2010 + 2 * i), (hi << 8) + lo);
    gx::counted_pass(i, 19, 9);
  }
  at = table + 4u * 9u;
  for (const word& w : kLast) {
    g::pc(at);
    gx::io_wr16(shared(w.offset), w.value);
    g::charge(2);
    at += 8;
  }
  if (!gx::call1(kSettingSend, at + 4u, kSetupSettings)) return;  // the program's setting bytes
  if (!g::call(kSavedSettingsSend, at + 12u)) return;             // then the saved ones (settings module)
  g::pc(at + 20u);
  g::wr16(kSoundFlags, 0);
  g::charge(3 + 45);
  fr.pop();
  g::ret();
}

// The per-frame supervisor.
//
// The split of the range's words between the steps is an estimate, each of
// the supervisor's own steps holding its share of the range's words that no
// step names; the steps stand where these words, laid out in the order
// below from the entry on, put them: the entry 4, the control step 18, the
// state's test 3; the running branch 76 (the state's count 4 and its store
// 3, the busy word's pass 5, the heartbeat's test 5 with the equal side 6
// and its limit 4 or the other side 5, the copies 7 with either command side
// 4, the clear and the mirror 6, the guns 12, the restart by hand 8 and its
// stores 3); the restart branch 53 (the copies' clear and the counter 10,
// the frames 0 8, 5 9, from 11 on 16 (the answer's test 6, the set-up, the
// state 2 and the print) and the others 3, the counter's step 5, its wrap 1
// and its store 1); the frame's return 4 and the return.
GUEST_ROUTINE(8009CF04, 8009D180) {
  constexpr int kCountStore = 3, kBusyPass = 5, kEqualSide = 6, kLimit = 4, kOtherSide = 5;
  constexpr int kCommandSide = 4, kRestartStores = 3;
  constexpr int kRunning = 4 + kCountStore + kBusyPass + 5 + kEqualSide + kLimit + kOtherSide + 7 + 2 * kCommandSide +
                           6 + 12 + 8 + kRestartStores;
  constexpr int kFrameZero = 8, kFrameFive = 9, kOtherFrames = 3, kRestartState = 2;
  constexpr int kFirstLookSteps = 6 + 2 + kRestartState + 6;  // the answer's test, the set-up, the state, the print
  constexpr int kRestart = 10 + kFrameZero + kFrameFive + kFirstLookSteps + kOtherFrames + 5 + 1 + 1;
  gx::frame fr(24, 16);
  g::charge(4);
  control_step(0x8009CF14u);
  g::pc(0x8009CF5Cu);
  const s16 state = g::rds16(kSoundRunning);
  g::charge(3);
  if (state != 0) {
    gx::skips(kRestart);  // the restart branch
    g::charge(4);
    if (state < kStateMax) {
      g::wr16(kSoundRunning, u16(state + 1));
      g::charge(kCountStore);
    } else {
      gx::skips(kCountStore);  // the count's store
    }
    // Until the sound program has cleared its busy word: each read is tested
    // at its pass's end, so the read that finds 0 runs its whole pass too.
    for (;;) {
      g::pc(0x8009CF84u);
      const u32 busy = gx::io_rd16(shared(SH_BUSY));
      gx::pass_end(busy != 0, kBusyPass, kBusyPass);
      if (busy == 0) break;
    }
    // Stall test on the heartbeat.
    g::pc(0x8009CF98u);
    const u32 beat = gx::io_rd16(shared(SH_HEARTBEAT));
    g::charge(5);
    if (beat == g::rd16(kHeartbeatSeen)) {
      gx::skips(kOtherSide);  // the other side
      const u16 n = u16(g::rd16(kStallCount) + 1);
      g::wr16(kStallCount, n);
      g::charge(kEqualSide);
      if (s16(n) >= kStallLimit) {
        g::wr16(kSoundRunning, 0);
        g::wr32(kCycleFrame, 0);
        g::charge(kLimit);
      } else {
        gx::skips(kLimit);  // the stop
      }
    } else {
      gx::skips(kEqualSide + kLimit);  // the equal side and its limit
      g::pc(0x8009CFD4u);
      g::wr16(kStallCount, 0);
      g::wr16(kHeartbeatSeen, gx::io_rd16(shared(SH_HEARTBEAT)));
      g::charge(kOtherSide);
    }
    // Copies of the relayed words.
    g::pc(0x8009CFE8u);
    g::wr16(kSwitchReport, gx::io_rd16(shared(SH_INPUT)));
    g::wr16(kTestSwitchReport, gx::io_rd16(shared(SH_INPUT_2)));
    g::charge(7);
    gx::skips(kCommandSide);  // the other command side
    if (gx::io_rd16(shared(SH_COMMAND)) != 0) {
      g::wr16(kCoinReport, 0xFFFFu);
      g::charge(kCommandSide);
    } else {
      g::pc(0x8009D014u);
      g::wr16(kCoinReport, gx::io_rd16(shared(SH_COMMAND_ANSWER)));
      g::charge(kCommandSide);
    }
    g::pc(0x8009D024u);
    gx::io_wr16(shared(SH_FRAME_CLEAR), 0);
    gx::io_wr16(shared(SH_FLAG_MIRROR), g::rd16(kSoundFlags));
    g::charge(6);
    // Gun readings: the previous frame's kept, the new ones copied.
    g::pc(0x8009D03Cu);
    g::wr16(kGun1Before, g::rd16(kGun1));
    g::wr16(kGun2Before, g::rd16(kGun2));
    g::wr16(kGun1, gx::io_rd16(shared(SH_GUN_1)));
    g::wr16(kGun2, gx::io_rd16(shared(SH_GUN_2)));
    g::charge(12);
    // Restart by hand: bit 8 held on both players' inputs.
    g::pc(0x8009D06Cu);
    g::charge(8);
    if ((g::rd16(kHeld1) & kRestartButtons) && (g::rd16(kHeld2) & kRestartButtons)) {
      g::wr16(kSoundRunning, 0);
      g::wr32(kCycleFrame, 0);
      g::charge(kRestartStores);
    } else {
      gx::skips(kRestartStores);  // the stores
    }
  } else {
    gx::skips(kRunning);  // the running branch
    g::pc(0x8009D098u);
    g::wr16(kSwitchReport, 0);
    g::wr16(kTestSwitchReport, 0);
    g::wr16(kGun1, 0);
    g::wr16(kGun2, 0);
    const s32 n = g::rds32(kCycleFrame);
    g::charge(10);
    if (n == 0) {
      gx::skips(kFrameFive + kFirstLookSteps + kOtherFrames);  // the other frames
      g::pc(0x8009D0C0u);
      g::wr32(kCycleCount, g::rd32(kCycleCount) + 1);
      gx::io_wr16(kRunRegister, 0);
      g::charge(kFrameZero);
    } else if (n == kStartFrame) {
      gx::skips(kFrameZero + kFirstLookSteps + kOtherFrames);  // the other frames
      g::pc(0x8009D0E0u);
      gx::io_wr16(kRunRegister, 1);
      gx::io_wr16(shared(SH_HANDSHAKE), kRequest);
      g::charge(kFrameFive);
    } else if (n >= kFirstLook) {
      gx::skips(kFrameZero + kFrameFive + kOtherFrames);  // the other frames
      g::pc(0x8009D104u);
      const u32 answer = gx::io_rd16(shared(SH_HANDSHAKE));
      g::charge(6);
      if (answer == kAnswer) {
        if (!g::call(kSetup, 0x8009D11Cu)) return;
        g::wr16(kSoundRunning, 1);
        g::charge(kRestartState);
        // The handshake message (text-layer print library).
        if (!gx::call4(kPrint, 0x8009D13Cu, 1, 0, kHandshakeText, 0xF000u)) return;
      } else {
        gx::skips(2 + kRestartState + 6);  // the set-up, the state and the print
      }
    } else {
      gx::skips(kFrameZero + kFrameFive + kFirstLookSteps);  // the frames that act
      g::charge(kOtherFrames);
    }
    g::pc(0x8009D150u);
    s32 next = g::rds32(kCycleFrame) + 1;
    g::charge(5);
    if (next >= kCycleFrames) {
      next = 0;
      g::charge(1);
    } else {
      gx::skips(1);  // the wrap
    }
    g::wr32(kCycleFrame, u32(next));
    g::charge(1);
  }
  g::pc(0x8009D16Cu);
  g::charge(4);
  fr.pop();
  g::ret();
}

// Cold start: stop, clear shared RAM, start and request the handshake.
GUEST_ROUTINE(8009D184, 8009D1E0) {
  // The split between the steps is an estimate: the description gives only
  // the range (24 words: 7 before the clear, its pass of 4, 11 and the
  // return), the words before the clear 3 and 4 about the register's place,
  // those after it 2, 3, 2 and 4 about their places.
  g::charge(3);
  g::pc(0x8009D190u);
  gx::io_wr16(kRunRegister, 0);
  g::charge(4);
  clear_shared(0x8009D1A0u);
  g::pc(0x8009D1B0u);
  g::wr16(kSoundRunning, 0);
  g::charge(2);
  g::pc(0x8009D1B8u);
  gx::io_wr16(kRunRegister, 1);
  g::charge(3);
  g::pc(0x8009D1C4u);
  gx::io_wr16(shared(SH_HANDSHAKE), kRequest);
  g::charge(2);
  g::pc(0x8009D1CCu);
  g::wr32(kCycleFrame, 0);
  g::wr32(kCycleCount, 0);
  g::charge(4);
  g::ret();
}

// Stop and clear: the sound CPU stays stopped until the next restart cycle.
GUEST_ROUTINE(8009D1E4, 8009D21C) {
  g::charge(3);  // the register's address and value
  g::pc(0x8009D1F0u);
  gx::io_wr16(kRunRegister, 0);
  g::charge(4);
  clear_shared(0x8009D200u);
  g::pc(0x8009D210u);
  g::wr16(kSoundRunning, 0);
  g::wr32(kCycleFrame, 0);
  g::charge(2);
  g::ret();
}
