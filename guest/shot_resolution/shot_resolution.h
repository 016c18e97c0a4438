// Guest data of the light-gun shot's resolution: the candidate list, the
// response table, the frame of the routine (hit results, the nearest hit's
// code and record), the record fields it reads and the hit fields it writes
// into the object that takes the shot, and the routines it calls.
#pragma once
#include "guest/gx.h"
#include "guest/link_messages/link_messages.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace shot_resolution {

using namespace object_record;  // the object record's shared layout

using prog::kResolveShot;
constexpr u32 kHookA = 0x800850DCu, kHookB = 0x800850E4u, kHookC = 0x800850ECu;

// ---- globals and data ---------------------------------------------------------------------------
using prog::kRayLength;                        // single: length of the shot's direction
using prog::kDepthKey;                         // single: depth key of the candidate under test
constexpr u32 kCandidates = 0x802D09B0u;       // 8-byte entries: depth key (single), pool index
constexpr u32 kResponses = 0x8011B6A0u;        // words: response routine of entry 2n (+1 odd)
constexpr u32 kEffectDirection = 0x802C1030u;  // single: each component of the world-hit effect's direction
using prog::kGameFlags;                        // bit 0x08: held
constexpr s32 kNoHit = 0x7FFFFFFF;

// ---- the routine's frame --------------------------------------------------------------------------
enum : u32 {
  F_NEAREST = 24,     // hit result: x, y, z, distance
  F_SCRATCH = 40,     // hit result of the test under way
  F_PAYLOAD = 56,     // three bytes of message 0x34
  F_EFFECT_DIR = 64,  // three singles
  F_NEAREST_CODE = 84,
  F_NEAREST_REC = 92,  // 0 for a world model
  F_CODE_MAP = 164,
  F_SAVED = 168,  // s0-s7, fp, ra
  F_SAVED_F20 = 208,
  FRAME_SIZE = 216,
};

// ---- record fields ---------------------------------------------------------------------------------
// The hit record's OBJ_ACTION_SETUP (its event number and kind) and
// OBJ_ACTION_SETUP_B take the response's codes, OBJ_HIT_RESPONSE the
// response routine's result.
// The candidates' REC_FLAGS: RECF_SHOT_CANDIDATE and RECF_SHOT_MODEL, by the layout's names.
enum : u32 { CODE_SILENT = 0x2000, CODE_PASS = 0x4000 };

// ---- other topics -----------------------------------------------------------------------------------
using prog::kWorldModels;
using prog::kModelRayTest;
constexpr u32 kSortKeys = 0x8007D210u;                    // (count, entries): ascending by the single key
constexpr u32 kHitSequence = 0x800B3368u;                 // v0 = next hit sequence value, queues a link event
constexpr u32 kPlayerAction = 0x800B3960u;                // (action)
constexpr u32 kQueueMessage = link_messages::kLinkQueue;  // (encoder, argument, completion, flags)
using prog::kEncodeObjectHit;
using prog::kEncodeTargetHit;
constexpr u32 kHitMessageFlags = 0x00020004u;  // priority 2, 4 frames, not acknowledged
using prog::kSoundCue;
using prog::kRandomKindSpawner;

}  // namespace shot_resolution
