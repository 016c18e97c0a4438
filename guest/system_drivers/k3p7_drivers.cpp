// The system layer's own drivers of the 3D geometry chip K3P7 and its
// companions for its test pages: a direct entry through the direct buffer, a
// block by DMA, the PIO register set-up, the frame start and frame end that
// bracket each drawn frame, the command block with the K4F6 service, the K4F6
// acknowledge, the K8W2 control write and the waits, which give up once a
// vertical blank has been counted.
#include <initializer_list>

#include "guest/system_drivers/system_drivers.h"

using namespace system_drivers;

namespace {

bool vblank_counted() { return g::rd32(kVblankCount) != 0; }

// The words of the steps of these routines are an estimate: their
// description gives only each routine's range.
//
// The waits' common shape: one read; if it does not satisfy, one look at the
// vblank count; if that is zero, poll until it does. `test` is the words of
// one read with its test and branch (the routine's own register and test);
// the vblank look is 4 (its address, the load, the branch and its slot).
template <typename Read, typename Done>
void wait_for(Read read, Done done, u32 poll_pc, int test) {
  g::charge(test);
  if (done(read())) {
    gx::skips(4 + test);  // the vblank look and the poll
    return;
  }
  g::charge(4);
  if (vblank_counted()) {
    gx::skips(test);  // the poll
    return;
  }
  g::pc(poll_pc);
  while (!done(read())) gx::loop_pass(test, test);
  g::charge(test);  // the pass that finds it done
}

u16 k4f6_status() { return gx::io_rd16(kK4f6Status); }

// The K2R8 position word through its reader; false while an unwind passes.
bool position(s32* p, u32 site) {
  if (!g::call(kStableLine, site)) return false;
  *p = s32(g::r(g::V0) & 0xFFFFu);
  g::charge(1);
  return true;
}

constexpr int kDirectPass = 5;  // one halfword of a direct entry
// The words of send_direct: the bank test, the K7B3 arm, the bit-14 test,
// the refusal, the direct buffer's opening, one pass and its closing.
constexpr int kDirectSend = 4 + 5 + 4 + 3 + 8 + kDirectPass + 6;

// A direct entry to K7B3 when its bank bits read 1, else through the direct
// buffer unless K8W2 refuses it (bit 14); v0 = 1 when refused, 0 when sent.
// `site` is the call of the bank test; the other steps follow it.
bool send_direct(u32 entry, u32 site) {
  if (!g::call(kIsMode1, site)) return false;
  g::pc(site + 8);
  g::charge(2);
  if (g::r(g::V0) != 0) {
    if (!gx::call_args(kStreamEntry, site + 0x14, 1, entry)) return false;
    g::charge(2);                            // the branch to the end and its slot
    gx::skips(4 + 3 + 8 + kDirectPass + 6);  // the bit-14 test, the refusal, the direct buffer
    return true;
  }
  g::charge(4);
  if (gx::io_rd16(kK8w2Data) & 0x4000u) {
    g::r(g::V0, 1);
    g::charge(3);                        // v0 := 1, the branch to the end and its slot
    gx::skips(5 + 8 + kDirectPass + 6);  // the K7B3 arm, the direct buffer
    return true;
  }
  gx::skips(5 + 3);  // the K7B3 arm, the refusal
  gx::io_wr16(kDirectOpen, 1);
  g::mtc0(C0_STATUS, g::mfc0(C0_STATUS) & ~1u);
  gx::io_wr16(kDirectData, 0);
  g::charge(8);
  for (u32 i = 0; i < kDirectWords; ++i) {
    gx::io_wr16(kDirectData, g::rd16(entry + 2 * i));
    gx::counted_pass(i, kDirectWords, kDirectPass);
  }
  g::mtc0(C0_STATUS, g::mfc0(C0_STATUS) | 1u);
  gx::io_wr16(kDirectOpen, 0);
  g::r(g::V0, 0);
  g::charge(6);
  return true;
}

// A block by DMA: cache write-back, 0x0100005C := 0, source, length, start,
// then the wait for the end of the transfer. `site` is the write-back call.
bool dma_block(u32 source, u32 bytes, u32 site) {
  if (!gx::call_args(kCacheWriteBack, site, 2, source, bytes)) return false;
  g::pc(site + 8);
  gx::io_wr32(kK3p7Unclaimed, 0);
  gx::io_wr32(kDmaSource, source);
  gx::io_wr32(kDmaLength, bytes);
  gx::io_wr32(kDmaStart, 1);
  g::charge(8);
  return g::call(kWaitDma, site + 0x28);
}

// Polls the K4F6 status until `done` or until the position word has moved
// `kLineLimit` units past `start` (525 added to a word below the start);
// false only while an unwind passes. *gave_up tells which ended it.
// A pass of the poll, from the status's test: the test 3, the position 3,
// the wrap 1, the limit's test 4, the jump back 1 (an estimate).
constexpr int kPollPass = 3 + 3 + 1 + 4 + 1;
template <typename Done>
bool poll_status(s32 start, Done done, bool* gave_up, u32 site) {
  *gave_up = false;
  for (;;) {
    const bool waiting = !done(k4f6_status());
    g::charge(3);
    if (!waiting) {
      gx::skips(kPollPass - 3);  // the rest of the pass
      gx::pass_end(false, 0, kPollPass);
      return true;
    }
    s32 p = 0;
    if (!position(&p, site)) return false;
    g::pc(site + 8);
    if (p < start) {
      p += kLineWrap;
      g::charge(1);
    } else {
      gx::skips(1);  // the wrap
    }
    g::charge(4);
    if (p - start >= kLineLimit) {
      *gave_up = true;
      gx::skips(1);  // the jump back
      gx::pass_end(false, 0, kPollPass);
      return true;
    }
    gx::loop_pass(1, kPollPass);
  }
}

}  // namespace

