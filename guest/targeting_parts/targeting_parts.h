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

// The aiming part keeps its aim state in the PART_AIM_* fields (PART_AIM_SETUP
// is 0 until the first call; PART_AIM_MATRIX holds a copy of the reference
// matrix, PART_TURN_MATRIX the reference transposed, then the aim rotation)
// and its target in PART_TARGET_FLIPPED; the turning part keeps the plain
// PART_TARGET_KEY. The root's OBJ_BOUND_INDEX is matched against the
// players' PR_POOL_INDEX; a target object must have OBJF_TARGETABLE.
using player_record::kFlags0;
using player_record::kFlags1;
using player_record::kRecords;
using player_record::kRecordSize;
using player_record::PR_POOL_INDEX;
constexpr s32 kPivotDrop = 6912;   // the aim pivot lies this far below the part
constexpr s32 kTargetDrop = 5120;  // a player is aimed at this far below its position

// Singles of the aim.
constexpr u32 kQ14ToSingle = 0x802C1D78u, kBlendFirst = 0x802C1D7Cu, kBlendNewTarget = 0x802C1D80u,
              kBlendStep = 0x802C1D84u, kBlendMax = 0x802C1D88u, kBlendOne = 0x802C1D8Cu, kDirLength = 0x802C1D90u,
              kWeightUp = 0x802C1D94u, kWeightMax = 0x802C1D98u, kWeightDown = 0x802C1D9Cu, kPitchScale = 0x802C1DA0u,
              kPitchDiv = 0x802C1DA4u, kPitchLimit = 0x802C1DA8u, kHeadingScale = 0x802C1DACu,
              kHeadingDiv = 0x802C1DB0u, kHeadingLimit = 0x802C1DB4u;

// Routines of other topics.
using prog::kFindObject;
using matrices::kRowTimes;  // (&matrix, &vector words, &result words)
using prog::kArctan;
using prog::kAngleMatrix;
using prog::kMatrixProduct;
using prog::kModelPacket;
using prog::kModelPacketAlt;
using prog::kModelPacketThird;
constexpr u32 kTargetingPart = 0x800F6024u;  // (record): place, aim, draw, one-shot

// The aim weight, which both parts step alike once their direction is
// scaled (the linked aim's weight step): it rises by `up` up to `max` while
// the part has a target and falls by `down` to zero while it has none. The
// words are estimates (neither description gives addresses inside the
// routine): the test 3, the rise 11, the fall 9, the test for the turn that
// follows 3.
struct weight_singles {
  gx::required<u32> up, max, down;
};
constexpr int kWeightTest = 3, kWeightRise = 11, kWeightFall = 9, kTurnTest = 3;
constexpr int kWeightWords = kWeightTest + kWeightRise + kWeightFall + kTurnTest;
// True while the weight stays above zero: the part turns.
bool step_weight(u32 part, const weight_singles& s);

}  // namespace targeting_parts
