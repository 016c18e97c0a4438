// Guest data of the animated parts that play their root record's tracks,
// serve callback and spawn requests and give sound 0xC2 on the rising edge
// of the root's sound flag, and of the part whose secondary model blinks
// before it: their fields, the root's, and the routines of other topics
// they call.
#pragma once
#include "guest/player_record.h"
#include "guest/spinning_parts/spinning_parts.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"

namespace cued_animated_parts {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;
using object_pool::REC_FLAGS;

// ---- part record -----------------------------------------------------------------------------
enum : u32 {
  PART_FLAG_SEEN = 0x0E,    // s16: the root's sound flag as last seen, 0 or 0x800
  PART_FLAG_FRAMES = 0x10,  // s16: frames in a row with the flag seen set
};
enum : u32 { REQ_CALLBACK = 0x0001, REQ_SPAWN = 0x0002 };
// The part with a secondary model: its own fields.
enum : u32 {
  SEC_SET_UP = 0x0E,    // s16: 0 until the secondary is set up
  SEC_COUNTER = 0x10,   // u16: +1 per unpaused call; odd = drawn, bit 1 the row-2 scale
  SEC_OFFSET = 0x8C,    // three s32: the secondary's point in the part's frame
  SEC_POS = 0x98,       // three s32: the secondary's world position
  SEC_ANGLES = 0xD0,    // three s16: the secondary's angles; z flips a half turn per draw
  SEC_TURN = 0xE4,      // nine s16 Q14: the rotation of SEC_ANGLES
  SEC_MATRIX = 0xF8,    // nine s16 Q14: its draw matrix
};

// ---- root record -----------------------------------------------------------------------------
enum : u32 {
};
enum : u32 { SIGNAL_SOUND = 0x0800 };
enum : s32 { POSE_REST = 0, POSE_START = 1 };
constexpr s32 kSoundFrames = 33;  // the part clears the root's flag after this many frames
constexpr u32 kSoundId = 0xC2;

// ---- globals, constants and routines --------------------------------------------------------
constexpr u32 kOffsetScale = 0x802C1C78u;   // single: per Q14 unit of the mount matrix
using prog::kSoundSet;                      // word: address of four halfword switches; +4 this sound
using prog::kTrackOpen;
using prog::kTrackEval;
using prog::kModelPacket;
constexpr u32 kSpawnFollower = 0x800EFE18u;      // (part, root, mount)
using prog::kSoundCodePick;
using prog::kSoundRequest;

}  // namespace cued_animated_parts
