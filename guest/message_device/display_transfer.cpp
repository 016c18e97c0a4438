// The display transfer to the peer: every screen line of K7B3 memory (four
// words a point, even and odd points read as two runs and interleaved),
// then the K5M1 palette, the text layer, the upper K5M1 register bank and
// two small RAM blocks, between the opening and the closing message.
#include "guest/message_device/message_device.h"

using namespace message_device;

namespace {
constexpr u32 kBlocksFrame = 7720;
constexpr u32 kAddrSlot = 16;        // the K7B3 address between its two uses
constexpr u32 kBufferA = 24;         // 1,280 halfwords: one run
constexpr u32 kBufferB = 24 + 2560;  // 2,560 halfwords: one line
constexpr u32 kPointRun = 1280;
}  // namespace

// The whole transfer, with the K7B3 bank register reduced to its bit 2
// meanwhile and then set to the value read from the chip at the start.
GUEST_ROUTINE(8008C374, 8008C3D4) {
  gx::frame fr(24, 20);
  // The frame's words that no charge held (the count is the range's).
  g::charge(2);
  g::wr32(fr.sp() + 16, gx::io_rd16(kBankReadback));
  g::charge(4);
  if (!g::call(kBankMode0, 0x8008C38Cu)) return;
  if (!g::call(kWaitBlankEnd, 0x8008C394u)) return;
  if (!g::call(kOpenDisplay, 0x8008C39Cu)) return;
  if (!g::call(kDisplayBlocks, 0x8008C3A4u)) return;
  if (!g::call(kCloseTransfer, 0x8008C3ACu)) return;
  gx::io_wr16(kK7b3Bank, g::rd32(fr.sp() + 16));
  g::charge(3);
  if (!g::call(kWaitBlankEnd, 0x8008C3C0u)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// The blocks of the transfer.
GUEST_ROUTINE(8008C3D8, 8008C55C) {
  gx::frame fr(kBlocksFrame, kBlocksFrame - 8);
  fr.keep(g::S0, kBlocksFrame - 16);
  fr.keep(g::S1, kBlocksFrame - 12);
  const u32 a = fr.sp() + kBufferA, b = fr.sp() + kBufferB;
  // Only the range is given: the split between the steps is an estimate,
  // the frame's set-up taking the words the range holds beyond the others,
  // and the call sites follow from it, each after the words its step runs
  // (a line's pass 56 words from 0x8008C418, the tail's five calls 4 each).
  g::charge(3 + 13);
  // The two interleaving loops of a line, each a loop of its own.
  const g::place even_pass;
  const g::place odd_pass;
  for (s32 y = -240; y < 240; ++y) {
    g::r(g::S0, u32(y));
    for (u32 half = 0; half < 2; ++half) {
      const u32 site = half == 0 ? 0x8008C420u : 0x8008C480u;
      if (!gx::call2(kPointAddress, site, u32(-320 + s32(half)), g::r(g::S0))) return;
      g::pc(site + 8);
      g::wr32(fr.sp() + kAddrSlot, g::r(g::V0));
      g::charge(1);
      if (!gx::call3(kPacedRead, site + 0x18, a, g::rd32(fr.sp() + kAddrSlot), kPointRun)) return;
      for (u32 i = 0; i < 320; ++i) {
        for (u32 k = 0; k < 4; ++k) g::wr16(b + 2 * (8 * i + 4 * half + k), g::rd16(a + 2 * (4 * i + k)));
        gx::counted_pass(i, 320, 14, half == 0 ? even_pass : odd_pass);
      }
    }
    if (!gx::call2(kSendBlock, 0x8008C4E0u, b, 2560)) return;
    // A line's pass: each half's address (4), its store (1), its read (5)
    // and its loop's pass (14); the block's call (4); the count (4).
    gx::pass_end(y + 1 < 240, 4, 2 * (4 + 1 + 5 + 14) + 4 + 4);
  }
  struct block {
    u32 addr, halves, site;
  };
  static constexpr block kTail[] = {
      {0xA6A10000u, 0x18000u, 0x8008C500u},  // K5M1 palette
      {0xA6800000u, 0x10000u, 0x8008C510u},  // text layer
      {0xA6A08200u, 0x300u, 0x8008C520u},    // upper K5M1 register bank
      {0x80230C90u, 36, 0x8008C530u},        // the 36-halfword block
      {0x802C3150u, 2, 0x8008C540u},         // its two companion halfwords
  };
  for (const block& k : kTail)
    if (!gx::call2(kSendBlock, k.site, k.addr, k.halves)) return;
  fr.restore(g::S0, kBlocksFrame - 16);
  fr.restore(g::S1, kBlocksFrame - 12);
  g::charge(4);
  fr.pop();
  g::ret();
}

// a0 = x, a1 = y of a screen point: v0 = its K7B3 word address.
// The split of the 28 words is an estimate (only the range is given): X 1,
// the line pair's row 5, the address's terms 7, the parity's test 3, the
// parity bit's lui and add 2, the result 2 and the return 2. The 6 words the
// steps leave of the range are shared out over them by their words (the
// return takes none), so that an even line charges only the steps it runs.
constexpr gx::step kPointSteps[] = {
    {.name = "x", .words = 1},           {.name = "row", .words = 5},    {.name = "terms", .words = 7},
    {.name = "parity_test", .words = 3}, {.name = "parity", .words = 2}, {.name = "result", .words = 2},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kPoint = gx::lay_out({.first = 0x8008C560u, .last = 0x8008C5CCu}, kPointSteps);

GUEST_ROUTINE(8008C560, 8008C5CC) {
  constexpr gx::laid<kPoint> lay;
  const s32 x = g::rs(g::A0), y = g::rs(g::A1);
  const u32 X = u32(x) + 512;
  lay.run("x");
  const u32 r = u32(s32(X) >> 7) + (u32((y >> 1) + 128) << 3);
  lay.run("row");
  u32 a = (r << 8) + ((X & 1) << 19) + ((X << 1) & 0xFC);
  lay.run("terms");
  lay.run("parity_test");
  if (y & 1) {
    a += 0x100000;
    lay.run("parity");
  } else {
    lay.skip("parity");
  }
  g::r(g::V0, a);
  lay.run("result");
  g::ret();
}
