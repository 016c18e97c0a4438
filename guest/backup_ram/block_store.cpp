// The backup-RAM block store: settings, bookkeeping and rankings that survive
// power-off, kept as 60 numbered blocks of 255 bytes, each written twice with
// an 8-bit sum and read from the first good copy, behind a signature that
// marks the RAM as formatted (a RAM without it is cleared as for a new board).
#include "guest/backup_ram/backup_ram.h"

using namespace backup_ram;

namespace {

// The words of a loop over the slots 1-120 that clears them: a slot's head
// `head`, a data cell's pass `cell`, the check's store and the slot's end
// `end` (the pass of a slot: head + cell + end).
struct clear_words {
  int head, cell, end;
};

// Slots 1-120 cleared: data cells 0, the check 0xAA (a cleared slot is bad).
void clear_slots(const clear_words& w) {
  const int slot_words = w.head + w.cell + w.end;
  for (u32 k = kFirstSlot; k <= kLastSlot; ++k) {
    const u32 s = slot(k);
    g::charge(w.head);
    for (u32 i = 0; i < kDataCells; ++i) {
      g::wr16(cell(s, i), 0);
      gx::counted_pass(i, kDataCells, w.cell);
    }
    g::wr16(cell(s, kCheckCell), kClearedCheck);
    gx::pass_end(k < kLastSlot, w.end, slot_words);
  }
}

// The 255 bytes at src into both slots of block n, byte by byte in step
// (primary cell, then copy cell), then the plain sum as the check of each:
// `pre` words before the loop, a byte's pass `pass`, the checks `post`.
u32 write_slots(u32 n, u32 src, int pre, int pass, int post) {
  const u32 p = primary(n), c = copy(n);
  u32 sum = 0;
  g::charge(pre);
  for (u32 k = 0; k < kDataCells; ++k) {
    const u8 b = g::rd8(src + k);
    sum += b;
    g::wr16(cell(p, k), b);
    g::wr16(cell(c, k), b);
    gx::counted_pass(k, kDataCells, pass);
  }
  g::wr16(cell(p, kCheckCell), u16(sum));
  g::wr16(cell(c, kCheckCell), u16(sum));
  g::charge(post);
  return sum;
}

// A slot is good when the low byte of the sum of its data cells equals the
// low byte of its check cell: the sum's start 3, a cell's pass 5, the test 5.
constexpr int kSlotTestWords = 3 + 5 + 5;
bool slot_good(u32 s) {
  u32 sum = 0;
  g::charge(3);
  for (u32 i = 0; i < kDataCells; ++i) {
    sum += g::rd16(cell(s, i));
    gx::counted_pass(i, kDataCells, 5);
  }
  g::charge(5);
  return (sum & 0xFFu) == (g::rd16(cell(s, kCheckCell)) & 0xFFu);
}

// `count` bytes to `dst` in passes of 6 words; a count of 0 or less runs
// none and leaves the pass out.
template <typename Byte>
void copy_out(u32 dst, s32 count, Byte byte) {
  if (count <= 0) gx::skips(6);  // the loop's pass
  for (s32 i = 0; i < count; ++i) {
    g::wr8(dst + u32(i), byte(u32(i)));
    gx::counted_pass(u32(i), u32(count), 6);
  }
}

}  // namespace

// Compares the low bytes of a2 cells from a0 with a2 bytes from a1: v0 = 1
// when they are all equal (also for a count of 0 or less), else 0. 14 words:
// the count's step and test 3, a pass of 7 (the two bytes, the test, the
// steps and the branch back), the return with v0 = 0 2, the return with the
// count's sign 2. The split is an estimate (no addresses inside the range).
GUEST_ROUTINE(800905F0, 80090624) {
  constexpr int kPass = 7, kTest = 4, kFail = 2, kEnd = 2;
  g::pc(0x800905F0u);
  u32 cells = g::r(g::A0), bytes = g::r(g::A1);
  s32 count = s32(g::r(g::A2) - 1u);
  g::charge(3);
  if (count < 0) gx::skips(kPass);  // the loop's pass
  while (count >= 0) {
    g::charge(kTest);
    if ((g::rd16(cells) & 0xFFu) != g::rd8(bytes)) {
      g::r(g::V0, 0);
      gx::skips(kPass - kTest + kEnd);  // the pass's steps, the other return
      g::ret();
      return;
    }
    cells += 2;
    bytes += 1;
    count = s32(u32(count) - 1u);
    gx::pass_end(count >= 0, kPass - kTest, kPass);
  }
  g::r(g::V0, u32(count) >> 31);
  gx::skips(kFail);  // the return with v0 = 0
  g::ret();
}

// Clears the data slots 1-120; the signature stays. 17 words: the slot
// pointer, the counts and the check value 5, a slot's head 2, a cell's pass
// 4, a slot's end 4, the return. The split is an estimate (no addresses
// inside the range).
GUEST_ROUTINE(80090628, 80090668) {
  g::pc(0x80090628u);
  g::charge(5);
  clear_slots({.head = 2, .cell = 4, .end = 4});
  g::ret();
}

