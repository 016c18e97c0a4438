// An object hanging on another pool record: it follows its parent's (or a
// carrier's) position and rotation with a local offset and rotation, draws
// its model and four sub-models, and stays where it was when its parent ends.
#include "guest/swing_handlers/swing_handlers.h"
#include "guest/pose_maths/pose_maths.h"

using namespace swing_handlers;
using g::fr;
using g::fs;

namespace {

constexpr u32 kSubModel = 0x900u;

s32 m(u32 mtx, int r, int c) { return g::rds16(mtx + 6u * u32(r) + 2u * u32(c)); }
fr fm(u32 mtx, int r, int c) { return fs::cvt(m(mtx, r, c)); }

bool finished(s32 index) { return (g::rd32(object_pool::record(index) + OBJ_STATE_FLAGS) & kFinished) != 0; }

}  // namespace

namespace swing_handlers {

bool world_angles(u32 rec, const angle_consts& k, u32 site) {
  // The arctangent calls charge 3 where the shared step charges 2.
  return pose_maths::world_angles({rec + OBJ_WORLD_MATRIX, rec + OBJ_WORLD_ANGLES, k.y_upright, k.y_general, k.x, k.z,
                                   site, site + 0x40, site + 0x80, site + 0xC0, pose_maths::PROJECT_U_THEN_W,
                                   {6, 1, 0, 1, 8, 0, 0, 5, 40, 4, 5, 0, 10, 0}});
}

}  // namespace swing_handlers

// The attached object's per-frame handler, a0 = its pool record.
GUEST_ROUTINE(800D342C, 800D41A8) {
  gx::frame fr(64, 60);
  const u32 rec = g::r(g::A0);
  g::pc(0x800D3440u);
  g::charge(6);
  if (g::rds16(prog::kPause) == 0) {
    if (g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0) {
      if (!gx::call1(prog::kObjectUpdate, 0x800D3470u, rec + object_pool::REC_BLOCK)) return;  // one frame of the object
    }
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & 0xFFFEFFFFu);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(8);
    if (g::rd32(rec + OBJ_STATE_FLAGS) & kFinished) {
      g::wr16(rec + object_pool::REC_FLAGS, u16(g::rd16(rec + object_pool::REC_FLAGS) | object_pool::RECF_RELEASE));
      g::charge(4);
      fr.pop();
      g::ret();
      return;
    }
    if (g::rds16(rec + REC_FIRST) == 0) {
      g::wr16(rec + REC_FIRST, 1);
      g::wr32(kGameState, g::rd32(kGameState) & ~kSubModelBits);
      g::charge(6);
    }
  }
  // Local matrix from the local angles.
  if (!gx::call4(prog::kAngleMatrix, 0x800D3520u, u32(s32(g::rds16(rec + 0xF8))), u32(s32(g::rds16(rec + 0xFA))),
                 u32(s32(g::rds16(rec + 0xFC))), rec + OBJ_LOCAL_MATRIX))
    return;
  const s32 a = object_pool::pool_index(g::rds16(rec + OBJ_PARENT_INDEX));
  const s32 b = object_pool::pool_index(g::rds16(rec + OBJ_PARENT_PART));
  g::charge(6);
  enum { FREE, PARENT, CARRIER, DETACH } mode;
  if (a < 0) mode = FREE;
  else if (b == a || b < 0) mode = finished(a) ? DETACH : PARENT;
  else if (finished(a)) mode = DETACH;
  else if (g::rds16(object_pool::record(b) + object_pool::REC_KIND) == 2) mode = CARRIER;
  else mode = DETACH;

  if (mode == FREE) {
    pose_maths::copy_pose(rec, pose_maths::LOCAL_TO_WORLD);
    g::charge(48);
  } else if (mode == DETACH) {
    g::wr16(rec + OBJ_PARENT_INDEX, 0xFFFF);
    g::wr16(rec + OBJ_PARENT_PART, 0xFFFF);
    pose_maths::copy_pose(rec, pose_maths::WORLD_TO_LOCAL);
    g::charge(48);
  } else {
    const bool parent = mode == PARENT;
    const u32 t = object_pool::record(parent ? a : b);
    const u32 tm = t + (parent ? OBJ_WORLD_MATRIX : 0xBCu);
    const u32 tp = t + (parent ? OBJ_WORLD_POS : 0x80u);
    const u32 scale = parent ? kParentScale : kCarrierScale;
    g::pc(parent ? 0x800D3600u : 0x800D3B00u);
    for (int c = 0; c < 3; ++c) {
      const fs s = g::rdf(scale);
      const fs e0 = fm(tm, 0, c) * s, e1 = fm(tm, 1, c) * s, e2 = fm(tm, 2, c) * s;
      const fs lx = fs::cvt(s32(g::rd32(rec + OBJ_LOCAL_POS))), ly = fs::cvt(s32(g::rd32(rec + OBJ_LOCAL_POS + 4))),
               lz = fs::cvt(s32(g::rd32(rec + OBJ_LOCAL_POS + 8)));
      const fs t0 = lx * e0;
      const fs t1 = t0 + ly * e1;
      const fs t2 = t1 + lz * e2;
      const fs w = t2 + fs::cvt(s32(g::rd32(tp + 4u * u32(c))));
      g::wr32(rec + OBJ_WORLD_POS + 4u * u32(c), u32(fs::trunc(w)));
      g::loop(30);
    }
    if (!gx::call3(prog::kMatrixProduct, parent ? 0x800D3700u : 0x800D3C00u, tm, rec + OBJ_LOCAL_MATRIX,
                   rec + OBJ_WORLD_MATRIX))
      return;
    if (!world_angles(rec, parent ? kParentAngles : kCarrierAngles, parent ? 0x800D3720u : 0x800D3C20u)) return;
  }
  if (!gx::call3(prog::kModelPacket, 0x800D4100u, u32(s32(g::rds16(rec + OBJ_MODEL))), rec + OBJ_WORLD_POS,
                 rec + OBJ_WORLD_MATRIX))
    return;
  for (u32 n = 0; n < 4; ++n) {
    g::loop(4);
    if (g::rd32(kGameState) & (0x00100000u << n)) continue;
    if (!gx::call3(prog::kModelPacket, 0x800D4120u + 0x14u * n, kSubModel + n, rec + OBJ_WORLD_POS,
                   rec + OBJ_WORLD_MATRIX))
      return;
  }
  fr.pop();
  g::ret();
}
