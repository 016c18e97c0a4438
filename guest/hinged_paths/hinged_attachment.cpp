// The per-frame routine of a hinged attachment: it turns about its hinge
// (its local y angle) towards a target angle, settles there with a damped
// swing, and is posed in its parent's frame (world position, world matrix,
// world angles read back from it) and drawn; a finished parent, or a part
// record of another kind, makes it let go.
#include "guest/hinged_paths/hinged_paths.h"
#include "guest/pose_maths/pose_maths.h"

namespace hinged_paths {

namespace {

constexpr u32 kParentLits = 0x802C0AECu;  // K, then triples: z level, y level, z, x, y
constexpr u32 kPartLits = 0x802C0B2Cu;

struct saved {
  int reg;
  u32 slot;
};
constexpr saved kSaved[] = {{g::S0, 32}, {g::S1, 36}, {g::S2, 40}, {g::S3, 44}, {g::S4, 48}, {g::S5, 52}};

s32 w(u32 s, int i, int j) { return g::rds16(s + OBJ_WORLD_MATRIX + 2u * u32(3 * i + j)); }
fr fw(u32 s, int i, int j) { return fs::cvt(w(s, i, j)); }
fr root(fs v) {
  const fs zero = fs::of_bits(0);
  return g::fr(g::lt(v, zero) ? zero : fs::sqrt(v));
}

void turning(u32 s, s32 dir) {
  g::pc(0x8006DF60u);
  const s16 boost = s16(g::rd16(s + HINGED_BOOST) - 1);
  g::wr16(s + HINGED_BOOST, u16(boost));
  if (boost >= 0) g::wr16(s + HINGED_SPEED, u16(g::rd16(s + HINGED_SPEED) + 140));
  s16 k = s16(g::rd16(s + HINGED_AMP) + 8);
  g::wr16(s + HINGED_AMP, u16(k));
  if (k >= 64) g::wr16(s + HINGED_AMP, 0);
  const s32 sp = g::rds16(s + HINGED_SPEED), kk = g::rds16(s + HINGED_AMP);
  const s32 sp2 = s32(u32(sp) - u32(s32(u32(kk) + u32(sp)) >> 5));
  g::wr16(s + HINGED_SPEED, u16(sp2));
  const s32 hinge = g::rds16(s + OBJ_LOCAL_ANGLE_Y), target = g::rds16(s + HINGED_TARGET);
  s32 d = s32(u32(hinge) - u32(target));
  if (d < 0) d = s32(0u - u32(d));
  const s32 step = mul(dir, (s32(s16(sp2)) + (d >> 5)) >> 1);
  const s32 n = s32(u32(hinge) + u32(step));
  g::wr16(s + OBJ_LOCAL_ANGLE_Y, u16(n));
  const s32 r = s16(u32(n) - g::rd16(s + HINGED_TARGET));
  g::charge(50);
  if (mul(dir, r) < 0) return;
  g::wr16(s + OBJ_FRAME_STATE, 3);
  g::wr16(s + OBJ_LOCAL_ANGLE_Y, g::rd16(s + HINGED_TARGET));
  g::wr16(s + HINGED_AMP, u16(step));
  g::wr16(s + HINGED_SPEED, 0);
  g::charge(8);
}

void swing(u32 s) {
  g::pc(0x8006E040u);
  const s32 a = g::rds16(s + HINGED_AMP);
  const u32 p = g::rd16(s + HINGED_SPEED);
  const s32 c = sine(p + 0x4000u);
  g::wr16(s + OBJ_LOCAL_ANGLE_Y, u16(g::rd16(s + HINGED_TARGET) + u32(mul(a, c) >> 14)));
  const u16 np = u16(p + 1024u);
  g::wr16(s + HINGED_SPEED, np);
  g::charge(20);
  if (s16(np) == 0x4000 || s16(np) == -0x4000) {
    g::wr16(s + HINGED_AMP, u16(g::rds16(s + HINGED_AMP) >> 1));
    g::charge(4);
  }
}

// World angles read back from the world matrix; false while an unwind passes.
bool world_angles(u32 s, u32 lits, u32 site) {
  g::pc(site - 0x40u);
  g::wr16(s + OBJ_WORLD_ANGLES + 2, 0);
  g::charge(8);
  if (w(s, 1, 0) == 0) {
    if (w(s, 1, 1) == 0) {
      g::wr16(s + OBJ_WORLD_ANGLES, w(s, 1, 2) < 0 ? 0xC000u : 0x4000u);
      const fs t0 = fw(s, 0, 1);
      if (!arctan(t0, fw(s, 0, 0), site)) return false;
      g::pc(site + 8);
      g::wr16(s + OBJ_WORLD_ANGLES + 4, to_angle(lits + 4));
      return true;
    }
    g::charge(4);
    if (w(s, 1, 1) > 0 && w(s, 1, 2) == 0) {
      g::wr16(s + OBJ_WORLD_ANGLES, 0);
      const fs t1 = fw(s, 2, 0);
      const fs t2 = fw(s, 2, 2);
      if (!arctan(t1, t2, site + 0x60u)) return false;
      g::pc(site + 0x68u);
      g::wr16(s + OBJ_WORLD_ANGLES + 2, to_angle(lits + 16));
      g::wr16(s + OBJ_WORLD_ANGLES + 4, 0);
      return true;
    }
  }
  // The general case: z, then x, then y.
  const fs t3 = -fw(s, 1, 0);
  const fs t4 = fw(s, 1, 1);
  if (!arctan(t3, t4, site + 0xC0u)) return false;
  g::pc(site + 0xC8u);
  g::wr16(s + OBJ_WORLD_ANGLES + 4, to_angle(lits + 28));
  {
    const fs a = fw(s, 1, 0), b = fw(s, 1, 1);
    const fs t5 = a * a;
    const fs r = root(t5 + b * b);
    g::charge(12);
    if (!arctan(fw(s, 1, 2), r, site + 0x120u)) return false;
  }
  g::pc(site + 0x128u);
  g::wr16(s + OBJ_WORLD_ANGLES, to_angle(lits + 40));
  const s32 w00 = w(s, 0, 0), w01 = w(s, 0, 1), w02 = w(s, 0, 2);
  const s32 w10 = w(s, 1, 0), w11 = w(s, 1, 1), w12 = w(s, 1, 2);
  const fs zero = fs::of_bits(0);
  const fs u0 = fs::cvt(w11), u1 = fs::cvt(-w10);
  const fs W0 = fs::cvt(mul(w10, w12)), W1 = fs::cvt(mul(-w12, w11)),
           W2 = fs::cvt(s32(u32(mul(w10, w10)) + u32(mul(w11, w11))));
  const fs t6 = u0 * fs::cvt(w00);
  const fs t7 = t6 + u1 * fs::cvt(w01);
  fs yc = t7 + fs::cvt(w02) * zero;
  const fs t8 = W0 * fs::cvt(w00);
  const fs t9 = t8 + W1 * fs::cvt(w01);
  fs ys = t9 + W2 * fs::cvt(w02);
  const fs t10 = u0 * u0;
  const fs t11 = fs::cvt(w10);
  const fs uu = (t10 + t11 * fs::cvt(w10)) + zero;
  g::charge(50);
  if (g::le(uu, zero)) return true;
  yc = yc / root(uu);
  const fs t12 = W0 * W0;
  const fs t13 = t12 + W1 * W1;
  const fs ww = t13 + W2 * W2;
  g::charge(12);
  if (g::le(ww, zero)) return true;
  ys = ys / root(ww);
  if (!arctan(-ys, yc, site + 0x2B0u)) return false;
  g::pc(site + 0x2B8u);
  g::wr16(s + OBJ_WORLD_ANGLES + 2, to_angle(lits + 52));
  return true;
}

// The pose copies take the matrix; the angle steps' calls from 0x8006E300
// (parent) and 0x8006E900 (part).
constexpr carrier_pose kPose = {0x8006E0B0u, true, 32, kParentLits, kPartLits, 0x8006E300u, 0x8006E900u, 0x1C0u, 0x50u,
                                world_angles};

// The pose in the parent's frame and the draw; false while an unwind passes.
bool pose_and_draw(u32 s) {
  if (!gx::call4(kRotYXZ, 0x8006E0A8u, u32(s32(g::rds16(s + OBJ_LOCAL_ANGLES))), u32(s32(g::rds16(s + OBJ_LOCAL_ANGLES + 2))),
                 u32(s32(g::rds16(s + OBJ_LOCAL_ANGLES + 4))), s + OBJ_LOCAL_MATRIX))
    return false;
  if (!pose_in_carrier(kPose, s)) return false;
  return gx::call3(kModelPacket, 0x8006ED5Cu, u32(s32(g::rds16(s + OBJ_MODEL))), s + OBJ_WORLD_POS, s + OBJ_WORLD_MATRIX);
}

}  // namespace

}  // namespace hinged_paths

