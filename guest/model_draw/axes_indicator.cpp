// The rotation axes indicator: three spikes along a rotation's x, y and z
// axes at the centre of the screen, each drawn as four direct entries in its
// own colour, from three angles or from a ready matrix.
#include "guest/model_draw/model_draw.h"

using namespace model_draw;

namespace {

// The six model vectors in the order they are transformed.
enum : u32 { X_TIP, Y_TIP, Z_TIP, YZ_POINT, XZ_POINT, XY_POINT, POINTS };
constexpr s32 kModel[POINTS][3] = {{100, 0, 0}, {0, 100, 0}, {0, 0, 100}, {0, 10, 10}, {10, 0, 10}, {10, 10, 0}};

struct spike {
  u32 tip, first, second;
  u16 texel;
};
constexpr spike kSpikes[3] = {
    {X_TIP, XZ_POINT, XY_POINT, 0x0000}, {Y_TIP, YZ_POINT, XY_POINT, 0x4000}, {Z_TIP, YZ_POINT, XZ_POINT, 0x8000}};

// Turns each model vector by the matrix (through the row-vector routine,
// with the frame's vector and result slots), projects it into the points and
// draws the three spikes. `site` is the first call's address, `draw_site`
// the first draw call's. False while an unwind passes through.
bool draw_axes(u32 matrix, u32 vec, u32 rot, u32 points, u32 site, u32 draw_site) {
  for (u32 i = 0; i < POINTS; ++i, site += 0xB4) {
    for (u32 k = 0; k < 3; ++k) g::wr32(vec + 4 * k, u32(kModel[i][k]));
    g::r(g::A0, matrix);
    g::r(g::A1, vec);
    g::r(g::A2, rot);
    g::charge(8);
    if (!g::call(kRowTimes, site)) return false;
    const u32 rx = g::rd32(rot), ry = g::rd32(rot + 4), rz = g::rd32(rot + 8);
    const u32 d = u32(kEyeDistance) - rz;
    g::charge(6);
    const s32 x = perspective(rx, d, site + 0x20);
    const s32 y = perspective(0u - ry, d, site + 0x58);
    g::wr32(points + 12 * i, u32(x));
    g::wr32(points + 12 * i + 4, u32(y));
    g::wr32(points + 12 * i + 8, rz);
    g::charge(3);
  }
  for (const spike& s : kSpikes) {
    g::r(g::A0, points + 12 * s.tip);
    g::r(g::A1, points + 12 * s.first);
    g::r(g::A2, points + 12 * s.second);
    g::r(g::A3, s.texel);
    g::charge(4);
    if (!g::call(kDirectDraw, draw_site)) return false;
    draw_site += 0x18;
  }
  return true;
}

// s0-s2 of the caller into their frame slots (the routines keep their
// pointers there across the calls).
void save_s(u32 at) {
  for (u32 i = 0; i < 3; ++i) g::wr32(at + 4 * i, g::r(g::S0 + int(i)));
}

}  // namespace

// From three angles (a0-a2) in the axis order a3 of the rotation builder table.
// The split between the steps is an estimate: the 10 words the steps above
// leave of the range's 334 are charged with the registers' reloads.
GUEST_ROUTINE(80008A80, 80008FB4) {
  const u32 x = g::r(g::A0), y = g::r(g::A1), z = g::r(g::A2), sel = g::r(g::A3);
  gx::frame fr(160, 156);
  const u32 sp = fr.sp();
  save_s(sp + 144);
  const u32 builder = g::rd32(0x80200000u + (sel << 2) + 0x317Cu);
  g::r(g::A0, u32(s32(s16(x))));
  g::r(g::A1, u32(s32(s16(y))));
  g::r(g::A2, u32(s32(s16(z))));
  g::r(g::A3, sp + 16);
  g::charge(14);
  if (!g::call_ptr(builder)) return;  // the matrix at sp + 16
  if (!draw_axes(sp + 16, sp + 40, sp + 56, sp + 72, 0x80008AE0u, 0x80008E78u)) return;
  g::charge(6 + 10);
  fr.pop();
  g::ret();
}

// From the matrix at a0; then the projection block of the indicator's view.
// The split between the steps is an estimate: the 8 words the steps above
// leave of the range's 332 are charged with the registers' reloads.
GUEST_ROUTINE(80008FB8, 800094E4) {
  const u32 matrix = g::r(g::A0);
  gx::frame fr(136, 132);
  const u32 sp = fr.sp();
  save_s(sp + 120);
  g::charge(6);
  if (!draw_axes(matrix, sp + 16, sp + 32, sp + 48, 0x80008FF0u, 0x80009388u)) return;
  const g::fs scale = g::rdf(kAxesScale);
  g::f(0, scale);
  g::wrf(render3d::kParamBlock, scale);
  g::wr16(render3d::kParamBlock + 4, 320);
  g::wr16(render3d::kParamBlock + 6, 240);
  g::wr16(render3d::kParamBlock + 8, 0);
  g::wr16(render3d::kParamBlock + 10, 0);
  g::wr16(render3d::kParamBlock + 12, 0);
  g::wr16(render3d::kParamMark, 2);
  g::charge(16 + 8);
  fr.pop();
  g::ret();
}
