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
GUEST_ROUTINE(8009CF04, 8009D180) {
  // The split of the range's words between the steps is an estimate: the
  // entry 29 (26 of them words no step holds), the control step 18, the
  // state's test 3; the running branch 61 (the state's count 3 and its store
  // 2, the busy word's pass 4, the heartbeat's test 4 with the equal side 5
  // and its limit 3 or the other side 4, the copies 6 with either command
  // side 3, the clear, the mirror and the guns 15, the restart by hand 6
  // and its stores 3); the restart branch 44 (the copies' clear and the
  // counter 8, the frames 0 6, 5 7 and the others 2, the answer's test 5
  // with the set-up, the state and the print 10, the counter's step 4, its
  // wrap 1 and its store 1); the frame's return 3 and the return.
  constexpr int kRunning = 5 + 4 + 16 + 12 + 15 + 9, kRestart = 8 + 6 + 7 + 15 + 2 + 6;
  gx::frame fr(24, 16);
  g::charge(3 + 26);
  control_step(0x8009CF10u);
  g::pc(0x8009CF68u);
  const s16 state = g::rds16(kSoundRunning);
  g::charge(3);
  if (state != 0) {
    gx::skips(kRestart);  // the restart branch
    g::charge(3);
    if (state < kStateMax) {
      g::wr16(kSoundRunning, u16(state + 1));
      g::charge(2);
    } else {
      gx::skips(2);  // the count's store
    }
    // Until the sound program has cleared its busy word: each read is tested
    // at its pass's end, so the read that finds 0 runs its whole pass too
    // (four words, an estimate of the five from 0x8009CF84 to the heartbeat
    // read at 0x8009CF98).
    for (;;) {
      g::pc(0x8009CF84u);
      const u32 busy = gx::io_rd16(shared(SH_BUSY));
      gx::pass_end(busy != 0, 4, 4);
      if (busy == 0) break;
    }
    // Stall test on the heartbeat.
    g::pc(0x8009CF98u);
    const u32 beat = gx::io_rd16(shared(SH_HEARTBEAT));
    g::charge(4);
    if (beat == g::rd16(kHeartbeatSeen)) {
      gx::skips(4);  // the other side
      const u16 n = u16(g::rd16(kStallCount) + 1);
      g::wr16(kStallCount, n);
      g::charge(5);
      if (s16(n) >= kStallLimit) {
        g::wr16(kSoundRunning, 0);
        g::wr32(kCycleFrame, 0);
        g::charge(3);
      } else {
        gx::skips(3);  // the stop
      }
    } else {
      gx::skips(5 + 3);  // the equal side and its limit
      g::wr16(kStallCount, 0);
      g::pc(0x8009CFD0u);
      g::wr16(kHeartbeatSeen, gx::io_rd16(shared(SH_HEARTBEAT)));
      g::charge(4);
    }
    // Copies of the relayed words.
    g::pc(0x8009CFE0u);
    g::wr16(kSwitchReport, gx::io_rd16(shared(SH_INPUT)));
    g::pc(0x8009CFECu);
    g::wr16(kTestSwitchReport, gx::io_rd16(shared(SH_INPUT_2)));
    g::pc(0x8009CFF8u);
    g::charge(6);
    gx::skips(3);  // the other command side
    if (gx::io_rd16(shared(SH_COMMAND)) != 0) {
      g::wr16(kCoinReport, 0xFFFFu);
      g::charge(3);
    } else {
      g::pc(0x8009D010u);
      g::wr16(kCoinReport, gx::io_rd16(shared(SH_COMMAND_ANSWER)));
      g::charge(3);
    }
    g::pc(0x8009D020u);
    gx::io_wr16(shared(SH_FRAME_CLEAR), 0);
    g::pc(0x8009D02Cu);
    gx::io_wr16(shared(SH_FLAG_MIRROR), g::rd16(kSoundFlags));
    g::charge(5);
    // Gun readings: the previous frame's kept, the new ones copied.
    g::wr16(kGun1Before, g::rd16(kGun1));
    g::wr16(kGun2Before, g::rd16(kGun2));
    g::pc(0x8009D050u);
    g::wr16(kGun1, gx::io_rd16(shared(SH_GUN_1)));
    g::pc(0x8009D05Cu);
    g::wr16(kGun2, gx::io_rd16(shared(SH_GUN_2)));
    g::charge(10);
    // Restart by hand: bit 8 held on both players' inputs.
    g::pc(0x8009D068u);
    g::charge(6);
    if ((g::rd16(kHeld1) & kRestartButtons) && (g::rd16(kHeld2) & kRestartButtons)) {
      g::wr16(kSoundRunning, 0);
      g::wr32(kCycleFrame, 0);
      g::charge(3);
    } else {
      gx::skips(3);  // the stores
    }
  } else {
    gx::skips(kRunning);  // the running branch
    g::pc(0x8009D090u);
    g::wr16(kSwitchReport, 0);
    g::wr16(kTestSwitchReport, 0);
    g::wr16(kGun1, 0);
    g::wr16(kGun2, 0);
    const s32 n = g::rds32(kCycleFrame);
    g::charge(8);
    if (n == 0) {
      gx::skips(7 + 15 + 2);  // the other frames
      g::wr32(kCycleCount, g::rd32(kCycleCount) + 1);
      g::pc(0x8009D0B8u);
      gx::io_wr16(kRunRegister, 0);
      g::charge(6);
    } else if (n == kStartFrame) {
      gx::skips(6 + 15 + 2);  // the other frames
      g::pc(0x8009D0D0u);
      gx::io_wr16(kRunRegister, 1);
      g::pc(0x8009D0DCu);
      gx::io_wr16(shared(SH_HANDSHAKE), kRequest);
      g::charge(7);
    } else if (n >= kFirstLook) {
      gx::skips(6 + 7 + 2);  // the other frames
      g::pc(0x8009D0F4u);
      const u32 answer = gx::io_rd16(shared(SH_HANDSHAKE));
      g::charge(5);
      if (answer == kAnswer) {
        if (!g::call(kSetup, 0x8009D108u)) return;
        g::pc(0x8009D110u);
        g::wr16(kSoundRunning, 1);
        g::charge(2);
        // The handshake message (text-layer print library).
        if (!gx::call4(kPrint, 0x8009D12Cu, 1, 0, kHandshakeText, 0xF000u)) return;
      } else {
        gx::skips(2 + 2 + 6);  // the set-up, the state and the print
      }
    } else {
      gx::skips(6 + 7 + 15);  // the frames that act
      g::charge(2);
    }
    g::pc(0x8009D138u);
    s32 next = g::rds32(kCycleFrame) + 1;
    g::charge(4);
    if (next >= kCycleFrames) {
      next = 0;
      g::charge(1);
    } else {
      gx::skips(1);  // the wrap
    }
    g::wr32(kCycleFrame, u32(next));
    g::charge(1);
  }
  g::pc(0x8009D170u);
  g::charge(3);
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
