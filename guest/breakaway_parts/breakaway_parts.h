// Guest data of the parts that break off their object when their pair of
// the game-state word asks for it, leaving a loose piece that flies on.
#pragma once
#include "guest/gx.h"
#include "guest/object_parts/object_parts.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace breakaway_parts {

using object_parts::PART_OWNER;
using object_pool::REC_FLAGS;
using prog::kStateFields;

// Fields of the breaking part's record.
enum : u32 {
  BREAK_STARTED = object_pool::REC_WORK,          // s16: 0 until the first call
  BREAK_SPAWN_MODEL = 0x68,                       // word: model of the loose piece, written when it spawns
  BREAK_ANGLES = object_parts::PART_ANGLES,       // three s16
  BREAK_OFFSET = object_parts::PART_OFFSET,       // three s32
  BREAK_LOCAL_MATRIX = 0xD0,                      // nine s16 Q14
};
// Fields of the linked record the turning parts read.
using object_record::TURNED_ANGLE;
using object_record::TURNED_PACKED;
using object_record::TURNED_VEL_X;
using object_record::TURNED_VEL_Z;
// Fields of a loose piece that the break-off routine makes.
enum : u32 {
  LOOSE_CARRIER = 24,   // s16: record the piece moves with, -1 = free
  LOOSE_VEL = 64,       // three s32
  LOOSE_SPIN = 76,      // s16: spin added each frame
};

constexpr s32 kTurnOffsetY = -5632;  // the turning parts hang this far below their frame's origin

// Routines of other topics.
using prog::kAngleMatrix;                   // (x, y, z, nine halfwords): Q14 Rz.Rx.Ry
using prog::kPlacePart;
using prog::kLoosePart;

}  // namespace breakaway_parts

namespace breakaway_parts {

// The attached pieces that break off into loose pieces carrying their world pose.
enum : u32 {
  PIECE_MODEL = object_parts::PART_MODEL,    // s16: drawn from 128 on; negative asks for the break-off
  PIECE_POS = object_parts::PART_POS,        // three s32: world position
  PIECE_MATRIX = object_parts::PART_MATRIX,  // nine s16 Q14: world matrix m0..m8
};
// The linked record's height that the loose piece takes over: its world y,
// or OBJ_ALT_HEIGHT while its OBJ_DRAW_FLAGS has DRAWF_ALT_HEIGHT.
using object_record::OBJ_DRAW_FLAGS;
using object_record::DRAWF_ALT_HEIGHT;
using object_record::OBJ_WORLD_POS;
using object_record::OBJ_ALT_HEIGHT;
// The loose piece's record as the break-off fills it.
enum : u32 {
  NEW_KIND = object_pool::REC_KIND,
  NEW_INDEX = object_pool::REC_INDEX,
  NEW_WORK = object_pool::REC_WORK,   // four s16 cleared
  NEW_MODEL = 26,          // u16
  NEW_LIFE = 28,           // u16
  NEW_ANGLES = 30,         // three s16
  NEW_POS = 36,            // three s32
  NEW_LINK_WORD = 60,      // word
  NEW_VEL = 64,            // three s32
  NEW_RATES = 76,          // three s16
};
constexpr u32 kLooseHandlers = 0x802C4234u;  // word per member n: the loose piece's handler
constexpr u32 kLooseModels = 0x802C4230u;    // halfword per member, at kLooseModels + 2(n - 2)
constexpr u16 kLooseLife = 90;

using object_pool::kAlloc;  // v0 = index or -1
using prog::kArctan;        // f0 := atan2(f12 = y, f14 = x)

}  // namespace breakaway_parts
