// Cache maintenance: the power-on initialisation of both primary caches, the
// whole-cache and address-range operations, the loaders' entry that picks
// them by flags, and the trampoline that runs a piece of ROM code from the
// stack. The emulation keeps no caches, so what remains at run time is the
// Status and TagLo writes, the zero stores of the initialisation and the
// trampoline's copy and jump.
#include "guest/boot/boot_support.h"

namespace boot {
void (*cache_watch)(u32 op, u32 addr);
}

using namespace boot;

namespace {

enum : u32 {
  INDEX_INVALIDATE_I = 0x00,
  INDEX_WRITEBACK_INVALIDATE_D = 0x01,
  INDEX_STORE_TAG_D = 0x09,
  CREATE_DIRTY_EXCLUSIVE_D = 0x0D,
  HIT_INVALIDATE_I = 0x10,
  FILL_I = 0x14,
  HIT_WRITEBACK_INVALIDATE_D = 0x15,
};

struct geometry {
  u32 size;
  u32 line;
  u32 line_log2;
};

// Read from Config every time.
geometry icache() {
  const u32 config = g::mfc0(C0_CONFIG);
  const u32 ib = (config >> 5) & 1;
  return {0x1000u << ((config & 0xE00u) >> 9), 1u << (4 + ib), 4 + ib};
}
geometry dcache() {
  const u32 config = g::mfc0(C0_CONFIG);
  const u32 db = (config >> 4) & 1;
  return {0x1000u << ((config & 0x1C0u) >> 6), 1u << (4 + db), 4 + db};
}

// Whole cache from 0x80000000 with interrupts off; Status restored after.
// 31 words: the split between the steps is an estimate (only the range is
// given): the geometry, Status and TagLo writes, the count and the first
// address (24), the pass (3), Status again (2) and the return's pair.
void whole_cache(geometry c, u32 op) {
  const u32 saved = g::mfc0(C0_STATUS);
  g::r(g::AT, saved);
  g::mtc0(C0_STATUS, saved & 0xFFFFFFFEu);
  g::mtc0(C0_TAGLO, 0);
  const s32 n = s32(c.size + c.line - 1) >> c.line_log2;
  u32 addr = 0x80000000u & ~(c.line - 1);
  g::charge(24);
  if (n <= 0) gx::skips(3);  // the pass
  for (s32 i = 0; i < n; ++i) {
    cache(op, addr);
    addr += c.line;
    gx::pass_end(i + 1 < n, 3, 3);
  }
  g::mtc0(C0_STATUS, saved);
  g::charge(2);
  g::ret();
}

// The lines covering [a0, a0 + a1) with interrupts off. 25 words, 26 with
// the TagLo write: the split between the steps is an estimate (only the
// range is given): the line size, Status, the bounds and the count's test
// (17, and the TagLo write), the pass (4), the return's words (2 and its
// pair).
void range_of_cache(geometry c, u32 op, bool clear_taglo) {
  const u32 saved = g::mfc0(C0_STATUS);
  g::r(g::AT, saved);
  g::mtc0(C0_STATUS, saved & 0xFFFFFFFEu);
  if (clear_taglo) g::mtc0(C0_TAGLO, 0);
  const u32 a0 = g::r(g::A0), a1 = g::r(g::A1);
  u32 start = a0 & ~(c.line - 1);
  const u32 end = (a0 + a1 + c.line - 1) & ~(c.line - 1);
  s32 count = s32(end - start);
  g::charge(clear_taglo ? 18 : 17);
  if (count > 0) {
    do {
      cache(op, start);
      count -= s32(c.line);
      start += c.line;
      gx::pass_end(count > 0, 4, 4);
    } while (count > 0);
  } else {
    gx::skips(4);  // the pass
  }
  g::charge(2);
  g::mtc0(C0_STATUS, saved);  // in the delay slot of the return
  g::ret();
}

}  // namespace

GUEST_ROUTINE(BFC00870, BFC008E8) {
  g::pc(0xBFC00870u);
  whole_cache(icache(), INDEX_INVALIDATE_I);
}

GUEST_ROUTINE(BFC008EC, BFC0094C) {
  g::pc(0xBFC008ECu);
  range_of_cache(icache(), HIT_INVALIDATE_I, false);
}

GUEST_ROUTINE(BFC00950, BFC009C8) {
  g::pc(0xBFC00950u);
  whole_cache(dcache(), INDEX_WRITEBACK_INVALIDATE_D);
}

GUEST_ROUTINE(BFC009CC, BFC00A30) {
  g::pc(0xBFC009CCu);
  range_of_cache(dcache(), HIT_WRITEBACK_INVALIDATE_D, true);
}

