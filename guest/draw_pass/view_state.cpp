// Saving and restoring the view state of the view routine, so that a later
// screen can take up the view where an earlier one left it.
#include "guest/draw_pass/draw_pass.h"

using namespace draw_pass;

// (saved state): copied only when the last draw pass ran the view routine.
GUEST_ROUTINE(800950A8, 800950D4) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(24, 16);
  g::charge(4);
  if (g::rds16(kViewMarker) == 2) {
    if (!g::call(kSaveBlock, 0x800950BCu)) return;  // fills the record, marker 2
  } else {
    g::wr16(rec, 0);
    g::charge(1);
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// (saved state): restored when it holds one; the marker stays.
GUEST_ROUTINE(800950D8, 8009510C) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(24, 16);
  g::charge(6);  // the frame, the marker's load and test up to the call
  if (g::rds16(rec) == 2) {
    if (!g::call(kRestoreBlock, 0x800950F0u)) return;  // copies the values back
  } else {
    gx::skips(2);  // the call's pair
  }
  g::charge(4);
  fr.pop();
  g::ret();
}
