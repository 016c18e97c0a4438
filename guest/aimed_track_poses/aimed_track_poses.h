// Guest data of the track poses with an aim steered at a target object (the
// players' view poses), of the object hung on a player's view or the camera,
// of the model-cycling handler and of the empty handler: the aim tables, the
// player-record fields read, the routines called, and the aim steps that the
// two track poses share.
#pragma once
#include "guest/attached_poses/attached_poses.h"
#include "guest/program_addresses.h"
#include "guest/player_record.h"

namespace aimed_track_poses {

using g::fr;
using g::fs;

// ---- aim tables ----------------------------------------------------------------------------
// Pair A is steered by the track pose placed on a base, pair B by the one
// without; four slots each.
constexpr u32 kAimPivotA = 0x802D08C0u, kAimStateA = 0x802D08F0u;
constexpr u32 kAimPivotB = 0x802D0938u, kAimStateB = 0x802D0968u;
constexpr u32 kPivotSize = 12, kStateSize = 18;
enum : u32 { AIM_REST = 0, AIM_AIM = 6, AIM_RATE = 12 };  // three s16 each
inline u32 pivot_entry(u32 table, u32 slot) { return table + kPivotSize * slot; }
inline u32 state_entry(u32 table, u32 slot) { return table + kStateSize * slot; }

// ---- track states ----------------------------------------------------------------------------
enum : u32 { TRACK_COUNT = 2 };  // s16: number of frames

// ---- player records -------------------------------------------------------------------------------
using player_record::kRecords;
using player_record::PR_ANGLES;
using player_record::PR_FLAGS;
using player_record::PR_POOL_INDEX;
using player_record::PR_POS;
inline u32 player(u32 i) { return player_record::record(i); }
using player_record::kPlayerBit;
using player_record::kPlayer1Bit;
using player_record::kPlayer2Bit;

// ---- the camera ---------------------------------------------------------------------------------
using prog::kViewMatrix;
using prog::kCameraOrigin;  // 3 x s32

// ---- routines of other parts of the program -------------------------------------------------------
using prog::kTrackEval;
using prog::kFloatRotation;
using prog::kPoseOnParent;

// ---- routines of this topic ------------------------------------------------------------------------
using prog::kBasedTrackPose;
using prog::kAimSetupB;
using prog::kTrackPoseB;
using prog::kEmptyHandler;
constexpr u32 kViewCarriedPose = 0x8003D4BCu;
constexpr u32 kModelCycling = 0x8003DC10u;

// ---- shared aim steps --------------------------------------------------------------------------------
// The aim steps that the two track poses share, each written once over the
// pose's layout (`Lay`, a gx::laid), which names these steps with the
// words below and holds their shares of its range (each charged beside its
// step, each call standing where the layout puts it):
//   the target's tests (kTargetSteps): its index, its record's release mark,
//   its kind; the aim's angles ("aim", kAimAnglesWords): the sum 12, each
//   angle's arctangent (its two moves and jal pair) and its result's
//   conversion 8; the steering (kSteerSteps): the damping 30, the pull
//   outside the dead zone 24, the move 10; the easing (kEaseSteps): the test
//   of the start frame 3, the body 45.
constexpr gx::step kTargetSteps[] = {
    {.name = "index_test", .words = 4}, {.name = "record_test", .words = 8}, {.name = "kind_test", .words = 4}};
constexpr int kAimSum = 12, kArctanMoves = 2, kArctanPair = 2, kArctanConv = 8;
constexpr int kArctanCall = kArctanMoves + kArctanPair;
constexpr int kAimAnglesWords = kAimSum + 2 * (kArctanCall + kArctanConv);
constexpr gx::step kSteerSteps[] = {
    {.name = "damp", .words = 30}, {.name = "pull", .words = 24}, {.name = "move", .words = 10}};
constexpr gx::step kEaseSteps[] = {{.name = "ease_test", .words = 3}, {.name = "ease_body", .words = 45}};

// The constants of one track pose's aim.
struct aim_steps {
  u32 k_tx, k_ty;  // angle triples of the target's x and y angles
  u32 k_damping, k_dead_zone, k_radius, k_gain, k_unit;
};

// The position a live pool record of kind 1 (world_pos) or kind 2
// (part_pos) offers as a target; false for a negative index, a record
// marked for release or another kind. A false answer declares the tests it
// did not reach left out; the caller declares its aim's words.
template <class Lay>
bool target_position(s16 target, u32* pos, Lay lay) {
  lay.run("index_test");
  if (!object_pool::in_pool(target)) {
    lay.skip("record_test", "kind_test");  // the record's flags and kind tests
    return false;                          // none, as a negative index
  }
  const u32 r = object_pool::record(target);
  lay.run("record_test");
  if (g::rd16(r + attached_poses::REC_FLAGS) & object_record::RECF_RELEASE) {
    lay.skip("kind_test");  // the kind tests
    return false;
  }
  const s16 kind = g::rds16(r + attached_poses::REC_KIND);
  lay.run("kind_test");
  if (kind == 1) {
    *pos = r + attached_poses::OBJ_WORLD_POS;
    return true;
  }
  if (kind == 2) {
    *pos = r + attached_poses::PART_POS;
    return true;
  }
  return false;
}

// The target angles (x, y) of the direction v: the rotation of these angles
// turns its negative z axis along v. False while an unwind passes.
template <class Lay>
[[nodiscard]] bool aim_angles(s32 vx, s32 vy, s32 vz, const aim_steps& s, Lay lay, u16* tx, u16* ty) {
  const fs zero = fs::of_bits(0);
  const fs fx = fs::cvt(vx), fz = fs::cvt(vz);
  const fs t0 = fx * fx;
  const fs sum = t0 + fz * fz;
  const fs h = g::lt(sum, zero) ? zero : fs::sqrt(sum);
  lay.lead("aim", kAimSum);
  constexpr int kTx = kAimSum + kArctanMoves, kTy = kTx + kArctanPair + kArctanConv + kArctanMoves;
  if (!attached_poses::atan_angle(lay.site("aim", kTx), fs::cvt(vy), h, s.k_tx, tx)) return false;
  const fs t1 = -fs::cvt(vx);
  return attached_poses::atan_angle(lay.site("aim", kTy), t1, -fs::cvt(vz), s.k_ty, ty);
}

// One frame of the aim state at `e` steered toward (tx, ty).
template <class Lay>
void steer(u32 e, u16 tx, u16 ty, const aim_steps& s, Lay lay) {
  const fs zero = fs::of_bits(0);
  const fs kd = g::rdf(s.k_damping);
  g::wr16(e + AIM_RATE, u16(fs::trunc(fs::cvt(g::rds16(e + AIM_RATE)) * kd)));
  g::wr16(e + AIM_RATE + 2, u16(fs::trunc(fs::cvt(g::rds16(e + AIM_RATE + 2)) * kd)));
  const s32 ex = s16(u16(tx - g::rd16(e + AIM_AIM)));
  const s32 ey = s16(u16(ty - g::rd16(e + AIM_AIM + 2)));
  const fs fx = fs::cvt(ex), fy = fs::cvt(ey);
  const fs t0 = fx * fx;
  const fs sum = t0 + fy * fy;
  const fs r = g::lt(sum, zero) ? zero : fs::sqrt(sum);
  lay.run("damp");
  if (g::le(r, g::rdf(s.k_dead_zone))) {
    lay.skip("pull");  // the pull toward the target
  } else {
    const fs kr = g::rdf(s.k_radius), kg = g::rdf(s.k_gain);
    const fs t1 = fs::cvt(g::rds16(e + AIM_RATE));
    g::wr16(e + AIM_RATE, u16(fs::trunc(t1 + (fx - (fx * kr) / r) * kg)));
    const fs t2 = fs::cvt(g::rds16(e + AIM_RATE + 2));
    g::wr16(e + AIM_RATE + 2, u16(fs::trunc(t2 + (fy - (fy * kr) / r) * kg)));
    lay.run("pull");
  }
  g::wr16(e + AIM_AIM, u16(g::rd16(e + AIM_AIM) + g::rd16(e + AIM_RATE)));
  g::wr16(e + AIM_AIM + 2, u16(g::rd16(e + AIM_AIM + 2) + g::rd16(e + AIM_RATE + 2)));
  lay.run("move");
}

// The aim's offset from the rest angles eased into the three angles at `out`
// from frame `start` on, over the track's `count` frames.
template <class Lay>
void ease(u32 e, u32 out, s32 frame, s32 start, s32 count, const aim_steps& s, Lay lay) {
  lay.run("ease_test");
  if (!(start < frame)) {
    lay.skip("ease_body");  // the offsets and the eased angles
    return;
  }
  fs d[3];
  for (u32 i = 0; i < 3; ++i)
    d[i] = fs::cvt(s32(u32(s32(g::rds16(e + AIM_AIM + 2 * i))) - u32(s32(g::rds16(e + AIM_REST + 2 * i)))));
  const fs t0 = fs::cvt(s32(u32(frame) - u32(start)));
  const fs t = t0 / fs::cvt(s32(u32(count) - (u32(start) + 1u)));
  const fs k1 = g::rdf(s.k_unit);
  const fs u = k1 - t;
  const fs w = k1 - u * u;
  for (u32 i = 0; i < 3; ++i) {
    const fs t1 = fs::cvt(g::rds16(out + 2 * i));
    g::wr16(out + 2 * i, u16(fs::trunc(t1 + d[i] * w)));
  }
  lay.run("ease_body");
}

}  // namespace aimed_track_poses
