// View shakes with springs and random values: each frame an offset in the
// record's own axes is worked out from the slot's frame counter, small
// amplitude tables and random bytes, and the record's position is moved by
// it. Two of them chase random targets with a damped spring.
#include "guest/record_callbacks/record_callbacks.h"

using namespace record_callbacks;

namespace {

// A random byte less 128, from the call at `site`; false while an unwind
// passes.
bool random_centred(u32 site, s32* out) {
  if (!g::call(kRandomByte, site)) return false;
  g::pc(site + 8);
  *out = s32(g::r(g::V0)) - 128;
  return true;
}

// One step of the three springs toward their targets (the targets kept at
// `targets` in the frame), for z, then y, then x: the displacement moves by
// the rate, then the rate by half the distance left less a quarter of
// itself. A pass costs 16 instructions.
void spring_step(u32 rec, u32 targets) {
  for (int k = 2; k >= 0; --k) {
    const u32 d_at = rec + PR_CB_OFFSET + 4 * u32(k), v_at = rec + PR_CB_RATE + 4 * u32(k);
    const u32 v = g::rd32(v_at);
    const u32 d = g::rd32(d_at) + v;
    g::wr32(d_at, d);
    const s32 t = g::rds32(targets + 4 * u32(k));
    g::wr32(v_at, v + u32(s32(u32(t) - d) >> 1) - u32(s32(v) >> 2));
    gx::counted_pass(u32(2 - k), 3, 16);
  }
}

}  // namespace

// A damped spring chasing random targets: the amplitude comes from a short
// opening table for frames 0 to 8, is 0 up to frame 39 and then cycles
// through a 16-entry table; y also gets a random jolt every frame.
GUEST_ROUTINE(800A78B0, 800A7BC8) {
  static const u32 slots[] = {0x38, 0x3C, 0x40, 0x44};
  const shake_frame fr(0x50, 0x48, slots, 4);
  const u32 rec = g::r(g::A0), targets = fr.sp() + 0x10;
  const s32 c = g::rds16(rec + PR_CALLBACK_COUNT);
  u32 a = 0;
  int extra = 0;
  // The amplitude's steps: 5 words for c < 40 and as many for the cycling
  // table, 3 for the opening table's byte, 7 for the zeroing at c = 0; with
  // the frame, 15 on every path before the first call (an estimate).
  if (c < 40) {
    gx::skips(5);  // the cycling table
    if (u32(c) < 9) {
      a = g::rd8(kSpringOpening + u32(c));
      extra = 3;
    } else {
      gx::skips(3);  // the opening table's byte
    }
    if (c == 0) {
      for (u32 k = 0; k < 6; ++k) g::wr32(rec + PR_CB_OFFSET + 4 * k, 0);
      extra = 10;
    } else {
      gx::skips(7);  // the six words cleared
    }
  } else {
    a = g::rd8(kSpringCycle + (u32(c - 40) & 15u));
    gx::skips(5 + 3 + 7);  // the test below 40, the opening byte, the clearing
  }
  g::charge(15 + extra);
  s32 r = 0;
  if (!random_centred(0x800A792Cu, &r)) return;
  g::wr32(targets, u32(div100(s32(a * u32(r * 32)))));
  gx::host_multiplies(1);  // the product by the amplitude: its 3 cycles are in the 16 below
  g::charge(16);
  if (!random_centred(0x800A795Cu, &r)) return;
  g::wr32(targets + 4, u32(div100(s32(a * u32(r * 16)))));
  gx::host_multiplies(1);  // the product by the amplitude: its 3 cycles are in the 15 below
  g::charge(15);           // the target's store sits in the next call's delay slot
  if (!random_centred(0x800A7988u, &r)) return;
  g::wr32(targets + 8, u32(div100(s32(a * u32(r * 8)))));
  gx::host_multiplies(1);  // the product by the amplitude: its 3 cycles are in the 16 below
  g::charge(16);
  spring_step(rec, targets);
  g::charge(4);
  if (!random_centred(0x800A7A04u, &r)) return;
  g::wr32(rec + PR_CB_OFFSET + 4, g::rd32(rec + PR_CB_OFFSET + 4) + u32(r));
  g::charge(8);
  if (!apply_offset(rec, fr.sp() + 0x20, kScaleRandomSpring, 0x800A7A2Cu, kApplyTailLong)) return;
  fr.leave();
}

