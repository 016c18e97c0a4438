// Steps that the pose routines of hanging objects share: an arctangent
// result turned into a 16-bit angle, a position carried into a parent's
// frame, and an attached object's pose in the frame that carries it.
#include "guest/hinged_paths/hinged_paths.h"
#include "guest/pose_maths/pose_maths.h"

namespace hinged_paths {

u16 to_angle(u32 t) {
  return u16(pose_maths::angle_word(g::f(0), t, {.charge = 10, .split_charge = 0, .plain_charge = 0}));
}

namespace {

// The words of the pose step's parts: the indices and the way's test, the
// part record's kind test, the let-go test, a frame position (three axes of
// kAxisCharge), the product's three moves and its jal pair.
constexpr int kAxisCharge = 30;
constexpr int kChoiceWords = 6, kPartTestWords = 4, kLetGoTestWords = 6, kPositionWords = 3 * kAxisCharge;
constexpr int kProductWords = 3 + 2;

}  // namespace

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

int carrier_site_words(const carrier_pose& c) { return kPositionWords + c.site_extra + kProductWords + c.angle_words; }

int carrier_pose_words(const carrier_pose& c) {
  return kChoiceWords + c.copy_charge + kPartTestWords + kLetGoTestWords + c.copy_charge + 2 * carrier_site_words(c);
}

bool pose_in_carrier(const carrier_pose& c, u32 s) {
  g::pc(c.pc);
  // An index outside the pool is none: no carrier, or the parent itself.
  const s32 i = object_pool::pool_index(g::rds16(s + OBJ_PARENT_INDEX));
  const s32 j = object_pool::pool_index(g::rds16(s + OBJ_PARENT_PART));
  const int site_words = carrier_site_words(c);
  g::charge(kChoiceWords);
  if (i < 0) {
    pose_maths::copy_pose(s, pose_maths::LOCAL_TO_WORLD,
                          c.matrix ? pose_maths::POSE_WITH_MATRIX : pose_maths::POSE_WITHOUT_MATRIX);
    g::charge(c.copy_charge);
    gx::skips(kPartTestWords + kLetGoTestWords + c.copy_charge + 2 * site_words);  // the parent's ways
    return true;
  }
  gx::skips(c.copy_charge);  // the copy of standing alone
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
    g::charge(kPartTestWords);
  } else {
    gx::skips(kPartTestWords);  // the part record's test
  }
  g::charge(kLetGoTestWords);
  if (let_go) {
    g::wr16(s + OBJ_PARENT_INDEX, 0xFFFFu);
    g::wr16(s + OBJ_PARENT_PART, 0xFFFFu);
    pose_maths::copy_pose(s, pose_maths::WORLD_TO_LOCAL,
                          c.matrix ? pose_maths::POSE_WITH_MATRIX : pose_maths::POSE_WITHOUT_MATRIX);
    g::charge(c.copy_charge);
    gx::skips(2 * site_words);  // both sites
    return true;
  }
  gx::skips(c.copy_charge + site_words);  // the let-go copy and the other site
  g::pc(site - c.position_back);
  frame_position(s + OBJ_WORLD_POS, s + OBJ_LOCAL_POS, m, t, lits);
  g::charge(c.site_extra);
  if (!gx::call3(kMatrixProduct, site - c.product_back, m, s + OBJ_LOCAL_MATRIX, s + OBJ_WORLD_MATRIX)) return false;
  return c.angles(s, lits, site);
}

}  // namespace hinged_paths
