// Copies of the sound CPU's status halfwords from the shared RAM into
// main-CPU words (eight halfwords on every call; the status set once per new
// sequence value, after the sound CPU's busy halfword has gone to 0, with
// rising-edge bits), and the input poll that runs every reader of the system
// layer in a fixed order and shows the test pages' frame counter.
#include "guest/system_drivers/system_drivers.h"

using namespace system_drivers;

// The eight halfwords at shared offset 0x3400 as words at 0x8033C100.
GUEST_ROUTINE(8011347C, 801134B0) {
  g::pc(0x8011347Cu);
  g::charge(6);  // the pointers and the count (an estimate: the description gives only the range)
  for (u32 i = 0; i < 8; ++i) {
    g::wr32(kSoundEightCopy + 4 * i, gx::io_rd16(kSoundEight + 2 * i));
    gx::counted_pass(i, 8, 6);
  }
  g::ret();
}

// The status copy: nothing while the sequence halfword is the one last taken;
// otherwise, once the busy halfword reads 0 (or the escape word is set), the
// status halfwords, the acknowledge, and the words with their edge bits.
GUEST_ROUTINE(801134B4, 80113638) {
  // The split between the steps is an estimate: the description gives only
  // the range. The wait's pass is the escape test and the busy read; the
  // escape's store lies outside it.
  constexpr int kTest = 4, kBusyTest = 3, kEscapeTest = 3, kBusyRead = 4, kEscape = 3;
  constexpr int kPass = kEscapeTest + kBusyRead;
  constexpr int kCopy = 98 - kTest - kBusyTest - kPass - kEscape - 2;  // steps 3-6
  g::charge(kTest);
  if (gx::io_rd16(kSoundSeq) == g::rd16(kSeqSeen)) {
    gx::skips(kBusyTest + kPass + kEscape + kCopy);  // the wait and the copy
    g::ret();
    return;
  }
  g::charge(kBusyTest);
  if (gx::io_rd16(kSoundBusy) != 0) {
    for (;;) {
      g::charge(kEscapeTest);
      if (g::rd32(kBusyEscape) != 0) {
        g::wr16(kSeqSeen, gx::io_rd16(kSoundSeq));
        g::charge(kEscape);
        gx::skips(kBusyRead);  // the rest of the pass
        break;
      }
      g::charge(kBusyRead);
      if (gx::io_rd16(kSoundBusy) == 0) {
        gx::skips(kEscape);  // the escape's store
        break;
      }
      gx::loop_pass(0, kPass);
    }
  } else {
    gx::skips(kPass + kEscape);  // the wait
  }
  const u32 seq = gx::io_rd16(kSoundSeq);
  const u32 h3144 = gx::io_rd16(kSound3144);
  const u32 h3382 = gx::io_rd16(kSound3382);
  const u32 h3144_again = gx::io_rd16(kSound3144);
  const u32 old_edges = g::rd32(kMergedEdges);
  const u32 h3380 = gx::io_rd16(kSound3380);
  const u32 v32c0 = gx::io_rd16(kSound32C0);
  const u32 v32c2 = gx::io_rd16(kSound32C2);
  gx::io_wr16(kSoundAck, 0);
  g::charge(20);
  constexpr int kRest = kCopy - 20 - 22;  // step 6's stores

  const u32 merged = (h3144 & 0x7FFFu) | (h3382 & 0x8000u);
  const u32 rise = ((merged & 0x8000u) != 0 && (g::rd32(kMerged) & 0x8000u) == 0) ? 1u : 0u;
  const u32 edges = (old_edges & 0xFFFF7FFFu) | (rise * 0x8000u);
  const u32 cflag = (h3380 >> 15) & 1u;
  const u32 crise = (g::rd32(kStatusBit3380) ^ cflag) & cflag;
  g::charge(22);

  g::wr16(kSeqSeen, u16(seq));
  g::wr32(kStatusBit3144, (h3144_again >> 15) & 1u);
  g::wr32(kCopy32C0, v32c0);
  g::wr32(kCopy32C2, v32c2);
  g::wr32(kMerged, merged);
  g::wr32(kMergedEdges, edges);
  g::wr32(kStatusBit3380, cflag);
  g::wr32(kStatus080, g::rd32(kStatus080) & 0xFFFF7FFFu);
  g::wr32(kRise3380, crise);
  g::charge(kRest);
  g::ret();
}

// The input poll: the eight-halfword copy, the DIP read, the input read, the
// status copy, and the frame counter as four hex digits at column 31, row 1.
GUEST_ROUTINE(80113170, 801131C0) {
  gx::frame fr(24, 16);
  g::charge(2);
  if (!g::call(kCopySoundEight, 0x80113178u)) return;
  if (!g::call(kReadDip, 0x80113180u)) return;
  if (!g::call(kReadInputs, 0x80113188u)) return;
  if (!g::call(kCopySoundStatus, 0x80113190u)) return;
  // The tick's load and mask and the three constants at 0x80113198-0x801131A4
  // and in the jal's delay slot.
  g::charge(3);
  if (!gx::call_args(kPrintHex4, 0x801131A8u, 1, 31, 1, 0, g::rd32(kTestTick) & 0xFFFFu)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}
