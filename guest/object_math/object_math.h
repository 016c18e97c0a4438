// Guest data and shared steps of the object FPU routines: the frames of
// pool records (object and part frames), the object and part selectors,
// projection of world points for an eye, the transform of a point into an
// object's frame, the matrix-to-angles steps with their angle conversions,
// the float rotation matrix and the calendar routine.
#pragma once
#include "guest/gx.h"
#include "guest/required_field.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace object_math {

using namespace object_record;  // the object record's shared layout

using gx::call1;
using gx::call2;
using gx::call3;
using gx::call4;
using gx::call5;

// ---- the object pool ------------------------------------------------------------------------
using object_pool::kCurrentObject;
using object_pool::kPool;
using object_pool::kRecordSize;
using object_pool::record;

// The frame of a record of kind 1 or 2 (position and orientation matrix);
// none for any other kind.
struct record_frame {
  bool has;
  u32 position, matrix;
};
inline record_frame frame_of(u32 rec) {
  const s32 kind = g::rds16(rec + REC_KIND);
  if (kind == KIND_OBJECT) return {true, rec + OBJ_WORLD_POS, rec + OBJ_WORLD_MATRIX};
  if (kind == KIND_PART) return {true, rec + PART_POS, rec + PART_MATRIX};
  return {false, 0, 0};
}

// ---- routines of other topics ------------------------------------------------------------------
using prog::kRotYXZ;         // (x, y, z, out): Q14 matrix of axis order Ry.Rx.Rz
using prog::kMatrixProduct;  // (a, b, out): out := b x a, Q14
using prog::kArctan;
using prog::kFloatSine;  // f0 := sin f12
using prog::kCos;
using prog::kCameraProject;

// ---- routines of this topic -------------------------------------------------------------------
using prog::kEyeProject;
using prog::kObjectProject;
using prog::kObjectEyeProject;
constexpr u32 kObjectPosition = 0x80033104u;  // (object, part, three words)
using prog::kOrientation;
using prog::kPointInFrame;
using prog::kFloatRotation;
constexpr u32 kJulianDay = 0x80034620u;  // (year, month, day)

// ---- single-precision constants ---------------------------------------------------------------
constexpr u32 kEyeScale = 0x802BFAF0u, kEyeFactor = 0x802BFAF4u, kEyeLimit = 0x802BFAF8u;
constexpr u32 kObjEyeScale = 0x802BFAFCu, kObjEyeFactor = 0x802BFB00u, kObjEyeLimit = 0x802BFB04u;
constexpr u32 kPartEyeScale = 0x802BFB08u, kPartEyeFactor = 0x802BFB0Cu, kPartEyeLimit = 0x802BFB10u;
constexpr u32 kSolverAngles = 0x802BFB18u;  // five conversions of three constants each
constexpr u32 kSolverScale = 0x802BFB54u;
constexpr u32 kFrameScale = 0x802BFB58u;
constexpr u32 kRotationMul = 0x802BFB60u, kRotationDiv = 0x802BFB64u, kRotationScale = 0x802BFB68u;
constexpr u32 kJulianConstants = 0x802BFB6Cu;  // eight singles

// ---- projection --------------------------------------------------------------------------------
constexpr s32 kProjected = -773;  // visibility word of a projected point
constexpr s32 kNearLimit = -199;  // view z must lie below this
constexpr s32 kScreenW = 640, kScreenH = 480, kCentreX = 320, kCentreY = 240;

// A coordinate difference in the 24-bit world.
inline s32 wrap24(u32 d) { return s32(d << 8) >> 8; }

struct eye_constants {
  u32 scale, factor, limit;
};
// View coordinates of a point for an eye: the 24-bit differences point -
// eye, the matrix of the negated eye angles built at `matrix` (a frame
// slot) by the rotation routine called from `site`, each element scaled,
// and the difference vector times the matrix, truncated. `signed_angles`
// passes each negated angle sign-extended from 16 bits, otherwise as an
// unsigned halfword. False while an unwind passes.
// The words a routine's own copy of the steps takes beyond the shared
// estimates, charged with each step: the set-up before the call, the
// scaling, each row's product and truncation.
struct view_shares {
  int setup = 0, scale = 0, row = 0;
};
[[nodiscard]] bool eye_view(u32 eye, u32 angles, u32 point, u32 matrix, u32 scale_at, bool signed_angles, u32 site,
                            s32 view[3], const view_shares& extra = {});
// The perspective step: true when view z lies below -199 and both
// projections lie within the limit (an equal value passes), with the
// truncated projections in x, y.
// `extra`: what a routine's own copy takes beyond the shared estimates,
// charged with the z test, the quotients and the stores.
struct perspective_shares {
  int test = 0, quotients = 0, stores = 0;
};
bool eye_perspective(const s32 view[3], u32 factor_at, u32 limit_at, s32* x, s32* y,
                     const perspective_shares& extra = {});

