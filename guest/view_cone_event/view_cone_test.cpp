// The view-cone test: a world point inside a distance band around this
// cabinet's player and inside a cone around the player's facing direction
// raises the player's event 12 (a hit on the player, with its screen flash).
#include "guest/view_cone_event/view_cone_event.h"

using namespace view_cone_event;

namespace {
s32 sine(u32 a) { return g::rds16(prog::kSineTable + 2 * (a & 0xFFFFu)); }
}  // namespace

// a0 = &point (three s32); v0 = 2 when the event was raised, else 0.
// The split of the 156 words is an estimate: the frame and the record 6, the
// held bit's test 3 and the open bit's 3, the distance 24 (the square root
// or, below zero, the zero 1 of them), the far bound's test 4 and the near
// one's 4, the facing and its length 48 (the square root or the zero 1, the
// length's test 3 of them; the two products' cycles beyond their words
// charged apart), the cosine and its test 14, the event's call 4 and its
// result 1, the other exits' result 1, the reloads 5 and the return 2; the
// 37 words the steps so split leave over are charged with the frame. A test
// that fails leaves out the steps after it up to the event's result. The
// places are plausible ones, laid out by that split.
GUEST_ROUTINE(800DF0D0, 800DF33C) {
  using g::fs;
  constexpr int kEvent = 4 + 1, kCosine = 14 + kEvent, kFacing = 48 + kCosine;
  constexpr int kNear = 4 + kFacing, kDistance = 24 + 4 + kNear;
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  const u32 point = g::r(g::A0);
  const u32 pl = player_record::local_record();
  g::r(g::S0, pl);
  const u32 status = g::rd32(pl + PR_FLAGS);
  g::charge(6 + 37 + 3);
  u32 result = 0;
  bool open = (status & kHitsHeldBit) == 0;
  if (!open) {
    gx::skips(3 + kDistance);  // the open bit's test and the rest
  } else {
    g::charge(3);
    open = (status & kOpenToShotsBit) != 0;
    if (!open) gx::skips(kDistance);  // the rest
  }
  if (open) {
    g::pc(0x800DF194u);
    const fs zero = fs::cvt(0);
    const fs dx = fs::cvt(s32(g::rd32(point) - g::rd32(pl + PR_POS)));
    const fs dy = fs::cvt(s32(g::rd32(point + 4) - g::rd32(pl + PR_POS + 4)));
    const fs dz = fs::cvt(s32(g::rd32(point + 8) - g::rd32(pl + PR_POS + 8)));
    const fs xx = dx * dx;
    const fs yy = dy * dy;
    fs s = xx + yy;
    const fs zz = dz * dz;
    s = s + zz;
    const fs dist = g::lt(s, zero) ? zero : fs::sqrt(s);
    g::charge(24 - 1);
    gx::skips(1);  // the other side of the root's guard
    bool inside = !g::lt(g::rdf(kFarthest), dist);
    g::charge(4);
    if (!inside) {
      gx::skips(kNear);  // the near bound and the rest
    } else {
      g::charge(4);
      inside = !g::lt(dist, g::rdf(kNearest));
      if (!inside) gx::skips(kFacing);  // the rest
    }
    if (inside) {
      g::pc(0x800DF214u);
      const s32 a = g::rds16(pl + PR_ANGLES);
      const s32 b = g::rds16(pl + PR_ANGLES + 2);
      const s32 sin_a = sine(u32(a));
      const s32 cos_a = sine(u32(a) + 0x4000u);
      const s32 sin_b = sine(u32(b));
      const s32 cos_b = sine(u32(b) + 0x4000u);
      const fs ux = fs::cvt(-(s32(u32(sin_b) * u32(cos_a)) >> 14));
      const fs uy = fs::cvt(sin_a);
      const fs uz = fs::cvt(-(s32(u32(cos_b) * u32(cos_a)) >> 14));
      gx::host_multiplies(2);
      g::charge(3 * 2);
      const fs ux2 = ux * ux;
      const fs uy2 = uy * uy;
      fs t = ux2 + uy2;
      const fs uz2 = uz * uz;
      t = t + uz2;
      const fs len = g::lt(t, zero) ? zero : fs::sqrt(t);
      g::charge(48 - 1);
      gx::skips(1);  // the other side of the root's guard
      inside = !g::le(len, zero);
      if (!inside) {
        gx::skips(kCosine);  // the cosine and the event
      } else {
        g::pc(0x800DF2D4u);
        const fs px = dx * ux;
        const fs py = dy * uy;
        fs dot = px + py;
        const fs pz = dz * uz;
        dot = dot + pz;
        const fs denom = len * dist;
        const fs c = dot / denom;
        inside = !g::lt(c, g::rdf(kMinCosine));
        g::charge(14);
        if (!inside) gx::skips(kEvent);  // the event
      }
    }
    if (inside) {
      if (!gx::call2(prog::kPlayerHitEvent, 0x800DF314u, pl, kConeEventCode)) return;
      result = 2;
    }
  }
  g::pc(0x800DF31Cu);
  g::r(g::V0, result);
  if (result == 2) {
    g::charge(1);
    gx::skips(1);  // the other exits' result
  } else {
    g::charge(1);
  }
  fr.restore(g::S0, 16);
  g::charge(5);
  fr.pop();
  g::ret();
}