// Sends the 28-halfword direct entry at a0; v0 = 0 sent, 1 not sent.
GUEST_ROUTINE(80113F90, 80114038) {
  gx::frame fr(24, 20);
  const u32 entry = g::r(g::A0);
  g::charge(3);
  if (!send_direct(entry, 0x80113F9Cu)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Sends a1 bytes from a0 by DMA and waits for the transfer.
GUEST_ROUTINE(8011403C, 80114098) {
  gx::frame fr(24, 20);
  g::charge(5);  // the frame, and the arguments kept
  if (!dma_block(g::r(g::A0), g::r(g::A1), 0x80114058u)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Frame start: wait until K8W2 is no longer busy, K4F6 acknowledge, the
// register set-up and the view set-up; with K7B3 in bank state 2 the system
// layer's own direct entry follows.
GUEST_ROUTINE(8011409C, 801141A8) {
  gx::frame fr(24, 16);
  // Only the range is known: the split between the steps is an estimate,
  // and each call stands where the words before it lay it from the entry:
  // the frame 3, the wait 12, the four calls' pairs, the bank test 2, the
  // entry's address 2, its sending, the end 4.
  g::charge(3);  // the frame
  // Bit 15 is the halfword's sign: its read and one branch.
  wait_for([] { return gx::io_rd16(kK8w2Data); }, [](u16 v) { return (v & 0x8000u) == 0; }, 0x801140C8u, 4);
  if (!g::call(kK4f6Ack, 0x801140D8u)) return;
  if (!g::call(kK3p7Setup, 0x801140E0u)) return;
  if (!g::call(kViewSetup, 0x801140E8u)) return;
  if (!g::call(kIsMode2, 0x801140F0u)) return;
  g::charge(2);
  if (g::r(g::V0) != 0) {
    g::charge(2);  // the entry's address
    if (!send_direct(kOwnDirectEntry, 0x80114108u)) return;
  } else {
    gx::skips(2 + kDirectSend);  // the entry's address and its sending
  }
  g::charge(4);
  fr.pop();
  g::ret();
}

// Frame end: the own direct entry to K7B3 in bank state 1, the closing block
// by DMA, then K4F6 served from position word 501 on until its status reads
// idle, and the wait for DIP bit 8. 60 words: the split between the steps
// is an estimate (only the range is given), each step's words holding its
// share of the 15 words of the range that no step names: the frame 3 + 1,
// the bank test 2 + 1 and the entry's call 3 + 1, the block 14 + 5, the
// status's first test 2 + 1, a service pass of 12 + 4 (the position 3 + 1,
// its test 3 + 1, the service's call 2 + 1, the status's test and the
// branch back 4 + 1), the DIP wait 2 + 1, the closing 3 + 1; the calls'
// sites follow from these words.
GUEST_ROUTINE(801141AC, 80114298) {
  constexpr int kPass = (3 + 1) + (3 + 1) + (2 + 1) + (4 + 1);
  gx::frame fr(24, 16, gx::charged);
  g::charge(1);
  if (!g::call(kIsMode1, 0x801141B8u)) return;
  g::charge(2 + 1);
  if (g::r(g::V0) != 0) {
    g::charge(1);
    if (!gx::call_args(kStreamEntry, 0x801141D4u, 1, kOwnDirectEntry)) return;
  } else {
    gx::skips(3 + 1);  // the entry's call
  }
  g::charge(5);
  if (!dma_block(kCloseBlock, kCloseBlockBytes, 0x801141F8u)) return;
  bool busy = k4f6_status() != kK4f6Idle;
  g::charge(2 + 1);
  if (!busy) gx::skips(kPass);  // the service pass, not entered
  while (busy) {
    s32 p = 0;
    g::charge(1);
    if (!position(&p, 0x80114238u)) return;
    g::charge(3 + 1);
    if (p >= kServiceFrom) {
      g::charge(1);
      if (!g::call(kStreamService, 0x80114258u)) return;
    } else {
      gx::skips(2 + 1);  // the service's call
    }
    busy = k4f6_status() != kK4f6Idle;
    gx::pass_end(busy, 4 + 1, kPass);
  }
  g::charge(1);
  if (!g::call(kWaitDip8, 0x80114278u)) return;
  g::charge(3 + 1);
  fr.pop();
  g::ret();
}

// K8W2 control := 0x8000.
GUEST_ROUTINE(8011429C, 801142AC) {
  gx::io_wr16(kK8w2Control, 0x8000);
  gx::exit_stretch(0x8011429Cu, 0x801142ACu);
  g::ret();
}

// Command block and K4F6 service: wait for the DMA, open the command stream,
// wait (32 position units at most) for status bit 1, write the command block
// unless the status reads 0x008x, wait likewise for status bits 1-3, then the
// DIP bit-8 wait and the K4F6 acknowledge. 120 words: the split between
// the steps is an estimate (only the range is given): the opening 9, the
// DMA wait's pass 4, the stream's opening 9, each position 5 (2 before its
// call, 1 after) and poll, the give-up's acknowledge 2 or the block's test
// 12, its words 30 and its copy's pass 5, the two calls 4, the closing 9.
// The steps out of the passes hold their share of the range's words no step
// names; the call sites lie where these words put them.
GUEST_ROUTINE(801142B0, 8011448C) {
  constexpr int kOpening = 9, kStreamOpening = 9, kBlockTest = 12, kBlock = 30 + 5, kClosing = 9;
  static_assert(kOpening + 4 + kStreamOpening + 2 * (2 + 2 + 1 + kPollPass) + 2 + kBlockTest + kBlock + 4 + kClosing +
                    2 ==
                gx::words(0x801142B0u, 0x8011448Cu));
  gx::frame fr(32, 24);
  gx::io_wr32(kDmaLength, 2);
  g::charge(kOpening);
  for (;;) {
    const bool busy = gx::io_rd32(kDmaStatus) == 0;
    gx::pass_end(busy, 4, 4);
    if (!busy) break;
  }
  gx::io_wr16(kStreamControl, 2);
  g::charge(kStreamOpening);

  // Each poll's position call stands after the status's test, 3 words into
  // its pass.
  s32 start = 0;
  g::charge(2);
  if (!position(&start, 0x80114310u)) return;
  bool gave_up = false;
  if (!poll_status(
          start, [](u16 s) { return (s & 0x0002u) != 0; }, &gave_up, 0x80114328u))
    return;
  if (gave_up) {
    gx::skips(kBlockTest + kBlock);  // the block's test and the block
    if (!g::call(kK4f6Ack, 0x8011434Cu)) return;
  } else {
    gx::skips(2);  // the give-up's acknowledge
    g::charge(kBlockTest);
    if ((k4f6_status() & 0xFFF0u) != 0x0080u) {
      gx::io_wr16(kStreamControl, 2);
      gx::io_wr16(kStreamCommand, 0x0042);
      gx::io_wr16(kStreamCommand, 0x23C0);
      gx::io_wr16(kStreamControl, 3);
      g::charge(30);
      for (u32 i = 0; i < 40; ++i) {
        gx::io_wr16(kStreamData, g::rd16(kStreamBlock + 2 * i));
        gx::counted_pass(i, 40, 5);
      }
    } else {
      gx::skips(kBlock);  // the command block
    }
  }
  g::charge(2);
  if (!position(&start, 0x80114418u)) return;
  if (!poll_status(
          start, [](u16 s) { return (s & 0x000Eu) == 0x000Eu; }, &gave_up, 0x80114430u))
    return;
  if (!g::call(kWaitDip8, 0x80114454u)) return;
  if (!g::call(kK4f6Ack, 0x8011445Cu)) return;
  g::charge(kClosing);
  fr.pop();
  g::ret();
}

// K4F6 acknowledge: read the flag register, wait for the idle status, then 4
// and 0 to the interrupt acknowledge.
GUEST_ROUTINE(80114490, 801144C8) {
  gx::frame fr(24, 16);
  (void)gx::io_rd16(kK4f6Flag);
  g::charge(5);  // the frame, the flag's read
  if (!g::call(kWaitK4f6, 0x801144A4u)) return;
  gx::io_wr16(kK3p7IrqAck, 4);
  gx::io_wr16(kK3p7IrqAck, 0);
  g::charge(6);
  fr.pop();
  g::ret();
}

// K3P7 registers 0, 1, 7 and 8 through the PIO port, each packet after the
// one-word packet 0xC000; register 0 follows DIP bit 3.
GUEST_ROUTINE(801144CC, 80114548) {
  g::pc(0x801144CCu);
  // The words 0x801144CC-0x801144E8: X := 0x2000, the DIP read and its
  // test, and over it, with bit 3 set, X := 0x3103.
  const bool bit3 = (gx::io_rd16(kDipSwitches) & 0x0008u) != 0;
  const u32 x = bit3 ? 0x3103u : 0x2000u;
  g::charge(7);
  if (bit3)
    g::charge(1);
  else
    gx::skips(1);  // X := 0x3103
  for (u32 w : {0xC000u, 0x4001u, x, 0xC000u, 0x4101u, 0x0006u, 0xC000u, 0x4701u, 0x0050u, 0xC000u, 0x4801u, 0x0010u})
    gx::io_wr16(kK4f6Status, w);
  // The words 0x801144EC-0x80114548 less the return and its delay slot.
  g::charge(22);
  g::ret();
}

// Wait for the K4F6 idle status 0x008E.
GUEST_ROUTINE(8011454C, 8011458C) {
  g::pc(0x8011454Cu);
  g::charge(1);  // the idle status, loaded once for all the tests
  wait_for(
      k4f6_status, [](u16 v) { return v == kK4f6Idle; }, 0x80114574u, 5);
  g::ret();
}

// Wait for the end of the DMA.
GUEST_ROUTINE(80114590, 801145C4) {
  g::pc(0x80114590u);
  wait_for([] { return gx::io_rd32(kDmaStatus); }, [](u32 v) { return v != 0; }, 0x801145B0u, 4);
  g::ret();
}

// Wait for DIP bit 8 to read 0.
GUEST_ROUTINE(801145C8, 80114604) {
  g::pc(0x801145C8u);
  wait_for([] { return gx::io_rd16(kDipSwitches); }, [](u16 v) { return (v & 0x0100u) == 0; }, 0x801145ECu, 5);
  g::ret();
}
