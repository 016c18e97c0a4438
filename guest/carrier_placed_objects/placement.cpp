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

using object_pool::record;

// An index outside the pool names no record.
s32 index_at(u32 at) { return object_pool::pool_index(g::rds16(at)); }

bool removed(u32 rec) { return (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) != 0; }

// World position: the local position as a row vector times the carrier's
// matrix x, scaled by K, plus the carrier's position q; axis by axis.
void transform(u32 rec, u32 x, u32 q, u32 k_at) {
  pose_maths::place_offset(rec + OBJ_LOCAL_POS, x, q, k_at, rec + OBJ_WORLD_POS, 30);
}

// World angles from the world matrix with the path's triples from k, the
// rows and angles in the registers the code leaves them in. False while an
// unwind passes.
bool world_angles(u32 rec, u32 k, const u32 site[4], u32 at, const int row_reg[3]) {
  g::pc(at);
  for (int i = 0; i < 3; ++i) g::r(row_reg[i], rec + OBJ_WORLD_MATRIX + 6u * u32(i));
  g::r(g::S4, rec + OBJ_WORLD_ANGLES);
  g::r(g::S5, rec + OBJ_WORLD_ANGLES + 2);
  g::r(g::S6, rec + OBJ_WORLD_ANGLES + 4);
  return pose_maths::world_angles({rec + OBJ_WORLD_MATRIX, rec + OBJ_WORLD_ANGLES, k, k + 12, k + 24, k + 36, site[0],
                                   site[1], site[2], site[3], pose_maths::PROJECT_ROW_BY_ROW,
                                   {12, 10, 0, 8, 8, 0, 0, 16, 50, 20, 0, 0, 10, 0}});
}

}  // namespace

placed place(u32 rec, bool paused, const handler_data& d) {
  if (!paused) {
    g::pc(d.at_update);
    g::charge(6);
    if (g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0) {
      if (!gx::call1(prog::kObjectUpdate, d.update_site, rec + REC_BLOCK)) return placed::unwound;
    }
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & kNotAgain);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(10);
    if (removed(rec)) {
      g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | object_pool::RECF_RELEASE));
      g::charge(5);
      return placed::removed;
    }
  }

  g::pc(d.at_local);
  if (!gx::call4(prog::kAngleMatrix, d.matrix_site, u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES))),
                 u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2))), u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4))),
                 rec + OBJ_LOCAL_MATRIX))
    return placed::unwound;

  g::pc(d.at_choice);
  const s32 parent = index_at(rec + OBJ_PARENT_INDEX);
  const s32 part = index_at(rec + OBJ_PARENT_PART);
  g::charge(8);
  enum { NONE, PARENT, PART, DETACH } path;
  if (parent < 0) {
    path = NONE;
  } else if (part == parent || part < 0) {
    g::pc(d.at_parent_test);
    g::charge(16);
    path = removed(record(parent)) ? DETACH : PARENT;
  } else {
    g::pc(d.at_part_test);
    g::charge(20);
    if (removed(record(parent))) path = DETACH;
    else path = g::rds16(record(part) + REC_KIND) == KIND_PART ? PART : DETACH;
  }

  if (path == NONE) {
    g::pc(d.at_none);
    pose_maths::copy_pose(rec, pose_maths::LOCAL_TO_WORLD);
    g::charge(30);
    return placed::done;
  }
  if (path == DETACH) {
    // The carrier is gone: keep the last world placement as the local one.
    g::pc(d.at_detach);
    pose_maths::detach_pose(rec);
    g::charge(33);
    return placed::done;
  }
  const int c = path == PART ? 1 : 0;
  const u32 carrier = record(c ? part : parent);
  const u32 x = carrier + (c ? u32(PART_MATRIX) : u32(OBJ_WORLD_MATRIX));
  const u32 q = carrier + (c ? u32(PART_POS) : u32(OBJ_WORLD_POS));
  const u32 k = d.consts + (c ? 52u : 0u);
  g::pc(c ? d.at_part : d.at_parent);
  transform(rec, x, q, k);
  g::charge(4);
  if (!gx::call3(prog::kMatrixProduct, d.product_site[c], x, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX))
    return placed::unwound;
  if (!world_angles(rec, k + 4, d.atan_site[c], d.at_angles[c], d.row_reg)) return placed::unwound;
  return placed::done;
}

}  // namespace carrier_placed_objects
