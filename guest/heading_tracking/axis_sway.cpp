// The sway of a placed object about its x- and z-axes: the turn of a
// reference axis since the previous call, seen from the object's heading,
// pushes two rates; a spring-damper pulls both angles back toward 0.
#include "guest/heading_tracking/heading_tracking.h"

using namespace heading_tracking;

namespace {

// One spring-damper pair: rate at `rate`, angle halfword at `angle`.
void settle(u32 rate, u32 angle) {
  fs r = g::rdf(rate);
  const fs a = fs::cvt(g::rds16(angle));
  const fs spring = a * g::rdf(kSwaySpring);
  const fs damp = r * g::rdf(kSwayDamp);
  const fs pull = spring + damp;
  r = r - pull;
  g::wrf(rate, r);
  g::wr16(angle, u16(fs::trunc(a + r)));
  g::charge(18);
}

}  // namespace

// a0 = the record, a1 = the reference axis (three s16) or 0. A leaf with a
// 56-byte frame of locals. The split of the 141 words is an estimate (only
// the range is given): the frame's sp move 1, the axis's test 3, the cleared
// axis 4 and the jump past the push 2, the push 80, the two spring-dampers
// 18 each, the last word 1 and the return with the frame's release 2. The
// 12 words the steps leave of the range are shared out over them by their
// words, so that a cleared axis charges only the shares of the steps it
// runs.
constexpr gx::step kSwaySteps[] = {
    {.name = "frame", .fixed = 1},  // the sp move
    {.name = "axis_test", .words = 3}, {.name = "cleared", .words = 4},   {.name = "cleared_jump", .words = 2},
    {.name = "push", .words = 80},     {.name = "settle_x", .words = 18}, {.name = "settle_z", .words = 18},
    {.name = "last", .words = 1},      {.name = "return", .fixed = 2},  // with the frame's release
};
constexpr gx::layout kSway = gx::lay_out({.first = 0x800FE8DCu, .last = 0x800FEB0Cu}, kSwaySteps);

GUEST_ROUTINE(800FE8DC, 800FEB0C) {
  constexpr gx::laid<kSway> lay;
  const u32 rec = g::r(g::A0);
  const u32 axis = g::r(g::A1);
  g::frame fr(56);
  lay.run("frame");
  lay.run("axis_test");
  if (axis == 0) {
    lay.skip("push");  // the push
    for (u32 j = 0; j < 3; ++j) g::wr16(rec + PLACED_LAST_AXIS + 2 * j, 0);
    lay.run("cleared");
    lay.run("cleared_jump");
  } else {
    lay.skip("cleared", "cleared_jump");  // the cleared axis and its jump
    g::pc(lay.at("push"));
    const fs s = g::rdf(kSwayScale);
    const fs ux = fs::cvt(g::rds16(rec + PLACED_LAST_AXIS)) * s;
    const fs uy = fs::cvt(g::rds16(rec + PLACED_LAST_AXIS + 2)) * s;
    const fs uz = fs::cvt(g::rds16(rec + PLACED_LAST_AXIS + 4)) * s;
    const fs vx = fs::cvt(g::rds16(axis)) * s;
    const fs vy = fs::cvt(g::rds16(axis + 2)) * s;
    const fs vz = fs::cvt(g::rds16(axis + 4)) * s;
    const fs p0 = uy * vz;
    const fs cx = p0 - uz * vy;
    const fs p1 = ux * vy;
    const fs cz = p1 - uy * vx;
    const u32 psi = g::rd16(rec + OBJ_LOCAL_ANGLE_Y);
    const fs cos_psi = fs::cvt(g::rds16(prog::kSineTable + 2u * ((psi + 0x4000u) & 0xFFFFu))) * s;
    const fs sin_psi = fs::cvt(g::rds16(prog::kSineTable + 2u * (psi & 0xFFFFu))) * s;
    const fs x0 = cx * cos_psi;
    const fs x1 = x0 + cz * sin_psi;
    const fs xpush = x1 * g::rdf(kSwayGainX);
    g::wrf(rec + PLACED_X_RATE, g::rdf(rec + PLACED_X_RATE) + xpush);
    const fs z0 = -cx * sin_psi;
    const fs z1 = z0 + cz * cos_psi;
    const fs zpush = z1 * g::rdf(kSwayGainZ);
    g::wrf(rec + PLACED_Z_RATE, g::rdf(rec + PLACED_Z_RATE) + zpush);
    for (u32 j = 0; j < 3; ++j) g::wr16(rec + PLACED_LAST_AXIS + 2 * j, g::rd16(axis + 2 * j));
    lay.run("push");
  }
  g::pc(lay.at("settle_x"));  // the spring-dampers
  lay.lead("settle_x");
  settle(rec + PLACED_X_RATE, rec + OBJ_LOCAL_ANGLES);
  lay.lead("settle_z");
  settle(rec + PLACED_Z_RATE, rec + OBJ_LOCAL_ANGLE_Z);
  fr.pop();
  lay.run("last");
  g::ret();
}
