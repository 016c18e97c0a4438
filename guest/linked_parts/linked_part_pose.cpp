// The pose of a linked part: the part takes its owner's and parent's flags,
// evaluates its key-framed track at the owner's frame and hangs under the
// parent's pose (or takes the reset or rest pose), then draws its model and
// publishes its position for the span models. The plain member publishes A.
#include "guest/linked_parts/linked_parts.h"
#include "guest/object_pool/part_flags.h"
#include "guest/pose_maths/pose_maths.h"

using namespace linked_parts;

namespace linked_parts {

namespace {

// The words of the pose's and the draw's steps. The split between the steps
// is an estimate: the links 12, the flag merge 12, the mode's test 4, the
// reset 26, the track's opening 13 (the aim members' set-up test 4 and its
// store 1 after it), the rest-pose gates 4, 2 and 3 and the rest pose 34,
// the evaluation 8, the mirror's test 4 and its negations 9, the world
// position 96, the local rotation 58 and the world orientation 90; the draw
// state 3, the model's test 3 (forms without rest pose), the alternate
// model's test 3 and its load 3, the builder's flag 4, the third form's test
// 3 and its call 9, the draw call 5.
enum : int {
  kLinks = 12,
  kFlags = 12,
  kModeTest = 4,
  kReset = 26,
  kOpen = 13,
  kAimTest = 4,
  kAimStore = 1,
  kGateKeep = 4,
  kGateNegative = 2,
  kGateModel = 3,
  kRestPose = 34,
  kEval = 8,
  kMirrorTest = 4,
  kNegations = 9,
  kPosition = 6 + 3 * 30,
  kRotation = 58,
  kOrientation = 90,
  kDrawState = 3,
  kModelTest = 3,
  kPositive = 3,
  kAltModel = 3,
  kBuilder = 4,
  kThirdTest = 3,
  kThirdDraw = 9,
  kDraw = 5,
};
// The words of the range that no step names (the member's `extra`) are
// shared among the pose's steps in proportion to their estimates, the
// largest remainders taking the words the rounding leaves; each step's
// share is charged with the step.
enum step : int {
  LINKS,
  FLAGS,
  MODE,
  RESET,
  OPEN,
  GATE,
  REST,
  EVAL,
  MIRROR,
  NEGATIONS,
  POSITION,
  ROTATION,
  ORIENT,
  STEPS
};
struct pose_shares {
  int of[STEPS];
};
constexpr pose_shares share_out(const member& m) {
  const int est[STEPS] = {kLinks,
                          kFlags,
                          kModeTest,
                          kReset,
                          kOpen + (m.aim ? kAimTest + kAimStore : 0),
                          m.rest ? kGateKeep + kGateNegative + kGateModel : 0,
                          m.rest ? kRestPose : 0,
                          kEval,
                          kMirrorTest,
                          kNegations,
                          kPosition,
                          kRotation,
                          kOrientation};
  int total = 0;
  for (int e : est) total += e;
  pose_shares sh{};
  gx::share_out(est, STEPS, m.extra, total, 0, sh.of);
  return sh;
}
int share(const member& m, step s) { return share_out(m).of[s]; }

int open_words(const member& m) { return kOpen + (m.aim ? kAimTest + kAimStore : 0) + share(m, OPEN); }
int gate_words(const member& m) { return m.rest ? kGateKeep + kGateNegative + kGateModel + share(m, GATE) : 0; }
int rest_words(const member& m) { return m.rest ? kRestPose + share(m, REST) : 0; }
int reset_words(const member& m) { return kReset + share(m, RESET); }
// From the evaluation to the world orientation.
int posed_words(const member& m) {
  return kEval + kMirrorTest + kNegations + kPosition + kRotation + kOrientation + share(m, EVAL) + share(m, MIRROR) +
         share(m, NEGATIONS) + share(m, POSITION) + share(m, ROTATION) + share(m, ORIENT);
}
// From the rest-pose gates on.
int gated_words(const member& m) { return gate_words(m) + rest_words(m) + posed_words(m); }

}  // namespace

int pose_words(const member& m) {
  return kLinks + kFlags + kModeTest + share(m, LINKS) + share(m, FLAGS) + share(m, MODE) + reset_words(m) +
         open_words(m) + gated_words(m);
}

pose_layout pose_laid_out(const member& m) {
  return {.before_open = kLinks + kFlags + kModeTest + share(m, LINKS) + share(m, FLAGS) + share(m, MODE) +
                         reset_words(m) + kOpen - 6 + share(m, OPEN),
          .between = (m.aim ? kAimTest + kAimStore : 0) + gate_words(m) + rest_words(m) + kEval - 6 + share(m, EVAL),
          .after_eval = kMirrorTest + kNegations + kPosition + kRotation + kOrientation + share(m, MIRROR) +
                        share(m, NEGATIONS) + share(m, POSITION) + share(m, ROTATION) + share(m, ORIENT)};
}

int draw_words_to_call(const member& m) { return draw_words(m) - (m.third ? kThirdDraw : 0) - 2; }

int draw_words(const member& m) {
  return kDrawState + (m.rest ? 0 : kModelTest) + kPositive + kAltModel + kBuilder +
         (m.third ? kThirdTest + kThirdDraw : 0) + kDraw;
}

pose_result pose(const member& m, u32 sp) {
  const u32 part = g::r(g::S0);
  // Links.
  u32 owner, parent;
  if (!object_pool::part_links(part, &owner, &parent)) {  // hangs on nothing: left alone
    gx::skips(pose_words(m));                             // the whole pose
    return POSE_DONE;
  }
  g::r(g::S1, owner);
  g::r(g::S2, parent);
  g::charge(kLinks + share(m, LINKS));

  // Flags: the part's own bits first, then the owner's and the parent's.
  const u16 merged = object_pool::merge_part_flags(
      part, owner, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(kFlags + share(m, FLAGS));
  if (merged & 0x8000u) {
    gx::skips(kModeTest + share(m, MODE) + reset_words(m) + open_words(m) + gated_words(m));  // the rest of the pose
    return POSE_DONE;
  }

  // Pose mode.
  const s16 mode = g::rds16(owner + OBJ_FRAME_STATE);
  g::charge(kModeTest + share(m, MODE));
  if (mode == 0) {
    // Reset pose: no translation, the origin, the reset orientation.
    pose_maths::rest_pose(part, pose_maths::WORDS_UP, kRestMatrix);
    g::charge(reset_words(m));
    gx::skips(open_words(m) + gated_words(m));  // the track and the pose
    return POSE_DONE;
  }
  gx::skips(reset_words(m));  // the reset
  if (mode == 1) {
    const u32 track = u32(pose_maths::track_number(part, owner));
    g::charge(kOpen - 6 + share(m, OPEN));
    if (!gx::call4(kTrackOpen, m.open_site, g::rd32(owner + OBJ_TRACK_BANK), track, part + PART_TRACK_STATE,
                   sp + m.count_slot))
      return POSE_UNWIND;
    if (m.aim) {
      g::charge(kAimTest);
      if (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_RESET_AIM) {
        g::wr16(part + PART_AIM_SETUP, 0);
        g::charge(kAimStore);
      } else {
        gx::skips(kAimStore);  // the set-up flag's store
      }
    }
  } else {
    gx::skips(open_words(m));  // the track's opening
  }

  // Rest-pose gates.
  bool rest = false;
  if (m.rest) {
    const s16 d = g::rds16(owner + OBJ_DRAW_SELECT);
    g::charge(kGateKeep + share(m, GATE));
    if (d != -2) {
      g::charge(kGateNegative);
      if (d < 0) {
        rest = true;
        gx::skips(kGateModel);  // the model's gate
      } else {
        g::charge(kGateModel);
        rest = g::rds16(part + PART_MODEL) < 128;
      }
    } else {
      gx::skips(kGateNegative + kGateModel);  // the other two gates
    }
  }
  const bool same = owner == parent;
  const u32 t = same ? owner + OBJ_WORLD_POS : parent + PART_POS;
  const u32 p = same ? owner + OBJ_WORLD_MATRIX : parent + PART_MATRIX;
  if (rest) {
    // Rest pose: the parent's own pose, no track.
    for (u32 k = 0; k < 3; ++k) g::wr32(part + PART_OFFSET + 4 * k, 0);
    for (u32 k = 0; k < 3; ++k) g::wr16(part + PART_ANGLES + 2 * k, 0);
    for (u32 k = 0; k < 3; ++k) g::wr32(part + PART_POS + 4 * k, g::rd32(t + 4 * k));
    for (u32 k = 0; k < 9; ++k) g::wr16(part + PART_MATRIX + 2 * k, g::rd16(p + 2 * k));
    g::charge(rest_words(m));
    gx::skips(posed_words(m));  // the track's pose
    return POSE_DONE;
  }
  gx::skips(rest_words(m));  // the rest pose

  // Evaluate the track at the owner's frame.
  g::charge(kEval - 6 + share(m, EVAL));
  if (!gx::call4(kTrackEval, m.eval_site, half(g::rd16(owner + OBJ_TRACK_FRAME)), part + PART_TRACK_STATE,
                 part + PART_OFFSET, part + PART_ANGLES))
    return POSE_UNWIND;

  // Mirror: x translation and the Y and Z angles change sign.
  g::charge(kMirrorTest + share(m, MIRROR));
  if (pose_maths::mirror_track(part, owner))
    g::charge(kNegations + share(m, NEGATIONS));
  else
    gx::skips(kNegations + share(m, NEGATIONS));  // the negations

  // World position: the translation through the parent's matrix, scaled,
  // plus the parent's position.
  g::charge(6 + share(m, POSITION));
  const fs scale = g::rdf(m.scale);
  for (u32 j = 0; j < 3; ++j) {
    g::wr32(part + PART_POS + 4 * j, u32(pose_maths::offset_axis(part + PART_OFFSET, p, j, scale, t + 4 * j)));
    g::charge((kPosition - 6) / 3);
  }

  // Local rotation Rz.Rx.Ry in Q14, its two sums of products by MADD.
  s32 r[9];
  // Fourteen products, two of them multiply-adds (the builder counts them).
  pose_maths::local_rotation(part + PART_ANGLES, r, pose_maths::ROTATION_MADD);
  g::charge(kRotation + share(m, ROTATION) + 14 * 3);

  // World orientation: R times the parent's matrix, row by row, the parent
  // read from memory as each row is formed.
  pose_maths::rotate_into(r, p, part + PART_MATRIX, {.reads = pose_maths::BASE_READ_PER_ROW, .element_loop = 0});
  g::charge(kOrientation + share(m, ORIENT) + 27 * 3);
  return POSE_ON;
}

bool draw_part(const member& m, u32 orient, bool* drawn) {
  *drawn = false;
  const u32 part = g::r(g::S0), owner = g::r(g::S1);
  const s16 d = g::rds16(owner + OBJ_DRAW_SELECT);
  g::charge(kDrawState);
  if (d < 0) {
    gx::skips(draw_words(m) - kDrawState);  // the rest of the draw
    return true;
  }
  s16 model = g::rds16(part + PART_MODEL);
  if (!m.rest) {
    g::charge(kModelTest);
    if (model < 128) {
      gx::skips(draw_words(m) - kDrawState - kModelTest);  // the rest of the draw
      return true;
    }
  }
  g::charge(kPositive);
  if (d > 0) {
    const s16 alt = g::rds16(part + PART_MODEL_ALT);
    g::charge(kAltModel);
    if (alt >= 128) model = alt;
  } else {
    gx::skips(kAltModel);  // the alternate model
  }
  const bool second = (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) != 0;
  g::charge(kBuilder);
  *drawn = true;
  if (m.third) {
    if (!second) {
      g::charge(kThirdTest);
      if (g::rd16(owner + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
        // The third form draws the world orientation, with two fixed values.
        gx::skips(kDraw);  // the other forms' call
        g::charge(kThirdDraw - 7);
        // Its words and five moves follow the other forms' call.
        return gx::call5(kModelPacketThird, m.draw_site + 8u + 4u * (kThirdDraw - 2), u32(s32(model)), part + PART_POS,
                         part + PART_MATRIX, 15, 0x0000060Eu);
      }
    } else {
      gx::skips(kThirdTest);  // the third form's test
    }
    gx::skips(kThirdDraw);  // the third form
  }
  return gx::call3(second ? kModelPacketAlt : kModelPacket, m.draw_site, u32(s32(model)), part + PART_POS, orient);
}

void publish(u32 point, u32 part, u32 owner) {
  g::wr32(point, g::rd32(part + PART_POS));
  g::wr32(point + 4, g::rd32(owner + OBJ_WORLD_POS + 4));
  g::wr32(point + 8, g::rd32(part + PART_POS + 8));
  g::charge(kPublishWords - 2);
  if (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) {
    g::wr32(point + 4, g::rd32(owner + OBJ_ALT_HEIGHT));
    g::charge(2);
  } else {
    gx::skips(2);  // the other height
  }
}

void finish(const member& m, const gx::frame& fr) {
  fr.restore(g::S0, m.s0_slot);
  fr.restore(g::S1, m.s1_slot);
  fr.restore(g::S2, m.s2_slot);
  g::charge(4);
  fr.pop();
  g::ret();
}

}  // namespace linked_parts

namespace {

// The pose's steps fall 47 words short of the range: an estimate, shared
// among the pose's steps; the track's calls stand where the steps with
// their shares put them.
constexpr int kPointAExtra = 47;
constexpr member kPlain = {
    0x8004DCB0u, 80,           76,          72,          68,          64,    16,           true,
    false,       kScalePointA, 0x8004DD80u, 0x8004DDFCu, 0x8004E3A0u, false, kPointAExtra,
};

}  // namespace

// a0 = the part record: posed (rest-pose form), drawn, point A published.
GUEST_ROUTINE(8004DCB0, 8004E3EC) {
  const u32 part = g::r(g::A0);
  gx::frame fr(kPlain.frame, int(kPlain.ra_slot));
  fr.keep(g::S2, kPlain.s2_slot);
  fr.keep(g::S1, kPlain.s1_slot);
  fr.keep(g::S0, kPlain.s0_slot);
  g::r(g::S0, part);
  g::charge(6);
  const pose_result res = pose(kPlain, fr.sp());
  if (res == POSE_UNWIND) return;
  if (res == POSE_ON) {
    bool drawn = false;
    if (!draw_part(kPlain, part + PART_MATRIX, &drawn)) return;
    if (drawn)
      publish(kPointSlot1, g::r(g::S0), g::r(g::S1));
    else
      gx::skips(kPublishWords);  // the point
  } else {
    gx::skips(draw_words(kPlain) + kPublishWords);  // the draw and the point
  }
  finish(kPlain, fr);
}