// ---- object and part selectors ---------------------------------------------------------------
// A negative object selector names the current object; a part selector of 0
// the object itself, any other value the part with that part number.
struct selection {
  bool ok;
  s32 index;
};
// Every path accounts for the words of all the steps: the current object's,
// the search from a pool record and the walk's pass, each declared left out
// where the path does not run it.
// What a routine's own copy of the selectors takes beyond the shared
// estimates, charged with each step (most of it forming each record's
// address from its index by shifts and adds): the first test, the current
// object's record and next index, the search's kind read, a part owner's
// next index and the chain's start, and the walk's kind read and next index
// on each pass.
struct selector_shares {
  gx::required<int> first, current, current_next, kind, owner_next, chain, walk_kind, walk_next;
};
selection resolve_selectors(s32 object, s32 part, const selector_shares& extra);
// The copies' shares, in proportion to each step's words: 106 words in the
// screen point's and the world position's copies, 110 in the camera's.
constexpr selector_shares kSelectorShares106{.first = 10,
                                             .current = 7,
                                             .current_next = 10,
                                             .kind = 20,
                                             .owner_next = 15,
                                             .chain = 7,
                                             .walk_kind = 25,
                                             .walk_next = 12};
constexpr selector_shares kSelectorShares110{.first = 10,
                                             .current = 8,
                                             .current_next = 10,
                                             .kind = 20,
                                             .owner_next = 15,
                                             .chain = 8,
                                             .walk_kind = 26,
                                             .walk_next = 13};
// The position that the part selector picks in the resolved record.
inline u32 selected_position(s32 index, s32 part) { return record(index) + (part == 0 ? OBJ_WORLD_POS : PART_POS); }

// ---- a point in an object's frame -------------------------------------------------------------
// result_j = trunc(d . row j of (K x O)) with d = point - origin (32-bit
// wrap), O the frame's matrix given transposed at `transposed`; the
// difference is kept at `difference` (a frame slot), the results go to out.
// The words of one row of the frame transform, and of the whole transform;
// `row_extra` is what a routine's own copy of a row takes beyond them (its
// truncation's rounding-mode save and restore), charged with each row.
constexpr int kFrameRowWords = 26;
int frame_transform_words(int row_extra = 0);
void frame_transform(u32 point, u32 origin, u32 transposed, u32 k_at, u32 difference, u32 out, int row_extra = 0);
// Writes the transpose of the nine halfwords at `m` to `t`.
void transpose(u32 m, u32 t);

// ---- matrix to angles --------------------------------------------------------------------------
// One angle conversion: f = angle x Ka / Kb; the halfword is the low 16 bits
// of trunc(f - Kc) when Kc <= f, else of trunc(f). With `difference_always`
// f - Kc is formed in every case.
struct angle_conv {
  u32 ka, kb, kc;
};
inline angle_conv conv_at(u32 first) { return {first, first + 4, first + 8}; }
u16 convert_angle(g::fs angle, const angle_conv& c, bool difference_always, int charge = 10);

// The five conversions, the jal addresses of the five arctangent calls and
// where the angles go.
struct angle_solver {
  angle_conv case1_z, case2_y, z, x, y;
  u32 site_case1, site_case2, site_z, site_x, site_y;
  bool difference_always;
  bool y_zero_first;  // the y angle is cleared before the cases
  // What the routine charges between its calls: `entry` to the case test,
  // `pole`, `upright` and `general` more on each path before its first
  // call, `x_args` before the x call, `y_args` before the y call, `conv`
  // in each angle conversion; and the pc it sets on entry (0: left as it
  // stands).
  struct charges {
    int entry = 8, pole = 6, upright = 6, general = 8, x_args = 12, y_args = 70, conv = 10;
  } charge = {};
  u32 entry_pc = 0;
};
// The words of the steps for one routine's copy: the three cases, each
// path of which leaves out the other two (an arctangent's two moves and jal
// pair 4 each; the general case's products' extra cycles are no words).
struct angle_solver_words {
  int pole, upright, general, total;
};
constexpr angle_solver_words solver_words(const angle_solver::charges& k) {
  const int pole = k.pole + 4 + k.conv, upright = k.upright + 4 + k.conv;
  const int general = k.general + 3 * (4 + k.conv) + k.x_args + k.y_args;
  return {pole, upright, general, k.entry + pole + upright + general};
}
// Angles x, y, z of the Q14 matrix at `p` (the builder's axis order: row 1 =
// (-sin z cos x, cos z cos x, sin x)) to the halfwords at x_at, y_at, z_at.
// False while an unwind passes.
[[nodiscard]] bool matrix_angles(u32 p, const angle_solver& s, u32 x_at, u32 y_at, u32 z_at);

}  // namespace object_math
