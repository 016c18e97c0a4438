// Poses carried onto a pool object: the start and per-frame routines of the
// first- and second-track commands that make the player's track relative to
// an object found by id and member number; the second-track pair also keeps
// the track's end pose and end point on the object and the end point's
// motion over the last frame.
#include "guest/record_poses/record_poses.h"

using namespace record_poses;

namespace {

// Sub-block of this family.
using player_record::PR_CARRY_POS;
using player_record::PR_CARRY_ANGLES;
using player_record::PR_CARRY_POINT;
using player_record::PR_CARRY_COPY;
using player_record::PR_CARRY_TARGET_ID;
using player_record::PR_CARRY_TARGET_CODE;

// Guest data: end point offsets and factors.
constexpr u32 kStartOffset = 0x802C354Cu, kFrameOffset = 0x802C3558u;
constexpr u32 kStartFactor = 0x802C13D0u, kOwnFactor = 0x802C13D4u, kFrameFactor = 0x802C13D8u;

// The target lookup of the command entry in `cmd_field`: the id from the
// entry (`from_entry`) or kept at +0x1D4, the member number from the entry
// read after the id lookup; the code goes to +0x1D6.
bool look_up(u32 rec, u32 cmd_field, bool from_entry, u32 site) {
  u16 id;
  if (from_entry) {
    id = g::rd16(g::rd32(g::rd32(rec + cmd_field) + CMD_WORD1));
    g::wr16(rec + PR_CARRY_TARGET_ID, id);
    g::charge(4);
  } else {
    id = g::rd16(rec + PR_CARRY_TARGET_ID);
    g::charge(1);
  }
  s32 r;
  if (!find_object(id, site, &r)) return false;
  const s32 member = g::rds16(g::rd32(rec + cmd_field) + CMD_MEMBER);
  g::charge(3);
  g::wr16(rec + PR_CARRY_TARGET_CODE, u16(group_member(r, member)));
  g::charge(1);
  return true;
}

// The track's pose at `frame` carried onto pool record `code`.
bool pose_on(u32 rec, s32 frame, s32 code, u32 pos, u32 angles, u32 site) {
  return gx::call5(kPoseOnObject, site, u32(frame), rec + PR_TRACK, u32(code), pos, angles);
}

void copy_halves(u32 from, u32 to) {
  for (u32 i = 0; i < 3; ++i) g::wr16(to + 2 * i, g::rd16(from + 2 * i));
  g::charge(6);
}

void copy_pose(u32 rec) {
  for (u32 i = 0; i < 5; ++i) g::wr32(rec + PR_POSE_COPY + 4 * i, g::rd32(rec + PR_POS + 4 * i));
  g::charge(10);
}

s32 last_frame(u32 rec) { return s32(g::rds16(rec + PR_TRACK_LEN)) - 1; }

// Words of the steps a path without a target leaves out: the pose's call
// (its five arguments), the offset point (the matrix's call, its fourth
// argument moved in the jal's delay slot, three carried coordinates), the
// angles' copy.
constexpr int kPoseOn = 5 + 2;
constexpr int kOffsetPoint = 3 + 2 + 3 * 28;
constexpr int kCopyHalves = 6;

}  // namespace

// First track, start: the target looked up from the command entry. 102
// words: the split between the steps is an estimate (only the range is
// given), and the 16 words its steps leave short of it are charged after the
// target's look-up, which every path runs.
GUEST_ROUTINE(800A5400, 800A5594) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(32, 0x18);
  fr.keep(g::S0, 0x10);
  fr.keep(g::S1, 0x14);
  g::r(g::S0, rec);
  g::charge(4);
  if (!look_up(rec, PR_IDLE_OBJECT, true, 0x800A5424u)) return;
  fr.restore(g::S0, 0x10);
  fr.restore(g::S1, 0x14);
  g::charge(16 + 3);
  fr.pop();
  g::ret();
}

// First track, per frame: the target looked up again by its id, and the
// track's pose at the current frame carried onto it when it was found. 121
// words: the split between the steps is an estimate (only the range is
// given), and the 18 words its steps leave short of it are charged after the
// target's look-up, which every path runs.
GUEST_ROUTINE(800A5598, 800A5778) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(40, 0x20);
  fr.keep(g::S0, 0x18);
  fr.keep(g::S1, 0x1C);
  g::r(g::S0, rec);
  g::charge(4);
  flag_mirror(rec);
  if (!look_up(rec, PR_IDLE_OBJECT, false, 0x800A55E8u)) return;
  const s32 code = g::rds16(rec + PR_CARRY_TARGET_CODE);
  g::charge(18 + 3);
  if (code >= 0) {
    if (!pose_on(rec, g::rds16(rec + PR_TRACK_POS), code, rec + PR_POS, rec + PR_ANGLES, 0x800A575Cu)) return;
  } else {
    gx::skips(7);  // the pose's call
  }
  fr.restore(g::S0, 0x18);
  fr.restore(g::S1, 0x1C);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Second track, start: the target looked up from the command entry; the
