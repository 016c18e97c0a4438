// The per-frame handler of an object held relative to a parent: the object
// update and removal, the world pose from the parent's frame (or from a part
// record's frame, or the local pose alone, or a detach that keeps the last
// world pose), the draw of its model, its movement sound and its particles.
// The quiet twin leaves the phase alone, has no movement sound, skips the
// draw under the no-draw bit and emits the other particle kind.
#include "guest/attached_objects/attached_objects.h"

using namespace attached_objects;
using attached_poses::carried;
using attached_poses::matrix_angles;
using g::fs;

namespace {

// Where the twins differ: the code of the quiet one from the pause test on
// lies `code` bytes higher, its float constants `k` bytes higher.
struct member {
  bool quiet;
  u32 code;
  u32 k;
};
constexpr member kLoud{false, 0, 0};
constexpr member kQuiet{true, 0x1958u, 0xA8u};

constexpr u32 kFrame = 56, kSlotS0 = 16, kSlotRa = 44, kSlotF20 = 48, kSlotF22 = 52;
constexpr u32 kParentScale = 0x802C18B0u;  // single: scale of the parent matrix's elements
constexpr u32 kPartScale = 0x802C18E4u;    // single: scale of the part matrix's elements

// A link index; outside the pool it is no link.
s32 link(u32 rec, u32 field) { return object_pool::pool_index(g::rds16(rec + field)); }

enum class path { detach, posed, unwound };

// World position, world matrix and world angles from a frame: matrix `mat`
// (its elements scaled by the single at `scale`), position `pos`.
path compose(u32 rec, u32 mat, u32 pos, u32 scale, u32 product_site, u32 angles_k, const u32 sites[4],
             const member& v) {
  const fs s = g::rdf(scale + v.k);
  for (u32 j = 0; j < 3; ++j)
    g::wr32(rec + OBJ_WORLD_POS + 4 * j, u32(carried(rec + OBJ_LOCAL_POS, mat, j, s, pos + 4 * j)));
  g::r(g::S0, rec + OBJ_WORLD_MATRIX);
  g::charge(2);
  if (!gx::call_args(prog::kMatrixProduct, product_site + v.code, 3, mat, rec + OBJ_LOCAL_MATRIX,
                     rec + OBJ_WORLD_MATRIX))
    return path::unwound;
  const u32 k = angles_k + v.k;
  if (!matrix_angles(rec + OBJ_WORLD_MATRIX, rec + OBJ_WORLD_ANGLES,
                     {.k_vertical_y = k,
                      .k_y = k + 12,
                      .k_x = k + 24,
                      .k_z = k + 36,
                      .at_vertical_y = sites[0] + v.code,
                      .at_y = sites[1] + v.code,
                      .at_x = sites[2] + v.code,
                      .at_z = sites[3] + v.code,
                      .lengths = pose_maths::kRootsGuardedLengthsTested}))
    return path::unwound;
  return path::posed;
}

// Steps 6 to 14: the local matrix and the world pose. False while an unwind passes.
bool pose(u32 rec, const member& v) {
  g::pc(0x800DCB00u + v.code);
  if (!gx::call_args(prog::kAngleMatrix, 0x800DCB0Cu + v.code, 5, u32(g::rds16(rec + OBJ_LOCAL_ANGLES)),
                     u32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2)), u32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4)),
                     rec + OBJ_LOCAL_MATRIX))
    return false;
  g::pc(0x800DCB14u + v.code);
  const s32 p = link(rec, OBJ_PARENT_INDEX);
  g::charge(3);
  if (p < 0) {
    g::pc(0x800DD66Cu + v.code);
    attached_poses::unattached_pose(rec);
    return true;
  }
  const s32 q = link(rec, OBJ_PARENT_PART);
  g::charge(4);
  path r;
  if (q == p || q < 0) {
    g::pc(0x800DCB34u + v.code);
    const u32 a = object_pool::record(p);
    g::charge(14);
    if (g::rd32(a + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      r = path::detach;
    } else {
      static constexpr u32 sites[4] = {0x800DCD60u, 0x800DCDB4u, 0x800DCE80u, 0x800DD018u};
      g::pc(0x800DCB74u + v.code);
      r = compose(rec, a + OBJ_WORLD_MATRIX, a + OBJ_WORLD_POS, kParentScale, 0x800DCCF8u, 0x802C18B4u, sites, v);
    }
  } else {
    g::pc(0x800DD04Cu + v.code);
    const u32 b = object_pool::record(q), a = object_pool::record(p);
    g::charge(22);
    const bool removed = (g::rd32(a + OBJ_STATE_FLAGS) & OBJF_REMOVE) != 0;
    g::charge(3);
    if (removed || g::rds16(b + object_pool::REC_KIND) != object_pool::KIND_PART) {
      r = path::detach;
    } else {
      static constexpr u32 sites[4] = {0x800DD330u, 0x800DD3A8u, 0x800DD47Cu, 0x800DD614u};
      g::pc(0x800DD144u + v.code);
      r = compose(rec, b + PART_MATRIX, b + PART_POS, kPartScale, 0x800DD2C8u, 0x802C18E8u, sites, v);
    }
  }
  if (r == path::unwound) return false;
  if (r == path::detach) {
    g::pc(0x800DD0C0u + v.code);
    attached_poses::detach(rec);
  }
  return true;
}

