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
    // The open's 10 words (0x800DAA38-0x800DAA5C, 0x800DBAA0-0x800DBAC4):
    // the entry's choice 5, the mirrored entry's load, two moves and the
    // jal pair with the third move in its slot (the split an estimate but
    // for the mirrored load's address).
    if (!open_track(part, root, s.scratch, s.open, {.choice = 5, .mirrored = 1, .moves = 2})) return FRAME_UNWIND;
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
  pose_maths::mirror_track_values(part, root, {.test = kMirrorTest, .negations = kMirror - kMirrorTest});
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
void first_call(u32 part, u32 k, const aim_words& w) {
  g::charge(w.first_test);  // the flag's load and its branch
  if (g::rds16(part + PART_AIM_SETUP) != 0) {
    gx::skips(w.first_setup);  // the set-up's stores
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
  g::charge(w.first_setup);
}

// How the choice ended: aiming off, a negative key that only is stored, or a
// found target whose key is tested against the stored one.
enum choice_end { CHOICE_OFF, CHOICE_NONE, CHOICE_FOUND, CHOICE_UNWIND };

constexpr int object_way(const aim_words& w) {
  return w.lookup_arg + 2 + w.lookup_answer + w.object_record + w.object_none + w.object_done;
}
constexpr int player_way(const aim_words& w) { return target_choice::player_way_words(w.players) + w.player_done; }

// The target's key (player index, object id + 2), with its point copied to
// PART_AIM_TARGET; or a negative key.
choice_end choose_target(u32 part, u32 root, u32 find_site, const aim_words& w, s32* key) {
  const u32 flags = g::rd16(root + OBJ_DRAW_FLAGS);
  g::charge(w.aim_test);
  if ((flags & DRAWF_AIMING) == 0) {
    gx::skips(w.id_test + player_way(w) + object_way(w));  // the id's test and both ways
    *key = kAimOff;
    return CHOICE_OFF;
  }
  const s32 id = g::rds16(root + OBJ_TARGET_ID);
  g::charge(w.id_test);
  if (id < 0) {
    gx::skips(object_way(w));  // the object's way
    const s32 p = target_choice::admitted_player(root, w.players);
    if (p < 0) {
      gx::skips(w.player_done);  // the player's point
      *key = -1;
      return CHOICE_NONE;
    }
    const u32 pr = player_record::record(u32(p));
    for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_AIM_TARGET + 4 * i, g::rd32(pr + 4 * i));
    g::charge(w.player_done);
    *key = p;
    return CHOICE_FOUND;
  }
  gx::skips(player_way(w));  // the players' way
  g::r(g::A0, u32(id));
  g::charge(w.lookup_arg);
  if (!g::call(prog::kFindObject, find_site)) return CHOICE_UNWIND;
  const s32 n = s16(g::r(g::V0));
  g::charge(w.lookup_answer);
  if (n < 0) {
    gx::skips(w.object_record + w.object_none + w.object_done);  // the record's test and the target point
    *key = n;                                                    // the lookup's negative result, stored as it is
    return CHOICE_NONE;
  }
  // An index outside the pool names no record: the lookup's none.
  const u32 t = object_pool::in_pool(n) ? rec(n) : 0;
  g::charge(w.object_record);
  if (t == 0 || (g::rd32(t + OBJ_STATE_FLAGS) & OBJF_TARGETABLE) == 0) {
    g::charge(w.object_none);
    gx::skips(w.object_done);  // the target point
    *key = -1;
    return CHOICE_NONE;
  }
  gx::skips(w.object_none);  // the way of a record that may not be aimed at
  for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_AIM_TARGET + 4 * i, g::rd32(t + OBJ_WORLD_POS + 4 * i));
  g::charge(w.object_done);
  *key = add(g::rds16(root + OBJ_TARGET_ID), 2);
  return CHOICE_FOUND;
}

