// Guest data and shared steps of the track-pose routines that the player
// records call: a key-framed track's pose re-aimed between given poses,
// placed in a parent object's frame or on a base pose, blended with a
// second pose, or kept at its last frame in the end-pose slot tables.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"
#include "guest/pose_maths/pose_maths.h"

namespace parent_track_poses {

using namespace object_record;  // the object record's shared layout

// ---- routines of other topics ------------------------------------------------------------------
using prog::kTrackEval;
using prog::kAngleMatrix;  // (angle x, y, z, &nine Q14 halfwords): Rz.Rx.Ry, sine table
using prog::kFloatRotation;
using prog::kArctan;

// ---- routines of this topic ---------------------------------------------------------------------
using prog::kReaimedStartEnd;
constexpr u32 kReaimedBoth = 0x800355CCu;  // start and end pose anchored
using prog::kReaimedStart;
using prog::kPoseOnObject;
using prog::kEasedPoseOnObject;
using prog::kPoseOnParent;
using prog::kBlendGrowing;
using prog::kBlendEased;
using prog::kLastFrameStore;

// ---- the track state -----------------------------------------------------------------------------
constexpr u32 TRACK_FRAMES = 2;  // s16: frame count; frames 0 .. count - 1

// ---- the end-pose slot tables ----------------------------------------------------------------------
constexpr u32 kEndPositions = 0x802D08C0u;  // four entries of three words
constexpr u32 kEndAngles = 0x802D08F0u;     // four entries of nine halfwords
constexpr u32 kEndPositionSize = 12;
constexpr u32 kEndAngleSize = 18;

// ---- the object pool ---------------------------------------------------------------------------------
using object_pool::kPool;
using object_pool::kRecordSize;
enum : u32 {
  ALT_POSITION = 140,
  ALT_MATRIX = 208,  // kind 2 run by the alternative handler
};
constexpr u16 RECF_FREE = 0x8000;
constexpr u32 kAltHandler = 0x800E6E7Cu;
using object_pool::record;

// ---- literals of the game's data (single precision, gp area) --------------------------------------
constexpr u32 kObjectScale = 0x802BFB8Cu;   // Q14 entry to a factor: pose in an object's frame
constexpr u32 kObjectAngles = 0x802BFB90u;  // its angle conversions (four triples)
constexpr u32 kEasedScale = 0x802BFBC0u;    // the eased variant's scale
constexpr u32 kEasedAngles = 0x802BFBC4u;   // its angle conversions
constexpr u32 kEasedOne = 0x802BFBF4u;      // c of the eighth-power ease
constexpr u32 kParentScale = 0x802BFBF8u;   // pose on a parent pose
constexpr u32 kParentAngles = 0x802BFBFCu;
constexpr u32 kGrowingScale1 = 0x802BFC2Cu;  // two-pose blend, pose 1
constexpr u32 kGrowingAngles1 = 0x802BFC30u;
constexpr u32 kGrowingScale2 = 0x802BFC60u;  // pose 2
constexpr u32 kGrowingAngles2 = 0x802BFC64u;
constexpr u32 kGrowingOne = 0x802BFC94u;        // c: pose 1 weighs c - w
constexpr u32 kEasedBlendScale1 = 0x802BFC98u;  // eased two-pose blend, pose 1
constexpr u32 kEasedBlendAngles1 = 0x802BFC9Cu;
constexpr u32 kEasedBlendScale2 = 0x802BFCCCu;  // pose 2
constexpr u32 kEasedBlendAngles2 = 0x802BFCD0u;
constexpr u32 kEaseSpanCap = 0x802BFD00u;     // cap of the ease's span
constexpr u32 kEaseLateWeight = 0x802BFD04u;  // pose 1's weight from frame 80 on
constexpr u32 kEaseMid = 0x802BFD08u;         // mid-point, factor and addend of the second half
constexpr u32 kEaseC1 = 0x802BFD0Cu;          // second half: c1 - 2t
constexpr u32 kEaseC2 = 0x802BFD10u;          // second half: c2 - square
constexpr u32 kEaseK = 0x802BFD14u;           // first half's factor
constexpr u32 kEaseOne = 0x802BFD18u;         // pose 2 weighs c - u

// ---- shared steps ------------------------------------------------------------------------------------
inline u32 half(u32 a) { return u32(s32(g::rds16(a))); }  // a halfword sign-extended into a register

// Where one routine's copy of the conversion lies: its first and last words
// and the delay slot of its first arctangent call (the others follow it at
// fixed distances, the code between the first and the last call the same in
// every copy).
struct angles_copy {
  gx::required<u32> first, first_call_slot, last;
};
inline constexpr angles_copy kObjectCopy{.first = 0x8003600Cu, .first_call_slot = 0x80036068u, .last = 0x80036398u};
inline constexpr angles_copy kEasedCopy{.first = 0x80036848u, .first_call_slot = 0x800368A4u, .last = 0x80036BD4u};
inline constexpr angles_copy kParentCopy{.first = 0x80037120u, .first_call_slot = 0x80037174u, .last = 0x800374A4u};
inline constexpr angles_copy kGrowingCopy1{.first = 0x80037890u, .first_call_slot = 0x800378F0u, .last = 0x80037C20u};
inline constexpr angles_copy kGrowingCopy2{.first = 0x80037FC0u, .first_call_slot = 0x80038014u, .last = 0x80038344u};
inline constexpr angles_copy kEasedBlendCopy1{
    .first = 0x800388C8u, .first_call_slot = 0x80038928u, .last = 0x80038C58u};
inline constexpr angles_copy kEasedBlendCopy2{
    .first = 0x80038F80u, .first_call_slot = 0x80038FD4u, .last = 0x80039304u};

// A copy's words, every path's together.
constexpr int matrix_to_angles_words(const angles_copy& c) { return gx::words(c.first, c.last); }

// What each part of a copy charges, estimated between the places the code
// names (see guest_matrix_to_angles): the set-up takes what the copy holds
// before its first call beyond the pole's arguments, the rest is the same in
// every copy.
constexpr pose_maths::world_angle_charges angle_charges(const angles_copy& c) {
  constexpr int kPole = 8;
  return {.entry = gx::words(c.first, c.first_call_slot - 8) - kPole - 2,
          .pole = kPole,
          .pole_tail = 4,
          .y_args = 10,
          .upright_test = 2,
          .upright_second = 0,
          .upright = 10,
          .x_args = 25,
          .z_vectors = 68,
          .z_second = 12,
          .z_args = 6,
          .z_tail = 7,
          .conv = 12,
          .conv_high = 0};
}
// Each copy's parts hold its words, and its last angle's conversion and tail
// the words after its last call.
constexpr bool angle_charges_fit(const angles_copy& c) {
  const pose_maths::world_angle_charges k = angle_charges(c);
  return pose_maths::world_angle_words(k).total == matrix_to_angles_words(c) &&
         k.conv + k.z_tail == gx::words(c.first_call_slot + 0x2E8u, c.last);
}
static_assert(angle_charges_fit(kObjectCopy) && angle_charges_fit(kEasedCopy) && angle_charges_fit(kParentCopy) &&
              angle_charges_fit(kGrowingCopy1) && angle_charges_fit(kGrowingCopy2) &&
              angle_charges_fit(kEasedBlendCopy1) && angle_charges_fit(kEasedBlendCopy2));

// The Q14 rotation matrix of nine halfwords at `p` back into three 16-bit
// angles x, y, z at `out`, `out` + 2, `out` + 4, with the four conversion
// triples (multiplier, divisor, unsigned threshold) of the literal block at
// `lits`, as the routine's copy `at` runs it. False while an unwind passes.
bool guest_matrix_to_angles(u32 p, u32 out, u32 lits, const angles_copy& at);

// Output word j := trunc(local . column j of (M x K) + base word j), j = 0..2,
// with K the literal at `scale`; the local words are read at each pass, the
// base word j after the output words before it are stored.
void place_position(u32 m, u32 scale, u32 local, u32 base, u32 out);
// The position and the product (below) are estimates that take 176 words
// together: what the routines that place a pose on a base pose leave them
// between their other steps and the copies of the angle conversion.
inline constexpr int kPlaceSetUpWords = 2, kPlaceAxisWords = 22;
inline constexpr int kPlacePositionWords = kPlaceSetUpWords + 3 * kPlaceAxisWords;  // its set-up and three axes

// T := (T x M) >> 14 in place, row by row, each row formed from its old
// entries before it is stored (in the order of columns 2, 0, 1).
void q14_times_in_place(u32 t, u32 m);
inline constexpr int kQ14RowWords = 36;
inline constexpr int kQ14TimesWords = 3 * kQ14RowWords;  // three rows

// The track evaluation at `frame` into `pos` and `ang`, called at `site`.
[[nodiscard]] inline bool track_eval(s32 frame, u32 track, u32 pos, u32 ang, u32 site) {
  return gx::call4(kTrackEval, site, u32(frame), track, pos, ang);
}
// A rotation builder on the three signed halfword angles at `ang`.
[[nodiscard]] inline bool rotation(u32 builder, u32 ang, u32 out, u32 site) {
  return gx::call_args(builder, site, 6, half(ang), half(ang + 2), half(ang + 4), out);
}

// Zeros into a pose's position words +8, +4, +0 and angles +4, +2, +0.
inline void zero_pose(u32 pos, u32 ang) {
  g::wr32(pos + 8, 0);
  g::wr32(pos + 4, 0);
  g::wr32(pos + 0, 0);
  g::wr16(ang + 4, 0);
  g::wr16(ang + 2, 0);
  g::wr16(ang + 0, 0);
}

}  // namespace parent_track_poses
