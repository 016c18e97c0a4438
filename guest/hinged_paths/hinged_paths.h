// Guest data of the object behaviours that hang on a parent or follow a
// path: attached objects, part records, hinged attachments, the swing angle
// limiter and the key-framed path followers. Record fields, the routines
// they call, the program's constants, and host steps the files share.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"
#include "guest/pose_maths/pose_maths.h"

namespace hinged_paths {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;
using object_pool::kPool;
using object_pool::record;

// ---- pool record fields: the HINGED_* (attached objects, hinged attachments,
// the owners of animated parts), PATH_* (path followers) and ANIM_PART_*
// (animated parts) views of the object record's layout; OBJF_ONE_FRAME and
// OBJF_REMOVE (the finish) and the HINGED_* bits of OBJ_STATE_FLAGS.

// ---- routines called -------------------------------------------------------------------------------
using prog::kObjectUpdate;
using prog::kMatrixProduct;  // (B, A, out): out = A x B
using prog::kArctan;
using prog::kModelPacket;       // (model, &position, &matrix)
using prog::kModelPacketParam;  // (model, &position, &matrix, parameter)
using prog::kRotYXZ;            // (x, y, z, out): Ry.Rx.Rz
using prog::kAngleMatrix;       // (x, y, z, out): Rz.Rx.Ry
using prog::kRandomByte;
constexpr u32 kKeyEval = 0x8006EF9Cu;   // (kind, &key, owner, &out): v0 0, 1, 2
constexpr u32 kPathEval = 0x8006FC20u;  // (kind, length, time, record) + 3 stack words

// ---- program data and globals ----------------------------------------------------------------------
using prog::kSineTable;  // Q14 sine table through the uncached alias
using prog::kKindTable;
using prog::kViewMatrix;
using prog::kDipSwitches;  // u16 DIP switch word

inline s32 sine(u32 a) { return g::rds16(kSineTable + 2u * (a & 0xFFFFu)); }
inline s32 cosine(u32 a) { return sine(a + 0x4000u); }
// A 32-bit product, wrapping: a MULT: counted for the charge check, its 3 cycles beyond the instruction charged here.
inline s32 mul(s32 a, s32 b) {
  gx::host_multiplies(1);
  g::charge(3);
  return s32(u32(a) * u32(b));
}
inline bool valid_kind(s32 k) { return u32(k) - 1u < 461u; }

// ---- shared steps ----------------------------------------------------------------------------------
using pose_maths::arctan;  // f0 := atan2(y, x), called at `site`
// f0 as a 16-bit angle through the triple (multiplier, divisor, bound) at `t`.
u16 to_angle(u32 t);
// World position words at `out`: the position words at `local` through the
// frame (matrix m scaled by K, position t), axis by axis.
void frame_position(u32 out, u32 local, u32 m, u32 t, u32 k_addr);
// Its words: three axes of kAxisCharge.
constexpr int kAxisCharge = 30, kFramePositionWords = 3 * kAxisCharge;

// The pose of an attached object in the frame that carries it: on nothing
// (parent index below 0) the local pose is the world pose; a finished
// parent, or a carrying part record of another kind than a part, makes it
// let go (both indices -1, the world pose kept as the local one); else its
// world position from the local one in the parent's or the part's frame,
// its world matrix the local one turned into that frame, and its world
// angles read back by `angles` with the frame's constants (K at
// `parent_lits` or `part_lits`, then the triples) from the step's first
// word. `matrix`: the pose copies take the matrix too. The steps lie in
// the routine's layout in this order (each routine gives their words, the
// copies' and the angles' its own): the choice, the copy of standing alone,
// the part's test, the let-go test and copy, then the parent's frame and
// the part's, each its position, the product's moves and jal pair and the
// angles' step, the part's frame laid again as the parent's. Each way
// declares the words of the ways it leaves out. False while an unwind
// passes.
//
//   {.name = "choice", .words = 6}, {.name = "alone", .words = copy},
//   {.name = "part_test", .words = 4}, {.name = "let_go", .words = 6},
//   {.name = "let_go_copy", .words = copy}, {.name = "parent_position", .words = 90},
//   {.name = "parent_product", .words = 3 + 2}, {.name = "parent_angles", .words = angles},
//   {.name = "part_position", .again = "parent_position"}, ...
struct carrier_pose {
  bool matrix;
  u32 parent_lits, part_lits;
  bool (*angles)(u32 s, u32 lits, u32 entry);  // `entry`: the step's first word
};
template <class Lay>
[[nodiscard]] bool pose_in_carrier(const carrier_pose& c, Lay lay, u32 s) {
  using id = typename Lay::id;
  g::pc(lay.at("choice"));
  // An index outside the pool is none: no carrier, or the parent itself.
  const s32 i = object_pool::pool_index(g::rds16(s + OBJ_PARENT_INDEX));
  const s32 j = object_pool::pool_index(g::rds16(s + OBJ_PARENT_PART));
  const pose_maths::pose_matrix copied = c.matrix ? pose_maths::POSE_WITH_MATRIX : pose_maths::POSE_WITHOUT_MATRIX;
  lay.run("choice");
  if (i < 0) {
    pose_maths::copy_pose(s, pose_maths::LOCAL_TO_WORLD, copied);
    lay.run("alone");
    lay.skip("part_test", "part_angles");  // the parent's ways
    return true;
  }
  lay.skip("alone");  // the copy of standing alone
  const u32 p = record(i);
  bool let_go = (g::rd32(p + OBJ_STATE_FLAGS) & OBJF_REMOVE) != 0;
  u32 m = p + OBJ_WORLD_MATRIX, t = p + OBJ_WORLD_POS, lits = c.parent_lits;
  const bool in_part = !(j == i || j < 0);
  if (in_part) {
    const u32 q = record(j);
    let_go = let_go || g::rds16(q + REC_KIND) != object_pool::KIND_PART;
    m = q + PART_MATRIX;
    t = q + PART_POS;
    lits = c.part_lits;
    lay.run("part_test");
  } else {
    lay.skip("part_test");  // the part record's test
  }
  lay.run("let_go");
  if (let_go) {
    g::wr16(s + OBJ_PARENT_INDEX, 0xFFFFu);
    g::wr16(s + OBJ_PARENT_PART, 0xFFFFu);
    pose_maths::copy_pose(s, pose_maths::WORLD_TO_LOCAL, copied);
    lay.run("let_go_copy");
    lay.skip("parent_position", "part_angles");  // both frames' ways
    return true;
  }
  // The way of the frame that carries it; the other frame's is left out.
  const id position = in_part ? id("part_position") : id("parent_position");
  const id product = in_part ? id("part_product") : id("parent_product");
  const id angles = in_part ? id("part_angles") : id("parent_angles");
  if (in_part)
    lay.skip("let_go_copy", "parent_angles");  // the let-go copy and the parent's frame's way
  else
    lay.skip_all({"let_go_copy", "part_position", "part_product", "part_angles"});  // and the part's
  g::pc(lay.at(position));
  frame_position(s + OBJ_WORLD_POS, s + OBJ_LOCAL_POS, m, t, lits);
  lay.lead(position);
  lay.lead(product);
  if (!gx::call3(kMatrixProduct, lay.site(product, 3), m, s + OBJ_LOCAL_MATRIX, s + OBJ_WORLD_MATRIX)) return false;
  g::pc(lay.at(angles));
  lay.lead(angles);
  return c.angles(s, lits, lay.site(angles));
}

}  // namespace hinged_paths
