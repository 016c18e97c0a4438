// Steps that the pose routines of hanging objects share: the arctangent
// call, an arctangent result turned into a 16-bit angle, and a position
// carried into a parent's frame.
#include "guest/hinged_paths/hinged_paths.h"
#include "guest/pose_maths/pose_maths.h"

namespace hinged_paths {

bool arctan(fs y, fs x, u32 site) {
  g::f(12, y);
  g::f(14, x);
  g::charge(2);
  return g::call(kArctan, site);
}

u16 to_angle(u32 t) { return u16(pose_maths::angle_word(g::f(0), t, 10)); }

void frame_position(u32 out, u32 local, u32 m, u32 t, u32 k_addr) {
  const fs K = g::rdf(k_addr);
  for (u32 j = 0; j < 3; ++j) {
    const fs a = fs::cvt(g::rds16(m + 2u * j)) * K;
    const fs b = fs::cvt(g::rds16(m + 2u * (3 + j))) * K;
    const fs c = fs::cvt(g::rds16(m + 2u * (6 + j))) * K;
    const fs x = fs::cvt(g::rds32(local)), y = fs::cvt(g::rds32(local + 4)), z = fs::cvt(g::rds32(local + 8));
    const fs t0 = x * a;
    const fs t1 = t0 + y * b;
    const fs t2 = t1 + z * c;
    const fs v = t2 + fs::cvt(g::rds32(t + 4u * j));
    g::wr32(out + 4u * j, u32(fs::trunc(v)));
    g::charge(30);
  }
}

}  // namespace hinged_paths
