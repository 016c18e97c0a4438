// Steps that the pose routines of hanging objects share: an arctangent
// result turned into a 16-bit angle, and a position carried into a
// parent's frame.
#include "guest/hinged_paths/hinged_paths.h"
#include "guest/pose_maths/pose_maths.h"

namespace hinged_paths {

u16 to_angle(u32 t) { return u16(pose_maths::angle_word(g::f(0), t, 10)); }

void frame_position(u32 out, u32 local, u32 m, u32 t, u32 k_addr) {
  pose_maths::place_offset(local, m, t, k_addr, out, 30);
}

}  // namespace hinged_paths
