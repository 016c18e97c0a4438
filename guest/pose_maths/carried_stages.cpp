// The stages that the handlers of carried objects make before they place
// the object in its carrier's frame: the frame's update and removal test,
// the local matrix, and the choice of the carrier with the free and the
// let-go poses.
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/pose_maths/pose_maths.h"

namespace pose_maths {

using namespace object_record;

namespace {

void pc_at(u32 pc) {
  if (pc != 0) g::pc(pc);
}

bool removed(u32 rec) { return (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) != 0; }

}  // namespace

stage_flow update_and_removal(u32 rec, const update_stage& u) {
  pc_at(u.pc);
  g::charge(u.test_charge);
  if (g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0) {
    if (!gx::call1(prog::kObjectUpdate, u.site, rec + REC_BLOCK)) return STAGE_UNWIND;
  } else {
    gx::skips(kUpdateCallWords);  // held off or no behaviour: the update's call
  }
  g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & 0xFFFEFFFFu);
  g::wr16(rec + OBJ_SKIP_UPDATE, 0);
  g::charge(u.charge);
  if (!removed(rec)) {
    gx::skips(u.release_charge);  // not ending: the release mark
    return STAGE_ON;
  }
  g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
  g::charge(u.release_charge);
  return STAGE_REMOVED;
}

bool local_matrix(u32 rec, u32 site) {
  return gx::call4(prog::kAngleMatrix, site, u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES))),
                   u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2))), u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4))),
                   rec + OBJ_LOCAL_MATRIX);
}

carrier_path choose_carrier(u32 rec, const carrier_choice& c, u32* parent, u32* part) {
  pc_at(c.pcs.choice);
  const s32 p = object_pool::pool_index(g::rds16(rec + OBJ_PARENT_INDEX));
  const s32 q = object_pool::pool_index(g::rds16(rec + OBJ_PARENT_PART));
  g::charge(c.charge.choice);
  carrier_path path = PATH_FREE;
  if (p >= 0) {
    *parent = object_pool::record(p);
    g::charge(c.charge.attached);
    if (q == p || q < 0) {
      pc_at(c.pcs.parent_test);
      g::charge(c.charge.parent);
      path = removed(*parent) ? PATH_LET_GO : PATH_PARENT;
    } else {
      pc_at(c.pcs.part_test);
      g::charge(c.charge.part);
      *part = object_pool::record(q);
      if (removed(*parent))
        path = PATH_LET_GO;
      else
        path = g::rds16(*part + REC_KIND) == KIND_PART ? PATH_PART : PATH_LET_GO;
    }
  }
  // Each way declares the words of the ways it does not take: the parent's
  // and the part's tests, the free copy and the let-go copy.
  if (p < 0) {
    gx::skips(c.charge.attached + c.charge.parent + c.charge.part);  // no parent: both ways' tests
  } else if (q == p || q < 0) {
    gx::skips(c.charge.part);  // the parent's way: the part's test
  } else {
    gx::skips(c.charge.parent);  // the part's way: the parent's test
  }
  if (path == PATH_FREE) {
    pc_at(c.pcs.free);
    copy_pose(rec, LOCAL_TO_WORLD, c.matrix);
    g::charge(c.charge.free);
    gx::skips(c.charge.let_go);  // the let-go copy
  } else if (path == PATH_LET_GO) {
    pc_at(c.pcs.let_go);
    detach_pose(rec, c.matrix);
    g::charge(c.charge.let_go);
    gx::skips(c.charge.free);  // the free copy
  } else {
    gx::skips(c.charge.free + c.charge.let_go);  // carried: both copies
  }
  return path;
}

}  // namespace pose_maths
