// Guest data of the play-mode choice screen and of the routines that the
// set-up screens share: the hex word editor, the choice screen's entry and
// shot test, the set-up model group, the closing arrow and countdown, and
// the large seconds digits.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"
#include "guest/text_layer/text_layer.h"

namespace mode_choice {

// ---- routines of this topic -------------------------------------------------------------
constexpr u32 kHexEditor = 0x8001E990u;      // (column, row, input set)
constexpr u32 kShotTest = 0x8001EBA4u;       // v0 = 1 lower area, 2 upper area, 0 neither
constexpr u32 kModelGroup = 0x8001EC74u;     // (headline, upper pair, lower single, lower pair)
constexpr u32 kSecondsDigits = 0x8001EFA8u;  // a0 = count in frames
constexpr u32 kSecondsBlank = 0x8001F084u;
constexpr u32 kClosingArrow = 0x8001F0B8u;
constexpr u32 kClosingCountdown = 0x8001F1DCu;  // v0 = 0 wait, 1 restart, 2 over
constexpr u32 kChoiceEntry = 0x8001F31Cu;
using prog::kChoiceFrame;

// ---- hex word editor -----------------------------------------------------------------------
constexpr u32 kEditWords = 0x802F4950u;  // 16 words
constexpr u32 kEditIndex = 0x802CE920u;  // 0-15
constexpr u32 kEditDigit = 0x802CE924u;  // 0-7, digit 0 least significant
constexpr u32 kEditFrame = 0x802CEE64u;  // frame counter at the last call that worked
using prog::kFrameCounter;
constexpr u32 kNewP1 = 0x802CED9Eu, kNewP2 = 0x802CED9Cu;        // newly pressed buttons
constexpr u32 kRepeatP1 = 0x802CED92u, kRepeatP2 = 0x802CED96u;  // auto-repeat buttons
constexpr u32 kEditGlyphs = 0x802C2DDCu;                         // 16 character codes
constexpr u32 kPickedAttr = 0xD000, kDigitAttr = 0xE000, kIndexAttr = 0xF000;

// ---- choice screen -------------------------------------------------------------------------
using prog::kShotX;  // halfword, 0-639
using prog::kShotY;  // halfword, 0-479
constexpr u32 kOwnStamp = 0x802CEFECu, kPeerStamp = 0x802CEFE8u;
using prog::kPeerSide;
using prog::kSide;
constexpr u32 kSyncFlag = 0x802CE950u;
constexpr u32 kStepWord = 0x8033B200u;  // screen_sync_block + 16
constexpr u32 kSubMode = 0x8033B20Cu;   // screen_sync_block + 28
using prog::kAgreement;
using prog::kClearPage;
using prog::kPanelDraw;  // (column, row, kind)

// ---- model group -----------------------------------------------------------------------------
using prog::kModelDraw;                       // (model, x, y, z), +16..+24 angles
constexpr u32 kModelPacketPre = 0x80004F28u;  // the same, +28/+32 prefix parameters
constexpr u32 kUpperY = 704, kLowerY = 160;
constexpr u32 kPlainZ = 0x00FF8400u, kHighlightZ = 0x00FF8401u;

// ---- closing stretch ----------------------------------------------------------------------------
constexpr u32 kSequenceFrame = 0x802CE93Cu;  // s32
using prog::kScreenMode;
using prog::kClosingCount;  // s32
using prog::kPause;
using prog::kMusicRelease;
constexpr s32 kMusicStopAt = -188;

// ---- text layer ------------------------------------------------------------------------------
using text_layer::kPutTile;
using text_layer::kPrintHex;
using prog::kTileBlock;
using prog::kTileBlockMirrored;
using prog::kFillTile;
constexpr u32 kBlankTile = 32;
constexpr u32 kDigitEntries = 2461;  // digit d: 12 entries from 2461 + 12 d
constexpr u32 kArrowEntries = 841, kArrowEntriesAlt = 2389;

using gx::call3;

}  // namespace mode_choice
