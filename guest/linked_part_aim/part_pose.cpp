// The steps every linked-part handler shares: the part inherits its owner's
// and parent's flags, takes its local pose from the owner's track (or the
// rest pose), and is placed in the world from its parent's pose; the target
// player choice, the aim blend and weight steps, the model drawing and the
// axis-angle rotation that several handlers use.
#include "guest/linked_part_aim/linked_part_aim.h"
#include "guest/object_pool/part_flags.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/target_choice/target_choice.h"

namespace linked_part_aim {

bool merge_flags(u32 part, u32 owner, u32 parent) {
  const u32 merged = object_pool::merge_part_flags(
      part, owner, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(10);
  return (merged & object_pool::RECF_RELEASE) != 0;
}

void rest_pose(u32 part) {
  pose_maths::rest_pose(part, pose_maths::WORDS_UP, kRestMatrix);
  g::charge(26);
}

bool open_track(u32 part, u32 owner, u32 scratch, u32 site, const open_words& w) {
  const s32 entry = pose_maths::track_number(part, owner);
  g::charge(w.choice);
  if (g::rd16(owner + OBJ_PART_CONTROL) & PARTC_MIRRORED)
    g::charge(w.mirrored);
  else
    gx::skips(w.mirrored);  // the mirrored entry's load
  g::r(g::A0, g::rd32(owner + OBJ_TRACK_BANK));
  g::r(g::A1, u32(entry));
  g::r(g::A2, part + PART_TRACK_STATE);
  g::r(g::A3, scratch);
  g::charge(w.moves);
  return g::call(kTrackOpen, site);
}

bool eval_track(u32 part, u32 owner, const track_eval& e) {
  const s32 frame = g::rds16(owner + OBJ_TRACK_FRAME);
  return gx::call_args(kTrackEval, e.site, e.moves, u32(frame), part + PART_TRACK_STATE, part + PART_OFFSET,
                       part + PART_ANGLES);
}

static bool parent_is_owner(u32 part) { return g::rds16(part + PART_PARENT) == g::rds16(part + PART_OWNER); }
u32 parent_matrix(u32 part, u32 owner, u32 parent) {
  return parent_is_owner(part) ? owner + OBJ_WORLD_MATRIX : parent + PART_MATRIX;
}
u32 parent_position(u32 part, u32 owner, u32 parent) {
  return parent_is_owner(part) ? owner + OBJ_WORLD_POS : parent + PART_POS;
}

void world_position(u32 part, u32 pm, u32 pp, u32 scale) {
  pose_maths::place_offset({.offset = part + PART_OFFSET,
                            .base = pm,
                            .base_pos = pp,
                            .scale = scale,
                            .out = part + PART_POS,
                            .charge = 30,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});
}

void world_matrix(u32 part, u32 pm, int lead, int per_element) {
  s32 r[9];
  pose_maths::local_rotation(part + PART_ANGLES, r, pose_maths::ROTATION_PLAIN);
  g::charge(lead + pose_maths::kRotationProductCycles);
  pose_maths::rotate_into(r, pm, part + PART_MATRIX, {.reads = pose_maths::BASE_READ_FIRST, .element_loop = 0});
  g::charge(9 * (per_element + pose_maths::kElementProductCycles));
}

frame_result frame_sequence(u32 part, u32 owner, u32 parent, u32 scratch, u32 scale, const frame_sites& s) {
  // The words of its steps as they charge them: what a path that leaves
  // the sequence early, or passes by the rest pose or the open, does not run
  // is declared left out.
  constexpr int kMerge = 10, kMode = 3, kRest = 26, kOpen = 11 + 4, kEval = 7, kMirror = 12, kPlace = 6 + 90;
  const int after_rest = kOpen + kEval + kMirror + kPlace + s.matrix_lead + 9 * s.matrix_element;
  static_assert(kMerge + kMode + kRest + kOpen + kEval + kMirror + kPlace + 80 + 9 * 18 ==
                frame_sequence_words({.open = 0, .eval = 0, .matrix_lead = 80, .matrix_element = 18}));
  if (merge_flags(part, owner, parent)) {
    gx::skips(kMode + kRest + after_rest);
    return FRAME_DONE;
  }
  const s32 mode = g::rds16(owner + OBJ_FRAME_STATE);
  g::charge(kMode);
  if (mode == 0) {
    rest_pose(part);
    gx::skips(after_rest);
    return FRAME_DONE;
  }
  gx::skips(kRest);
  if (mode == 1) {
    if (!open_track(part, owner, scratch, s.open, {.choice = 5, .mirrored = 0, .moves = 4})) return FRAME_UNWIND;
    g::charge(3);
    if (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_RESET_AIM) {
      g::wr16(part + PART_AIM_SETUP, 0);
      g::charge(1);
    } else {
      gx::skips(1);  // the set-up flag's store
    }
  } else {
    gx::skips(kOpen);
  }
  if (!eval_track(part, owner, {.site = s.eval, .moves = 5})) return FRAME_UNWIND;
  mirror_track_values(part, owner, {.test = 3, .negations = 9});
  const u32 pm = parent_matrix(part, owner, parent), pp = parent_position(part, owner, parent);
  g::charge(6);
  world_position(part, pm, pp, scale);
  world_matrix(part, pm, s.matrix_lead, s.matrix_element);
  return FRAME_POSED;
}

s32 select_player(u32 owner) {
  const s32 found = target_choice::admitted_player(owner);
  g::charge(2 * 12 + 8);  // 12 per player, 8 for the choice
  return found;
}

void copy3(u32 dst, u32 src) {
  for (u32 i = 0; i < 3; ++i) g::wr32(dst + 4 * i, g::rd32(src + 4 * i));
  g::charge(6);
}

void blend_aim_point(u32 part, u32 step, u32 limit, u32 one, const blend_words& w) {
  const fs t0 = g::rdf(part + PART_AIM_BLEND) + g::rdf(step);
  g::wrf(part + PART_AIM_BLEND, t0);
  g::charge(w.advance);
  if (g::lt(g::rdf(limit), t0)) {
    g::wrf(part + PART_AIM_BLEND, g::rdf(limit));
    g::charge(w.clamp);
  } else {
    gx::skips(w.clamp);  // the limit's store
  }
  const fs t = g::rdf(part + PART_AIM_BLEND);
  const fs u = g::rdf(one) - t;
  for (u32 i = 0; i < 3; ++i) {
    const fs t1 = u * fs::cvt(g::rds32(part + PART_AIM_FROM + 4 * i));
    const fs v = t1 + t * fs::cvt(g::rds32(part + PART_AIM_TARGET + 4 * i));
    g::wr32(part + PART_AIM_POINT + 4 * i, u32(fs::trunc(v)));
  }
  g::charge(w.point);
}

void step_weight(u32 part, bool up, u32 rise, u32 limit, u32 fall, const weight_words& ww) {
  g::charge(ww.both);
  if (up) {
    const fs w = g::rdf(part + PART_AIM_WEIGHT) + g::rdf(rise);
    g::wrf(part + PART_AIM_WEIGHT, w);
    g::charge(ww.rise);
    if (g::lt(g::rdf(limit), w)) {
      g::wrf(part + PART_AIM_WEIGHT, g::rdf(limit));
      g::charge(ww.rise_clamp);
    } else {
      gx::skips(ww.rise_clamp);  // the limit's store
    }
    gx::skips(ww.fall + ww.fall_clamp);  // the fall
  } else {
    gx::skips(ww.rise + ww.rise_clamp);  // the rise
    const fs w = g::rdf(part + PART_AIM_WEIGHT) - g::rdf(fall);
    g::wrf(part + PART_AIM_WEIGHT, w);
    g::charge(ww.fall);
    if (g::lt(w, fzero())) {
      g::wrf(part + PART_AIM_WEIGHT, fzero());
      g::charge(ww.fall_clamp);
    } else {
      gx::skips(ww.fall_clamp);  // the store of 0
    }
  }
}

bool draw_part(u32 part, u32 owner, u32 models, const draw_sites& s) {
  // The two tests three words each, the alt and plain builders' calls five,
  // the lit builder's test two and its call seven, the choice the rest.
  const int builders = s.lit ? 5 + 2 + 7 + 5 : 5 + 5, choice = s.words - 6 - builders;
  const s32 mode = g::rds16(owner + OBJ_DRAW_SELECT);
  g::charge(3);
  if (mode < 0) {
    gx::skips(s.words - 3);  // the model tests, the choice and the builders
    return true;
  }
  s32 m = g::rds16(models + PART_MODEL);
  g::charge(3);
  if (m < kNoDrawBelow) {
    gx::skips(s.words - 6);  // the choice and the builders
    return true;
  }
  if (mode > 0 && g::rds16(models + PART_MODEL_ALT) >= kNoDrawBelow) m = g::rds16(models + PART_MODEL_ALT);
  g::charge(choice);
  const u32 pos = part + PART_POS, mat = part + PART_MATRIX;
  if (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) {
    gx::skips(builders - 5);  // the builders not chosen
    return gx::call3(kModelPacketAlt, s.alt, u32(m), pos, mat);
  }
  if (s.lit) {
    g::charge(2);
    if (g::rd16(owner + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
      gx::skips(5 + 5);  // the alt and plain builders
      return gx::call5(kModelPacketThird, s.lit, u32(m), pos, mat, u32(kDrawLitA), u32(kDrawLitB));
    }
    gx::skips(5 + 7);  // the alt and lit builders
  } else {
    gx::skips(5);  // the alt builder
  }
  return gx::call3(kModelPacket, s.plain, u32(m), pos, mat);
}

void axis_matrix(s16 m[9], const s32 v[3], s32 a, u32 n, u32 k, const axis_words& w) {
  const fs fx = fs::cvt(v[0]), fy = fs::cvt(v[1]), fz = fs::cvt(v[2]);
  const fs t1 = fx * fx;
  const fs t2 = t1 + fy * fy;
  const fs len = root(t2 + fz * fz);
  g::charge(w.length);
  if (g::le(len, fzero())) {
    for (int i = 0; i < 9; ++i) m[i] = s16(i % 4 == 0 ? 0x4000 : 0);
    g::charge(w.identity);
    gx::skips(w.rotation);  // the rotation about the axis
    return;
  }
  gx::skips(w.identity);  // the identity
  const fs kk = g::rdf(n) / len;
  const fs x = fx * kk, y = fy * kk, z = fz * kk;
  const fs c = fs::cvt(cosine(a)), s = fs::cvt(sine(a));
  const fs t = g::rdf(k) - c;
  m[0] = s16(fs::trunc((x * x) * t + c));
  const fs pxy = (x * y) * t, qz = z * s;
  m[1] = s16(fs::trunc(pxy + qz));
  const fs pxz = (x * z) * t, qy = y * s;
  m[2] = s16(fs::trunc(pxz - qy));
  m[3] = s16(fs::trunc(pxy - qz));
  m[4] = s16(fs::trunc((y * y) * t + c));
  const fs pyz = (y * z) * t, qx = x * s;
  m[5] = s16(fs::trunc(pyz + qx));
  m[6] = s16(fs::trunc(pxz + qy));
  m[7] = s16(fs::trunc(pyz - qx));
  m[8] = s16(fs::trunc((z * z) * t + c));
  g::charge(w.rotation);
}

}  // namespace linked_part_aim