// track's last-frame pose and end point on the target (when found) and in
// the track's own coordinates; the pose copied. 329 words: the split
// between the steps is an estimate (the range and the calls' sites are
// given), and the 27 words its steps leave short of it are charged after
// the target's look-up, which every path runs.
GUEST_ROUTINE(800A577C, 800A5C9C) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(64, 0x38);
  const u32 sp = fr.sp();
  fr.keep(g::S0, 0x30);
  fr.keep(g::S1, 0x34);
  g::r(g::S0, rec);
  g::charge(4);
  if (!look_up(rec, PR_SEGMENT_OBJECT, true, 0x800A57A0u)) return;
  const s32 code = g::rds16(rec + PR_CARRY_TARGET_CODE);
  g::charge(27 + 3);
  if (code >= 0) {
    if (!pose_on(rec, last_frame(rec), code, rec + PR_TARGET_POS, rec + PR_TARGET_ANGLES, 0x800A5918u)) return;
    if (!offset_point(rec + PR_TARGET_POS, rec + PR_TARGET_ANGLES, kStartOffset, kStartFactor, rec + PR_OFFSET_POINT,
                      sp + 0x18, {.site = 0x800A592Cu, .address_in_slot = true}))
      return;
    copy_halves(rec + PR_TARGET_ANGLES, rec + PR_OFFSET_ANGLES);
  } else {
    gx::skips(kPoseOn + kOffsetPoint + kCopyHalves);  // the end pose and point on the target
  }
  if (!gx::call4(kTrackEval, 0x800A5AC4u, u32(last_frame(rec)), rec + PR_TRACK, rec + PR_CARRY_POS,
                 rec + PR_CARRY_ANGLES))
    return;
  if (!offset_point(rec + PR_CARRY_POS, rec + PR_CARRY_ANGLES, kStartOffset, kOwnFactor, rec + PR_CARRY_POINT,
                    sp + 0x18, {.site = 0x800A5AD8u, .address_in_slot = true}))
    return;
  copy_halves(rec + PR_CARRY_ANGLES, rec + PR_CARRY_COPY);
  copy_pose(rec);
  fr.restore(g::S0, 0x30);
  fr.restore(g::S1, 0x34);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Second track, per frame: the pose at the current frame on the target, the
// pose copied, then the end pose and end point on the target again and the
// end point's motion; on a frame the target is lost all of these keep their
// values. 273 words: the split between the steps is an estimate (the range
// and the calls' sites are given), and the 26 words its steps leave short of
// it are charged after the target's look-up, which every path runs.
GUEST_ROUTINE(800A5CA0, 800A60E0) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(64, 0x3C);
  const u32 sp = fr.sp();
  fr.keep(g::S0, 0x30);
  fr.keep(g::S1, 0x34);
  fr.keep(g::S2, 0x38);
  g::r(g::S0, rec);
  g::charge(5);
  flag_mirror(rec);
  if (!look_up(rec, PR_SEGMENT_OBJECT, false, 0x800A5CF8u)) return;
  g::charge(26 + 3);
  if (g::rds16(rec + PR_CARRY_TARGET_CODE) >= 0) {
    if (!pose_on(rec, g::rds16(rec + PR_TRACK_POS), g::rds16(rec + PR_CARRY_TARGET_CODE), rec + PR_POS, rec + PR_ANGLES,
                 0x800A5E6Cu))
      return;
  } else {
    gx::skips(kPoseOn);  // the pose's call
  }
  g::charge(4);
  if (g::rd32(rec + PR_FLAGS) & kLinkDrivenBit) {
    if (!g::call(kLinkAge, 0x800A5E88u)) return;  // its result is not used
  } else {
    gx::skips(2);  // the link's call
  }
  copy_pose(rec);
  g::charge(3);
  if (g::rds16(rec + PR_CARRY_TARGET_CODE) >= 0) {
    for (u32 i = 0; i < 3; ++i) g::wr32(rec + PR_OFFSET_STEP + 4 * i, 0u - g::rd32(rec + PR_OFFSET_POINT + 4 * i));
    g::charge(9);
    if (!pose_on(rec, last_frame(rec), g::rds16(rec + PR_CARRY_TARGET_CODE), rec + PR_TARGET_POS,
                 rec + PR_TARGET_ANGLES, 0x800A5EFCu))
      return;
    if (!offset_point(rec + PR_TARGET_POS, rec + PR_TARGET_ANGLES, kFrameOffset, kFrameFactor, rec + PR_OFFSET_POINT,
                      sp + 0x18, {.site = 0x800A5F10u, .address_in_slot = true}))
      return;
    copy_halves(rec + PR_TARGET_ANGLES, rec + PR_OFFSET_ANGLES);
    for (u32 i = 0; i < 3; ++i)
      g::wr32(rec + PR_OFFSET_STEP + 4 * i,
              g::rd32(rec + PR_OFFSET_STEP + 4 * i) + g::rd32(rec + PR_OFFSET_POINT + 4 * i));
    g::charge(12);
  } else {
    gx::skips(9 + kPoseOn + kOffsetPoint + kCopyHalves + 12);  // the end pose, its point and its motion
  }
  fr.restore(g::S0, 0x30);
  fr.restore(g::S1, 0x34);
  fr.restore(g::S2, 0x38);
  g::charge(4);
  fr.pop();
  g::ret();
}
