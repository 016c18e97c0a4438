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
enum : u32 {
  PR_FLAGS = 0x370,  // word
  PR_HOLD = 0x3A4,   // u16
};
constexpr u32 PF_OPENING = 0x800;        // set every opening frame
constexpr u32 PF_COUNTERS_OFF = 0x20000000u;
constexpr u16 kHoldFrames = 240;
constexpr u32 kFailureText = 0x802C2CBCu;  // zero-terminated, game data

// ---- routines of other parts ------------------------------------------------------------------------
constexpr u32 kPlayRecordStart = 0x80012C1Cu;  // a0 = flag
constexpr u32 kSeedRandom = 0x800D04F0u;
using prog::kDisplayBits;         // (a0 != 0, a1 != 0)
using prog::kRasterSplit;       // (line, split scroll)
using prog::kBackdrop;
using prog::kFadeDown;
using prog::kClearPage;
using prog::kSetTextMode;
constexpr u32 kDisplayReset = 0x80012AF0u;
constexpr u32 kLinkEventsClear = 0x800B3434u;
constexpr u32 kAutoFireClose = 0x80013004u;
constexpr u32 kCountersClear = 0x8001303Cu;
constexpr u32 kSoundOn = 0x800B3EA0u;
constexpr u32 kMessageSwitch = 0x800A9E00u;    // a0 = switch
constexpr u32 kEmptyStart = 0x80014B90u;
constexpr u32 kStatusReset = 0x800CF46Cu;
constexpr u32 kPlayGlobals = 0x800A1914u;
using object_pool::kInit;
constexpr u32 kGameStateClear = 0x800B5590u;
constexpr u32 kLinkTrackReset = 0x800B2770u;
constexpr u32 kShotWordsClear = 0x80027640u;
constexpr u32 kCoinStepDisarm = 0x80015B74u;
constexpr u32 kOpeningStart = 0x800C8C30u;     // a0 = variant
constexpr u32 kOpeningStep = 0x800C8C40u;      // v0 < 0 failed, 0 go on, > 0 over
constexpr u32 kLinkReceive = 0x800B2968u;
constexpr u32 kLinkSend = 0x800B27A8u;
constexpr u32 kPrint = 0x800CFDFCu;            // a0 = string, into the text window
constexpr u32 kPlayerCounters = 0x80014CC0u;
constexpr u32 kRecordDriver = 0x800A1AA8u;
constexpr u32 kRecordHooks = 0x800A1CC8u;
constexpr u32 kRecordsUpdate = 0x80014994u;
using object_pool::kObjectPass;
using prog::kFrameEnd3d;

// ---- routines of this topic ----------------------------------------------------------------------------
constexpr u32 kLinkedStart = 0x80017110u;
constexpr u32 kOpeningFrame = 0x80017250u;

}  // namespace linked_start
