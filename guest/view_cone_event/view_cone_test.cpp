// The view-cone test: a world point inside a distance band around this
// cabinet's player and inside a cone around the player's facing direction
// raises the player's event 12 (a hit on the player, with its screen flash).
#include "guest/view_cone_event/view_cone_event.h"

using namespace view_cone_event;

namespace {
s32 sine(u32 a) { return g::rds16(prog::kSineTable + 2 * (a & 0xFFFFu)); }
}  // namespace

// a0 = &point (three s32); v0 = 2 when the event was raised, else 0.
// The split of the 156 words is an estimate (only the range is given): the
// frame 3, the record 3, the held bit's test 3 and the open bit's 3, the
// distance 24 (the square root or, below zero, the zero 1 of them), the far
// bound's test 4 and the near one's 4, the facing and its length 48 (the
// square root or the zero 1, the length's test 3 of them; the two products'
// cycles beyond their words charged apart), the cosine and its test 14, the
// event's call 4 and its result 1, the other exits' result 1, the reloads 5
// and the return 2. The 37 words the steps leave of the range are shared out
// over them by their words, so that a test that fails charges only the
// shares of the steps it ran and leaves out the steps after it up to the
// event's result with theirs. The places stand where that layout puts the
// steps.
constexpr gx::step kConeSteps[] = {
    {.name = "frame", .fixed = 3},  // sp, ra, s0
    {.name = "record", .words = 3},       {.name = "held_test", .words = 3},      {.name = "open_test", .words = 3},
    {.name = "distance", .words = 23},    {.name = "distance_guard", .words = 1},  // the root's guard's other side
    {.name = "far_test", .words = 4},     {.name = "near_test", .words = 4},      {.name = "facing", .words = 47},
    {.name = "facing_guard", .words = 1},                                 // the root's guard's other side
    {.name = "cosine", .words = 14},      {.name = "event", .words = 2},  // its two argument moves
    {.name = "event_call", .fixed = 2},   {.name = "event_result", .words = 1},   {.name = "other_result", .words = 1},
    {.name = "reloads", .words = 5},      {.name = "return", .fixed = 2},
};
constexpr gx::layout kCone = gx::lay_out({.first = 0x800DF0D0u, .last = 0x800DF33Cu}, kConeSteps);

GUEST_ROUTINE(800DF0D0, 800DF33C) {
  using g::fs;
  constexpr gx::laid<kCone> lay;
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  lay.run("frame");
  const u32 point = g::r(g::A0);
  const u32 pl = player_record::local_record();
  g::r(g::S0, pl);
  const u32 status = g::rd32(pl + PR_FLAGS);
  lay.run("record");
  lay.run("held_test");
  u32 result = 0;
  bool open = (status & kHitsHeldBit) == 0;
  if (!open) {
    lay.skip("open_test", "event_result");  // the open bit's test and the rest
  } else {
    lay.run("open_test");
    open = (status & kOpenToShotsBit) != 0;
    if (!open) lay.skip("distance", "event_result");  // the rest
  }
  if (open) {
    g::pc(lay.at("distance"));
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
    lay.run("distance");
    lay.skip("distance_guard");
    bool inside = !g::lt(g::rdf(kFarthest), dist);
    lay.run("far_test");
    if (!inside) {
      lay.skip("near_test", "event_result");  // the near bound and the rest
    } else {
      lay.run("near_test");
      inside = !g::lt(dist, g::rdf(kNearest));
      if (!inside) lay.skip("facing", "event_result");  // the rest
    }
    if (inside) {
      g::pc(lay.at("facing"));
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
      lay.run("facing");
      lay.skip("facing_guard");
      inside = !g::le(len, zero);
      if (!inside) {
        lay.skip("cosine", "event_result");  // the cosine and the event
      } else {
        g::pc(lay.at("cosine"));
        const fs px = dx * ux;
        const fs py = dy * uy;
        fs dot = px + py;
        const fs pz = dz * uz;
        dot = dot + pz;
        const fs denom = len * dist;
        const fs c = dot / denom;
        inside = !g::lt(c, g::rdf(kMinCosine));
        lay.run("cosine");
        if (!inside) lay.skip("event", "event_result");  // the event
      }
    }
    if (inside) {
      lay.lead("event");
      if (!gx::call2(prog::kPlayerHitEvent, lay.at("event_call"), pl, kConeEventCode)) return;
      result = 2;
    }
  }
  g::r(g::V0, result);
  if (result == 2) {
    g::pc(lay.at("event_result"));
    lay.run("event_result");
    lay.skip("other_result");
  } else {
    g::pc(lay.at("other_result"));
    lay.run("other_result");
  }
  fr.restore(g::S0, 16);
  lay.run("reloads");
  fr.pop();
  g::ret();
}
