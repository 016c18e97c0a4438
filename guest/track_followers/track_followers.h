// Guest data of the records that follow key-framed tracks: the player-side
// track follower, the companion object that steps with its linked record, the
// large object's track transitions and the id-resolving object wrapper. Pool
// record fields, globals, guest data and the routines of other parts of the
// program they call, plus the two steps that several routines share (one
// track step, and the angles read back from a Q14 matrix).
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"
#include "guest/player_record.h"

namespace track_followers {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;

// ---- object pool -------------------------------------------------------------------------------
using object_pool::kPool;
using object_pool::kRecordSize;
inline u32 pool_record(s32 index) { return object_pool::record(index); }

// Pool record fields: the shared layout of record_layout.h with the FOLLOWER_* view; the
// creation parameters are the part fields PART_HIT_TEST, PART_HIT_DATA, PART_OWNER (the linked
// record), PART_MODEL and PART_MODEL_ALT, kept as OBJ_HIT_TEST, OBJ_HIT_DATA, OBJ_MODEL and
// OBJ_MODEL_LAST; the transition's linked record, length and ratio are ANCHOR_INDEX,
// TRANSITION_SPAN and ANCHOR_WEIGHT.
// Part records: the companion's take-over and placement read the shared
// part fields (PART_NO, PART_TRACK_MIRROR).

// ---- globals and guest data ---------------------------------------------------------------------
using prog::kPause;
using prog::kBankTableA;
constexpr s32 kBanks = 825;
using prog::kSlotObject;
using prog::kSideAngles;
using prog::kSlotStart;
using prog::kSideBank;
using prog::kSlotRoutine;
using player_record::kRecords;       // + 1140p
using player_record::PR_FLAGS;       // bit 1 the record's side
using player_record::PR_STATE;       // kStatePathBit: the follower runs
using player_record::PR_TARGET_POS;  // the hook's argument
using player_record::PR_WORK_HALF;   // the steps the follower catches up with
using player_record::kStatePathBit;

constexpr u32 kFollowerScale = 0x802C0194u;   // initial displacement scale
constexpr u32 kFollowerK0 = 0x802C0198u;      // matrix scale of the set-up step
constexpr u32 kFollowerK = 0x802C019Cu;       // matrix scale of the per-call steps
constexpr u32 kFollowerAngles = 0x802C01A0u;  // five (F, G, H) triples
constexpr u32 kCompanionScale = 0x802C01E4u;
constexpr u32 kCompanionK = 0x802C01E8u;
constexpr u32 kPrimaryK = 0x802C01ECu;
constexpr u32 kPrimaryAngles = 0x802C01F0u;
constexpr u32 kSecondaryK = 0x802C022Cu;
constexpr u32 kSecondaryAngles = 0x802C0230u;
constexpr u32 kSwitchScale = 0x802C01DCu;
constexpr u32 kRatioDefault = 0x802C01E0u;

// ---- routines of other parts of the program --------------------------------------------------
using prog::kTrackOpen;
using prog::kTrackEval;
using prog::kRotYXZ;         // angles x, y, z -> Q14 matrix at a3
using prog::kMatrixProduct;  // a2 := a1 x a0 (Q14)
using prog::kArctan;         // f0 := angle of (f14, f12)
using prog::kInitBody;
using prog::kObjectUpdate;
using prog::kObjectStep;
using prog::kAnchoredBlend;
using prog::kFindObject;  // object id -> pool index or -1

// ---- routines of this topic ---------------------------------------------------------------------
constexpr u32 kFollower = 0x80043AE4u;

// ---- shared steps ------------------------------------------------------------------------------
// Locals of a track step in the routine's frame: three track words, three
// track halfwords and the turn matrix.
struct step_locals {
  u32 words, halves, turn;
};
// One inline copy of the track step: where it begins and the words of its
// parts that differ between the copies. Its calls stand where the words
// before them put them (track_step_site).
struct step_sites {
  u32 start;
  int mirror_words = 0;    // the copy's mirror negation (0: the copy has none)
  int eval_words = 12;     // the evaluation's call: its jal pair, its four moves and 6 more
  int matrix_words = 102;  // the turn multiplied into the matrix, the products' extra cycles apart
};
// One track step of `rec` at `frame` with matrix scale `k`: the track
// evaluated, its displacement scaled and turned into world axes, its turn
// multiplied into the matrix, drift and descent applied. `mirror` negates the
// x displacement and the y and z turns first. False while an unwind passes.
bool track_step(u32 rec, s32 frame, fs k, bool mirror, const step_locals& l, const step_sites& s);
// The words a copy of the step takes of its routine's range: every side of
// it, run or left out.
int track_step_words(const step_sites& s);

// The three angles read back from the Q14 matrix at `mat` into the halfwords
// at `ang`, with the five angle-conversion triples from `consts` on and the
// pole's arctangent called at `site`, the other calls where the words of the
// steps before them put them. False while an unwind passes. A copy whose
// steps take `extra` words more charges them with the projections; a copy
// whose ways end in conversion tails laid elsewhere (`tails`: the pole's,
// the upright's, the general way's) charges each after its way's last angle.
struct angle_tails {
  int pole = 0, upright = 0, general = 0;
};
bool read_angles(u32 mat, u32 ang, u32 consts, u32 site, int extra = 0, const angle_tails& tails = {});
// The words the angles take of a routine's range.
int read_angles_words(int extra = 0, const angle_tails& tails = {});

}  // namespace track_followers
