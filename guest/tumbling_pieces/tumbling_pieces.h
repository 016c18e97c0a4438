// Guest data of the loose pieces that fly off an object: the fields of a
// loose piece's record and the piece groups whose models appear on them.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace tumbling_pieces {

using object_pool::REC_FLAGS;
using prog::kPause;

// A loose piece's record: a kind-4 piece (PIECE_*).
using namespace object_record;
constexpr s32 kFall = 46;  // taken off the y velocity each frame

// Piece groups: group g shows models kFirstPieceModel + 8g + k for the bits
// k of its state byte kGameState + g.
using prog::kGameState;
constexpr u32 kFirstPieceModel = 0xAAFu;

// Routines of other topics.
using prog::kRotXZY;
using prog::kModelPacket;  // (model, &position words, &Q14 matrix)
using prog::kRandomMarking;

}  // namespace tumbling_pieces
