// The monitor's own memory copy, fill and string length, which its frame
// builders and the exception machinery's set-up use, and the two ROM words
// after its last routine that no code enters.
#include "guest/boot/boot_support.h"

using namespace boot;

// Copy, a0 = destination, a1 = source, a2 = count: forward only, aligning the
// source first; v0 = a0. Leaves a1, a2 and a3 advanced.
GUEST_ROUTINE(BFC06B90, BFC06D68) {
  g::pc(0xBFC06B90u);
  const u32 a0 = g::r(g::A0);
  u32 dst = a0, src = g::r(g::A1), count = g::r(g::A2);
  g::charge(3);
  if (count >= 4) {
    const u32 k = (0u - src) & 3u;
    count -= k;
    for (u32 i = 0; i < k; ++i) {
      g::wr8(dst++, g::rd8(src++));
      g::loop(5);
    }
    const u32 d = (src ^ dst) & 3u;
    g::charge(6);
    if (d == 0) {
      if (count >= 32) {
        const u32 blocks = count >> 5;
        for (u32 i = 0; i < blocks; ++i) {
          for (u32 o = 0; o < 32; o += 4) g::wr32(dst + o, g::rd32(src + o));
          src += 32;
          dst += 32;
          g::loop(20);
        }
        count -= 32 * blocks;
      }
      const u32 words = count >> 2;
      for (u32 i = 0; i < words; ++i) {
        g::wr32(dst, g::rd32(src));
        src += 4;
        dst += 4;
        g::loop(6);
      }
      count -= 4 * words;
    } else if (d == 2) {
      const u32 words = count >> 2;
      for (u32 i = 0; i < words; ++i) {
        const u32 v = g::rd32(src);
        g::wr16(dst + 2, u16(v));
        g::wr16(dst, u16(v >> 16));
        src += 4;
        dst += 4;
        g::loop(8);
      }
      count -= 4 * words;
    } else {
      const u32 words = count >> 2;
      for (u32 i = 0; i < words; ++i) {
        const u32 v = g::rd32(src);
        g::wr8(dst + 3, u8(v));
        g::wr8(dst + 2, u8(v >> 8));
        g::wr8(dst + 1, u8(v >> 16));
        g::wr8(dst, u8(v >> 24));
        src += 4;
        dst += 4;
        g::loop(12);
      }
      count -= 4 * words;
    }
  }
  for (; count != 0; --count) {
    g::wr8(dst++, g::rd8(src++));
    g::loop(5);
  }
  g::r(g::A1, src);
  g::r(g::A2, 0);
  g::r(g::A3, dst);
  g::r(g::V0, a0);
  g::charge(2);
  g::ret();
}

// Fill, a0 = destination, a1 = value (its low byte), a2 = count; v0 = a0.
// Leaves a1 holding the byte in all four of its bytes.
GUEST_ROUTINE(BFC06D70, BFC06E54) {
  g::pc(0xBFC06D70u);
  const u32 a0 = g::r(g::A0);
  u32 v = g::r(g::A1) & 0xFFu;
  v |= v << 8;
  v |= v << 16;
  g::r(g::A1, v);
  u32 dst = a0, count = g::r(g::A2);
  g::charge(8);
  if (count >= 4) {
    const u32 k = (0u - dst) & 3u;
    count -= k;
    for (u32 i = 0; i < k; ++i) {
      g::wr8(dst++, u8(v));
      g::loop(4);
    }
    if (count >= 32) {
      const u32 blocks = count >> 5;
      for (u32 i = 0; i < blocks; ++i) {
        for (u32 o = 0; o < 32; o += 4) g::wr32(dst + o, v);
        dst += 32;
        g::loop(11);
      }
      count -= 32 * blocks;
    }
    const u32 words = count >> 2;
    for (u32 i = 0; i < words; ++i) {
      g::wr32(dst, v);
      dst += 4;
      g::loop(4);
    }
    count -= 4 * words;
    g::charge(8);
  }
  for (; count != 0; --count) {
    g::wr8(dst++, u8(v));
    g::loop(4);
  }
  g::r(g::A2, 0);
  g::r(g::A3, dst);
  g::r(g::V0, a0);
  g::charge(2);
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
