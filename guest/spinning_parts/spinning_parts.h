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

namespace spinning_parts {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;
using object_pool::REC_FLAGS;

// ---- part record -----------------------------------------------------------------------------
enum : u32 {
  PART_FIRST = 0x0E,         // s16: 0 until the first call with a non-zero pose state
  PART_SPIN = PART_ANGLES + 2,     // s16: angle b, about y (the second local angle)
  PART_ANGLE_C = PART_ANGLES + 4,  // s16: about z (the third local angle)
  PART_COPY_MATRIX = 0xD0,   // nine s16, Q14: ghost copy / local rotation
};

// ---- root record -------------------------------------------------------------------------------
enum : u32 {
  ROOT_HOLD_ANGLE_1 = 0x54,   // word: low halfword = angle b of the first held part
  ROOT_HOLD_ANGLE_2 = 0x58,   // word: low halfword = angle b of the second held part
  ROOT_SPIN_RATE = 0x84,      // s16: angle units the spin angle falls per unpaused frame
};
enum : u32 {
  OWN_FLAGS = 0x4007,     // kept from the part itself
  LINKED_FLAGS = 0xBFF8,  // taken from the root record and the mount
};

// ---- globals and constants -------------------------------------------------------------------
using prog::kFrameCounter;
using prog::kPause;
using prog::kCameraOrigin;
constexpr u32 kSlotStamp = 0x802CECE8u;    // s32: frame of the part recorded as nearest sound
constexpr u32 kSlotDistance = 0x802CECECu; // single: its squared distance from the view origin
constexpr u32 kSlotPos = 0x802CECF0u;      // three s32: its position

// ---- routines of other topics ------------------------------------------------------------------
using prog::kModelPacket;
using prog::kModelPacketParam;
using prog::kParamSound9A;
using prog::kParamSound9C;
using prog::kRotYXZ;
using prog::kPlacePart;

// ---- shared helpers ------------------------------------------------------------------------------

// A link index that names no pool record counts as none.
inline bool in_pool(s32 index) { return index >= 0 && index < object_pool::kRecords; }

// The flag merge: the part's own bits, the linked records' others; true when
// the result carries the release mark.
inline bool merge_flags(u32 part, u32 root, u32 mount) {
  const u32 own = g::rd16(part + REC_FLAGS) & OWN_FLAGS;
  const u32 linked = (g::rd16(root + REC_FLAGS) | g::rd16(mount + REC_FLAGS)) & LINKED_FLAGS;
  const u32 v = own | linked;
  g::wr16(part + REC_FLAGS, u16(v));
  g::charge(10);
  return (v & object_pool::RECF_RELEASE) != 0;
}

// The rest pose: offset and position zero, the identity orientation.
inline void rest_pose(u32 part) {
  for (u32 k = 0; k < 3; ++k) g::wr32(part + PART_OFFSET + 4 * k, 0);
  for (u32 k = 0; k < 3; ++k) g::wr32(part + PART_POS + 4 * k, 0);
  for (u32 k = 0; k < 9; ++k) g::wr16(part + PART_MATRIX + 2 * k, (k % 4 == 0) ? 0x4000 : 0);
  g::charge(17);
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

// Position := offset x N x K + V, one column at a time in single precision,
// the scale read again at each use.
inline void place(u32 part, mount_frame m, u32 scale_addr) {
  for (u32 j = 0; j < 3; ++j) {
    const fs n0 = fs::cvt(g::rds16(m.matrix + 2 * j)) * g::rdf(scale_addr);
    const fs n1 = fs::cvt(g::rds16(m.matrix + 2 * (3 + j))) * g::rdf(scale_addr);
    const fs n2 = fs::cvt(g::rds16(m.matrix + 2 * (6 + j))) * g::rdf(scale_addr);
    fs t = fs::cvt(g::rds32(part + PART_OFFSET)) * n0;
    t = t + fs::cvt(g::rds32(part + PART_OFFSET + 4)) * n1;
    t = t + fs::cvt(g::rds32(part + PART_OFFSET + 8)) * n2;
    t = t + fs::cvt(g::rds32(m.pos + 4 * j));
    g::wr32(part + PART_POS + 4 * j, u32(fs::trunc(t)));
    g::charge(26);
  }
}

// 32-bit wrapping products and sums, shifted arithmetically by 14.
inline s32 mul(s32 x, s32 y) { return s32(u32(x) * u32(y)); }
inline s32 sh14(s32 x) { return x >> 14; }

// dest := Rot(a, b, c) combined with N, the rotation's entries shifted once
// at their end (Ry x Rx x Rz for row vectors), then the Q14 product with N.
inline void rotate_into(u32 a, u32 b, u32 c, u32 n, u32 dest) {
  using sine_table::cosine;
  using sine_table::sine;
  const s32 sa = sine(a), ca = cosine(a), sb = sine(b), cb = cosine(b), sc = sine(c), cc = cosine(c);
  const s32 u = sh14(mul(sb, sa)), w = sh14(mul(cb, sa));
  const s32 r[9] = {
      sh14(s32(u32(mul(cc, cb)) - u32(mul(sc, u)))), sh14(s32(u32(mul(cc, u)) + u32(mul(sc, cb)))),
      sh14(s32(0u - u32(mul(sb, ca)))),
      sh14(s32(0u - u32(mul(sc, ca)))), sh14(mul(cc, ca)), sa,
      sh14(s32(u32(mul(sc, w)) + u32(mul(cc, sb)))), sh14(s32(u32(mul(sc, sb)) - u32(mul(cc, w)))),
      sh14(mul(cb, ca)),
  };
  s32 nm[9];
  for (u32 k = 0; k < 9; ++k) nm[k] = g::rds16(n + 2 * k);
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) {
      const u32 sum = u32(mul(r[3 * i], nm[j])) + u32(mul(r[3 * i + 1], nm[3 + j])) + u32(mul(r[3 * i + 2], nm[6 + j]));
      g::wr16(dest + 2 * (3 * i + j), u16(u32(sh14(s32(sum)))));
    }
  g::charge(120);
}

}  // namespace spinning_parts
