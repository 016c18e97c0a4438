// The placement table handed out one entry at a time (position words and the
// turn angle as the middle of three rotation halfwords), and the sway and
// hop step that gives each placed figure its side-to-side and up-down motion.
#include "guest/placement_layout/placement_layout.h"

namespace placement_layout {

// The split of the words between the steps is an estimate: three of the
// mode's test, four of the threshold's, three of the early stores with their
// return; 23 of the sway's truncation, division and scaling besides its
// sides (three of 10 - r with its jump, one of r - 30); sixteen of the hop's
// besides its sides (four of 55 m with its jump, one of 0); the return.
// An inline copy has no return of its own: its early stores jump past the
// rest, and the words its range holds beyond the routine's 58 (fewer, where
// negative; the value's own arithmetic among them) go with the sway's.
void sway_hop(g::fs value, u32 threshold, u32 hop_at, u32 sway_at, int inline_words) {
  const bool copy = inline_words != 0;
  const int more = copy ? inline_words - 58 : 0;
  constexpr int kEarly = 3, kNear = 3, kFar = 1, kLow = 4, kHigh = 1, kHop = 16 + kLow + kHigh;
  const int kSway = 23 + more + kNear + kFar;
  g::charge(3);
  if (g::rds16(kLayoutMode) == 0) {
    g::charge(4);
    if (g::lt(value, g::rdf(threshold))) {
      g::wr32(sway_at, 0);
      g::wr32(hop_at, 0);
      g::charge(copy ? kEarly : kEarly - 2);
      gx::skips(kSway + kHop + (copy ? 0 : 2));  // the sway, the hop and the last return
      return;
    }
    gx::skips(kEarly);  // the early stores and their return
  } else {
    gx::skips(4 + kEarly);  // the threshold's test and the early stores
  }
  // The divisions by 40 and 13 are divides, their cycles charged with their
  // steps.
  gx::host_divides(2);
  s32 n = g::fs::trunc(value);
  const s32 r = n - 40 * (n / 40);
  const s32 d = r < 20 ? 10 - r : r - 30;
  if (r < 20) {
    g::charge(kNear);
    gx::skips(kFar);  // r - 30
  } else {
    g::charge(kFar);
    gx::skips(kNear);  // 10 - r and its jump
  }
  const s32 sway = (5 * d) / 2;
  g::wr32(sway_at, u32(sway));
  g::charge(23 + more + 35);
  n = g::fs::trunc(value);
  const s32 m = n - 13 * (n / 13);
  const s32 hop = m < 7 ? 55 * m : 0;
  if (m < 7) {
    g::charge(kLow);
    gx::skips(kHigh);  // the zero
  } else {
    g::charge(kHigh);
    gx::skips(kLow);  // 55 m and its jump
  }
  g::wr32(hop_at, u32(hop));
  g::charge(16 + 35);
}

}  // namespace placement_layout

using namespace placement_layout;

// Entry a0 of the placement table: x, y, z into the words at a1, the turn
// angle's low half between two zero halfwords at a2. The return's delay slot
// (the last store) is an entry that runs on into the sway and hop step.
GUEST_ROUTINE(800985C0, 800985F8, 0x800985F8u) {
  if (pc == 0x800985F8u) {
    g::wr16(g::r(g::A2) + 4u, 0);
    g::charge(1);
    g::fall_into(kSwayHop);
    return;
  }
  const u32 e = kPlacements + (g::r(g::A0) << 4);
  const u32 pos = g::r(g::A1), rot = g::r(g::A2);
  g::pc(0x800985C8u);
  g::wr32(pos, g::rd32(e));
  g::wr32(pos + 4u, g::rd32(e + 4u));
  g::wr32(pos + 8u, g::rd32(e + 8u));
  g::wr16(rot, 0);
  g::wr16(rot + 2u, u16(g::rd32(e + 12u)));
  g::pc(0x800985F8u);
  g::wr16(rot + 4u, 0);  // in the return's delay slot
  gx::exit_stretch(0x800985C0u, 0x800985F8u);
  g::ret();
}

// The step on its own: f12 = value, a1 = hop word, a2 = sway word; the
// threshold is the program's own. The return's delay slot is an entry that
// runs on into the placement layout.
GUEST_ROUTINE(800985FC, 800986E8, 0x800986E8u) {
  if (gx::run_on(pc, 0x800986E8u, kLayout)) return;
  g::pc(0x800985FCu);
  sway_hop(g::f(12), kSwayHopThreshold, g::r(g::A1), g::r(g::A2), 0);
  g::pc(0x800986E4u);
  g::ret();
}
