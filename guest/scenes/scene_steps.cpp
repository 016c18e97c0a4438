// The steps the fixed scenes are built from: swaying models that face the
// view, runs of distance-scaled markers, models at the fixed placement,
// models that step through an animation by the frame clock, and the effect
// particles' height and draw pass.
#include "guest/scenes/scenes.h"

namespace scenes {

bool angle_draw(u32 site, u32 model, u32 x, u32 y, u32 z, u32 ax, u32 ay, u32 az) {
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 16, ax);
  g::wr32(sp + 20, ay);
  g::wr32(sp + 24, az);
  g::charge(3);
  return gx::call4(kAngleDraw, site, model, x, y, z);
}

bool scaled_draw(u32 site, u32 model, u32 x, u32 y, u32 z, u32 ax, u32 ay, u32 az, u32 scale) {
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 16, ax);
  g::wr32(sp + 20, ay);
  g::wr32(sp + 24, az);
  g::wr32(sp + 28, scale);
  g::charge(4);
  return gx::call4(kScaledDraw, site, model, x, y, z);
}

bool sway_set(u32 table, int n, u32 model, s32 d0, s32 d, u32 scale, u32& at) {
  // A pass: 30 words for the angles, the draw's stacked arguments (3, or 4
  // with the scale), 4 moves, the call's pair and 3.
  const int args = scale ? 4 : 3, pass = 30 + args + 4 + 2 + 3;
  const u32 site = at + 4u * u32(30 + args + 4);
  for (int i = 0; i < n; ++i) {
    const u32 e = table + 16u * u32(i);
    g::pc(at);
    const u32 t = u32(g::rds32(kFrameClock)) * g::rd32(e + 12);  // the clock times the sway rate: a multiply
    const s32 div = i == 0 ? d0 : d;
    const s32 ax = sine_table::sine(t + 0x4000u) / div;
    const s32 az = sine_table::sine(t) / div;
    const u32 ay = sx16(g::rd16(kViewAngleY));
    gx::host_multiplies(1);
    g::charge(30 + 3);
    if (div & (div - 1)) {
      // A divisor that is no power of two divides, in about as many
      // instructions as the shifts: 36 cycles each.
      gx::host_divides(2);
      g::charge(2 * 35);
    }
    const bool ok =
        scale ? scaled_draw(site, model, g::rd32(e), g::rd32(e + 4), g::rd32(e + 8), u32(ax), ay, u32(az), scale)
              : angle_draw(site, model, g::rd32(e), g::rd32(e + 4), g::rd32(e + 8), u32(ax), ay, u32(az));
    if (!ok) return false;
    g::pc(site + 8);
    // The record's step and the count's test; a pass that goes round again
    // runs the pass's words once more.
    if (i + 1 < n)
      gx::loop_pass(3, pass);
    else
      g::charge(3);
  }
  at += 4u * u32(pass);
  return true;
}

bool marker_run(u32 table, int n, bool close, u32& at) {
  // The selector's move and pair, a marker's pass (its move, the call's pair
  // and the record's step with the count's test, 3), the closing selector's
  // move and pair.
  if (!gx::call1(kSelect, at + 4, 4)) return false;
  for (int i = 0; i < n; ++i) {
    if (!gx::call1(kMarker, at + 0x10, table + 16u * u32(i))) return false;
    g::pc(at + 0x18);
    // A pass that goes round again runs its 6 words once more.
    gx::pass_end(i + 1 < n, 3, 1 + 2 + 3);
  }
  if (close && !gx::call1(kSelect, at + 0x28, 2)) return false;
  at += 4u * u32(3 + 6 + (close ? 3 : 0));
  return true;
}

bool fixed_models(std::initializer_list<u32> models, u32& at) {
  for (const u32 m : models) {
    // The three moves and the call's pair.
    if (!gx::call3(kPacketDraw, at + 12, m, kFixedPos, kFixedMatrix)) return false;
    at += 0x14;
  }
  return true;
}

u32 phase_model(u32 base, s32 div, s32 period, u32& at) {
  const s32 f = g::rds32(kFrameClock);
  if ((div & (div - 1)) == 0) {
    // A division by a power of two is a shift, the dividend raised by
    // div - 1 first when negative (four instructions); the remainder a
    // divide, with the period's load, the remainder's move and the base.
    g::charge(2 + 4 + 36 + 3);
    gx::host_divides(1);
    at += 4u * (2 + 4 + 1 + 3);
  } else {
    g::charge(2 + 36 + 36 + 4);
    gx::host_divides(2);
    at += 4u * (2 + 1 + 1 + 4);
  }
  return base + u32((f / div) % period);
}

bool phase_by_matrix(u32 model, u32 yaw, s32 num, s32 den, s32 x, s32 z, u32 m, u32& at) {
  if (!gx::call4(kRotYXZ, at + 16, 0, yaw, 0, m)) return false;
  at += 24;
  if (den != 0) {
    for (const u32 k : {0u, 1u, 2u, 6u, 7u, 8u}) {
      const s32 v = g::rds16(m + 2 * k);
      g::wr16(m + 2 * k, u16((v * num) / den));
      if (num == 1 && den == 2) {
        g::charge(6);
      } else {
        g::charge(44);
        gx::host_multiplies(1);
        gx::host_divides(1);
      }
    }
    at += 4u * 6 * 6;  // six elements of 6 words
  }
  // The stacked matrix, 4 moves and the call's pair.
  const u32 site = at + 20;
  at += 28;
  return gx::call5(kValueDraw, site, model, u32(x), 0, u32(z), m);
}

bool phase_by_angles(u32 model, u32 yaw, s32 x, s32 z, u32& at) {
  // The three stacked angles, 4 moves and the call's pair.
  const u32 site = at + 28;
  at += 36;
  return angle_draw(site, sx16(model), u32(x), 0, u32(z), 0, yaw, 0);
}

bool effect_pass(u32 height, u32& at) {
  const u32 site = at + 4;
  at += 20;
  if (!gx::call1(kEffectHeight, site, height)) return false;
  return g::call(kParticlePass, site + 8);  // draw pass of the effect particle table
}

}  // namespace scenes
