// A second-track command that places the track on a placement entry and,
// from a given frame on, turns the player's view toward the object that a
// designating object points at: the start routine reads the command, places
// the end pose once and readies the aim slot; the per-frame routine resolves
// the target afresh, writes the turned pose, and recomputes the end pose,
// its end point and the end point's motion.
#include "guest/record_poses/record_poses.h"

using namespace record_poses;

namespace {

using player_record::PR_TURN_INDEX;
using player_record::PR_TURN_DESIGNATOR;
using player_record::PR_TURN_FRAME;
constexpr u32 kStartOffset = 0x802C357Cu, kFrameOffset = 0x802C3588u;
constexpr u32 kStartFactor = 0x802C13E4u, kFrameFactor = 0x802C13E8u;

u32 aim_slot(u32 rec) { return (g::rd32(rec + PR_FLAGS) & kSecondSetBit) ? 1u : 0u; }

void copy_halves(u32 from, u32 to) {
  for (u32 i = 0; i < 3; ++i) g::wr16(to + 2 * i, g::rd16(from + 2 * i));
  g::charge(6);
}

// The end pose: the track's last frame placed on the entry fetched at `p`/`a`.
// Its sixth argument, which depends on no entry, is stored before the entry's
// fetch (`end_pose_angles`).
void end_pose_angles(u32 rec) {
  g::wr32(g::r(g::SP) + 0x14, rec + PR_TARGET_ANGLES);
  g::charge(3);
}
bool end_pose(u32 rec, u32 p, u32 a, u32 site) {
  return gx::call5(kPoseOnParent, site, u32(s32(g::rds16(rec + PR_TRACK_LEN)) - 1), rec + PR_TRACK, p, a,
                   rec + PR_TARGET_POS);
}

// The designated target: the designating object's choice looked up by id
// and member number; -1 when the designating object is missing or
// designates nothing.
bool designated_target(u32 rec, s32* target) {
  g::r(g::A0, half(g::rd16(rec + PR_TURN_DESIGNATOR)));
  g::charge(2);
  if (!g::call(kFindBody, 0x800A7390u)) return false;
  const u32 p = g::r(g::V0);
  g::charge(3);
  *target = -1;
  // The lookups: the object (6), the member number (2), the group
  // member's index test and search (63).
  constexpr int kMember = 6 + 2 + 2 + 61;
  if (p == 0xFFFFFFFFu) {
    gx::skips(4 + kMember);  // the choice's test, the lookups
    return true;
  }
  const u16 d = g::rd16(p + object_record::in_block(WATCHED_ID));
  g::charge(4);
  if (d == 0xFFFF) {
    gx::skips(kMember);  // the lookups
    return true;
  }
  s32 r;
  if (!find_object(d, 0x800A73B8u, &r)) return false;
  const s32 member = g::rd8(p + object_record::in_block(WATCHED_PART));
  g::charge(2);
  *target = s16(group_member(r, member));
  return true;
}

}  // namespace

// Start: the command read into the sub-block, the end pose placed once with
// its end point, the aim slot readied from the track's last frame.
GUEST_ROUTINE(800A7044, 800A72DC) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(72, 0x44);
  // Words of the frame and of the moves around its calls that no charge
  // held (the count is the range's; their place here, 3 up to the first
  // call and 4 before the last, an estimate that fits the calls' sites).
  g::charge(3);
  const u32 sp = fr.sp();
  fr.keep(g::S0, 0x30);
  fr.keep(g::S1, 0x34);
  fr.keep(g::S2, 0x38);
  fr.keep(g::S3, 0x3C);
  fr.keep(g::S4, 0x40);
  g::r(g::S0, rec);
  g::wr32(rec + PR_STATE, g::rd32(rec + PR_STATE) | kStateCommandBit);
  g::wr16(rec + PR_MODE, 3);
  g::wr16(rec + PR_TURN_INDEX, u16(g::rd32(g::rd32(rec + PR_SEGMENT_OBJECT) + CMD_WORD1)));
  g::wr16(rec + PR_TURN_DESIGNATOR, g::rd16(g::rd32(g::rd32(rec + PR_SEGMENT_OBJECT) + CMD_WORD2)));
  g::wr16(rec + PR_TURN_FRAME, u16(g::rd32(g::rd32(rec + PR_SEGMENT_OBJECT) + CMD_WORD3)));
  g::charge(22);
  end_pose_angles(rec);
  if (!entry_fetch(g::rds16(rec + PR_TURN_INDEX), sp + 0x18, sp + 0x28, 0x800A70C0u)) return;
  if (!end_pose(rec, sp + 0x18, sp + 0x28, 0x800A710Cu)) return;
  if (!offset_point(rec + PR_TARGET_POS, rec + PR_TARGET_ANGLES, kStartOffset, kStartFactor, rec + PR_OFFSET_POINT,
                    sp + 0x18, {.site = 0x800A7120u, .address_in_slot = true}))
    return;
  copy_halves(rec + PR_TARGET_ANGLES, rec + PR_OFFSET_ANGLES);
  g::charge(2 + 4);
  if (!gx::call_args(kLastFrameStore, 0x800A72B4u, 3, rec + PR_TRACK, aim_slot(rec))) return;
  fr.restore(g::S0, 0x30);
  fr.restore(g::S1, 0x34);
  fr.restore(g::S2, 0x38);
  fr.restore(g::S3, 0x3C);
  fr.restore(g::S4, 0x40);
  g::charge(7);
  fr.pop();
  g::ret();
}

