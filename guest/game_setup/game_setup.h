// Guest data of the game set-up: the play record the set-up starts, the link
// words it reads, the top-level mode word, and the routines of other parts of
// the program that the set-up, the display reset and the game step call.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"

namespace game_setup {

// ---- play record (eight words) -----------------------------------------------------------------
using prog::kRecFrames;
constexpr u32 kRecKind = 0x802F3FB4u;
constexpr u32 kRecLinkKind = 0x802F3FB8u;
using prog::kRecGameFrames;
constexpr u32 kRecContinues = 0x802F3FC0u;
constexpr u32 kRecRatioCount = 0x802F3FC4u;
using prog::kRecRatioBase;
constexpr u32 kRecEndPos = 0x802F3FCCu;

// ---- link words of the game-state block -------------------------------------------------------
using prog::kLinkMode;    // 2 while linked
using prog::kSide;  // 0 or 1
using prog::kLinkTimeout;
using prog::kGameFlags;
using prog::kPeerFrameType;  // byte
constexpr u8 kCoordinatorBit = 0x80;
using prog::kTopMode;
constexpr u32 kPlayMode = 6;

// ---- routines of this topic ----------------------------------------------------------------------
constexpr u32 kDisplayReset = 0x80012AF0u;
constexpr u32 kContinueStart = 0x80012BA4u;
constexpr u32 kGameEnd = 0x80012BF4u;
constexpr u32 kNewGameStart = 0x80012C1Cu;
constexpr u32 kGameSetUp = 0x80012CB0u;
constexpr u32 kGameStep = 0x80012EE4u;

// ---- display routines of other parts --------------------------------------------------------------
constexpr u32 kTextWindow = 0x800CFAB0u;     // (column, row, columns, rows)
constexpr u32 kTextAttr = 0x800CFCFCu;       // a0 = attribute
constexpr u32 kClearWindow2 = 0x800D0190u;   // clears the second text window's buffer
constexpr u32 kTextWindow2 = 0x800D0014u;    // (column, row, columns, rows)
using prog::kProjection;
constexpr u32 kProjection2 = 0x800041A0u;    // three projection halfwords
using prog::kViewRotation;     // (x, y, z, axis order)
using prog::kSetViewOrigin;
using prog::kRotationSelect; // a0 = entry of the indirect-call table
constexpr u32 kColour = 0x800042E0u;         // a0 = K5M1 colour

// ---- routines the set-up calls ---------------------------------------------------------------------
constexpr u32 kLinkMessages = 0x800A9E00u;   // a0 = 1 sends queued link messages, 0 drops them
constexpr u32 kSeedRandom = 0x800D04F0u;
using prog::kDisplayBits;
using prog::kRasterSplit;     // (line, a1)
using prog::kBackdrop;
using prog::kFadeDown;           // (colour | flag, frames)
using prog::kClearPage;
using prog::kSetTextMode;       // a0 = screen mode
using object_pool::kInit;
constexpr u32 kGameStateClear = 0x800B5590u;
constexpr u32 kLinkTrackReset = 0x800B2770u;
constexpr u32 kPlayerInit = 0x80013058u;     // a0 = player/route word
constexpr u32 kCountersReset = 0x80027640u;
constexpr u32 kEmpty = 0x80014B90u;
constexpr u32 kStatusReset = 0x800CF46Cu;
constexpr u32 kPlayGlobals = 0x800A1914u;
constexpr u32 kFlowClear = 0x80015B74u;

// ---- routines the game step calls ----------------------------------------------------------------
constexpr u32 kLinkReceive = 0x800B2968u;
constexpr u32 kLocalPlayWork = 0x800134A0u;
constexpr u32 kLocalRecordDriver = 0x800A1AA8u;
constexpr u32 kShots = 0x80013644u;
constexpr u32 kRecordHooks = 0x800A1CC8u;
constexpr u32 kRecordsUpdate = 0x80014994u;
using object_pool::kObjectPass;
using prog::kFrameEnd3d;
constexpr u32 kSecondShotStep = 0x80013BB4u;
constexpr u32 kLinkSend = 0x800B27A8u;
constexpr u32 kFlowStep = 0x80015B80u;       // a0 = 0

// The statistics filing of the bookkeeping (files the game, saves the block).
constexpr u32 kFileGame = 0x8001262Cu;

// Link kind of a record from the peer frame-type byte: 1 for type 3, 2 for
// type 4, 0 otherwise.
inline u32 peer_link_kind(u8 type) { return type == 3 ? 1u : type == 4 ? 2u : 0u; }

}  // namespace game_setup
