// The 3D view for everything the game draws: the view rotation with its
// matrices (and the chip's view matrix, sent through the command queue), the
// view origin, the projection parameter block, the light direction with two
// chip set-up parameters, and the screen brightness.
#include "guest/render3d/render3d.h"

using namespace render3d;

namespace {

constexpr u32 kProjConsts1 = 0x802BF830u;  // divide, multiply, divide: the scale from an integer
constexpr u32 kProjConsts2 = 0x802BF83Cu;  // the same for the scale alone
constexpr u32 kProjConsts3 = 0x802BF848u;  // multiply, multiply, divide: the scale back

// A signed 16-bit value in a register (sign-extended).
u32 half(u32 v) { return u32(s32(s16(v))); }

// Calls rotation-matrix builder `sel` of `table` with the three angles and
// the result address.
bool build_matrix(u32 table, s16 sel, u32 x, u32 y, u32 z, u32 out, u32 site) {
  const u32 builder = g::rd32(table + 4u * u32(s32(sel)));
  g::r(g::A0, half(x));
  g::r(g::A1, half(y));
  g::r(g::A2, half(z));
  g::r(g::A3, out);
  g::charge(7);
  g::pc(site);
  return g::call_ptr(builder);
}

// The projection scale from an integer: ((f / c0) * c1) / c2.
g::fr scale_of(s16 v, u32 consts) {
  g::fs f = g::fs::cvt(v);
  f = f / g::rdf(consts);
  f = f * g::rdf(consts + 4);
  f = f / g::rdf(consts + 8);
  return g::fr(f);
}

// The light matrix: builder `sel` of table B with the negated angles.
bool light_matrix(s16 sel, u32 site) {
  return build_matrix(kBuildersB, sel, 0u - g::r(g::A1), 0u - g::r(g::A2), 0u - g::r(g::A3), kLightMatrix, site);
}

}  // namespace

// View rotation: a0-a2 angles x, y, z; a3 the axis-order selector. The
// split of the 112 words between the steps is an estimate: fourteen of the
// frame, the angles' stores and the values kept for the later calls; the
// second call's negated angles nine more than the matrix step's words, the
// third's eight; twelve of the column's negation; four of the queue mode's
// test, four of the write pointer's load with its jump or two of the scratch
// address; 23 of the packet's words; five of the reloads.
GUEST_ROUTINE(80003F04, 800040C0) {
  gx::frame fr(48);
  const u32 sp = g::r(g::SP);
  const u32 local = sp + 24;  // the chip view matrix, built here
  const u32 x = g::r(g::A0), y = g::r(g::A1), z = g::r(g::A2);
  const s16 sel = s16(g::r(g::A3));
  g::wr16(kViewAngles + 0, u16(x));
  g::wr16(kViewAngles + 2, u16(y));
  g::wr16(kViewAngles + 4, u16(z));
  g::wr16(kViewAngles + 6, u16(sel));
  g::charge(14);
  if (!build_matrix(kBuildersA, sel, x, y, z, kViewMatrix, 0x80003F58u)) return;
  g::charge(9);
  if (!build_matrix(kBuildersB, sel, 0u - x, 0u - y, 0u - z, kCameraMatrix, 0x80003FA0u)) return;
  g::charge(8);
  if (!build_matrix(kBuildersA, sel, 0u - x, 0u - y, z, local, 0x80003FE4u)) return;
  // Its third column negated: the view matrix with its third row negated.
  for (u32 i = 2; i < 9; i += 3) g::wr16(local + 2 * i, u16(0u - g::rd16(local + 2 * i)));
  g::charge(12);

  // Chip matrix 0x54 through the queue, at the packet address.
  g::charge(4);
  u32 at;
  if (g::rds16(kQueueMode) == 1) {
    at = g::rd32(kWritePointer);
    g::charge(4);
    gx::skips(2);  // the scratch address
  } else {
    at = kScratchPacket;
    g::charge(2);
    gx::skips(4);  // the write pointer's load
  }
  g::wr16(at + 0, 0x004A);
  g::wr16(at + 2, 0x0054);
  for (u32 i = 0; i < 9; ++i) g::wr16(at + 4 + 2 * i, g::rd16(local + 2 * i));
  g::r(g::A0, at + 22);
  g::charge(23);
  if (!g::call(0x8000327Cu, 0x80004098u)) return;  // commit
  g::charge(5);
  fr.pop();
  g::ret();
}

// View origin := (a0, a1, a2).
GUEST_ROUTINE(800040C4, 800040D4) {
  g::pc(0x800040C4u);
  g::wr32(kCameraOrigin + 0, g::r(g::A0));
  g::wr32(kCameraOrigin + 4, g::r(g::A1));
  g::wr32(kCameraOrigin + 8, g::r(g::A2));
  g::charge(3);
  g::ret();
}

// Projection parameters: the scale from a0, then the halfwords of a1, a2,
// a3 and the fifth and sixth arguments.
GUEST_ROUTINE(800040D8, 80004130) {
  g::pc(0x800040D8u);
  const g::fs f = scale_of(s16(g::r(g::A0)), kProjConsts1);
  g::wrf(kParamBlock, f);
  g::wr16(kParamBlock + 4, u16(g::r(g::A1)));
  g::wr16(kParamBlock + 6, u16(g::r(g::A2)));
  g::wr16(kParamBlock + 8, u16(g::r(g::A3)));
  g::wr16(kParamBlock + 10, u16(gx::arg_s16(4)));
  g::wr16(kParamBlock + 12, u16(gx::arg_s16(5)));
  g::wr16(kParamMark, 2);
  g::charge(21);
  g::ret();
}

