// The view-cone test: a world point inside a distance band around this
// cabinet's player and inside a cone around the player's facing direction
// raises the player's event 12 (a hit on the player, with its screen flash).
#include "guest/view_cone_event/view_cone_event.h"

using namespace view_cone_event;

namespace {
s32 sine(u32 a) { return g::rds16(prog::kSineTable + 2 * (a & 0xFFFFu)); }
}  // namespace

// a0 = &point (three s32); v0 = 2 when the event was raised, else 0.
GUEST_ROUTINE(800DF0D0, 800DF33C) {
  using g::fs;
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  const u32 point = g::r(g::A0);
  const u32 pl = player_record::local_record();
  g::r(g::S0, pl);
  const u32 status = g::rd32(pl + PR_FLAGS);
  g::charge(12);
  u32 result = 0;
  if ((status & kHitsHeldBit) == 0 && (status & kOpenToShotsBit) != 0) {
    g::pc(0x800DF120u);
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
    g::charge(24);
    bool inside = !g::lt(g::rdf(kFarthest), dist) && !g::lt(dist, g::rdf(kNearest));
    g::charge(8);
    if (inside) {
      g::pc(0x800DF1E0u);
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
      g::charge(48);
      inside = !g::le(len, zero);
      if (inside) {
        g::pc(0x800DF2A0u);
        const fs px = dx * ux;
        const fs py = dy * uy;
        fs dot = px + py;
        const fs pz = dz * uz;
        dot = dot + pz;
        const fs denom = len * dist;
        const fs c = dot / denom;
        inside = !g::lt(c, g::rdf(kMinCosine));
        g::charge(14);
      }
    }
    if (inside) {
      g::pc(0x800DF300u);
      if (!gx::call2(prog::kPlayerHitEvent, 0x800DF300u, pl, kConeEventCode)) return;
      result = 2;
    }
  }
  g::pc(0x800DF320u);
  g::r(g::V0, result);
  fr.restore(g::S0, 16);
  g::charge(5);
  fr.pop();
  g::ret();
}
