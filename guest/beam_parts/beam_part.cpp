// The aiming beam part: the part step (flags, world pose, model, one-shot),
// a spin level that turns it while its side is active, a beam level that
// rises while it has a target, the beam model stretched from the muzzle to
// the target, and the target kind's fire routine on a countdown.
#include "guest/beam_parts/beam_parts.h"
#include "guest/object_pool/part_routine.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/object_pool/part_flags.h"
#include "guest/target_choice/target_choice.h"

using namespace beam_parts;
using g::fs;

namespace {

constexpr u32 kFireBlock = 24;  // eight words in the frame
constexpr s32 kLevelStep = 256, kLevelMax = 4096;

s32 conv(fs v, fs limit) { return s32(pose_maths::unsigned_word(v, limit, {.split_charge = 0, .plain_charge = 0})); }
fs cvt_s16(u32 a) { return fs::cvt(g::rds16(a)); }
fs cvt_s32(u32 a) { return fs::cvt(g::rds32(a)); }

// Target code, target point and fire kind; false while an unwind passes.
// A target that may not be aimed at, or no admitted player, is
// kNoUsableTarget; the lookup's none (and an index outside the pool) -1.
[[nodiscard]] bool choose_target(u32 rec, u32 root, s32* code, s32* kind) {
  g::charge(4);
  if ((g::rd16(root + OBJ_DRAW_FLAGS) & 0x80u) == 0) {
    *code = -1;
    return true;
  }
  static constexpr target_choice::choice kChoice{0x800F7D9Cu,     0,    2, 3, 5, 14, 30, 10, BEAM_TARGET, 0,
                                                 kNoUsableTarget, false};
  u32 t = 0;
  if (!target_choice::choose(kChoice, rec, root, code, &t)) return false;
  if (t != 0 && g::rd32(t + object_pool::REC_HANDLER) == kFiringHandler) *kind = g::rds32(t + TARGET_FIRE_KIND);
  return true;
}

void leave(const gx::frame& fr) {
  fr.restore(g::S1, 84);
  fr.restore(g::S0, 80);
  g::charge(4);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800F7B28, 800F852C) {
  const s32 muzzle = g::rs(g::A1);
  const bool active = g::r(g::A2) != 0;
  gx::frame fr(96, 88);
  fr.keep(g::S0, 80);
  fr.keep(g::S1, 84);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  const fs zero = fs::of_bits(0);

  // Links and flags: a root or parent index outside the pool names no
  // record, and the part is left as it stands (the routine leaves before
  // its flag merge).
  u32 root, parent;
  if (!object_pool::part_links(rec, &root, &parent)) {
    leave(fr);
    return;
  }
  g::r(g::S1, root);
  const u16 flags = object_pool::merge_part_flags(
      rec, root, parent, {.order = object_pool::STORED_ONCE, .own = object_pool::PART_OWN_FLAGS});
  g::charge(24);
  if (flags & 0x8000u) {
    leave(fr);
    return;
  }

  // Spin level and the z angle.
  if (g::rds16(kPause) == 0) {
    s32 spin = g::rds16(rec + BEAM_SPIN);
    if (active) {
      spin = s16(u16(spin + kLevelStep));
      if (spin >= kLevelMax) spin = kLevelMax;
    } else {
      spin = s16(u16(spin - kLevelStep));
      if (spin <= 0) spin = 0;
    }
    g::wr16(rec + BEAM_SPIN, u16(spin));
    g::wr16(rec + PART_ANGLES + 4, u16(g::rd16(rec + PART_ANGLES + 4) + g::rd16(rec + BEAM_SPIN)));
    g::charge(14);
  }

  // Reference pose and world position.
  const bool on_root = root == parent;
  const u32 pos = on_root ? root + OBJ_WORLD_POS : parent + PART_POS;
  const u32 mat = on_root ? root + OBJ_WORLD_MATRIX : parent + PART_MATRIX;
  g::pc(0x800F7C40u);
  pose_maths::place_offset_term_by_term(rec + PART_OFFSET, mat, pos, kBeamQ14, rec + PART_POS, 16, 20);

  // Local and world matrices.
  {
    const u32 ax = u32(s32(g::rds16(rec + PART_ANGLES))), ay = u32(s32(g::rds16(rec + PART_ANGLES + 2))),
              az = u32(s32(g::rds16(rec + PART_ANGLES + 4)));
    if (!gx::call4(prog::kRotYXZ, 0x800F7D00u, ax, ay, az, rec + PART_LOCAL_MATRIX)) return;
    const u32 r = g::r(g::S0);
    if (!gx::call3(prog::kMatrixProduct, 0x800F7D14u, mat, r + PART_LOCAL_MATRIX, r + PART_MATRIX)) return;
  }

  // The part's own model.
  {
    const u32 r = g::r(g::S0);
    const s32 model = g::rds16(r + PART_MODEL);
    g::charge(4);
    if (model >= object_parts::kFirstDrawnModel) {
      g::charge(4);
      if (g::rd16(root + OBJ_DRAW_FLAGS) & 0x200u) {
        if (!gx::call3(prog::kModelPacketAlt, 0x800F7D50u, u32(model), r + PART_POS, r + PART_MATRIX)) return;
      } else if (g::rd16(root + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
        if (!gx::call5(prog::kModelPacketThird, 0x800F7D70u, u32(model), r + PART_POS, r + PART_MATRIX, 15, 0x060E))
          return;
      } else {
        if (!gx::call3(prog::kModelPacket, 0x800F7D84u, u32(model), r + PART_POS, r + PART_MATRIX)) return;
      }
    }
  }

  // One-shot routine.
  if (object_pool::part_routine(g::r(g::S0), {.read_pc = 0,
                                              .test_charge = 4,
                                              .idle_charge = 0,
                                              .taken_charge = 5,
                                              .call_charge = 1,
                                              .call_pc = 0x800F7D90u,
                                              .address_mask = ~0u,
                                              .v0_copies = false}) == object_pool::ROUTINE_UNWIND)
    return;

  // Target and beam level.
  const u32 r = g::r(g::S0);
  s32 code = -1, kind = kNoFireKind;
  if (!choose_target(r, root, &code, &kind)) return;
  g::wr16(r + PART_TARGET_KEY, u16(code));
  {
    s32 level = g::rds16(r + BEAM_LEVEL);
    const s32 c = g::rds16(r + PART_TARGET_KEY);
    if (c >= 0) {
      level = s16(u16(level + kLevelStep));
      if (level >= kLevelMax) level = kLevelMax;
    } else {
      level = s16(u16(level - kLevelStep));
      if (level <= 0 || c < -254) level = 0;
    }
    g::wr16(r + BEAM_LEVEL, u16(level));
    g::charge(14);
    if (g::rds16(r + BEAM_LEVEL) == 0) {
      leave(fr);
      return;
    }
  }

  // Muzzle point and the direction to the target.
  for (u32 j = 0; j < 3; ++j) {
    g::mult(u32(s32(g::rds16(r + PART_MATRIX + 12 + 2 * j))), u32(muzzle));
    g::wr32(r + BEAM_MUZZLE + 4 * j, g::rd32(r + PART_POS + 4 * j) + u32(s32(g::lo()) >> 14));
    g::charge(9);
  }
  g::pc(0x800F7F60u);
  fs dx = fs::cvt(s32(g::rd32(r + BEAM_TARGET) - g::rd32(r + BEAM_MUZZLE)));
  fs dy = fs::cvt(s32(g::rd32(r + BEAM_TARGET + 4) - g::rd32(r + BEAM_MUZZLE + 4)));
  fs dz = fs::cvt(s32(g::rd32(r + BEAM_TARGET + 8) - g::rd32(r + BEAM_MUZZLE + 8)));
  g::charge(15);

  // Firing.
  const u32 block = fr.sp() + kFireBlock;
  if (u32(kind - 1) < 46u) {
    for (u32 j = 0; j < 3; ++j) g::wr32(block + 4 * j, g::rd32(r + BEAM_TARGET + 4 * j));
    g::charge(8);
    if (g::rds16(kPause) == 0) {
      g::wr16(r + BEAM_COUNTDOWN, u16(g::rd16(r + BEAM_COUNTDOWN) - 1u));
      g::charge(4);
    }
    if (kind == kGroundFireKind) {
      const u32 ground = (g::rd16(root + OBJ_DRAW_FLAGS) & 0x20u) ? root + OBJ_ALT_HEIGHT : root + (OBJ_WORLD_POS + 4);
      const s32 h = s32(g::rd32(ground) - g::rd32(r + BEAM_MUZZLE + 4));
      g::pc(0x800F8040u);
      const fs twice = dy + dy;
      const fs habs = fs::cvt(h < 0 ? s32(0u - u32(h)) : h);
      g::charge(12);
      if (g::le(twice.abs(), habs)) {
        dx = dx + dx;
        dy = dy + dy;
        dz = dz + dz;
        g::charge(4);
      } else {
        const fs s = fs::cvt(h);
        const fs xs = dx * s;
        dx = xs / dy;
        const fs zs = dz * s;
        dz = zs / dy;
        dy = s;
        g::charge(8);
      }
      g::wr32(block, u32(fs::trunc(dx + cvt_s32(r + BEAM_MUZZLE))));
      g::wr32(block + 4, u32(fs::trunc(dy + cvt_s32(r + BEAM_MUZZLE + 4))));
      g::wr32(block + 8, u32(fs::trunc(dz + cvt_s32(r + BEAM_MUZZLE + 8))));
      g::charge(15);
    }
    g::charge(3);
    if (g::rds16(r + BEAM_COUNTDOWN) < 0) {
      g::wr16(r + BEAM_COUNTDOWN, 1);
      const u32 tail[5] = {0, 0, 0, 0xFFFFFFFFu, 0};
      for (u32 i = 0; i < 5; ++i) g::wr32(block + 12 + 4 * i, tail[i]);
      const u32 fire = g::rd32(kRequestRoutines + 4u * u32(kind));
      g::r(g::A0, block);
      g::charge(14);
      g::pc(0x800F8130u);
      if (!g::call_ptr(fire)) return;
    }
  }

  // Aim: heading, pitch and the beam length.
  g::pc(0x800F8150u);
  g::f(12, -dx);
  g::f(14, -dz);
  g::charge(3);
  if (!g::call(prog::kArctan, 0x800F815Cu)) return;
  g::pc(0x800F8164u);
  s32 heading;
  {
    const fs a = g::f(0) * g::rdf(kBeamHeadingScale);
    heading = conv(a / g::rdf(kBeamHeadingDiv), g::rdf(kBeamHeadingLimit)) & 0xFFFF;
  }
  const fs qx = dx * dx;
  const fs qz = dz * dz;
  const fs sh = qx + qz;
  const fs hd = g::lt(sh, zero) ? zero : fs(fs::sqrt(sh));
  g::f(12, dy);
  g::f(14, hd);
  g::charge(24);
  if (!g::call(prog::kArctan, 0x800F81E0u)) return;
  g::pc(0x800F81E8u);
  s32 pitch;
  {
    const fs a = g::f(0) * g::rdf(kBeamPitchScale);
    pitch = conv(a / g::rdf(kBeamPitchDiv), g::rdf(kBeamPitchLimit)) & 0xFFFF;
  }
  const fs qy = dy * dy;
  const fs sxy = qx + qy;
  const fs sd = sxy + qz;
  const fs d = g::lt(sd, zero) ? zero : fs(fs::sqrt(sd));
  fs len = d * g::rdf(kBeamPerUnit);
  const fs lmax = g::rdf(kBeamMax);
  if (g::lt(lmax, len)) len = lmax;
  g::charge(26);

  // The beam matrix: row 2 stretched to the length, rows 0 and 1 as wide as the level.
  {
    const u32 r2 = g::r(g::S0);
    if (!gx::call4(prog::kAngleMatrix, 0x800F8280u, u32(s32(s16(u16(pitch)))), u32(s32(s16(u16(heading)))),
                   u32(s32(g::rds16(r2 + PART_ANGLES + 4))), r2 + PART_LOCAL_MATRIX))
      return;
  }
  const u32 r3 = g::r(g::S0);
  g::pc(0x800F8290u);
  for (u32 i = 6; i < 9; ++i) {
    const u32 at = r3 + PART_LOCAL_MATRIX + 2 * i;
    g::wr16(at, u16(fs::trunc(cvt_s16(at) * len)));
    g::charge(8);
  }
  for (u32 i = 0; i < 6; ++i) {
    const u32 at = r3 + PART_LOCAL_MATRIX + 2 * i;
    g::mult(u32(s32(g::rds16(at))), u32(s32(g::rds16(r3 + BEAM_LEVEL))));
    g::wr16(at, u16(s32(g::lo()) >> 14));
    g::charge(9);
  }
  if (!gx::call3(prog::kModelPacket, 0x800F8500u, kBeamModel, r3 + BEAM_MUZZLE, r3 + PART_LOCAL_MATRIX)) return;
  leave(fr);
}
