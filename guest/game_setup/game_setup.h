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
using prog::kLinkMode;  // 2 while linked
using prog::kSide;      // 0 or 1
using prog::kLinkTimeout;
using prog::kGameFlags;
using prog::kPeerFrameType;  // byte
constexpr u8 kCoordinatorBit = 0x80;
using prog::kTopMode;
constexpr u32 kPlayMode = 6;

// ---- routines of this topic ----------------------------------------------------------------------
using prog::kDisplayReset;
using prog::kContinueStart;
using prog::kGameEnd;
using prog::kNewGameStart;
constexpr u32 kGameSetUp = 0x80012CB0u;
constexpr u32 kGameStep = 0x80012EE4u;

// ---- display routines of other parts --------------------------------------------------------------
using prog::kSetWindow;
using prog::kWindowAttr;
using prog::kBufClear;
using prog::kBufSetWindow;
using prog::kProjection;
using prog::kProjection2;
using prog::kViewRotation;  // (x, y, z, axis order)
using prog::kSetViewOrigin;
using prog::kRotationSelect;  // a0 = entry of the indirect-call table
using prog::kLightColour;

// ---- routines the set-up calls ---------------------------------------------------------------------
using prog::kSetSendSwitch;
using prog::kSeedRandom;
using prog::kDisplayBits;
using prog::kRasterSplit;  // (line, a1)
using prog::kBackdrop;
using prog::kFadeDown;  // (colour | flag, frames)
using prog::kClearPage;
using prog::kSetTextMode;  // a0 = screen mode
using object_pool::kInit;
using prog::kResetGameState;
using prog::kLinkTrackReset;
using prog::kPlayerInit;
using prog::kCountersReset;
using prog::kEmptyRoutine;
using prog::kStatusReset;
using prog::kPlayGlobals;
using prog::kCoinDisarm;

// ---- routines the game step calls ----------------------------------------------------------------
using prog::kLinkReceive;
using prog::kLocalFrame;
using prog::kRecordDriver;
using prog::kShots;
using prog::kHookCaller;
using prog::kRecordsUpdate;
using object_pool::kObjectPass;
using prog::kFrameEnd3d;
using prog::kShotHit;
using prog::kLinkSend;
using prog::kCoinStep;

// The statistics filing of the bookkeeping (files the game, saves the block).
constexpr u32 kFileGame = 0x8001262Cu;

// Link kind of a record from the peer frame-type byte: 1 for type 3, 2 for
// type 4, 0 otherwise.
inline u32 peer_link_kind(u8 type) { return type == 3 ? 1u : type == 4 ? 2u : 0u; }

}  // namespace game_setup
