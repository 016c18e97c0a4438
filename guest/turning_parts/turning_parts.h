// Guest data of the turning parts: the per-frame routines of model parts that
// hang from a parent, follow their owner's key-framed track and turn toward an
// aim target (a player or an object found by id). The fields of the part and
// owner records they use, the guest data they read, the routines they call,
// and the steps the four routines share: the part's pose for this frame, the
// choice of the aim target, the aim approach, the tilted aim direction, the
// aim weight, the axis-angle rotations and the draw. Each routine describes
// itself with layouts: its frame, the registers holding the records, the
// guest pcs of its steps and calls and the addresses of its constants.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/sine_table/sine_table.h"

namespace turning_parts {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;

// ---- records -------------------------------------------------------------------------------
// The part's and its owner's fields are the shared layout and the RELAY_* and
// TURNING_* views of record_layout.h; the owner's OBJ_DRAW_FLAGS (the target
// players, aiming, the second builder, the aim's restart) and
// OBJ_PART_CONTROL (mirrored) steer the parts.
constexpr s32 kFirstModel = 128;  // model numbers below stand for no model

// ---- player records ------------------------------------------------------------------------
using player_record::PR_FLAGS;
using player_record::PR_POOL_INDEX;

// ---- guest data ----------------------------------------------------------------------------
using prog::kRestMatrix;
using prog::kSineTable;
using prog::kPause;

// ---- routines of other topics --------------------------------------------------------------
using prog::kTrackOpen;
using prog::kTrackEval;
using prog::kFindObject;  // (id): v0 = pool index or -1
using prog::kPlaneAngle;
using prog::kAtan;
using prog::kMatrixBlend;
using prog::kModelPacket;       // model packet (model, position, matrix)
using prog::kModelPacketAlt;    // the same, second packet kind
using prog::kModelPacketThird;  // the same with a3 and the word at sp+16

// ---- small arithmetic ----------------------------------------------------------------------
// The Q14 sine-table entry of an angle (its low 16 bits).
using sine_table::sine;
// A 32-bit product, wrapping: a MULT: counted for the charge check, its 3 cycles beyond the instruction charged here.
inline u32 mul(s32 a, s32 b) {
  gx::host_multiplies(1);
  g::charge(3);
  return u32(a) * u32(b);
}
// x >> 14, arithmetic.
inline s32 q14(u32 x) { return s32(x) >> 14; }
// MTLO of `first`, then MADD of a * b into HI:LO (HI keeps what it held);
// LO, the wrapping sum. With c and d a second MADD.
using gx::mad_lo;

// ---- records and frame -----------------------------------------------------------------------
using gx::saved_reg;  // a register the frame keeps

struct records {
  u32 part, owner, parent;
};

// The part's pose for this frame: prologue, records, flag merge, drive state,
// track, mirror, world position and world matrix.
struct pose_layout {
  u32 frame_size, ra_slot;
  saved_reg saves[8];
  int nsaves;
  u32 count_slot;  // halfword that receives the track's frame count
  int part_reg, owner_reg, parent_reg;
  u32 scale;  // single: scale of the base matrix in the world position
  // Guest pcs where the steps begin; `end` is the first one after the pose.
  u32 start, related, merge, drive, park, open, restart, eval, mirror, base, position, matrix, end;
  u32 open_call, eval_call;
  u32 epilogue, last;
  bool clears_selector;  // a restart also clears the owner's aim selector but bit 15
  // The restart's store sits in a branch-likely's delay slot: without the
  // restart bit the slot is annulled and the test takes one word less.
  bool restart_likely;
};

enum flow { UNWIND, GO_ON, FINISH };

gx::frame enter(const pose_layout& L);
void leave(const pose_layout& L, const gx::frame& fr);
// Records, flag merge (FINISH when released), drive state (FINISH when
// parked), track open and evaluation, mirror, world position and matrix.
flow pose(const pose_layout& L, records& rec, u32 sp);

// ---- aim target --------------------------------------------------------------------------------
// The first-frame initialisation of the aim state.
struct init_layout {
  u32 pc, next;
  u32 progress;        // single copied into PART_AIM_BLEND
  bool clears_aiming;  // writes PART_AIM_HELD = 0
  u32 row;             // world matrix row copied into the aim direction
  bool negate;         // the row is negated first
};
void init_aim(const init_layout& I, u32 part);

// The player the owner's control bits and key choose
// (target_choice::admitted_player): 0, 1, or -1 when none or both qualify.
// `pc` is where the choice begins; a2 is left at the owner's block.
s32 choose_player(u32 owner, u32 pc);
// The object record the lookup finds for `id` (the call at `site`): its pool
// index, negative when none; false while an unwind passes. `id_in_slot`: the
// id's move sits in the call's delay slot, else in the word before the call.
bool find_object(u32 id, u32 site, bool id_in_slot, s32& idx);
// Copies the three position words at `from` into the part's target position.
void take_target(u32 part, u32 from);

// The aim target of the family's first phase: the first-frame
// initialisation, the aim switch, the player or object target and the
// hand-over. `by_selector`: the owner's aim selector TURNING_SELECT decides whether
// the part aims and at what (else its control bit DRAWF_AIMING and its OBJ_TARGET_ID).
struct target_layout {
  init_layout init;
  u32 aim_switch, kind, player, object, object_call, handover;
  bool by_selector;
};
struct target {
  s32 code;        // this frame's code; < 0: none (PART_TARGET_KEY already written)
  bool found;      // a target was found: the seam with code >= 0
  int region_run;  // without one: the words of the new target's step its way out ran
};
// `seam`: where the second phase begins.
bool family_target(const target_layout& T, const records& rec, u32 seam, target& out);

FS_SEQUENCED(length);
// ---- aim rotations -------------------------------------------------------------------------------
// Guarded length of three singles: +0.0 when the squared sum is below zero.
fr length(fs a, fs b, fs c);
// The same of three words, each converted first.
fr length_of_words(u32 at);
// Angle word of a single against a threshold.
u32 angle_word(fs v, fs t);
FS_SEQUENCED(axis_rotation);
// The Q14 rotation by the 16-bit angle (its low 16 bits) about the axis of
// three words at `axis` of length `len`, each scaled by norm / len; truncated
// into nine halfwords at `dest`. `unit` - cos weighs the axis products;
// `t_first`: that factor is formed before the first element's product.
void axis_rotation(u32 axis, fs len, fs norm, u32 angle, fs unit, u32 dest, bool t_first);
void store_identity(u32 dest);

// ---- second phase of the family ------------------------------------------------------------------
enum tilt_rule {
  TILT_OWN,     // (part TURNING_TILT >> 2) + 0x800
  TILT_PARENT,  // 0 - parent TURNING_TILT
  TILT_CHOICE,  // three fixed angles for 1, 2, 3, else 0x1000 + (TURNING_TILT >> 3)
};
enum weight_rule {
  WEIGHT_OWN_FLAG,     // writes PART_AIM_HELD
  WEIGHT_PARENT_FLAG,  // rises only while the parent's PART_AIM_HELD is non-zero; its own untouched
};

struct aim_layout {
  u32 consts;  // the twelve singles, 4 bytes apart
  tilt_rule tilt;
  weight_rule weight;
  u32 seam, change, progress, point, setup, vector, inverse, tilt_step, facing, rise, reorient, choice, draw;
  u32 turn_call, alt_call, third_call, draw_call;
};

// A new target: the approach starts at the target position with the
// progress at the single `progress` while the weight is 0.0, else at the aim
// point with progress 0.
void restart_approach(u32 part, u32 progress);
// The aim progress advances by the single at `consts` up to the one after it,
// and the aim point moves between the start point and the target position
// (the third single less the progress weighs the start point).
void approach(u32 part, u32 consts, u32 pc_progress, u32 pc_point, u32 pc_end);

// Steps 1 to 11 of the aim update: target change (`code` >= 0) or none
// (code < 0: PART_TARGET_KEY already written), aim progress and point, aim vector and
// tilt, facing test, aim weight and re-orientation.
// `region_run`: without a target, the words of steps 1 and 2 the first
// phase's way out ran; `load_in_region`: the old code's load lies there.
bool aim_update(const aim_layout& A, const records& rec, u32 sp, s32 code, bool found, int region_run,
                bool load_in_region);
// Steps 12 and 13: the model choice and the draw; false while an unwind passes.
bool draw_part(const aim_layout& A, const records& rec, u32 sp);
// The family's second phase in a row: the aim target, the aim update and
// the draw. False while an unwind passes.
bool aim_and_draw(const target_layout& T, const aim_layout& A, const records& rec, u32 sp);
// A whole member routine (a0 = the part record): the frame and the pose,
// then, unless the pose ends the run, the second phase and `after` (the
// steps a member makes after the draw; null for none), and the epilogue.
void run_member(const pose_layout& P, const target_layout& T, const aim_layout& A, bool (*after)(const records&));

}  // namespace turning_parts
