// Guest data of the placement of multi-part object parts: the fields of the
// part records and of their object records that the placing routines use,
// the point slots the wrappers publish, the guest constants and the routines
// of other topics they call, and small helpers the routine families share.
#pragma once
#include "guest/gx.h"
#include "guest/required_field.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"
#include "guest/sine_table/sine_table.h"

namespace multipart_placement {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;

enum : s32 { KIND_SPAWNED = 4 };                                  // the spawned record: a piece (PIECE_* fields)
constexpr u32 OWN_FLAGS_TRACK = 0x4001;                           // flag bits kept by the track-driven routines
constexpr u32 kShotBits = RECF_SHOT_CANDIDATE | RECF_SHOT_MODEL;  // the part's bits 1 and 2, kept across the merge

// ---- records -----------------------------------------------------------------------------
// The part's, its object's and the spawned piece's fields are the shared
// layout and the MULTIPART_*, OSC_* and PARTREQ_* views of record_layout.h;
// the part-id search ends at a record with RECF_FINDABLE, and nothing
// attaches to an object with OBJF_REMOVE; DRAWF_NO_PART_DRAW of the object
// leaves out the parts' draws.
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
using prog::kRotYXZ;          // (x, y, z, nine halfwords): Q14 rotation
using prog::kMatrixProduct;   // (P, L, D): D = L x P, Q14
using prog::kModelPacket;     // (model, &position, &matrix)
using prog::kModelPacketAlt;  // the same, second packet variant
using object_pool::kAlloc;
using prog::kFloatSine;  // f0 = sin f12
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

// The object record a part hangs on, read after the multi-part step: its
// owner index tested against the pool (an index outside it names no record,
// and the wrapper then publishes and draws nothing for the part). False for
// an owner outside the pool.
[[nodiscard]] inline bool part_owner(u32 part, u32* obj) {
  const s32 o = g::rds16(part + PART_OWNER);
  if (!object_pool::in_pool(o)) return false;
  *obj = record(o);
  return true;
}

// The words of the hold oscillation in the routines that run it.
constexpr int kHoldOscillation = 30;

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
// The words of one copy of the search.
constexpr int kSearchWords = 72;

}  // namespace multipart_placement
