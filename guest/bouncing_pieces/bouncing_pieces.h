// Guest data of the bouncing pieces that objects throw off, of the handlers
// of attached part records, and of the model drawn stretched between three
// points: record fields, globals, guest data, the routines of other parts of
// the program they call, and the filling of a new piece record that the
// spawner and the track-driven part routines share.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"
#include "guest/required_field.h"

namespace bouncing_pieces {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;

// ---- object pool -------------------------------------------------------------------------------
using object_pool::kPool;
using object_pool::kRecordSize;
inline u32 pool_record(s32 index) { return object_pool::record(index); }

// Piece record: a kind-4 piece (PIECE_*).
constexpr s16 kPieceKind = 4;
constexpr u16 kPieceFlags = 0x4000;
constexpr s16 kPieceLife = 90;

// Source record: model word (PART_SPAWN_MODEL) and position (PART_POS). Owner record: anchors,
// floors (its world y, OBJ_WORLD_POS + 4, or OBJ_ALT_HEIGHT), heading and flags. Anchors: kind 1
// objects and kind 2 part records.

// ---- globals and guest data ---------------------------------------------------------------------
using prog::kPause;
constexpr u32 kHeadingFactor = 0x802C026Cu;
constexpr u32 kHeadingDivisor = 0x802C0270u;
constexpr u32 kPoint1 = 0x802CEEC0u, kPoint2 = 0x802CEF00u, kPoint3 = 0x802CEF20u;
constexpr u32 kStretchRadius = 0x802C0274u;
constexpr u32 kStretchGain = 0x802C0278u;
constexpr u32 kStretchScale = 0x802C027Cu;
constexpr u32 kStretchDiagonal = 0x802C0280u;

// ---- routines ------------------------------------------------------------------------------------
using object_pool::kAlloc;  // pool index or -1
using prog::kFloatSine;     // f0 := sin f12
using prog::kCos;
using prog::kRotationSelect;    // selects the draw builder's rotation routine
using prog::kModelDraw;         // model, x, y, z, three angles on the stack
using prog::kModelPacket;       // model, position, matrix
using prog::kModelPacketThird;  // model, position, matrix, two operands
using prog::kModelPacketAlt;    // model, position, matrix
using prog::kDefaultHandler;
using prog::kFreePiece;
using prog::kAttachedPiece;

// Fills the newly allocated record `index` as a bouncing piece thrown off
// `src` on behalf of `owner`, with the third angle seeded from `seed` and the
// heading turned into the sine's unit by the floats at `factor`/`divisor`.
// The cosine and sine are called at `cos_site` and `sin_site`. False while
// an unwind passes. `share`: the words of its caller's range that no step
// names, which a caller's estimate gives its steps here (none where the
// caller counts them itself).
struct piece_shares {
  gx::required<int> fields, floor, cos, sin, spin, parents, rule_test, attach;
};
constexpr piece_shares kNoPieceShares{
    .fields = 0, .floor = 0, .cos = 0, .sin = 0, .spin = 0, .parents = 0, .rule_test = 0, .attach = 0};
bool fill_piece(s32 index, u32 src, u32 owner, u32 seed, u32 factor, u32 divisor, u32 cos_site, u32 sin_site,
                const piece_shares& share);

}  // namespace bouncing_pieces
