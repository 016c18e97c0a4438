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

// The pose of an attached object in the frame that carries it, from `pc`:
// on nothing (parent index below 0) the local pose is the world pose; a
// finished parent, or a carrying part record of another kind than a part,
// makes it let go (both indices -1, the world pose kept as the local one);
// else its world position from the local one in the parent's or the part's
// frame, its world matrix the local one turned into that frame, and its
// world angles read back by `angles` with the frame's constants (K at
// `parent_lits` or `part_lits`, then the triples) from the step's first
// word. `matrix`: the pose copies take the matrix too, `copy_charge`
// charged with each. The steps lie in order from `pc`: the choice, the copy
// of standing alone, the part's test, the let-go test and copy, then the
// parent's frame and the part's, each its position, the product's moves and
// jal pair and the angles' step (`angle_words`); a routine's `share` holds,
// step by step, its share of the routine's words that no step names (each
// charged beside its step). Each way declares the words of the ways it
// leaves out. False while an unwind passes.
struct carrier_share {
  int choice = 0, part_test = 0, let_go = 0, position = 0, product = 0, angles = 0;
};
struct carrier_pose {
  u32 pc;
  bool matrix;
  int copy_charge;
  u32 parent_lits, part_lits;
  bool (*angles)(u32 s, u32 lits, u32 entry);  // `entry`: the step's first word
  int angle_words = 0;
  carrier_share share = {};
};
[[nodiscard]] bool pose_in_carrier(const carrier_pose& c, u32 s);
// The words of one frame's way, and of the whole pose step with its every way.
int carrier_site_words(const carrier_pose& c);
int carrier_pose_words(const carrier_pose& c);

}  // namespace hinged_paths
