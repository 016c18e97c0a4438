// Guest data and shared steps of the object FPU routines: the frames of
// pool records (object and part frames), the object and part selectors,
// projection of world points for an eye, the transform of a point into an
// object's frame, the matrix-to-angles steps with their angle conversions,
// the float rotation matrix and the calendar routine.
#pragma once
#include "guest/gx.h"
#include "guest/required_field.h"
#include "guest/object_pool/object_pool.h"
#include "guest/object_pool/part_search.h"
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
// The eye view's steps, laid into each routine that projects for an eye:
// the 24-bit differences and the negated angles, the rotation's call (its
// four moves and jal pair), each matrix element scaled, and each row's
// product with its truncation (the truncation's rounding-mode save and
// restore 4 of its words).
constexpr gx::step kEyeViewSteps[] = {{.name = "view_setup", .words = 24},     {.name = "view_call", .fixed = 4 + 2},
                                      {.name = "view_scale", .words = 30},     {.name = "view_row_x", .words = 12 + 4},
                                      {.name = "view_row_y", .words = 12 + 4}, {.name = "view_row_z", .words = 12 + 4}};
// The perspective's steps: the z test, the quotients with the limit's test,
// and the two truncated stores (each truncation's rounding-mode save and
// restore 4 of their words).
constexpr gx::step kPerspectiveSteps[] = {
    {.name = "near_test", .words = 3}, {.name = "quotients", .words = 16}, {.name = "stores", .words = 6 + 2 * 4}};
// View coordinates of a point for an eye: the 24-bit differences point -
// eye, the matrix of the negated eye angles built at `matrix` (a frame
// slot) by the rotation routine, called where the caller's layout `L` lays
// kEyeViewSteps, each element scaled, and the difference vector times the
// matrix, truncated. `signed_angles` passes each negated angle
// sign-extended from 16 bits, otherwise as an unsigned halfword. False
// while an unwind passes.
template <const gx::layout& L>
[[nodiscard]] bool eye_view(u32 eye, u32 angles, u32 point, u32 matrix, u32 scale_at, bool signed_angles, s32 view[3]) {
  constexpr gx::laid<L> lay;
  constexpr typename gx::laid<L>::id kRows[3] = {"view_row_x", "view_row_y", "view_row_z"};
  s32 d[3];
  for (u32 k = 0; k < 3; ++k) d[k] = wrap24(g::rd32(point + 4 * k) - g::rd32(eye + 4 * k));
  u32 a[3];
  for (u32 k = 0; k < 3; ++k) {
    const u32 negated = 0u - u32(g::rd16(angles + 2 * k));
    a[k] = signed_angles ? u32(s32(s16(negated))) : (negated & 0xFFFFu);
  }
  lay.run("view_setup");
  if (!call4(kRotYXZ, lay.site("view_call", 4), a[0], a[1], a[2], matrix)) return false;
  g::pc(lay.end("view_call"));
  const g::fs scale = g::rdf(scale_at);
  g::fs c[9];
  for (u32 i = 0; i < 9; ++i) c[i] = g::fs::cvt(g::rds16(matrix + 2 * i)) * scale;
  lay.run("view_scale");
  for (u32 j = 0; j < 3; ++j) {
    const g::fs t0 = g::fs::cvt(d[0]) * c[j];
    const g::fs t1 = t0 + g::fs::cvt(d[1]) * c[3 + j];
    const g::fs v = t1 + g::fs::cvt(d[2]) * c[6 + j];
    view[j] = g::fs::trunc(v);
    lay.run(kRows[j]);
  }
  return true;
}
// The perspective step, laid where the caller's layout lays
// kPerspectiveSteps: true when view z lies below -199 and both projections
// lie within the limit (an equal value passes), with the truncated
// projections in x, y.
template <const gx::layout& L>
bool eye_perspective(const s32 view[3], u32 factor_at, u32 limit_at, s32* x, s32* y) {
  constexpr gx::laid<L> lay;
  lay.run("near_test");
  if (view[2] >= kNearLimit) {
    lay.skip("quotients", "stores");
    return false;
  }
  const g::fs factor = g::rdf(factor_at);
  const g::fs z = g::fs::cvt(view[2]);
  const g::fs px = (g::fs::cvt(view[0]) * factor) / z;
  const g::fs py = (g::fs::cvt(view[1]) * factor) / z;
  const g::fs limit = g::rdf(limit_at);
  lay.run("quotients");
  if (g::lt(limit, px.abs()) || g::lt(limit, py.abs())) {
    lay.skip("stores");
    return false;
  }
  *x = g::fs::trunc(px);
  *y = g::fs::trunc(py);
  lay.run("stores");
  return true;
}