// The projection scale alone.
GUEST_ROUTINE(80004134, 80004170) {
  g::pc(0x80004134u);
  g::wrf(kParamBlock, scale_of(s16(g::r(g::A0)), kProjConsts2));
  g::wr16(kParamMark, 2);
  g::charge(14);
  g::ret();
}

// The projection scale back as an integer: ((g * c0) * c1) / c2, truncated.
GUEST_ROUTINE(80004174, 8000419C) {
  g::pc(0x80004174u);
  g::fs f = g::rdf(kParamBlock);
  f = f * g::rdf(kProjConsts3);
  f = f * g::rdf(kProjConsts3 + 4);
  f = f / g::rdf(kProjConsts3 + 8);
  g::f(0, f);
  g::r(g::V0, u32(g::fs::trunc(f)));
  g::charge(9);
  g::ret();
}

// The block's last three halfwords.
GUEST_ROUTINE(800041A0, 800041B8) {
  g::pc(0x800041A0u);
  g::wr16(kParamBlock + 14, u16(g::r(g::A0)));
  g::wr16(kParamBlock + 16, u16(g::r(g::A1)));
  g::wr16(kParamBlock + 18, u16(g::r(g::A2)));
  g::wr16(kParamMark, 2);
  g::charge(5);
  g::ret();
}

// Light of a given length: a0 length, a1-a3 angles, fifth the selector.
GUEST_ROUTINE(800041BC, 80004220) {
  const s16 sel = gx::arg_s16(4);
  const u16 length = u16(g::r(g::A0));
  gx::frame fr(24);
  // The frame, the fifth argument's load and the moves before the call: of
  // the 15 words before the jal at 0x800041F8, those the matrix step does
  // not charge (8); after it, the ra reload and the moves beside the store
  // (3 of 7). Its range runs straight; the split is an estimate.
  g::charge(8);
  if (!light_matrix(sel, 0x800041F8u)) return;
  g::wr16(kLightLength, length);
  g::charge(4 + 3);
  fr.pop();
  g::ret();
}

// Light of length 1.0 and the two chip set-up parameters: a0 the first
// (shifted right by 5), a1-a3 angles, fifth the selector, sixth the second
// parameter (shifted right by 6); negative parameters count as 0.
// The steps are an estimate (only the range is given), in their order from
// the entry: the frame 2, the stack arguments' loads and the kept values'
// stores 5; the table B address and the negated angles' sign extensions 9,
// the matrix step's own words and its pair 9; the reloads after the call 2,
// the length's store 3; of each parameter its load (the first's sign
// extension two more), its sign's test and store 4, the shift that a
// negative value leaves out 1; the ra reload and the return's pair. They
// fill the range: no words are left to share.
namespace {
constexpr gx::step kLightSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "arguments", .words = 5},    {.name = "angles", .words = 9},      {.name = "matrix", .words = 7 + 2},
    {.name = "reloads", .words = 2},      {.name = "length", .words = 3},      {.name = "second", .words = 1 + 4},
    {.name = "second_shift", .words = 1}, {.name = "first", .words = 3 + 4},   {.name = "first_shift", .words = 1},
    {.name = "ra_reload", .words = 1},    {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kLight = gx::lay_out({.first = 0x80004224u, .last = 0x800042DCu}, kLightSteps);
constexpr gx::laid<kLight> light;
using light_step = gx::laid<kLight>::id;
}  // namespace

GUEST_ROUTINE(80004224, 800042DC) {
  const s16 sel = gx::arg_s16(4);
  const s16 second = gx::arg_s16(5);
  const s16 first = s16(g::r(g::A0));
  gx::frame fr(24);
  light.run("frame");
  light.run("arguments");
  light.run("angles");
  light.lead("matrix");
  if (!light_matrix(sel, light.site("matrix", 7))) return;
  g::wr16(kLightLength, 0x4000);
  light.run("reloads");
  light.run("length");
  // A parameter's load, sign test and store, and its shift.
  const auto clamped = [](s16 v, int shift, light_step load, light_step shift_step) {
    light.run(load);
    light.run_if(v >= 0, shift_step);
    return v < 0 ? u16(0) : u16(v >> shift);
  };
  g::wr16(kSetupParam2, clamped(second, 6, "second", "second_shift"));
  g::wr16(kSetupParam1, clamped(first, 5, "first", "first_shift"));
  light.run("ra_reload");
  fr.pop();
  g::ret();
}

// Brightness from the colour word a0: passes its arguments on to the
// palette library's brightness routine.
GUEST_ROUTINE(800042E0, 800042FC) {
  gx::frame fr(24);
  // The range's words by estimate: three before the call (the frame's sp
  // move and ra store among them), the ra reload after it.
  g::charge(3);
  if (!g::call(0x80003094u, 0x800042ECu)) return;
  g::charge(1);  // ra reloaded
  fr.pop();
  g::ret();
}
