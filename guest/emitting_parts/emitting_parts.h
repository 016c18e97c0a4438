// Guest data of the emitting parts of multi-part objects: part routines that
// pose and draw a part on its parent, then feed the particle emitter with
// angles recovered from the part's world matrix, with the owner's movement
// sound or measure and, for one of them, timed bursts beside the owner.
#pragma once
#include "guest/gx.h"
#include "guest/multipart_models/multipart_models.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace emitting_parts {

using object_record::OBJ_TRACK_SELECT;  // the owner's track number in TRACKSEL_NUMBER
using object_record::TRACKSEL_NUMBER;

using g::fs;
using namespace multipart_models;

// ---- routines of this topic ------------------------------------------------------------------
constexpr u32 kSpawningPart = 0x800DF68Cu;  // sound, emitter and timed bursts
constexpr u32 kMeasuredPart = 0x800E0144u;  // movement measure, emitter three times the distance
constexpr u32 kLaggingPart = 0x800E0B54u;   // drawn one run late, sound by player choice

// ---- owner record fields: the shared REC_BLOCK (the block the sound routines
// take), REC_ID, OBJ_SOUND_POS, OBJ_MOVED and OBJ_DRAW_FLAGS with its
// EMITTING_* bits; a lagging part's fields: the LAG_* views of the layout.

// ---- routines of other topics ----------------------------------------------------------------
constexpr u32 kMovementSound = 0x800B49E8u;          // (block, &point)
constexpr u32 kMovementSoundByPlayer = 0x800B47BCu;  // (block, &point)
constexpr u32 kMovementMeasure = 0x800B3AA0u;        // (block, &point): no sound
using prog::kDustParticles;
using prog::kPairedSpawn;
using prog::kArctan;

// ---- constants ---------------------------------------------------------------------------------
// The block of sixteen singles of one routine: the matrix scale, then five
// angle conversions (factor, divisor, threshold).
constexpr u32 kSpawningConsts = 0x802C19D0u;
constexpr u32 kMeasuredConsts = 0x802C1A10u;
constexpr u32 kLaggingConsts = 0x802C1A50u;
// Conversion k (1..5) of a block.
constexpr u32 conversion(u32 block, int k) { return block + 4u + 12u * u32(k - 1); }

// ---- the frame every member keeps ----------------------------------------------------------------
enum : u32 {
  FRAME_SIZE = 64,
  SLOT_ANGLES = 16,  // emit_angles: three s16
  SLOT_COUNT = 24,   // the halfword the track open fills
  SLOT_S0 = 32,
  SLOT_S1 = 36,
  SLOT_S2 = 40,
  SLOT_S3 = 44,
  SLOT_RA = 48,
  SLOT_F20 = 56,
  SLOT_F22 = 60,
};

// Steps of one member up to the draw: the related records, the flag merge,
// the reset or the track open, the gates (an open track and a model number
// of 128 or more; only with `gates`), the evaluation and the placement.
// UNWIND while an unwind passes, FINISH when the run ends there. A gate
// that ends the run leaves out the evaluation, the placement and `after`,
// the member's words after the placement up to its return.
flow pose(const layout& L, records& rec, u32 sp, bool gates, int after);

// Only the members' ranges are given: the words of their steps are
// estimates, and the places stand where those words lay them. The steps'
// own words fall short of each range; each step holds its share of the
// words no step names, in proportion to its own words (the largest
// remainders taking the odd words). The pose's stretches that hold a share:
// the prologue 11, the related records 4, the flag merge 15, the reset 16,
// the track open's words before its jal 14, the evaluation's before its jal
// 15, the mirror 14, the parent's frame 8, the position 122, the sines 28,
// the compose 112, the epilogue's charged words 11. The phase test 5, the
// gates 8 and the calls' pairs and moves charge fixed counts.
inline constexpr int kPoseStretches[] = {11, 4, 15, 16, 14, 15, 14, 8, 122, 28, 112, 11};
inline constexpr int kPoseCount = 12;
inline constexpr int kMaxOwn = 12;
struct member_shares {
  int pose[kPoseCount];
  int own[kMaxOwn];
};
// The shares of `leftover` over the pose's stretches and the member's own
// steps (`own`, n of them, each its words).
member_shares share_out(const int* own, int n, int leftover);
// The layout of the member that starts at `start` and ends at `last`, with
// its matrix scale, its pose's stretches holding `pose_share`.
layout member_layout(u32 start, u32 last, u32 scale, const int* pose_share);

// The emitter angles from the part matrix at `m` into the three halfwords at
// `out` (x, y, z), the step from its first word `entry` holding `share`
// more words at its entry. With `no_z` the z angle is 0 and takes no
// arctangent. False while an unwind passes.
[[nodiscard]] bool matrix_angles(u32 m, u32 block, bool no_z, u32 out, u32 entry, int share);
// The words the emitter angles take of a member's range, without a share.
int matrix_angles_words(bool no_z);

// The movement sound and the dust that follow the draw in two members: the
// sound routine `sound` with the owner's block and the part's point (the
// three words at part + `point`), its two moves from `at`; then, unless the
// owner's object flags have EMITTING_NO_DUST (the gate), the emitter angles
// of the part's world matrix with the block `consts` into the frame's
// SLOT_ANGLES, and the dust at the point with those angles, the owner's
// object id and its moved distance when its flags have DRAWF_SOUND_ON (else
// 0): the strength's words, then the call's four moves. The gate, the
// angles and the strength hold the shares given. False while an unwind
// passes.
struct sound_and_dust {
  u32 sound, point, consts;
  int gate_share, angles_share, strength_share;
};
[[nodiscard]] bool movement_dust(const sound_and_dust& d, const records& rec, u32 sp, u32 at);
// The words of the sound and the dust in a member's range: the sound call,
// the dust gate, the angles, the strength and the dust call, with their
// shares; and its own steps' words without shares (gate, angles, strength).
int movement_dust_words(const sound_and_dust& d);
inline constexpr int kDustGate = 4, kDustStrength = 6;

}  // namespace emitting_parts
