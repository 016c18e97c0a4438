// The emitter's world pose in the frame of the record it follows (the parent
// itself, or a part record of the parent): the position through the
// followed matrix, the world matrix as local x followed, and the three world
// angles read back from that matrix.
#include "guest/emitters/emitters.h"
#include "guest/pose_maths/pose_maths.h"

namespace emitters {

namespace {

// What differs between following the parent and following a part record.
struct variant {
  u32 matrix, position;  // fields of the followed record
  u32 lits;              // K, then the triples (degenerate y, y, x, z)
  u32 product_ret, atan_degenerate_ret, atan_y_ret, atan_x_ret, atan_z_ret;
  u32 slot;  // stack word holding r + 258 across the last arctangent
};
constexpr variant kParent = {OBJ_WORLD_MATRIX, OBJ_WORLD_POS, kParentLits, 0x8006AC4Cu, 0x8006ACB4u,
                             0x8006AD08u,      0x8006ADD4u,   0x8006AF6Cu, 36};
constexpr variant kPartRec = {PART_MATRIX, PART_POS,    kPartLits,   0x8006B1F4u, 0x8006B25Cu,
                              0x8006B2D4u, 0x8006B3A8u, 0x8006B540u, 44};

}  // namespace

bool linked_pose(u32 r, u32 s, bool part) {
  const variant& v = part ? kPartRec : kParent;
  const u32 t_deg = v.lits + 4, t_y = v.lits + 16, t_x = v.lits + 28, t_z = v.lits + 40;

  // A: the world position, axis by axis.
  g::pc(v.product_ret - 0x18Cu);
  pose_maths::place_offset({.offset = r + OBJ_LOCAL_POS,
                            .base = s + v.matrix,
                            .base_pos = s + v.position,
                            .scale = v.lits,
                            .out = r + OBJ_WORLD_POS,
                            .charge = 30,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});

  // B: the world matrix.
  if (!gx::call3(kMatrixProduct, v.product_ret - 8, s + v.matrix, r + OBJ_LOCAL_MATRIX, r + OBJ_WORLD_MATRIX))
    return false;

  // C: the world angles; the z angle's address waits in the stack word
  // across the last arctangent.
  g::pc(v.product_ret);
  return pose_maths::world_angles({.matrix = r + OBJ_WORLD_MATRIX,
                                   .angles = r + OBJ_WORLD_ANGLES,
                                   .pole_triple = t_deg,
                                   .y_triple = t_y,
                                   .x_triple = t_x,
                                   .z_triple = t_z,
                                   .pole_site = v.atan_degenerate_ret - 8,
                                   .y_site = v.atan_y_ret - 8,
                                   .x_site = v.atan_x_ret - 8,
                                   .z_site = v.atan_z_ret - 8,
                                   .order = pose_maths::PROJECT_ROW_BY_ROW,
                                   .lengths = pose_maths::kRootsPlainLengthsTested,
                                   .charge = {.entry = 6,
                                              .pole = 8,
                                              .pole_tail = 0,
                                              .y_args = 6,
                                              .upright_test = 8,
                                              .upright_second = 0,
                                              .upright = 2,
                                              .x_args = 12,
                                              .z_vectors = 50,
                                              .z_second = 14,
                                              .z_args = 6,
                                              .z_tail = 2,
                                              .conv = 10,
                                              .conv_high = 0},
                                   .z_slot = g::r(g::SP) + v.slot,
                                   .pcs = pose_maths::kPcsAsTheyStand});
}

}  // namespace emitters
