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

// ---- part record: PART_FLAG_SEEN, PART_FLAG_FRAMES; the part with a secondary model: SEC_*
// (the views of the object record, record_layout.h); PARTREQ_ROUTINE and PARTREQ_SPAWN of
// PART_REQUESTS ------------------------------------------------------------------------------

// ---- root record: DRAWF_SOUND_ON of OBJ_DRAW_FLAGS, the sound trigger ------------------------
enum : s32 { POSE_REST = 0, POSE_START = 1 };
constexpr s32 kSoundFrames = 33;  // the part clears the root's flag after this many frames
constexpr u32 kSoundId = 0xC2;

// ---- globals, constants and routines --------------------------------------------------------
constexpr u32 kOffsetScale = 0x802C1C78u;  // single: per Q14 unit of the mount matrix
using prog::kSoundSet;                     // word: address of four halfword switches; +4 this sound
using prog::kTrackOpen;
using prog::kTrackEval;
using prog::kModelPacket;
constexpr u32 kSpawnFollower = 0x800EFE18u;  // (part, root, mount)
using prog::kSoundCodePick;
using prog::kSoundRequest;

}  // namespace cued_animated_parts
