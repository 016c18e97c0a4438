// Guest data of the tumbling debris: short-lived pool records that fly,
// bounce on the floor, spin and end as a drawn model sequence; their spawner
// and the record fields, literals and routines they share.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/sine_table/sine_table.h"

namespace tumbling_debris {

using g::fs;
using object_pool::kPool;
using object_pool::kRecordSize;
using object_pool::REC_FLAGS;
using object_pool::REC_HANDLER;
using object_pool::REC_INDEX;
using object_pool::REC_KIND;
inline u32 pool_record(s32 index) { return object_pool::record(index); }

// Fields of a spinning sequence record (the kind-5 record the debris ends as).
enum : u32 {
  SEQ_SPIN = 0x14,    // s16: per-frame turn about the orientation's first axis
  SEQ_MATRIX = 0x4C,  // nine s16: orientation, Q14, row-major
};

// Fields of a flying debris record (kind 12, made by the spawner).
enum : u32 {
  DEB_WORK = 0x0E,        // four s16 cleared by the spawner; +0x14 the drawing angle
  DEB_DRAW_ANGLE = 0x14,  // s16: drawing angle about the first axis
  DEB_ZONE_TEST = 0x18,   // word: code address of the zone test, 0 = none
  DEB_HIT_TEST = 0x1C,    // word: code address of the hit test
  DEB_SPHERE = 0x20,      // word: address of the sphere data
  DEB_TARGET = 0x24,      // word: address of three s32 (a target point), 0 = none
  DEB_IDENT = 0x28,       // word: identifier (sound owner, link report)
  DEB_STATE = 0x2C,       // word: bit 16 = the zone was reached
  DEB_ZONE_POINT = 0x30,  // three s32: the point handed to the zone test
  DEB_ZONE_PLAYER = 0x4C, // word: player index of the zone test
  DEB_SPIN_RATE = 0x54,   // single
  DEB_SPIN = 0x58,        // word
  DEB_TILT_RATE = 0x5C,   // single
  DEB_LINKS = 0x60,       // word: the two s16 linked-record indices
  DEB_VEL_Y = 0x64,       // single: vertical velocity
  DEB_VEL_FWD = 0x68,     // single: forward velocity
  DEB_POS = 0x78,         // three s32: x, y (up), z (forward)
  DEB_ANGLES = 0x90,      // three s16: angles about x, y, z
  DEB_AA = 0xAA,          // s16: set to 2 by the spawner
};
enum : s32 { KIND_DEBRIS = 12 };

// Fields of a falling piece (kind 4, made when a part comes off an object).
enum : u32 {
  FALL_OWNER = 0x14,   // s16: id of the object the piece came from (sound owner)
  FALL_MODEL = 0x1A,   // s16
  FALL_ANGLES = 0x1E,  // three u16: ax, ay, az
  FALL_POS = 0x24,     // three s32: x, y, z
  FALL_VEL = 0x40,     // three s32: per-frame increments
  FALL_RATES = 0x4C,   // three u16: angle rates
};
// The sequence record the debris ends as.
enum : u32 {
  SEQ_FRAME = 0x1A,  // s16: frame counter
  SEQ_TABLE = 0x1C,  // word: address of the frame-keyed model table
  SEQ_POS = 0x30,    // three s32
};

// Floor heights: T(z) = 4471 for z <= 0, 72311 beyond 0x40000, else
// trunc(z x slope) + 4792.
constexpr s32 kFloorFlat = 4471;
constexpr s32 kFloorHigh = 72311;
constexpr s32 kFloorSlopeBase = 4792;
constexpr s32 kFloorSlopeEnd = 0x40000;

// Spawning record fields (read only).
enum : u32 {
  SPN_POS = 0x80,    // three s32
  SPN_MODE = 0x1EC,  // s32: 3 or 4 attach player 0 or 1
  SPN_IDENT = 0x1F0, // word
};

// Guest data.
constexpr u32 kSphereData = 0x802C41ACu;     // sphere data of the debris hit test
constexpr u32 kLaunchForward = 0x802C170Cu;  // single: initial forward velocity
constexpr u32 kLaunchSpin = 0x802C1710u;     // single: initial spin rate
constexpr u32 kPlayerTarget0 = 0x802F4088u;  // player record 0 + 0x28
constexpr u32 kPlayerTarget1 = 0x802F44FCu;  // player record 1 + 0x28

constexpr u32 kFallGravity = 0x802C1728u;    // single: taken off vy each frame
constexpr u32 kFallSlope = 0x802C172Cu;      // single: slope of the floor height
constexpr u32 kFallSpin = 0x802C1730u;       // single: rate to the sequence's turn
constexpr u32 kFallSequence = 0x801501BCu;   // word: model table of the sequence it ends as
constexpr u32 kLandSound = 0x86;

// Routines of this topic and of others.
constexpr u32 kSpinningSequence = 0x800D4E60u;
constexpr u32 kFlyingDebris = 0x800D4F80u;
constexpr u32 kSpawnDebris = 0x800D5AECu;
constexpr u32 kPlayerZoneTest = 0x800D5878u;
constexpr u32 kSequencePlayer = 0x80086F70u;  // steps, draws and ends a frame-keyed model sequence
constexpr u32 kSphereHit = 0x80080F08u;       // ray-against-sphere test of kinds 1, 2 and 12
constexpr u32 kFallingPiece = 0x800D6574u;
using object_pool::kAlloc;
using prog::kModelDraw;
using prog::kRotXYZ;
using prog::kRotationSelect;
using prog::kSoundCodePick;
using prog::kSoundRequest;
using prog::kSoundSet;
using prog::kRandomByte;

using sine_table::cosine;
using sine_table::sine;

}  // namespace tumbling_debris
