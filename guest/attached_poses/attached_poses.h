// Guest data of the pose-and-draw handlers of pool records that another
// record carries: the record fields, the routines they call, and the steps
// the handlers share (the entry with the object update and the release
// exit, the carried position, the matrix-to-angles conversion, detaching,
// the unattached pose and the draw step).
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/program_addresses.h"

namespace attached_poses {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;

// ---- object pool -----------------------------------------------------------------------------
// Records are reached by object_pool::record. Of the flag words the handlers
// read OBJF_REMOVE, OBJF_NO_DRAW and DRAWF_ALT_BUILDER, clear OBJF_ONE_FRAME
// and mark a record that ends with RECF_RELEASE.
using object_pool::kPool;

using prog::kPause;

// ---- routines of other parts of the program -----------------------------------------------------
using prog::kObjectUpdate;
using prog::kAngleMatrix;     // Q14 rotation of three angles (z, x, y order)
using prog::kRotYXZ;          // Q14 rotation of three angles, other order
using prog::kMatrixProduct;   // D = L x R in Q14
using prog::kArctan;          // f0 = atan2(f12, f14)
using prog::kModelPacket;     // queue a model-draw packet
using prog::kModelPacketAlt;  // the same, other packet form

// ---- routines of this topic ------------------------------------------------------------------------
using prog::kAttachedPose;
using prog::kAttachedPoseUndrawn;
constexpr u32 kYTurnPose = 0x8003C398u;

// ---- shared steps ------------------------------------------------------------------------------------
// An arctangent result r turned into a 16-bit angle with the constants
// (multiplier, divisor, threshold) at k, k + 4, k + 8, with the caller's
// words for the step and for each side of the threshold.
u16 angle_of(fs r, u32 k, const pose_maths::conversion_cost& c);
FS_SEQUENCED(atan_angle);
// atan2(y, x) through the arctangent routine called at `site`, converted with
// the triple at k. False while an unwind passes.
[[nodiscard]] bool atan_angle(u32 site, fs y, fs x, u32 k, u16* out);

// First addresses of the four constant triples of a matrix-to-angles
// conversion, and the call sites of its four arctangents: y when row 2 is
// vertical, y, x, z; and how the routine takes its roots and length tests.
struct angle_steps {
  gx::required<u32> k_vertical_y, k_y, k_x, k_z;
  gx::required<u32> at_vertical_y, at_y, at_x, at_z;
  pose_maths::world_angle_lengths lengths;
};
// The nine Q14 halfwords at `m` turned back into the angles x, y, z stored
// at out, out + 2, out + 4. False while an unwind passes.
[[nodiscard]] bool matrix_angles(u32 m, u32 out, const angle_steps& s);
// The same conversion with one copy's own charges and its four conversions'
// words (the handlers whose copies differ from the one matrix_angles takes).
[[nodiscard]] bool matrix_angles_charged(u32 m, u32 out, const angle_steps& s,
                                         const pose_maths::world_angle_charges& charge,
                                         const pose_maths::world_angle_conversions& conversions);

// Axis j of a position carried by a frame: the three words at `pos` as a row
// vector times column j of the Q14 matrix at `mat`, each element scaled by
// k, plus the word at `origin`; truncated toward zero.
s32 carried(u32 pos, u32 mat, u32 j, fs k, u32 origin);

// The entry of the pose handlers (the code at `start` + 0x2C .. + 0xA4): the
// object update unless paused, the release exit, then local_matrix rebuilt.
enum entry_result { ENTRY_POSE, ENTRY_RELEASED, ENTRY_UNWOUND };
// 31 words: the pause test 3, the update's tests 6 and call 2, the flags'
// clear 6, the removal test 5, the release 4 (the halfword's read, its or,
// the jump and the store in its delay slot), the local matrix's three loads
// and call 5; each path declares what of them it leaves out.
entry_result entry_phase(u32 rec, u32 start);
constexpr int kReleaseWords = 4, kLocalMatrixWords = 3 + 2;
constexpr int kEntryWords = 3 + 6 + 2 + 6 + 5 + kReleaseWords + kLocalMatrixWords;

// The pool record's path: unattached, carried by the parent itself, or
// carried by a part record (object_pool::carrier_of), right after the entry.
object_pool::carrier_kind choose_path(u32 rec);

// The detach path: the record lets go of its carrier and keeps last
// frame's world pose as its local pose.
void detach(u32 rec);
// The unattached pose: the world pose is the local pose.
void unattached_pose(u32 rec);
// The draw step: the model queued at the world pose when it is at least 128
// and the no-draw bit is clear. False while an unwind passes.
// 18 words: the model's test 3, the no-draw test 4, the builder's test and
// the moves 5, the second builder's call and the branch over the first's 4,
// the first's call 2; each path declares what of them it leaves out.
[[nodiscard]] bool draw_step(u32 rec, u32 at, u32 alt_site, u32 site);
constexpr int kDrawWords = 3 + 4 + 5 + 4 + 2;

// ---- the handlers' words ---------------------------------------------------------------------
// The position step (94 words, 0x8003AB00-AC74 and its kin): K's load and
// the carrier's addresses before the axes 4 words, each axis 30, an estimate
// of the steps' words.
constexpr int kPositionLead = 4, kPositionAxis = 30;

// The handlers' copies of the matrix-to-angles conversion, by the addresses
// of 0x8003A9F8's (the other handlers' copies lie at the same distances):
// the first half's 0x8003AC8C-AFD4 with the stores it shares with the
// second half, the second half's 0x8003B25C-B5F4. The set-up and the pole
// test 11 words; before the pole's call 13, y's 8, x's 22 and z's 7, of
// which the arctangent step charges 2 (the pole's and x's negation sits in
// the call's delay slot, among its pair's words); the upright test 5, m4's
// test 2, the upright store 1 (the likely branch's delay slot); the z
// vectors 55 up to the first length test, 19 to the second.
constexpr pose_maths::world_angle_charges kAngleCharges{.entry = 11,
                                                        .pole = 13 - 2,
                                                        .pole_tail = 0,
                                                        .y_args = 8 - 2,
                                                        .upright_test = 5,
                                                        .upright_second = 2,
                                                        .upright = 1,
                                                        .x_args = 22 - 2,
                                                        .z_vectors = 55,
                                                        .z_second = 19,
                                                        .z_args = 7 - 2,
                                                        .z_tail = 0,
                                                        .conv = 0,  // each conversion's words below
                                                        .conv_high = 0};
// After each call, its conversion. The pole's and z's: the compare and its
// branch 9 words (0x8003ACF4-AD14, 0x8003AFAC-AFCC), the store below the
// threshold 4 (0x8003B2E8-B2F4, 0x8003B5CC-B5D8), the store at or above it
// 7 (0x8003B2F8-B310, 0x8003B5DC-B5F4), with the first half's branch to it
// 2 more (0x8003AD18-AD1C, 0x8003AFD0-AFD4). y's and x's: 19 words
// (0x8003AD48-AD90, 0x8003AE14-AE5C; the second half's y 21,
// 0x8003B33C-B38C), of which both sides 11 (13), each side 4 of its own, an
// estimate of the sides' words.
constexpr pose_maths::world_angle_conversions kParentConversions{
    .pole = {.charge = 9, .split_charge = 2 + 7, .plain_charge = 4},
    .y = {.charge = 11, .split_charge = 4, .plain_charge = 4},
    .x = {.charge = 11, .split_charge = 4, .plain_charge = 4},
    .z = {.charge = 9, .split_charge = 2 + 7, .plain_charge = 4}};
constexpr pose_maths::world_angle_conversions kPartConversions{
    .pole = {.charge = 9, .split_charge = 7, .plain_charge = 4},
    .y = {.charge = 13, .split_charge = 4, .plain_charge = 4},
    .x = {.charge = 11, .split_charge = 4, .plain_charge = 4},
    .z = {.charge = 9, .split_charge = 7, .plain_charge = 4}};
// The first half's copy (0x8003AC8C-AFD4) and the stores it runs in the
// second half's code; the second half's copy (0x8003B25C-B5F4).
constexpr int kSharedStoreWords = gx::words(0x8003B2E8u, 0x8003B310u) + gx::words(0x8003B5CCu, 0x8003B5F4u);
static_assert(pose_maths::world_angle_words_each(kAngleCharges, kParentConversions).total ==
              gx::words(0x8003AC8Cu, 0x8003AFD4u) + kSharedStoreWords);
static_assert(pose_maths::world_angle_words_each(kAngleCharges, kPartConversions).total ==
              gx::words(0x8003B25Cu, 0x8003B5F4u));

// The callee-saved registers a handler's frame keeps: s0 .. s(n-1) from
// `s_slot` on, f20 and f22 at their slots.
void keep_regs(u32 sp, u32 s_slot, int n, u32 f20_slot, u32 f22_slot);
void restore_regs(u32 sp, u32 s_slot, int n, u32 f20_slot, u32 f22_slot);

}  // namespace attached_poses
