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

using g::fr;
using g::fs;
using object_pool::record;

// ---- shapes: per id an array of 28-byte items of three packed vectors -------------------------------
constexpr u32 kShapeTable = 0x8015BF70u;   // 12 bytes per id from 128: word +0 the item array, 0 = none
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
constexpr s32 kScatterShape = 0x7B6;   // shape id of the scatter (also a model of the scatter step)
constexpr u32 kScatterBatch = 8;       // points per item, two items
constexpr u32 kKindEntryA = 28, kKindEntryB = 32;  // entries of the kind table a random bit chooses
enum : u32 {
  SC_STATE = 24,    // s16: -1 at creation
  SC_PHASE = 26,    // s16: 0 at creation
  SC_DATA = 28,     // word: word +0 of the kind table's entry
  SC_POS = 48,      // three s32: the random point
  SC_MATRIX = 76,   // nine s16 Q14: a random orientation
};
using prog::kKindTable;  // 8 bytes per kind: word +0 the data, word +4 the handler

// ---- the scatter step's record and globals --------------------------------------------------------------
enum : u32 {
  ST_FIRST_RUN = object_pool::REC_WORK,  // s16: 0 until the first call
};
using object_pool::OBJ_MODEL;          // negative until the step converts the record
using object_pool::OBJ_WORLD_POS;
using object_pool::OBJ_WORLD_MATRIX;
using state_mailboxes::kStateFields;   // word: bit 3 scatter done; bits 16-19 the group requests
constexpr u32 kScatterDone = 0x8;
constexpr u32 kBlinkBit = 0x20;        // of the link frame counter: chooses the third form
using prog::kLinkFrameCounter;
using prog::kPause;
using prog::kCameraOrigin;

// ---- the group step --------------------------------------------------------------------------------
constexpr u32 kGroupARequest = 0x40000, kGroupADone = 0x80000;
constexpr u32 kGroupBRequest = 0x10000, kGroupBDone = 0x20000;
// The spawn descriptor: a record-sized block on the stack that the part
// builder reads.
enum : u32 {
  DESC_MODEL = 104,   // s32: model of the part about to be built
  DESC_OFFSET = 116,  // three s32: the group's offset in the spawner's frame
  DESC_POINT = 128,   // three s32: the spawn point in the world
};
// Fields of a built part that the group step changes.
enum : u32 {
  GP_TILT = 32,       // s16: side parts turned by 0x2000 either way
  GP_POS = 36,        // three s32: x and z moved on side parts
  GP_LINK_X = 48,     // s32: moved with x on side parts
  GP_DIR = 64,        // three s32: the spawner's horizontal z axis
  GP_SIZE_A = 76,     // s16: negated on one side part
  GP_SIZE_B = 78,     // s16: negated on the other
};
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
