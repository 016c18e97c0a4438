// The automatic-fire window and the play counters: opening and closing the
// window, and clearing the hint timers and the empty-gun counter at the
// seams the game flow gives.
#include "guest/play_records/play_records.h"

using namespace play_records;

// Opens the automatic-fire window for 100 frames.
GUEST_ROUTINE(80012FE4, 80013000) {
  g::pc(0x80012FE4u);
  g::wr32(kAutoFireCount, u32(kAutoFireFrames));
  g::wr8(kGameFlags, u8(g::rd8(kGameFlags) | kAutoFireBit));
  gx::exit_stretch(0x80012FE4u, 0x80013000u);
  g::ret();
}

// Closes the automatic-fire window and stops the jump-ready countdown.
GUEST_ROUTINE(80013004, 80013024) {
  g::pc(0x80013004u);
  g::wr32(kAutoFireCount, 0);
  g::wr8(kGameFlags, u8(g::rd8(kGameFlags) & 0xF7u));
  g::wr32(kJumpCount, 0);
  gx::exit_stretch(0x80013004u, 0x80013024u);
  g::ret();
}

// Clears the empty-gun counter and the two hint timers (the hint latch stays).
GUEST_ROUTINE(80013028, 80013038) {
  g::pc(0x80013028u);
  g::wr32(kEmptyGun, 0);
  g::wr32(kHint7Timer, 0);
  g::wr32(kHint8Count, 0);
  gx::exit_stretch(0x80013028u, 0x80013038u);
  g::ret();
}

// Clears the hint latch, the counters and the panel flag.
GUEST_ROUTINE(8001303C, 80013054) {
  g::pc(0x8001303Cu);
  g::wr32(kHint8Latch, 0);
  g::wr32(kEmptyGun, 0);
  g::wr32(kHint7Timer, 0);
  g::wr32(kHint8Count, 0);
  g::wr32(kPanelOn, 0);
  gx::exit_stretch(0x8001303Cu, 0x80013054u);
  g::ret();
}
