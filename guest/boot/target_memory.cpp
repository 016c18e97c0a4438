// Moving data into and out of the target's memory under the monitor's table
// of address ranges: the lookup of the range that holds an address, the choice
// of an access width the range and the caller allow, the raw fill and copy
// with one element width, and the three range-checked transfers (read, write,
// fill) that the program loader and the monitor use.
#include "guest/boot/boot_support.h"

using namespace boot;

namespace {

// Range entry fields.
enum : u32 { RE_FIRST = 0, RE_LAST = 4, RE_FLAGS = 8, RE_WIDTHS = 12 };

// One element of `width` bytes; 2, 4 and 8 are special, any other is 1.
u32 element_size(u32 width) { return (width == 2 || width == 4 || width == 8) ? width : 1; }

// The raw fill's and copy's words after their set-up, an estimate (only
// their ranges are given): the width's three tests (3 each: 2, 4, 8 in this
// order, any other width after the third) choose one of four element loops,
// each the element count (1), its counter (1), the counter's test (2) and
// the pass, then the branch to the return (2, not after the byte loop, the
// last). `words_of` gives the passes' words for the halfword, word,
// doubleword and byte loops; `body` moves one element.
template <class F>
void element_loop(const int (&words_of)[4], u32 size, u32 n, F body) {
  const int arm = size == 2 ? 0 : size == 4 ? 1 : size == 8 ? 2 : 3;
  auto words = [&](int i) { return 4 + words_of[i] + (i < 3 ? 2 : 0); };
  const int tests = arm < 3 ? arm + 1 : 3;
  g::charge(3 * tests + 4);
  int other = 3 * (3 - tests);
  for (int i = 0; i < 4; ++i)
    if (i != arm) other += words(i);
  gx::skips(other);                              // the other loops and the tests not reached
  if (s32(n - 1) < 0) gx::skips(words_of[arm]);  // the pass: a counter that starts negative
  // The counter runs down from n - 1 and stops when it turns negative.
  for (s32 c = s32(n - 1); c >= 0; --c) {
    body();
    gx::pass_end(c > 0, words_of[arm], words_of[arm]);
  }
  if (arm < 3) g::charge(2);
}

}  // namespace

// Address range lookup, a0 = address: v0 = the entry whose range holds it,
// or 0. A binary search of the table named by the monitor descriptor.
// 32 words: the split between the steps is an estimate (only the range is
// given): the table and the count's test (8), the pass of 20 (the middle
// entry and its last address's test 6, the step up 3, the first address's
// test 4, the step down 1, the find 3, the bounds' test and the branch back
// 3), the result (2) and the return's pair.
GUEST_ROUTINE(BFC03B20, BFC03B9C) {
  constexpr int kUp = 3, kFirst = 4, kDown = 1, kFind = 3, kBack = 3;
  constexpr int kPass = 6 + kUp + kFirst + kDown + kFind + kBack;
  g::pc(0xBFC03B20u);
  const u32 a0 = g::r(g::A0);
  const u32 header = g::rd32(descriptor() + MD_RANGES);
  u32 hi = g::rd32(header);
  const u32 base = g::rd32(header + 4);
  u32 lo = 0;
  g::charge(8);
  u32 found = 0;
  if (hi != 0) {
    do {
      const u32 mid = (lo + hi) >> 1;
      const u32 e = base + 16 * mid;
      g::charge(6);
      if (g::rd32(e + RE_LAST) < a0) {
        lo = mid + 1;
        g::charge(kUp);
        gx::skips(kFirst + kDown + kFind);
      } else {
        gx::skips(kUp);
        g::charge(kFirst);
        if (a0 < g::rd32(e + RE_FIRST)) {
          hi = mid;
          g::charge(kDown);
          gx::skips(kFind);
        } else {
          found = e;
          g::charge(kFind);
          gx::skips(kDown + kBack);
          break;
        }
      }
      gx::pass_end(lo < hi, kBack, kPass);
    } while (lo < hi);
  } else {
    gx::skips(kPass);  // the search
  }
  g::r(g::V0, found);
  g::charge(2);
  g::ret();
}

