// The view ray of a screen point: it starts at the view origin, and its
// direction is the point taken from the screen centre at the screen plane's
// depth, turned by the view matrix and scaled. Shots are traced along it.
#include "guest/gun_aim/gun_aim.h"

using namespace gun_aim;
using g::fr;
using g::fs;

namespace {

// The frame keeps the three floats of the screen point: vx, vy and d.
constexpr u32 kFrame = 40;
constexpr u32 kPointSlot = 24;

// View-matrix element (i, j) as a plain integer converted to single.
fr element(u32 i, u32 j) { return fs::cvt(g::rds16(kViewMatrix + 6u * i + 2u * j)); }

}  // namespace

// a0, a1 = screen x, y; a2 = origin out (three words); a3 = direction out
// (three floats).
GUEST_ROUTINE(800909A0, 80090B10) {
  g::frame fr(kFrame);
  const u32 sp = g::r(g::SP);
  const s32 x = g::rs(g::A0), y = g::rs(g::A1);
  const u32 origin = g::r(g::A2), dir = g::r(g::A3);

  for (u32 k = 0; k < 3; ++k) g::wr32(origin + 4u * k, g::rd32(kCameraOrigin + 4u * k));
  g::charge(8);

  const fs vx = fs::cvt(x - 320);
  const fs vy = fs::cvt(240 - y);
  const fs d = g::rdf(kScreenDepth);
  g::wrf(sp + kPointSlot + 0, vx);
  g::wrf(sp + kPointSlot + 4, vy);
  g::wrf(sp + kPointSlot + 8, d);
  g::charge(12);

  for (u32 j = 0; j < 3; ++j) {
    const fs px = g::rdf(sp + kPointSlot + 0), py = g::rdf(sp + kPointSlot + 4), pd = g::rdf(sp + kPointSlot + 8);
    const fs m0 = element(0, j);
    const fs m1 = element(1, j);
    const fs p0 = m0 * px;
    const fs p1 = m1 * py;
    const fs sum = p0 + p1;
    const fs m2 = element(2, j);
    const fs p2 = m2 * pd;
    const fs c = sum + p2;
    g::wrf(dir + 4u * j, c);
    g::f(0, c);
    g::charge(19);
  }

  const fs s = g::rdf(kRayScale);
  for (u32 j = 0; j < 3; ++j) {
    const fs v = g::rdf(dir + 4u * j) * s;
    g::wrf(dir + 4u * j, v);
    g::f(0, v);
    g::charge(4);
  }
  g::f(2, s);
  g::charge(2);
  fr.pop();
  g::ret();
}
