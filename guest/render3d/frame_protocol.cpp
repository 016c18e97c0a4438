// The per-frame protocol with the geometry chip K3P7 around each pass of the
// main loop: the frame start opens the frame (handshake, set-up words,
// projection words, light packet), the frame end closes it (closing model,
// last batch, end blocks), and the frame synchronisation waits for the chip,
// with a recovery sequence when it does not answer in time.
#include "guest/interrupts/interrupts.h"
#include "guest/render3d/render3d.h"
#include "guest/program_addresses.h"

using namespace render3d;

namespace {

constexpr u32 kEndBlock = 0x80202EF0u;     // 116 bytes to K3P7 with K7B3 in bank state 2
constexpr u32 kCloseBlock = 0x80202F68u;   // 88 bytes to K3P7 at every frame end
constexpr u32 kK7b3Block = 0x80202FC0u;    // to K7B3 in bank state 1
constexpr u32 kStreamTable = 0x8011A080u;  // 20 halfwords for the command stream
constexpr u32 kStreamControl = 0xAC800010u;
constexpr u32 kStreamData = 0xAC800012u;
constexpr u32 kStreamWord = 0xAC800016u;
using prog::kK8w2Control;
constexpr u16 kDipPause = 0x0100;

s32 vblanks() { return g::rds32(interrupts::kVblankCounter); }
u16 port_status() { return gx::io_rd16(kK4f6Status); }
bool paused() { return (gx::io_rd16(kDipSwitches) & kDipPause) != 0; }

// The beam position (line << 1 | in vertical blank), or -1.
bool beam(s32* p, u32 site) {
  if (!g::call(0x800026B4u, site)) return false;
  *p = g::rs(g::V0);
  return true;
}

}  // namespace

// Frame start: opens the frame when the chip is ready.
// The split is an estimate: one return shared by the three ways out. Its
// own steps (the shared handshake and set-up words, the loops and the
// calls' moves aside) hold the 55 words of the range that no step names in
// proportion to their estimates (the second terms below), and the calls'
// sites follow from the estimates in the order the steps lie.
GUEST_ROUTINE(800035E8, 80003994) {
  constexpr int kRange = 236, kOpen = 5 + 3, kChipTest = 4 + 2, kNotReady = 2 + 1;
  constexpr int kReloads = 2 + 1, kReturn = kReloads + 2;  // ra and sp reloaded, the return
  constexpr int kParamTest = 3 + 2, kParamStores = 5 + 3;
  gx::frame fr(24);
  g::charge(kOpen);
  if (g::rds16(kQueueMode) != 0) {
    gx::skips(kRange - kOpen - kReturn);  // the frame's opening
    g::charge(kReloads);
    fr.pop();
    g::ret();
    return;
  }
  g::charge(kChipTest);
  if (port_status() != kPortReady) {
    g::wr16(kQueueMode, 2);  // this frame's packets are built and dropped
    g::charge(kNotReady);
    gx::skips(kRange - kOpen - kChipTest - kNotReady - kReturn);  // the frame's opening
    g::charge(kReloads);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kNotReady);  // the mode's store for a chip not ready
  port_handshake();
  setup_words();

  g::charge(kParamTest);
  if (g::rd16(kParamMark) != 0) {
    g::r(g::A0, kParamBlock);
    g::r(g::A1, kParamWords);
    g::charge(2);
    if (!g::call(0x80029370u, 0x80003700u)) return;  // parameter block to chip words
    g::wr32(kParamLength, g::r(g::V0));
    g::wr16(kParamMark, u16(g::rd16(kParamMark) - 1));
    g::charge(kParamStores);
  } else {
    gx::skips(2 + 2 + kParamStores);  // the block's conversion
  }
  wait_dma();
  if (!dma_transfer(kParamWords, g::rd32(kParamLength), 0x80003740u)) return;

  g::wr16(kQueueMode, 1);
  g::wr16(kModelSum, 0);
  g::wr16(kEndBlockSwitch, 1);
  g::charge(6 + 4);

  // The light packet: vector 0x3D := (0, length, 0); matrix 0x55 := the light
  // matrix; vector 0x3F := matrix 0x55 transposed times vector 0x3D.
  const u32 length = u32(s32(g::rds16(kLightLength)));
  u16 packet[24] = {0x0057, 0x003D, 0x0000, 0x0000, u16(length >> 16), u16(length), 0x0000, 0x0000, 0x004A, 0x0055};
  for (int i = 0; i < 9; ++i) packet[10 + i] = g::rd16(kLightMatrix + 2 * u32(i));
  const u16 tail[5] = {0x0814, 0x003F, 0x0055, 0xFFFF, 0x003D};
  for (int i = 0; i < 5; ++i) packet[19 + i] = tail[i];
  for (int i = 0; i < 24; ++i) g::wr16(kQueueStart + 2 * u32(i), packet[i]);
  g::charge(60 + 35);
  wait_dma();
  if (!dma_transfer(kQueueStart, 48, 0x8000392Cu)) return;

  g::wr32(kWritePointer, kQueueStart);
  g::wr16(kPacketCount, 0);
  g::wr16(kMatrixSlot, 2);
  g::charge((6 + 4) + kReloads);
  fr.pop();
  g::ret();
}

