// Guest data of the records that ride on a parent object or on one part of a
// multi-part model and may spawn new records at their world pose, of the
// key-framed model parts, and of the small handlers of spawned records
// (bouncing and camera-facing objects): record fields, guest data, the
// routines of other parts of the program they call, and shared steps.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace spawning_attachments {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;

// ---- object pool -------------------------------------------------------------------------------
using object_pool::kPool;
using object_pool::record;
using object_pool::REC_FLAGS;
using object_pool::REC_HANDLER;
using object_pool::REC_INDEX;
using object_pool::REC_KIND;
// A record spawned from the kind table gets RECF_DEFERRED as its flags and
// KIND_TYPED as its kind; a part record of a multi-part model is KIND_PART.

// Kind table: 8 bytes per kind, word 0 the new record's +28, word 1 its
// handler (0 = the spawner's default).
using prog::kKindTable;

// A record spawned from the kind table is a sequence record (KIND_TYPED):
// the spawners fill its REC_WORK, SEQ_PARENT, SEQ_FRAME, SEQ_TABLE (word 0
// of the kind's entry), SEQ_PARAM (the key), SEQ_POS and SEQ_MATRIX.

// ---- attached record (the spawning attachment): the SPAWNER_* fields of the object record's layout,
// OBJF_REMOVE (also read in the parent) and the SPAWNER_* bits of OBJ_STATE_FLAGS
constexpr u32 kSpawnKinds = 462;  // kinds 0 .. 461 may be spawned
constexpr u32 kSwitchKind = 11;   // the kind that the DIP switches may turn into kSwitchedKind
constexpr u32 kSwitchedKind = 13;
using prog::kDipSwitches;
constexpr u16 kDipKindBit = 0x0040;
using prog::kBlendedDraw;

// ---- part records (of multi-part models): the shared part fields --------------------------------------
// Owner record of parts: the shared fields; TRACKSEL_THIRD_BUILDER in its
// OBJ_TRACK_SELECT draws the parameter packet and the viewpoint model, and
// DRAWF_NO_PART_DRAW in its OBJ_DRAW_FLAGS leaves out the flattened draw.
using prog::kRestMatrix;  // nine s16 in guest data
using prog::kSineTable;
using prog::kCameraOrigin;  // three s32
using prog::kViewMatrix;
constexpr u32 kViewpointModel = 0x14F0;
using prog::kAttachedPose;

// ---- routines of other parts of the program ---------------------------------------------------------------
using prog::kObjectUpdate;
using object_pool::kAlloc;      // v0 = new pool index, negative when full
using prog::kRotYXZ;            // (x, y, z, dest): Q14 Ry.Rx.Rz
using prog::kRotXYZ;            // (x, y, z, dest): Q14 Rx.Ry.Rz
using prog::kMatrixProduct;     // (right, left, dest): dest = left x right
using prog::kArctan;            // f0 = atan2(y = f12, x = f14)
using prog::kModelPacket;       // (model, &position, &matrix)
using prog::kModelPacketAlt;    // the same with a prefixed packet
using prog::kModelPacketThird;  // the same with two parameters (a3, sp + 16)
using prog::kTrackOpen;
using prog::kTrackEval;
using prog::kModelDraw;  // (model, x, y, z), angles at sp + 16..24
using prog::kPause;
using prog::kRotationSelect;

// ---- routines of this topic ------------------------------------------------------------------------------------
using prog::kPartPose;
using prog::kPartPoseChosen;
constexpr u32 kPartPoseViewpoint = 0x8006829Cu;
constexpr u32 kFlatPart = 0x80068310u;
using prog::kSpawningAttachment;
using prog::kBouncingObject;
using prog::kFacingObject;
using prog::kCounterpart;

// ---- shared steps ----------------------------------------------------------------------------------------------------
// Axis j of a position carried by a frame: the three words at `pos` as a row
// vector times column j of the Q14 matrix at `mat`, each element scaled by
// k, plus the word at `origin`; single precision in the game's grouping,
// truncated toward zero; `charge` the caller's words for the axis.
s32 carried(u32 pos, u32 mat, u32 j, fs k, u32 origin, int charge);
// A part without a pose: its local and world positions zeroed (from the
// last word down), its world matrix the constant of guest data.
void reset_part(u32 part);

// The blink of an emitted record at count `count` (its frame or its life):
// shown while EMITTED_BLINK is below the count, after that on odd counts
// only. The odd count's test is 3 words, passed over when the first test
// shows it (the caller charges the count's load with the first test).
inline bool blink_shown(u32 rec, s32 count) {
  if (g::rds16(rec + EMITTED_BLINK) < count) {
    gx::skips(3);  // the odd count's test
    return true;
  }
  g::charge(3);
  return (count & 1) != 0;
}

}  // namespace spawning_attachments
