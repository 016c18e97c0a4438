// Guest data of the parts that turn toward a target their root names (an
// object by id, or one admitted player): the aim state in the part record,
// the root's targeting fields and the singles the aim reads.
#pragma once
#include "guest/gx.h"
#include "guest/matrices/matrices.h"
#include "guest/object_parts/object_parts.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"
#include "guest/player_record.h"

namespace targeting_parts {

using namespace object_record;  // the object record's shared layout

using object_parts::PART_ANGLES;
using object_parts::PART_MATRIX;
using object_parts::PART_MODEL;
using object_parts::PART_OFFSET;
using object_parts::PART_PARENT;
using object_parts::PART_POS;
using object_parts::PART_OWNER;
using object_pool::REC_FLAGS;

// The aiming part's own fields.
enum : u32 {
  AIM_STARTED = object_pool::REC_WORK,  // s16: 0 until the first call
  AIM_WEIGHT = 0x18,       // single
  AIM_BLEND = 0x1C,        // single: t
  AIM_DIR = 0x20,          // three singles: aim direction in the world
  AIM_FROM = 0x2C,         // three s32: blend start point
  AIM_POINT = 0x38,        // three s32
  AIM_TARGET = 0x44,       // three s32: target point
  AIM_DIR_WORDS = 0x8C,    // three s32
  AIM_DIR_LOCAL = 0x98,    // three s32
  AIM_REF_MATRIX = 0xD0,   // nine s16: copy of the reference matrix
  AIM_ROTATION = 0xE4,     // nine s16: reference transposed, then the aim rotation
  AIM_FLIP = 0x1E8,        // s32: 0 or 1, written by the caller
  AIM_TARGET_WORD = 0x20C, // u16: (target code << 1) | flip bit; the turning part keeps the plain code
};
// The root record's targeting fields.
enum : u32 {
  ROOT_PLAYER_MATCH = 0x9C,  // s16: compared with the players' match value; -1 any
};
constexpr u32 ROOT_HOLD = 0x02000000u;  // in OBJ_STATE_FLAGS: with bit 0 of the frame counter the turning part holds
constexpr u32 TARGET_FLAGS = 0x18;     // word of the target object: bit 0x40 may be targeted
constexpr u32 kPlayerMatch0 = 0x802F43C8u, kPlayerMatch1 = 0x802F483Cu;  // u16 +0x368 of the players
constexpr u32 kPlayerFlags0 = 0x802F43D0u, kPlayerFlags1 = 0x802F4844u;  // word +0x370
using player_record::kRecords;
constexpr u32 kPlayerSize = 1140;
constexpr s32 kPivotDrop = 6912;  // the aim pivot lies this far below the part
constexpr s32 kTargetDrop = 5120; // a player is aimed at this far below its position

// Singles of the aim.
constexpr u32 kQ14ToSingle = 0x802C1D78u, kBlendFirst = 0x802C1D7Cu, kBlendNewTarget = 0x802C1D80u,
              kBlendStep = 0x802C1D84u, kBlendMax = 0x802C1D88u, kBlendOne = 0x802C1D8Cu,
              kDirLength = 0x802C1D90u, kWeightUp = 0x802C1D94u, kWeightMax = 0x802C1D98u,
              kWeightDown = 0x802C1D9Cu, kPitchScale = 0x802C1DA0u, kPitchDiv = 0x802C1DA4u,
              kPitchLimit = 0x802C1DA8u, kHeadingScale = 0x802C1DACu, kHeadingDiv = 0x802C1DB0u,
              kHeadingLimit = 0x802C1DB4u;

// Routines of other topics.
using prog::kFindObject;
using matrices::kRowTimes;                  // (&matrix, &vector words, &result words)
using prog::kArctan;
using prog::kAngleMatrix;
using prog::kMatrixProduct;
using prog::kModelPacket;
using prog::kModelPacketAlt;
using prog::kModelPacketThird;
constexpr u32 kTargetingPart = 0x800F6024u;    // (record): place, aim, draw, one-shot

}  // namespace targeting_parts
