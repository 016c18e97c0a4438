// One part of a multi-part model posed for the frame: the part's key-framed
// track, opened when the owner asks for it and evaluated at the owner's
// frame, gives a local pose that the parent's pose carries into the world;
// then the part's model is drawn. A second member chooses the packet form
// by the owner's bits, and a short entry first draws a model at the
// viewpoint.
#include "guest/spawning_attachments/spawning_attachments.h"
#include "guest/object_pool/part_flags.h"
#include "guest/pose_maths/pose_maths.h"

using namespace spawning_attachments;

namespace spawning_attachments {

void reset_part(u32 part) {
  pose_maths::rest_pose(part, pose_maths::WORDS_DOWN, kRestMatrix);
  g::charge(30);
}

}  // namespace spawning_attachments

namespace {

// Where the two members differ.
struct member {
  u32 start;
  u32 frame, ra_slot, s0_slot;
  u32 scale;       // float factor of the parent matrix's elements
  u32 count_slot;  // scratch halfword of the track's frame count
  bool chooses;    // draws with the packet form the owner's bits choose
};
constexpr member kPlain{0x80067690u, 80, 76, 64, 0x802C0908u, 16, false};
constexpr member kChosen{0x80067C68u, 88, 84, 72, 0x802C090Cu, 24, true};

// The words of the steps. The split between the steps is an estimate: the
// records and the flag merge 28, the state's test 3, the track's opening 14,
// the track's and the model's tests 3 each, the evaluation 6, the mirror's
// test 4 and its negations 9, the parent's choice 6, the world position 114,
// the rotation and the world matrix 137, the reset 30; the draw 5, or the
// chosen member's three forms and their two tests 28. The steps lie in that
// order, the reset after the rotation; their places and calls stand where
// those words lay them.
enum : int {
  kFlags = 27,
  kStateTest = 3,
  kOpen = 14,
  kTrackTest = 3,
  kModelTest = 3,
  kEvaluation = 6,
  kMirrorTest = 4,
  kNegations = 9,
  kParent = 6,
  kPosition = 3 * 38,
  kRotation = 137,
  kReset = 30,
  kPlainDraw = 5,
  kAltTest = 6,
  kAltDraw = 5,
  kThirdTest = 4,
  kThirdDraw = 8,
  kChosenDraw = kAltTest + kAltDraw + kThirdTest + kThirdDraw + kPlainDraw,
};
int draw_words(const member& v) { return v.chooses ? kChosenDraw : kPlainDraw; }
// The steps from the evaluation to the draw, which the reset stands in for.
int pose_words(const member& v) {
  return kEvaluation + kMirrorTest + kNegations + kParent + kPosition + kRotation + draw_words(v);
}

// The owner and parent of a part, and the part's flags rebuilt from theirs.
// Returns false when the part is hidden (bit 0x8000), and for a part that
// hangs on nothing (an index outside the pool): it is left alone.
bool take_flags(u32 part, u32* owner, u32* parent) {
  if (!object_pool::part_links(part, owner, parent)) {
    gx::skips(kFlags);  // the records and the merge
    return false;
  }
  const u16 v = object_pool::merge_part_flags(
      part, *owner, *parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(kFlags);
  return (v & RECF_RELEASE) == 0;
}

// The reset that three tests lead to; `left` the words of the tests and
// steps after the one that leads here.
void reset_after(u32 part, const member& v, int left) {
  reset_part(part);
  gx::skips(left + pose_words(v));  // the rest of the tests and the pose
}

// The draw of the chosen member: the owner's bits pick the packet form.
bool chosen_draw(const member& v, u32 sp, u32 owner, u32 part, u32 model) {
  const u32 at = v.start;
  g::charge(kAltTest);
  if (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) {
    gx::skips(kThirdTest + kThirdDraw + kPlainDraw);  // the second test and the other two forms
    return gx::call3(kModelPacketAlt, at + 0x5CC, model, part + PART_POS, part + PART_MATRIX);
  }
  gx::skips(kAltDraw);  // the first form
  g::charge(kThirdTest);
  if (g::rd16(owner + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
    gx::skips(kPlainDraw);  // the plain form
    g::wr32(sp + 16, 0x0000060Eu);
    g::charge(2);
    return gx::call4(kModelPacketThird, at + 0x5FC, model, part + PART_POS, part + PART_MATRIX, 15);
  }
  gx::skips(kThirdDraw);  // the third form
  return gx::call3(kModelPacket, at + 0x610, model, part + PART_POS, part + PART_MATRIX);
}

// The pose and the draw of one part; `sp` is the routine's frame. False
// while an unwind passes.
bool pose_part(u32 part, const member& v, u32 sp) {
  const u32 at = v.start;
  g::pc(at + 4 * 6);
  u32 owner, parent;
  if (!take_flags(part, &owner, &parent)) {
    gx::skips(kStateTest + kOpen + kTrackTest + kModelTest + kReset + pose_words(v));  // the rest
    return true;
  }

  g::pc(at + 4 * (6 + kFlags));
  const s32 state = g::rds16(owner + OBJ_FRAME_STATE);
  g::charge(kStateTest);
  if (state == 0) {
    reset_after(part, v, kOpen + kTrackTest + kModelTest);
    return true;
  }
  if (state == 1) {
    const s32 n = pose_maths::track_number(part, owner);
    g::charge(kOpen - 6);
    if (!gx::call4(kTrackOpen, at + 0xC0, g::rd32(owner + OBJ_TRACK_BANK), u32(n), part + PART_TRACK_STATE,
                   sp + v.count_slot))
      return false;
  } else {
    gx::skips(kOpen);  // the track's opening
  }
  g::pc(at + 0xC8);
  g::charge(kTrackTest);
  if (g::rds16(part + PART_TRACK_STATE) == 0) {
    reset_after(part, v, kModelTest);
    return true;
  }
  g::charge(kModelTest);
  if (g::rds16(part + PART_MODEL) < 128) {
    reset_after(part, v, 0);
    return true;
  }
  gx::skips(kReset);  // the reset
  if (!gx::call4(kTrackEval, at + 0xF0, u32(g::rds16(owner + OBJ_TRACK_FRAME)), part + PART_TRACK_STATE,
                 part + PART_OFFSET, part + PART_ANGLES))
    return false;

  g::pc(at + 0xF8);
  g::charge(kMirrorTest);
  if (pose_maths::mirror_track(part, owner))
    g::charge(kNegations);
  else
    gx::skips(kNegations);  // the negations

  g::pc(at + 0x12C);
  const bool from_owner = parent == owner;
  const u32 pos = from_owner ? owner + OBJ_WORLD_POS : parent + PART_POS;
  const u32 mat = from_owner ? owner + OBJ_WORLD_MATRIX : parent + PART_MATRIX;
  g::charge(kParent);
  const fs c = g::rdf(v.scale);
  for (u32 j = 0; j < 3; ++j)
    g::wr32(part + PART_POS + 4 * j, u32(carried(part + PART_OFFSET, mat, j, c, pos + 4 * j, 38)));  // 38 words an axis

  // Local rotation of the angles (second axis, then first, then third),
  // from the sine table, then the world matrix R x M.
  g::pc(at + 0x30C);
  pose_maths::compose_rotation(part + PART_ANGLES, mat, part + PART_MATRIX,
                               {.rotation = pose_maths::ROTATION_PLAIN,
                                .product = {.reads = pose_maths::BASE_READ_PER_ELEMENT, .element_loop = 0}});
  g::charge(kRotation + 3 * (14 + 27));  // the builders count the fourteen and the 27 products

  g::pc(at + 0x5A8);
  const u32 model = u32(g::rds16(part + PART_MODEL));
  if (v.chooses) return chosen_draw(v, sp, owner, part, model);
  return gx::call3(kModelPacket, at + 0x5B4, model, part + PART_POS, part + PART_MATRIX);
}

void run_member(const member& v) {
  gx::frame fr(v.frame, int(v.ra_slot));
  for (int i = 0; i < 3; ++i) fr.keep(g::S0 + i, v.s0_slot + 4u * u32(i));
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  g::charge(6);
  if (!pose_part(part, v, fr.sp())) return;
  for (int i = 0; i < 3; ++i) fr.restore(g::S0 + i, v.s0_slot + 4u * u32(i));
  g::charge(5);
  fr.pop();
  g::ret();
}

}  // namespace

// Part pose drawn with the plain packet; a0 = the part record.
GUEST_ROUTINE(80067690, 80067C64) { run_member(kPlain); }

// Part pose drawn with the packet form the owner's bits choose.
GUEST_ROUTINE(80067C68, 80068298) { run_member(kChosen); }

// The viewpoint model when the owner asks for it, then the part pose with
// the chosen packet form. The split between the steps is an estimate, from
// the call sites: 15 up to the owner's flag test and its slot, the model's
// call of 5, the pose's call of 3, the return of 6.
GUEST_ROUTINE(8006829C, 8006830C) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  // An owner index outside the pool names no owner: no viewpoint model.
  const s32 owner_index = g::rds16(part + PART_OWNER);
  g::charge(15);
  if (object_pool::in_pool(owner_index) && (g::rd16(record(owner_index) + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER)) {
    if (!gx::call3(kModelPacket, 0x800682E4u, kViewpointModel, kCameraOrigin, kViewMatrix)) return;
  } else {
    gx::skips(5);  // the viewpoint model's call
  }
  g::pc(0x800682ECu);
  if (!gx::call1(kPartPoseChosen, 0x800682F0u, g::r(g::S0))) return;
  g::pc(0x800682F8u);
  fr.restore(g::S0, 16);
  g::charge(4);
  fr.pop();
  g::ret();
}
