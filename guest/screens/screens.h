// Guest data of the small screens: text-layer panels, the bottom message
// line, the countdown and fixed text screens, the display reset and the timed
// model scene; plus the calls into the text and display libraries that these
// screens, the menus and the test pages share.
#pragma once
#include "guest/gx.h"
#include "guest/render3d/render3d.h"
#include "guest/text_layer/text_layer.h"
#include "guest/program_addresses.h"

namespace screens {

using gx::call1;
using gx::call2;
using gx::call3;
using gx::call4;
using gx::call5;

// ---- text and display library routines ---------------------------------------------------
using prog::kClearPage;
using prog::kSetTextMode;
using prog::kRasterSplit;  // a0 = line (negative: none), a1 = split word
using text_layer::kPutTile;
using text_layer::kPrint;
using text_layer::kPrintDec;
using text_layer::kPrintDigits;
using prog::kTileBlock;               // (column, row, entry, width), fifth: height
constexpr u32 kWindow = 0x8000280Cu;  // as kTileBlock, sixth: source row length
using prog::kFillTile;
using prog::kFillEntry;
using prog::kPaletteEntry;
using prog::kBackdrop;
using prog::kDisplayBits;  // (a0 != 0, a1 != 0)
using prog::kViewRotation;
using prog::kSetViewOrigin;
using prog::kModelDrawPrefixed;  // model-draw packet builder
using prog::kFadeDown;
using prog::kFadeUp;
using prog::kFadeStop;
using prog::kSoundRequest;

constexpr u32 kBlankTile = text_layer::kBlank;
using prog::kScreenMode;
using prog::kTileTable;

// ---- panels ----------------------------------------------------------------------------------
constexpr u32 kPanelTable = 0x8011A114u;  // 12-byte entries: routine, first entry, width, height
constexpr u32 kPanelStride = 12;
enum : u32 { PANEL_ROUTINE = 0, PANEL_FIRST = 4, PANEL_WIDTH = 8, PANEL_HEIGHT = 10 };
constexpr u32 kPanelBlank = 0x10000;  // bit of the panel word: blank the rectangle first
// The four empty routines that make a panel entry draw nothing.
constexpr u32 kPanelNone0 = 0x80009510u, kPanelNone1 = 0x80009518u;
constexpr u32 kPanelNone2 = 0x80009520u, kPanelNone3 = 0x80009528u;
inline u32 panel_entry(u32 n) { return kPanelTable + kPanelStride * n; }

// ---- bottom message line ---------------------------------------------------------------------
constexpr u32 kShownMessage = 0x802CE79Cu;  // s32: -1 off, 0 on and empty, n > 0 message n shown
constexpr u32 kMessageTable = 0x8011A304u;  // 16-byte entries: image, width, height, centre x
constexpr u32 kScreenModeTable = 0x8011A2D0u;
constexpr u32 kMessageBank = 0x7F, kMessageColourEntry = 0xE1;

// ---- countdown, fixed text screen, display reset ---------------------------------------------
constexpr u32 kWaitCountdown = 0x802CE798u;  // 16-bit
using prog::kSoundRunning;                   // s16: non-zero while the sound CPU runs
using prog::kScreenSetting;                  // settings byte: 1 shows the fixed text screen
using render3d::kEndBlockSwitch;

// ---- timed model scene --------------------------------------------------------------------------
constexpr u32 kSceneFrame = 0x802CE7A0u;   // s32
constexpr u32 kSceneModels = 0x80229EB0u;  // 16-byte entries
using prog::kPause;                        // s16: 1 = paused
constexpr s32 kSceneEnd = 216;

// A call without arguments.
[[nodiscard]] inline bool call0(u32 routine, u32 site) { return g::call(routine, site); }

// The text library's string and signed-number printers.
[[nodiscard]] inline bool print(u32 site, s32 col, s32 row, u32 text, u32 attr) {
  return call4(kPrint, site, u32(col), u32(row), text, attr);
}
[[nodiscard]] inline bool print_dec(u32 site, s32 col, s32 row, s32 value, s32 width, u32 attr) {
  return call5(kPrintDec, site, u32(col), u32(row), u32(value), u32(width), attr);
}
// A block of tiles from the tile-entry table.
[[nodiscard]] inline bool block(u32 site, s32 col, s32 row, u32 entry, s32 width, s32 height) {
  return call5(kTileBlock, site, u32(col), u32(row), entry, u32(width), u32(height));
}

}  // namespace screens
