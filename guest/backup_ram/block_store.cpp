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
// low byte of its check cell.
bool slot_good(u32 s) {
  u32 sum = 0;
  g::charge(3);
  for (u32 i = 0; i < kDataCells; ++i) {
    sum += g::rd16(cell(s, i));
    g::loop(5);
  }
  g::charge(5);
  return (sum & 0xFFu) == (g::rd16(cell(s, kCheckCell)) & 0xFFu);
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
  clear_slots({2, 4, 4});
  g::ret();
}

// Signature check: every damaged copy of the signature is rewritten; when no
// copy was intact the store is cleared and marked as cleared. v0 = 1 when at
// least one copy was intact.
GUEST_ROUTINE(8009066C, 8009073C) {
  g::pc(0x8009066Cu);
  u32 good = 0;
  g::charge(4);
  for (u32 j = 0; j < kSignatureCopies; ++j) {
    const u32 first = kStartAddress + 2u * kSignatureLength * j;
    u32 k = 0;
    while (k < kSignatureLength && (g::rd16(cell(first, k)) & 0xFFu) == g::rd8(kSignatureText + k)) {
      ++k;
      g::loop(9);
    }
    if (k == kSignatureLength) {
      ++good;
      g::charge(2);
    } else {
      g::charge(4);
      for (u32 i = 0; i < kSignatureLength; ++i) {
        g::wr16(cell(first, i), g::rd8(kSignatureText + i));
        g::loop(6);
      }
    }
    g::loop(5);
  }
  if (good > 0) {
    g::r(g::V0, 1);
    g::charge(3);
    g::ret();
    return;
  }
  g::pc(0x800906F8u);
  g::wr32(kGameStateAux, 1);
  g::charge(3);
  clear_slots({2, 4, 4});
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
// default bytes they are written into both slots and copied to a1.
GUEST_ROUTINE(800907D4, 8009098C) {
  gx::frame fr(32, 28);
  const u32 n = g::r(g::A0), dst = g::r(g::A1), defaults = g::r(g::A3);
  s32 count = g::rs(g::A2);
  g::charge(6);
  if (!g::call(kSignature, 0x800907F8u)) return;
  g::pc(0x80090800u);
  if (count == 0 || count >= 256) count = 255;
  g::charge(5);
  u32 from = primary(n);
  bool usable = slot_good(from);
  if (!usable) {
    from = copy(n);
    usable = slot_good(from);
  }
  if (usable) {
    g::pc(0x800908C0u);
    for (s32 i = 0; i < count; ++i) {
      g::wr8(dst + u32(i), u8(g::rd16(cell(from, u32(i)))));
      g::loop(6);
    }
    g::r(g::V0, 0);
    g::charge(3);
  } else if (defaults == 0) {
    g::r(g::V0, 1);
    g::charge(3);
  } else {
    if (!g::call(kSignature, 0x800908F8u)) return;
    g::pc(0x80090900u);
    write_slots(n, defaults, 6, 9, 3);
    g::pc(0x80090960u);
    for (s32 i = 0; i < count; ++i) {
      g::wr8(dst + u32(i), g::rd8(defaults + u32(i)));
      g::loop(6);
    }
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
