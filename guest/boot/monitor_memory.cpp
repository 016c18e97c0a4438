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
// steps are estimates (only the range is given): the count's test 3, the
// alignment's set-up 4 and an aligning byte's pass 5, the alignment's tests
// 6, the blocks' set-up 4 and a block's pass 20, the words' set-up 3 and a
// word's pass 6, the halfword pairs' set-up 3 and a pair's pass 8, the byte
// quads' set-up 3 and a quad's pass 12, the last bytes' set-up 2 and a
// byte's pass 5, the end 2 and the return's pair. The 31 words of the range
// no step names are shared out over the steps outside the loops' passes by
// their words, so that a pass costs only its loop's work and a count below 4
// charges only the steps it runs.
constexpr gx::step kCopySteps[] = {
    {.name = "count_test", .words = 3},  {.name = "align_setup", .words = 4}, {.name = "align_pass", .fixed = 5},
    {.name = "tests", .words = 6},       {.name = "block_setup", .words = 4}, {.name = "block_pass", .fixed = 20},
    {.name = "word_setup", .words = 3},  {.name = "word_pass", .fixed = 6},   {.name = "halves_setup", .words = 3},
    {.name = "halves_pass", .fixed = 8}, {.name = "quads_setup", .words = 3}, {.name = "quads_pass", .fixed = 12},
    {.name = "bytes_setup", .words = 2}, {.name = "byte_pass", .fixed = 5},   {.name = "end", .words = 2},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kCopy = gx::lay_out({.first = 0xBFC06B90u, .last = 0xBFC06D68u}, kCopySteps);

GUEST_ROUTINE(BFC06B90, BFC06D68) {
  constexpr gx::laid<kCopy> lay;
  g::pc(lay.at("count_test"));
  const u32 a0 = g::r(g::A0);
  u32 dst = a0, src = g::r(g::A1), count = g::r(g::A2);
  lay.run("count_test");
  if (count >= 4) {
    const u32 k = (0u - src) & 3u;
    count -= k;
    lay.run("align_setup");
    passes(k, lay.with("align_pass"), [&](u32) { g::wr8(dst++, g::rd8(src++)); });
    const u32 d = (src ^ dst) & 3u;
    lay.run("tests");
    const u32 words = count >> 2;
    if (d == 0) {
      lay.skip("halves_setup", "quads_pass");  // the unaligned copies
      lay.run("block_setup");
      if (count >= 32) {
        const u32 blocks = count >> 5;
        passes(blocks, lay.with("block_pass"), [&](u32) {
          for (u32 o = 0; o < 32; o += 4) g::wr32(dst + o, g::rd32(src + o));
          src += 32;
          dst += 32;
        });
        count -= 32 * blocks;
      } else {
        lay.skip("block_pass");  // the blocks
      }
      lay.run("word_setup");
      passes(count >> 2, lay.with("word_pass"), [&](u32) {
        g::wr32(dst, g::rd32(src));
        src += 4;
        dst += 4;
      });
      count -= 4 * (count >> 2);
    } else if (d == 2) {
      lay.skip_all({"block_setup", "block_pass", "word_setup", "word_pass", "quads_setup", "quads_pass"});
      lay.run("halves_setup");
      passes(words, lay.with("halves_pass"), [&](u32) {
        const u32 v = g::rd32(src);
        g::wr16(dst + 2, u16(v));
        g::wr16(dst, u16(v >> 16));
        src += 4;
        dst += 4;
      });
      count -= 4 * words;
    } else {
      lay.skip("block_setup", "halves_pass");  // the other copies
      lay.run("quads_setup");
      passes(words, lay.with("quads_pass"), [&](u32) {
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
    lay.skip("align_setup", "quads_pass");  // the aligned part
  }
  lay.run("bytes_setup");
  passes(count, lay.with("byte_pass"), [&](u32) { g::wr8(dst++, g::rd8(src++)); });
  g::r(g::A1, src);
  g::r(g::A2, 0);
  g::r(g::A3, dst);
  g::r(g::V0, a0);
  lay.run("end");
  g::ret();
}

// Fill, a0 = destination, a1 = value (its low byte), a2 = count; v0 = a0.
// Leaves a1 holding the byte in all four of its bytes. The words of the
// steps are estimates (only the range is given): the value's spread and the
// count's test 8, the alignment's set-up 3 and an aligning byte's pass 4,
// the blocks' set-up 3 and a block's pass 11, the words' set-up 2 and a
// word's pass 4, the tests and the count 5, the last bytes' set-up 2 and a
// byte's pass 4, the end 2 and the return's pair. The 8 words of the range
// no step names are shared out over the steps outside the loops' passes by
// their words, so that a pass costs only its loop's work and a count below 4
// charges only the steps it runs.
constexpr gx::step kFillSteps[] = {
    {.name = "spread", .words = 8},      {.name = "align_setup", .words = 3}, {.name = "align_pass", .fixed = 4},
    {.name = "block_setup", .words = 3}, {.name = "block_pass", .fixed = 11}, {.name = "word_setup", .words = 2},
    {.name = "word_pass", .fixed = 4},   {.name = "tail", .words = 5},        {.name = "bytes_setup", .words = 2},
    {.name = "byte_pass", .fixed = 4},   {.name = "end", .words = 2},         {.name = "return", .fixed = 2},
};
constexpr gx::layout kFill = gx::lay_out({.first = 0xBFC06D70u, .last = 0xBFC06E54u}, kFillSteps);

GUEST_ROUTINE(BFC06D70, BFC06E54) {
  constexpr gx::laid<kFill> lay;
  g::pc(lay.at("spread"));
  const u32 a0 = g::r(g::A0);
  u32 v = g::r(g::A1) & 0xFFu;
  v |= v << 8;
  v |= v << 16;
  g::r(g::A1, v);
  u32 dst = a0, count = g::r(g::A2);
  lay.run("spread");
  if (count >= 4) {
    const u32 k = (0u - dst) & 3u;
    count -= k;
    lay.run("align_setup");
    passes(k, lay.with("align_pass"), [&](u32) { g::wr8(dst++, u8(v)); });
    lay.run("block_setup");
    if (count >= 32) {
      const u32 blocks = count >> 5;
      passes(blocks, lay.with("block_pass"), [&](u32) {
        for (u32 o = 0; o < 32; o += 4) g::wr32(dst + o, v);
        dst += 32;
      });
      count -= 32 * blocks;
    } else {
      lay.skip("block_pass");  // the blocks
    }
    const u32 words = count >> 2;
    lay.run("word_setup");
    passes(words, lay.with("word_pass"), [&](u32) {
      g::wr32(dst, v);
      dst += 4;
    });
    count -= 4 * words;
    lay.run("tail");
  } else {
    lay.skip("align_setup", "tail");  // the aligned part
  }
  lay.run("bytes_setup");
  passes(count, lay.with("byte_pass"), [&](u32) { g::wr8(dst++, u8(v)); });
  g::r(g::A2, 0);
  g::r(g::A3, dst);
  g::r(g::V0, a0);
  lay.run("end");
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