// Per frame: the pose turned toward the designated target, then the end pose
// on the entry again (taking the view's angles at the last frame), its end
// point and the end point's motion. 344 words: the split between the steps
// is an estimate (the range and the calls' sites are given), and the 29
// words its steps leave short of it are charged after the target's look-up,
// which every path runs.
GUEST_ROUTINE(800A72E0, 800A783C) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(120, 0x70);
  const u32 sp = fr.sp();
  fr.keep(g::S0, 0x58);
  fr.keep(g::S1, 0x5C);
  fr.keep(g::S2, 0x60);
  fr.keep(g::S3, 0x64);
  fr.keep(g::S4, 0x68);
  fr.keep(g::S5, 0x6C);
  g::r(g::S0, rec);
  g::wr32(rec + PR_STATE, g::rd32(rec + PR_STATE) | kStateCommandBit);
  g::wr16(rec + PR_MODE, 3);
  g::charge(16);
  if (!counter_step(rec, 0x800A7334u)) return;
  flag_mirror(rec);

  s32 target;
  if (!designated_target(rec, &target)) return;

  g::charge(1 + 29);
  if (!entry_fetch(g::rds16(rec + PR_TURN_INDEX), sp + 0x28, sp + 0x38, 0x800A751Cu)) return;
  const u32 args[5] = {sp + 0x38, u32(target), u32(s32(g::rds16(rec + PR_TURN_FRAME))), rec + PR_POS, rec + PR_ANGLES};
  for (u32 i = 0; i < 5; ++i) g::wr32(sp + 0x10 + 4 * i, args[i]);
  g::charge(11);
  if (!gx::call4(kBasedTrackPose, 0x800A7590u, u32(s32(g::rds16(rec + PR_TRACK_POS))), rec + PR_TRACK, aim_slot(rec),
                 sp + 0x28))
    return;

  for (u32 i = 0; i < 3; ++i) g::wr32(rec + PR_OFFSET_STEP + 4 * i, 0u - g::rd32(rec + PR_OFFSET_POINT + 4 * i));
  g::charge(9);
  end_pose_angles(rec);  // after the pose's call, whose stack arguments lie there
  if (!entry_fetch(g::rds16(rec + PR_TURN_INDEX), sp + 0x40, sp + 0x50, 0x800A75D4u)) return;
  if (!end_pose(rec, sp + 0x40, sp + 0x50, 0x800A7620u)) return;
  g::charge(5);
  if (g::rds16(rec + PR_TRACK_POS) == s32(g::rds16(rec + PR_TRACK_LEN)) - 1)
    copy_halves(rec + PR_ANGLES, rec + PR_TARGET_ANGLES);
  else
    gx::skips(6);  // the view's angles' copy
  if (!offset_point(rec + PR_TARGET_POS, rec + PR_TARGET_ANGLES, kFrameOffset, kFrameFactor, rec + PR_OFFSET_POINT,
                    sp + 0x40, {.site = 0x800A7660u, .address_in_slot = true}))
    return;
  copy_halves(rec + PR_TARGET_ANGLES, rec + PR_OFFSET_ANGLES);
  for (u32 i = 0; i < 3; ++i)
    g::wr32(rec + PR_OFFSET_STEP + 4 * i,
            g::rd32(rec + PR_OFFSET_STEP + 4 * i) + g::rd32(rec + PR_OFFSET_POINT + 4 * i));
  g::charge(9);
  fr.restore(g::S0, 0x58);
  fr.restore(g::S1, 0x5C);
  fr.restore(g::S2, 0x60);
  fr.restore(g::S3, 0x64);
  fr.restore(g::S4, 0x68);
  fr.restore(g::S5, 0x6C);
  g::charge(7);
  fr.pop();
  g::ret();
}
