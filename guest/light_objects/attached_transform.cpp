// The placement of a light object that rides on a carrier: its local
// position carried through the carrier's matrix onto the carrier's position,
// its world matrix the product of its local matrix and the carrier's, and
// the three world angles taken back from that matrix with arctangents.
// Two variants: on an ordinary pool object, and on a part record.
#include "guest/light_objects/light_objects.h"
#include "guest/pose_maths/pose_maths.h"

namespace light_objects {

namespace {

// The triple of one angle conversion: multiplier, divisor, split, in a row.
struct conv_literals {
  u32 k1, k2, bound;
};

// What differs between the two variants: carrier fields, float literals and
// the places of the calls.
struct variant {
  u32 pos, matrix, scale;
  conv_literals vertical, yaw, pitch, roll;
  u32 pc_test, pc_position, site_multiply, site_vertical, site_yaw, site_pitch, site_roll;
  int test_cost, kind_test_cost;
  pose_maths::world_angle_charges angles;
};

// The words between the calls, by the variants' ranges; the split between
// the steps inside each stretch is an estimate. A conversion with its store
// is 9 words (7, and 2 more on the bound's side); each conversion tail of
// the part variant is such a conversion and the jump on, 11 words. Parent:
// the carrier test 16, the position 97 up to the product's call, then 24
// up to the vertical case's call, 19 up to the yaw's (the jump to the
// shared tail 2, the yaw's arguments), 49 up to the pitch's, 100 up to the
// roll's, 11 after it (the jump to the shared roll tail 2 and the other 9,
// charged after the roll's call where they lie). Part: the carrier tests 29 (the parent's
// 14, the kind's 15), the position 97, then 24, 28 (9 and the vertical
// case's tail 11 before the yaw's arguments), 51, 100 and 20 (9 and the
// roll's tail).
constexpr int kAxisCharge = 31, kProductMoves = 4;
constexpr pose_maths::world_angle_charges kParentAngles{.entry = 8,
                                                        .pole = 14,
                                                        .pole_tail = 2 + 2,
                                                        .y_args = 15,
                                                        .upright_test = 6,
                                                        .upright_second = 3,
                                                        .upright = 3,
                                                        .x_args = 26,
                                                        .z_vectors = 60,
                                                        .z_second = 20,
                                                        .z_args = 9,
                                                        .z_tail = 2 + 2 + 9,
                                                        .conv = 7,
                                                        .conv_high = 2};
constexpr pose_maths::world_angle_charges kPartAngles{.entry = 8,
                                                      .pole = 14,
                                                      .pole_tail = 9 + 2,
                                                      .y_args = 6,
                                                      .upright_test = 6,
                                                      .upright_second = 3,
                                                      .upright = 3,
                                                      .x_args = 28,
                                                      .z_vectors = 60,
                                                      .z_second = 20,
                                                      .z_args = 9,
                                                      .z_tail = 9 + 2,
                                                      .conv = 7,
                                                      .conv_high = 2};
// The words of a variant after its carrier tests.
constexpr int placed_words(const pose_maths::world_angle_charges& a) {
  return 3 * kAxisCharge + kProductMoves + 2 + pose_maths::world_angle_words(a).total;
}
static_assert(16 + placed_words(kParentAngles) == kParentVariantWords + kSharedTailWords);
static_assert(14 + 15 + placed_words(kPartAngles) == kPartVariantWords);

constexpr variant kParent = {OBJ_WORLD_POS,
                             OBJ_WORLD_MATRIX,
                             0x802C1410u,
                             {0x802C1414u, 0x802C1418u, 0x802C141Cu},
                             {0x802C1420u, 0x802C1424u, 0x802C1428u},
                             {0x802C142Cu, 0x802C1430u, 0x802C1434u},
                             {0x802C1438u, 0x802C143Cu, 0x802C1440u},
                             0x800A897Cu,
                             0x800A89BCu,
                             0x800A8B40u,
                             0x800A8BA8u,
                             0x800A8BFCu,
                             0x800A8CC8u,
                             0x800A8E60u,
                             16,
                             0,
                             kParentAngles};
constexpr variant kPart = {PART_POS,
                           PART_MATRIX,
                           0x802C1444u,
                           {0x802C1448u, 0x802C144Cu, 0x802C1450u},
                           {0x802C1454u, 0x802C1458u, 0x802C145Cu},
                           {0x802C1460u, 0x802C1464u, 0x802C1468u},
                           {0x802C146Cu, 0x802C1470u, 0x802C1474u},
                           0x800A8E94u,
                           0x800A8F8Cu,
                           0x800A9110u,
                           0x800A9178u,
                           0x800A91F0u,
                           0x800A92C4u,
                           0x800A945Cu,
                           14,
                           15,
                           kPartAngles};

}  // namespace

placement attached_transform(u32 rec, bool part) {
  const variant& v = part ? kPart : kParent;
  const u32 parent = object_pool::record(g::rds16(rec + OBJ_PARENT_INDEX));
  g::pc(v.pc_test);
  const int rest = placed_words(v.angles);
  g::charge(v.test_cost);
  if (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
    gx::skips(v.kind_test_cost + rest);  // gone: the rest of the variant
    return CARRIER_GONE;
  }
  u32 carrier = parent;
  if (part) {
    carrier = object_pool::record(g::rds16(rec + OBJ_PARENT_PART));
    g::charge(v.kind_test_cost);
    if (g::rds16(carrier + REC_KIND) != KIND_PART) {
      gx::skips(rest);  // not a part: the rest of the variant
      return CARRIER_GONE;
    }
  }

  // World position: the local position as a row vector times the carrier's
  // matrix, scaled, plus the carrier's position.
  g::pc(v.pc_position);
  const u32 m = carrier + v.matrix;
  pose_maths::place_offset({.offset = rec + OBJ_LOCAL_POS,
                            .base = m,
                            .base_pos = carrier + v.pos,
                            .scale = v.scale,
                            .out = rec + OBJ_WORLD_POS,
                            .charge = kAxisCharge,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});

  // World matrix W = L x M.
  g::r(g::A0, m);
  g::r(g::A1, rec + OBJ_LOCAL_MATRIX);
  g::r(g::A2, rec + OBJ_WORLD_MATRIX);
  g::charge(kProductMoves);
  if (!g::call(kMatrixProduct, v.site_multiply)) return PLACEMENT_UNWOUND;
  g::pc(v.site_multiply + 8);

  // World angles.
  const bool placed = pose_maths::world_angles({.matrix = rec + OBJ_WORLD_MATRIX,
                                                .angles = rec + OBJ_WORLD_ANGLES,
                                                .pole_triple = v.vertical.k1,
                                                .y_triple = v.yaw.k1,
                                                .x_triple = v.pitch.k1,
                                                .z_triple = v.roll.k1,
                                                .pole_site = v.site_vertical,
                                                .y_site = v.site_yaw,
                                                .x_site = v.site_pitch,
                                                .z_site = v.site_roll,
                                                .order = pose_maths::PROJECT_ROW_BY_ROW,
                                                .lengths = pose_maths::kRootsGuardedLengthsTested,
                                                .charge = v.angles,
                                                .z_slot = 0,
                                                .pcs = pose_maths::kPcsAsTheyStand});
  return placed ? PLACED : PLACEMENT_UNWOUND;
}

}  // namespace light_objects
