// Guest data of the small record handlers and state setters: sprite records
// that play a frame table (looping, attached to a parent, or tumbling copies),
// the screen element's parent-local offset set-up, the frame-table variant
// setter, the screen-anchored model draw and the top-level mode setters. The
// record fields, the globals and program data they read, the routines of
// other parts of the program they call, and the steps several of them share.
#pragma once
#include "guest/gx.h"
#include "guest/matrices/matrices.h"
#include "guest/object_creation/object_creation.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace record_setters {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;

// ---- object pool -------------------------------------------------------------------------------
using object_pool::record;
using object_pool::REC_FLAGS;
using object_pool::REC_HANDLER;
using object_pool::REC_KIND;
constexpr u16 kRelease = object_pool::RECF_RELEASE;  // flags bit: freed at the end of the pass

// ---- sprite records: kind-5 sequence records (SEQ_*, and the SPRITE_* view of REC_WORK) ---------

// Frame table: 4-byte entries of a signed start frame and a signed model
// number; the first negative model ends the table.
inline s32 entry_start(u32 e) { return g::rds16(e); }
inline s32 entry_model(u32 e) { return g::rds16(e + 2); }

// ---- parent records ---------------------------------------------------------------------------------
constexpr s32 kKindObject = object_pool::KIND_OBJECT;  // position +204, matrix +584
constexpr s32 kKindPart = object_pool::KIND_PART;      // position +128, matrix +188
constexpr u32 kDetachBit = 0x08000000u;

// What following a parent found: the parent's position and matrix, or that
// the follower has to let go; or, for a part whose owner index lies outside
// the pool, that the parent hangs on nothing (neither followed nor let go:
// the follower keeps its parent index and stays where it is).
struct parent_frame {
  bool follow;
  u32 pos;
  u32 matrix;
  bool hangs_on_nothing;
};
// The tests of a parent record: released, its kind (`parts` = kind 2 may be
// followed too), and the detach bit of its own state word (kind 1) or of its
// owner's (kind 2, the owner tested against the pool first).
parent_frame find_parent(u32 parent, bool parts);
// The words of those tests: the release test 4, the kind's read and test 4,
// the object's detach test 3; where parts are followed, the owner's read and
// test 4 and its detach test 4.
constexpr int find_parent_words(bool parts) { return 4 + 4 + 3 + (parts ? 4 + 4 : 0); }

// Axis j of the offset (three words at `offset`) as a row vector times the
// parent's Q14 matrix, each element scaled by k, plus the parent's position
// word j; single precision in the game's grouping, truncated toward zero.
s32 carried(u32 offset, u32 matrix, u32 j, fs k, u32 parent_pos);

// ---- globals --------------------------------------------------------------------------------------
constexpr u32 kCreationCounter = 0x802CEF3Au;  // u16: +1 for every sprite set up
constexpr s32 kMaxAge = 49;                    // a looping sprite this far behind releases itself
using prog::kSideTag;                          // s16: frame-table variant
constexpr u16 kVariantA = 0x08AE;
constexpr u16 kVariantB = 0x1E61;
using prog::kPause;
using prog::kFrameCounter;
using prog::kTopMode;
using prog::kDipSwitches;
using prog::kViewMatrix;
using prog::kCameraMatrix;  // nine s16 Q14: the matrix of the negated view angles
using prog::kCameraOrigin;
using prog::kStateFields;

// ---- program data -----------------------------------------------------------------------------------
constexpr u32 kFacingMatrix = 0x802C2F6Cu;      // nine s16 Q14: left factor of the facing matrix
constexpr u32 kOneShotScale = 0x802C10BCu;      // float: parent matrix halfword to its value
constexpr u32 kOffsetScale = 0x802C10B8u;       // float: the same for the offset set-up
constexpr u32 kFollowScale = 0x802C10C0u;       // float: the same for the first follow handler
constexpr u32 kStateFollowScale = 0x802C10C4u;  // float: the same for the second

// ---- routines of other parts of the program ---------------------------------------------------------------
using prog::kModelPacket;                              // (model, &position, &matrix)
using prog::kModelPacketParam;                         // (model, &position, &matrix, parameter)
using prog::kMatrixProduct;                            // (right, left, dest): dest := left x right
constexpr u32 kTransform = matrices::kPointTransform;  // (M, v, t, w): w := v x M + t
constexpr u32 kRotXYZ = matrices::kRotXYZ;             // (x, y, z, out)
using prog::kAngleMatrix;                              // (x, y, z, out)
using prog::kRandomByte;
using prog::kArctan;
using prog::kCreateByType;
using prog::kFollowMarker;
using prog::kSequenceDraw;
using prog::kSequenceDrawParam;
using prog::kViewSequence;

// ---- routines of this topic ------------------------------------------------------------------------------
using prog::kOffsetSetup;
constexpr u32 kOneShotSprite = 0x8008A28Cu;
constexpr u32 kLoopingSprite = 0x8008A5D8u;
constexpr u32 kLoopingSetup = 0x8008A6BCu;
constexpr u32 kFollowSprite = 0x8008A714u;
constexpr u32 kFollowSetup = 0x8008A9F8u;
constexpr u32 kStateFollowSprite = 0x8008AB80u;
constexpr u32 kStateFollowSetup = 0x8008ADF0u;
constexpr u32 kVariantSetter = 0x8008AFA4u;
constexpr u32 kTumblingA = 0x8008B138u;
constexpr u32 kTumblingSetupA = 0x8008B2A4u;
constexpr u32 kTumblingStepB = 0x8008B734u;
constexpr u32 kTumblingB = 0x8008B8A4u;
constexpr u32 kTumblingSetupB = 0x8008BB04u;
using prog::kAnchoredModel;

}  // namespace record_setters
