// Guest data of the eleven text pages of the test screens: the page on
// screen, the page switch and its case bodies, the page workers and their
// page blocks, and what the display reset before the first page loads (K2R8
// home values, black background, the pages' glyph tiles and colours).
#pragma once
#include "guest/gx.h"
#include "guest/text_layer/text_layer.h"
#include "guest/program_addresses.h"

namespace text_pages {

// ---- the page on screen --------------------------------------------------------------------
constexpr u32 kShownPage = 0x802CE9A0u;  // s32: 0 none (after the reset), 1-11 the page drawn last
constexpr u32 kPages = 11;

// ---- text layer ------------------------------------------------------------------------------
using prog::kTilemap;
constexpr u32 kClearCell = 0x0320;  // tile 0x320, colour group 0
constexpr s32 kVisibleColumns = 40, kVisibleRows = 30;
inline u32 cell(s32 col, s32 row) { return text_layer::cell(col, row); }

// ---- display reset --------------------------------------------------------------------------
using prog::kPageEnd;
using prog::kK2r8Y;
using prog::kK2r8Reg4;
using prog::kK2r8Reg6;
using prog::kK2r8Raster;
constexpr u32 kHomeXScroll = 0x035C;  // tilemap column 0 at the left edge
constexpr u32 kHomeReg4 = 0x0087;
constexpr u32 kNoRasterLine = 0x01FF;
using prog::kBackgroundRed;
constexpr u32 kPageGlyphs = 0x8022B38Cu;  // 8,512 halfwords: 133 tiles
constexpr u32 kGlyphHalfwords = 8512;
constexpr u32 kGlyphDest = 0xA6818000u;    // text character RAM, tile 0x300
constexpr u32 kPageColours = 0x8022F58Cu;  // 768 halfwords: 256 red, 256 green, 256 blue
constexpr u32 kColourEntries = 256;
using prog::kPlaneTopR;
using prog::kPlaneTopG;
using prog::kPlaneTopB;
constexpr u32 kDelayLast = 0x2FFFF;  // the busy wait's last counter value

// ---- routines ------------------------------------------------------------------------------
using prog::kPatternDisplayPrep;
constexpr u32 kK2r8Home = 0x80026B3Cu;
constexpr u32 kBlackBackground = 0x80026BA4u;
constexpr u32 kLoadGlyphs = 0x80026BD0u;
constexpr u32 kLoadColours = 0x80026C08u;
using prog::kPageSwitch;
constexpr u32 kPageEpilogue = 0x8002680Cu;  // inside the last case body
constexpr u32 kPageSwitchTable = 0x8011AF40u;
constexpr u32 kPageSelect = 0x80026CC8u;
constexpr u32 kPageClear = 0x80026C90u;
constexpr u32 kBlockDraw = 0x80026CECu;

// Case body i of the page switch: 0x80026764 + 16 i.
inline constexpr u32 case_body(u32 i) { return 0x80026764u + 16 * i; }
// The worker of page p (1-11) and its page blocks, in drawing order.
struct page_worker {
  u32 routine;
  u32 blocks[5];
  u32 n_blocks;
};
inline constexpr page_worker kWorkers[kPages] = {
    {0x8002681Cu, {0x8022ACF0u}, 1},
    {0x8002685Cu, {0x8022AE1Cu, 0x8022AE34u}, 2},
    {0x800268ACu, {0x8022AF60u, 0x8022AF78u}, 2},
    {0x800268FCu, {0x8022AFC0u}, 1},
    {0x8002693Cu, {0x8022AFFCu}, 1},
    {0x8002697Cu, {0x8022B038u}, 1},
    {0x800269BCu, {0x8022B064u, 0x8022B07Cu, 0x8022B094u, 0x8022B0ACu, 0x8022B0C4u}, 5},
    {0x80026A3Cu, {0x8022B184u}, 1},
    {0x80026A7Cu, {0x8022B274u}, 1},
    {0x80026ABCu, {0x8022B2C4u}, 1},
    {0x80026AFCu, {0x8022B354u}, 1},
};

// ---- page blocks and tile lines (program data, big-endian) ----------------------------------
enum : u32 { BLOCK_X = 0, BLOCK_Y = 4, BLOCK_STEP = 8, BLOCK_LINES = 12 };  // then {repeat, line} pairs
enum : s32 { LINE_RUNS = 0, LINE_CELLS = 1 };                               // tile-line kinds

}  // namespace text_pages