// Access-width choice, a0 = address, a1 = width mask, a2 = upper bound:
// v0 = the widest allowed width that divides both the address and the bound
// (at most 8), or 0.
// 30 words: the split between the steps is an estimate (only the range is
// given): the two zero tests (2 each), the alignment's start (1) and pass
// of 7 (the mask, the bit's test 4, the step and the bound's test with the
// branch back 3), the mask's AND and test (3), the width's pass of 8 (the
// bound's test 3, the shift and its test 3, the branch back 2), the two
// widths' results (2 each) or the 0 (1), the return's pair.
GUEST_ROUTINE(BFC0192C, BFC019A0) {
  constexpr int kAlign = 7, kWidth = 8, kBelow = 2, kLast = 2, kZero = 1;
  constexpr int kAfterTests = 1 + kAlign + 3 + kWidth + kBelow + kLast;
  g::pc(0xBFC0192Cu);
  u32 a1 = g::r(g::A1);
  const u32 a2 = g::r(g::A2);
  u32 v0 = 0;
  auto leave = [&]() {
    g::r(g::A1, a1);
    g::r(g::V0, v0);
    g::ret();
  };
  g::charge(2);
  if (a1 == 0) {
    gx::skips(2 + kAfterTests);  // the bound's test and the choice
    g::charge(kZero);
    return leave();
  }
  g::charge(2);
  if (a2 == 0) {
    gx::skips(kAfterTests);
    g::charge(kZero);
    return leave();
  }
  const u32 x = g::r(g::A0) | a2;
  u32 m = 0;
  g::charge(1);
  for (u32 v = 1;; v <<= 1) {
    m |= v;
    g::charge(4);
    if (x & v) {
      gx::skips(3);  // the step and the bound's test
      break;
    }
    if (v == 8) {
      g::charge(3);  // the bound ends the loop
      break;
    }
    gx::loop_pass(3, kAlign);
  }
  a1 &= m;
  g::charge(3);
  if (a1 == 0) {
    gx::skips(kWidth + kBelow + kLast);  // the width's loop and results
    g::charge(kZero);
    return leave();
  }
  gx::skips(kZero);
  for (u32 k = 0;; ++k) {
    g::charge(3);
    if (k > 0 && a2 < (1u << k)) {
      v0 = 1u << (k - 1);
      gx::skips(3 + 2 + kLast);  // the rest of the pass and the other result
      g::charge(kBelow);
      break;
    }
    a1 >>= 1;
    g::charge(3);
    if (a1 == 0) {
      v0 = 1u << k;
      gx::skips(2 + kBelow);  // the branch back and the other result
      g::charge(kLast);
      break;
    }
    gx::loop_pass(2, kWidth);
  }
  leave();
}

// Raw fill, a0 = address, a2:a3 = value, count and element width in the
// caller's stack words sp+16 and sp+20.
GUEST_ROUTINE(BFC0176C, BFC01840) {
  g::pc(0xBFC0176Cu);
  const u32 sp = g::r(g::SP);
  const u32 width = g::rd32(sp + 20);
  const u32 length = g::rd32(sp + 16);
  const u32 a0 = g::r(g::A0), hi = g::r(g::A2), lo = g::r(g::A3);
  const u32 size = element_size(width);
  const u32 n = size == 1 ? length : length >> (size == 2 ? 1 : size == 4 ? 2 : 3);
  // 54 words: the stack words' loads (4) and the element loops (passes of
  // 4, 4, 5 and 4).
  g::charge(4);
  u32 addr = a0;
  element_loop({4, 4, 5, 4}, size, n, [&]() {
    switch (size) {
      case 2:
        g::wr16(addr, u16(lo));
        break;
      case 4:
        g::wr32(addr, lo);
        break;
      case 8:
        g::wr32(addr, hi);
        g::wr32(addr + 4, lo);
        break;
      default:
        g::wr8(addr, u8(lo));
        break;
    }
    addr += size;
  });
  g::ret();
}

// Raw copy, a0 = destination, a1 = source, a2 = count, a3 = element width;
// ascending, so an overlapping copy to a higher address repeats elements.
GUEST_ROUTINE(BFC01844, BFC01928) {
  g::pc(0xBFC01844u);
  const u32 length = g::r(g::A2);
  const u32 size = element_size(g::r(g::A3));
  const u32 n = size == 1 ? length : length >> (size == 2 ? 1 : size == 4 ? 2 : 3);
  u32 dst = g::r(g::A0), src = g::r(g::A1);
  // 58 words: the set-up (3) and the element loops (passes of 5, 5, 7 and
  // 5).
  g::charge(3);
  element_loop({5, 5, 7, 5}, size, n, [&]() {
    switch (size) {
      case 2:
        g::wr16(dst, g::rd16(src));
        break;
      case 4:
        g::wr32(dst, g::rd32(src));
        break;
      case 8: {
        const u32 w0 = g::rd32(src), w1 = g::rd32(src + 4);
        g::wr32(dst, w0);
        g::wr32(dst + 4, w1);
        break;
      }
      default:
        g::wr8(dst, g::rd8(src));
        break;
    }
    dst += size;
    src += size;
  });
  g::ret();
}

