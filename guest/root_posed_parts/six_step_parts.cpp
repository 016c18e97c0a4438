// Parts that turn about their z axis in sixths of a turn: each step request
// of the root moves the part on by one sixth, eased along a half cosine over
// the root's motion while its mode is 1, then the part is placed in its
// parent's frame and drawn by the builder the root's flags choose.
#include "guest/divide_checks.h"
#include "guest/root_posed_parts/root_posed_parts.h"

using namespace root_posed_parts;

namespace {

struct stepper {
  u32 start;
  s32 dir;  // +1 forward, -1 backward
  u32 scale;
};

// The words of the two routines, an estimate (the backward one has one
// word more, the eased term's negation): the frame 6, the links and flag
// merge 24, the release's branch to the epilogue 2, the first run's test 3
// and its block 9, the mode test 4, the remainder of another mode 9, the
// motion of mode 1 109 (the request's test 4 and block 7, the motion's bytes
// 8, the long motion's block 6, the divide and its checks 11, the eased
// angle and its remainder 73), the parent frame 4, the placement 90, the
// orientation 14, the linked record's test 4 and read 5, the draw 31, the
// epilogue 4 and the return. The places stand where these words put them:
// the step at word 44, the divide at 82, the placement after the parent
// frame at 170, the rotation's jal at 267, the draw's first builder's at
// 293, those after the eased angle one word later backward.
constexpr int kFirstRun = 9, kOtherMode = 9, kRequest = 7, kLong = 6, kEased = 73;
constexpr int kMotion = 4 + kRequest + 8 + kLong + gx::kCheckedQuotientWords + kEased;

// The words from the first run's test to the return: all an early return
// leaves out but the epilogue, one more backward.
int rest_words(const stepper& s) {
  return 3 + kFirstRun + 4 + kOtherMode + kMotion + (s.dir < 0 ? 1 : 0) + 4 + 90 + 14 + 4 + 5 + 31;
}

// The z angle from the step count and, in motion mode 1, the root's motion.
s32 step_angle(const stepper& s, u32 part, u32 root) {
  const s32 mode = g::rds16(root + OBJ_TRACK_SELECT);
  g::charge(4);
  if (mode != 1) {
    gx::skips(kMotion + (s.dir < 0 ? 1 : 0));  // the motion
    const s32 c = g::rds16(part + STEP_COUNT);
    gx::host_divides(1);
    g::charge(kOtherMode + 35);  // the remainder by 6: a divide
    return kSixth * (c % 6);
  }
  gx::skips(kOtherMode);  // the other modes' remainder
  const u32 flags = g::rd32(root + OBJ_STATE_FLAGS);
  g::charge(4);
  if (flags & STEP_REQUEST) {
    g::wr32(root + OBJ_STATE_FLAGS, flags & ~STEP_REQUEST);
    g::wr16(part + STEP_COUNT, u16(g::rd16(part + STEP_COUNT) + u32(s.dir)));
    g::charge(kRequest);
  } else {
    gx::skips(kRequest);  // the request's block
  }
  s32 length = g::rd8(root + ROOT_MOTION_LENGTH);
  if (length == 0) length = 1;
  s32 frame = g::rd8(root + ROOT_MOTION_FRAME);
  g::charge(8);
  if (length >= 12) {
    // Frames 0 to 10 of a long motion hold the part at the start of its step.
    length -= 11;
    frame = frame < 11 ? 0 : frame - 10;
    g::charge(kLong);
  } else {
    gx::skips(kLong);  // the long motion's block
  }
  const s32 theta = gx::checked_quotient(u32(frame) << 15, length, s.start + 0x148u, 36, s.start + 0x164u);
  const s32 d = 0x4000 - cosine(u32(theta));
  const s32 product = kSixth * d;
  const s32 eased = s.dir > 0 ? product >> 15 : (0 - product) >> 15;
  const s32 c = g::rds16(part + STEP_COUNT);
  const s32 k = (s.dir > 0 ? c - 1 : c + 1) % 6;
  gx::host_divides(1);  // the remainder by 6: its 35 cycles charged with the step
  g::charge(kEased + (s.dir < 0 ? 1 : 0) + 35);
  return kSixth * k + eased;
}

// a0 = the part record.
void six_step_part(const stepper& s) {
  const u32 part = g::r(g::A0);
  gx::frame fr(64, 60);
  fr.keep(g::S2, 56);
  fr.keep(g::S1, 52);
  fr.keep(g::S0, 48);
  g::r(g::S0, part);
  g::charge(6);
  auto leave = [&] {
    fr.restore(g::S2, 56);
    fr.restore(g::S1, 52);
    fr.restore(g::S0, 48);
    g::charge(4);
    fr.pop();
    g::ret();
  };
  g::pc(s.start + 0x18u);
  links l;
  if (!take_over(part, l)) {
    g::charge(2);
    gx::skips(rest_words(s));  // the step, placement and draw
    return leave();
  }
  gx::skips(2);  // the release's branch
  g::r(g::S1, l.root);
  g::r(g::S2, l.parent);

  g::charge(3);
  if (g::rds16(part + STEP_STARTED) == 0) {
    g::wr16(part + STEP_STARTED, 1);
    g::wr16(part + STEP_COUNT, 0);
    for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_OFFSET + 4 * i, 0);
    for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
    g::charge(kFirstRun);
  } else {
    gx::skips(kFirstRun);  // the first run's block
  }
  g::pc(s.start + 4u * 44);
  g::wr16(part + PART_ANGLE_Z, u16(u32(step_angle(s, part, l.root))));

  const u32 later = s.start + (s.dir < 0 ? 4u : 0u);  // past the eased angle
  const pose f = parent_frame(l);
  g::pc(later + 4u * 170);
  place(part + PART_POS, part + PART_OFFSET, f, s.scale);
  if (!orient(part, f, kRotYXZ, fr.sp() + 24, later + 4u * 267, later + 4u * 272)) return;

  // The draw flags of the record the root names at +0xA0 count as well.
  const s32 linked_index = g::rds16(l.root + OBJ_PARENT_INDEX);
  u32 linked = 0;
  g::charge(4);
  if (object_pool::in_pool(linked_index)) {
    linked = g::rd16(object_pool::record(linked_index) + OBJ_DRAW_FLAGS);
    g::charge(5);
  } else {
    gx::skips(5);  // the linked record's read
  }
  if (!draw_chosen(part, l.root, linked, later + 4u * 293)) return;
  leave();
}

constexpr stepper kForward{0x8010B220u, 1, kStepScale};
constexpr stepper kBackward{0x8010B720u, -1, kStepBackScale};

}  // namespace

GUEST_ROUTINE(8010B220, 8010B71C) { six_step_part(kForward); }
GUEST_ROUTINE(8010B720, 8010BC20) { six_step_part(kBackward); }
