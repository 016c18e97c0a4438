// Guest data of the jointed parts of multi-piece objects: a part record names
// its root (the object that owns the animation) and its parent (the root or
// another part), ties its flags to theirs and takes its pose from the
// parent's. The part and root fields these handlers use, and the steps that
// the track-driven, rigid and sliding parts share.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"
#include "guest/sine_table/sine_table.h"
#include "guest/object_pool/part_flags.h"

namespace jointed_part_poses {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;

// ---- part record fields: the trigger latch PART_FLAG_SEEN and its count PART_FLAG_FRAMES,
// the next frame's pose JOINTED_NEXT_POS and JOINTED_NEXT_MATRIX (views of the layout) ----------
// ---- root record fields: the shared layout, DRAWF_SOUND_ON the trigger -----------------------
constexpr s32 kDrawLimit = 128;

constexpr u32 kMovementSound = 0x800B4B64u;  // (update block, &position words): sound 0x9E while moving

// The root and parent records of a part.
struct links {
  u32 root, parent;
};

// Reads the part's root and parent. A record index outside the pool names no
// record: such a part has nothing to follow and the caller stops (false).
inline bool part_links(u32 part, links& l) {
  g::charge(12);
  return object_pool::part_links(part, &l.root, &l.parent);
}

// Ties the part's flags to its root's and parent's: its own bits stay, the
// others come from the OR of theirs. `own_first` stores the kept bits before
// reading root and parent (the sliding parts' order). True when the part has
// been released (bit 15) and does nothing more this frame.
inline bool tie_flags(u32 part, const links& l, bool own_first) {
  const u32 f =
      object_pool::merge_part_flags(part, l.root, l.parent,
                                    {.order = own_first ? object_pool::KEPT_STORED_FIRST : object_pool::STORED_ONCE,
                                     .own = object_pool::PART_OWN_FLAGS});
  g::charge(12);
  return (f & object_pool::RECF_RELEASE) != 0;
}

// The parent pose: the root's world pose when the part hangs on the root,
// else the parent part's current pose.
struct pose {
  u32 pos, matrix;
};
inline pose parent_pose(const links& l) {
  g::charge(4);
  if (l.parent == l.root) return {l.root + OBJ_WORLD_POS, l.root + OBJ_WORLD_MATRIX};
  return {l.parent + PART_POS, l.parent + PART_MATRIX};
}

inline s32 m(u32 matrix, int r, int c) { return g::rds16(matrix + 6u * u32(r) + 2u * u32(c)); }

// World position: the part's local offset as a row vector times the parent
// matrix scaled by the single at `scale`, plus the parent position; each sum
// in single precision in the program's order, truncated into `dest`. A
// word of set-up, then the three columns written out one after the other,
// 30 words each: an estimate, from the slide step's 130 words between its
// placement block (0x800E7CDC) and the draw's jal, which hold the offsets,
// the parent pose, this, the matrix copy, the model test and the draw's
// moves.
inline void place(u32 part, const pose& p, u32 scale, u32 dest) {
  g::charge(1);
  for (int c = 0; c < 3; ++c) {
    const fs k = g::rdf(scale);
    const fs c0 = fs::cvt(m(p.matrix, 0, c)) * k;
    const fs c1 = fs::cvt(m(p.matrix, 1, c)) * k;
    const fs c2 = fs::cvt(m(p.matrix, 2, c)) * k;
    const fs t0 = fs::cvt(s32(g::rd32(part + PART_OFFSET))) * c0;
    const fs t1 = t0 + fs::cvt(s32(g::rd32(part + PART_OFFSET + 4))) * c1;
    const fs t2 = t1 + fs::cvt(s32(g::rd32(part + PART_OFFSET + 8))) * c2;
    const fs s = t2 + fs::cvt(s32(g::rd32(p.pos + 4u * u32(c))));
    g::wr32(dest + 4u * u32(c), u32(fs::trunc(s)));
    g::charge(30);
  }
}

// Copies the parent's nine matrix halfwords into the part's orientation.
inline void copy_matrix(u32 from, u32 to) {
  for (u32 i = 0; i < 9; ++i) g::wr16(to + 2 * i, g::rd16(from + 2 * i));
  g::charge(18);
}

// World orientation: the local rotation Ry.Rx.Rz of the part's angles (Q14,
// from the sine table) times the parent matrix, into `dest`.
void orient(u32 part, u32 matrix, u32 dest);

// Root state 0: the part's offset and position words cleared and its
// orientation set to the identity.
void reset_pose(u32 part);

// Negates the x offset and the y and z angles of a mirrored root's part.
void mirror(u32 part, u32 root);

// The opening steps of the parts that follow their root's animation: the
// links and the flag merge (done when the part hangs on nothing or has been
// released); then the root's frame state: 0 resets the pose (done), 1 opens
// the part's track (its mirror track while the root is mirrored) with the
// root's track bank at `open_site`, the frame count into the halfword at
// `count`; any other state runs the track as it stands.
enum track_flow { TRACK_UNWIND, TRACK_DONE, TRACK_READY };
track_flow begin_track(u32 part, links& l, u32 count, u32 open_site);

}  // namespace jointed_part_poses
