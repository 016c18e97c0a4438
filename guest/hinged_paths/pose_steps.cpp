// Steps that the pose routines of hanging objects share: an arctangent
// result turned into a 16-bit angle, a position carried into a parent's
// frame; an attached object's pose in the frame that carries it is in
// hinged_paths.h, written over each routine's layout.
#include "guest/hinged_paths/hinged_paths.h"
#include "guest/pose_maths/pose_maths.h"

namespace hinged_paths {

u16 to_angle(u32 t) {
  return u16(pose_maths::angle_word(g::f(0), t, {.charge = 10, .split_charge = 0, .plain_charge = 0}));
}

void frame_position(u32 out, u32 local, u32 m, u32 t, u32 k_addr) {
  pose_maths::place_offset({.offset = local,
                            .base = m,
                            .base_pos = t,
                            .scale = k_addr,
                            .out = out,
                            .charge = kAxisCharge,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});
}

}  // namespace hinged_paths