using namespace hinged_paths;

// a0 = direction (+1 or -1), a1 = non-zero: no settle swing, a2 = the record.
GUEST_ROUTINE(8006DEA0, 8006ED80) {
  gx::frame fr(72, 56);
  for (const auto& k : kSaved) fr.keep(k.reg, k.slot);
  g::wr32(fr.sp() + 64, g::f(20).bits);
  g::wr32(fr.sp() + 68, g::f(22).bits);
  const s32 dir = g::rs(g::A0);
  const u32 swing_off = g::r(g::A1), s = g::r(g::A2);
  g::r(g::S0, s);
  g::r(g::S1, u32(dir));
  g::r(g::S2, swing_off);
  auto leave = [&] {
    g::pc(0x8006ED50u);
    for (const auto& k : kSaved) fr.restore(k.reg, k.slot);
    g::f(20, fs::of_bits(g::rd32(fr.sp() + 64)));
    g::f(22, fs::of_bits(g::rd32(fr.sp() + 68)));
    g::charge(11);
    fr.pop();
    g::ret();
  };
  g::pc(0x8006DED0u);
  g::charge(16);
  if (g::rds16(prog::kPause) == 0) {
    if (g::rds16(s + OBJ_SKIP_UPDATE) != 0) {
      g::wr16(s + OBJ_SKIP_UPDATE, 0);
      g::charge(3);
      return leave();
    }
    g::charge(4);
    if (g::rd32(s + REC_DESCRIPTOR) != 0) {
      if (!gx::call1(kObjectUpdate, 0x8006DF00u, s + OBJ_STATE_FLAGS)) return;
    }
    g::pc(0x8006DF08u);
    const u32 f = g::rd32(s + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME;
    g::wr32(s + OBJ_STATE_FLAGS, f);
    g::charge(6);
    if (f & OBJF_REMOVE) {
      g::wr16(s + REC_FLAGS, u16(g::rd16(s + REC_FLAGS) | object_pool::RECF_RELEASE));
      g::charge(5);
      return leave();
    }
    const s32 state = g::rds16(s + OBJ_FRAME_STATE);
    g::charge(4);
    if (state == 2) {
      turning(s, dir);
    } else if (state == 3 && swing_off == 0) {
      swing(s);
    }
  }
  if (!pose_and_draw(s)) return;
  leave();
}
