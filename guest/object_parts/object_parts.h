// Guest data of the part routines of multi-part objects: each part record
// hangs from its object's root record (and a parent part), takes over the
// root's flags, is posed on the root's or the parent's frame and draws its
// model. The part and root fields, literals and routines they share.
#pragma once
#include "guest/arrival_block.h"
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/program_addresses.h"
#include "guest/sine_table/sine_table.h"

namespace object_parts {

using namespace object_record;  // the object record's shared layout

using g::fs;
using object_pool::kPool;
using object_pool::kRecordSize;
using object_pool::REC_FLAGS;
using object_pool::REC_HANDLER;
using object_pool::REC_INDEX;
using object_pool::REC_KIND;
inline u32 pool_record(s32 index) { return object_pool::record(index); }

// Part records use the shared layout (record_layout.h): the request bits
// PARTREQ_ROUTINE (the hook) and PARTREQ_SPAWN (the detach), the root's flags
// taken over by the pool's flag merge, RECF_RELEASE among them.
constexpr s32 kFirstDrawnModel = 128;

// The zone report on the root record: the reporting part's number as the
// root's OBJ_ACTION_SETUP event number and ZONE_REPORTED in its
// OBJ_STATE_FLAGS, both of the object record's layout.

// The record a part hands over to: a kind-5 sequence record (SEQ_*).
using prog::kHandOverTable;

// Literals of the zone-reporting part.
constexpr u32 kZonePartScale = 0x802C1714u;    // Q14 entry to a factor
constexpr u32 kZonePartHeight = 0x802C1718u;   // z to the marker height
constexpr u32 kZonePartHeadMul = 0x802C171Cu;  // arctangent to angle: multiply, divide
constexpr u32 kZonePartHeadDiv = 0x802C1720u;
constexpr u32 kZonePartHeadWrap = 0x802C1724u;  // unsigned-conversion threshold
constexpr u32 kMarkerModel = 0x17E3;
constexpr s32 kMarkerTilt = -2641;
constexpr u32 kHandOverSound = 0x86;
using prog::kEncodeObjectHit;
constexpr u32 kLinkFlags = 0x00020004u;  // priority 2, four frames, no acknowledgement

// Fields of a swinging part: the SWINGING_PART_* views of the layout.
constexpr u32 kSwingScale = 0x802C1768u;  // single: Q14 entry to a factor

// Fields of a detaching part.
constexpr s16 kFinished = -200;            // DETACH_FINISHED once the hook ran or the part came off
constexpr u32 kDetachScale = 0x802C1734u;  // single: Q14 entry to a factor
// Angle conversions of the detach (multiplier, divisor, threshold each).
constexpr u32 kDetachTurnZ0 = 0x802C1738u, kDetachTurnY = 0x802C1744u, kDetachTurnZ = 0x802C1750u,
              kDetachTurnX = 0x802C175Cu;
// The falling piece a part becomes: a kind-4 piece (PIECE_*).
using prog::kFallingPiece;
constexpr u32 kPieceModel = 0x097E;

// An aiming part keeps its aim state in the PART_AIM_* fields (the world
// orientation before the aim in PART_AIM_MATRIX) and its target in
// PART_TARGET_KEY: kNoTarget while the root's aiming is off, -1 while the
// chosen target is not available, else 0/1 a player or id + 2 an object.
constexpr s32 kNoTarget = -255;
constexpr s32 kAimLift = 5120;
// Literals of the aiming part.
enum : u32 {
  AIM_SCALE = 0x802C17F4u,
  AIM_T_SETUP = 0x802C17F8u,
  AIM_T_SNAP = 0x802C17FCu,
  AIM_T_STEP = 0x802C1800u,
  AIM_T_MAX = 0x802C1804u,
  AIM_UNIT = 0x802C1808u,
  AIM_LENGTH = 0x802C180Cu,
  AIM_W_UP = 0x802C1810u,
  AIM_W_MAX = 0x802C1814u,
  AIM_W_DOWN = 0x802C1818u,
};
using prog::kTurnToward;
using prog::kFindObject;

// Routines of this topic.
constexpr u32 kAimingPart = 0x800D9E0Cu;
constexpr u32 kDetachingPart = 0x800D67CCu;
constexpr u32 kSwingingPart = 0x800D79B8u;
constexpr u32 kZonePart = 0x800D5CB8u;
constexpr u32 kRootFramePart = 0x800D729Cu;
constexpr u32 kTrackSoundPart = 0x800D7928u;

// Routines of other topics.
using prog::kModelPacket;
using prog::kPause;
using prog::kModelDraw;
using prog::kRotationSelect;
using prog::kArctan;
using prog::kSoundCodePick;
using prog::kSoundRequest;
using prog::kSoundSet;
using prog::kLinkQueue;
using prog::kTrackOpen;
using prog::kTrackEval;
using object_pool::kAlloc;
using prog::kBlendedDraw;
using prog::kZoneTest;
using arrival_block::ARRIVAL_POS;     // the zone test's block: the point
using arrival_block::ARRIVAL_PLAYER;  // and the player asked about
using prog::kModelPacketAlt;
using prog::kModelPacketThird;
using prog::kPartPoseChosen;
constexpr u32 kMovementSound = 0x800B44C8u;  // (sound block, &position): movement sound

using sine_table::cosine;
using sine_table::sine;

// The part's world orientation: the rotation of the local angles
// (U, V, W) at +0x6E composed with the base matrix m, each column's
// coefficients formed in Q14 from the sine table (the two sums of products
// in the routine's form); written at `out`.
void compose_orientation(u32 part, u32 m, u32 out, pose_maths::rotation_form form);
// The part's world position: the local offset at +0x74 turned by the base
// matrix m (each entry scaled by the single at `scale`) plus the base
// position p, truncated; written at +0x80.
void compose_position(u32 part, u32 m, u32 p, u32 scale);
// Pose mode 0 of the root: the part's offset and position words 0, the
// identity orientation; `words` charged.
void rest_pose(u32 part, int words);
// Pose mode 1: the part's track entry (the mirrored one while the root is
// mirrored) opened from the root's bank into the part's track state, the
// frame count at `scratch`, the call at `site`; `choice` charged for the
// entry's choice. False while an unwind passes.
[[nodiscard]] bool open_track(u32 part, u32 root, u32 scratch, u32 site, int choice);
// The track's values negated where the root is mirrored, with their words.
using pose_maths::mirror_track_values;
using pose_maths::mirror_words;

// The part's world pose in its parent's frame (the root's world pose when
// the parent is the root): the position with the single at `scale` from
// `position_pc`, the orientation into `out` from `orient_pc`; `charge` for
// the choice of the frame, of which `other_way` words are the other frame's
// way (left out by each way, where the routine says so).
struct frame_place {
  gx::required<u32> position_pc, orient_pc, scale, out;
  // `charge`: the base frame's words before the position (`other_way` of
  // them the other frame's, left out); `position_rest`: the position's
  // words beyond the shared offset's, charged after its address.
  gx::required<int> charge, position_rest;
  gx::required<pose_maths::rotation_form> rotation;
  gx::required<int> other_way;
};
void place_in_parent(const frame_place& f, u32 part, u32 root, u32 parent);
// The part's pose from its track at the root's frame: the track evaluated
// (the call at `eval_site`), the mirror of a mirrored root (at
// `eval_site + 8`), then the pose in the parent's frame; `eval_moves` the
// evaluation's argument moves before its jal. False while an unwind passes.
[[nodiscard]] bool pose_from_track(u32 eval_site, const frame_place& f, const mirror_words& mirror, u32 part, u32 root,
                                   u32 parent, int eval_moves);

// The part's model (+0x64, from 128 on) at its world position and
// orientation, through the builder the root's draw bits choose; the three
// calls at `site`, the builder's fifth argument at sp + 16. False while an
// unwind passes.
bool draw_part(u32 part, u32 root, u32 sp, u32 site);
// Its words, an estimate: the model's test 3, each flag's test 4, the
// second builder's call 5, the third's 7 with its stack word, the plain 5.
constexpr int kDrawPartWords = 3 + 4 + 5 + 4 + 7 + 5;

}  // namespace object_parts
