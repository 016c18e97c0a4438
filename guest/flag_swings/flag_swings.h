// Guest data of the flag-driven swings: records whose y angle swings between
// two limits while a bit of the module flag word is set or clear, with sound
// 74 when the bit comes on; and the setters of those bits.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"
#include "guest/swing_handlers/swing_handlers.h"

namespace flag_swings {

using namespace object_record;  // the object record's shared layout

constexpr u32 kModuleFlags = swing_handlers::kGameState;  // word
constexpr u32 kSwingBitA = 0x80000000u;
constexpr u32 kSwingBitB = 0x40000000u;

constexpr u32 kSwingA = 0x800E47A4u;
constexpr u32 kSwingB = 0x800E48F0u;
constexpr u32 kSetA = 0x800E4A0Cu, kClearA = 0x800E4A28u, kSetB = 0x800E4A48u, kClearB = 0x800E4A64u;

// The record's fields: FLAG_SWING_STARTED, FLAG_SWING_SEEN, FLAG_SWING_RATE
// (views of the layout), its OBJ_WORLD_POS and the swung OBJ_LOCAL_ANGLE_Y.
constexpr u32 kSwingSound = 74;

using prog::kAngleStep;
using prog::kAttachedPose;
using prog::kSoundCodePick;  // (code): v0 = the code to request
using prog::kSoundRequest;   // (code, &position, delay, owner)
using prog::kSoundSet;

}  // namespace flag_swings
