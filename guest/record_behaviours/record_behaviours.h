// Guest data of the behaviour routines that guest data attaches to a player
// record: the behaviour objects' layouts, the work-area layouts, the object
// pool fields of the aim-target search, the offset vectors and matrix scales,
// and the routines of other parts of the program that these routines call.
// The record itself is the record-control topic's.
#pragma once
#include "guest/record_control/record_control.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"

namespace record_behaviours {

using namespace object_record;  // the object record's shared layout

using namespace record_control;

// ---- behaviour work area layouts (the player record's views) ----------------------------------------
using player_record::PR_ALT_TRACK;
using player_record::PR_AIM_FRAME;
using player_record::PR_AIM_ID;
using player_record::PR_CUE;
using player_record::PR_LIST_INDEX;
using player_record::PR_PATH_COUNT;
using player_record::PR_PATH_FRAME;
using player_record::PR_PATH_TRACK;
using player_record::PR_START_ANGLES;
using player_record::PR_START_POS;
using player_record::PR_WATCHED;
// the bob and sway work area that the sway installers prepare
using player_record::PR_BOB_PHASE;
using player_record::PR_BOB_LEAD;
using player_record::PR_BOB_RAMP;
using player_record::PR_BOB_TRAVEL;
using player_record::PR_BOB_PHASE_RATE;
using player_record::PR_BOB_TRAVEL_RATE;
using player_record::PR_BOB_LIFT;
using player_record::PR_BOB_LIFT_RATE;
using player_record::PR_BOB_LAST_POS;
using player_record::PR_SWAY_OFFSET;
using player_record::PR_SWAY_VELOCITY;
using player_record::PR_SWAY_START_ANGLES;
// Behaviour objects: word +0 the routine table (entry 0 start, entry 1 per frame).
enum : u32 {
  LIN_LENGTH = 4,        // low halfword
  LIN_TARGET = 8,        // three words
  LIN_ANGLES = 22,       // signed halfwords at +22, +26, +30
  POSE_TARGET = 4,       // three words (24-bit values)
  POSE_ANGLES = 18,      // low halfwords of the words +16, +20, +24
  WAIT_TRACK = 4,        // word: track id in the low halfword
  WAIT_KEY = 8,          // word: pool search key
  AIM_ID_AT = 4,         // word: address of the watched id
  AIM_FRAME = 10,        // low halfword of word +8
  PATH_TRACK_ID = 6,     // u16
  PATH_ALT_ID = 10,      // u16 (layout B)
  PATH_WATCHED_AT = 12,  // word: address of the watched id (layout B)
  PATH_CUES_A = 8,       // cue list, 20-byte entries
  PATH_CUES_B = 16,
};
constexpr u32 kCueSize = 20;

// ---- object pool -----------------------------------------------------------------------------------
using object_pool::kPool;
inline u32 pool_record(s32 index) { return object_pool::record(index); }
// The watched object's WATCHED_ID and WATCHED_PART (record_layout.h); a
// part record's head is its PART_OWNER.

// ---- offset points: vectors and matrix-element scales (guest data) -----------------------------------
constexpr u32 kPoseVector = 0x802C34FCu, kPoseScale = 0x802C1340u;
constexpr u32 kAimVector = 0x802C3508u, kAimScale = 0x802C1344u;
constexpr u32 kPathVector = 0x802C3520u;
constexpr u32 kPathScaleStartA = 0x802C1350u, kPathScaleFrameA = 0x802C1354u;
constexpr u32 kPathScaleStartB = 0x802C1358u, kPathScaleFrameB = 0x802C135Cu;

// ---- play words -------------------------------------------------------------------------------------
constexpr u32 kLargestSeen = 0x802CEBA8u;
constexpr u32 kCounter0 = 0x802F4208u, kCounter1 = 0x802F467Cu;
constexpr u32 kCounterStep = 832;

// ---- routines of this topic ---------------------------------------------------------------------------
constexpr u32 kListStart = 0x800A2010u, kListFrame = 0x800A207Cu;
constexpr u32 kLinearStart = 0x800A2158u, kLinearFrame = 0x800A21B4u;
constexpr u32 kPoseStart = 0x800A2370u, kPoseFrame = 0x800A25BCu;
constexpr u32 kNothing = 0x800A2760u, kShiftedFrame = 0x800A2768u, kTriggerWait = 0x800A27DCu;
constexpr u32 kAimStartIdle = 0x800A28FCu, kAimFrame = 0x800A2944u, kAimStartSegment = 0x800A2B74u;
constexpr u32 kAimedStep = 0x800A2BBCu;
constexpr u32 kStartAtEnd = 0x800A3004u, kStartAtEndMirror = 0x800A301Cu;
constexpr u32 kRestartTrack = 0x800A3064u, kStartAtFrame1 = 0x800A3080u;
constexpr u32 kPathStartA = 0x800A3110u, kPathFrameA = 0x800A3330u;
constexpr u32 kPathStartB = 0x800A36E8u, kPathFrameB = 0x800A393Cu;
constexpr u32 kKeepLargest = 0x800A3D30u, kLargerCounter = 0x800A3D4Cu;
constexpr u32 kWrapStart1 = 0x800A3D70u, kWrapFrame1 = 0x800A3D9Cu;
constexpr u32 kWrapStart2 = 0x800A3E20u, kWrapFrame2 = 0x800A3E4Cu;
constexpr u32 kWrapStart3 = 0x800A3ED0u, kWrapFrame3 = 0x800A3EECu;
constexpr u32 kInstallPath = 0x800A3F70u, kInstallCountClear = 0x800A4014u;
constexpr u32 kInstallCountIdle = 0x800A4044u, kInstallCountSegment = 0x800A4070u;
constexpr u32 kEmptyRoutine = 0x800A409Cu;

// ---- routines of other parts of the program ------------------------------------------------------------
using prog::kAngleMatrix;  // (x, y, z, buffer): Q14 matrix Rz Rx Ry, v0 = buffer
using prog::kReaimedStart;
using prog::kReaimedStartEnd;
using prog::kFindByKey;
using prog::kFindBody;    // a0 = id: v0 = record + 24, or -1
using prog::kFindObject;  // a0 = id: v0 = pool index, or -1
using prog::kAimSetupB;
using prog::kTrackPoseB;
using prog::kLinkAge;
using prog::kObjectStart1;
using prog::kObjectPose1;
using prog::kObjectStart2;
using prog::kObjectPose2;
using prog::kSwayDrawRamp;
using prog::kSwayDrawRise;

// ---- helpers shared by the behaviour routines -------------------------------------------------------------

// The record's player set (kSecondSetBit) as 0 or 1: the slot of its stored poses.
inline u32 slot_of(u32 rec) { return (g::rd32(rec + PR_FLAGS) & player_record::kSecondSetBit) ? 1u : 0u; }

// The even move from the start pose in the work area (+428, +440) to a
// target pose: position differences reduced to signed 24 bits, angle
// differences taken whole, both scaled by frame / (limit - 1).
void linear_pose(u32 rec, u32 target_pos, u32 target_angles, u32 angle_stride);

// The offset point of the target pose: the Q14 matrix of the target angles
// is built in `buf`, each element scaled by the float at `scale`, the vector
// at `vector` turned by it and placed at the target position (+60..+68),
// and the target angles copied to +72..+76. False while an unwind passes.
[[nodiscard]] bool offset_point(u32 rec, u32 buf, u32 scale, u32 vector, u32 site);

// The aim-target search from the watched id at +428: aim_target.h.

}  // namespace record_behaviours