// ---- object and part selectors ---------------------------------------------------------------
// A negative object selector names the current object; a part selector of 0
// the object itself, any other value the part with that part number.
struct selection {
  bool ok;
  s32 index;
};
// The selectors' steps, laid into each routine that resolves them: the
// object selector's test; the current object's record with its part-0
// test, and its next index; the search from a pool record: its kind read, a
// part owner's next index, the chain's start; and the walk's pass: each
// record's kind read and the next index. Most of the words no step names in
// those routines are these steps' (each record's address formed from its
// index by shifts and adds).
constexpr gx::step kSelectorSteps[] = {{.name = "selector_test", .words = 4}, {.name = "current", .words = 3},
                                       {.name = "current_next", .words = 4},  {.name = "search_kind", .words = 8},
                                       {.name = "owner_next", .words = 6},    {.name = "chain_start", .words = 3},
                                       {.name = "walk_kind", .words = 10},    {.name = "walk_next", .words = 5}};
// The selectors resolved, each step charging its words where the caller's
// layout `L` lays kSelectorSteps. Every path accounts for the words of all
// the steps: the current object's, the search from a pool record and the
// walk's pass, each declared left out where the path does not run it.
template <const gx::layout& L>
selection resolve_selectors(s32 object, s32 part) {
  constexpr gx::laid<L> lay;
  // The search's two answers lie outside the halfword range that a part 0's
  // owner field may hold: either one selects nothing.
  constexpr s32 kNoRecord = -0x10000, kOtherKind = -0x10001;
  constexpr object_pool::part_search kSearch{.kind = lay.with("search_kind"),
                                             .object = 0,
                                             .object_next = 0,
                                             .owner = 0,
                                             .owner_tested = 0,
                                             .owner_next = lay.with("owner_next"),
                                             .wrong = 0,
                                             .chain = lay.with("chain_start"),
                                             .outside_owner = object_pool::OUTSIDE_OWNER_WALKS_FROM_NONE,
                                             .walk = {.pass_pc = 0,
                                                      .pass = 0,
                                                      .pass_loop = 0,
                                                      .in_pool = 0,
                                                      .in_pool_loop = 0,
                                                      .kind = lay.with("walk_kind"),
                                                      .not_object = 0,
                                                      .wrong = 0,
                                                      .part = 0,
                                                      .next_loop = lay.with("walk_next"),
                                                      .none = kNoRecord,
                                                      .wrong_kind = kOtherKind}};
  constexpr selection kNone{false, -1};
  s32 found;
  lay.run("selector_test");
  if (object < 0) {
    lay.skip("search_kind", "chain_start");  // the search's steps from a pool record
    const u32 c = g::rd32(kCurrentObject);
    lay.run("current");
    if (part == 0) {
      lay.skip_all({"current_next", "walk_kind", "walk_next"});  // the next index and the walk
      return {true, g::rds16(c + REC_INDEX)};
    }
    if ((g::rd16(c + REC_FLAGS) & RECF_FINDABLE) == 0) {
      lay.skip_all({"current_next", "walk_kind", "walk_next"});  // the next index and the walk
      return kNone;
    }
    const s32 i = object_pool::next_index(c);
    lay.run("current_next");
    found = object_pool::walk_part_chain(i, part, kSearch.walk);
  } else {
    lay.skip("current", "current_next");  // the current object's steps
    // An owner outside the pool opens no chain: nothing is selected.
    found = object_pool::find_part_number(object, part, kSearch);
  }
  // The parts follow their head (a kind-1 record among them is passed
  // over); the chain's end, its stop bit and a record of another kind
  // select nothing.
  if (found == kNoRecord || found == kOtherKind) return kNone;
  return {true, found};
}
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
