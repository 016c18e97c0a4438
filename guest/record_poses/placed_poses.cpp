// Track poses placed by the placement table: the start routines that set the
// mode, the placement index, the command counter and the current frame; the
// bare track with the counter step; and the per-frame routines that carry
// the track's pose onto a placement entry (with, on the second track, the
// placed end pose, its end point and the end point's motion).
#include "guest/record_poses/record_poses.h"

using namespace record_poses;

namespace {

using player_record::PR_PLACE_INDEX;
constexpr u32 kStartOffset = 0x802C3564u, kFrameOffset = 0x802C3570u;
constexpr u32 kStartFactor = 0x802C13DCu, kFrameFactor = 0x802C13E0u;

void set_command_bit(u32 rec) { g::wr32(rec + PR_STATE, g::rd32(rec + PR_STATE) | kStateCommandBit); }

// Mode 1 with the placement index from word +4 of the first-track entry.
void placed_start(u32 rec) {
  set_command_bit(rec);
  g::wr16(rec + PR_MODE, 1);
  g::wr16(rec + PR_PLACE_INDEX, u16(g::rd32(g::rd32(rec + PR_IDLE_OBJECT) + CMD_WORD1)));
}

// The track's pose at `frame` placed on the entry of +0x1AC (fetched into the
// frame at `p` and `a`), written to `q` and `r`.
bool placed_pose(u32 rec, s32 frame, u32 p, u32 a, u32 q, u32 r, u32 fetch_site, u32 pose_site) {
  g::charge(2);
  if (!entry_fetch(g::rds16(rec + PR_PLACE_INDEX), p, a, fetch_site)) return false;
  g::wr32(g::r(g::SP) + 0x14, r);  // in the call's delay slot
  return gx::call5(kPoseOnParent, pose_site, u32(frame), rec + PR_TRACK, p, a, q);
}

// The frame of the per-frame routines that place the pose only.
struct wide_frame {
  gx::frame fr;
  explicit wide_frame(u32 rec) : fr(96, 0x58) {
    fr.keep(g::S0, 0x48);
    fr.keep(g::S1, 0x4C);
    fr.keep(g::S2, 0x50);
    fr.keep(g::S3, 0x54);
    g::r(g::S0, rec);
    g::charge(7);  // sp, ra, the four kept registers, the record's move
  }
  void leave() const {
    fr.restore(g::S0, 0x48);
    fr.restore(g::S1, 0x4C);
    fr.restore(g::S2, 0x50);
    fr.restore(g::S3, 0x54);
    g::charge(6);
    fr.pop();
    g::ret();
  }
};

// The frame of the second-track pair.
struct end_frame {
  gx::frame fr;
  explicit end_frame(u32 rec) : fr(72, 0x44) {
    fr.keep(g::S0, 0x30);
    fr.keep(g::S1, 0x34);
    fr.keep(g::S2, 0x38);
    fr.keep(g::S3, 0x3C);
    fr.keep(g::S4, 0x40);
    g::r(g::S0, rec);
    g::charge(8);  // sp, ra, the five kept registers, the record's move
  }
  void leave() const {
    fr.restore(g::S0, 0x30);
    fr.restore(g::S1, 0x34);
    fr.restore(g::S2, 0x38);
    fr.restore(g::S3, 0x3C);
    fr.restore(g::S4, 0x40);
    g::charge(6);
    fr.pop();
    g::ret();
  }
};

// The end pose placed at the last frame, its end point and the angle copy;
// `point_rest` is the end point's words that its shared steps leave
// uncharged (an estimate: where they stand is not given), charged after its
// stores. The matrix's address moves in the matrix call's delay slot: the
// call stands three words after the pose call's return.
bool placed_end(u32 rec, u32 sp, u32 offset, u32 factor, u32 fetch_site, u32 pose_site, u32 matrix_site,
                int point_rest) {
  const s32 last = s32(g::rds16(rec + PR_TRACK_LEN)) - 1;
  if (!placed_pose(rec, last, sp + 0x18, sp + 0x28, rec + PR_TARGET_POS, rec + PR_TARGET_ANGLES, fetch_site, pose_site))
    return false;
  if (!offset_point(rec + PR_TARGET_POS, rec + PR_TARGET_ANGLES, offset, factor, rec + PR_OFFSET_POINT, sp + 0x18,
                    {.site = matrix_site, .address_in_slot = true}))
    return false;
  g::charge(point_rest);
  for (u32 i = 0; i < 3; ++i) g::wr16(rec + PR_OFFSET_ANGLES + 2 * i, g::rd16(rec + PR_TARGET_ANGLES + 2 * i));
  g::charge(6);  // the angle copy
  return true;
}

// Steps 1 to 3 of the placing per-frame routines: command bit and mode 1,
// counter step, flag mirror.
bool placed_frame_start(u32 rec, u32 counter_site) {
  set_command_bit(rec);
  g::wr16(rec + PR_MODE, 1);
  g::charge(7);
  return counter_step(rec, counter_site);
}

}  // namespace

// Start: mode 1, placement index from the first-track entry.
GUEST_ROUTINE(800A60E4, 800A6108) {
  placed_start(g::r(g::A0));
  g::charge(8);
  g::ret();
}

