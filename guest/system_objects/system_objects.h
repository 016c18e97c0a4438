// Guest data of the system layer's object module: the object pool's record
// layout as these handlers see it, the object-id cache and the two-level id
// tables, the shared words the handlers read and publish, and the calls into
// other topics' routines (object update, sound, view callbacks, matrices,
// model drawing, the scrolling text screen).
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace system_objects {

using namespace object_record;  // the object record's shared layout

using gx::call1;
using gx::call2;
using gx::call3;
using gx::call4;
using gx::call5;

// ---- the object pool --------------------------------------------------------------------------
using object_pool::kPool;  // 400 records
using object_pool::kRecordSize;
using object_pool::kActiveHead;  // s16: first index of the active list, negative = empty
// Record i and its object block (the record from +24 on). The index is a
// signed 16-bit value; the arithmetic wraps like the guest's.
inline u32 record(s32 index) { return object_pool::record(index); }
inline u32 block_of(s32 index) { return record(index) + object_pool::REC_BLOCK; }

// The records' fields are the shared layout and the SYSTEM_*, SCREEN_*,
// MOVER_*, SMOOTH_* views of record_layout.h (the link-smoothed object's
// position is OBJ_LOCAL_POS); the state word's bits are the OBJF_* ones.

// ---- part records: their roots' fields are TIME_ROOT_FRAMES and the SLIDER_* fields of the object record's layout
constexpr u32 kScale = 0x802C2460u;      // single: offset scale of the placement
constexpr u32 kScaleCopy = 0x802C2470u;  // single: the same for the placement's copy

// ---- shared words ---------------------------------------------------------------------------------
using prog::kPause;      // s16: non-zero while paused
using prog::kPauseCopy;  // word: copy of the pause halfword
using prog::kTopMode;    // word
using prog::kFrameCounter;
using prog::kCameraOrigin;  // three words x, y, z
using prog::kSoundSet;
constexpr u32 kSoundSwitch = 4;  // the switch of the mover's sounds
using prog::kMoverPosition;      // word published by the track mover

// ---- object-id cache and id tables ----------------------------------------------------------------
constexpr u32 kIdCache = 0x8033B500u;  // 256 entries {u16 id, s16 index}; id 0xFFFF = empty
constexpr u32 kNoId = 0xFFFF;
inline u32 cache_entry(u32 id) { return kIdCache + 4u * (id & 0xFFu); }
using prog::kIdTableA;
constexpr u32 kIdTableB = 0x802404D0u;

// ---- routines of this topic ---------------------------------------------------------------------------
constexpr u32 kMotionStep = 0x8010E140u;
constexpr u32 kMoverHandler = 0x8010E2E4u;
constexpr u32 kMoverSetup = 0x8010E538u;
constexpr u32 kPlace = 0x8010E564u;  // (part, root, parent)
constexpr u32 kSmoothHandler = 0x8010E744u;
constexpr u32 kPlaceCopy = 0x8010F2F8u;  // (part, root, parent), the copy's scale
using prog::kCacheEmpty;
using prog::kCacheEnter;
using prog::kCacheRemove;
using prog::kFindObject;
using prog::kFindBody;

// ---- routines of other topics --------------------------------------------------------------------------
using prog::kObjectUpdate;
using prog::kAttachedPose;
using prog::kLinkAge;
using prog::kAgeDropped;
using prog::kRegisterCallback;
using prog::kWaveShake;
using prog::kSixStepShake;
using prog::kSoundCodePick;  // (code): v0 = the variant to request
using prog::kSoundRequest;
using prog::kRotYXZ;             // (angle x, angle y, angle z, out): Q14 matrix
using prog::kMatrixProduct;      // (a, b, out): out := b x a, Q14
using prog::kModelPacket;        // (model, position, matrix)
using prog::kModelDrawPrefixed;  // (model, x, y, z), stack: angles x, y, z, extra
using prog::kScrollStart;
using prog::kScrollStep;
using prog::kScrollClear;

// Steps every part handler starts with: root and parent from the part's two
// indices, the part's flags merged with theirs (part_handlers.cpp).
struct part_refs {
  u32 root, parent;
  bool released;  // the merged flags carry the release bit
};
part_refs part_inherit(u32 part);

}  // namespace system_objects
