// Guest data of the aimed spawn command: a parameter block names a start
// point, an anchor object by id and a target (a point, an offset in the
// anchor's frame, or a part of the anchor's object); the spawner creates a
// record of one of six kind pairs at the target, turned along start to target.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace aimed_spawn_command {

// The records the command reads: the object record's layout.
using object_record::REC_NEXT;
using object_record::REC_FLAGS;  // bit 0 an object's first record
using object_record::REC_KIND;   // 1 owner layout, 2 part
using object_record::PART_OWNER;
using object_record::PART_POS;  // the target taken from a record
using object_record::PART_NO;
using object_record::OBJ_WORLD_POS;
using object_record::OBJ_WORLD_MATRIX;

constexpr u32 kSpawnCommand = 0x800E4BC8u;  // (_, &block): v0 = 1

// Parameter block.
enum : u32 {
  SC_FROM = 0,     // three s32
  SC_SELECT = 12,  // word: kind pair 0..5
  SC_ANCHOR = 18,  // s16: object id
  SC_MODE = 20,    // s32: 0 point, 1 offset in the anchor's frame, 2 a part
  SC_ARGS = 24,    // three s32 (mode 2: +24 the part's track number)
};

// Anchor and object records: the shared layout.

constexpr u32 kOffsetScale = 0x802C1AF8u;  // single
constexpr u32 kCaseTable = 0x80135DE0u;    // six code addresses
constexpr u32 kCases[6] = {0x800E4FF4u, 0x800E5028u, 0x800E5038u, 0x800E5040u, 0x800E5048u, 0x800E5050u};
constexpr u32 kDipKindBit = 0x0040u;

using prog::kFindObject;  // (id): v0 = pool index or negative
using prog::kOrientedSpawner;
using prog::kDipSwitches;

}  // namespace aimed_spawn_command
