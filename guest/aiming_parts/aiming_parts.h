// Guest data of the aiming, posed and spawning parts of multi-part models:
// the fields of the part, object, parent and piece records these handlers
// read and write, the guest data they take their constants from, the
// routines they call, and the steps several handlers share (the pose from
// the track, the world transform, the target choice and aim point blend,
// the model draw and the piece spawn). Each handler describes itself with a
// layout: its stack frame, the registers holding the records and the guest
// pcs of its steps and calls.
#pragma once
#include "guest/gx.h"
#include "guest/required_field.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/sine_table/sine_table.h"

namespace aiming_parts {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;

// ---- part record ------------------------------------------------------------------------------
// The aim state of the layout's PART_AIM_* fields (PART_AIM_HELD among them); the
// PARTREQ_* bits of PART_REQUESTS (the callback, a spawned piece).

// ---- object record: OBJ_BOUND_INDEX, OBJ_DRAW_FLAGS with DRAWF_AIMING and DRAWF_RESET_AIM,
// OBJ_TRACK_SELECT with TRACKSEL_THIRD_BUILDER ------------------------------------------------------
constexpr s32 kFirstModel = 128;

// ---- piece record: the kind-4 layout of record_layout.h (PIECE_ANCHOR, PIECE_MODEL,
// PIECE_LIFE, PIECE_ANGLES, PIECE_POS, PIECE_OFFSET, PIECE_FLOOR, PIECE_VEL, PIECE_SPIN) ------------
constexpr u32 kPieceRoutine = 0x80046574u;  // pieces of the spawning handler
using prog::kFreePiece;
using prog::kAttachedPiece;
using prog::kDefaultHandler;

// ---- player records ---------------------------------------------------------------------------
using player_record::PR_FLAGS;
using player_record::PR_POOL_INDEX;

// ---- guest data -------------------------------------------------------------------------------
using prog::kRestMatrix;
using prog::kSineTable;

// ---- routines of other topics -----------------------------------------------------------------
using prog::kTrackOpen;
using prog::kTrackEval;
using prog::kFindObject;  // (id): v0 = pool index or -1
using prog::kPlaneAngle;
using prog::kAtan;
using prog::kFloatSine;  // f0 = sin f12
using prog::kCos;
using prog::kAimedPart;
using prog::kModelPacket;       // model packet (model, position, matrix)
using prog::kModelPacketAlt;    // second packet kind
using prog::kModelPacketThird;  // third kind: a3 and sp+16 prefix values
using object_pool::kAlloc;      // v0 = new pool index or -1
using prog::kMatrixBlend;

// ---- arithmetic --------------------------------------------------------------------------------
// The Q14 sine-table entry of an angle (its low 16 bits).
using sine_table::sine;
using sine_table::cosine;
// A 32-bit product, wrapping.
inline u32 mul(s32 a, s32 b) { return u32(a) * u32(b); }
// x >> 14, arithmetic.
inline s32 q14(u32 x) { return s32(x) >> 14; }
inline fs zero() { return fs::of_bits(0); }
// A vector length: 0 when the sum of squares is below 0.
inline fr length(fs sq) { return fr(g::lt(sq, zero()) ? zero() : fs::sqrt(sq)); }
// Element (r, c) of a record matrix.
inline s32 elem(u32 m, u32 r, u32 c) { return g::rds16(m + 2 * (3 * r + c)); }
inline void store_identity(u32 m) {
  for (u32 k = 0; k < 9; ++k) g::wr16(m + 2 * k, (k % 4 == 0) ? 0x4000 : 0);
}

// ---- how a handler is laid out ---------------------------------------------------------------
using gx::saved_reg;  // a register the frame keeps

enum flow { UNWIND, GO_ON, FINISH };

struct records {
  u32 part, object, parent;
};

// The pose steps: frame, records, flag merge, object state, track, mirror,
// world position and part matrix.
struct frame_layout {
  u32 size, ra_slot;
  saved_reg saves[9];
  int nsaves;
};
// Prologue (the frame, the saves, a0 into `part_reg`) and epilogue.
gx::frame enter(const frame_layout& F, int part_reg, u32 start, u32 next);
void leave(const frame_layout& F, const gx::frame& fr, u32 ret, u32 last);

struct pose_layout {
  frame_layout frame;
  int part_reg, object_reg, parent_reg;
  int grandparent_reg;    // -1: the handler does not look the grandparent up
  u32 open_out;           // frame offset of the halfword the track open fills
  u32 scale;              // single: scale of the parent matrix in the position
  bool clears_aim_ready;  // a track open clears the aim-ready flag on DRAWF_RESET_AIM
  // Guest pcs: the steps, and the first instruction after the part matrix.
  u32 start, records, grandparent, merge, dispatch, reset, open, open_call, clear, eval, eval_call, mirror, parent,
      position, angles, matrix, end;
  u32 ret, last;  // the epilogue and the routine's last instruction
  // Products the code forms in the guest's multiplier: the local rotation's
  // (L.angles up to L.matrix) and the parent product's (L.matrix up to L.end),
  // counted by the builders that form them, their extra cycles charged with
  // those stretches.
  gx::required<u32> rotation_products, matrix_products;
};

// Records, flag merge (FINISH when released), object state with its reset
// (FINISH) or track open, track evaluation, mirror.
flow pose(const pose_layout& L, records& rec, u32 sp);
// World position and part matrix from the parent's transform.
void world_transform(const pose_layout& L, const records& rec);

// The target choice and aim point blend of the aiming handlers.
struct aim_layout {
  u32 choose, players, lookup_call, object_target, compare, blend, end;  // guest pcs
  u32 new_blend;       // single: blend parameter of a new target taken at weight 0.0
  u32 step, max, one;  // singles: blend step, its maximum, the whole of the blend
};
// The target key and, for a target, the target point; restarts the blend on
// a change of key.
flow choose_target(const aim_layout& A, const records& rec);
// Moves the aim point from the start point toward the target point.
void blend_aim_point(const aim_layout& A, u32 part);

// The model of a part, or -1 when nothing is drawn (the words up to `end`,
// the first after the draw, declared left out).
s32 choose_model(const records& rec, u32 pc, u32 end);
// One packet of model m at the part's position and matrix; `third_call` 0
// when the handler has only two packet builders.
struct draw_sites {
  u32 pc, alt_call, third_call, draw_call;
};
bool draw_part(const draw_sites& D, const records& rec, s32 m, u32 sp);

// A piece spawned from a part's position on request.
struct spawn_layout {
  u32 take, alloc_call, fields, cos_call, sin_call, attach, end;  // guest pcs
  u32 angle_factor, angle_divisor;                                // singles
  u32 free_routine;                                               // routine word written with the fields; 0: none there
  u32 attached_routine;  // routine word of an attached piece; 0: not written on attachment
  // Guest pcs: the new record's address, the first attachment path and its
  // index store, the second path and its index store (the first path's last
  // store is the word before `end`, which the second path ends with).
  u32 address, first, first_store, second, second_store;
};
// Takes the spawn request (`requests` holds it; cleared before the
// allocation), allocates, sets the piece up and attaches it. GO_ON with the
// piece in s1 when spawned, FINISH when the pool is full (the words up to
// `end` declared left out).
flow spawn_piece(const spawn_layout& S, const records& rec, u32 requests);

}  // namespace aiming_parts