// Frame end: closing model, the rest of the queue, the end blocks.
// The split is an estimate: one return shared by both ways out, its frame's
// reloads two words; the words past those its steps charge (26) are charged
// at the closing block's transfer.
GUEST_ROUTINE(80003998, 80003B30) {
  constexpr int kTransfer = 2 + 2 + 6 + 4;          // the write-back's call, the registers, the wait
  constexpr int kEndSteps = 2 + 2 + kTransfer + 4;  // its test's call, the transfer, the model sum
  constexpr int kK7b3 = 2 + 2;                      // the block's argument and call
  constexpr int kClose = 4 + kTransfer + 26;        // the closing block's wait and transfer
  gx::frame fr(40);
  const u32 sp = g::r(g::SP);
  g::r(g::A0, 0x0D93);
  g::r(g::A1, 0);
  g::r(g::A2, u32(-928));
  g::r(g::A3, 0);
  g::wr32(sp + 16, 0);            // x angle
  g::wr32(sp + 20, 0xFFFF8000u);  // y angle: half a turn
  g::wr32(sp + 24, 0);            // z angle
  g::wr32(sp + 28, 0x0800);       // prefix parameter
  g::charge(12);
  if (!g::call(0x80005C30u, 0x800039D0u)) return;  // model packet (model-draw builders)
  if (!g::call(0x800033ACu, 0x800039D0u)) return;  // send the rest of the queue

  g::charge(4);
  if (g::rds16(kQueueMode) == 2) {
    gx::skips(2 + 3 + kEndSteps + 2 + 2 + kK7b3 + kClose);  // the closing steps
    g::charge(2);                                           // ra and sp reloaded
    fr.pop();
    g::ret();
    return;
  }
  g::wr16(kQueueMode, 2);
  g::charge(2);

  g::charge(3);
  if (g::rds16(kEndBlockSwitch) != 0) {
    if (!g::call(0x800266B8u, 0x800039FCu)) return;  // K7B3 bank state 2?
    g::charge(2);
    if (g::r(g::V0) != 0) {
      if (!dma_transfer(kEndBlock, 116, 0x80003A14u)) return;
    } else {
      gx::skips(kTransfer);  // the end block's transfer
    }
    g::wr16(kModelSum, u16(g::rd16(kModelSum) + 1));
    g::charge(4);
  } else {
    gx::skips(kEndSteps);  // the end block
  }
  if (!g::call(0x800266A0u, 0x80003A54u)) return;  // K7B3 bank state 1?
  g::charge(2);
  if (g::r(g::V0) != 0) {
    g::r(g::A0, kK7b3Block);
    g::charge(2);
    if (!g::call(0x80025E7Cu, 0x80003A6Cu)) return;  // block halfwords 2-27 to K7B3
  } else {
    gx::skips(kK7b3);  // the K7B3 block
  }
  wait_dma();
  if (!dma_transfer(kCloseBlock, 88, 0x80003A8Cu)) return;
  g::charge(26);
  g::charge(2);  // ra and sp reloaded
  fr.pop();
  g::ret();
}

