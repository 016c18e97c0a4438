// A model drawn at a fixed depth in front of the viewer, at a point given in
// view coordinates, turned by three angles through a chosen matrix builder
// and scaled on its second axis; turned away from the viewer it blinks,
// drawn on even passes only.
#include "guest/record_setters/record_setters.h"

using namespace record_setters;

namespace {

constexpr u32 kBuilders = 0x80230300u;  // program data: matrix builder addresses
constexpr u32 kModel = 0x7BC;
constexpr s32 kDepth = -733;
constexpr s32 kUnit = 0x400;  // 1/16 in Q14

constexpr u32 kFrame = 96;
constexpr u32 kPoint = 16;   // three words: the point in view space
constexpr u32 kWorld = 32;   // three words: the world position
constexpr u32 kScaled = 48;  // nine halfwords: the drawn matrix
constexpr u32 kTurn = 72;    // nine halfwords: the builder's matrix, then the test product

}  // namespace

// a0, a1 = the point's x and y in view space; a2 = Q14 scale of the second
// axis; a3 and the stack words +16 and +20 = the angles; +24 = the builder.
// The split of the 172 words between the steps is an estimate: the range
// holds the three rows of the product written out one after another (40
// words each), nine words of the scale matrix, eight before the builder's
// call, four of each test, five of the point's stores. Only the range is
// given: the step addresses and call sites below are placed by these words.
GUEST_ROUTINE(8008BFA0, 8008C24C) {
  const s32 x = g::rs(g::A0), y = g::rs(g::A1);
  const s32 scale = s16(u16(g::r(g::A2)));
  const s32 ax = s16(u16(g::r(g::A3)));
  const s32 ay = gx::arg_s16(4), az = gx::arg_s16(5), n = gx::arg_s16(6);
  gx::frame fr(kFrame, 92);
  const u32 sp = fr.sp();

  // The scale matrix, diagonal (1/16, scale / 16, 1/16), rounding toward zero.
  g::pc(0x8008BFA0u);
  const s32 d11 = (scale < 0 ? scale + 15 : scale) >> 4;
  const s32 d[9] = {kUnit, 0, 0, 0, d11, 0, 0, 0, kUnit};
  for (u32 i = 0; i < 9; ++i) g::wr16(sp + kScaled + 2 * i, u16(d[i]));
  g::charge(9);

  g::pc(0x8008BFC4u);
  const u32 builder = g::rd32(kBuilders + 4u * u32(n));
  g::r(g::A0, u32(ax));
  g::r(g::A1, u32(ay));
  g::r(g::A2, u32(az));
  g::r(g::A3, sp + kTurn);
  g::charge(8);
  g::pc(0x8008BFE4u);
  if (!g::call_ptr(builder)) return;

  // Scale times turn, row by row in place.
  g::pc(0x8008BFECu);
  for (u32 i = 0; i < 3; ++i) {
    s32 row[3];
    for (u32 k = 0; k < 3; ++k) row[k] = g::rds16(sp + kScaled + 6 * i + 2 * k);
    for (u32 j = 0; j < 3; ++j) {
      u32 s = 0;
      for (u32 k = 0; k < 3; ++k) s += u32(row[k]) * u32(s32(g::rds16(sp + kTurn + 6 * k + 2 * j)));
      g::wr16(sp + kScaled + 6 * i + 2 * j, u16(u32(s32(s) >> 14)));
    }
    gx::host_multiplies(9);  // three products in each element of the row
    g::charge(40 + 3 * 9);
  }

  if (!gx::call3(kMatrixProduct, 0x8008C1D8u, kCameraMatrix, sp + kScaled, sp + kTurn)) return;
  g::pc(0x8008C1E0u);
  g::charge(4);
  if (g::rds16(sp + kTurn + 2 * (3 * 1 + 2)) >= 0) {
    gx::skips(4);  // the frame counter's test
  } else {
    g::charge(4);
    if (g::rd32(kFrameCounter) & 1u) {
      gx::skips(5 + 6 + 5);  // the point, its transform and the draw
      g::charge(2);
      fr.pop();
      g::ret();
      return;
    }
  }

  g::pc(0x8008C200u);
  g::wr32(sp + kPoint, u32(x));
  g::wr32(sp + kPoint + 4, u32(y));
  g::wr32(sp + kPoint + 8, u32(kDepth));
  g::charge(5);
  if (!gx::call4(kTransform, 0x8008C224u, kViewMatrix, sp + kPoint, kCameraOrigin, sp + kWorld)) return;
  g::pc(0x8008C22Cu);
  if (!gx::call3(kModelPacket, 0x8008C238u, kModel, sp + kWorld, sp + kScaled)) return;
  g::pc(0x8008C240u);
  g::charge(2);
  fr.pop();
  g::ret();
}
