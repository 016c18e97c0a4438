// Guest data of the emitting parts of multi-part objects: part routines that
// pose and draw a part on its parent, then feed the particle emitter with
// angles recovered from the part's world matrix, with the owner's movement
// sound or measure and, for one of them, timed bursts beside the owner.
#pragma once
#include "guest/gx.h"
#include "guest/multipart_models/multipart_models.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"
#include "guest/pose_maths/row_one_angles.h"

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
// estimates, and the places stand where those words lay them. Each member
// lays out its range by its steps: the pose's (kPoseSteps) up to the draw,
// its own, and the epilogue's (kEpiloguePart); each step holds its share of
// the words no step names, in proportion to its own words. The pose's
// stretches that hold a share: the prologue, the related records, the flag
// merge, the reset, the track open's words before its jal, the
// evaluation's before its jal, the mirror, the parent's frame, the
// position, the sines, the compose; the epilogue's charged words. The phase
// test, the gates and the calls' pairs and moves take none.
constexpr gx::step kPoseSteps[] = {
    {.name = "prologue", .words = 11},  {.name = "related", .words = 4},   {.name = "merge", .words = 15},
    {.name = "phase_test", .fixed = 5}, {.name = "reset", .words = 16},    {.name = "open", .words = 14},
    {.name = "open_pair", .fixed = 2},  {.name = "gates", .fixed = 4 + 4}, {.name = "eval", .words = 15},
    {.name = "eval_pair", .fixed = 2},  {.name = "mirror", .words = 14},   {.name = "parent", .words = 8},
    {.name = "place", .words = 122},    {.name = "sines", .words = 28},    {.name = "compose", .words = 112}};
constexpr gx::step kEpiloguePart[] = {{.name = "epilogue", .words = 11}, {.name = "return_pair", .fixed = 2}};

// The places of the member laid out by `M`, with its matrix scale.
template <const gx::layout& M>
constexpr layout member_layout(u32 scale) {
  constexpr gx::laid<M> lay;
  layout L{};
  L.frame_size = FRAME_SIZE;
  L.ra_slot = SLOT_RA;
  L.saves[0] = {g::S0, SLOT_S0, false};
  L.saves[1] = {g::S1, SLOT_S1, false};
  L.saves[2] = {g::S2, SLOT_S2, false};
  L.saves[3] = {g::S3, SLOT_S3, false};
  L.saves[4] = {20, SLOT_F20, true};
  L.saves[5] = {22, SLOT_F22, true};
  L.nsaves = 6;
  L.scratch = SLOT_COUNT;
  L.part_reg = g::S0;
  L.root_reg = g::S1;
  L.parent_reg = g::S2;
  L.scale = scale;
  L.start = lay.at("prologue");
  L.related = lay.at("related");
  L.merge = lay.at("merge");
  L.phase = lay.at("phase_test");
  L.reset = lay.at("reset");
  L.open = lay.at("open");
  L.open_call = lay.at("open_pair");
  L.eval = lay.at("eval");
  L.eval_call = lay.at("eval_pair");
  L.mirror = lay.at("mirror");
  L.parent = lay.at("parent");
  L.place = lay.at("place");
  L.sines = lay.at("sines");
  L.compose = lay.at("compose");
  L.visible = lay.end("compose");
  L.draw = L.visible;
  L.ret = lay.at("epilogue");
  L.last = lay.end("return_pair") - 4u;
  return L;
}

