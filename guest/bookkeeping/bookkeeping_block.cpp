// The bookkeeping block in backup RAM: its load at power-on (re-initialised
// when its marker is wrong), the saves of all four backup blocks or of the
// first, the re-initialisation, and the running frame count that saves the
// first block on alternate stretches of 4096 frames.
#include "guest/bookkeeping/bookkeeping.h"
#include "guest/program_addresses.h"

using namespace bookkeeping;

namespace {

using prog::kBlockRead;  // (block, destination, bytes, defaults)
constexpr u32 kSize = 644;
constexpr u32 kPart = 200;  // bytes of the block per backup block
constexpr u16 kMarker = 2000;
using prog::kReinit;

void clear_block(u32 at) {
  for (u32 i = 0; i < kSize; ++i) {
    g::pc(at);
    g::wr8(kBlock + i, 0);
    gx::counted_pass(i, kSize, 4);
  }
}

}  // namespace

bool bookkeeping::save_all(u32 site) {
  u32 left = kSize;
  for (u32 n = kFirstBackupBlock;; ++n) {
    g::charge(4);
    if (!gx::call2(kBlockWrite, site, n, kBlock + kPart * (n - kFirstBackupBlock))) return false;
    g::pc(site + 8);
    // The walk's test and its branch back close every pass, the last one's
    // too.
    const bool again = left > kPart;
    if (again) left -= kPart;
    gx::pass_end(again, 4, 12);
    if (!again) break;
  }
  return true;
}

namespace {

void save_all_routine(u32 base) {
  gx::frame fr(32, 24);
  g::charge(15);  // the frame, its keeps and the walk's start (the split between the steps is an estimate)
  if (!save_all(base + 4 * (15 + 4 + 2))) return;  // the first pass's call after its 4 words and moves
  g::charge(5);
  fr.pop();
  g::ret();
}

}  // namespace

// Load at power-on.
// The split of the 53 words is an estimate (only the range is given): the
// frame 5 (sp, ra and the three kept registers the walk uses), the clear's
// start 3 and its pass 4, the walk's start 4, its pass 15 (the bytes' choice
// and the moves 8, the read's pair, the step and the test 5), the marker's
// test 3, the re-initialisation's pair, the close 3 and the return's pair.
// Every path runs each step but the re-initialisation; the 12 words the
// steps leave of the range are shared out over the steps outside the loops
// by their words. The passes and the calls stand where that layout puts
// them.
constexpr gx::step kLoadSteps[] = {
    {.name = "frame", .fixed = 5},      {.name = "clear_start", .words = 3}, {.name = "clear_pass", .fixed = 4},
    {.name = "walk_start", .words = 4}, {.name = "read", .fixed = 8},        {.name = "read_call", .fixed = 2},
    {.name = "read_end", .fixed = 5},   {.name = "marker_test", .words = 3}, {.name = "reinit_call", .fixed = 2},
    {.name = "close", .words = 3},      {.name = "return", .fixed = 2},
};
constexpr gx::layout kLoad = gx::lay_out({.first = 0x80012420u, .last = 0x800124F0u}, kLoadSteps);

GUEST_ROUTINE(80012420, 800124F0) {
  constexpr gx::laid<kLoad> lay;
  gx::frame fr(32, 24);
  lay.run("frame");
  lay.run("clear_start");
  clear_block(lay.at("clear_pass"));
  lay.run("walk_start");
  u32 left = kSize;
  u32 dest = kBlock;
  for (u32 n = kFirstBackupBlock;; ++n) {
    lay.lead("read", 4);  // the bytes' choice; the call charges its moves
    const u32 bytes = left <= kPart ? left : kPart;
    if (!gx::call4(kBlockRead, lay.at("read_call"), n, dest, bytes, 0)) return;
    const bool again = left > kPart;
    if (again) {
      dest += kPart;
      left -= kPart;
    }
    gx::pass_end(again, lay.with("read_end"), lay.steps("read", "read_end"));
    if (!again) break;
  }
  lay.run("marker_test");
  if (g::rd16(word(0)) != kMarker) {
    if (!g::call(kReinit, lay.at("reinit_call"))) return;
  } else {
    lay.skip("reinit_call");
  }
  lay.run("close");
  fr.pop();
  g::ret();
}

// Save all four backup blocks (reached through a code address in data).
GUEST_ROUTINE(800124F4, 80012578) { save_all_routine(0x800124F4u); }

// Save the first backup block.
GUEST_ROUTINE(8001257C, 800125A0) {
  gx::frame fr(24, 16);
  g::charge(1);  // the block address's second word
  if (!gx::call2(kBlockWrite, 0x80012588u, kFirstBackupBlock, kBlock)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Save all four backup blocks.
GUEST_ROUTINE(800125A4, 80012628) { save_all_routine(0x800125A4u); }

// Re-initialise: zeros, the marker, and all four blocks saved.
GUEST_ROUTINE(800129F8, 80012AA8) {
  gx::frame fr(32, 24);
  // The split between the steps is an estimate: the frame, its keeps and
  // the clear's start, then the marker and the walk's start; the passes and
  // calls stand where those words lay them.
  g::charge(10);
  clear_block(0x80012A20u);
  g::pc(0x80012A30u);
  g::wr16(word(0), kMarker);
  g::charge(12);
  if (!save_all(0x80012A78u)) return;
  g::charge(5);
  fr.pop();
  g::ret();
}

// One frame more; block 3 saved while bit 12 of the count is clear.
GUEST_ROUTINE(80012AAC, 80012AEC) {
  gx::frame fr(24, 16);
  const u32 n = g::rd32(word(0x14)) + 1u;
  g::wr32(word(0x14), n);
  g::charge(7);  // the frame, the count and its test (the split is an estimate)
  if ((n & 0x1000u) == 0) {
    g::charge(1);  // the block address's second word
    if (!gx::call2(kBlockWrite, 0x80012AD4u, kFirstBackupBlock, kBlock)) return;
  } else {
    gx::skips(5);  // the save's call with its moves
  }
  g::charge(3);
  fr.pop();
  g::ret();
}
