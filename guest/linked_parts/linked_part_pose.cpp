// The pose of a linked part: the part takes its owner's and parent's flags,
// evaluates its key-framed track at the owner's frame and hangs under the
// parent's pose (or takes the reset or rest pose), then draws its model and
// publishes its position for the span models. The plain member publishes A.
#include "guest/linked_parts/linked_parts.h"
#include "guest/object_pool/part_flags.h"
#include "guest/pose_maths/pose_maths.h"

using namespace linked_parts;

namespace linked_parts {

using namespace pose_estimates;

namespace {

// The words of the draw's steps. The split between the steps is an
// estimate: the draw state 3, the model's test 3 (forms without rest pose),
// the alternate model's test 3 and its load 3, the builder's flag 4, the
// third form's test 3 and its call 9, the draw call 5.
enum : int {
  kDrawState = 3,
  kModelTest = 3,
  kPositive = 3,
  kAltModel = 3,
  kBuilder = 4,
  kThirdTest = 3,
  kThirdDraw = 9,
  kDraw = 5,
};

// The pose's step names, as every member's layout has them.
constexpr gx::layout kPoseNames = pose_lay_out(0, true, true, 0);
using pose_laid = gx::laid_member<kPoseNames>;

}  // namespace

int draw_words_to_call(const member& m) { return draw_words(m) - (m.third ? kThirdDraw : 0) - 2; }

int draw_words(const member& m) {
  return kDrawState + (m.rest ? 0 : kModelTest) + kPositive + kAltModel + kBuilder +
         (m.third ? kThirdTest + kThirdDraw : 0) + kDraw;
}

pose_result pose(const member& m, u32 sp) {
  const pose_laid lay{*m.pose};
  const u32 part = g::r(g::S0);
  // Links.
  u32 owner, parent;
  if (!object_pool::part_links(part, &owner, &parent)) {  // hangs on nothing: left alone
    lay.skip("links", "orient");                          // the whole pose
    return POSE_DONE;
  }
  g::r(g::S1, owner);
  g::r(g::S2, parent);
  lay.run("links");

  // Flags: the part's own bits first, then the owner's and the parent's.
  const u16 merged = object_pool::merge_part_flags(
      part, owner, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  lay.run("flags");
  if (merged & 0x8000u) {
    lay.skip("mode", "orient");  // the rest of the pose
    return POSE_DONE;
  }

  // Pose mode.
  const s16 mode = g::rds16(owner + OBJ_FRAME_STATE);
  lay.run("mode");
  if (mode == 0) {
    // Reset pose: no translation, the origin, the reset orientation.
    pose_maths::rest_pose(part, pose_maths::WORDS_UP, kRestMatrix);
    lay.run("reset");
    lay.skip("open", "orient");  // the track and the pose
    return POSE_DONE;
  }
  lay.skip("reset");  // the reset
  if (mode == 1) {
    const u32 track = u32(pose_maths::track_number(part, owner));
    lay.lead("open", kOpen - 6);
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
    lay.skip("open");  // the track's opening
  }

  // Rest-pose gates.
  bool rest = false;
  if (m.rest) {
    const s16 d = g::rds16(owner + OBJ_DRAW_SELECT);
    lay.lead("gate", kGateKeep);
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
    lay.run("rest");
    lay.skip("eval", "orient");  // the track's pose
    return POSE_DONE;
  }
  lay.skip("rest");  // the rest pose

  // Evaluate the track at the owner's frame.
  lay.lead("eval", kEval - 6);
  if (!gx::call4(kTrackEval, m.eval_site, half(g::rd16(owner + OBJ_TRACK_FRAME)), part + PART_TRACK_STATE,
                 part + PART_OFFSET, part + PART_ANGLES))
    return POSE_UNWIND;

  // Mirror: x translation and the Y and Z angles change sign.
  lay.run("mirror");
  if (pose_maths::mirror_track(part, owner))
    lay.run("negations");
  else
    lay.skip("negations");  // the negations

  // World position: the translation through the parent's matrix, scaled,
  // plus the parent's position.
  lay.lead("position", 6);
  const fs scale = g::rdf(m.scale);
  for (u32 j = 0; j < 3; ++j) {
    g::wr32(part + PART_POS + 4 * j, u32(pose_maths::offset_axis(part + PART_OFFSET, p, j, scale, t + 4 * j)));
    g::charge((kPosition - 6) / 3);
  }

  // Local rotation Rz.Rx.Ry in Q14, its two sums of products by MADD.
  s32 r[9];
  // Fourteen products, two of them multiply-adds (the builder counts them).
  pose_maths::local_rotation(part + PART_ANGLES, r, pose_maths::ROTATION_MADD);
  g::charge(lay.with("rotation") + 14 * 3);

  // World orientation: R times the parent's matrix, row by row, the parent
  // read from memory as each row is formed.
  pose_maths::rotate_into(r, p, part + PART_MATRIX, {.reads = pose_maths::BASE_READ_PER_ROW, .element_loop = 0});
  g::charge(lay.with("orient") + 27 * 3);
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
constexpr gx::layout kPlainPose = pose_lay_out(0x8004DCB0u, true, false, 47);
constexpr member kPlain = {
    0x8004DCB0u, 80,           76,          72,          68,          64,    16,          true,
    false,       kScalePointA, 0x8004DD80u, 0x8004DDFCu, 0x8004E3A0u, false, &kPlainPose,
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
