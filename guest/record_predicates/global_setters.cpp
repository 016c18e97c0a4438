// Setters of guest globals called from the game's callback tables: bit 2 of
// the two per-side flag bytes, the switch words of later game states and of
// the player-hit handling, and the cap of a count that starts a fade.
#include "guest/record_predicates/record_predicates.h"
#include "guest/program_addresses.h"

using namespace record_predicates;

namespace {

using prog::kSideFlags1;
using prog::kSideFlags2;

// Read-modify-write of a side byte; answers the new byte.
void side_bit(u32 addr, bool set) {
  const u32 b = set ? (g::rd8(addr) | 0x04) : (g::rd8(addr) & 0xFB);
  g::wr8(addr, u8(b));
  g::r(g::V0, b);
  g::charge(4);
  g::ret();
}

void one(int n) {
  g::r(g::V0, 1);
  g::charge(n);
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800C9A00, 800C9A14) { side_bit(kSideFlags1, true); }
GUEST_ROUTINE(800C9A18, 800C9A2C) { side_bit(kSideFlags2, true); }
GUEST_ROUTINE(800C9A98, 800C9AAC) { side_bit(kSideFlags1, false); }
GUEST_ROUTINE(800C9AB0, 800C9AC4) { side_bit(kSideFlags2, false); }

GUEST_ROUTINE(800C9B30, 800C9B44) {
  g::wr32(kShotRequest, 1);
  g::wr32(kShotX, g::r(g::A1));
  g::wr32(kShotY, g::r(g::A2));
  one(4);
}

GUEST_ROUTINE(800C9B48, 800C9B54) {
  g::wr32(kStandInput, 1);
  one(2);
}

GUEST_ROUTINE(800C9B58, 800C9B60) {
  g::wr32(kStandInput, 0);
  one(1);
}

GUEST_ROUTINE(800C9B64, 800C9B74) {
  g::wr32(kPlayAFreeze, 1);
  g::wr32(kPlayBFreeze, 1);
  one(3);
}

GUEST_ROUTINE(800C9B78, 800C9B84) {
  g::wr32(kPlayAFreeze, 0);
  g::wr32(kPlayBFreeze, 0);
  one(2);
}

// Caps the count at 30; capping starts a 29-frame fade up.
GUEST_ROUTINE(800C9B88, 800C9BBC) {
  gx::frame fr(24, 16);
  g::charge(5);
  if (s32(g::rd32(kPlayBTimer)) >= 31) {
    g::wr32(kPlayBTimer, 30);
    if (!gx::call_args(prog::kFadeUp, 0x800C9BA8u, 2, 0x02000000u, 29)) return;
  }
  g::r(g::V0, 0);
  g::charge(3);
  fr.pop();
  g::ret();
}
