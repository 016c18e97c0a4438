// Guest data of the spinning and held parts of multi-part objects: the part
// record's fields, the root record's fields these parts read, the guest
// constants and routines they use, and the pose helpers they share (flag
// merge, rest pose, mount frame, placement, the single-shift rotation).
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/object_sounds/object_sounds.h"
#include "guest/program_addresses.h"
#include "guest/sine_table/sine_table.h"
#include "guest/object_pool/part_flags.h"
#include "guest/pose_maths/pose_maths.h"

namespace spinning_parts {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;
using object_pool::REC_FLAGS;

// ---- part record: SPIN_FIRST and SPIN_COPY_MATRIX, views of the layout -------------------------

// ---- root record: SPIN_HOLD_ANGLE_1, SPIN_HOLD_ANGLE_2 and SPIN_RATE, views of the layout -------

// ---- globals and constants -------------------------------------------------------------------
using prog::kFrameCounter;
using prog::kPause;
using prog::kCameraOrigin;
constexpr u32 kSlotStamp = 0x802CECE8u;     // s32: frame of the part recorded as nearest sound
constexpr u32 kSlotDistance = 0x802CECECu;  // single: its squared distance from the view origin
constexpr u32 kSlotPos = 0x802CECF0u;       // three s32: its position

// ---- routines of other topics ------------------------------------------------------------------
using prog::kModelPacket;
using prog::kModelPacketParam;
using prog::kParamSound9A;
using prog::kParamSound9C;
using prog::kRotYXZ;
using prog::kPlacePart;

// ---- shared helpers ------------------------------------------------------------------------------

// A link index that names no pool record counts as none.
using object_pool::in_pool;

// The flag merge: the part's own bits, the linked records' others; true when
// the result carries the release mark. Its words with the release test, an
// estimate.
constexpr int kMergeWords = 10;
inline bool merge_flags(u32 part, u32 root, u32 mount) {
  const u32 v = object_pool::merge_part_flags(part, root, mount,
                                              {.order = object_pool::STORED_ONCE, .own = object_pool::PART_OWN_FLAGS});
  g::charge(kMergeWords);
  return (v & object_pool::RECF_RELEASE) != 0;
}

// The rest pose: offset and position zero, the identity orientation; its
// words, an estimate.
constexpr int kRestPoseWords = 17;
inline void rest_pose(u32 part) {
  for (u32 k = 0; k < 3; ++k) g::wr32(part + PART_OFFSET + 4 * k, 0);
  for (u32 k = 0; k < 3; ++k) g::wr32(part + PART_POS + 4 * k, 0);
  for (u32 k = 0; k < 9; ++k) g::wr16(part + PART_MATRIX + 2 * k, (k % 4 == 0) ? 0x4000 : 0);
  g::charge(kRestPoseWords);
}

// The frame the part rides in: the root record's position and matrix when
// both links name it, else the mount's.
struct mount_frame {
  u32 pos, matrix;
};
inline mount_frame frame_of(u32 root, u32 mount) {
  if (root == mount) return {root + OBJ_WORLD_POS, root + OBJ_WORLD_MATRIX};
  return {mount + PART_POS, mount + PART_MATRIX};
}

// Position := offset x N x K + V, one column at a time in single precision;
// each column's words, an estimate.
constexpr int kPlaceAxisWords = 26;
inline void place(u32 part, mount_frame m, u32 scale_addr) {
  pose_maths::place_offset({.offset = part + PART_OFFSET,
                            .base = m.matrix,
                            .base_pos = m.pos,
                            .scale = scale_addr,
                            .out = part + PART_POS,
                            .charge = kPlaceAxisWords,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});
}

// A 32-bit wrapping product: a MULT: counted for the charge check, its 3 cycles beyond the instruction charged here.
inline s32 mul(s32 x, s32 y) {
  gx::host_multiplies(1);
  g::charge(3);
  return s32(u32(x) * u32(y));
}

// dest := the rotation of the angles a, b, c turned into N's orientation,
// N read whole before the first store: its words, an estimate. The
// rotation's fourteen multiplies and the product's 27 take 4 cycles each.
constexpr int kRotateWords = 120;
inline void rotate_into(u32 a, u32 b, u32 c, u32 n, u32 dest) {
  s32 r[9];
  pose_maths::rotation_of(a, b, c, r, pose_maths::ROTATION_PLAIN);
  pose_maths::rotate_into(r, n, dest, {.reads = pose_maths::BASE_READ_FIRST, .element_loop = 0});
  g::charge(kRotateWords + pose_maths::kRotationProductCycles + pose_maths::kCompositionProductCycles);
}

}  // namespace spinning_parts
