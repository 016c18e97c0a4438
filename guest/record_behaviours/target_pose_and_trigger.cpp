// Behaviour routines of a running segment: a move from the record's pose to
// a target pose with its offset point, an empty routine, the record's track
// played shifted to begin at the kept start pose, and a wait for an object's
// signal before such a shifted track starts.
#include "guest/record_behaviours/record_behaviours.h"

using namespace record_behaviours;

namespace {

void keep_start_pose(u32 rec) {
  for (u32 k = 0; k < 12; k += 4) g::wr32(rec + PR_START_POS + k, g::rd32(rec + PR_POS + k));
  for (u32 k = 0; k < 6; k += 2) g::wr16(rec + PR_START_ANGLES + k, g::rd16(rec + PR_ANGLES + k));
  g::charge(12);
}

}  // namespace

// Target-pose start: start pose kept, target pose from the segment's object,
// and its offset point.
GUEST_ROUTINE(800A2370, 800A25B8) {
  gx::frame fr(48, 40);
  const u32 rec = g::r(g::A0);
  g::pc(0x800A2370u);
  g::charge(13);  // the frame, its keeps and the load slots (the split between the steps is an estimate)
  keep_start_pose(rec);
  const u32 object = g::rd32(rec + PR_SEGMENT_OBJECT);
  for (u32 k = 0; k < 3; ++k) {
    const u32 w = g::rd32(object + POSE_TARGET + 4 * k);
    g::wr32(rec + PR_TARGET_POS + 4 * k, u32(s32(w << 8) >> 8));
    g::charge(4);
  }
  for (u32 k = 0; k < 3; ++k) g::wr16(rec + PR_TARGET_ANGLES + 2 * k, g::rd16(object + POSE_ANGLES + 4 * k));
  g::charge(7);
  if (!offset_point(rec, fr.sp() + 16, kPoseScale, kPoseVector, 0x800A2440u)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Target-pose per-frame routine: toward the target pose kept in the record.
GUEST_ROUTINE(800A25BC, 800A275C) {
  const u32 rec = g::r(g::A0);
  g::pc(0x800A25BCu);
  // The move's load and conversion slots, and two words by the mirror (the
  // split between the steps is an estimate).
  g::charge(16);
  linear_pose(rec, rec + PR_TARGET_POS, rec + PR_TARGET_ANGLES, 2);
  g::pc(0x800A2730u);
  end_mirror(rec);
  g::charge(2);
  g::ret();
}

// Nothing to do.
GUEST_ROUTINE(800A2760, 800A2764) {
  g::pc(0x800A2760u);
  g::ret();
}

// Shifted-track per-frame routine: the track moved to begin at the start pose.
GUEST_ROUTINE(800A2768, 800A27D8) {
  gx::frame fr(32, 24);
  const u32 rec = g::r(g::A0);
  g::pc(0x800A2768u);
  g::wr32(fr.sp() + 16, rec);
  g::wr32(fr.sp() + 20, rec + PR_ANGLES);
  g::charge(10);  // the frame, its keeps and the two stack arguments (the split is an estimate)
  if (!gx::call4(kReaimedStart, 0x800A27A0u, u32(s32(g::rds16(rec + PR_TRACK_POS))), rec + PR_TRACK, rec + PR_START_POS,
                 rec + PR_START_ANGLES))
    return;
  g::pc(0x800A27A8u);
  end_mirror(rec);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Trigger wait: the record keeps to its track until the watched pool
// record's WATCHED_PART is set (and no hold), then the segment's track starts
// from the present pose and the shifted-track routine takes over.
// The split of the 72 words between the steps is an estimate: the frame,
// its keeps and the key's load 12, the search's call 3, the signal's tests
// 10, the waiting path 8 (the positioning's call 3, its own return 5), the
// start 39 (the stores 10, the track's call 6, the start pose 12, the
// routine word and its call 6, the return 5); the calls stand where these
// words put them.
GUEST_ROUTINE(800A27DC, 800A28F8) {
  gx::frame fr(24, 20);
  const u32 rec = g::r(g::A0);
  const u32 object = g::rd32(rec + PR_SEGMENT_OBJECT);
  g::charge(12);  // the frame, its keeps and the key's load
  if (!gx::call_args(kFindByKey, 0x800A2810u, 1, g::rd32(object + WAIT_KEY))) return;
  const s16 i = s16(g::r(g::V0));
  const u32 signal = object_pool::in_pool(i) ? g::rd8(pool_record(i) + WATCHED_PART) : 0u;  // outside the pool: none
  g::charge(10);
  if (signal == 0 || (g::rd32(rec + PR_FLAGS) & kOpenToShotsBit) != 0) {
    gx::skips(10 + 6 + 12 + 4 + 2 + 3 + 2);  // the track's start, with its own return
    if (!gx::call_args(kTrackPosition, 0x800A2844u, 1, rec)) return;
    g::charge(3);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(3 + 3 + 2);  // the waiting path, with its own return
  g::wr32(rec + PR_STATE, g::rd32(rec + PR_STATE) & ~u32(kStateEndBit | kStateReverseBit));
  g::wr8(rec + PR_BLEND_MARK, 1);
  g::wr16(rec + PR_TRACK_POS, 0);
  const u32 id = g::rd32(object + WAIT_TRACK);
  g::wr16(rec + PR_NEXT_TRACK, u16(id));
  g::charge(10);
  if (!gx::call4(kOpenById, 0x800A2898u, id & 0xFFFFu, 0xFFFFFFFFu, rec + PR_TRACK, rec + PR_TRACK_LEN)) return;
  keep_start_pose(rec);
  g::wr32(rec + PR_SEGMENT_ROUTINE, kShiftedFrame);
  const u32 routine = g::rd32(rec + PR_SEGMENT_ROUTINE);
  g::r(g::A0, rec);
  g::charge(4);
  g::pc(0x800A28E0u);                 // the jalr
  if (!g::call_ptr(routine)) return;  // the shifted track, placed at frame 0 now
  g::charge(3);
  fr.pop();
  g::ret();
}
