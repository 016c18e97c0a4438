// The steps the emitting part routines share: posing the part (flag merge,
// reset, track open, gates, evaluation, placement on the parent) and the
// recovery of three angles from the part's world matrix for the emitter.
#include "guest/emitting_parts/emitting_parts.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/object_pool/part_flags.h"

namespace emitting_parts {

layout member_layout(u32 s, u32 last, u32 scale) {
  layout L{};
  L.frame_size = FRAME_SIZE;
  L.ra_slot = SLOT_RA;
  L.saves[0] = {g::S0, SLOT_S0, false};
  L.saves[1] = {g::S1, SLOT_S1, false};
  L.saves[2] = {g::S2, SLOT_S2, false};
  L.saves[3] = {g::S3, SLOT_S3, false};
  L.saves[4] = {20, SLOT_F20, true};
  L.saves[5] = {22, SLOT_F22, true};
  L.nsaves = 6;
  L.scratch = SLOT_COUNT;
  L.part_reg = g::S0;
  L.root_reg = g::S1;
  L.parent_reg = g::S2;
  L.scale = scale;
  L.start = s;
  L.related = s + 0x2C;
  L.merge = s + 0x3C;
  L.phase = s + 0x78;
  L.reset = s + 0x8C;
  L.open = s + 0xCC;
  L.open_call = s + 0x104;
  L.eval = s + 0x11C;
  L.eval_call = s + 0x158;
  L.mirror = s + 0x164;
  L.parent = s + 0x19C;
  L.place = s + 0x1BC;
  L.sines = s + 0x3A4;
  L.compose = s + 0x414;
  L.visible = s + 0x5D4;
  L.draw = s + 0x5D4;
  L.ret = last - 0x30;
  L.last = last;
  L.draw_call = s + 0x5E8;
  return L;
}

flow pose(const layout& L, records& rec, u32 sp, bool gates) {
  const u32 part = rec.part;
  // The reset takes the identity orientation.
  const flow begun = multipart_models::begin_zeroed(L, rec, sp, 0);
  if (begun != GO_ON) return begun;
  // Gates: an open track and a model number of 128 or more.
  if (gates) {
    g::pc(L.eval - 0x14);
    g::charge(8);
    if (g::rd16(part + PART_TRACK_STATE) == 0) return FINISH;
    if (g::rds16(part + PART_MODEL) < kFirstModel) return FINISH;
  }
  if (evaluate(L, rec) == UNWIND) return UNWIND;
  place(L, rec);
  return GO_ON;
}

namespace {

// Angle conversion: a x factor / divisor, to unsigned against the threshold;
// the low 16 bits.
u16 convert(fs a, u32 c) { return u16(pose_maths::angle_word(a, c, 8)); }

// atan(y, x) into *out; false while an unwind passes.
bool arctan(fs y, fs x, u32 site, fs* out) {
  g::f(12, y);
  g::f(14, x);
  g::charge(3);
  if (!g::call(kArctan, site)) return false;
  *out = g::f(0);
  return true;
}

fs root_or_zero(fs v, fs zero) { return g::lt(v, zero) ? zero : fs::sqrt(v); }

}  // namespace

bool matrix_angles(u32 m, u32 block, bool no_z, u32 out, u32 site) {
  const s32 m00 = g::rds16(m), m01 = g::rds16(m + 2), m02 = g::rds16(m + 4);
  const s32 m10 = g::rds16(m + 6), m11 = g::rds16(m + 8), m12 = g::rds16(m + 10);
  const s32 m20 = g::rds16(m + 12), m22 = g::rds16(m + 16);
  const fs zero = fs::cvt(0);
  u16 x = 0, y = 0, z = 0;
  fs at;
  g::pc(site - 0x40);
  g::charge(10);
  if (m10 == 0 && m11 == 0) {
    // Row 1 straight up or down.
    x = m12 >= 0 ? 0x4000 : 0xC000;
    if (!no_z) {
      if (!arctan(fs::cvt(m01), fs::cvt(m00), site, &at)) return false;
      z = convert(at, conversion(block, 1));
    }
  } else if (m10 == 0 && m11 > 0 && m12 == 0) {
    if (!arctan(fs::cvt(m20), fs::cvt(m22), site + 0x40, &at)) return false;
    y = convert(at, conversion(block, 2));
  } else {
    // (C1) heading of row 1.
    if (!no_z) {
      if (!arctan(-fs::cvt(m10), fs::cvt(m11), site + 0x80, &at)) return false;
      z = convert(at, conversion(block, 3));
    }
    // (C2) elevation of row 1.
    const fs f10 = fs::cvt(m10);
    const fs f11 = fs::cvt(m11);
    const fs h0 = f10 * f10;
    const fs h1 = f11 * f11;
    const fs r = root_or_zero(h0 + h1, zero);
    g::charge(8);
    if (!arctan(fs::cvt(m12), r, site + 0xC0, &at)) return false;
    x = convert(at, conversion(block, 4));
    // (C3) row 0 against u and w.
    const fs u0 = fs::cvt(m11);
    const fs u1 = fs::cvt(-m10);
    const fs w0 = fs::cvt(s32(u32(m12) * u32(m10)));
    const fs w1 = fs::cvt(s32(u32(m11) * (0u - u32(m12))));
    const fs w2 = fs::cvt(s32(u32(m10) * u32(m10) + u32(m11) * u32(m11)));
    const fs f00 = fs::cvt(m00);
    const fs f01 = fs::cvt(m01);
    const fs f02 = fs::cvt(m02);
    const fs a0 = u0 * f00;
    const fs a1 = u1 * f01;
    const fs a01 = a0 + a1;
    const fs a2 = zero * f02;
    fs a = a01 + a2;
    const fs b0 = w0 * f00;
    const fs b1 = w1 * f01;
    const fs b01 = b0 + b1;
    const fs b2 = w2 * f02;
    fs b = b01 + b2;
    g::f(20, a);
    g::f(22, b);
    g::charge(40);
    // (C4)
    const fs uu0 = u0 * u0;
    const fs uu1 = u1 * u1;
    const fs uu = uu0 + uu1;
    const fs big_u = uu + zero;
    g::charge(6);
    if (!g::le(big_u, zero)) {
      a = a / root_or_zero(big_u, zero);
      g::f(20, a);
      // (C5)
      const fs ww0 = w0 * w0;
      const fs ww1 = w1 * w1;
      const fs ww01 = ww0 + ww1;
      const fs ww2 = w2 * w2;
      const fs big_w = ww01 + ww2;
      g::charge(12);
      if (!g::le(big_w, zero)) {
        b = b / root_or_zero(big_w, zero);
        g::f(22, b);
        if (!arctan(-b, a, site + 0x180, &at)) return false;
        y = convert(at, conversion(block, 5));
      }
    }
  }
  g::wr16(out, x);
  g::wr16(out + 2, y);
  g::wr16(out + 4, z);
  g::charge(4);
  return true;
}

bool movement_dust(const sound_and_dust& d, const records& rec, u32 sp) {
  const u32 part = rec.part, owner = rec.root;
  g::pc(d.sound_site);
  if (!gx::call2(d.sound, d.sound_site, owner + REC_BLOCK, part + d.point)) return false;
  g::charge(4);
  if (g::rd16(owner + OBJ_DRAW_FLAGS) & EMITTING_NO_DUST) return true;
  const u32 angles = sp + SLOT_ANGLES;
  if (!matrix_angles(part + PART_MATRIX, d.consts, false, angles, d.angles_site)) return false;
  g::pc(d.strength_pc);
  const u32 strength = (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_SOUND_ON) ? g::rd32(owner + OBJ_MOVED) : 0u;
  g::charge(6);
  return gx::call4(kDustParticles, d.dust_site, part + d.point, angles, u32(s32(g::rds16(owner + REC_ID))),
                   strength);
}

}  // namespace emitting_parts
