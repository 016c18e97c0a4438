// Guest data of the placement of multi-part object parts: the fields of the
// part records and of their object records that the placing routines use,
// the point slots the wrappers publish, the guest constants and the routines
// of other topics they call, and small helpers the routine families share.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"
#include "guest/sine_table/sine_table.h"

namespace multipart_placement {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;

enum : s32 { KIND_SPAWNED = 4 };
enum : u32 {
  FLAG_STOP = 0x0001,      // ends the part-id search
  FLAG_LINKED = 0x0006,    // the part's bits 1 and 2
  FLAG_RELEASE = 0x8000,   // the pool's release mark
  OWN_FLAGS_TRACK = 0x4001,  // kept by the track-driven routines
};

// ---- part record ---------------------------------------------------------------------------
enum : u32 {
  PART_HOLD_FRAME = 14,    // s16: object frame seen at the previous call
  PART_HOLD_PHASE = 16,    // u16: hold oscillation phase, an angle
  PART_HOLD_STEP = 18,     // u16: phase step per call
  PART_SAVED_FLAGS = 20,   // u16: 0 until the first call
  PART_LINK = 528,         // s16: linked part record, -1 = none
};
enum : u32 { REQ_ROUTINE = 0x0001, REQ_SPAWN = 0x0002 };

// ---- object record -----------------------------------------------------------------------
enum : u32 {
  OBJ_LINK_HEAD = 674,     // s16
  OBJ_WEIGHT = 688,        // f32
};
enum : u32 {
  DRAW_NO_EXTRA = 0x0010,
};
constexpr u32 kNoSpawnAnchor = 0x08000000u;  // object +24: nothing attaches to it

// ---- spawned record ----------------------------------------------------------------------
enum : u32 {
  SPAWN_ANCHOR = 24,   // s16
  SPAWN_MODEL = 26,    // s16
  SPAWN_LIFE = 28,     // s16
  SPAWN_ANGLES = 30,   // three s16
  SPAWN_POS = 36,      // three s32
  SPAWN_OFFSET = 48,   // three s32
  SPAWN_FLOOR = 60,    // s32
  SPAWN_STEP = 64,     // three s32
  SPAWN_SPIN = 76,     // three s16
};
using prog::kFreePiece;
using prog::kAttachedPiece;
using prog::kDefaultHandler;

// ---- globals and guest data --------------------------------------------------------------
using prog::kPointSlot1;  // point slots: three s32 each
using prog::kPointSlot2;
using prog::kPointSlot3;
using prog::kRestMatrix;  // nine s16
using prog::kSineTable;
using prog::kPause;

// ---- routines of other topics ------------------------------------------------------------
using prog::kBlendedPart;
using prog::kTrackOpen;
using prog::kTrackEval;
using prog::kRotYXZ;     // (x, y, z, nine halfwords): Q14 rotation
using prog::kMatrixProduct;   // (P, L, D): D = L x P, Q14
using prog::kModelPacket;         // (model, &position, &matrix)
using prog::kModelPacketAlt;      // the same, second packet variant
using object_pool::kAlloc;
using prog::kFloatSine;         // f0 = sin f12
using prog::kCos;
using prog::kRandomByte;

// The multi-part routines of this topic.
using prog::kPartStep;
constexpr u32 kPartStepHold = 0x80062D64u;

// ---- helpers -------------------------------------------------------------------------------
inline u32 record(s32 index) { return object_pool::record(index); }
// The Q14 sine-table entries of an angle (its low 16 bits).
using sine_table::sine;
using sine_table::cosine;
// A 32-bit wrapping product and the arithmetic shift by 14.
inline u32 mul(s32 a, s32 b) { return u32(a) * u32(b); }
inline s32 q14(u32 x) { return s32(x) >> 14; }
inline fs zero() { return fs::of_bits(0); }


// The hold oscillation after a track evaluation (guest pc `at`, the random
// byte called at `random_site`): while the object's frame equals the one seen
// at the previous call, the phase advances and the high byte of its sine
// entry is added to the local y; otherwise the phase restarts at 0 with a new
// step of 896..959. Nothing happens while play is paused. False when an
// unwind passes.
bool hold_oscillation(u32 part, u32 obj, u32 at, u32 random_site);

// The part-id search along the chain from the record at `head` (one of the
// routine's inline copies, starting at guest pc `at`): a pool index, or -2 /
// -3 when nothing is found.
s32 find_part(u32 at, s32 head, s32 key);

using gx::span;  // instructions from one guest address up to another

}  // namespace multipart_placement
