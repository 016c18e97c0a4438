// Guest data of the projected and attached models: the camera projection of
// a world point, models drawn flat at a projected screen point, the part
// handlers that pick one of two part routines, and the two handlers of
// models that ride on a carrier (a parent object or one part of a multi-part
// object), with the steps they share: the frame entry, the placement through
// the carrier and the world matrix turned back into three angles.
#pragma once
#include "guest/pose_maths/pose_maths.h"
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace projected_models {

using player_record::PR_FLAGS;

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;
using object_pool::record;
using object_pool::REC_FLAGS;
using object_pool::REC_KIND;
using object_pool::RECF_RELEASE;
using object_pool::KIND_PART;

// ---- record fields ---------------------------------------------------------------------------
// The shared layout of record_layout.h: the part handlers set up the shared
// multi-part routine's MULTIPART_SAVED_FLAGS and MULTIPART_LINK, read the
// owner's MULTIPART_WEIGHT and clear the aiming parts' PART_AIM_SETUP; the
// attached objects test OBJF_ONE_FRAME and OBJF_REMOVE of their state word
// (the upright one leaves out its draw while its DRAWF_NO_PART_DRAW is set).
constexpr s32 kFirstModel = 128;  // models below are never drawn

// ---- globals ---------------------------------------------------------------------------------
using prog::kPause;
using prog::kCameraOrigin;
using prog::kCameraMatrix;
constexpr u32 kFollowOffset = 0x802C2EB0u;  // three s32 added to a followed or placed point
constexpr s32 kProjected = -773;            // status (and view depth) of a point on the screen plane
constexpr s32 kNotProjected = 1;

// Float constants of the program's data: three consecutive words each.
constexpr u32 kProjectionK = 0x802C07F4u;   // S, K, L of the camera projection routine
constexpr u32 kLinkedProjK = 0x802C0800u;   // S, K, L of the linked-point model
constexpr u32 kLinkedGradeK = 0x802C080Cu;  // c1, c2, c3 of its depth-graded value
constexpr u32 kScreenProjK = 0x802C0880u;   // S, K, L of the screen-aligned attached model
constexpr u32 kScreenGradeK = 0x802C088Cu;  // c1, c2, c3 of its depth-graded value
// Placement scales and angle sets (multiplier, divisor, threshold at each
// address; four: y with the third row vertical, y, x, z).
constexpr u32 kScreenParentScale = 0x802C0818u;
constexpr u32 kScreenParentAngles = 0x802C081Cu;
constexpr u32 kScreenPartScale = 0x802C084Cu;
constexpr u32 kScreenPartAngles = 0x802C0850u;
constexpr u32 kUprightParentScale = 0x802C0898u;
constexpr u32 kUprightParentAngles = 0x802C089Cu;
constexpr u32 kUprightPartScale = 0x802C08CCu;
constexpr u32 kUprightPartAngles = 0x802C08D0u;
constexpr u32 kUprightRow0Length = 0x802C0900u;  // heading row taken from the first row
constexpr u32 kUprightRow2Length = 0x802C0904u;  // from the third row
// Part handler thresholds.
constexpr u32 kPartThreshold0 = 0x802C07E4u;
constexpr u32 kPartThreshold1 = 0x802C07E8u;
constexpr u32 kPartThreshold2 = 0x802C07ECu;
constexpr u32 kPartThreshold3 = 0x802C07F0u;

// Models swapped by the linked-point model on linked cabinets.
constexpr s32 kSideModel0 = 0x13D6;
constexpr s32 kSideModel1 = 0x13D5;
constexpr s32 kSwappedModel = 0x13D7;

// ---- routines of other parts of the program ---------------------------------------------------
using prog::kObjectUpdate;
using prog::kAngleMatrix;    // (x, y, z, nine halfwords): Q14 Rz.Rx.Ry
using prog::kMatrixProduct;  // (right, left, dest): dest := left x right, Q14
using prog::kArctan;
using prog::kModelPacket;        // (model, &position words, &Q14 matrix)
using prog::kModelDrawPrefixed;  // (model, x, y, z view), angles at sp+16..24, value at sp+28
using prog::kPartStep;
constexpr u32 kTrackPart = 0x80064108u;   // (part record): opens the track entry PART_NO when due
constexpr u32 kPartModel0 = 0x8004AE88u;  // (part record): multi-part model routines
constexpr u32 kPartModel1 = 0x80051B34u;
using prog::kAimedPart;
constexpr u32 kPartModel3 = 0x800531F0u;

// ---- routines of this topic -------------------------------------------------------------------
constexpr u32 kTrackLowered = 0x80064CE8u;  // handler
constexpr u32 kPartChoice0 = 0x80064D28u;   // handlers
constexpr u32 kPartChoice1 = 0x80064DC0u;
constexpr u32 kPartChoice2 = 0x80064E64u;
constexpr u32 kPartChoice3 = 0x80064F08u;
using prog::kCameraProject;
constexpr u32 kLinkedPointModel = 0x800651E4u;  // handler
constexpr u32 kScreenAttached = 0x80065674u;    // handler
constexpr u32 kUprightAttached = 0x800665F4u;   // handler

// ---- shared steps ----------------------------------------------------------------------------
// The camera projection's steps with every way, in their order: the
// differences, the view components, the depth's test, the too-near result,
// the quotients, the x bound's test and its result, the y bound's test and
// its result, the projected result (each path runs one of the results and
// declares the others).
constexpr gx::step kProjectSteps[] = {
    {.name = "diffs", .words = 21},     {.name = "view_0", .words = 21}, {.name = "view_1", .words = 21},
    {.name = "view_2", .words = 21},    {.name = "depth", .words = 3},   {.name = "near", .words = 2},
    {.name = "quotients", .words = 18}, {.name = "x_bound", .words = 5}, {.name = "out_x", .words = 4},
    {.name = "y_bound", .words = 5},    {.name = "out_y", .words = 2},   {.name = "done", .words = 8}};
constexpr int kProjectWords = 21 + 3 * 21 + 3 + 18 + 5 + 5 + 2 + 4 + 2 + 8;
// A routine's copy of the projection, from its first word `first`, holding
// `extra` of its routine's words that no step names, spread over its steps
// in proportion to their estimates.
consteval gx::layout projection_copy(u32 first, int extra) {
  return gx::lay_out({.first = first, .last = first + 4u * u32(kProjectWords + extra) - 4u}, kProjectSteps);
}
// The camera projection of the three words at `pt` into the four result words
// at `out` (x, y, view z, status) with S, K, L at k, k + 4, k + 8, as the
// routine's copy lays it out; the wrapped differences to the camera origin
// go to `diffs` when it is not 0. Returns the status; sets *d (when given)
// to the three differences.
s32 project(const gx::layout& copy, u32 pt, u32 out, u32 diffs, u32 k, s32* d = nullptr);

// The value graded by a view depth z (< -199) with c1, c2, c3 at k, k + 4,
// k + 8, clamped to 23..61; its words with every way.
s32 depth_grade(s32 z, u32 k);
constexpr int kDepthGradeWords = 20;

// Guest-address places of one attached handler's frame step.
struct attach_sites {
  u32 start;         // first instruction
  u32 update;        // jal of the object update
  u32 local_matrix;  // jal of the angle matrix
};
// The places as the entry's words lay them from the handler's first word on:
// the frame's `frame_words`, the pause, skip and key tests' 3 + 6 + 1 words
// before the update's jal pair, the flags' 6 + 4 and the release mark's 3
// after it, then the local matrix's four moves before its jal.
constexpr attach_sites attach_sites_from(u32 start, int frame_words) {
  const u32 update = start + 4u * u32(frame_words + 3 + 6 + 1);
  return {.start = start, .update = update, .local_matrix = update + 8u + 4u * u32(6 + 4 + 3 + 4)};
}
// The share of `more` words that a step of `words` holds, the steps before
// it holding `before` of all steps' `total` (rounded running sums, so that
// the shares of all the steps add up to `more`).
constexpr int running_share(int more, int before, int words, int total) {
  return gx::rounded_part(before + words, more, total) - gx::rounded_part(before, more, total);
}
// Steps 1-2 of the attached handlers: the object update and release unless
// paused, then the local matrix from the local angles. Each way declares
// the steps of the entry it leaves out (a released record its local
// matrix too); kAttachEntryWords are the entry's words with its every way.
enum entry_result { ENTRY_ON, ENTRY_RELEASED, ENTRY_UNWOUND };
entry_result attach_entry(u32 rec, const attach_sites& s);
constexpr int kAttachMatrixWords = 4 + 2;  // the local matrix's moves and jal pair
constexpr int kAttachEntryWords = 3 + 6 + (1 + 2) + 6 + 4 + 3 + kAttachMatrixWords;

// The frame an attached object takes this frame.
enum carrier_kind { CARRIER_NONE, CARRIER_PARENT, CARRIER_PART, CARRIER_LOST };
// Chooses the carrier (in *carrier the carrier record when there is one);
// each way declares the other ways' tests, kCarrierChoiceWords with every
// way.
carrier_kind choose_carrier(u32 rec, u32* carrier);
constexpr int kCarrierChoiceWords = 3 + 10 + 4 + 12 + 3;

// World pose of the rider from the carrier's matrix at `mat` and position
// at `pos`, scale constant at `scale`, the copy's first word at `at`. False
// while an unwind passes. Its words: the position's three axes of 30, the
// product's three moves and jal pair, and the 4 more the copy holds beyond
// them, one a step (each axis and the product's moves), charged beside it;
// the product's call stands where these words lay it.
[[nodiscard]] bool place(u32 rec, u32 mat, u32 pos, u32 scale, u32 at);
constexpr int kPlaceAxisWords = 30 + 1, kPlaceProductWords = 3 + 1 + 2;
constexpr int kPlaceWords = 3 * kPlaceAxisWords + kPlaceProductWords;
// The rider's world matrix turned into the angles OBJ_WORLD_ANGLES with the four
// triples from `k` on (vertical y, y, x, z), arctangents called from `at` on,
// with the charges of the handler's copy (kAttachAngleCharges, and the
// words a copy holds beyond them charged with the projections).
[[nodiscard]] bool world_angles(u32 rec, u32 k, u32 at, const pose_maths::world_angle_charges& charge);
constexpr pose_maths::world_angle_charges kAttachAngleCharges{.entry = 6,
                                                              .pole = 8,
                                                              .pole_tail = 0,
                                                              .y_args = 6,
                                                              .upright_test = 6,
                                                              .upright_second = 3,
                                                              .upright = 1,
                                                              .x_args = 14,
                                                              .z_vectors = 40,
                                                              .z_second = 14,
                                                              .z_args = 6,
                                                              .z_tail = 0,
                                                              .conv = 10,
                                                              .conv_high = 3};
// kAttachAngleCharges with `extra` words more, the words a copy holds
// beyond the steps' own: each step's estimate holds its share of them in
// proportion to its own words (the conversions, charged four times, aside).
constexpr pose_maths::world_angle_charges attach_angle_charges(int extra) {
  pose_maths::world_angle_charges c = kAttachAngleCharges;
  gx::required<int>* steps[] = {&c.entry,   &c.pole,   &c.y_args,    &c.upright_test, &c.upright_second,
                                &c.upright, &c.x_args, &c.z_vectors, &c.z_second,     &c.z_args};
  int total = 0;
  for (const auto* p : steps) total += *p;
  int before = 0;
  for (auto* p : steps) {
    const int own = *p;
    *p = own + running_share(extra, before, own, total);
    before += own;
  }
  return c;
}

// No carrier: the world pose is the local pose.
void copy_local_to_world(u32 rec);
// Detach: no carrier from now on, the local pose takes last frame's world pose.
void detach(u32 rec);

// f20, f22 and s0..s(n-1) kept in a frame (s registers from s_slot on).
void keep_saved(u32 sp, int n, u32 s_slot, u32 f20_slot, u32 f22_slot);
void restore_saved(u32 sp, int n, u32 s_slot, u32 f20_slot, u32 f22_slot);

}  // namespace projected_models
