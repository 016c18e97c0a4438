// Guest data of the statistics screen shown after a run: its state block,
// the tile-table entries and models it draws, and the text-layer block
// routines it draws with.
#pragma once
#include "core/guest.h"
#include "core/types.h"
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace statistics_screen {

// ---- state block ------------------------------------------------------------------------
constexpr u32 kIndex = 0x802CEAF0u;      // s16: screen index 0-9, -1 closed
constexpr u32 kSelector = 0x802CEAF2u;   // s16: 0 side 0, 1 side 1, 2+ both sides
constexpr u32 kPhase = 0x802CEAF4u;      // s16: 0 open, 1 flash started, 2 final
constexpr u32 kFlags = 0x802CEAF8u;      // word: bit 0/1 comparison marks, bit 2 label armed
constexpr u32 kAnimation = 0x802CEAFCu;  // word: animation counter, 0 stopped
constexpr u32 kCountdown = 0x802CEB00u;  // s32: >0 frames to the label, <0 frames to closing
constexpr u32 kFlash = 0x802CEB04u;      // s32: flash counter, 0 none

// ---- other subsystems' words and routines --------------------------------------------------
constexpr u32 kScreenMode = 0x802CED28u;   // the text layer's screen mode; 3 for this screen
constexpr u32 kPause = prog::kPause;
constexpr u32 kClearPage = prog::kClearPage;
constexpr u32 kSetTextMode = prog::kSetTextMode;
constexpr u32 kTileBlock = prog::kTileBlock;     // (column, row, entry, width), fifth: height
constexpr u32 kTileBlockMirrored = 0x8000278Cu;  // the same, each row mirrored
constexpr u32 kTileFill = 0x800028FCu;           // one entry over the block
constexpr u32 kFadeLimited = 0x8009186Cu;        // (colour, frames, strength limit): towards the colour
constexpr u32 kModelDrawParam = prog::kModelDrawPrefixed;  // (model, x, y, z), angles +16..24, +28 parameter

// ---- the screen's routines ------------------------------------------------------------------
constexpr u32 kBackdrop = 0x8009A4FCu;
constexpr u32 kOpen = 0x8009A5FCu;           // (index, selector)
constexpr u32 kStartFlash = 0x8009A6B0u;
constexpr u32 kFinalPhase = 0x8009A714u;
constexpr u32 kHeading = 0x8009A724u;
constexpr u32 kLabels = 0x8009A968u;
constexpr u32 kArmLabel = 0x8009AA7Cu;
constexpr u32 kLargeNumber = 0x8009A1B0u;    // (column, row, value)
constexpr u32 kMediumNumber = 0x8009A2FCu;   // (column, row, value)
constexpr u32 kMarkRow = 0x8009A438u;        // (column, row, nine-bit mask)

// ---- tile-table entries ---------------------------------------------------------------------
constexpr u32 kLargeDigit = 11;   // + 6 d: 2 x 3
constexpr u32 kMediumDigit = 71;  // + 4 d: 2 x 2
constexpr u32 kBlankEntry = 112;

// A block of tile-table entries through one of the block routines: the
// height goes in the outgoing word at sp + 16.
[[nodiscard]] inline bool block(u32 routine, u32 site, u32 col, u32 row, u32 entry, u32 w, u32 h) {
  return gx::call5(routine, site, col, row, entry, w, h);
}

}  // namespace statistics_screen
