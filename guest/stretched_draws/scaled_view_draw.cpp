// The draw the stretched models share: the model's point moved along the
// line from the view origin by the draw word over a constant, the first and
// third rows (or columns) of its matrix scaled in Q14, one parameter packet.
#include "guest/stretched_draws/stretched_draws.h"

using namespace stretched_draws;

namespace {

constexpr u32 kFrame = 80;
constexpr u32 kMoved = 32;   // three words: the moved point
constexpr u32 kScaled = 48;  // nine halfwords: the scaled copy of the matrix

// (element, sign-extended) x factor, low 32 bits, >> 14, low 16 bits.
u16 q14(s32 e, s32 f) {
  gx::host_multiplies(1);  // a MULT each: its 3 cycles beyond the instruction charged here
  g::charge(3 * 1);
  return u16(u32(s32(u32(e) * u32(f)) >> 14));
}

}  // namespace

// a0 = model, a1 = point, a2 = matrix, a3 = draw word; stack words +16 = sx,
// +20 = sz, +24 = 0 for rows, else columns. 159 words: the split between
// the steps is an estimate (only the range is given): the moved point 42,
// the scales' test 4, each way of scaling its own (46 rows, 48 columns),
// the scaled copy's nine stores, the packet's call 6, the closing 2.
GUEST_ROUTINE(800F255C, 800F27D4) {
  constexpr int kRows = 46, kColumns = 48, kCopy = 9;
  const u32 model = u32(s32(s16(u16(g::r(g::A0)))));
  const u32 pos = g::r(g::A1), mat = g::r(g::A2);
  const s32 word = g::rs(g::A3);
  const s32 sx = s32(gx::arg(4)), sz = s32(gx::arg(5));
  const u32 columns = gx::arg(6);
  gx::frame fr(kFrame, 72);
  const u32 sp = fr.sp();

  g::pc(0x800F2574u);
  const s32 o[3] = {s32(g::rd32(kCameraOrigin)), s32(g::rd32(kCameraOrigin + 4)), s32(g::rd32(kCameraOrigin + 8))};
  fs d[3];
  for (u32 i = 0; i < 3; ++i) d[i] = fs::cvt(s32(g::rd32(pos + 4 * i) - u32(o[i])));
  const fs w = fs::cvt(word);
  const fs k = w / g::rdf(kDrawDivisor);
  for (u32 i = 0; i < 3; ++i) d[i] = d[i] * k;
  for (u32 i = 0; i < 3; ++i) {
    const fs oi = fs::cvt(o[i]);
    const fs m = oi + d[i];
    g::wr32(sp + kMoved + 4 * i, u32(fs::trunc(m)));
  }
  g::charge(42);

  g::pc(0x800F2640u);
  u32 drawn = mat;
  g::charge(4);
  if (!(sx == kUnitScale && sz == sx)) {
    drawn = sp + kScaled;
    s32 e[9];
    for (u32 i = 0; i < 9; ++i) e[i] = g::rds16(mat + 2 * i);
    u16 out[9];
    if (columns == 0) {
      for (u32 j = 0; j < 3; ++j) {
        out[j] = q14(e[j], sx);
        out[3 + j] = u16(e[3 + j]);
        out[6 + j] = q14(e[6 + j], sz);
      }
      g::charge(kRows);
      gx::skips(kColumns);  // the columns' scaling
    } else {
      const s32 fx = s16(u16(sx)), fz = s16(u16(sz));
      for (u32 i = 0; i < 3; ++i) {
        out[3 * i] = q14(e[3 * i], fx);
        out[3 * i + 1] = u16(e[3 * i + 1]);
        out[3 * i + 2] = q14(e[3 * i + 2], fz);
      }
      g::charge(kColumns);
      gx::skips(kRows);  // the rows' scaling
    }
    for (u32 i = 0; i < 9; ++i) g::wr16(drawn + 2 * i, out[i]);
    g::charge(kCopy);
  } else {
    gx::skips(kRows + kColumns + kCopy);  // the scaled copy
  }

  g::pc(0x800F27B0u);  // the packet's moves, after the steps' 149 words
  if (!gx::call4(kModelPacketParam, 0x800F27C0u, model, sp + kMoved, drawn, u32(s32(s16(u16(word)))))) return;
  fr.pop();
  g::charge(2);
  g::ret();
}