// Frame synchronisation: waits, within limits counted in vertical blanks,
// until the chip reports the frame done; then the K8W2 write between two
// delays, and the queue goes idle for the next frame start.
// Only the range is given: the split between the steps is an estimate, and
// the steps outside the loops and the handshakes hold the 28 words of the
// range that no step names in proportion to their estimates (`sync_est`);
// the call sites follow from the estimates in the order the steps lie.
namespace {

constexpr int sync_est(int n) { return n + (n * 28 + 32) / 65; }

constexpr int kSyncOpen = sync_est(6);     // the frame and the queue mode's test
constexpr int kMarkerMoves = sync_est(2);  // a0 of a marker
constexpr int kMarker = kMarkerMoves + 2;
constexpr int kStatusTest = sync_est(3);
constexpr int kHandshake = 4 + 6 + 5 + 6;      // the port handshake with its wait's pass
constexpr int kReadyPass = 3 + 2 + 2 + 3 + 2;  // vblanks, the beam, its test, the status, the branch back
constexpr int kBitPass = 4 + 3 + 2;            // the status bits, vblanks, the branch back
constexpr int kDrainTest = sync_est(3), kDrainWrite = sync_est(5), kDrainWait = 4;
constexpr int kDrain = kDrainTest + kDrainWrite + kDrainWait;  // the DMA status, the length write, the wait
constexpr int kStreamWrite = sync_est(3), kReloadTest = sync_est(4);
constexpr int kReloadWrites = sync_est(10), kReload = kReloadWrites + 5;  // the writes, one pass of its loop
constexpr int kRecovery = kMarker + kDrain + kMarker + kStreamWrite + kBitPass + kHandshake + kMarker + kReloadTest +
                          kReload + kMarker + kBitPass + kHandshake + kMarker + 5 + kMarker + kHandshake;
constexpr int kPauseTest = sync_est(4);            // the result kept, the switch's test
constexpr int kPausePass = 2 + 2 + 3 + 3 + 4 + 2;  // the beam, its test, the length write, vblanks, the switch
constexpr int kLastA0 = sync_est(1), kK8w2Load = sync_est(2), kK8w2Write = sync_est(3);
constexpr int kSecondDelay = sync_est(1), kIdle = sync_est(2);

// Where the steps lie, in words from the routine's start.
constexpr u32 sync_at(int n) { return 0x80003B34u + 4 * u32(n); }
constexpr int kFirstMarkerAt = kSyncOpen + 2;
constexpr int kReadyAt = kFirstMarkerAt + kMarker + kStatusTest;
constexpr int kRecoveryAt = kReadyAt + kReadyPass;
constexpr int kMarker2At = kRecoveryAt + kMarker + kDrain;
constexpr int kMarker3At = kMarker2At + kMarker + kStreamWrite + kBitPass + kHandshake;
constexpr int kMarker4At = kMarker3At + kMarker + kReloadTest + kReload;
constexpr int kMarker5At = kMarker4At + kMarker + kBitPass + kHandshake;
constexpr int kMarker6At = kMarker5At + kMarker + 5;
constexpr int kEndMarkersAt = kRecoveryAt + kRecovery;
constexpr int kPauseAt = kEndMarkersAt + 2 * kMarker + kPauseTest;
constexpr int kLastCallAt = kPauseAt + kPausePass + kLastA0;
static_assert(sync_at(kLastCallAt + 2 + 2 + kK8w2Load + kK8w2Write + 2 + kSecondDelay + kIdle) == 0x80003F00u - 4,
              "the return ends the range");

// A marker (the empty routine with a0 = 0xFF0000 + k) whose moves start
// `at` words from the routine's start.
bool sync_marker(u32 k, int at) {
  g::r(g::A0, 0x00FF0000u + k);
  g::charge(kMarkerMoves);
  return g::call(0x8000A2A0u, sync_at(at + kMarkerMoves));
}

}  // namespace