// The emitter angles from the part matrix at `m` into the three halfwords at
// `out` (x, y, z), the step from its first word `entry` holding `share`
// more words at its entry. With `no_z` the z angle is 0 and takes no
// arctangent. False while an unwind passes. The step's calls stand where its
// words lay them from `entry`: the entry, the pole's way, the upright test,
// the upright's way, then the general way's z (unless `no_z`), x and y; the
// angles are stored together at the end, which is where a length test that
// ends the step goes.
constexpr pose_maths::row_one_step angles_step(u32 m, u32 block, bool no_z, u32 out, u32 entry, int share) {
  const pose_maths::row_one_step::charges c{.entry = 10 + share,
                                            .pole = 0,
                                            .upright = 0,
                                            .general = 0,
                                            .arctan = 3,
                                            .x_args = 8,
                                            .projections = 46,
                                            .w_length = 12,
                                            .y_args = 0,
                                            .tail = 4,
                                            .conv = 8,
                                            .length_exit = 0,
                                            .upright_test = 0,
                                            .conv_high = 2,
                                            .pole_tail = 0,
                                            .upright_tail = 0,
                                            .general_tail = 0};
  const int angle = c.arctan + 2 + c.conv + c.conv_high;  // a call with its moves and its conversion
  const int z = no_z ? 0 : angle;
  const u32 upright_way = entry + 4u * u32(c.entry + c.pole + z + c.pole_tail + c.upright_test);
  const u32 general_way = upright_way + 4u * u32(c.upright + angle + c.upright_tail);
  return {.matrix = m,
          .angles = out,
          .conv = conversion(block, 1),
          .pole_site = entry + 4u * u32(c.entry + c.pole + c.arctan),
          .upright_site = upright_way + 4u * u32(c.upright + c.arctan),
          .z_site = general_way + 4u * u32(c.general + c.arctan),
          .x_site = general_way + 4u * u32(c.general + z + c.x_args + c.arctan),
          .y_site = general_way +
                    4u * u32(c.general + z + c.x_args + angle + c.projections + c.w_length + c.y_args + c.arctan),
          .no_z = no_z,
          .store_at_end = true,
          .keeps_projections = true,
          .entry_pc = entry,
          .pc_after_calls = false,
          .rereads = false,
          .lengths = pose_maths::kRootsGuardedLengthsTested,
          .charge = c};
}
[[nodiscard]] bool matrix_angles(u32 m, u32 block, bool no_z, u32 out, u32 entry, int share);
// The words the emitter angles take of a member's range, without a share.
constexpr int matrix_angles_words(bool no_z) { return pose_maths::row_one_words(angles_step(0, 0, no_z, 0, 0, 0)); }

// The movement sound and the dust that follow the draw in two members
// (kDustPart, laid in their layouts): the sound routine `sound` with the
// owner's block and the part's point (the three words at part + `point`),
// its two moves and jal pair; then, unless the owner's object flags have
// EMITTING_NO_DUST (the gate), the emitter angles of the part's world
// matrix with the block `consts` into the frame's SLOT_ANGLES, and the dust
// at the point with those angles, the owner's object id and its moved
// distance when its flags have DRAWF_SOUND_ON (else 0): the strength's
// words, then the call's four moves and jal pair. The gate, the angles and
// the strength hold their shares. False while an unwind passes.
constexpr gx::step kDustPart[] = {{.name = "sound", .fixed = 2 + 2},
                                  {.name = "dust_gate", .words = 4},
                                  {.name = "angles", .words = matrix_angles_words(false)},
                                  {.name = "strength", .words = 6},
                                  {.name = "dust_call", .fixed = 4 + 2}};
struct sound_and_dust {
  u32 sound, point, consts;
};
template <class Lay>
[[nodiscard]] bool movement_dust(const sound_and_dust& d, Lay lay, const records& rec, u32 sp) {
  const u32 part = rec.part, owner = rec.root;
  g::pc(lay.at("sound"));
  if (!gx::call2(d.sound, lay.site("sound", 2), owner + REC_BLOCK, part + d.point)) return false;
  g::pc(lay.at("dust_gate"));
  lay.run("dust_gate");
  if (g::rd16(owner + OBJ_DRAW_FLAGS) & EMITTING_NO_DUST) {
    lay.skip("angles", "dust_call");  // the angles, the strength and the dust
    return true;
  }
  const u32 angles = sp + SLOT_ANGLES;
  if (!matrix_angles(part + PART_MATRIX, d.consts, false, angles, lay.at("angles"), lay.share("angles"))) return false;
  g::pc(lay.at("strength"));
  const u32 strength = (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_SOUND_ON) ? g::rd32(owner + OBJ_MOVED) : 0u;
  lay.run("strength");
  return gx::call4(kDustParticles, lay.site("dust_call", 4), part + d.point, angles, u32(s32(g::rds16(owner + REC_ID))),
                   strength);
}

}  // namespace emitting_parts