// The key stored; a found key that differs from the stored one restarts the
// blend: from the target itself when the weight is 0.0, else from the
// current aim point.
void take_key(u32 part, s32 key, choice_end end, u32 k, const aim_words& w) {
  if (end != CHOICE_FOUND) {
    gx::skips(w.key_tests + w.weight_test + w.from_target + w.from_point);  // the found key's tests
    if (end == CHOICE_OFF && w.off_store != 0) {
      g::charge(w.off_store);
      gx::skips(w.key_store);  // the other keys' store
    } else {
      g::charge(w.key_store);
      gx::skips(w.off_store);  // the aiming-off key's store
    }
    g::wr16(part + PART_TARGET_KEY, u16(key));
    return;
  }
  g::charge(w.key_tests);
  if (key == g::rds16(part + PART_TARGET_KEY)) {
    gx::skips(w.weight_test + w.from_target + w.from_point);  // the restart
  } else {
    g::charge(w.weight_test);
    if (g::eq(g::rdf(part + PART_AIM_WEIGHT), fzero())) {
      for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_AIM_FROM + 4 * i, g::rd32(part + PART_AIM_TARGET + 4 * i));
      g::wr32(part + PART_AIM_BLEND, g::rd32(k + K_CHANGE_BLEND));
      g::charge(w.from_target);
      gx::skips(w.from_point);  // the start from the aim point
    } else {
      gx::skips(w.from_target);  // the start from the target
      for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_AIM_FROM + 4 * i, g::rd32(part + PART_AIM_POINT + 4 * i));
      g::wr32(part + PART_AIM_BLEND, 0);
      g::charge(w.from_point);
    }
  }
  g::charge(w.key_store);
  gx::skips(w.off_store);  // the aiming-off key's store
  g::wr16(part + PART_TARGET_KEY, u16(key));
}

// The unit aim direction toward the aim point (its y lowered by kAimHeight),
// scaled by the constant; false when the vector has no length.
bool aim_direction(u32 part, u32 k, u32 vec, const aim_words& w) {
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
  g::charge(w.aim_vector);
  if (g::le(len, fzero())) {
    gx::skips(w.direction);  // the scaled direction
    return false;
  }
  const fs gain = g::rdf(k + K_DIR) / len;
  for (u32 i = 0; i < 3; ++i) g::wrf(vec + 4 * i, g::rdf(vec + 4 * i) * gain);
  for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_AIM_DIR + 4 * i, g::rd32(vec + 4 * i));
  g::charge(w.direction);
  return true;
}

}  // namespace

bool aim_state(u32 part, u32 root, u32 k, u32 find_site, u32 vec, const aim_words& w) {
  first_call(part, k, w);
  s32 key = 0;
  const choice_end end = choose_target(part, root, find_site, w, &key);
  if (end == CHOICE_UNWIND) return false;
  take_key(part, key, end, k, w);
  blend_aim_point(part, k + K_STEP, k + K_LIMIT, k + K_ONE, w.blend);
  const bool valid = aim_direction(part, k, vec, w);
  g::charge(w.valid_test);
  bool up = false;
  if (valid) {
    g::charge(w.key_test);
    up = g::rds16(part + PART_TARGET_KEY) != kAimOff;
  } else {
    gx::skips(w.key_test);  // the key's test
  }
  step_weight(part, up, k + K_RISE, k + K_WLIMIT, k + K_FALL, w.weight);
  return true;
}

s32 reference_part(u32 part, s32 track, const search_words& w) {
  // A root index past the pool names no record: the walk has nowhere to
  // start, as below.
  const s32 root_index = g::rds16(part + PART_OWNER);
  if (!object_pool::in_pool(root_index)) {
    gx::skips(search_words_of(w));  // the whole search
    return -2;
  }
  const u32 root = rec(root_index);
  const s32 kind = g::rds16(root + object_pool::REC_KIND);
  g::charge(w.start);
  s32 i;
  if (kind == object_pool::KIND_OBJECT) {
    i = object_pool::next_index(root);
    g::charge(w.object);
    gx::skips(w.part_test + w.part + w.other);  // the other kinds' ways
  } else if (kind == object_pool::KIND_PART) {
    gx::skips(w.object + w.other);  // the object's way and another kind's answer
    const s32 r = g::rds16(root + PART_OWNER);
    // A root index past the pool names no record: the walk has nowhere to start.
    i = object_pool::in_pool(r) ? object_pool::next_index(rec(r)) : -1;
    g::charge(w.part_test + w.part);
  } else {
    gx::skips(w.object + w.part + object_pool::walk_words(w.walk));  // the two kinds' ways and the walk
    g::charge(w.part_test + w.other);
    return -3;
  }
  // Indices past the pool end the walk like the list's end.
  return object_pool::walk_part_chain(i, track, w.walk);
}

void turn_by(u32 part, u32 q, const turn_words& w) {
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
    g::charge(w.row);
  }
  g::charge(w.rest);
}

}  // namespace aim_model_parts