namespace {

enum class transfer { read, write, fill };

// The common loop of the three checked transfers: look up the range of the
// next address, check its permission, choose a width both masks allow, move
// the part that fits in the range, and stop at the first place the table
// does not allow. v0 = the bytes moved.
void checked_transfer(transfer kind, u32 base_pc) {
  const u32 ra = g::r(g::RA);
  const u32 sp_in = g::r(g::SP);
  g::frame fr(48);
  u32 a = g::r(g::A0);
  u32 b = 0, count, mask, hi = 0, lo = 0;
  if (kind == transfer::fill) {
    count = g::r(g::A1);
    hi = g::r(g::A2);
    lo = g::r(g::A3);
    mask = g::rd32(sp_in + 16);
  } else {
    b = g::r(g::A1);
    count = g::r(g::A2);
    mask = g::r(g::A3);
  }
  const u32 permission = kind == transfer::read ? 1u : 2u;
  u32 rest = count;
  // The split between the steps is an estimate: the set-up, the move's
  // arguments and the pass's other steps are laid out so that a transfer of
  // one pass runs the range (62 words; the fill's 67 take its stack mask,
  // its value registers and its two stack arguments).
  const int setup = kind == transfer::fill ? 14 : 12;
  const int move_args = kind == transfer::fill ? 10 : 7;
  // lookup 2, its tests 3, width arguments 6 and call 2, width tests 8, the
  // move's arguments and call, the pass's tail 6
  const int pass = 2 + 3 + 6 + 2 + 8 + move_args + 2 + 6;
  // The calls' sites follow: each after the words of the steps before it.
  const u32 lookup_site = base_pc + 4 * u32(setup);
  const u32 width_site = lookup_site + 8 + 4 * (3 + 6);
  const u32 move_site = width_site + 8 + 4 * u32(8 + move_args);
  g::charge(setup);
  if (rest == 0) gx::skips(pass);  // no lookup: the whole pass
  while (rest != 0) {
    g::r(g::A0, a);
    if (!g::call(RANGE_LOOKUP, lookup_site)) return;
    const u32 e = g::r(g::V0);
    g::charge(3);
    if (e == 0 || (g::rd32(e + RE_FLAGS) & permission) == 0) {
      gx::skips(pass - 5);  // the width choice, the move and the pass's tail
      break;
    }
    g::r(g::A0, a);
    g::r(g::A1, g::rd32(e + RE_WIDTHS) & mask);
    g::r(g::A2, rest);
    g::charge(6);
    if (!g::call(WIDTH_CHOICE, width_site)) return;
    const u32 w = g::r(g::V0);
    g::charge(8);
    const u32 room = g::rd32(e + RE_LAST) - (a - 1);
    const u32 chunk = w == 0 ? 0 : (room >= rest ? rest : room) & ~(w - 1);
    // A range that ends less than one access width after the address leaves
    // nothing to move; the transfer ends there instead of repeating itself.
    if (w == 0 || (a & (w - 1)) != 0 || rest < w || chunk == 0) {
      gx::skips(move_args + 2 + 6);  // the move and the pass's tail
      break;
    }
    g::charge(move_args);
    switch (kind) {
      case transfer::read:
        g::r(g::A0, b);
        g::r(g::A1, a);
        g::r(g::A2, chunk);
        g::r(g::A3, w);
        if (!g::call(RAW_COPY, move_site)) return;
        break;
      case transfer::write:
        g::r(g::A0, a);
        g::r(g::A1, b);
        g::r(g::A2, chunk);
        g::r(g::A3, w);
        if (!g::call(RAW_COPY, move_site)) return;
        break;
      case transfer::fill: {
        const u32 sp = g::r(g::SP);
        g::wr32(sp + 16, chunk);
        g::wr32(sp + 20, w);
        g::r(g::A0, a);
        g::r(g::A2, hi);
        g::r(g::A3, lo);
        if (!g::call(RAW_FILL, move_site)) return;
        break;
      }
    }
    rest -= chunk;
    a += chunk;
    b += chunk;
    gx::pass_end(rest != 0, 6, pass);
  }
  g::r(g::V0, count - rest);
  fr.pop();
  g::charge(12);
  ret_from(ra);
}

}  // namespace

// Checked read, a0 = target address, a1 = buffer, a2 = count, a3 = widths.
GUEST_ROUTINE(BFC019A4, BFC01A98) {
  g::pc(0xBFC019A4u);
  checked_transfer(transfer::read, 0xBFC019A4u);
}

// Checked write, a0 = target address, a1 = buffer, a2 = count, a3 = widths.
GUEST_ROUTINE(BFC01A9C, BFC01B90) {
  g::pc(0xBFC01A9Cu);
  checked_transfer(transfer::write, 0xBFC01A9Cu);
}

// Checked fill, a0 = target address, a1 = count, a2:a3 = value, widths in
// the caller's stack word sp+16.
GUEST_ROUTINE(BFC01B94, BFC01C9C) {
  g::pc(0xBFC01B94u);
  checked_transfer(transfer::fill, 0xBFC01B94u);
}
