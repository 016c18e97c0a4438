// The aim that the players' track poses steer at a target object: the
// target's direction as two angles, the per-frame damped and accelerated
// turn of the aim state toward them, and the aim's offset eased into the
// track's angles toward the track's last frame.
#include "guest/aimed_track_poses/aimed_track_poses.h"

namespace aimed_track_poses {

using attached_poses::atan_angle;

namespace {
const fs kZero = fs::of_bits(0);
}

bool target_position(s16 target, u32* pos, const aim_shares& share) {
  g::charge(4 + share.index_test);
  if (!object_pool::in_pool(target)) {
    gx::skips(8 + share.record_test + 4 + share.kind_test);  // the record's flags and kind tests
    return false;                                            // none, as a negative index
  }
  const u32 r = object_pool::record(target);
  g::charge(8 + share.record_test);
  if (g::rd16(r + attached_poses::REC_FLAGS) & object_record::RECF_RELEASE) {
    gx::skips(4 + share.kind_test);  // the kind tests
    return false;
  }
  const s16 kind = g::rds16(r + attached_poses::REC_KIND);
  g::charge(4 + share.kind_test);
  if (kind == 1) {
    *pos = r + attached_poses::OBJ_WORLD_POS;
    return true;
  }
  if (kind == 2) {
    *pos = r + attached_poses::PART_POS;
    return true;
  }
  return false;
}

bool aim_angles(s32 vx, s32 vy, s32 vz, const aim_steps& s, u16* tx, u16* ty) {
  const fs fx = fs::cvt(vx), fz = fs::cvt(vz);
  const fs t0 = fx * fx;
  const fs sum = t0 + fz * fz;
  const fs h = g::lt(sum, kZero) ? kZero : fs::sqrt(sum);
  g::charge(12 + s.share.sum);
  if (!atan_angle(s.at_tx, fs::cvt(vy), h, s.k_tx, tx)) return false;
  const fs t1 = -fs::cvt(vx);
  return atan_angle(s.at_ty, t1, -fs::cvt(vz), s.k_ty, ty);
}

void steer(u32 e, u16 tx, u16 ty, const aim_steps& s) {
  const fs kd = g::rdf(s.k_damping);
  g::wr16(e + AIM_RATE, u16(fs::trunc(fs::cvt(g::rds16(e + AIM_RATE)) * kd)));
  g::wr16(e + AIM_RATE + 2, u16(fs::trunc(fs::cvt(g::rds16(e + AIM_RATE + 2)) * kd)));
  const s32 ex = s16(u16(tx - g::rd16(e + AIM_AIM)));
  const s32 ey = s16(u16(ty - g::rd16(e + AIM_AIM + 2)));
  const fs fx = fs::cvt(ex), fy = fs::cvt(ey);
  const fs t0 = fx * fx;
  const fs sum = t0 + fy * fy;
  const fs r = g::lt(sum, kZero) ? kZero : fs::sqrt(sum);
  g::charge(30 + s.share.damp);
  if (g::le(r, g::rdf(s.k_dead_zone))) {
    gx::skips(24 + s.share.pull);  // the pull toward the target
  } else {
    const fs kr = g::rdf(s.k_radius), kg = g::rdf(s.k_gain);
    const fs t1 = fs::cvt(g::rds16(e + AIM_RATE));
    g::wr16(e + AIM_RATE, u16(fs::trunc(t1 + (fx - (fx * kr) / r) * kg)));
    const fs t2 = fs::cvt(g::rds16(e + AIM_RATE + 2));
    g::wr16(e + AIM_RATE + 2, u16(fs::trunc(t2 + (fy - (fy * kr) / r) * kg)));
    g::charge(24 + s.share.pull);
  }
  g::wr16(e + AIM_AIM, u16(g::rd16(e + AIM_AIM) + g::rd16(e + AIM_RATE)));
  g::wr16(e + AIM_AIM + 2, u16(g::rd16(e + AIM_AIM + 2) + g::rd16(e + AIM_RATE + 2)));
  g::charge(10 + s.share.move);
}

void ease(u32 e, u32 out, s32 frame, s32 start, s32 count, const aim_steps& s) {
  g::charge(3 + s.share.ease_test);
  if (!(start < frame)) {
    gx::skips(45 + s.share.ease_body);  // the offsets and the eased angles
    return;
  }
  fs d[3];
  for (u32 i = 0; i < 3; ++i)
    d[i] = fs::cvt(s32(u32(s32(g::rds16(e + AIM_AIM + 2 * i))) - u32(s32(g::rds16(e + AIM_REST + 2 * i)))));
  const fs t0 = fs::cvt(s32(u32(frame) - u32(start)));
  const fs t = t0 / fs::cvt(s32(u32(count) - (u32(start) + 1u)));
  const fs k1 = g::rdf(s.k_unit);
  const fs u = k1 - t;
  const fs w = k1 - u * u;
  for (u32 i = 0; i < 3; ++i) {
    const fs t1 = fs::cvt(g::rds16(out + 2 * i));
    g::wr16(out + 2 * i, u16(fs::trunc(t1 + d[i] * w)));
  }
  g::charge(45 + s.share.ease_body);
}

}  // namespace aimed_track_poses
