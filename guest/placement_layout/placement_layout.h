// Guest data of the fog transition, the placement table of twelve figures
// (rows and rings) with its spacing table and layout parameter block.
#pragma once
#include "core/guest.h"
#include "core/types.h"
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace placement_layout {

// ---- fog colour and depth-table transition ----------------------------------------------
using prog::kFogFrames;                        // s32: frames left in the transition
using prog::kFogTarget;                        // u16 x3: target red, green, blue (8.8)
constexpr u32 kFogTargetTable = 0x8033A216u;   // 256 u16: target depth table
using prog::kFogCurrent;                       // u16 x3: current colour (8.8)
constexpr u32 kFogCurrentTable = 0x8033A426u;  // 256 u16: current depth table
constexpr u32 kCurves = 0x80134250u;           // curves of 257 u16, 514 bytes each
constexpr u32 kCurveBytes = 514u;
using prog::kDepthFade;  // (curve, entries, colour, frames)
constexpr u32 kFogReset = 0x8009858Cu;

// ---- placement table --------------------------------------------------------------------
using prog::kPlacements;  // 25 entries of 16 bytes: x, y, z, turn angle
constexpr u32 kPlacementBytes = 16u;
constexpr u32 kSpacing = 0x8023E000u;           // 12 entries: single front, single back
constexpr u32 kLayoutMode = 0x802CEAECu;        // s16: 0 rows, 1 and 2 rings
constexpr u32 kTargetA = 0x802CEAD8u;           // single: where a glide of A stops
constexpr u32 kTargetB = 0x802CEADCu;           // single: where a glide of B stops
constexpr u32 kRateA = 0x802CEAE0u;             // single: added to A each scene run; 0.0 idle
constexpr u32 kRateB = 0x802CEAE4u;             // single: the same for B
constexpr u32 kLayoutStamp = 0x802CEAE8u;       // word: the later player time when the mode was set
constexpr u32 kLayoutA = 0x802CEFA0u;           // single: start of the second group along the path
constexpr u32 kLayoutB = 0x802CEFA4u;           // single: the second group's offset across it
constexpr u32 kSwayHopThreshold = 0x802C11B0u;  // single: threshold of the stand-alone step

using prog::kEntryCopy;
constexpr u32 kSwayHop = 0x800985FCu;  // (f12 value, &hop, &sway)
constexpr u32 kLayout = 0x800986ECu;   // (f12 phase)
using prog::kResetRows;
constexpr u32 kResetRings = 0x800994D0u;  // mode 2, phase 0
constexpr u32 kScene = 0x80099534u;       // draws the layout's scenery, glides, lays out
constexpr u32 kStripRow = 0x80099F8Cu;    // the first eight strip models in a row
using prog::kSetMode;
using prog::kViewParamTo;
constexpr u32 kGlideB = 0x8009A0BCu;
using prog::kSaveBlock;
using prog::kRestoreBlock;
// Status display wrappers: hands (mode, stamp) to the mode setter; does nothing.
using prog::kStatusSetMode;
constexpr u32 kStatusNothing = 0x800CB53Cu;

// Float routines of the maths library: argument f12, result f0.
using prog::kFloatSine;
using prog::kCos;
using prog::kAcos;

// Scene data: player times, view angle and origin, model tables.
// The two records' command counters (PR_CMD_COUNTER, in 1/256 frame).
constexpr u32 kPlayerTime0 = player_record::kRecords + player_record::PR_CMD_COUNTER;
constexpr u32 kPlayerTime1 = player_record::kRecord1 + player_record::PR_CMD_COUNTER;
using prog::kViewAngleY;                   // u16: second view rotation angle
using prog::kCameraOrigin;                 // three s32
constexpr u32 kStripModels = 0x8023E060u;  // 10 s16 model numbers
constexpr u32 kRing1Models = 0x8023E074u;  // 8 s16
constexpr u32 kRing2Models = 0x8023E084u;  // 16 s16
using prog::kDrawPassWord;                 // word: 0 at each scene run
using prog::kViewMarker;                   // u16: 2 at each scene run
using prog::kModelDraw;                    // (model, x, y, z), three angles at sp + 16..24

inline u32 placement(u32 k) { return kPlacements + kPlacementBytes * k; }
inline u32 front(u32 k) { return kSpacing + 8u * k; }
inline u32 back(u32 k) { return kSpacing + 8u * k + 4u; }

// The sway and hop step: the value's integer part gives a sway (a triangle
// wave of period 40) and a hop (seven steps of 55, then rest, period 13);
// both 0 in mode 0 below the threshold. Writes the sway word, then the hop
// word. Shared by the stand-alone routine and the layout's inline copies:
// `inline_words` 0 for the routine, else the words of the inline copy.
void sway_hop(g::fs value, u32 threshold, u32 hop_at, u32 sway_at, int inline_words);

}  // namespace placement_layout
