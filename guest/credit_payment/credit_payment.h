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
using prog::kCreditBox;
constexpr u32 kCreditLine = 0x8001D958u;  // the credit line on row 26
using prog::kBlankRow26;
using prog::kBlankRows18;
using prog::kPayCredits;
using prog::kCoinsToCredits;
using prog::kForcedRefresh;
constexpr u32 kEmpty = 0x8001DF7Cu;

// ---- the pools (kept by the coin handler) --------------------------------------------------
using prog::kPendingCoins;    // s32
using prog::kServiceCredits;  // s32
using prog::kCoins;
using prog::kReadCredits;
using prog::kSpendCoins;
using prog::kSpendCredits;

// ---- settings and derived words --------------------------------------------------------------
using prog::kSettings;                          // byte, valid 1-9
constexpr u32 kSetContinuePrice = 0x802CEE01u;  // byte, valid 1-9
constexpr u32 kSetFreePlay = 0x802CEE02u;       // byte, non-zero: free play
using prog::kStartPrice;                        // s32, 0 in free play
using prog::kContinuePrice;                     // s32, 0 in free play
using prog::kCredits;                           // s32, 0-255
using prog::kCreditAdded;                       // 1 in a frame whose refresh saw the total go up
using prog::kFrameCounter;
constexpr u32 kRefreshFrame = 0x802CE918u;  // frame of the last refresh
constexpr s32 kTotalLimit = 255;
constexpr u32 kDefaultStartPrice = 2, kDefaultContinuePrice = 1;

// ---- bookkeeping of paid plays -------------------------------------------------------------
constexpr u32 kCoinsUsed = 0x802F3D2Cu;    // coins taken by orders 0 and 1
constexpr u32 kCreditsUsed = 0x802F3D30u;  // credits taken by orders 0 and 1

// ---- text layer -------------------------------------------------------------------------------
using text_layer::kPutTile;
using text_layer::kPrint;
using prog::kFillEntry;
using prog::kDigitLine;
using prog::kMeasureLine;
using prog::kMessageTable;
constexpr u32 kBoxTile = 0x14D4;  // tile-table entry of the box background
constexpr u32 kLineRow = 26;
constexpr u32 kLineAttr = 0xE000;
constexpr u32 kBlankChar = 0x20;

using gx::call1;
using gx::call2;
using gx::call3;

}  // namespace credit_payment
