// The link message test screen: a numbered stream of acknowledged messages
// to the other cabinet, bursts of unacknowledged ones with random priorities,
// a stall of more than a frame, and counters of repeated and skipped numbers
// received, with the queue monitor drawn every frame.
#include "guest/developer_screens/developer_screens.h"

using namespace developer_screens;

namespace {

void ret_v0(u32 v0) {
  g::r(g::V0, v0);
  g::ret();
}

}  // namespace

// Code-1 encoder: 0x01 and the four bytes of the word at a1; v0 = a0 + 5.
GUEST_ROUTINE(800CC95C, 800CC990) {
  const u32 out = g::r(g::A0), arg = g::r(g::A1);
  g::wr8(out, 0x01);
  for (u32 k = 0; k < 4; ++k) g::wr8(out + 1 + k, g::rd8(arg + k));
  gx::exit_stretch(0x800CC95Cu, 0x800CC990u);
  ret_v0(out + 5);
}

// Code-2 encoder: 0x02; v0 = a0 + 1.
GUEST_ROUTINE(800CC994, 800CC9A0) {
  const u32 out = g::r(g::A0);
  g::wr8(out, 0x02);
  gx::exit_stretch(0x800CC994u, 0x800CC9A0u);
  ret_v0(out + 1);
}

// Code-1 decoder: counts a repeat of the last accepted number, accepts the
// next one, counts a gap as skipped; logs the number. v0 = a0 + 4.
GUEST_ROUTINE(800CC9A4, 800CCA78) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 in = g::r(g::A0);
  g::r(g::S0, in);
  u32 v = 0;
  for (u32 k = 0; k < 4; ++k) v = (v << 8) | g::rd8(in + k);
  // The split between the steps is an estimate: the frame's stores, the
  // number's bytes and the first test 24 words; the repeat's count 4, the
  // acceptance 2, the gap's count 6, each left out when its test fails; the
  // two calls' sites are placed by these words.
  g::charge(24);
  if (v == g::rd32(kLastSeq)) {
    g::wr32(kRepeats, g::rd32(kRepeats) + 1);
    g::charge(4);
  } else {
    gx::skips(4);  // the repeat's count
  }
  if (v == g::rd32(kLastSeq) + 1) {
    g::wr32(kLastSeq, v);
    g::charge(2);
  } else {
    gx::skips(2);  // the acceptance
  }
  const s32 last = g::rds32(kLastSeq);
  g::charge(6);
  if (last + 1 < s32(v)) {
    g::wr32(kSkipped, g::rd32(kSkipped) + v - 1 - u32(last));
    g::wr32(kLastSeq, v);
    g::charge(6);
  } else {
    gx::skips(6);  // the gap's count
  }
  if (!gx::call2(kWindowHex, 0x800CCA54u, v, 8)) return;
  if (!gx::call1(kPutChar, 0x800CCA60u, 10)) return;
  g::r(g::V0, in + 4);
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Code-2 decoder: logs the arrival; v0 = a0.
GUEST_ROUTINE(800CCA7C, 800CCAB0) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 in = g::r(g::A0);
  g::r(g::S0, in);
  // The frame's sp move and stores, s0 := a0, the text's high half; v0,
  // the reloads and the load's delay slot.
  g::charge(4 + 1);
  if (!gx::call1(kWindowPrint, 0x800CCA94u, kLogCode2)) return;
  g::r(g::V0, in);
  fr.restore(g::S0, 16);
  g::charge(4);
  fr.pop();
  g::ret();
}

// Start: page, text window, queue, counters, labels; state 0x34 and its first step.
GUEST_ROUTINE(800CCAB4, 800CCB80) {
  gx::frame fr(24, 16);
  // Its words' split is an estimate, and so are the call sites placed by it.
  g::charge(2);  // the frame: the sp move, the ra store
  if (!g::call(kClearPage, 0x800CCABCu)) return;
  if (!gx::call4(kSetWindow, 0x800CCAD4u, 22, 0, 17, 16)) return;
  if (!g::call(kInitQueue, 0x800CCADCu)) return;
  g::wr32(kNextSeq, 0);
  g::wr32(kRepeats, 0);
  g::wr32(kSkipped, 0);
  g::wr32(kLastSeq, 0);
  g::charge(7);  // the counters' stores and the labels' base
  for (u32 k = 0; k < 4; ++k)
    if (!gx::call4(kPrint, 0x800CCB10u + 0x18 * k, 22, 20 + k, kLabels + 12 * k, 0xF000)) return;
  g::wr32(kTopMode, 0x34);
  g::charge(3);
  if (!g::call(kLinkTestStep, 0x800CCB6Cu)) return;
  g::charge(2);  // the ra reload, the load's delay slot
  fr.pop();
  g::ret();
}

// Completion of a code-2 message: logs one that reached its send limit.
GUEST_ROUTINE(800CCB84, 800CCBB0) {
  gx::frame fr(24, 16);
  // The frame's two words, the bit's test with the text's high half in its
  // delay slot; the ra reload and the load's delay slot.
  g::charge(2 + 3);
  if (g::r(g::A1) & 2) {
    if (!gx::call1(kWindowPrint, 0x800CCB9Cu, kLogLimit)) return;
  } else {
    gx::skips(3);  // the text's low half and the call's pair
  }
  g::charge(2);
  fr.pop();
  g::ret();
}

