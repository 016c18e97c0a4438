// Guest data of the player-record pose commands: the record fields that the
// start and per-frame routines of the commands read and write, the object
// pool fields of the target lookup, the guest data they read, the routines
// of other parts of the program that they call, and the steps that several
// command families share (target lookup, counter step, flag mirror,
// placement entry fetch, offset point).
#pragma once
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"

namespace record_poses {

using g::fr;
using g::fs;

// ---- player records ------------------------------------------------------------------------------
using player_record::kRecords;
using player_record::kRecordSize;
using player_record::kLocalIndex;
using player_record::record;
using player_record::PR_ANGLES;
using player_record::PR_CMD_COUNTER;
using player_record::PR_FLAGS;
using player_record::PR_POS;
using player_record::PR_STATE;
using player_record::PR_TRACK;
using player_record::PR_TRACK_LEN;
using player_record::PR_TRACK_POS;
using player_record::PR_UPDATE;
using prog::kPause;
using prog::kSoundSet;

using player_record::PR_POSE_COPY;       // five words: copy of +0x00..+0x13
using player_record::PR_TARGET_POS;      // three s32: end pose position
using player_record::PR_TARGET_ANGLES;   // three s16: end pose angles
using player_record::PR_OFFSET_POINT;    // three s32: end point
using player_record::PR_OFFSET_ANGLES;   // three s16: copy of the end pose angles
using player_record::PR_OFFSET_STEP;     // three s32: end point change over the last call
using player_record::PR_IDLE_OBJECT;     // u32: first-track command entry
using player_record::PR_SEGMENT_OBJECT;  // u32: second-track command entry
using player_record::PR_WORK;            // the sub-block of the command in force
using player_record::PR_MODE;            // s16: mode halfword

// Bits of the state word.
using player_record::kStateEndBit;
using player_record::kStateCountDownBit;
using player_record::kStateCommandBit;
// Bits of the record's flags word.
using player_record::kAtEndBit;
using player_record::kLinkDrivenBit;
using player_record::kSecondSetBit;
using player_record::kSideBit;
// The owner test on a record: it is this cabinet's player's.
inline bool is_local(u32 rec) { return player_record::is_local(g::rd32(rec + PR_FLAGS), g::rd32(kLocalIndex)); }

// Command entry: word +0 the routine descriptor, then the parameters.
enum : u32 { CMD_WORD1 = 0x04, CMD_WORD2 = 0x08, CMD_WORD3 = 0x0C, CMD_MEMBER = 0x0A };

// ---- object pool ----------------------------------------------------------------------------------
using object_pool::kPool;
using object_record::KIND_OBJECT;
using object_record::KIND_PART;
using object_record::PART_NO;        // s16 (kind 2): the member number within its group
using object_record::PART_OWNER;     // s16 (kind 2): index of the group's base record
using object_record::RECF_FINDABLE;  // on the base record of a group: the next base ends a walk over a group
using object_record::REC_FLAGS;
using object_record::REC_KIND;
using object_record::REC_NEXT;
using object_record::WATCHED_ID;    // s16: the id a designating object designates
using object_record::WATCHED_PART;  // u8: its member number

// ---- placement table -------------------------------------------------------------------------------
using prog::kPlacements;  // 16-byte entries

// ---- routines of this topic --------------------------------------------------------------------
using prog::kSwayDrawRamp;
using prog::kSwayDrawRise;
constexpr u32 kMotionStep = 0x800A4944u;
constexpr u32 kBobApproach = 0x800A4DD8u;
constexpr u32 kBobDropSound = 0x800A5124u;
constexpr u32 kBobDrop = 0x800A5300u;
using prog::kObjectStart1;
using prog::kObjectPose1;
using prog::kObjectStart2;
using prog::kObjectPose2;
constexpr u32 kPlacedStart = 0x800A60E4u;
constexpr u32 kPlacedStartCleared = 0x800A610Cu;
constexpr u32 kCounterStart = 0x800A6138u;
constexpr u32 kCountedTrack = 0x800A6150u;
constexpr u32 kPlacedPose = 0x800A61C8u;
constexpr u32 kPlacedStartAtEnd = 0x800A62F0u;
constexpr u32 kPlacedPoseAtEnd = 0x800A6324u;
constexpr u32 kPlacedStart2 = 0x800A6458u;
constexpr u32 kPlacedPose2 = 0x800A66C8u;
constexpr u32 kEasedStart = 0x800A6A4Cu;
constexpr u32 kEasedPose = 0x800A6C14u;
constexpr u32 kBlendStart = 0x800A6CB0u;
constexpr u32 kBlendGrowingPose = 0x800A6D2Cu;
constexpr u32 kBlendEasedPose = 0x800A6EB8u;
constexpr u32 kTurnStart = 0x800A7044u;
constexpr u32 kTurnPose = 0x800A72E0u;

// ---- routines of other parts of the program ----------------------------------------------------
using prog::kFindObject;
using prog::kFindBody;  // a0 = id: v0 = record + 0x18 or -1
using prog::kLinkAge;
using prog::kAngleMatrix;  // (angle x, y, z, &nine Q14 halfwords): v0 = a3
using prog::kModelDraw;    // (model, x, y, z), stack: angles x, y, z
using prog::kSoundRequest;
using prog::kRequestMod;
using prog::kTrackEval;
using prog::kPoseOnObject;
using prog::kEasedPoseOnObject;
using prog::kPoseOnParent;
using prog::kBlendGrowing;
using prog::kBlendEased;
using prog::kLastFrameStore;
using prog::kBasedTrackPose;
using prog::kEntryCopy;
using prog::kTrackPosition;

// ---- shared steps ---------------------------------------------------------------------------------
inline u32 half(u16 v) { return u32(s32(s16(v))); }  // a halfword sign-extended to a register
inline u32 sext24(u32 w) { return u32(s32(w << 8) >> 8); }

// The object-id lookup (`site` is the call's address): *index = v0 as a
// signed 16-bit value. False while an unwind passes.
bool find_object(u16 id, u32 site, s32* index);
// The rest of the target lookup, from the found index r: the code (a pool
// index, or -1, -2, -3) of member `member` of r's group.
s32 group_member(s32 r, s32 member);
// The counter step on +0x1A4 (the link frame counter called at `site`).
bool counter_step(u32 rec, u32 site);
// kAtEndBit of PR_FLAGS becomes a copy of kStateEndBit of PR_STATE.
void flag_mirror(u32 rec);
// The placement entry `index` fetched to three words at `pos` and three
// halfwords at `angles`; the words then sign-extended from bit 23.
bool entry_fetch(s16 index, u32 pos, u32 angles, u32 site);
// The matrix call of the offset point: its site, and whether the matrix's
// address moves into a3 in the call's delay slot (its pair charges that
// move) or before the call.
struct matrix_call {
  u32 site;
  bool address_in_slot;
};
// The offset point: out = base + offset turned by the angles, each Q14
// matrix entry scaled by the single at `factor`; the matrix is built at
// `matrix` by the call `call`.
bool offset_point(u32 base, u32 angles, u32 offset, u32 factor, u32 out, u32 matrix, const matrix_call& call);
// One coordinate carried through the matrix in single precision:
// trunc(((v0 x (m[i] x S) + v1 x (m[3+i] x S)) + v2 x (m[6+i] x S)) + b).
s32 carry(const s32 m[9], int i, fs s, const s32 v[3], s32 b);
// The nine signed Q14 halfwords of a matrix in guest memory.
void read_matrix(u32 at, s32 m[9]);

}  // namespace record_poses
