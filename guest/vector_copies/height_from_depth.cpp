// A copy of a three-word point whose y is derived from its z: 0 for a z of
// 0 or less, a fixed top height above 0x40000, otherwise z scaled by a
// constant of the program's data.
#include "guest/gx.h"

namespace {
constexpr u32 kDepthScale = 0x802C18A8u;  // single: height per unit of z
constexpr s32 kDepthLimit = 0x40000;      // beyond it the height is kTopHeight
constexpr u32 kTopHeight = 0x00010900u;
}  // namespace

// a1 = source point, a2 = destination point. The steps begin at 0x800DC9F8
// (the copy, 5 words, and the bgtz pair), 0x800DCA14 (the non-positive
// return: jr and the store in its slot), 0x800DCA1C (8 words: the reload and
// the compare, then the large height's return) and 0x800DCA3C (the scaled
// height, 8 words with its return). How step 3's words split between the
// compare (6) and the large height's return (its jr pair) is an estimate.
GUEST_ROUTINE(800DC9F8, 800DCA58) {
  const u32 src = g::r(g::A1), dst = g::r(g::A2);
  g::wr32(dst, g::rd32(src));
  g::wr32(dst + 4, g::rd32(src + 4));
  const s32 z = g::rds32(src + 8);
  g::wr32(dst + 8, u32(z));
  g::r(g::V0, u32(z));
  g::charge(7);
  if (z <= 0) {
    g::wr32(dst + 4, 0);
    gx::skips(16);  // 0x800DCA1C-0x800DCA58
    g::ret();
    return;
  }
  g::r(g::V0, 0x00010000u);
  const s32 z2 = g::rds32(dst + 8);
  g::r(g::V1, u32(z2));
  g::charge(6);
  if (kDepthLimit < z2) {
    g::r(g::V0, kTopHeight);
    g::wr32(dst + 4, kTopHeight);
    gx::skips(2 + 8);  // 0x800DCA14-0x800DCA18 and 0x800DCA3C-0x800DCA58
    g::ret();
    return;
  }
  g::pc(0x800DCA3Cu);
  const g::fs p = g::fs::cvt(z2) * g::rdf(kDepthScale);
  g::f(0, p);
  const s32 y = g::fs::trunc(p);
  g::f(2, g::fs::of_bits(u32(y)));
  g::wr32(dst + 4, u32(y));
  g::charge(6);
  gx::skips(2 + 2);  // 0x800DCA14-0x800DCA18 and 0x800DCA34-0x800DCA38
  g::ret();
}
