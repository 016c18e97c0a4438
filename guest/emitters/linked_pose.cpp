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
  u32 slot;            // stack word holding r + 258 across the last arctangent
  u32 first, past;     // the variant's stretch
  int y_args, x_args;  // the words of the y and x angles' arguments, which the two stretches give apart
};
constexpr variant kParent = {.matrix = OBJ_WORLD_MATRIX,
                             .position = OBJ_WORLD_POS,
                             .lits = kParentLits,
                             .product_ret = 0x8006AC4Cu,
                             .atan_degenerate_ret = 0x8006ACB4u,
                             .atan_y_ret = 0x8006AD08u,
                             .atan_x_ret = 0x8006ADD4u,
                             .atan_z_ret = 0x8006AF6Cu,
                             .slot = 36,
                             .first = 0x8006AAC0u,
                             .past = 0x8006AFC0u,
                             .y_args = 5,
                             .x_args = 22};
constexpr variant kPartRec = {.matrix = PART_MATRIX,
                              .position = PART_POS,
                              .lits = kPartLits,
                              .product_ret = 0x8006B1F4u,
                              .atan_degenerate_ret = 0x8006B25Cu,
                              .atan_y_ret = 0x8006B2D4u,
                              .atan_x_ret = 0x8006B3A8u,
                              .atan_z_ret = 0x8006B540u,
                              .slot = 44,
                              .first = 0x8006B068u,
                              .past = 0x8006B594u,
                              .y_args = 14,
                              .x_args = 24};

// The words of each step, an estimate held to the call sites: the variant's
// first 4 words (charged by the caller: the parent's finished flag, the
// part's fields), each axis of the position (30), the product's three moves;
// after the product the angles' steps (their y and x arguments each
// variant's own), and the jump on to the placement (2) that ends the stretch.
constexpr int kLead = 4, kAxisWords = 30, kProductMoves = 3, kEndJump = 2;
constexpr pose_maths::world_angle_charges charges(const variant& v) {
  return {.entry = 6,
          .pole = 16,
          .pole_tail = 2,
          .y_args = v.y_args,
          .upright_test = 8,
          .upright_second = 4,
          .upright = 3,
          .x_args = v.x_args,
          .z_vectors = 60,
          .z_second = 20,
          .z_args = 8,
          .z_tail = 9,
          .conv = 10,
          .conv_high = 0};
}
// Each stretch between two calls holds its steps' words (an arctangent's
// two moves before its call).
constexpr bool holds(const variant& v) {
  const pose_maths::world_angle_charges c = charges(v);
  const int conv = c.conv;
  return words_between(v.first, v.product_ret - 8) == kLead + 3 * kAxisWords + kProductMoves &&
         words_between(v.product_ret, v.atan_degenerate_ret - 8) == c.entry + c.pole + 2 &&
         words_between(v.atan_degenerate_ret, v.atan_y_ret - 8) == conv + c.pole_tail + c.y_args + 2 &&
         words_between(v.atan_y_ret, v.atan_x_ret - 8) ==
             conv + c.upright_test + c.upright_second + c.upright + c.x_args + 2 &&
         words_between(v.atan_x_ret, v.atan_z_ret - 8) == conv + c.z_vectors + c.z_second + c.z_args + 2 &&
         words_between(v.atan_z_ret, v.past) == conv + c.z_tail + kEndJump &&
         words_between(v.first, v.past) ==
             kLead + 3 * kAxisWords + kProductMoves + 2 + pose_maths::world_angle_words(c).total + kEndJump;
}
static_assert(holds(kParent) && holds(kPartRec));
static_assert(words_between(kParent.first, kParent.past) == stretch_words(ST_PARENT));
static_assert(words_between(kPartRec.first, kPartRec.past) == stretch_words(ST_PART));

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
                            .charge = kAxisWords,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});

  // B: the world matrix.
  if (!gx::call3(kMatrixProduct, v.product_ret - 8, s + v.matrix, r + OBJ_LOCAL_MATRIX, r + OBJ_WORLD_MATRIX))
    return false;

  // C: the world angles; the z angle's address waits in the stack word
  // across the last arctangent.
  g::pc(v.product_ret);
  if (!pose_maths::world_angles({.matrix = r + OBJ_WORLD_MATRIX,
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
                                 .charge = charges(v),
                                 .z_slot = g::r(g::SP) + v.slot,
                                 .pcs = pose_maths::kPcsAsTheyStand}))
    return false;
  g::charge(kEndJump);
  return true;
}

}  // namespace emitters
