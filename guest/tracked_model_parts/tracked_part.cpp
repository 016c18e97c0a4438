// The per-frame routine of a part that plays its own key-framed track: it
// follows its root's flags and phase, is placed in its parent's frame and
// drawn; then, unless paused, it runs the root's movement sound, turns its
// draw matrix back into three angles and emits particles there.
#include <initializer_list>

#include "guest/attached_poses/attached_poses.h"
#include "guest/tracked_model_parts/tracked_model_parts.h"
#include "guest/object_pool/part_flags.h"

using namespace tracked_model_parts;

namespace {

constexpr u32 kFrame = 104, kSlotLength = 16, kSlotAngles = 24;
constexpr u32 kSlotS0 = 72, kSlotRa = 88, kSlotF20 = 96, kSlotF22 = 100;

// The reset of phase 0: local offset and world position 0, identity draw matrix.
void reset(u32 part) {
  for (u32 a : {124u, 120u, 116u, 136u, 132u, 128u}) g::wr32(part + a, 0);
  for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, i % 4 == 0 ? 0x4000u : 0u);
  g::charge(20);
}

// atan2(y, x) by the arctangent at `site`, converted with conversion n (0..4).
bool angle(u32 site, fs y, fs x, u32 n, u16* out) {
  return attached_poses::atan_angle(site, y, x, kAngleK + 12 * n, out);
}

// The three angles of the draw matrix W into X, Y, Z at `out`. False while
// an unwind passes.
bool matrix_angles(u32 part, u32 out) {
  const u32 w = part + PART_MATRIX;
  auto el = [w](u32 i) { return g::rds16(w + 2 * i); };
  g::pc(0x800DDE10u);
  g::wr16(out + 2, 0);
  const s32 w10 = el(3), w11 = el(4), w12 = el(5);
  g::charge(8);
  u16 a;
  if (w10 == 0 && w11 == 0) {
    g::wr16(out, w12 < 0 ? 0xC000u : 0x4000u);
    g::charge(6);
    if (!angle(0x800DDE68u, fs::cvt(el(1)), fs::cvt(el(0)), 0, &a)) return false;
    g::wr16(out + 4, a);
    return true;
  }
  if (w10 == 0 && w11 > 0 && w12 == 0) {
    g::wr16(out, 0);
    g::wr16(out + 4, 0);
    g::charge(8);
    if (!angle(0x800DDEFCu, fs::cvt(el(6)), fs::cvt(el(8)), 1, &a)) return false;
    g::wr16(out + 2, a);
    return true;
  }
  g::pc(0x800DDF58u);
  g::charge(6);
  if (!angle(0x800DDF78u, -fs::cvt(w10), fs::cvt(w11), 2, &a)) return false;
  g::wr16(out + 4, a);
  {
    const fs f10 = fs::cvt(w10), f11 = fs::cvt(w11);
    const fs q0 = f10 * f10;
    const fs q1 = f11 * f11;
    const fs q = q0 + q1;
    g::charge(12);
    if (!angle(0x800DE024u, fs::cvt(w12), root(q), 3, &a)) return false;
    g::wr16(out, a);
  }
  const s32 p = mul(w10, w12), r = mul(sub(0, w12), w11), t = add(mul(w11, w11), mul(w10, w10));
  const fs zero = fzero();
  const fs ux = fs::cvt(w11), uy = fs::cvt(sub(0, w10));
  const fs vx = fs::cvt(p), vy = fs::cvt(r), vz = fs::cvt(t);
  const fs e0 = fs::cvt(el(0)), e1 = fs::cvt(el(1)), e2 = fs::cvt(el(2));
  fs an = ux * e0;
  const fs a1 = uy * e1;
  an = an + a1;
  const fs a2 = e2 * zero;
  an = an + a2;
  fs bn = vx * e0;
  const fs b1 = vy * e1;
  bn = bn + b1;
  const fs n = vz * e2;
  fs lu = ux * ux;
  const fs lu1 = uy * uy;
  lu = lu + lu1;
  lu = lu + zero;
  bn = bn + n;
  g::charge(44);
  if (g::le(lu, zero)) return true;
  an = an / root(lu);
  fs lv = vx * vx;
  const fs lv1 = vy * vy;
  lv = lv + lv1;
  const fs lv2 = vz * vz;
  lv = lv + lv2;
  g::charge(14);
  if (g::le(lv, zero)) return true;
  bn = bn / root(lv);
  if (!angle(0x800DE1C0u, -bn, an, 4, &a)) return false;
  g::wr16(out + 2, a);
  return true;
}

