// The large two-digit seconds display of the set-up screens (a count of
// frames rounded to whole seconds, digits 3 x 4 tiles on rows 25-28,
// columns 30-35) and its blanking.
#include "guest/mode_choice/mode_choice.h"

using namespace mode_choice;

// a0 = count in frames (negative: 0), shown as seconds 00-99.
GUEST_ROUTINE(8001EFA8, 8001F080) {
  gx::frame fr(32, 24);
  s32 n = g::rs(g::A0);
  // 55 words; each limit is a word of its own, run only when it applies.
  // The split between the steps is an estimate (no addresses inside the
  // range), and the calls stand where it lays them.
  g::charge(3);
  if (n < 0) {
    n = 0;
    g::charge(1);
  } else {
    gx::skips(1);  // the limit to 0
  }
  // (n + 30) / 60, a divide; the sum wraps like addu.
  s32 s = s32(u32(n) + 30u) / 60;
  gx::host_divides(1);
  g::charge(12 + 35);
  if (s >= 100) {
    s = 99;
    g::charge(1);
  } else {
    gx::skips(1);  // the limit to 99
  }
  // Tens and ones: quotient and remainder of one divide by 10.
  const s32 tens = s / 10;
  const s32 ones = s % 10;
  gx::host_divides(1);
  g::charge(16 + 35);
  if (!gx::call5(kTileBlock, 0x8001F040u, 30, 25, u32(s32(kDigitEntries) + 12 * tens), 3, 4)) return;
  g::charge(4);
  if (!gx::call5(kTileBlock, 0x8001F06Cu, 33, 25, u32(s32(kDigitEntries) + 12 * ones), 3, 4)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// Tile 32 over columns 30-35 of rows 25-28.
GUEST_ROUTINE(8001F084, 8001F0B4) {
  gx::frame fr(24, 20);
  // The frame's words that no charge held (the count is the range's).
  g::charge(2);
  if (!gx::call5(kFillTile, 0x8001F0A0u, 30, 25, kBlankTile, 6, 4)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}
