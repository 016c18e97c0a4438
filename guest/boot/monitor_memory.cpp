// The monitor's own memory copy, fill and string length, which its frame
// builders and the exception machinery's set-up use, and the two ROM words
// after its last routine that no code enters.
#include "guest/boot/boot_support.h"

using namespace boot;

namespace {

// `n` passes of `words` words each, `pass(i)` their work; a loop of no pass
// leaves its pass out.
template <typename Pass>
void passes(u32 n, int words, Pass pass) {
  if (n == 0) gx::skips(words);  // the loop's pass
  for (u32 i = 0; i < n; ++i) {
    pass(i);
    gx::counted_pass(i, n, words);
  }
}

}  // namespace

// Copy, a0 = destination, a1 = source, a2 = count: forward only, aligning the
// source first; v0 = a0. Leaves a1, a2 and a3 advanced. The words of the
// steps are estimates (only the range is given): the start 17, an aligning
// byte's pass 5, the alignment's tests 33, a block's pass 20, a word's pass
// 6, a halfword pair's pass 8, a byte quad's pass 12, a last byte's pass 5,
// the end 11. The three steps outside the loops hold, in proportion to
// their own words (3, 6 and 2), the 50 words of the range no step names
// (the loops' set-ups among them), so that a pass costs only its loop's work
// and a count below 4 leaves the alignment's share out with its tests.
GUEST_ROUTINE(BFC06B90, BFC06D68) {
  constexpr int kStart = 17, kTests = 33, kEnd = 11;
  constexpr int kAlign = 5, kBlock = 20, kWord = 6, kHalves = 8, kBytes = 12, kByte = 5;
  g::pc(0xBFC06B90u);
  const u32 a0 = g::r(g::A0);
  u32 dst = a0, src = g::r(g::A1), count = g::r(g::A2);
  g::charge(kStart);
  if (count >= 4) {
    const u32 k = (0u - src) & 3u;
    count -= k;
    passes(k, kAlign, [&](u32) { g::wr8(dst++, g::rd8(src++)); });
    const u32 d = (src ^ dst) & 3u;
    g::charge(kTests);
    const u32 words = count >> 2;
    if (d == 0) {
      gx::skips(kHalves + kBytes);  // the unaligned copies
      if (count >= 32) {
        const u32 blocks = count >> 5;
        passes(blocks, kBlock, [&](u32) {
          for (u32 o = 0; o < 32; o += 4) g::wr32(dst + o, g::rd32(src + o));
          src += 32;
          dst += 32;
        });
        count -= 32 * blocks;
      } else {
        gx::skips(kBlock);  // the blocks
      }
      passes(count >> 2, kWord, [&](u32) {
        g::wr32(dst, g::rd32(src));
        src += 4;
        dst += 4;
      });
      count -= 4 * (count >> 2);
    } else if (d == 2) {
      gx::skips(kBlock + kWord + kBytes);  // the other copies
      passes(words, kHalves, [&](u32) {
        const u32 v = g::rd32(src);
        g::wr16(dst + 2, u16(v));
        g::wr16(dst, u16(v >> 16));
        src += 4;
        dst += 4;
      });
      count -= 4 * words;
    } else {
      gx::skips(kBlock + kWord + kHalves);  // the other copies
      passes(words, kBytes, [&](u32) {
        const u32 v = g::rd32(src);
        g::wr8(dst + 3, u8(v));
        g::wr8(dst + 2, u8(v >> 8));
        g::wr8(dst + 1, u8(v >> 16));
        g::wr8(dst, u8(v >> 24));
        src += 4;
        dst += 4;
      });
      count -= 4 * words;
    }
  } else {
    gx::skips(kAlign + kTests + kBlock + kWord + kHalves + kBytes);  // the aligned part
  }
  passes(count, kByte, [&](u32) { g::wr8(dst++, g::rd8(src++)); });
  g::r(g::A1, src);
  g::r(g::A2, 0);
  g::r(g::A3, dst);
  g::r(g::V0, a0);
  g::charge(kEnd);
  g::ret();
}

// Fill, a0 = destination, a1 = value (its low byte), a2 = count; v0 = a0.
// Leaves a1 holding the byte in all four of its bytes. The words of the
// steps are estimates (only the range is given): the value's spread 15, an
// aligning byte's pass 4, a block's pass 11, a word's pass 4, the tests and
// the count 15, a last byte's pass 4, the end 3. The three steps outside the
// loops hold, in proportion to their own words (8, 8 and 2), the 15 words of
// the range no step names (the loops' set-ups among them), so that a pass
// costs only its loop's work and a count below 4 leaves the tests' share out
// with them.
GUEST_ROUTINE(BFC06D70, BFC06E54) {
  constexpr int kSpread = 15, kEnd = 3;
  constexpr int kAlign = 4, kBlock = 11, kWord = 4, kTail = 15, kByte = 4;
  g::pc(0xBFC06D70u);
  const u32 a0 = g::r(g::A0);
  u32 v = g::r(g::A1) & 0xFFu;
  v |= v << 8;
  v |= v << 16;
  g::r(g::A1, v);
  u32 dst = a0, count = g::r(g::A2);
  g::charge(kSpread);
  if (count >= 4) {
    const u32 k = (0u - dst) & 3u;
    count -= k;
    passes(k, kAlign, [&](u32) { g::wr8(dst++, u8(v)); });
    if (count >= 32) {
      const u32 blocks = count >> 5;
      passes(blocks, kBlock, [&](u32) {
        for (u32 o = 0; o < 32; o += 4) g::wr32(dst + o, v);
        dst += 32;
      });
      count -= 32 * blocks;
    } else {
      gx::skips(kBlock);  // the blocks
    }
    const u32 words = count >> 2;
    passes(words, kWord, [&](u32) {
      g::wr32(dst, v);
      dst += 4;
    });
    count -= 4 * words;
    g::charge(kTail);
  } else {
    gx::skips(kAlign + kBlock + kWord + kTail);  // the aligned part
  }
  passes(count, kByte, [&](u32) { g::wr8(dst++, u8(v)); });
  g::r(g::A2, 0);
  g::r(g::A3, dst);
  g::r(g::V0, a0);
  g::charge(kEnd);
  g::ret();
}

// String length, a0 = a zero-terminated string; leaves a0 one byte past the
// zero byte. The scan has no bound of its own.
GUEST_ROUTINE(BFC06E60, BFC06E7C) {
  g::pc(0xBFC06E60u);
  u32 a0 = g::r(g::A0);
  u32 n = 0;
  g::charge(1);
  // Eight words: the count cleared, a pass that reads a byte, steps the
  // address and tests the byte (four words, run by the pass that finds the
  // zero too), then counts it (one), and the return. The split of the pass
  // is an estimate.
  for (;;) {
    const u8 c = g::rd8(a0);
    a0 += 1;
    g::r(g::V1, c);
    g::charge(4);
    if (c == 0) {
      gx::skips(1);  // the count
      break;
    }
    ++n;
    gx::loop_pass(1, 5);
  }
  g::r(g::A0, a0);
  g::r(g::V0, n);
  g::ret();
}

// Two ROM words after the monitor's last routine: a jump to address 0 with a
// cache operation in its delay slot. Nothing enters them; entered, the jump
// ends in the core's trap for an unknown address.
GUEST_ROUTINE(BFC06F98, BFC06F9C) {
  g::pc(0xBFC06F98u);
  kq_mips_cacheOp();
  g::jump(0);
}
