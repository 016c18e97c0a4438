// Guest data of the linked-part handlers: the parts of multi-part model
// objects that are posed from their owner's track and their parent's pose,
// then turned toward one or two targets, or blended with a linked record of
// another object. Record fields by role, the literals, the routines called,
// and the steps that several handlers share.
#pragma once
#include "guest/gx.h"
#include "guest/required_field.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/program_addresses.h"
#include "guest/sine_table/sine_table.h"

namespace linked_part_aim {

using player_record::PR_FLAGS;
using player_record::PR_POOL_INDEX;

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;

// ---- part records (kind 2) -------------------------------------------------------------------
// The aim state: PART_AIM_SETUP (0 until the first-frame set-up ran), the
// PART_AIM_* fields and PART_AIM_MATRIX of the shared layout.
// The LINKED_* views of the layout (the kick records' and two-target parts'
// words, the blended part's taken contact bits and the owner's take-over),
// the blended part's MULTIPART_LINK (its blend source), the PART_HIT_TEST
// and PART_HIT_DATA it takes over from it with RECF_SHOT_CANDIDATE and
// RECF_SHOT_MODEL, the PARTREQ_* bits of PART_REQUESTS.

// ---- owner and object records (kind 1) ------------------------------------------------------------
// TURNING_SELECT (the target choice), the LINKED_TAKEOVER fields,
// MULTIPART_WEIGHT (the blend weight) and PARTC_MIRRORED.

// ---- guest data -----------------------------------------------------------------------------------
using prog::kRestMatrix;
using prog::kSineTable;            // Q14 sine, read through the uncached alias
constexpr s32 kNoDrawBelow = 128;  // model numbers below it draw nothing

// ---- routines of other parts of the program ------------------------------------------------------------
using prog::kTrackOpen;
using prog::kTrackEval;
using prog::kMatrixBlend;
using prog::kModelPacket;       // (model, &pos, &matrix)
using prog::kModelPacketThird;  // (model, &pos, &matrix, 15, 1550 at sp+16)
using prog::kModelPacketAlt;    // (model, &pos, &matrix)
using prog::kPlaneAngle;
using prog::kAtan;
using prog::kFloatSine;  // f12 -> f0
using prog::kCos;
using prog::kRotYXZ;         // (x, y, z, &out): Ry.Rx.Rz
using prog::kMatrixProduct;  // (P, B, D): D = B x P
using prog::kDefaultHandler;
using prog::kFreePiece;
using prog::kAttachedPiece;
constexpr s32 kDrawLitA = 15, kDrawLitB = 1550;

// ---- routines of this topic -----------------------------------------------------------------------------
constexpr u32 kAimPart = 0x8005B590u;
constexpr u32 kKickAimPart = 0x8005C6E4u;
constexpr u32 kTwoTargetPart = 0x8005D8E0u;
using prog::kBlendedPart;

// ---- small helpers ------------------------------------------------------------------------------------------
inline u32 rec(s32 index) { return object_pool::record(index); }
inline fs fzero() { return fs::of_bits(0); }
// 32-bit wrapping integer arithmetic of the guest; a product is a MULT: counted for the charge check, its 3 cycles beyond the instruction charged here.
inline s32 mul(s32 a, s32 b) {
  gx::host_multiplies(1);
  g::charge(3);
  return s32(u32(a) * u32(b));
}
inline s32 add(s32 a, s32 b) { return s32(u32(a) + u32(b)); }
inline s32 sub(s32 a, s32 b) { return s32(u32(a) - u32(b)); }
using sine_table::sine;
using sine_table::cosine;
// The square root of a sum, 0 when it is below 0.
inline fr root(fs v) { return fr(g::lt(v, fzero()) ? fzero() : fs::sqrt(v)); }
inline fr cvt16(u32 a) { return fs::cvt(g::rds16(a)); }

// Registers a routine's layout keeps in its frame: general ones with
// gx::keep_at, single-precision ones here.
inline void keep_f(u32 sp, int freg, u32 slot) { g::wr32(sp + slot, g::f(freg).bits); }
inline void restore_f(u32 sp, int freg, u32 slot) { g::f(freg, g::rdf(sp + slot)); }

// ---- shared steps ----------------------------------------------------------------------------------------------
// Call sites of the frame sequence in one routine.
struct frame_sites {
  gx::required<u32> open, eval;  // the track open and the track evaluation calls
  // The world matrix's words: for the rotation, for each element of the
  // product.
  gx::required<int> matrix_lead, matrix_element;
};
enum frame_result { FRAME_POSED, FRAME_DONE, FRAME_UNWIND };

// The part's flags: its own bits 0x4007 and every other bit of the owner's and
// the parent's. True when the merge carries the release mark.
bool merge_flags(u32 part, u32 owner, u32 parent);
// Rest pose: local offset and world position 0, the rest matrix.
void rest_pose(u32 part);
// The track open of pose mode 1 (the mirrored entry under the mirror bit);
// `scratch` takes the frame count. Words: the entry's choice, the mirrored
// entry's load (left out without the mirror bit), the argument moves
// outside the jal's delay slot. False while an unwind passes.
struct open_words {
  gx::required<int> choice, mirrored, moves;
};
[[nodiscard]] bool open_track(u32 part, u32 owner, u32 scratch, u32 site, const open_words& w);
// The track evaluated at the owner's frame into the local pose: the call at
// `site`, with `moves` words charged before its jal pair (the frame's load
// and the argument moves that the routine's evaluation step holds; the others
// lie in the words before it).
struct track_eval {
  gx::required<u32> site;
  gx::required<int> moves;
};
[[nodiscard]] bool eval_track(u32 part, u32 owner, const track_eval& e);
// The mirror of the evaluated pose, with its words.
using pose_maths::mirror_track_values;
using pose_maths::mirror_words;
// The parent frame's matrix and position: the owner's when the parent is the owner.
u32 parent_matrix(u32 part, u32 owner, u32 parent);
u32 parent_position(u32 part, u32 owner, u32 parent);
// World position from the local offset, the parent frame and the scale literal.
void world_position(u32 part, u32 pm, u32 pp, u32 scale);
// World matrix: the local angles' rotation formed in line, times P; `lead`
// words for the rotation, `per_element` for each element of the product.
void world_matrix(u32 part, u32 pm, int lead, int per_element);
// The whole frame sequence of the aiming handlers: merge, pose mode, track,
// mirror, world position and matrix.
frame_result frame_sequence(u32 part, u32 owner, u32 parent, u32 scratch, u32 scale, const frame_sites& s);
// The words the frame sequence's steps charge, all of them on no path.
constexpr int frame_sequence_words(const frame_sites& s) {
  return 10 + 3 + 26 + 11 + 4 + 7 + 12 + 6 + 90 + s.matrix_lead + 9 * s.matrix_element;
}

// The player that qualifies alone as a target under the owner's
// qualification bits and link match, or -1.
s32 select_player(u32 owner);

// A player's position or an object's owner position as a target point.
void copy3(u32 dst, u32 src);

// The aim point blended from aim_from toward aim_target after one blend step.
// Words: the step's advance, the limit's store (left out when the step stays
// below it), the three blended components.
struct blend_words {
  gx::required<int> advance, clamp, point;
};
void blend_aim_point(u32 part, u32 step, u32 limit, u32 one, const blend_words& w);

// One weight step: up by `rise` to `limit` when `up`, else down by `fall` to 0.
// Words: `both` on either way; the rise and the fall, each with its clamp's
// store (left out when the weight stays inside); the way not taken is left out.
struct weight_words {
  gx::required<int> both, rise, rise_clamp, fall, fall_clamp;
};
void step_weight(u32 part, bool up, u32 rise, u32 limit, u32 fall, const weight_words& w);

// Call sites of the model drawing.
struct draw_sites {
  gx::required<u32> alt, lit, plain;  // lit = 0: the routine has no lit builder
  gx::required<int> words;            // the drawing step's words with its every way
};
// Draws `models`' model (or its alternate) at the part's pose with the
// builder the owner's flags choose. False while an unwind passes.
[[nodiscard]] bool draw_part(u32 part, u32 owner, u32 models, const draw_sites& s);
// The sites of a drawing from `first` to `last` without the lit builder,
// where draw_part's words put them: the two tests six, the choice, the alt
// builder's moves three before its pair, the plain builder's moves three
// before its pair, which ends the drawing.
constexpr draw_sites plain_draw_sites(u32 first, u32 last) {
  const int words = gx::words(first, last), choice = words - 6 - (5 + 5);
  const u32 alt = first + 4u * u32(6 + choice + 3);
  return {.alt = alt, .lit = 0, .plain = alt + 4u * (2 + 3), .words = words};
}

// An axis-angle rotation about the integer axis v by the angle a, as nine
// halfwords; the literal n scales the unit axis and k is the whole from
// which the cosine is taken. The identity for an axis of no length. Words:
// the axis's length and its test, the identity's stores, the rotation.
struct axis_words {
  gx::required<int> length, identity, rotation;
};
void axis_matrix(s16 m[9], const s32 v[3], s32 a, u32 n, u32 k, const axis_words& w);

}  // namespace linked_part_aim
