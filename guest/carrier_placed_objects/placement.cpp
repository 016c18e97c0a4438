// The placement that every carrier-placed object's handler runs each frame:
// the common update and removal test, the local matrix, the world position,
// matrix and angles in the frame of the parent or the part that carries it,
// the detach when the carrier goes, and the local values when it has none.
#include "guest/carrier_placed_objects/carrier_placed_objects.h"
#include "guest/object_pool/object_pool.h"
#include "guest/pose_maths/pose_maths.h"

using g::fs;

namespace carrier_placed_objects {
namespace {

// World position: the local position as a row vector times the carrier's
// matrix x, scaled by K, plus the carrier's position q; axis by axis.
void transform(u32 rec, u32 x, u32 q, u32 k_at) {
  pose_maths::place_offset({.offset = rec + OBJ_LOCAL_POS,
                            .base = x,
                            .base_pos = q,
                            .scale = k_at,
                            .out = rec + OBJ_WORLD_POS,
                            .charge = 30,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});
}

// World angles from the world matrix with the path's triples from k, the
// rows and angles in the registers the code leaves them in. False while an
// unwind passes.
bool world_angles(u32 rec, u32 k, const u32 site[4], u32 at, const int row_reg[3],
                  const pose_maths::world_angle_charges& charge) {
  g::pc(at);
  for (int i = 0; i < 3; ++i) g::r(row_reg[i], rec + OBJ_WORLD_MATRIX + 6u * u32(i));
  g::r(g::S4, rec + OBJ_WORLD_ANGLES);
  g::r(g::S5, rec + OBJ_WORLD_ANGLES + 2);
  g::r(g::S6, rec + OBJ_WORLD_ANGLES + 4);
  return pose_maths::world_angles({.matrix = rec + OBJ_WORLD_MATRIX,
                                   .angles = rec + OBJ_WORLD_ANGLES,
                                   .pole_triple = k,
                                   .y_triple = k + 12,
                                   .x_triple = k + 24,
                                   .z_triple = k + 36,
                                   .pole_site = site[0],
                                   .y_site = site[1],
                                   .x_site = site[2],
                                   .z_site = site[3],
                                   .order = pose_maths::PROJECT_ROW_BY_ROW,
                                   .lengths = pose_maths::kRootsGuardedLengthsTested,
                                   .charge = charge,
                                   .z_slot = 0,
                                   .pcs = pose_maths::kPcsAsTheyStand});
}

}  // namespace

// The words of the angle copies' parts follow from the arctangent calls'
// sites in the members' code; how the words between two sites split
// between the conversion, the tests and the arguments is an estimate: a
// conversion 18 with its store, the first copy branching to each of its two
// last stores in the second (2 words each), whose jumps to the last stage
// both copies share.
pose_maths::world_angle_charges angle_charges(bool second, bool moved_row) {
  const int first = second ? 0 : 1;
  return {.entry = 6 + (moved_row ? 1 : 0),
          .pole = 15,
          .pole_tail = 2 + 2 * first,
          .y_args = 6,
          .upright_test = 5,
          .upright_second = 2,
          .upright = 1,
          .x_args = second ? 23 : 21,
          .z_vectors = 56,
          .z_second = 16,
          .z_args = 8,
          .z_tail = 2 + 2 * first,
          .conv = 18,
          .conv_high = 0};
}

pose_maths::stage_flow update_stage(u32 rec, u32 pc, u32 site, const stage_words& w) {
  // The stage declares the update's call where a held frame or a record
  // without behaviour leaves it out, and the release mark where the record
  // stays.
  const pose_maths::stage_flow u = pose_maths::update_and_removal(
      rec, {.pc = pc, .site = site, .test_charge = 5, .charge = 11, .release_charge = 4});
  if (u == pose_maths::STAGE_UNWIND) return u;
  if (u == pose_maths::STAGE_REMOVED)
    gx::skips(w.range - w.head - w.prev_pos - kUpdateWords - w.tail);  // removed: all up to the epilogue left out
  return u;
}

bool local_matrix(u32 rec, u32 site) {
  return gx::call_args(prog::kAngleMatrix, site, 3, u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES))),
                       u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2))), u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4))),
                       rec + OBJ_LOCAL_MATRIX);
}

