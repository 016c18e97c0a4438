// Guest data of the parts that break off their object when their pair of
// the game-state word asks for it, leaving a loose piece that flies on.
#pragma once
#include "guest/gx.h"
#include "guest/object_parts/object_parts.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace breakaway_parts {

using namespace object_record;  // the object record's shared layout
using object_parts::PART_OWNER;
using object_pool::REC_FLAGS;
using prog::kStateFields;

// Fields of the breaking part's record: BREAK_STARTED over REC_WORK, PART_SPAWN_MODEL (the loose
// piece's model, written when it spawns), PART_ANGLES, PART_OFFSET, PART_LOCAL_MATRIX.
// Fields of the linked record the turning parts read.
using object_record::TURNED_ANGLE;
using object_record::TURNED_PACKED;
using object_record::TURNED_VEL_X;
using object_record::TURNED_VEL_Z;
// Fields of a loose piece that the break-off routine makes: a kind-4 piece (PIECE_*).

constexpr s32 kTurnOffsetY = -5632;  // the turning parts hang this far below their frame's origin

// Routines of other topics.
using prog::kAngleMatrix;  // (x, y, z, nine halfwords): Q14 Rz.Rx.Ry
using prog::kPlacePart;
using prog::kLoosePart;

}  // namespace breakaway_parts

namespace breakaway_parts {

// The attached pieces that break off into loose pieces carrying their world
// pose: part records whose PART_MODEL is drawn from 128 on (negative asks for
// the break-off), at PART_POS with PART_MATRIX.
// The linked record's height that the loose piece takes over: its world y,
// or OBJ_ALT_HEIGHT while its OBJ_DRAW_FLAGS has DRAWF_ALT_HEIGHT.
using object_record::OBJ_DRAW_FLAGS;
using object_record::DRAWF_ALT_HEIGHT;
using object_record::OBJ_WORLD_POS;
using object_record::OBJ_ALT_HEIGHT;
// The loose piece's record as the break-off fills it: the header and a kind-4 piece.
constexpr u32 kLooseHandlers = 0x802C4234u;  // word per member n: the loose piece's handler
constexpr u32 kLooseModels = 0x802C4230u;    // halfword per member, at kLooseModels + 2(n - 2)
constexpr u16 kLooseLife = 90;

using object_pool::kAlloc;  // v0 = index or -1
using prog::kArctan;        // f0 := atan2(f12 = y, f14 = x)

}  // namespace breakaway_parts
