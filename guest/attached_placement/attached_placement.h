// Guest data of the objects placed in the world after the record they hang
// on: the world transforms that keep their own rotation as the world one,
// their installers, the pose routine that composes the rotations, and the
// world angles both turn back out of a world matrix.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/object_sounds/object_sounds.h"
#include "guest/placement_steps/placement_steps.h"
#include "guest/program_addresses.h"
#include "guest/pose_maths/pose_maths.h"

namespace attached_placement {

using g::fr;
using g::fs;
using namespace object_record;  // the object record's shared layout

// ---- routines of this topic ---------------------------------------------------------------------
constexpr u32 kRollingTransform = 0x800FFC18u;  // (record): world transform, aim mode 2, then the roll
constexpr u32 kRollingInstaller = 0x80100A40u;  // (record): prepares it and runs it once
constexpr u32 kTurningTransform = 0x80100A90u;  // (record): world transform, aim mode 1
constexpr u32 kTurningInstaller = 0x801018B0u;
constexpr u32 kAimingTransform = 0x80101900u;  // (record): world transform, aim mode 2
constexpr u32 kAimingInstaller = 0x80102720u;
constexpr u32 kAttachedPose = 0x80102770u;         // (record): composed pose and the positioned sound
constexpr u32 kFlaggedAttachedPose = 0x80103428u;  // (record): sets OBJF_HANDLER_MARK, then kAttachedPose

// ---- routines of other parts of the program ------------------------------------------------------
using placement_steps::kAngleBlend;    // (record): smooths the local angles of a link-fed record
using placement_steps::kRollResponse;  // (record): the roll in answer to sideways movement
using placement_steps::kTrackTarget;   // (record, yaw, mode): turns the record toward its aim
using object_sounds::kObjectSound;     // (state block, &position words): the object's own sound

// ---- record fields beyond the shared layout -------------------------------------------------------
using object_record::OBJF_LINK_FED;      // the closing hand-over is left out for it
using object_record::OBJF_HANDLER_MARK;  // set by kFlaggedAttachedPose
using object_record::OBJF_ONE_FRAME;     // cleared on every unpaused frame

// ---- constants -------------------------------------------------------------------------------------
// An angle conversion reads a triple of singles: multiplier, divisor,
// threshold. The four triples of the world-angle step, by the angle they give: the
// second angle of a matrix whose third row lies on the y axis, the second,
// the first and the third angle.
struct angle_triples {
  u32 flat, second, first, third;
};
// Each world transform's block of 29 constants.
constexpr u32 kRollingBlock = 0x802C2004u, kTurningBlock = 0x802C2078u, kAimingBlock = 0x802C20ECu;
enum : u32 {
  BLK_PARENT_SCALE = 0x00,
  BLK_PARENT_ANGLES = 0x04,  // four triples, 12 bytes apart
  BLK_YAW = 0x34,            // the triple of the yaw handed on
  BLK_NODE_SCALE = 0x40,
  BLK_NODE_ANGLES = 0x44,  // four triples, 12 bytes apart
};
constexpr angle_triples triples_at(u32 first) { return {first, first + 12, first + 24, first + 36}; }
// The pose routine's constants: parent frame and node frame.
constexpr u32 kPoseParentScale = 0x802C2160u, kPoseNodeScale = 0x802C2194u;
constexpr angle_triples kPoseParentAngles = triples_at(0x802C2164u);
constexpr angle_triples kPoseNodeAngles = triples_at(0x802C2198u);

// A parent or node index as the placements use it: outside the pool it
// names no record and counts as none (-1).
using object_pool::pool_index;

// ---- the shared steps ---------------------------------------------------------------------------------
// An arctangent result r turned into an angle with the triple at `triple`:
// q = (r * m) / d; at or above the threshold k, trunc(q - k) | 0x80000000,
// else trunc(q). The low 16 bits are the angle.
u32 convert_angle(fs r, u32 triple);
using pose_maths::arctan;  // f0 := atan2(y, x), called at `site`
// The three world angles of `rec` from its world matrix; `at` is the guest
// address of the step's inline copy, `copy` its words laid out by the
// step's parts (world_angle_copy). False while an unwind passes.
// The parts in their order with their words: the four arctangent calls
// each two moves and their jal pair, the four conversions alike (one step
// laid at each of their places). Each part with words of its own holds its
// share of what the copy's words hold beyond them, in proportion to its
// words, and the calls stand where the parts put them.
constexpr gx::step kWorldAngleSteps[] = {
    {.name = "entry", .words = 6},       {.name = "pole", .words = 8},        {.name = "pole_call", .fixed = 4},
    {.name = "conv", .words = 9},        {.name = "pole_tail", .words = 2},   {.name = "y_args", .words = 6},
    {.name = "y_call", .fixed = 4},      {.name = "y_conv", .again = "conv"}, {.name = "upright_test", .words = 8},
    {.name = "upright", .words = 2},     {.name = "x_args", .words = 16},     {.name = "x_call", .fixed = 4},
    {.name = "x_conv", .again = "conv"}, {.name = "z_vectors", .words = 48},  {.name = "z_second", .words = 14},
    {.name = "z_args", .words = 8},      {.name = "z_call", .fixed = 4},      {.name = "z_conv", .again = "conv"}};
// A copy of `words` words (170 or more), laid out from its first word.
consteval gx::layout world_angle_copy(int words) {
  return gx::lay_out({.first = 0, .last = 4u * u32(words - 1)}, kWorldAngleSteps);
}
constexpr gx::layout kWorldAngleNames = world_angle_copy(170);
[[nodiscard]] bool world_angles(u32 rec, const angle_triples& t, u32 at, const gx::layout& copy);
// The world position words of `rec`: its local position as a row vector
// under the frame's Q14 matrix at `matrix` (elements scaled by the single at
// `scale`), moved by the frame's position words at `pos`.
void frame_position(u32 rec, u32 matrix, u32 scale, u32 pos);
// Position words, angle halfwords and matrix copied from one pose of the
// record to the other (free: local to world; let go: world to local).
void copy_pose(u32 rec, bool to_world);

}  // namespace attached_placement
