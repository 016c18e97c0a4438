// Steps that the pose routines of hanging objects share: an arctangent
// result turned into a 16-bit angle, a position carried into a parent's
// frame, and an attached object's pose in the frame that carries it.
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
                            .charge = 30,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});
}

bool pose_in_carrier(const carrier_pose& c, u32 s) {
  // Declared only where the routine names its angles' words.
  auto skips = [&c](int words) {
    if (c.angle_words >= 0) gx::skips(words);
  };
  const int frame_words = 3 * 30 + 3 + 2 + c.angle_words;
  g::pc(c.pc);
  // An index outside the pool is none: no carrier, or the parent itself.
  const s32 i = object_pool::pool_index(g::rds16(s + OBJ_PARENT_INDEX));
  const s32 j = object_pool::pool_index(g::rds16(s + OBJ_PARENT_PART));
  g::charge(6);
  if (i < 0) {
    pose_maths::copy_pose(s, pose_maths::LOCAL_TO_WORLD,
                          c.matrix ? pose_maths::POSE_WITH_MATRIX : pose_maths::POSE_WITHOUT_MATRIX);
    g::charge(c.copy_charge);
    skips(4 + 6 + c.copy_charge + 2 * frame_words);  // on nothing: the tests, the let-go copy, both frames' poses
    return true;
  }
  const u32 p = record(i);
  bool let_go = (g::rd32(p + OBJ_STATE_FLAGS) & OBJF_REMOVE) != 0;
  u32 m = p + OBJ_WORLD_MATRIX, t = p + OBJ_WORLD_POS, lits = c.parent_lits, site = c.parent_site;
  if (!(j == i || j < 0)) {
    const u32 q = record(j);
    let_go = let_go || g::rds16(q + REC_KIND) != object_pool::KIND_PART;
    m = q + PART_MATRIX;
    t = q + PART_POS;
    lits = c.part_lits;
    site = c.part_site;
    g::charge(4);
  } else {
    skips(4);  // the part's kind test
  }
  g::charge(6);
  if (let_go) {
    g::wr16(s + OBJ_PARENT_INDEX, 0xFFFFu);
    g::wr16(s + OBJ_PARENT_PART, 0xFFFFu);
    pose_maths::copy_pose(s, pose_maths::WORLD_TO_LOCAL,
                          c.matrix ? pose_maths::POSE_WITH_MATRIX : pose_maths::POSE_WITHOUT_MATRIX);
    g::charge(c.copy_charge);
    skips(c.copy_charge + 2 * frame_words);  // let go: the copy on nothing, both frames' poses
    return true;
  }
  skips(2 * c.copy_charge + frame_words);  // the two copies, the other frame's pose
  g::pc(site - c.position_back);
  frame_position(s + OBJ_WORLD_POS, s + OBJ_LOCAL_POS, m, t, lits);
  if (!gx::call3(kMatrixProduct, site - c.product_back, m, s + OBJ_LOCAL_MATRIX, s + OBJ_WORLD_MATRIX)) return false;
  return c.angles(s, lits, site);
}

}  // namespace hinged_paths
