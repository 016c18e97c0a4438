// A first-track command that carries the track onto a pool object and eases
// it in from the pose the player had when the command took effect: the start
// routine keeps that pose and finds the object once; the per-frame routine
// blends the carried pose with it, or takes the bare track when the object
// was not found.
#include "guest/record_poses/record_poses.h"

using namespace record_poses;

namespace {
using player_record::PR_EASE_START_POS;
using player_record::PR_EASE_START_ANGLES;
using player_record::PR_EASE_TARGET_ID;
using player_record::PR_EASE_TARGET_CODE;
}  // namespace

// Start: the start pose kept, the target looked up by id and member number.
// 114 words: the split between the steps is an estimate (the range and the
// look-up's site are given: 21 words before its jal), and the 16 words its
// steps leave short of it are charged after the target's look-up, which
// every path runs.
GUEST_ROUTINE(800A6A4C, 800A6C10) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(32, 0x18);
  fr.keep(g::S0, 0x10);
  fr.keep(g::S1, 0x14);
  g::r(g::S0, rec);
  g::r(g::S1, rec + PR_WORK);
  g::charge(5);
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + PR_EASE_START_POS + 4 * i, g::rd32(rec + PR_POS + 4 * i));
  for (u32 i = 0; i < 3; ++i) g::wr16(rec + PR_EASE_START_ANGLES + 2 * i, g::rd16(rec + PR_ANGLES + 2 * i));
  const u16 id = g::rd16(g::rd32(g::rd32(rec + PR_IDLE_OBJECT) + CMD_WORD1));
  g::wr16(rec + PR_EASE_TARGET_ID, id);
  g::charge(15);
  s32 r;
  if (!find_object(id, 0x800A6AA0u, &r)) return;
  const s32 member = g::rds16(g::rd32(rec + PR_IDLE_OBJECT) + CMD_MEMBER);
  g::charge(16 + 3);
  g::wr16(rec + PR_EASE_TARGET_CODE, u16(group_member(r, member)));
  g::charge(1);
  fr.restore(g::S0, 0x10);
  fr.restore(g::S1, 0x14);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Per frame: the carried pose eased in from the start pose, or the bare
// track pose without a target. By the call sites: sixteen words up to the
// decision (the flag's copy with its other side), fourteen of the object's
// path (the stack arguments, the moves, the call and the jump to the
// return), five of the track's (one move in the jal's delay slot), four of
// the return; the split of the first thirty is an estimate.
GUEST_ROUTINE(800A6C14, 800A6CAC) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(40, 0x20);
  g::charge(2);
  flag_mirror(rec);
  const s32 code = g::rds16(rec + PR_EASE_TARGET_CODE);
  const u32 frame = u32(s32(g::rds16(rec + PR_TRACK_POS)));
  g::charge(4);
  if (code >= 0) {
    const u32 sp = fr.sp();
    g::wr32(sp + 0x10, rec + PR_EASE_START_ANGLES);
    g::wr32(sp + 0x14, rec + PR_POS);
    g::wr32(sp + 0x18, rec + PR_ANGLES);
    g::charge(6);
    if (!gx::call4(kEasedPoseOnObject, 0x800A6C7Cu, frame, rec + PR_TRACK, u32(code), rec + PR_EASE_START_POS)) return;
    g::charge(2);  // the jump to the return
    gx::skips(5);  // the track's call
  } else {
    gx::skips(14);  // the object's path
    if (!gx::call_args(kTrackEval, 0x800A6C98u, 3, frame, rec + PR_TRACK, rec + PR_POS, rec + PR_ANGLES)) return;
  }
  g::charge(2);
  fr.pop();
  g::ret();
}
