// Guest data of the object steps that spawn records: the shapes of the
// program's data over which new records are scattered at random, the
// fields of a scattered record, the game-state bits that arm the scatter
// and request the two three-part groups, and the routines they call.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"
#include "guest/state_mailboxes/state_mailboxes.h"

namespace spawning_steps {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;
using object_pool::record;

// ---- shapes: per id an array of 28-byte items of three packed vectors -------------------------------
constexpr u32 kShapeTable = 0x8015BF70u;  // 12 bytes per id from 128: word +0 the item array, 0 = none
constexpr u32 kShapeEntrySize = 12;
constexpr s32 kFirstShapeId = 128;
constexpr u32 kItemSize = 28;
enum : u32 {
  ITEM_CORNER = 1,   // nine bytes: corner A, three signed 24-bit values
  ITEM_SIDE_U = 10,  // nine bytes: first side E1
  ITEM_SIDE_V = 19,  // nine bytes: second side E2
};
constexpr u32 kWeightDivisor = 0x802C1D60u;  // single: a random byte over it is a weight

// ---- the scattered records ----------------------------------------------------------------------
constexpr s32 kScatterShape = 0x7B6;               // shape id of the scatter (also a model of the scatter step)
constexpr u32 kScatterBatch = 8;                   // points per item, two items
constexpr u32 kKindEntryA = 28, kKindEntryB = 32;  // entries of the kind table a random bit chooses
// A scattered record is a sequence record (SEQ_* fields): SEQ_PARENT -1,
// SEQ_FRAME 0, SEQ_TABLE the kind's data word, SEQ_POS and SEQ_MATRIX.
using prog::kKindTable;  // 8 bytes per kind: word +0 the data, word +4 the handler

// ---- the scatter step's record and globals --------------------------------------------------------------
// Its record's set-up flag is SCATTER_STARTED.
using object_pool::OBJ_MODEL;  // negative until the step converts the record
using object_pool::OBJ_WORLD_POS;
using object_pool::OBJ_WORLD_MATRIX;
using state_mailboxes::kStateFields;  // word: bit 3 scatter done; bits 16-19 the group requests
constexpr u32 kScatterDone = 0x8;
constexpr u32 kBlinkBit = 0x20;  // of the link frame counter: chooses the third form
using prog::kLinkFrameCounter;
using prog::kPause;
using prog::kCameraOrigin;

// ---- the group step --------------------------------------------------------------------------------
constexpr u32 kGroupARequest = 0x40000, kGroupADone = 0x80000;
constexpr u32 kGroupBRequest = 0x10000, kGroupBDone = 0x20000;
// The spawn descriptor: a record-sized block on the stack that the piece
// builder reads as a part record (PART_SPAWN_MODEL the model, PART_POS the
// spawn point; PART_OFFSET holds the group's offset in the spawner's frame).
// The step then changes the built piece's PIECE_POS, PIECE_OFFSET, the
// second of PIECE_ANGLES, PIECE_VEL and PIECE_SPIN.
using prog::kDetachHandler;

// ---- routines ------------------------------------------------------------------------------------
constexpr u32 kScatterPoints = 0x800F4D70u;  // (shape id, item, count, &points): v0 = 0 no shape
constexpr u32 kScatter = 0x800F4F1Cu;        // sixteen records scattered over the shape 0x7B6
using prog::kUnpackVector;
using prog::kAttachedPoseUndrawn;
using prog::kAttachedPose;
using prog::kLoosePart;
using object_pool::kAlloc;
using prog::kAngleMatrix;
using prog::kModelPacketParam;
using prog::kPointTransform;
using prog::kRandomByte;

}  // namespace spawning_steps
