// The handler of the objects that the plain creator makes: the per-frame
// state update, the local matrix from the local angles, the world frame
// from the local frame alone or through the frame of the object it is bound
// to (detaching it when that binding is gone), and the growth into a
// multi-part object once the object is activated.
#include "guest/object_creation/object_creation.h"
#include "guest/pose_maths/pose_maths.h"

using namespace object_creation;
using object_math::angle_solver;
using object_math::conv_at;

namespace {

constexpr u32 kFrame = 56;
enum : u32 { F_S0 = 16, F_RA = 40, F_F20 = 44, F_F22 = 48 };

// One frame source: its constants and the call sites of its copy of the
// frame code.
struct frame_source {
  u32 k;
  u32 matmul_site;
  angle_solver angles;
};
frame_source source(u32 consts, u32 at) {
  return {consts,
          at,
          {conv_at(consts + 4), conv_at(consts + 16), conv_at(consts + 28), conv_at(consts + 40), conv_at(consts + 52),
           at + 0xA0, at + 0xF8, at + 0x150, at + 0x1C0, at + 0x2E8, false, true}};
}
const frame_source kBound = source(kBoundConstants, 0x80030F80u);
const frame_source kReference = source(kReferenceConstants, 0x80031350u);

// The world frame through the frame (position p, matrix f) of another
// record: position = p + local x (K f), matrix = local x f, then the angles
// of that matrix.
bool follow(u32 obj, u32 p, u32 f, const frame_source& src) {
  g::pc(src.matmul_site - 0xE0);
  g::charge(3);
  pose_maths::place_offset({.offset = obj + OBJ_LOCAL_POS,
                            .base = f,
                            .base_pos = p,
                            .scale = src.k,
                            .out = obj + OBJ_WORLD_POS,
                            .charge = 30,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});
  if (!call4(object_math::kMatrixProduct, src.matmul_site, f, obj + OBJ_LOCAL_MATRIX, obj + OBJ_WORLD_MATRIX, 0))
    return false;
  g::pc(src.matmul_site + 8);
  return object_math::matrix_angles(obj + OBJ_WORLD_MATRIX, src.angles, obj + OBJ_WORLD_ANGLES,
                                    obj + OBJ_WORLD_ANGLES + 2, obj + OBJ_WORLD_ANGLES + 4);
}

// Copies three words, three halfwords and nine halfwords (position, angles,
// matrix) from one set of an object's frame fields to the other.
}  // namespace

// a0 = the object's record, run once a frame by the object pass.
GUEST_ROUTINE(80030DA0, 80031B30) {
  gx::frame fr(kFrame, F_RA);
  const u32 sp = fr.sp();
  const u32 obj = g::r(g::A0);
  g::pc(0x80030DA4u);
  for (u32 i = 0; i < 6; ++i) fr.keep(g::S0 + int(i), F_S0 + 4 * i);
  g::wr32(sp + F_F20, g::f(20).bits);
  g::wr32(sp + F_F22, g::f(22).bits);
  g::charge(12);

  g::pc(0x80030DD4u);
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    g::r(g::A0, obj + REC_BLOCK);
    g::charge(1);
    if (!g::call(kObjectUpdate, 0x80030DE8u)) return;
    g::pc(0x80030DF0u);
    if (!call4(object_math::kRotYXZ, 0x80030E08u, u32(s32(g::rds16(obj + OBJ_LOCAL_ANGLES))),
               u32(s32(g::rds16(obj + OBJ_LOCAL_ANGLES + 2))), u32(s32(g::rds16(obj + OBJ_LOCAL_ANGLES + 4))),
               obj + OBJ_LOCAL_MATRIX))
      return;

    // The mode: unbound, through the bound object's frame, through the
    // reference part's frame, or detach.
    g::pc(0x80030E10u);
    // An index outside the pool is none: unbound, or no reference part.
    const s32 b = object_pool::pool_index(g::rds16(obj + OBJ_PARENT_INDEX));
    g::charge(3);
    if (b < 0) {
      pose_maths::copy_pose(obj, pose_maths::LOCAL_TO_WORLD, pose_maths::POSE_WITH_MATRIX);
      g::charge(30);
    } else {
      const s32 ref = object_pool::pool_index(g::rds16(obj + OBJ_PARENT_PART));
      const bool ended = (g::rd32(record(b) + OBJ_STATE_FLAGS) & OBJF_REMOVE) != 0;
      g::charge(10);
      bool detach = ended;
      if (!ended) {
        if (ref < 0 || ref == b) {
          if (!follow(obj, record(b) + OBJ_WORLD_POS, record(b) + OBJ_WORLD_MATRIX, kBound)) return;
        } else if (g::rds16(record(ref) + REC_KIND) == KIND_PART) {
          g::charge(4);
          if (!follow(obj, record(ref) + PART_POS, record(ref) + PART_MATRIX, kReference)) return;
        } else {
          detach = true;
        }
      }
      if (detach) {
        g::pc(0x80031900u);
        g::wr16(obj + OBJ_PARENT_INDEX, 0xFFFF);
        g::wr16(obj + OBJ_PARENT_PART, 0xFFFF);
        g::charge(3);
        pose_maths::copy_pose(obj, pose_maths::WORLD_TO_LOCAL, pose_maths::POSE_WITH_MATRIX);
        g::charge(30);
      }
    }

    // Activation: grow into the multi-part object of the type OBJ_ANNOUNCE.
    g::pc(0x80031A9Cu);
    const u32 state = g::rd32(obj + OBJ_STATE_FLAGS);
    g::charge(3);
    if (state & OBJF_ACTIVATE) {
      if (!call4(kAttachParts, 0x80031AB4u, u32(s32(g::rds16(obj + REC_INDEX))), g::rd16(obj + OBJ_ANNOUNCE), 0, 0))
        return;
      g::pc(0x80031ABCu);
      const u32 v = g::r(g::V0);
      u32 w = g::rd32(obj + OBJ_STATE_FLAGS);
      w = (v & 0x8000u) ? (w | OBJF_ATTACH_FAILED) : ((w & ~OBJF_ATTACH_FAILED) | OBJF_TARGETABLE);
      g::wr32(obj + OBJ_STATE_FLAGS, w);
      g::charge(9);
    } else if (state & OBJF_REMOVE) {
      g::wr16(obj + REC_FLAGS, u16(g::rd16(obj + REC_FLAGS) | RECF_WATCHED));
      g::charge(5);
    }
  }

  g::pc(0x80031B08u);
  g::f(22, g::rdf(sp + F_F22));
  g::f(20, g::rdf(sp + F_F20));
  for (u32 i = 0; i < 6; ++i) fr.restore(g::S0 + int(i), F_S0 + 4 * i);
  g::charge(10);
  fr.pop();
  g::ret();
}
