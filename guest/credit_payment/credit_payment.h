// Guest data of the credits: the two pools that the coin handler keeps and
// the routines that reach them, the settings bytes of the prices, the
// derived credit words that the prompts show, the bookkeeping words of paid
// plays, and the text-layer routines of the credit box and credit line.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"
#include "guest/text_layer/text_layer.h"

namespace credit_payment {

// ---- routines of this topic -------------------------------------------------------------
constexpr u32 kCreditBox = 0x8001D8D8u;     // a0 = bottom row of the box
constexpr u32 kCreditLine = 0x8001D958u;    // the credit line on row 26
constexpr u32 kBlankRow26 = 0x8001DB68u;    // columns 9-30 of row 26
constexpr u32 kBlankRows18 = 0x8001DBBCu;   // row 18 columns 15-24, rows 19-20 columns 3-36
constexpr u32 kPay = 0x8001DCE0u;           // (amount, order): v0 0 paid, -1 short
constexpr u32 kRefresh = 0x8001DE4Cu;       // at most once a frame
constexpr u32 kForcedRefresh = 0x8001DF48u;
constexpr u32 kEmpty = 0x8001DF7Cu;

// ---- the pools (kept by the coin handler) --------------------------------------------------
using prog::kPendingCoins;  // s32
using prog::kServiceCredits;       // s32
constexpr u32 kReadCoins = 0x8000AD34u;     // v0 = pending coins
constexpr u32 kReadCredits = 0x8000AD40u;   // v0 = credits
constexpr u32 kUseCoins = 0x8000AD4Cu;      // a0 = coins used (reported to the sound CPU's mailbox)
constexpr u32 kUseCredits = 0x8000AD94u;    // a0 = credits used (count held at 0 and above)

// ---- settings and derived words --------------------------------------------------------------
using prog::kSettings;     // byte, valid 1-9
constexpr u32 kSetContinuePrice = 0x802CEE01u;  // byte, valid 1-9
constexpr u32 kSetFreePlay = 0x802CEE02u;       // byte, non-zero: free play
using prog::kStartPrice;        // s32, 0 in free play
using prog::kContinuePrice;     // s32, 0 in free play
using prog::kCredits;       // s32, 0-255
using prog::kCreditAdded;       // 1 in a frame whose refresh saw the total go up
using prog::kFrameCounter;
constexpr u32 kRefreshFrame = 0x802CE918u;      // frame of the last refresh
constexpr s32 kTotalLimit = 255;
constexpr u32 kDefaultStartPrice = 2, kDefaultContinuePrice = 1;

// ---- bookkeeping of paid plays -------------------------------------------------------------
constexpr u32 kCoinsUsed = 0x802F3D2Cu;    // coins taken by orders 0 and 1
constexpr u32 kCreditsUsed = 0x802F3D30u;  // credits taken by orders 0 and 1

// ---- text layer -------------------------------------------------------------------------------
using text_layer::kPutTile;
using text_layer::kPrint;
constexpr u32 kFillEntry = 0x800028FCu;     // (column, row, entry, width), fifth: height
constexpr u32 kCreditPanel = 0x8001AE20u;   // (centre, row, total, price), fifth: variant
constexpr u32 kPanelLayout = 0x8001B1F8u;   // (centre, total, price, variant), +16/+20: result words
constexpr u32 kLabelTable = 0x8011ADC0u;    // 8-byte entries: s16 length, 2 unused, word text
constexpr u32 kBoxTile = 0x14D4;            // tile-table entry of the box background
constexpr u32 kLineRow = 26;
constexpr u32 kLineAttr = 0xE000;
constexpr u32 kBlankChar = 0x20;

using gx::call1;
using gx::call2;
using gx::call3;

}  // namespace credit_payment