GUEST_ROUTINE(80003B34, 80003F00) {
  gx::frame fr(32);
  g::charge(kSyncOpen);
  if (g::rds16(kQueueMode) == 1) {
    if (!g::call(0x80003998u, sync_at(kSyncOpen))) return;  // frame end
  } else {
    gx::skips(2);  // the frame end's call
  }
  if (!sync_marker(0, kFirstMarkerAt)) return;
  g::charge(kStatusTest);
  bool ready = port_status() == kPortReady;

  if (!ready) {
    // Until two vertical blanks have passed, the beam is in the vertical
    // blank, or the chip is ready.
    for (;;) {
      g::charge(3);
      if (vblanks() >= 2) {
        gx::skips(kReadyPass - 3);  // the rest of the pass
        gx::pass_end(false, 0, kReadyPass);
        break;
      }
      s32 p;
      if (!beam(&p, sync_at(kReadyAt + 3))) return;
      g::charge(2);
      if (p >= 501) {
        gx::skips(kReadyPass - 7);  // the status test and the branch back
        gx::pass_end(false, 0, kReadyPass);
        break;
      }
      g::charge(3);
      ready = port_status() == kPortReady;
      if (ready) gx::skips(2);  // the branch back
      gx::pass_end(!ready, ready ? 0 : 2, kReadyPass);
      if (ready) break;
    }
  } else {
    gx::skips(kReadyPass);  // the wait
  }

  if (!ready) {
    // Recovery.
    if (!sync_marker(1, kRecoveryAt)) return;
    g::charge(kDrainTest);
    if (gx::io_rd32(kDmaStatus) == 0) {
      gx::io_wr32(kDmaLength, 2);
      g::charge(kDrainWrite);
      if (gx::io_rd32(kDmaStatus) == 0)
        wait_dma();
      else
        gx::skips(kDrainWait);  // the wait
    } else {
      gx::skips(kDrainWrite + kDrainWait);  // the length write and the wait
    }
    if (!sync_marker(2, kMarker2At)) return;
    gx::io_wr16(kStreamControl, 2);
    g::charge(kStreamWrite);
    for (;;) {
      g::charge(4);
      if (port_status() & 0x0002) {
        gx::skips(kBitPass - 4 + kHandshake);  // the rest of the pass, the handshake
        gx::pass_end(false, 0, kBitPass);
        break;
      }
      g::charge(3);
      const bool late = vblanks() >= 2;
      if (late) gx::skips(2);  // the branch back
      gx::pass_end(!late, late ? 0 : 2, kBitPass);
      if (late) {
        port_handshake();
        break;
      }
    }
    if (!sync_marker(3, kMarker3At)) return;
    g::charge(kReloadTest);
    if ((port_status() & 0xFFF0) != 0x0080) {
      // Reload the command stream.
      gx::io_wr16(kStreamControl, 2);
      gx::io_wr16(kStreamWord, 0x0042);
      gx::io_wr16(kStreamWord, 0x23C0);
      gx::io_wr16(kStreamControl, 3);
      g::charge(kReloadWrites);
      for (u32 i = 0; i < 20; ++i) {
        gx::io_wr16(kStreamData, g::rd16(kStreamTable + 2 * i));
        gx::counted_pass(i, 20, 5);
      }
    } else {
      gx::skips(kReload);  // the reload
    }
    if (!sync_marker(4, kMarker4At)) return;
    for (;;) {
      g::charge(4);
      if ((port_status() & 0x000E) == 0x000E) {
        gx::skips(kBitPass - 4 + kHandshake);  // the rest of the pass, the handshake
        gx::pass_end(false, 0, kBitPass);
        break;
      }
      g::charge(3);
      const bool late = vblanks() >= 4;
      if (late) gx::skips(2);  // the branch back
      gx::pass_end(!late, late ? 0 : 2, kBitPass);
      if (late) {
        port_handshake();
        break;
      }
    }
    if (!sync_marker(5, kMarker5At)) return;
    for (;;) {
      const bool held = paused();
      gx::pass_end(held, 5, 5);
      if (!held) break;
    }
    if (!sync_marker(6, kMarker6At)) return;
    port_handshake();
  } else {
    gx::skips(kRecovery);  // the recovery
  }

  if (!sync_marker(0, kEndMarkersAt)) return;
  if (!sync_marker(0x10, kEndMarkersAt + kMarker)) return;
  const u32 result = g::r(g::V0);
  g::charge(kPauseTest);
  if (paused()) {
    for (;;) {
      s32 p;
      if (!beam(&p, sync_at(kPauseAt))) return;
      g::charge(2);
      if (p >= 511) {
        gx::io_wr32(kDmaLength, 2);
        g::charge(3);
      } else {
        gx::skips(3);  // the length write
      }
      g::charge(3);
      if (vblanks() >= 2) {
        gx::skips(4 + 2);  // the switch's test and the branch back
        gx::pass_end(false, 0, kPausePass);
        break;
      }
      g::charge(4);
      const bool held = paused();
      if (!held) gx::skips(2);  // the branch back
      gx::pass_end(held, held ? 2 : 0, kPausePass);
      if (!held) break;
    }
  } else {
    gx::skips(kPausePass);  // the wait while paused
  }
  g::r(g::A0, result & 0xFFFF);
  g::charge(kLastA0);
  if (!g::call(0x8000A2A0u, sync_at(kLastCallAt))) return;

  gx::delay_loop(4095, 2);
  g::charge(kK8w2Load);
  gx::io_wr16(kK8w2Control, 0x8000);
  g::charge(kK8w2Write);
  gx::delay_loop(5375, 2);
  g::charge(kSecondDelay);
  g::wr16(kQueueMode, 0);
  g::charge(kIdle);
  fr.pop();
  g::ret();
}
