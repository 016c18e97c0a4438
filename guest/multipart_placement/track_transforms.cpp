// Places one part of a multi-part object from its key-framed track alone:
// evaluates the track at the object's frame, mirrors the local pose when the
// object asks for it and combines it with the parent's transform into the
// part's world position and orientation. No link, blend or drawing; the
// second routine adds the hold oscillation.
#include "guest/multipart_placement/multipart_placement.h"
#include "guest/object_pool/part_flags.h"
#include "guest/pose_maths/pose_maths.h"

namespace multipart_placement {

namespace {

// Guest pcs of the plain routine; the second one runs the same instructions
// 0x5B4 further on, and 0x78 more from the mirror test on.
struct track_routine {
  gx::required<u32> d1, d2;  // address shifts before and after the hold oscillation
  gx::required<u32> scale;   // position scale of the parent matrix
  gx::required<bool> hold;
  // Products of the orientation (the rotation's and the parent product's),
  // formed in the guest's multiplier.
  gx::required<u32> products;
};
constexpr track_routine kPlain{.d1 = 0, .d2 = 0, .scale = 0x802C07DCu, .hold = false, .products = 14 + 27};
constexpr track_routine kHeld{
    .d1 = 0x5B4u, .d2 = 0x5B4u + 0x78u, .scale = 0x802C07E0u, .hold = true, .products = 14 + 27};

enum : u32 { FRAME = 80, F_COUNT = 16, F_S0 = 64, F_S1 = 68, F_S2 = 72, F_RA = 76 };

// The split of the words between the steps is an estimate, laid out by the
// guest pcs above: the frame 5, the records 14, the flags 15, the mode's test
// 4, the reset 26, the open 13, the evaluation 9, the hold oscillation 30
// (the second routine only), the mirror's test 4 and its negations 12, the
// parent's choice 10, the world position 74, the rotation and the world
// orientation 171, the registers back 6.
enum : int {
  kRecords = 14,
  kFlags = 15,
  kModeTest = 4,
  kReset = 26,
  kOpen = 13,
  kEvaluation = 9,
  kMirrorTest = 4,
  kNegations = 12,
  kParent = 10,
  kPosition = 74,
  kOrientation = 171,
  kPose = kMirrorTest + kNegations + kParent + kPosition + kOrientation,
};
int hold_words(const track_routine& t) { return t.hold ? kHoldOscillation : 0; }

// The track-driven part transform; false when an unwind passes.
bool place(const track_routine& t, u32 sp) {
  const auto p1 = [&t](u32 a) { return a + t.d1; };
  const auto p2 = [&t](u32 a) { return a + t.d2; };
  g::pc(p1(0x8006411Cu));
  const u32 part = g::r(g::A0);
  u32 obj, parent;
  if (!object_pool::part_links(part, &obj, &parent)) {  // hangs on nothing: left alone
    gx::skips(kRecords + kFlags + kModeTest + kReset + kOpen + kEvaluation + hold_words(t) + kPose);
    return true;
  }
  g::r(g::S0, part);
  g::r(g::S1, obj);
  g::r(g::S2, parent);
  g::charge(kRecords);

  // Bits 0 and 14 stay the part's, bits 1 and 2 end cleared.
  g::pc(p1(0x80064154u));
  const u32 f = object_pool::merge_part_flags(part, obj, parent,
                                              {.order = object_pool::KEPT_STORED_FIRST, .own = OWN_FLAGS_TRACK});
  g::charge(kFlags);
  if (f & RECF_RELEASE) {
    gx::skips(kModeTest + kReset + kOpen + kEvaluation + hold_words(t) + kPose);  // the rest of the placing
    return true;
  }

  g::pc(p1(0x80064190u));
  const s32 mode = g::rds16(obj + OBJ_FRAME_STATE);
  g::charge(kModeTest);
  if (mode == 0) {
    g::pc(p1(0x800641A0u));
    pose_maths::rest_pose(part, pose_maths::WORDS_DOWN, kRestMatrix);
    g::charge(kReset);
    gx::skips(kOpen + kEvaluation + hold_words(t) + kPose);  // the track and the pose
    return true;
  }
  gx::skips(kReset);  // the reset
  if (mode == 1) {
    g::pc(p1(0x80064208u));
    const s32 id = pose_maths::track_number(part, obj);
    g::charge(kOpen - 4 - 2);
    if (!gx::call4(kTrackOpen, p1(0x80064234u), g::rd32(obj + OBJ_TRACK_BANK), u32(id), part + PART_TRACK_STATE,
                   sp + F_COUNT))
      return false;  // opens the part's track entry
  } else {
    gx::skips(kOpen);  // the open
  }
  g::pc(p1(0x8006423Cu));
  g::charge(3);
  if (!gx::call4(kTrackEval, p1(0x80064258u), u32(g::rds16(obj + OBJ_TRACK_FRAME)), part + PART_TRACK_STATE,
                 part + PART_OFFSET, part + PART_ANGLES))
    return false;  // the track's three words and three halfwords
  if (t.hold && !hold_oscillation(part, obj, 0x80064814u, 0x8006486Cu)) return false;

  // Mirror in x: the position's x and the turns about y and z.
  g::pc(p2(0x80064260u));
  g::charge(kMirrorTest);
  if (pose_maths::mirror_track(part, obj))
    g::charge(kNegations);
  else
    gx::skips(kNegations);  // the negations

  // Parent transform: the object's, or the parent part's world pose.
  g::pc(p2(0x800642A0u));
  const u32 origin = obj == parent ? obj + OBJ_WORLD_POS : parent + PART_POS;
  const u32 m = obj == parent ? obj + OBJ_WORLD_MATRIX : parent + PART_MATRIX;
  g::charge(kParent);

  g::pc(p2(0x800642C8u));
  pose_maths::place_offset({.offset = part + PART_OFFSET,
                            .base = m,
                            .base_pos = origin,
                            .scale = t.scale,
                            .out = part + PART_POS,
                            .charge = 0,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});
  g::charge(kPosition);

  g::pc(p2(0x800643F0u));
  pose_maths::compose_rotation(part + PART_ANGLES, m, part + PART_MATRIX,
                               {.rotation = pose_maths::ROTATION_MADD,
                                .product = {.reads = pose_maths::BASE_READ_PER_ELEMENT, .element_loop = 0}});
  // The builders count the products; their extra cycles go with the stretch.
  g::charge(kOrientation + 3 * int(t.products));
  return true;
}

void track_part(const track_routine& t, u32 last) {
  g::pc(0x80064108u + t.d1);
  gx::frame fr(FRAME, F_RA);
  fr.keep(g::S2, F_S2);
  fr.keep(g::S1, F_S1);
  fr.keep(g::S0, F_S0);
  g::charge(5);
  if (!place(t, fr.sp())) return;
  g::pc(last - 0x1Cu);  // the reloads, the six words before the return (an estimate)
  fr.restore(g::S2, F_S2);
  fr.restore(g::S1, F_S1);
  fr.restore(g::S0, F_S0);
  g::charge(6);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(80064108, 800646B8) { track_part(kPlain, 0x800646B8u); }
GUEST_ROUTINE(800646BC, 80064CE4) { track_part(kHeld, 0x80064CE4u); }

}  // namespace multipart_placement
