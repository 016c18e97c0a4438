// Display steps of the continue prompt outside the slides: the start of the
// slide-in, the chosen picture drawn whole with its highlight colour before
// the other one slides out, and the empty steps of the display tables.
#include "guest/continue_flow/continue_flow.h"

using namespace continue_flow;

namespace {
// The lower area blanked, one picture drawn, the two highlight colours set,
// the slide-out's counter at 17 and the next display step.
void chosen_picture(u32 base, s32 col, u32 entry, bool yes) {
  gx::frame fr(32, 24);
  if (!fill_tile(base + 0x20u, 1, 19, kBlank, 38, 3)) return;
  if (!block(base + 0x44u, col, kPictureRow, entry, kPictureW, kPictureH)) return;
  g::pc(base + 0x4Cu);
  const s32 k = g::rds32(kFrameCounter) % 3;
  g::charge(8);
  if (yes) {
    if (!colour(base + 0x74u, kYesColour, highlight_yes(k))) return;
    if (!colour(base + 0x84u, kNoColour, 0)) return;
  } else {
    if (!colour(base + 0x74u, kYesColour, 0)) return;
    if (!colour(base + 0x84u, kNoColour, highlight_no(k))) return;
  }
  g::pc(base + 0x8Cu);
  g::wr32(kAnimCounter, 17);
  g::wr32(kDisplayStep, g::rd32(kDisplayStep) + 1);
  g::charge(8);
  fr.pop();
  g::ret();
}
}  // namespace

// Empty display step.
GUEST_ROUTINE(80016E8C, 80016E90) {
  g::pc(0x80016E8Cu);
  g::charge(2);
  g::ret();
}

// Start of the slide-in: animation counter 0, next display step.
GUEST_ROUTINE(80016E94, 80016EA8) {
  g::pc(0x80016E94u);
  g::wr32(kAnimCounter, 0);
  g::wr32(kDisplayStep, g::rd32(kDisplayStep) + 1);
  g::charge(6);
  g::ret();
}

// After YES: the YES picture in its second form, YES colour on, NO black.
GUEST_ROUTINE(80016EAC, 80016F60) { chosen_picture(0x80016EACu, 2, kYesPictureOff, true); }

// After NO or a time-out: the NO picture in its second form, NO colour on,
// YES black.
GUEST_ROUTINE(80016F64, 80017018) { chosen_picture(0x80016F64u, 25, kNoPictureTaken, false); }

// Empty display step.
GUEST_ROUTINE(8001701C, 80017020) {
  g::pc(0x8001701Cu);
  g::charge(2);
  g::ret();
}