// Steps 2 to the particles; false while an unwind passes.
bool body(u32 part, u32 sp) {
  g::pc(0x800DD84Cu);
  u32 root, parent;
  if (!object_pool::part_links(part, &root, &parent)) return true;  // hangs on nothing: left alone
  g::r(g::S3, root);
  g::r(g::S1, parent);
  g::charge(20);
  g::pc(0x800DD89Cu);
  if (merge_flags(part, root, parent)) return true;
  g::pc(0x800DD8CCu);
  const s32 phase = g::rds16(root + OBJ_FRAME_STATE);
  g::charge(4);
  if (phase == 0) {
    reset(part);
    return true;
  }
  if (phase == 1) {
    g::pc(0x800DD92Cu);
    if (!open_track(part, root, sp + kSlotLength, 0x800DD94Cu, {.choice = 5, .mirrored = 0, .moves = 4})) return false;
  }
  g::pc(0x800DD954u);
  g::charge(3);
  if (g::rds16(part + PART_TRACK_STATE) == 0) return true;
  g::charge(3);
  if (g::rds16(part + PART_MODEL) < 128) return true;
  g::pc(0x800DD970u);
  if (!eval_track(part, root, 0x800DD974u)) return false;
  g::pc(0x800DD97Cu);
  mirror_pose(part, root, false);  // its paths declare nothing yet
  g::pc(0x800DD9B0u);
  const u32 pm = parent_matrix(part, root, parent), pp = parent_position(part, root, parent);
  g::charge(6);
  world_position(part, pm, pp, kTrackScale);
  g::pc(0x800DDB44u);
  world_matrix(part, pm, 80, 18);
  g::pc(0x800DDDC4u);
  const bool alt = (g::rd16(root + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) != 0;
  g::charge(5);
  if (!gx::call3(alt ? kModelPacketAlt : kModelPacket, alt ? 0x800DDDDCu : 0x800DDDF4u,
                 u32(g::rds16(part + PART_MODEL)), part + PART_POS, part + PART_MATRIX))
    return false;
  g::pc(0x800DDDFCu);
  g::charge(3);
  if (g::rds16(prog::kPause) != 0) return true;
  if (!gx::call_args(kMovementSound, 0x800DDE08u, 2, root + object_pool::REC_BLOCK, part + PART_POS)) return false;
  g::r(g::S2, part + PART_MATRIX);
  g::r(g::S1, part + PART_MATRIX + 6);
  if (!matrix_angles(part, sp + kSlotAngles)) return false;
  g::pc(0x800DE214u);
  const u32 amount = (g::rd16(root + OBJ_DRAW_FLAGS) & DRAWF_SOUND_ON) ? g::rd32(root + OBJ_MOVED) : 0u;
  g::charge(6);
  return gx::call_args(kTrailParticles, 0x800DE230u, 3, part + PART_POS, sp + kSlotAngles, g::r(g::A2), amount);
}

}  // namespace

// A part that plays its own track, placed in its parent's frame, drawn, with
// the root's movement sound and particles.
GUEST_ROUTINE(800DD828, 800DE25C) {
  gx::frame fr(kFrame, int(kSlotRa));
  attached_poses::keep_regs(fr.sp(), kSlotS0, 4, kSlotF20, kSlotF22);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  if (!body(part, fr.sp())) return;
  g::pc(0x800DE238u);
  attached_poses::restore_regs(fr.sp(), kSlotS0, 4, kSlotF20, kSlotF22);
  fr.pop();
  g::charge(2);
  g::ret();
}
