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

int carrier_site_words(const carrier_pose& c) {
  return kPositionWords + c.share.position + kProductWords + c.share.product + c.share.angles + c.angle_words;
}

namespace {

// The words of the ways before the two frames' ways.
int carrier_head_words(const carrier_pose& c) {
  return kChoiceWords + c.share.choice + c.copy_charge + kPartTestWords + c.share.part_test + kLetGoTestWords +
         c.share.let_go + c.copy_charge;
}

}  // namespace

int carrier_pose_words(const carrier_pose& c) { return carrier_head_words(c) + 2 * carrier_site_words(c); }

bool pose_in_carrier(const carrier_pose& c, u32 s) {
  g::pc(c.pc);
  // An index outside the pool is none: no carrier, or the parent itself.
  const s32 i = object_pool::pool_index(g::rds16(s + OBJ_PARENT_INDEX));
  const s32 j = object_pool::pool_index(g::rds16(s + OBJ_PARENT_PART));
  const int site_words = carrier_site_words(c);
  g::charge(kChoiceWords + c.share.choice);
  if (i < 0) {
    pose_maths::copy_pose(s, pose_maths::LOCAL_TO_WORLD,
                          c.matrix ? pose_maths::POSE_WITH_MATRIX : pose_maths::POSE_WITHOUT_MATRIX);
    g::charge(c.copy_charge);
    gx::skips(kPartTestWords + c.share.part_test + kLetGoTestWords + c.share.let_go + c.copy_charge +
              2 * site_words);  // the parent's ways
    return true;
  }
  gx::skips(c.copy_charge);  // the copy of standing alone
  const u32 p = record(i);
  bool let_go = (g::rd32(p + OBJ_STATE_FLAGS) & OBJF_REMOVE) != 0;
  u32 m = p + OBJ_WORLD_MATRIX, t = p + OBJ_WORLD_POS, lits = c.parent_lits;
  u32 way = c.pc + 4u * u32(carrier_head_words(c));  // the parent's frame's way
  if (!(j == i || j < 0)) {
    const u32 q = record(j);
    let_go = let_go || g::rds16(q + REC_KIND) != object_pool::KIND_PART;
    m = q + PART_MATRIX;
    t = q + PART_POS;
    lits = c.part_lits;
    way += 4u * u32(site_words);  // the part's frame's
    g::charge(kPartTestWords + c.share.part_test);
  } else {
    gx::skips(kPartTestWords + c.share.part_test);  // the part record's test
  }
  g::charge(kLetGoTestWords + c.share.let_go);
  if (let_go) {
    g::wr16(s + OBJ_PARENT_INDEX, 0xFFFFu);
    g::wr16(s + OBJ_PARENT_PART, 0xFFFFu);
    pose_maths::copy_pose(s, pose_maths::WORLD_TO_LOCAL,
                          c.matrix ? pose_maths::POSE_WITH_MATRIX : pose_maths::POSE_WITHOUT_MATRIX);
    g::charge(c.copy_charge);
    gx::skips(2 * site_words);  // both frames' ways
    return true;
  }
  gx::skips(c.copy_charge + site_words);  // the let-go copy and the other frame's way
  g::pc(way);
  frame_position(s + OBJ_WORLD_POS, s + OBJ_LOCAL_POS, m, t, lits);
  g::charge(c.share.position + c.share.product);
  const u32 product = way + 4u * u32(kPositionWords + c.share.position + c.share.product + 3);
  if (!gx::call3(kMatrixProduct, product, m, s + OBJ_LOCAL_MATRIX, s + OBJ_WORLD_MATRIX)) return false;
  g::pc(product + 8);
  g::charge(c.share.angles);
  return c.angles(s, lits, product + 8 + 4u * u32(c.share.angles));
}

}  // namespace hinged_paths
