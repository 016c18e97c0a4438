// Steps both aiming parts share: the animated pose from the root's track
// and the parent's frame, the aim state (target, aim point, direction and
// weight), the search for the reference part, the in-place turn of the draw
// matrix and the draw.
#include <initializer_list>

#include "guest/aim_model_parts/aim_model_parts.h"
#include "guest/object_pool/part_search.h"
#include "guest/pose_maths/pose_maths.h"

namespace aim_model_parts {

namespace {

// Words of the transform's steps after the flag merge: the phase tests, the
// reset, the track's opening, the track and model tests, the evaluation's
// call, and the pose (mirror, frame choice, world position, local rotation,
// animated matrix: 13 + 6 + 94 + 51 + 109).
constexpr int kPhase = 7, kReset = 17, kOpen = 10, kGuard = 7, kEvaluate = 3, kPose = 273;
// The pose's steps: the mirror (its bit's test, then three negations), the
// frame choice, the world position, the local rotation, the animated matrix.
constexpr int kMirror = 13, kMirrorTest = 4, kFrameChoice = 6, kWorld = 94, kRotation = 51, kMatrix = 109;
static_assert(kMirror + kFrameChoice + kWorld + kRotation + kMatrix == kPose);

// Phase 0: local offset and world position 0, identity draw matrix.
void reset(u32 part) {
  for (u32 a : {124u, 120u, 116u, 136u, 132u, 128u}) g::wr32(part + a, 0);
  for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, i % 4 == 0 ? 0x4000u : 0u);
  g::charge(17);  // the fifteen stores, the 0x4000 and the jump to the exit
}

// The local rotation of the part's three angles times the frame matrix `pm`,
// into the animated matrix.
void animated_matrix(u32 part, u32 pm) {
  pose_maths::compose_rotation(part + PART_ANGLES, pm, part + PART_AIM_MATRIX,
                               {.rotation = pose_maths::ROTATION_PLAIN,
                                .product = {.reads = pose_maths::BASE_READ_PER_ELEMENT, .element_loop = 0}});
  g::charge(kRotation + kMatrix + pose_maths::kRotationProductCycles + pose_maths::kCompositionProductCycles);
}

}  // namespace

frame_result animated_pose(u32 part, u32 root, u32 parent, const pose_sites& s) {
  const bool released = merge_flags(part, root, parent);
  g::charge(2);  // the release test's branch
  if (released) {
    gx::skips(kPhase + kReset + kOpen + kGuard + kEvaluate + kPose + s.rest);  // every later step
    return FRAME_DONE;
  }
  const s32 phase = g::rds16(root + OBJ_FRAME_STATE);
  g::charge(3);  // the phase load and its test for 0
  if (phase == 0) {
    gx::skips(kPhase - 3);  // the test for 1 and the jump to the evaluation
    reset(part);
    gx::skips(kOpen + kGuard + kEvaluate + kPose + s.rest);  // every later step
    return FRAME_DONE;
  }
  g::charge(2);  // the test for 1
  if (phase == 1) {
    gx::skips(kPhase - 5 + kReset);  // the jump to the evaluation and the reset
    if (!open_track(part, root, s.scratch, s.open)) return FRAME_UNWIND;
  } else {
    g::charge(2);  // the jump to the evaluation
    gx::skips(kReset + kOpen);
  }
  g::charge(3);
  if (g::rds16(part + PART_TRACK_STATE) == 0) {
    gx::skips(kGuard - 3 + kEvaluate + kPose);  // the model test, the evaluation and the pose
    return FRAME_POSED;
  }
  // The model test's words hold the evaluation's argument moves, which the
  // evaluation charges on the way that makes it.
  if (g::rds16(part + PART_MODEL) < 128) {
    g::charge(kGuard - 3);
    gx::skips(kEvaluate + kPose);  // the evaluation and the pose
    return FRAME_POSED;
  }
  if (!eval_track(part, root, {.site = s.eval, .moves = 5})) return FRAME_UNWIND;
  g::charge(kMirrorTest);
  if (pose_maths::mirror_track(part, root))
    g::charge(kMirror - kMirrorTest);
  else
    gx::skips(kMirror - kMirrorTest);  // the three negations
  const u32 pm = parent_matrix(part, root, parent), pp = parent_position(part, root, parent);
  // The split of the frame choice is an estimate: the parent's addresses are
  // set first, the root's take their place (2 words) where the parent is it.
  g::charge(kFrameChoice - 2);
  if (pm == root + OBJ_WORLD_MATRIX)
    g::charge(2);
  else
    gx::skips(2);  // the root's addresses
  world_position(part, pm, pp, s.scale);
  g::charge(kWorld - 3 * 30);  // the scale's load and the set-up beside the three components
  animated_matrix(part, pm);
  return FRAME_POSED;
}

