// The start of the play-mode choice screen (its panels, its flag and step,
// then its first frame) and its shot test: the lower area always counts,
// the upper area only while the two cabinets are linked.
#include "guest/mode_choice/mode_choice.h"

using namespace mode_choice;

// v0 = 1 for a shot in the lower area, 2 in the upper area while linked
// (bounded on the own side's edge only), 0 otherwise. Writes nothing.
// The split between the steps is an estimate: the frame's two words, the
// lower area's return (its result and ra, 2), the side's edge (3); the call
// stands where those words lay it.
GUEST_ROUTINE(8001EBA4, 8001EC70) {
  gx::frame fr(24, 16);
  const u32 x = g::rd16(kShotX);
  const u32 y = g::rd16(kShotY);
  g::charge(2 + 10);
  // The words after the lower area's return: the link code (2 + 3), the
  // stamps (5), the sides (6), the edge (7 + 3), the height (4), the result
  // (1), the end and its return (3 + 2).
  constexpr int kUpper = 5 + 6 + 7 + 3 + 4 + 1, kRest = 2 + 3 + kUpper + 3 + 2;
  if (x - 20 < 599 && y - 284 < 93) {
    g::r(g::V0, 1);
    g::charge(2);
    gx::skips(kRest);  // the upper area
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(2 + 2);  // the lower area's return
  if (!g::call(kAgreement, 0x8001EBE4u)) return;
  u32 result = 0;
  g::charge(3);
  if (g::r(g::V0) != 1) {
    g::charge(5);
    if (g::rd32(kOwnStamp) == g::rd32(kPeerStamp)) {
      g::charge(6);
      if (g::rd32(kPeerSide) + g::rd32(kSide) == 1) {
        const s32 xs = g::rds16(kShotX);
        const bool side1 = g::rd32(kSide) != 0;
        g::charge(7 + 3);
        const bool inside = side1 ? xs < 619 : xs >= 20;
        if (inside) {
          g::charge(4);
          if (g::rd16(kShotY) - 99u < 156u) {
            result = 2;
            g::charge(1);
          } else {
            gx::skips(1);  // the result 2
          }
        } else {
          gx::skips(4 + 1);  // the height's test and the result
        }
      } else {
        gx::skips(7 + 3 + 4 + 1);  // the edge, the height and the result
      }
    } else {
      gx::skips(6 + 7 + 3 + 4 + 1);  // the sides, the edge, the height and the result
    }
  } else {
    gx::skips(kUpper);  // the upper area's tests
  }
  g::r(g::V0, result);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Screen start: page cleared, the two fixed panels (the second on the own
// side), the synchronisation flag cleared, step 1, and the first frame. Its
// calls stand where the words charged between them lay them.
GUEST_ROUTINE(8001F31C, 8001F380) {
  gx::frame fr(24, 16);
  g::charge(1);
  if (!g::call(kClearPage, 0x8001F320u)) return;
  if (!call3(kPanelDraw, 0x8001F334u, 7, 25, 12)) return;
  const u32 col = g::rd32(kSide) != 0 ? 18u : 3u;
  g::charge(4);
  if (!call3(kPanelDraw, 0x8001F358u, col, 21, 14)) return;
  g::wr32(kSyncFlag, 0);
  g::wr32(kStepWord, 1);
  g::charge(4);
  if (!g::call(kChoiceFrame, 0x8001F370u)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}
