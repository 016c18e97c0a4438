// A copy of a three-word point whose y is derived from its z: 0 for a z of
// 0 or less, a fixed top height above 0x40000, otherwise z scaled by a
// constant of the program's data.
#include "guest/gx.h"

namespace {
constexpr u32 kDepthScale = 0x802C18A8u;  // single: height per unit of z
constexpr s32 kDepthLimit = 0x40000;      // beyond it the height is kTopHeight
constexpr u32 kTopHeight = 0x00010900u;
}  // namespace

// a1 = source point, a2 = destination point.
GUEST_ROUTINE(800DC9F8, 800DCA58) {
  const u32 src = g::r(g::A1), dst = g::r(g::A2);
  g::wr32(dst, g::rd32(src));
  g::wr32(dst + 4, g::rd32(src + 4));
  const s32 z = g::rds32(src + 8);
  g::wr32(dst + 8, u32(z));
  g::r(g::V0, u32(z));
  g::charge(8);
  if (z <= 0) {
    g::wr32(dst + 4, 0);
    g::charge(3);
    g::ret();
    return;
  }
  g::r(g::V0, 0x00010000u);
  const s32 z2 = g::rds32(dst + 8);
  g::r(g::V1, u32(z2));
  g::charge(5);
  if (kDepthLimit < z2) {
    g::r(g::V0, kTopHeight);
    g::wr32(dst + 4, kTopHeight);
    g::charge(4);
    g::ret();
    return;
  }
  g::pc(0x800DCA3Cu);
  const g::fs p = g::fs::cvt(z2) * g::rdf(kDepthScale);
  g::f(0, p);
  const s32 y = g::fs::trunc(p);
  g::f(2, g::fs::of_bits(u32(y)));
  g::wr32(dst + 4, u32(y));
  g::charge(8);
  g::ret();
}
