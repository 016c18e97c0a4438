// Following a parent: the world position of the local one under the
// parent's matrix, the pose copies of standing alone and of the detach, and
// the world angles turned back out of a world matrix (Rz.Rx.Ry).
#include "guest/marked_parts/marked_parts.h"
#include "guest/pose_maths/pose_maths.h"

namespace marked_parts {

// The world angles +254/+256/+258 from the world matrix, in the sense of the
// Rz.Rx.Ry rotation builder; false while an unwind passes.
[[nodiscard]] bool world_angles(u32 rec, const angle_consts& k, u32 at) {
  g::pc(at);
  return pose_maths::world_angles({.matrix = rec + OBJ_WORLD_MATRIX,
                                   .angles = rec + OBJ_WORLD_ANGLES,
                                   .pole_triple = k.y_flat,
                                   .y_triple = k.y,
                                   .x_triple = k.x,
                                   .z_triple = k.z,
                                   .pole_site = at + 0x30,
                                   .y_site = at + 0x70,
                                   .x_site = at + 0x100,
                                   .z_site = at + 0x2F0,
                                   .order = pose_maths::PROJECT_ROW_BY_ROW,
                                   .lengths = pose_maths::kRootsGuardedLengthsTested,
                                   .charge = kWorldAngleCharges,
                                   .z_slot = 0,
                                   .pcs = pose_maths::kPcsAsTheyStand});
}

namespace {

// The step's parts in their order, for a copy of more words: each part with
// words of its own holds its share of what its range holds beyond them, in
// proportion to its words, and its calls (two moves and the jal pair each)
// stand where the parts put them. An angle's conversion is its head (the
// loads of its multiplier, divisor and split, the product and the quotient)
// and its compare with the split, the truncations and the store; the pole's
// y and z end the step, and their compares and stores are the tails both
// copies jump to, so a copy holds only their heads. The parts up to the
// pole's conversion, then the rest.
constexpr gx::step kAnglePoleSteps[] = {
    {.name = "entry", .words = 6},
    {.name = "pole_args", .words = 8},  // x's quarter turn by m21's sign, then -m02 and m00
    {.name = "pole_call", .fixed = 4},
    {.name = "pole_head", .words = 5}};
constexpr gx::step kAngleGeneralSteps[] = {
    {.name = "y_call", .fixed = 4},        {.name = "y_head", .words = 5},          {.name = "y_split", .words = 3},
    {.name = "upright_test", .words = 6},  {.name = "x_args", .words = 12},         {.name = "x_call", .fixed = 4},
    {.name = "x_head", .again = "y_head"}, {.name = "x_split", .again = "y_split"}, {.name = "z_vectors", .words = 40},
    {.name = "z_second", .words = 14},     {.name = "z_args", .words = 6},          {.name = "z_call", .fixed = 4},
    {.name = "z_head", .again = "y_head"}};
constexpr gx::step kWorldAngleSteps[] = {{.part = kAnglePoleSteps}, {.part = kAngleGeneralSteps}};
// A conversion's tail: the compare with the split and its branch, the
// split's side (the difference, its truncation and bit 31), the plain side
// (the truncation and the jump past the other), the store and the jump out
// of the step.
constexpr gx::step kConversionTailSteps[] = {{.name = "compare", .words = 2},
                                             {.name = "split_side", .words = 4},
                                             {.name = "plain_side", .words = 3},
                                             {.name = "store", .words = 2}};
constexpr gx::layout kPoleTail = gx::lay_out(kPoleTailRange, kConversionTailSteps);
constexpr gx::layout kZTail = gx::lay_out(kZTailRange, kConversionTailSteps);
// The object's copy over its range; the part's in the two stretches its
// tails leave.
constexpr gx::layout kObjectAngles = gx::lay_out(kObjectAngleRange, kWorldAngleSteps);
constexpr gx::layout kPartAnglesBefore =
    gx::lay_out({.first = kPartAngleRange.first, .last = kPoleTailRange.first - 4}, kAnglePoleSteps);
constexpr gx::layout kPartAnglesAfter =
    gx::lay_out({.first = kPoleTailRange.last + 4, .last = kZTailRange.first - 4}, kAngleGeneralSteps);
static_assert(kZTailRange.last == kPartAngleRange.last);

template <const gx::layout& Tail>
constexpr pose_maths::conversion_tail tail_of() {
  using T = gx::laid<Tail>;
  return {.at = T::at("compare"),
          .common = T::with("compare") + T::with("store"),
          .split = T::with("split_side"),
          .plain = T::with("plain_side")};
}

// The step in the copy whose parts up to the pole's conversion `Pole` lays
// out and the rest `General` (one layout may hold both).
template <const gx::layout& Pole, const gx::layout& General>
bool angles_in(u32 rec, const angle_consts& k) {
  using P = gx::laid<Pole>;
  using G = gx::laid<General>;
  pose_maths::world_angle_charges charge = kWorldAngleCharges;
  charge.entry = P::with("entry");
  charge.pole = P::with("pole_args");
  charge.upright_test = G::with("upright_test");
  charge.x_args = G::with("x_args");
  charge.z_vectors = G::with("z_vectors");
  charge.z_second = G::with("z_second");
  charge.z_args = G::with("z_args");
  charge.conv = G::with("y_head") + G::with("y_split");
  g::pc(Pole.first);
  // The four calls, in the step's order: the pole's y, then y, x and z,
  // each after its two moves; the pole's y and z end at their tails.
  return pose_maths::world_angles_tailed(
      {.matrix = rec + OBJ_WORLD_MATRIX,
       .angles = rec + OBJ_WORLD_ANGLES,
       .pole_triple = k.y_flat,
       .y_triple = k.y,
       .x_triple = k.x,
       .z_triple = k.z,
       .pole_site = P::site("pole_call", 2),
       .y_site = G::site("y_call", 2),
       .x_site = G::site("x_call", 2),
       .z_site = G::site("z_call", 2),
       .order = pose_maths::PROJECT_ROW_BY_ROW,
       .lengths = pose_maths::kRootsGuardedLengthsTested,
       .charge = charge,
       .z_slot = 0,
       .pcs = pose_maths::kPcsAsTheyStand},
      {.pole = {.charge = P::with("pole_head"), .split_charge = 0, .plain_charge = 0},
       .y = {.charge = charge.conv, .split_charge = 0, .plain_charge = 0},
       .x = {.charge = G::with("x_head") + G::with("x_split"), .split_charge = 0, .plain_charge = 0},
       .z = {.charge = G::with("z_head"), .split_charge = 0, .plain_charge = 0}},
      {.pole = tail_of<kPoleTail>(), .z = tail_of<kZTail>()});
}

}  // namespace

bool world_angles(u32 rec, const angle_consts& k, angle_copy copy) {
  if (copy == OBJECT_COPY) return angles_in<kObjectAngles, kObjectAngles>(rec, k);
  return angles_in<kPartAnglesBefore, kPartAnglesAfter>(rec, k);
}

// World position from the local one under a parent's matrix and position.
void follow_position(u32 rec, u32 matrix, u32 pos, u32 scale) {
  follow_position(rec, matrix, pos, scale, kFollowAxisWords);
}

void follow_position(u32 rec, u32 matrix, u32 pos, u32 scale, int axis_words) {
  pose_maths::place_offset({.offset = rec + OBJ_LOCAL_POS,
                            .base = matrix,
                            .base_pos = pos,
                            .scale = scale,
                            .out = rec + OBJ_WORLD_POS,
                            .charge = axis_words,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});
}

void copy_pose(u32 rec, u32 pos_from, u32 pos_to, u32 angle_from, u32 angle_to, u32 mat_from, u32 mat_to) {
  for (u32 j = 0; j < 3; ++j) g::wr32(rec + pos_to + 4 * j, g::rd32(rec + pos_from + 4 * j));
  for (u32 j = 0; j < 3; ++j) g::wr16(rec + angle_to + 2 * j, g::rd16(rec + angle_from + 2 * j));
  for (u32 e = 0; e < 9; ++e) g::wr16(rec + mat_to + 2 * e, g::rd16(rec + mat_from + 2 * e));
  g::charge(kCopyPoseWords);
}

}  // namespace marked_parts
