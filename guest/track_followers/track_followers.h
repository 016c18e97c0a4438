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
constexpr u32 kRecordSize = 696;
inline u32 pool_record(s32 index) { return kPool + kRecordSize * u32(index); }

// Pool record fields (bytes from the record's start).
enum : u32 {
  OB_READY = 14,         // s16: set-up done
  OB_TIMER = 16,         // s16: life timer / sync counter
  OB_STEPS = 18,         // s16: step counter
  OB_PARAM0 = 80,        // u32: creation parameters
  OB_PARAM1 = 84,
  OB_LINK_PARAM = 96,    // s16: creation parameter, linked record index
  OB_PARAM2 = 100,       // s16
  OB_PARAM3 = 102,       // s16
  OB_SWITCH = 132,       // u16: transition word
  OB_LINK_ID = 176,      // s16: id of the object to link
  OB_SCALE = 604,        // three floats: displacement scales
  OB_TURN = 616,         // s16: turn offset
  OB_DRIFT = 618,        // three s16: per-step drift
  OB_DESCENT = 624,      // s32: descent stop level
  OB_SAVED0 = 628,       // u32
  OB_SAVED1 = 632,       // u32
  OB_SAVED2 = 640,       // s16
  OB_SAVED3 = 642,       // s16
  OB_CALL_STATE = 644,   // s16
  OB_PARTNER = 654,      // s16: record released together with this one
  OB_DISPLAY = 658,      // s16: part display state
  OB_670 = 670,
  OB_672 = 672,
  OB_LINK = 674,         // s16: linked record index
  OB_676 = 676,
  OB_SPAN = 682,         // s16: transition length
  OB_RATIO = 688,        // float: transition ratio
};
// Part records: the companion's take-over and placement read the shared
// part fields (PART_NO, PART_TRACK_MIRROR).
constexpr u32 kReleaseAsked = 0x08000000u;  // object flag word bit 27

// ---- globals and guest data ---------------------------------------------------------------------
using prog::kPause;
using prog::kBankTableA;
constexpr s32 kBanks = 825;
using prog::kSlotObject;
using prog::kSideAngles;
using prog::kSlotStart;
using prog::kSideBank;
using prog::kSlotRoutine;
using player_record::kRecords;     // + 1140p
constexpr u32 kPlayerSize = 1140;
enum : u32 { PL_FLAGS = 92, PL_HOOK_ARG = 40, PL_STEPS = 440, PL_SIDE_WORD = 880 };
constexpr u32 kDriven = 0x01000000u;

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
using prog::kRotYXZ;       // angles x, y, z -> Q14 matrix at a3
using prog::kMatrixProduct;         // a2 := a1 x a0 (Q14)
using prog::kArctan;          // f0 := angle of (f14, f12)
using prog::kInitBody;
using prog::kObjectUpdate;
using prog::kObjectStep;
using prog::kAnchoredBlend;
using prog::kFindObject;       // object id -> pool index or -1

// ---- routines of this topic ---------------------------------------------------------------------
constexpr u32 kFollower = 0x80043AE4u;

// ---- shared steps ------------------------------------------------------------------------------
// Locals of a track step in the routine's frame: three track words, three
// track halfwords and the turn matrix.
struct step_locals {
  u32 words, halves, turn;
};
// Call sites of one inline copy of the track step.
struct step_sites {
  u32 eval, rotation;
};
// One track step of `rec` at `frame` with matrix scale `k`: the track
// evaluated, its displacement scaled and turned into world axes, its turn
// multiplied into the matrix, drift and descent applied. `mirror` negates the
// x displacement and the y and z turns first. False while an unwind passes.
bool track_step(u32 rec, s32 frame, fs k, bool mirror, const step_locals& l, const step_sites& s);

// The three angles read back from the Q14 matrix at `mat` into the halfwords
// at `ang`, with the five angle-conversion triples from `consts` on and the
// arctangent called at `site` + 0x60 n for use n. False while an unwind passes.
bool read_angles(u32 mat, u32 ang, u32 consts, u32 site);

}  // namespace track_followers
