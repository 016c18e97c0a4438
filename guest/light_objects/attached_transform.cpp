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
  int test_cost;
};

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
                             12};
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
                           18};

// Instructions of the angle steps, as executed (the calls' own two each
// are charged by the calls).
constexpr int kConvCost = 12, kConvBoundExtra = 3;

}  // namespace

placement attached_transform(u32 rec, bool part) {
  const variant& v = part ? kPart : kParent;
  const u32 parent = object_pool::record(g::rds16(rec + OBJ_PARENT_INDEX));
  g::pc(v.pc_test);
  g::charge(v.test_cost);
  if (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) return CARRIER_GONE;
  u32 carrier = parent;
  if (part) {
    carrier = object_pool::record(g::rds16(rec + OBJ_PARENT_PART));
    if (g::rds16(carrier + REC_KIND) != KIND_PART) return CARRIER_GONE;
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
                            .charge = 38,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});

  // World matrix W = L x M.
  g::r(g::A0, m);
  g::r(g::A1, rec + OBJ_LOCAL_MATRIX);
  g::r(g::A2, rec + OBJ_WORLD_MATRIX);
  g::charge(4);
  if (!g::call(kMatrixProduct, v.site_multiply)) return PLACEMENT_UNWOUND;
  g::pc(v.site_multiply + 8);

  // World angles; the code sets f12 and f14 in the calls' own instructions,
  // so the two moves the shared step charges per call come off its counts.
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
                                                .charge = {.entry = 8,
                                                           .pole = 11 - 2,
                                                           .pole_tail = 0,
                                                           .y_args = 5 - 2,
                                                           .upright_test = 6,
                                                           .upright_second = 0,
                                                           .upright = 5,
                                                           .x_args = 16 - 2,
                                                           .z_vectors = 40,
                                                           .z_second = 16,
                                                           .z_args = 6 - 2,
                                                           .z_tail = 0,
                                                           .conv = kConvCost,
                                                           .conv_high = kConvBoundExtra},
                                                .z_slot = 0,
                                                .pcs = pose_maths::kPcsAsTheyStand});
  return placed ? PLACED : PLACEMENT_UNWOUND;
}

}  // namespace light_objects