// No spring: x a fresh random value each frame, y a wave of period 12 from
// a signed table fading with the frames left, z 0.
// The random byte's call at 0x800A7C1C and the offset's at 0x800A7C94 are
// given; the steps between them are an estimate. Before the first call: the
// frame with its four kept registers 6, the record and its count 2, the
// wave's index (the multiply-high by the third and the twelves taken off) 9
// and its byte 3, which fill the words up to the call. After it: x's store
// 3, the length 2 and the product 4 before the divide, the length's quotient
// with its checks 9, the rounding of a negative quotient 1, the shift, y's
// and z's stores and the call's moves 9.
namespace {
constexpr gx::step kWaveOpenSteps[] = {
    {.name = "frame", .fixed = 6},  // sp, ra, s0-s3
    {.name = "record", .words = 2},
    {.name = "wave_index", .words = 9},
    {.name = "wave_byte", .words = 3},
};
constexpr gx::layout kWaveOpen = gx::lay_out({.first = 0x800A7BCCu, .last = 0x800A7C18u}, kWaveOpenSteps);
constexpr gx::laid<kWaveOpen> wave_open;
constexpr gx::step kWaveOffsetSteps[] = {
    {.name = "x_store", .words = 3},  {.name = "length", .words = 2},   {.name = "product", .words = 4},
    {.name = "quotient", .fixed = 9}, {.name = "rounding", .words = 1}, {.name = "stores", .words = 9},
};
constexpr gx::layout kWaveOffset = gx::lay_out({.first = 0x800A7C24u, .last = 0x800A7C90u}, kWaveOffsetSteps);
constexpr gx::laid<kWaveOffset> wave_offset;
}  // namespace

GUEST_ROUTINE(800A7BCC, 800A7E30) {
  static const u32 slots[] = {0x28, 0x2C, 0x30, 0x34};
  const shake_frame fr(0x40, 0x38, slots, 4);
  wave_open.run("frame");
  const u32 rec = g::r(g::A0);
  const s32 c = g::rds16(rec + PR_CALLBACK_COUNT);
  wave_open.run("record");
  g::multu(u32(c), 0xAAAAAAABu);
  const u32 k = u32(c) - 12u * (g::hi() >> 3);
  wave_open.run("wave_index");
  g::charge(3);  // the multiply's cycles beyond its word
  const s32 w = g::rds8(kWaveTable + k);
  wave_open.run("wave_byte");
  s32 r = 0;
  if (!random_centred(0x800A7C1Cu, &r)) return;
  g::wr32(rec + PR_CB_OFFSET, u32(r >> 2));
  wave_offset.run("x_store");
  const s32 length = g::rds16(rec + PR_CALLBACK_LIMIT);
  wave_offset.run("length");
  g::mult(u32(length - c) << 9, u32(w));
  wave_offset.run("product");
  g::charge(3);  // the multiply's cycles beyond its word
  const s32 q = length_quotient(g::lo(), length, wave_offset.at("quotient"));
  g::wr32(rec + PR_CB_OFFSET + 4, u32((q < 0 ? q + 127 : q) >> 7));
  g::wr32(rec + PR_CB_OFFSET + 8, 0);
  wave_offset.run_if(q < 0, "rounding");  // the rounding of a negative quotient
  wave_offset.run("stores");
  if (!apply_offset(rec, fr.sp() + 0x10, kScaleWave, 0x800A7C94u, kApplyTailLong)) return;
  fr.leave();
}

// The spring of the random chase, with targets that fade linearly to 0 over
// the length, modulated by a 16-entry table; the y target keeps its sign.
// The spring goes on from whatever the slot's working words hold.
GUEST_ROUTINE(800A7E34, 800A8178) {
  static const u32 slots[] = {0x38, 0x3C, 0x40, 0x44};
  const shake_frame fr(0x50, 0x48, slots, 4);
  const u32 rec = g::r(g::A0), targets = fr.sp() + 0x10;
  const s32 c = g::rds16(rec + PR_CALLBACK_COUNT);
  const s32 length = g::rds16(rec + PR_CALLBACK_LIMIT);
  g::charge(5);  // of the frame
  g::pc(0x800A7E58u);
  g::mult(u32(length - c), g::rd8(kFadingTable + (u32(c) & 15u)));
  const s32 amp = s32(g::lo());
  g::charge(9);
  s32 r = 0;
  if (!random_centred(0x800A7E70u, &r)) return;
  g::mult(u32(amp), u32(r));
  g::charge(12);
  g::wr32(targets, u32(length_quotient(u32(div100(s32(g::lo()))), length, 0x800A7E90u)));
  g::charge(10);
  g::wr32(targets + 4, u32(length_quotient(u32(div100(s32(u32(amp) << 7))), length, 0x800A7EDCu)));
  g::charge(4);
  if (!random_centred(0x800A7F1Cu, &r)) return;
  g::mult(u32(amp), u32(r));
  g::charge(12);
  const s32 z = length_quotient(u32(div100(s32(g::lo()))), length, 0x800A7F3Cu);
  g::wr32(targets + 8, u32((z < 0 ? z + 3 : z) >> 2));
  g::charge(z < 0 ? 9 : 8);
  if (z >= 0) gx::skips(1);  // the rounding of a negative target
  g::pc(0x800A7F84u);
  spring_step(rec, targets);
  g::charge(16);
  if (!apply_offset(rec, fr.sp() + 0x20, kScaleFadingSpring, 0x800A7FDCu, kApplyTailLong)) return;
  fr.leave();
}
