// Guest data of the linked game start: the mode words, the link/play block
// words and player-record fields it writes, and the routines of other parts
// of the program that the start and its opening frames call.
#pragma once
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"

namespace linked_start {

// ---- modes ------------------------------------------------------------------------------------
using prog::kTopMode;
constexpr s32 kModeNoLink = 5;
constexpr s32 kModePlay = 6;
constexpr s32 kModeOpening = 8;

// ---- link/play block and player records ---------------------------------------------------------
using prog::kLinkMode;
using prog::kLinkTimeout;
using prog::kGameFlags;
constexpr u8 kLinkFailedBit = 0x80;
constexpr u32 kLinkedPlay = 2;
using player_record::kRecords;
using player_record::kRecordSize;
using player_record::kLocalIndex;
using player_record::record;
using player_record::PR_FLAGS;
using player_record::PR_HOLD;
using player_record::kHitsHeldBit;  // set every opening frame
using player_record::kFrozenBit;
constexpr u16 kHoldFrames = 240;
constexpr u32 kFailureText = 0x802C2CBCu;  // zero-terminated, game data

// ---- routines of other parts ------------------------------------------------------------------------
using prog::kNewGameStart;
using prog::kSeedRandom;
using prog::kDisplayBits;  // (a0 != 0, a1 != 0)
using prog::kRasterSplit;  // (line, split scroll)
using prog::kBackdrop;
using prog::kFadeDown;
using prog::kClearPage;
using prog::kSetTextMode;
using prog::kDisplayReset;
using prog::kLinkEventsClear;
using prog::kAutoFireClose;
using prog::kCountersClear;
using prog::kSoundOn;
using prog::kSetSendSwitch;
using prog::kEmptyRoutine;
using prog::kStatusReset;
using prog::kPlayGlobals;
using object_pool::kInit;
using prog::kResetGameState;
using prog::kLinkTrackReset;
using prog::kCountersReset;
using prog::kCoinDisarm;
using prog::kReqStart;
using prog::kReqStep;
using prog::kLinkReceive;
using prog::kLinkSend;
using prog::kWindowPrint;
using prog::kLocalCounters;
using prog::kRecordDriver;
using prog::kHookCaller;
using prog::kRecordsUpdate;
using object_pool::kObjectPass;
using prog::kFrameEnd3d;

// ---- routines of this topic ----------------------------------------------------------------------------
constexpr u32 kLinkedStart = 0x80017110u;
constexpr u32 kOpeningFrame = 0x80017250u;

}  // namespace linked_start
