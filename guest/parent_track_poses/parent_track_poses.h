// Guest data and shared steps of the track-pose routines that the player
// records call: a key-framed track's pose re-aimed between given poses,
// placed in a parent object's frame or on a base pose, blended with a
// second pose, or kept at its last frame in the end-pose slot tables.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"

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

// The Q14 rotation matrix of nine halfwords at `p` back into three 16-bit
// angles x, y, z at `out`, `out` + 2, `out` + 4, with the four conversion
// triples (multiplier, divisor, unsigned threshold) of the literal block at
// `lits`. `first_call` is the address of the copy's first arctangent call;
// the others follow it at fixed distances. False while an unwind passes.
bool guest_matrix_to_angles(u32 p, u32 out, u32 lits, u32 first_call);
// The words of its code, every path's together: the pole's side, y, the
// upright test and store, x and z, each arctangent with its two moves and
// jal pair.
inline constexpr int kMatrixToAnglesWords = 196;

// Output word j := trunc(local . column j of (M x K) + base word j), j = 0..2,
// with K the literal at `scale`; the local words are read at each pass, the
// base word j after the output words before it are stored.
void place_position(u32 m, u32 scale, u32 local, u32 base, u32 out);
inline constexpr int kPlacePositionWords = 2 + 3 * 24;  // its set-up and three axes

// T := (T x M) >> 14 in place, row by row, each row formed from its old
// entries before it is stored (in the order of columns 2, 0, 1).
void q14_times_in_place(u32 t, u32 m);
inline constexpr int kQ14TimesWords = 3 * 40;  // three rows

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