// One frame of the screen.
GUEST_ROUTINE(800CCBB4, 800CCDFC) {
  // The split between the steps is an estimate: the frame 9 words; the
  // frame type's test 4 and the decoders' address 2; the start's test 11
  // (the press's test 5 and the store 2 after the number's test 4); the
  // sends' test 3 and block 22 (the count 6, a send's pass 16: the call 6,
  // the answer's test 3, the number's step 3, the loop's step and branch
  // back 4); the burst's test 4 and block 19 (a pass 18: the index 1, the
  // random byte 2, the flags 3, the call 8, the step and branch back 4); the
  // stall's test 4 and block 4 (the count 2, the delay's pass 2); the prints
  // 9 each; the ratio's test 4 and block 16; the leave test 3 and its store
  // 2; the reloads 3. The call sites are placed by these words.
  gx::frame fr(40, 32);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  g::charge(9 + 4);
  u32 table = 0;
  if (g::rd8(kPeerFrameType) == 5) {
    table = kDecoders;
    g::charge(2);
  } else {
    gx::skips(2);  // the decoders' address
  }
  if (!gx::call1(kInterpret, 0x800CCBF4u, table)) return;
  g::charge(4);
  if (g::rd32(kNextSeq) != 0) {
    gx::skips(5 + 2);  // the press's test and the store
  } else {
    g::charge(5);
    if (g::rd16(kP1New) & 0x0008) {
      g::wr32(kNextSeq, 1);
      g::charge(2);
    } else {
      gx::skips(2);  // the store
    }
  }
  g::charge(3);
  if (g::rds32(kNextSeq) > 0) {
    if (!g::call(kRandomByte, 0x800CCC34u)) return;
    const u32 n = (g::r(g::V0) & 0x1F) + 1;
    g::r(g::S0, n);
    g::charge(4);
    for (u32 i = 0; i < n; ++i) {
      if (!gx::call4(kLinkQueue, 0x800CCC5Cu, kEncodeSeq, kNextSeq, 0, 0x01000064u)) return;
      g::charge(3);
      if (g::r(g::V0) != 0xFFFFFFFFu) {
        g::wr32(kNextSeq, g::rd32(kNextSeq) + 1);
        g::charge(3);
      } else {
        gx::skips(3);  // the number's step
      }
      gx::pass_end(i + 1 < n, 4, 16);
    }
  } else {
    gx::skips(22);  // the sends
  }
  g::charge(4);
  if (g::rd16(kP1New) & 0x0400) {
    g::charge(1);
    for (u32 i = 0; i < 10; ++i) {
      g::r(g::S1, i);
      g::charge(1);
      if (!g::call(kRandomByte, 0x800CCCA4u)) return;
      const u32 flags = ((g::r(g::V0) & 0x0F) << 16) | 0xC8;
      g::charge(3 + 2);
      if (!gx::call4(kLinkQueue, 0x800CCCD0u, kEncodeBurst, 0, kBurstDone, flags)) return;
      gx::pass_end(i + 1 < 10, 4, 18);
    }
  } else {
    gx::skips(19);  // the burst
  }
  g::charge(4);
  if (g::rd16(kP1New) & 0x0800) {
    g::charge(2);
    g::pc(0x800CCD00u);
    gx::delay_loop(2000000, 2);
  } else {
    gx::skips(4);  // the stall
  }
  if (!gx::call1(kCloseFrame, 0x800CCD0Cu, 5)) return;
  if (!g::call(kQueueMonitor, 0x800CCD14u)) return;
  g::charge(2);
  if (!gx::call5(kPrintDec, 0x800CCD38u, 31, 20, g::rd32(kRepeats), 4, 0xD000)) return;
  g::charge(2);
  if (!gx::call5(kPrintDec, 0x800CCD5Cu, 31, 21, g::rd32(kSkipped), 4, 0xD000)) return;
  g::charge(2);
  if (!gx::call5(kPrintDec, 0x800CCD80u, 31, 22, g::rd32(kLastSeq), 8, 0xE000)) return;
  const s32 last = g::rds32(kLastSeq);
  g::charge(4);
  if (last > 0) {
    const u32 product = g::rd32(kSkipped) * 10000u;
    g::charge(4);
    const s32 ratio = gx::div_checked(product, u32(last), 0x800CCDA8u, 38);
    g::charge(2);
    if (!gx::call5(kPrintDec, 0x800CCDD0u, 31, 23, u32(ratio), 5, 0xD000)) return;
  } else {
    gx::skips(16);  // the ratio
  }
  g::charge(3);
  if (g::rd16(kP1New) & kLeaveBit) {
    g::wr32(kTopMode, kStateBack);
    g::charge(2);
  } else {
    gx::skips(2);  // the store
  }
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 28);
  g::charge(3);
  fr.pop();
  g::ret();
}