// Step 15 of the loud twin: the draw, then unless paused the movement sound
// and the trail particles.
bool draw_and_effects(u32 rec) {
  g::pc(0x800DD6E4u);
  const s32 model = g::rds16(rec + OBJ_MODEL);
  g::charge(3);
  if (model < 128) return true;
  const bool alt = (g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) != 0;
  g::charge(4);
  if (!gx::call_args(alt ? prog::kModelPacketAlt : prog::kModelPacket, alt ? 0x800DD704u : 0x800DD714u, 3, u32(model),
                     rec + OBJ_WORLD_POS, rec + OBJ_WORLD_MATRIX))
    return false;
  g::pc(0x800DD71Cu);
  g::charge(3);
  if (g::rds16(prog::kPause) != 0) return true;
  if (!gx::call_args(kMovementSound, 0x800DD728u, 2, rec + OBJ_STATE_FLAGS, rec + OBJ_WORLD_POS)) return false;
  g::pc(0x800DD730u);
  const u32 amount = (g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_SOUND_ON) ? g::rd32(rec + OBJ_MOVED) : 0u;
  g::charge(5);
  return gx::call_args(kTrailParticles, 0x800DD74Cu, 3, rec + OBJ_WORLD_POS, rec + OBJ_WORLD_ANGLES, g::r(g::A2),
                       amount);
}

// Step 15 of the quiet twin: no draw and no particles under the no-draw
// bit; no movement sound.
bool quiet_draw_and_effects(u32 rec) {
  g::pc(0x800DF03Cu);
  const s32 model = g::rds16(rec + OBJ_MODEL);
  g::r(g::V1, OBJF_NO_DRAW);
  g::charge(4);
  if (model < 128) return true;
  g::pc(0x800DF04Cu);
  g::charge(4);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_NO_DRAW) return true;
  if (!gx::call_args(prog::kModelPacket, 0x800DF05Cu, 3, u32(model), rec + OBJ_WORLD_POS, rec + OBJ_WORLD_MATRIX))
    return false;
  g::pc(0x800DF064u);
  g::charge(3);
  if (g::rds16(prog::kPause) != 0) return true;
  g::pc(0x800DF070u);
  const u32 amount = (g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_SOUND_ON) ? g::rd32(rec + OBJ_MOVED) : 0u;
  g::charge(5);
  return gx::call_args(kDustParticles, 0x800DF094u, 2, rec + OBJ_WORLD_POS, rec + OBJ_WORLD_ANGLES, g::r(g::A2),
                       amount);
}

// Steps 2 to 15; false while an unwind passes.
bool body(u32 rec, const member& v) {
  if (!v.quiet) {
    g::pc(0x800DCA90u);
    g::wr16(rec + OBJ_FRAME_STATE, 2);
    g::charge(2);
  }
  g::pc(0x800DCA98u + v.code);
  g::charge(3);
  if (g::rds16(prog::kPause) == 0) {
    g::pc(0x800DCAA4u + v.code);
    g::charge(6);
    if (g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0) {
      if (!gx::call_args(prog::kObjectUpdate, 0x800DCABCu + v.code, 1, rec + OBJ_STATE_FLAGS)) return false;
    }
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(6);
    g::pc(0x800DCADCu + v.code);
    g::charge(4);
    if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      g::wr16(rec + object_pool::REC_FLAGS, u16(g::rd16(rec + object_pool::REC_FLAGS) | object_pool::RECF_RELEASE));
      g::charge(4);
      return true;
    }
  }
  if (!pose(rec, v)) return false;
  return v.quiet ? quiet_draw_and_effects(rec) : draw_and_effects(rec);
}

void run(const member& v) {
  gx::frame fr(kFrame, int(kSlotRa));
  attached_poses::keep_regs(fr.sp(), kSlotS0, 7, kSlotF20, kSlotF22);
  const u32 rec = g::r(g::A0);
  g::r(g::S1, rec);
  if (!body(rec, v)) return;
  g::pc(v.quiet ? 0x800DF09Cu : 0x800DD754u);
  attached_poses::restore_regs(fr.sp(), kSlotS0, 7, kSlotF20, kSlotF22);
  fr.pop();
  g::charge(2);
  g::ret();
}

}  // namespace

// Held relative to a parent: phase 2, update, pose, draw, movement sound, trail particles.
GUEST_ROUTINE(800DCA60, 800DD784) { run(kLoud); }

// The quiet twin: no phase, no movement sound, dust particles.
GUEST_ROUTINE(800DE3C4, 800DF0CC) { run(kQuiet); }
