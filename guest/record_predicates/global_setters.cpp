// Setters of guest globals called from the game's callback tables: bit 2 of
// the two per-side flag bytes, the switch words of later game states and of
// the player-hit handling, and the cap of a count that starts a fade.
#include "guest/record_predicates/record_predicates.h"
#include "guest/program_addresses.h"
#include "guest/required_field.h"

using namespace record_predicates;

namespace {

using prog::kSideFlags1;
using prog::kSideFlags2;

// A setter or clearer of bit 2 of a side byte, running straight through
// its words `first` to `last` (its return's delay slot).
struct side_setter {
  gx::required<u32> addr;
  gx::required<bool> set;
  gx::required<u32> first, last;
};

// Read-modify-write of the side byte; answers the new byte.
void side_bit(const side_setter& s) {
  const u32 b = s.set ? (g::rd8(s.addr) | 0x04) : (g::rd8(s.addr) & 0xFB);
  g::wr8(s.addr, u8(b));
  g::r(g::V0, b);
  gx::exit_stretch(s.first, s.last);
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800C9A00, 800C9A14) {
  side_bit({.addr = kSideFlags1, .set = true, .first = 0x800C9A00u, .last = 0x800C9A14u});
}
GUEST_ROUTINE(800C9A18, 800C9A2C) {
  side_bit({.addr = kSideFlags2, .set = true, .first = 0x800C9A18u, .last = 0x800C9A2Cu});
}
GUEST_ROUTINE(800C9A98, 800C9AAC) {
  side_bit({.addr = kSideFlags1, .set = false, .first = 0x800C9A98u, .last = 0x800C9AACu});
}
GUEST_ROUTINE(800C9AB0, 800C9AC4) {
  side_bit({.addr = kSideFlags2, .set = false, .first = 0x800C9AB0u, .last = 0x800C9AC4u});
}

GUEST_ROUTINE(800C9B30, 800C9B44) {
  g::wr32(kShotRequest, 1);
  g::wr32(kShotX, g::r(g::A1));
  g::wr32(kShotY, g::r(g::A2));
  answer_straight(true, {.first = 0x800C9B30u, .last = 0x800C9B44u});
}

GUEST_ROUTINE(800C9B48, 800C9B54) {
  g::wr32(kStandInput, 1);
  answer_straight(true, {.first = 0x800C9B48u, .last = 0x800C9B54u});
}

GUEST_ROUTINE(800C9B58, 800C9B60) {
  g::wr32(kStandInput, 0);
  answer_straight(true, {.first = 0x800C9B58u, .last = 0x800C9B60u});
}

GUEST_ROUTINE(800C9B64, 800C9B74) {
  g::wr32(kPlayAFreeze, 1);
  g::wr32(kPlayBFreeze, 1);
  answer_straight(true, {.first = 0x800C9B64u, .last = 0x800C9B74u});
}

GUEST_ROUTINE(800C9B78, 800C9B84) {
  g::wr32(kPlayAFreeze, 0);
  g::wr32(kPlayBFreeze, 0);
  answer_straight(true, {.first = 0x800C9B78u, .last = 0x800C9B84u});
}

// Caps the count at 30; capping starts a 29-frame fade up.
GUEST_ROUTINE(800C9B88, 800C9BBC) {
  gx::frame fr(24, 16);
  g::charge(6);
  if (s32(g::rd32(kPlayBTimer)) >= 31) {
    g::wr32(kPlayBTimer, 30);
    if (!gx::call_args(prog::kFadeUp, 0x800C9BA8u, 2, 0x02000000u, 29)) return;
  } else {
    gx::skips(4);  // the fade's call
  }
  g::r(g::V0, 0);
  g::charge(2);
  fr.pop();
  g::ret();
}
