// Guest data and shared steps of the scene routines: the tile grids walked
// around a probe point ahead of the viewer, the hit-id and drawn-model lists
// that the gun's hit test later scans, the fixed draw placement, and the step
// kinds (sway set, marker run, fixed models, phase model) the fixed scenes
// are built from.
#pragma once
#include <initializer_list>

#include "core/guest.h"
#include "core/types.h"
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/sine_table/sine_table.h"

namespace scenes {

using namespace prog;

// ---- view and clocks --------------------------------------------------------------------
// The scene draw record is this cabinet's player record.
using player_record::PR_BLOCK_40;    // the record's tile grid
using player_record::PR_BLOCK_60;    // the segment column's height
using player_record::PR_NEXT_TRACK;  // the scene code while kStateSegmentBit is set
using player_record::PR_STATE;
using player_record::kStateSegmentBit;     // the code is the second track's
using player_record::kStatePathBit;        // the sub-code is the path frame (PR_WORK_HALF)
using player_record::PR_TRACK_ID;          // the scene code otherwise
using player_record::PR_WORK_HALF;         // the sub-code
using prog::kViewAngles;                   // s16: first view angle
using prog::kViewAngleY;                   // s16: second view angle, the heading
constexpr u32 kViewX = kCameraOrigin;      // s32 view origin X
constexpr u32 kViewY = kCameraOrigin + 4;  // s32
constexpr u32 kViewZ = kCameraOrigin + 8;  // s32
constexpr u32 kFrameClock = 0x802CEF88u;   // s32: frame counter latched by the record draw pass
using prog::kMoverPosition;                // s32: height of the segment column scene
using prog::kDrawPassWord;                 // s32: non-zero = draw the viewer-centred model

// ---- lists built during a draw pass -------------------------------------------------------
constexpr u32 kHitIds = 0x803399E0u;          // s16 model numbers, ended by a negative one
constexpr u32 kHitIdPtr = 0x802CEF94u;        // word: next free halfword of the hit-id list
constexpr u32 kHitIdLast = 0x80339B0Eu;       // the last halfword, kept for the end mark
constexpr u32 kDrawnModels = 0x80338D60u;     // 32-byte records: matrix, +18 model, +20 X Y Z
constexpr u32 kDrawnModelEnd = 0x80338D72u;   // model field of the first record
constexpr u32 kDrawnModelLast = 0x803399C0u;  // the last record, kept for the end record
constexpr u32 kDrawnRecord = 32;

// ---- fixed placement and tables -----------------------------------------------------------
constexpr u32 kFixedPos = 0x8023188Cu;      // three s32
constexpr u32 kFixedMatrix = 0x80231878u;   // nine Q14 halfwords
constexpr u32 kFixedMatrix2 = 0x80231898u;  // the turned copy's matrix
constexpr u32 kSectorTable = 0x80231690u;   // 16 x {list address, flags}

// ---- routines -----------------------------------------------------------------------------
constexpr u32 kTileGrid = 0x80092120u;     // (grid, visit limit)
constexpr u32 kMarker = 0x80093164u;       // (marker record)
constexpr u32 kPacketDraw = kModelPacket;  // (model, &position, &matrix)
constexpr u32 kValueDraw = 0x80004300u;    // (model, x, y, z), +16 &matrix
constexpr u32 kAngleDraw = kModelDraw;     // (model, x, y, z), +16/+20/+24 angles
constexpr u32 kScaledDraw = 0x800062E4u;   // as kAngleDraw, +28 Q14 scale
using prog::kSelectedRotation;
constexpr u32 kSelect = kRotationSelect;  // (entry): matrix-routine selector
using prog::kSqrt;
constexpr u32 kEffectHeight = 0x80098244u;  // (value): effect height word
using prog::kParticlePass;
constexpr u32 kPlacementGroupDraw = 0x8009621Cu;  // placement model group draw

// Appends a model number to the hit-id list. The list has room for 151
// numbers and its end mark; numbers past that room are dropped so that the
// effect particle table after it is never overwritten.
inline void append_hit_id(u32 model) {
  const u32 p = g::rd32(kHitIdPtr);
  g::charge(4);
  if (p < kHitIds || p >= kHitIdLast) return;
  g::wr16(p, u16(model));
  g::wr32(kHitIdPtr, p + 2);
}

// ---- tile grid walk ----------------------------------------------------------------------
// The probe cell of a grid and the cell offset list of the view heading's
// sector; `at` is the address of the routine's first divide.
struct grid_walk {
  u32 grid;
  u32 list;
  u32 flags;
  s32 col0, row0;
};
grid_walk grid_probe(u32 grid, u32 at);
// The cell index of list entry e; false when the cell lies outside the grid.
bool grid_cell(const grid_walk& w, u16 e, u32* index);

// ---- fixed scene steps (false while an unwind passes) ------------------------------------
// Each step's words are an estimate (the descriptions give no addresses
// inside these routines); a step runs from `at`, its first word, lays its
// calls out after the words before them and leaves `at` past its last word,
// so that a routine's steps follow one another as their words lay them.
// Sway set: n records of 16 bytes from `table`, model `model`, the rocking
// divided by d0 for the first record and d for the others, drawn with
// kAngleDraw (scale 0) or kScaledDraw at `scale`; one pass's words.
bool sway_set(u32 table, int n, u32 model, s32 d0, s32 d, u32 scale, u32& at);
// Marker run: selector 4, n markers from `table`, then selector 2 if `close`.
bool marker_run(u32 table, int n, bool close, u32& at);
// Models drawn at the fixed position with the fixed matrix.
bool fixed_models(std::initializer_list<u32> models, u32& at);
// Phase model: model = base + (F / div) mod period.
u32 phase_model(u32 base, s32 div, s32 period, u32& at);
// Drawn by matrix: Ry turn by `yaw` into the matrix at `m`, rows 0 and 2
// scaled by num/den (den 0 = as built), then kValueDraw at (x, 0, z).
bool phase_by_matrix(u32 model, u32 yaw, s32 num, s32 den, s32 x, s32 z, u32 m, u32& at);
// Drawn by angles: kAngleDraw at (x, 0, z) with angles (0, yaw, 0).
bool phase_by_angles(u32 model, u32 yaw, s32 x, s32 z, u32& at);
// Effect pass: the effect height word, then the particle draw pass.
bool effect_pass(u32 height, u32& at);

// Calls with angle arguments on the stack of the current frame.
bool angle_draw(u32 site, u32 model, u32 x, u32 y, u32 z, u32 ax, u32 ay, u32 az);
bool scaled_draw(u32 site, u32 model, u32 x, u32 y, u32 z, u32 ax, u32 ay, u32 az, u32 scale);

inline u32 sx16(u32 v) { return u32(s32(s16(u16(v)))); }

// ---- placed-model lists of the coded scenery (20-byte entries: model, x, y, z, turn; model -1 ends) ----
constexpr u32 kListDefault = 0x802318ACu;    // codes without a list of their own
constexpr u32 kList186 = 0x802318C0u;        // code 186
constexpr u32 kList185 = 0x80231960u;        // code 185
constexpr u32 kList430 = 0x80231A00u;        // code 430
constexpr u32 kList429 = 0x80231AA0u;        // code 429
constexpr u32 kList200 = 0x80231B40u;        // code 200
constexpr u32 kList201 = 0x80231BF4u;        // code 201
constexpr u32 kList444 = 0x80231C94u;        // code 444
constexpr u32 kList445 = 0x80231D34u;        // code 445
constexpr u32 kList431Sub0 = 0x80231DE8u;    // codes 431-443 from this sub-code
constexpr u32 kList431Sub210 = 0x80231E74u;  // codes 431-443 from this sub-code
constexpr u32 kList431Sub266 = 0x80231F14u;  // codes 431-443 from this sub-code
constexpr u32 kList431Sub280 = 0x80231FB4u;  // codes 431-443 from this sub-code
constexpr u32 kList431Sub413 = 0x80232054u;  // codes 431-443 from this sub-code
constexpr u32 kList431Sub476 = 0x80232108u;  // codes 431-443 from this sub-code
constexpr u32 kList431Sub545 = 0x80232194u;  // codes 431-443 from this sub-code
constexpr u32 kList431Sub645 = 0x80232248u;  // codes 431-443 from this sub-code
constexpr u32 kList187Sub0 = 0x80232324u;    // codes 187-199 from this sub-code
constexpr u32 kList187Sub41 = 0x80232360u;   // codes 187-199 from this sub-code
constexpr u32 kList187Sub255 = 0x802323B0u;  // codes 187-199 from this sub-code
constexpr u32 kList187Sub409 = 0x80232400u;  // codes 187-199 from this sub-code
constexpr u32 kList187Sub661 = 0x80232450u;  // codes 187-199 from this sub-code
constexpr u32 kList187Sub718 = 0x802324B4u;  // codes 187-199 from this sub-code
constexpr u32 kList187Sub120 = 0x80232518u;  // codes 187-199 from this sub-code; also from 335 and 526
constexpr u32 kList203 = 0x80232540u;        // code 203
constexpr u32 kList447 = 0x80232608u;        // code 447
constexpr u32 kList202 = 0x802326F8u;        // code 202
constexpr u32 kList446 = 0x80232770u;        // code 446
constexpr u32 kList213 = 0x802327E8u;        // code 213
constexpr u32 kList457 = 0x802328ECu;        // code 457
constexpr u32 kList214 = 0x802329B4u;        // code 214
constexpr u32 kList458 = 0x80232A54u;        // code 458
constexpr u32 kList204 = 0x80232AF4u;        // codes 204-208 and 448-451
constexpr u32 kList452 = 0x80232B44u;        // code 452

}  // namespace scenes