namespace {

// First call: the aim fields' starting values.
void first_call(u32 part, u32 k) {
  g::charge(3);  // the flag's load and its branch
  if (g::rds16(part + PART_AIM_SETUP) != 0) {
    gx::skips(27);  // the set-up's stores
    return;
  }
  g::wr16(part + PART_AIM_SETUP, 1);
  g::wr16(part + PART_TARGET_KEY, u16(kAimOff));
  g::wr32(part + PART_AIM_BLEND, g::rd32(k + K_SETUP_BLEND));
  for (u32 i = 0; i < 3; ++i) {
    g::wr32(part + PART_AIM_TARGET + 4 * i, 0);
    g::wr32(part + PART_AIM_FROM + 4 * i, 0);
  }
  g::wr32(part + PART_AIM_WEIGHT, 0);
  for (u32 i = 0; i < 3; ++i) g::wrf(part + PART_AIM_DIR + 4 * i, cvt16(part + PART_AIM_MATRIX + 12 + 2 * i));
  g::charge(27);
}

// The target's key (player index, object id + 2), with its point copied to
// PART_AIM_TARGET; or a negative key that only is stored. False while an
// unwind passes.
bool choose_target(u32 part, u32 root, u32 find_site, s32* key, bool* found) {
  *found = false;
  const u32 flags = g::rd16(root + OBJ_DRAW_FLAGS);
  g::charge(4);
  if ((flags & DRAWF_AIMING) == 0) {
    *key = kAimOff;
    return true;
  }
  const s32 id = g::rds16(root + OBJ_TARGET_ID);
  g::charge(2);
  if (id < 0) {
    const s32 p = select_player(root);
    if (p < 0) {
      *key = -1;
      return true;
    }
    copy3(part + PART_AIM_TARGET, player_record::record(u32(p)));
    *key = p;
    *found = true;
    return true;
  }
  if (!gx::call1(prog::kFindObject, find_site, u32(id))) return false;
  const s32 n = s16(g::r(g::V0));
  g::charge(4);
  if (n < 0) {
    *key = n;  // the lookup's negative result, stored as it is
    return true;
  }
  // An index outside the pool names no record: the lookup's none.
  const u32 t = object_pool::in_pool(n) ? rec(n) : 0;
  g::charge(8);
  if (t == 0 || (g::rd32(t + OBJ_STATE_FLAGS) & OBJF_TARGETABLE) == 0) {
    *key = -1;
    return true;
  }
  copy3(part + PART_AIM_TARGET, t + OBJ_WORLD_POS);
  *key = add(g::rds16(root + OBJ_TARGET_ID), 2);
  *found = true;
  return true;
}

// A new target restarts the blend: from the target itself when the weight is
// 0.0, else from the current aim point.
void take_key(u32 part, s32 key, bool found, u32 k) {
  g::charge(4);
  if (found && key != g::rds16(part + PART_TARGET_KEY)) {
    if (g::eq(g::rdf(part + PART_AIM_WEIGHT), fzero())) {
      copy3(part + PART_AIM_FROM, part + PART_AIM_TARGET);
      g::wr32(part + PART_AIM_BLEND, g::rd32(k + K_CHANGE_BLEND));
    } else {
      copy3(part + PART_AIM_FROM, part + PART_AIM_POINT);
      g::wr32(part + PART_AIM_BLEND, 0);
    }
    g::charge(8);
  }
  g::wr16(part + PART_TARGET_KEY, u16(key));
}

// The unit aim direction toward the aim point (its y lowered by kAimHeight),
// scaled by the constant; false when the vector has no length.
bool aim_direction(u32 part, u32 k, u32 vec) {
  const s32 dxi = sub(g::rds32(part + PART_AIM_POINT), g::rds32(part + PART_POS));
  const s32 dyi = sub(sub(g::rds32(part + PART_AIM_POINT + 4), kAimHeight), g::rds32(part + PART_POS + 4));
  const s32 dzi = sub(g::rds32(part + PART_AIM_POINT + 8), g::rds32(part + PART_POS + 8));
  const fs dx = fs::cvt(dxi), dy = fs::cvt(dyi), dz = fs::cvt(dzi);
  g::wrf(vec, dx);
  g::wrf(vec + 4, dy);
  g::wrf(vec + 8, dz);
  const fs xx = dx * dx;
  const fs yy = dy * dy;
  fs l2 = xx + yy;
  const fs zz = dz * dz;
  l2 = l2 + zz;
  const fs len = root(l2);
  g::charge(30);
  if (g::le(len, fzero())) return false;
  const fs gain = g::rdf(k + K_DIR) / len;
  for (u32 i = 0; i < 3; ++i) g::wrf(vec + 4 * i, g::rdf(vec + 4 * i) * gain);
  for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_AIM_DIR + 4 * i, g::rd32(vec + 4 * i));
  g::charge(24);
  return true;
}

}  // namespace

