// Guest data of the two aiming parts of multi-part models that turn toward a
// player or an object named by their root: one turns its draw matrix about
// its reference part's axis, the other tilts it about the x axis. Record
// fields keep the names of the linked-part handlers; the steps both share.
#pragma once
#include "guest/linked_part_aim/linked_part_aim.h"

namespace aim_model_parts {

using namespace linked_part_aim;

constexpr s32 kAimOff = -255;     // target key: the root has aiming off
constexpr s32 kAimHeight = 6912;  // taken off the aim point's y before the aim vector

// The float constants of one routine's aim state, as offsets from its first.
enum : u32 {
  K_SETUP_BLEND = 0,
  K_CHANGE_BLEND = 4,
  K_STEP = 8,
  K_LIMIT = 12,
  K_ONE = 16,
  K_DIR = 20,
  K_RISE = 24,
  K_WLIMIT = 28,
  K_FALL = 32,
};

// ---- shared steps ------------------------------------------------------------------------------
// Flag merge, phase, track and parent frame up to the animated matrix
// (PART_AIM_MATRIX). FRAME_DONE: the call ends here.
struct pose_sites {
  u32 open, eval;
  u32 scale;    // single: scale of the parent matrix's elements
  u32 scratch;  // the frame slot that takes the track length
  int rest;     // words from the aim state to the exit: what a call that ends here leaves out
};
frame_result animated_pose(u32 part, u32 root, u32 parent, const pose_sites& s);

// The aim state: first-call set-up, target choice (the lookup called at
// `find_site`), target change, aim point blend, aim direction through the
// frame slots at `vec`, and the weight step. `k` = first constant. False
// while an unwind passes.
[[nodiscard]] bool aim_state(u32 part, u32 root, u32 k, u32 find_site, u32 vec);

// The index of the first part after the root on the pool's list whose track
// number is `track`, or -2 (the walk ended) or -3 (a record of another kind).
s32 reference_part(u32 part, s32 track);

// part +188 := part +188 x Q in place, row by row (Q read at each row).
void turn_by(u32 part, u32 q);

// The draw with the builder the root's flags choose.
struct draw_sites {
  u32 alt, lit, plain;
};
[[nodiscard]] bool draw(u32 part, u32 root, const draw_sites& s);

}  // namespace aim_model_parts