// Start: the counter cleared, then as the start above.
GUEST_ROUTINE(800A610C, 800A6134) {
  const u32 rec = g::r(g::A0);
  g::wr32(rec + PR_CMD_COUNTER, 0);
  placed_start(rec);
  g::charge(9);
  g::ret();
}

// Start: the counter cleared and the command bit set; mode and index stay.
GUEST_ROUTINE(800A6138, 800A614C) {
  const u32 rec = g::r(g::A0);
  g::wr32(rec + PR_CMD_COUNTER, 0);
  set_command_bit(rec);
  g::charge(4);
  g::ret();
}

// Start: as the first start above, then the track stands at its last frame.
GUEST_ROUTINE(800A62F0, 800A6320) {
  const u32 rec = g::r(g::A0);
  placed_start(rec);
  g::wr16(rec + PR_TRACK_POS, u16(g::rd16(rec + PR_TRACK_LEN) - 1));
  g::charge(11);
  g::ret();
}

// Per frame: the bare track with the command bit and the counter step.
GUEST_ROUTINE(800A6150, 800A61C4) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(24, 0x14);
  fr.keep(g::S0, 0x10);
  g::r(g::S0, rec);
  set_command_bit(rec);
  g::charge(9);  // the frame's four words, the bit's four, the count's flag load
  if (!counter_step(rec, 0x800A6184u)) return;
  g::charge(1);
  if (!gx::call_args(kTrackPosition, 0x800A61ACu, 1, rec)) return;
  fr.restore(g::S0, 0x10);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Per frame: the pose at the current frame placed on the entry.
GUEST_ROUTINE(800A61C8, 800A62EC) {
  const u32 rec = g::r(g::A0);
  wide_frame w(rec);
  const u32 sp = w.fr.sp();
  if (!placed_frame_start(rec, 0x800A6210u)) return;
  flag_mirror(rec);
  g::charge(4);  // the words around the flag's copy (an estimate)
  if (!placed_pose(rec, g::rds16(rec + PR_TRACK_POS), sp + 0x30, sp + 0x40, rec + PR_POS, rec + PR_ANGLES, 0x800A627Cu,
                   0x800A62C8u))
    return;
  w.leave();
}

// Per frame: the track held at its last frame, the pose placed there.
GUEST_ROUTINE(800A6324, 800A6454) {
  const u32 rec = g::r(g::A0);
  wide_frame w(rec);
  const u32 sp = w.fr.sp();
  if (!placed_frame_start(rec, 0x800A636Cu)) return;
  g::wr16(rec + PR_TRACK_POS, u16(g::rd16(rec + PR_TRACK_LEN) - 1));
  g::charge(3);
  flag_mirror(rec);
  g::charge(4);  // the words around the flag's copy (an estimate)
  if (!placed_pose(rec, g::rds16(rec + PR_TRACK_POS), sp + 0x30, sp + 0x40, rec + PR_POS, rec + PR_ANGLES, 0x800A63E4u,
                   0x800A6430u))
    return;
  w.leave();
}

// Second track, start: the placement index from the entry, the placed end
// pose, its end point and the angle copy.
GUEST_ROUTINE(800A6458, 800A66C4) {
  const u32 rec = g::r(g::A0);
  end_frame e(rec);
  const u32 sp = e.fr.sp();
  set_command_bit(rec);
  g::wr16(rec + PR_MODE, 1);
  g::wr16(rec + PR_PLACE_INDEX, u16(g::rd32(g::rd32(rec + PR_SEGMENT_OBJECT) + CMD_WORD1)));
  g::charge(12);
  if (!placed_end(rec, sp, kStartOffset, kStartFactor, 0x800A64BCu, 0x800A6508u, 0x800A651Cu, 7)) return;
  e.leave();
}

// Second track, per frame: the placed pose, then the placed end pose, its end
// point and the end point's motion.
GUEST_ROUTINE(800A66C8, 800A6A48) {
  const u32 rec = g::r(g::A0);
  end_frame e(rec);
  const u32 sp = e.fr.sp();
  if (!placed_frame_start(rec, 0x800A6714u)) return;
  flag_mirror(rec);
  g::charge(6);  // the words around the flag's copy and the motion's (an estimate)
  if (!placed_pose(rec, g::rds16(rec + PR_TRACK_POS), sp + 0x18, sp + 0x28, rec + PR_POS, rec + PR_ANGLES, 0x800A6780u,
                   0x800A67CCu))
    return;
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + PR_OFFSET_STEP + 4 * i, 0u - g::rd32(rec + PR_OFFSET_POINT + 4 * i));
  g::charge(10);
  if (!placed_end(rec, sp, kFrameOffset, kFrameFactor, 0x800A6810u, 0x800A685Cu, 0x800A6870u, 8)) return;
  for (u32 i = 0; i < 3; ++i)
    g::wr32(rec + PR_OFFSET_STEP + 4 * i,
            g::rd32(rec + PR_OFFSET_STEP + 4 * i) + g::rd32(rec + PR_OFFSET_POINT + 4 * i));
  g::charge(9);
  e.leave();
}