bool aim_state(u32 part, u32 root, u32 k, u32 find_site, u32 vec) {
  first_call(part, k);
  s32 key = 0;
  bool found = false;
  if (!choose_target(part, root, find_site, &key, &found)) return false;
  take_key(part, key, found, k);
  blend_aim_point(part, k + K_STEP, k + K_LIMIT, k + K_ONE);
  const bool valid = aim_direction(part, k, vec);
  const bool up = valid && g::rds16(part + PART_TARGET_KEY) != kAimOff;
  g::charge(4);
  step_weight(part, up, k + K_RISE, k + K_WLIMIT, k + K_FALL);
  return true;
}

s32 reference_part(u32 part, s32 track) {
  // A root index past the pool names no record: the walk has nowhere to
  // start, as below.
  const s32 root_index = g::rds16(part + PART_OWNER);
  if (!object_pool::in_pool(root_index)) return -2;
  const u32 root = rec(root_index);
  const s32 kind = g::rds16(root + object_pool::REC_KIND);
  g::charge(12);
  s32 i;
  if (kind == object_pool::KIND_OBJECT) {
    i = object_pool::next_index(root);
  } else if (kind == object_pool::KIND_PART) {
    const s32 r = g::rds16(root + PART_OWNER);
    // A root index past the pool names no record: the walk has nowhere to start.
    i = object_pool::in_pool(r) ? object_pool::next_index(rec(r)) : -1;
    g::charge(10);
  } else {
    return -3;
  }
  // Indices past the pool end the walk like the list's end.
  static constexpr object_pool::part_walk kWalk{.pass_pc = 0,
                                                .pass = 0,
                                                .pass_loop = 0,
                                                .in_pool = 0,
                                                .in_pool_loop = 12,
                                                .kind = 0,
                                                .not_object = 0,
                                                .wrong = 0,
                                                .part = 0,
                                                .next_loop = 0,
                                                .none = -2,
                                                .wrong_kind = -3};
  return object_pool::walk_part_chain(i, track, kWalk);
}

void turn_by(u32 part, u32 q) {
  const u32 p = part + PART_MATRIX;
  for (u32 i = 0; i < 3; ++i) {
    const s32 r0 = g::rds16(p + 6 * i), r1 = g::rds16(p + 6 * i + 2), r2 = g::rds16(p + 6 * i + 4);
    s32 x[3];
    for (u32 j = 0; j < 3; ++j) {
      const s32 p0 = mul(r0, g::rds16(q + 2 * j));
      const s32 p1 = mul(r1, g::rds16(q + 6 + 2 * j));
      const s32 p2 = mul(r2, g::rds16(q + 12 + 2 * j));
      x[j] = add(add(p0, p1), p2) >> 14;
    }
    for (u32 j = 0; j < 3; ++j) g::wr16(p + 6 * i + 2 * j, u16(x[j]));
    g::charge(40);
  }
}

bool draw(u32 part, u32 root, const draw_sites& s) {
  const u32 model = u32(g::rds16(part + PART_MODEL)), pos = part + PART_POS, mat = part + PART_MATRIX;
  g::charge(6);
  if (g::rd16(root + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) return gx::call3(kModelPacketAlt, s.alt, model, pos, mat);
  g::charge(3);
  if (g::rd16(root + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER)
    return gx::call5(kModelPacketThird, s.lit, model, pos, mat, u32(kDrawLitA), u32(kDrawLitB));
  return gx::call3(kModelPacket, s.plain, model, pos, mat);
}

}  // namespace aim_model_parts