// Signature check: every damaged copy of the signature is rewritten; when no
// copy was intact the store is cleared and marked as cleared. v0 = 1 when at
// least one copy was intact. The words of the steps are estimates (no
// addresses inside the range): the start 4, a copy's pass 26 (a compared
// byte's pass 9: the bound's test 3, the bytes' test 4, the step and the
// branch back 2; the intact count 2; the rewrite's start 4 and a byte's
// pass 6; the copy's end 5), the answer 1 3, the clear 3 + 10 + 2; those
// named come to 50 words of the 53, the other 3 charged with the start.
GUEST_ROUTINE(8009066C, 8009073C) {
  constexpr int kCompare = 9, kRewrite = 4 + 6, kCopyPass = kCompare + 2 + kRewrite + 5, kClear = 3 + 10 + 2;
  g::pc(0x8009066Cu);
  u32 good = 0;
  g::charge(4 + 3);
  for (u32 j = 0; j < kSignatureCopies; ++j) {
    const u32 first = kStartAddress + 2u * kSignatureLength * j;
    u32 k = 0;
    for (;;) {
      g::charge(3);
      if (k >= kSignatureLength) {
        gx::pass_end(false, 0, kCompare);
        gx::skips(kCompare - 3);  // the bytes' test, the step
        break;
      }
      g::charge(4);
      if ((g::rd16(cell(first, k)) & 0xFFu) != g::rd8(kSignatureText + k)) {
        gx::pass_end(false, 0, kCompare);
        gx::skips(2);  // the step and the branch back
        break;
      }
      ++k;
      gx::loop_pass(2, kCompare);
    }
    if (k == kSignatureLength) {
      ++good;
      g::charge(2);
      gx::skips(kRewrite);  // the rewrite
    } else {
      gx::skips(2);  // the intact count
      g::charge(4);
      for (u32 i = 0; i < kSignatureLength; ++i) {
        g::wr16(cell(first, i), g::rd8(kSignatureText + i));
        gx::counted_pass(i, kSignatureLength, 6);
      }
    }
    gx::pass_end(j + 1 < kSignatureCopies, 5, kCopyPass);
  }
  if (good > 0) {
    g::r(g::V0, 1);
    g::charge(3);
    gx::skips(kClear);  // the clear
    g::ret();
    return;
  }
  gx::skips(3);  // the answer 1
  g::pc(0x800906F8u);
  g::wr32(kGameStateAux, 1);
  g::charge(3);
  clear_slots({.head = 2, .cell = 4, .end = 4});
  g::r(g::V0, 0);
  g::charge(2);
  g::ret();
}

// Write block a0 from the 255 bytes at a1 after the signature check; v0 =
// the byte sum stored as the check.
// 37 words, the signature check's jal 5 words in: the frame and the
// arguments' moves 5 and 1 in the jal's slot, the slots' addresses and the
// sum's start 12, a byte's pass 10, the checks and the result 3, the
// restores 3, the return. The split is an estimate (no addresses inside the
// range but the call's).
GUEST_ROUTINE(80090740, 800907D0) {
  gx::frame fr(24, 20);
  const u32 n = g::r(g::A0), src = g::r(g::A1);
  g::charge(5);
  if (!g::call(kSignature, 0x80090754u)) return;
  g::pc(0x8009075Cu);
  g::r(g::V0, write_slots(n, src, 12, 10, 3));
  g::charge(3);
  fr.pop();
  g::ret();
}

// Read block a0 into a2 bytes at a1 (0 or 256 and up: 255) from the first
// good slot: v0 = 0. With both slots bad v0 = 1, and when a3 points to 255
// default bytes they are written into both slots and copied to a1. The
// words of the steps are estimates (no addresses inside the range but the
// calls'): the frame and the arguments 6, the count's clamp 5, each slot's
// test 13 (the second's address 2 more), the good slot's copy (a byte's
// pass 6, the answer 3), the answer 1 without defaults 3, with them the
// writes (6, a byte's pass 9, 3), the copy (6) and the answer (3), the
// close; those named come to 84 words of the 111, the other 27 charged with
// the clamp.
GUEST_ROUTINE(800907D4, 8009098C) {
  constexpr int kGoodCopy = 6 + 3, kNoDefaults = 3, kDefaults = 2 + (6 + 9 + 3) + 6 + 3;
  gx::frame fr(32, 28);
  const u32 n = g::r(g::A0), dst = g::r(g::A1), defaults = g::r(g::A3);
  s32 count = g::rs(g::A2);
  g::charge(6);
  if (!g::call(kSignature, 0x800907F8u)) return;
  g::pc(0x80090800u);
  if (count == 0 || count >= 256) count = 255;
  g::charge(5 + 27);
  u32 from = primary(n);
  bool usable = slot_good(from);
  if (!usable) {
    from = copy(n);
    g::charge(2);
    usable = slot_good(from);
  } else {
    gx::skips(2 + kSlotTestWords);  // the second slot's test
  }
  if (usable) {
    gx::skips(kNoDefaults + kDefaults);  // the bad slots' answers
    g::pc(0x800908C0u);
    copy_out(dst, count, [&](u32 i) { return u8(g::rd16(cell(from, i))); });
    g::r(g::V0, 0);
    g::charge(3);
  } else if (defaults == 0) {
    gx::skips(kGoodCopy + kDefaults);  // the copy, the defaults
    g::r(g::V0, 1);
    g::charge(3);
  } else {
    gx::skips(kGoodCopy + kNoDefaults);  // the copy, the answer without defaults
    if (!g::call(kSignature, 0x800908F8u)) return;
    g::pc(0x80090900u);
    write_slots(n, defaults, 6, 9, 3);
    g::pc(0x80090960u);
    copy_out(dst, count, [&](u32 i) { return g::rd8(defaults + i); });
    g::r(g::V0, 1);
    g::charge(3);
  }
  fr.pop();
  g::ret();
}

// The store's per-frame hook: nothing to do.
GUEST_ROUTINE(80090990, 80090994) {
  g::pc(0x80090990u);
  g::ret();
}
