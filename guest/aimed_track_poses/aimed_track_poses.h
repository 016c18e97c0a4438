// Guest data of the track poses with an aim steered at a target object (the
// players' view poses), of the object hung on a player's view or the camera,
// of the model-cycling handler and of the empty handler: the aim tables, the
// player-record fields read, the routines called, and the aim steps that the
// two track poses share.
#pragma once
#include "guest/attached_poses/attached_poses.h"
#include "guest/program_addresses.h"
#include "guest/player_record.h"

namespace aimed_track_poses {

using g::fr;
using g::fs;

// ---- aim tables ----------------------------------------------------------------------------
// Pair A is steered by the track pose placed on a base, pair B by the one
// without; four slots each.
constexpr u32 kAimPivotA = 0x802D08C0u, kAimStateA = 0x802D08F0u;
constexpr u32 kAimPivotB = 0x802D0938u, kAimStateB = 0x802D0968u;
constexpr u32 kPivotSize = 12, kStateSize = 18;
enum : u32 { AIM_REST = 0, AIM_AIM = 6, AIM_RATE = 12 };  // three s16 each
inline u32 pivot_entry(u32 table, u32 slot) { return table + kPivotSize * slot; }
inline u32 state_entry(u32 table, u32 slot) { return table + kStateSize * slot; }

// ---- track states ----------------------------------------------------------------------------
enum : u32 { TRACK_COUNT = 2 };  // s16: number of frames

// ---- player records -------------------------------------------------------------------------------
using player_record::kRecords;
using player_record::PR_ANGLES;
using player_record::PR_FLAGS;
using player_record::PR_POOL_INDEX;
using player_record::PR_POS;
inline u32 player(u32 i) { return player_record::record(i); }
using player_record::kPlayerBit;
using player_record::kPlayer1Bit;
using player_record::kPlayer2Bit;

// ---- the camera ---------------------------------------------------------------------------------
using prog::kViewMatrix;
using prog::kCameraOrigin;  // 3 x s32

// ---- routines of other parts of the program -------------------------------------------------------
using prog::kTrackEval;
using prog::kFloatRotation;
using prog::kPoseOnParent;

// ---- routines of this topic ------------------------------------------------------------------------
using prog::kBasedTrackPose;
using prog::kAimSetupB;
using prog::kTrackPoseB;
using prog::kEmptyHandler;
constexpr u32 kViewCarriedPose = 0x8003D4BCu;
constexpr u32 kModelCycling = 0x8003DC10u;

// ---- shared aim steps --------------------------------------------------------------------------------
// The position a live pool record of kind 1 (world_pos) or kind 2
// (part_pos) offers as a target; false for a negative index, a record
// marked for release or another kind. A false answer declares the tests it
// did not reach left out; the caller declares its aim's words.
// What one routine's copy of the aim steps takes beyond the shared
// estimates below, charged with each part: the target's index, record and
// kind tests, the aim's sum before its arctangents, the steering's damping,
// pull and move, the easing's test and body.
struct aim_shares {
  int index_test = 0, record_test = 0, kind_test = 0;
  int sum = 0;
  int damp = 0, pull = 0, move = 0;
  int ease_test = 0, ease_body = 0;
};
bool target_position(s16 target, u32* pos, const aim_shares& share = {});
constexpr int kTargetTestWords = 4 + 8 + 4;

// The constants and call sites of one track pose's aim, and its copy's
// shares.
struct aim_steps {
  u32 k_tx, k_ty;    // angle triples of the target's x and y angles
  u32 at_tx, at_ty;  // the two arctangent calls
  u32 k_damping, k_dead_zone, k_radius, k_gain, k_unit;
  aim_shares share{};
};
// The target angles (x, y) of the direction v: the rotation of these angles
// turns its negative z axis along v. False while an unwind passes.
// 36 words: the sum's 12, each angle's arctangent (its two moves and jal
// pair) and its result's conversion 8.
constexpr int kAimSum = 12, kArctanMoves = 2, kArctanPair = 2, kArctanConv = 8;
constexpr int kArctanCall = kArctanMoves + kArctanPair;
constexpr int kAimAnglesWords = kAimSum + 2 * (kArctanCall + kArctanConv);
[[nodiscard]] bool aim_angles(s32 vx, s32 vy, s32 vz, const aim_steps& s, u16* tx, u16* ty);
// One frame of the aim state at `entry` steered toward (tx, ty): 64 words,
// 24 of them the pull outside the dead zone.
constexpr int kSteerWords = 30 + 24 + 10;
void steer(u32 entry, u16 tx, u16 ty, const aim_steps& s);
// The aim's offset from the rest angles eased into the three angles at `out`
// from frame `start` on, over the track's `count` frames: 48 words, 45 of
// them after the test of the start frame.
constexpr int kEaseWords = 3 + 45;
void ease(u32 entry, u32 out, s32 frame, s32 start, s32 count, const aim_steps& s);

}  // namespace aimed_track_poses