pose_maths::carrier_path carrier_stage(u32 rec, const stage_words& w, const u32 (&pcs)[5], u32* parent, u32* part) {
  // The choice's first test (the parent's sign) runs on every way, its
  // other 4 words on the attached ones.
  constexpr int kSignTest = 4, kLinkTests = kChoiceWords - kSignTest;
  const int moved = w.moved_row ? 1 : 0;
  const int parent_words = w.parent_place + kProductWords + kFirstAnglesWords + moved;
  const int link_words = w.link_place + kSecondAnglesWords + moved;
  u32 link = 0;
  const pose_maths::carrier_path how = pose_maths::choose_carrier(
      rec,
      {.pcs = {.choice = pcs[0], .parent_test = pcs[1], .part_test = pcs[2], .free = pcs[3], .let_go = pcs[4]},
       .charge = {.choice = kSignTest,
                  .parent = kParentTestWords,
                  .part = kLinkTestWords,
                  .free = kFreeWords,
                  .let_go = kDetachWords,
                  .attached = kLinkTests},
       .matrix = pose_maths::POSE_WITH_MATRIX},
      parent, &link);
  if (part != nullptr) *part = link;
  switch (how) {
    // The choice declares the tests and copies of the ways it does not
    // take; the placements of those ways are declared here.
    case pose_maths::PATH_FREE:
    case pose_maths::PATH_LET_GO:
      gx::skips(parent_words + link_words);  // both placements
      break;
    case pose_maths::PATH_PARENT:
      // The link's placement; the last stores in the second copy are the
      // first copy's too.
      gx::skips(link_words - kSharedTailWords);
      break;
    case pose_maths::PATH_PART:
      gx::skips(parent_words);  // the parent's placement
      break;
  }
  return how;
}

placed place(u32 rec, bool paused, const handler_data& d) {
  const stage_words& w = d.words;
  if (!paused) {
    const pose_maths::stage_flow u = update_stage(rec, d.at_update, d.update_site, w);
    if (u == pose_maths::STAGE_UNWIND) return placed::unwound;
    if (u == pose_maths::STAGE_REMOVED) return placed::removed;
  } else {
    gx::skips(w.prev_pos + kUpdateWords);  // paused: the previous position, the update and the removal test left out
  }

  g::pc(d.at_local);
  if (!local_matrix(rec, d.matrix_site)) return placed::unwound;

  u32 parent = 0, part = 0;
  const pose_maths::carrier_path path =
      carrier_stage(rec, w, {d.at_choice, d.at_parent_test, d.at_part_test, d.at_none, d.at_detach}, &parent, &part);
  if (path == pose_maths::PATH_FREE || path == pose_maths::PATH_LET_GO) return placed::done;
  const int c = path == pose_maths::PATH_PART ? 1 : 0;
  const u32 carrier = c ? part : parent;
  const u32 x = carrier + (c ? u32(PART_MATRIX) : u32(OBJ_WORLD_MATRIX));
  const u32 q = carrier + (c ? u32(PART_POS) : u32(OBJ_WORLD_POS));
  const u32 k = d.consts + (c ? 52u : 0u);
  g::pc(c ? d.at_part : d.at_parent);
  transform(rec, x, q, k);
  g::charge(4);
  if (!gx::call3(prog::kMatrixProduct, d.product_site[c], x, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX))
    return placed::unwound;
  if (!world_angles(rec, k + 4, d.atan_site[c], d.at_angles[c], d.row_reg, angle_charges(c == 1, w.moved_row)))
    return placed::unwound;
  return placed::done;
}

}  // namespace carrier_placed_objects