// Power-on initialisation of both caches; the data-cache pass stores zeros
// over the first cache-size bytes of KSEG0 RAM. 49 words to the return's
// delay slot at 0xBFC00AF4, and two words after it that no path runs before
// the trampoline at 0xBFC00B00: the split between the steps is an estimate
// (only the range is given): the instruction cache's geometry, count and
// TagLo write (15), its pass (5), the data cache's (15), its pass (10), the
// return's pair.
GUEST_ROUTINE(BFC00A34, BFC00AF4) {
  g::pc(0xBFC00A34u);
  gx::skips(2);  // the two words past the return
  const geometry ic = icache();
  u32 n = ic.size >> ic.line_log2;
  u32 addr = 0x80000000u;
  g::mtc0(C0_TAGLO, 0);
  g::charge(15);
  if (n == 0) gx::skips(5);  // the pass
  for (; n != 0; --n) {
    cache(INDEX_INVALIDATE_I, addr);
    cache(FILL_I, addr);
    cache(INDEX_INVALIDATE_I, addr);
    addr += ic.line;
    gx::pass_end(n > 1, 5, 5);
  }

  g::pc(0xBFC00A90u);
  const geometry dc = dcache();
  g::mtc0(C0_TAGLO, 0);
  n = dc.size >> dc.line_log2;
  u32 a = 0x80000000u;
  u32 b = 0x80000000u + (g::mfc0(C0_CONFIG) & 0x10u);
  g::charge(15);
  if (n == 0) gx::skips(10);  // the pass
  for (; n != 0; --n) {
    cache(INDEX_STORE_TAG_D, a);
    cache(CREATE_DIRTY_EXCLUSIVE_D, a);
    g::wr64(a, 0);
    g::wr64(a + 8, 0);
    g::wr64(b, 0);
    g::wr64(b + 8, 0);
    b += dc.line;
    cache(INDEX_STORE_TAG_D, a);
    a += dc.line;
    gx::pass_end(n > 1, 10, 10);
  }
  g::charge(2);
  g::ret();
}

// Copies the 72 bytes of ROM code at 0xBFC00B68 onto the stack, flushes both
// caches and jumps to the copy with ra = the caller's return address. No
// executable form of that code exists here, so the jump ends in the core's
// trap for an unknown address.
// 45 words: the 26 words of code to 0xBFC00B64 and the 19 words from
// 0xBFC00B68 that are the copied code's data, which no path runs here. The
// split of the code between the steps is an estimate (only the data's start
// is given inside): the set-up (6), the copy's pass (5), the return
// address's move (1), the two calls' pairs (with a0's move in the first
// one's delay slot), the jump (2, ra's move in its delay slot); the 8 words
// of the code beyond these are charged with the set-up.
GUEST_ROUTINE(BFC00B00, BFC00BB0) {
  constexpr int kData = (0xBFC00BB0u - TRAMPOLINE_CODE) / 4 + 1, kPass = 5;
  g::pc(0xBFC00B00u);
  gx::skips(kData);                               // the copied code's words, data here
  const u32 len = 0xBFC00BB0u - TRAMPOLINE_CODE;  // 72
  g::r(g::SP, g::r(g::SP) - len);
  const u32 dst = g::r(g::SP);
  g::r(g::T1, len);
  g::charge(6 + 8);
  for (u32 i = 0; i < len; i += 4) {
    g::wr32(dst + i, g::rd32(TRAMPOLINE_CODE + i));
    gx::pass_end(i + 4 < len, kPass, kPass);
  }
  g::r64(g::A2, g::r64(g::RA));  // the caller's return address
  g::r64(g::T0, g::r64(g::A0));  // in the delay slot of the first call
  g::charge(1);
  if (!g::call(ICACHE_ALL, 0xBFC00B40u)) return;
  if (!g::call(DCACHE_ALL, 0xBFC00B48u)) return;
  g::pc(0xBFC00B50u);
  const u32 target = g::r(g::SP);
  g::r64(g::RA, g::r64(g::A2));  // in the delay slot of the jump
  g::jr(target);
}

// The loaders' single entry to the routines above: flag 0x80 treats the
// instruction cache, 0x40 the data cache (always in that order), 0x01 the
// whole cache instead of the lines of [a1, a1 + a2).
// 41 words: the split between the steps is an estimate (only the call sites
// are given inside): the frame and the rounded bounds (10); for each cache
// its flag's test (2), the whole flag's test (2), the whole cache's call
// with the branch over the other arm (2, the call's pair besides) or the
// range's first move (1, the other in the call's delay slot, the pair
// besides); v0 and the frame's release (7, the return's pair besides).
namespace {

[[nodiscard]] bool sync_cache(bool treated, bool whole, u32 all, u32 all_site, u32 range, u32 range_site, u32 start,
                              u32 length) {
  g::charge(2);
  if (!treated) {
    gx::skips(2 + 4 + 3);  // the whole flag's test and both arms
    return true;
  }
  g::charge(2);
  if (whole) {
    gx::skips(3);  // the range's arm
    if (!g::call(all, all_site)) return false;
    g::charge(2);
    return true;
  }
  gx::skips(4);  // the whole cache's arm
  g::r(g::A0, start);
  g::r(g::A1, length);
  g::charge(1);
  return g::call(range, range_site);
}

}  // namespace

GUEST_ROUTINE(BFC01F70, BFC02010) {
  g::pc(0xBFC01F70u);
  const u32 ra = g::r(g::RA);
  g::frame fr(32);
  const u32 flags = g::r(g::A0);
  const u32 start = g::r(g::A1) & 0xFFFFFFE0u;
  const u32 length = (g::r(g::A2) + 31) & 0xFFFFFFE0u;
  g::charge(10);
  const bool whole = flags & 0x01u;
  if (!sync_cache(flags & 0x80u, whole, ICACHE_ALL, 0xBFC01FA8u, ICACHE_RANGE, 0xBFC01FB8u, start, length)) return;
  if (!sync_cache(flags & 0x40u, whole, DCACHE_ALL, 0xBFC01FD0u, DCACHE_RANGE, 0xBFC01FE0u, start, length)) return;
  g::r(g::V0, 0);
  fr.pop();
  g::charge(7);
  g::pc(0xBFC02008u);
  ret_from(ra);
}
