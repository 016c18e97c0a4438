// Guest data of the game states between and around plays: the 14-state
// prompt machine (state word, step counter, routine table), the four game
// states with their latch words, timers and the player-record fields they
// set, and the routines of other parts of the program that they drive.
#pragma once
#include "guest/credit_payment/credit_payment.h"
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"

namespace game_states {

using credit_payment::call1;
using credit_payment::call2;
using credit_payment::call3;

// ---- prompt machine ---------------------------------------------------------------------------
using prog::kStateStep;
using prog::kState11Step;
constexpr u32 kPromptState = 0x802CE914u;  // s32, 0-13
using prog::kStepCounter;                  // s32, frames in the current state
constexpr u32 kStateTable = 0x8022A880u;   // 14 routine addresses
constexpr u32 kStateCount = 14;
constexpr u32 kFallbackState = 13;
using prog::kPause;

// ---- the four game states --------------------------------------------------------------------
constexpr u32 kLinkedStart = 0x8001DF90u, kLinkedFrame = 0x8001E040u, kLinkedEnd = 0x8001E0D0u;
constexpr u32 kPlayAStart = 0x8001E100u, kPlayAFrame = 0x8001E228u, kPlayAEnd = 0x8001E334u;
constexpr u32 kPlayBStart = 0x8001E340u, kPlayBFrame = 0x8001E4B0u, kPlayBEnd = 0x8001E660u;
constexpr u32 kPlayCStart = 0x8001E66Cu, kPlayCFrame = 0x8001E82Cu, kPlayCEnd = 0x8001E97Cu;

using prog::kLinkedLatch;
constexpr u32 kPlayALatch = 0x802CF004u;
constexpr u32 kPlayBLatch = 0x802CF000u;
using prog::kStateLatch;

using prog::kStateTimer;                   // s32, 7,200 at the start
constexpr u32 kPlayAFreeze = 0x802CEE4Cu;  // merged into the pause halfword for the frame
using prog::kPauseCopy;
constexpr u32 kPlayBTimer = 0x802CEE58u;
constexpr u32 kPlayBFreeze = 0x802CEE50u;
constexpr u32 kPlayBSavedPause = 0x802CEE5Cu;
constexpr u32 kPlayCTimer = 0x802CE91Cu;  // s32, 3,600 at the start
using prog::kStatusMessage;               // halfword cleared by the start of play B
constexpr s32 kPlayFrames = 7200, kPlayCFrames = 3600;
constexpr s32 kPlayABitsAt = 7198;  // timer value that switches the K5M1 bits to (1, 1)
constexpr s32 kPlayCFadeAt = 31;    // timer value that starts the fade to black
constexpr s32 kFullCountdown = 2400;

// ---- shared words --------------------------------------------------------------------------------
using player_record::kLocalIndex;  // own record index, 0 or 1
using player_record::kRecords;
using player_record::kRecordSize;
using player_record::record;
using player_record::PR_FLAGS;
using player_record::PR_LIVES;
using player_record::PR_TIME_LIMIT;  // s16: the time-limit countdown
using player_record::kFrozenBit;     // set on both records while a linked state runs
using prog::kLinkMode;
using prog::kSide;
using prog::kLinkTimeout;
using prog::kGameFlags;  // byte; bit 7
constexpr u8 kCoordinatorBit = 0x80;
constexpr u32 kOwnStamp = 0x802CEFECu, kPeerStamp = 0x802CEFE8u;
using prog::kPeerFrameType;  // byte
using prog::kSoundSetNumber;
using prog::kGameCycle;    // s32, 0-2
using prog::kLinkSetting;  // byte; low three bits pick play B's tile block

// ---- data of the program -------------------------------------------------------------------------
constexpr u32 kPlayAOwnData = 0x80149BA0u, kPlayAOtherData = 0x80149BFCu;
constexpr u32 kPlayBOwnData = 0x8014B638u, kPlayBOtherData = 0x8014B694u;
constexpr u32 kPlayCPairs = 0x8022A8D0u;   // 3 entries of two data pointers
constexpr u32 kStepMessage = 0x802C2DBCu;  // printed when the linked machine's step is negative

// ---- routines of other parts ----------------------------------------------------------------------
using prog::kDisplayReset;
using prog::kDisplayBits;  // (a0 != 0, a1 != 0)
using prog::kTileBlock;
using prog::kFrameEnd3d;  // end-of-frame 3D sequence
using prog::kSetSendSwitch;
using prog::kFadeDown;
using prog::kFallDelayed;
using prog::kFadeUp;
constexpr u32 kFadeColour = 0x02000000u;
using prog::kCountersReset;
using prog::kAutoUpdate;
using prog::kDemoUpdate;
using prog::kDemoShotRay;
using prog::kPlayerUpdate;
using prog::kPlayerShotRay;
using prog::kPartnerUpdate;
using object_pool::kInit;
using object_pool::kObjectPass;
using prog::kWindowPrint;
using prog::kLinkTrackReset;
using prog::kRecordInit;
using prog::kRecordsUpdate;
using prog::kEmptyRoutine;
using prog::kLocalCounters;
using prog::kPlayGlobals;
using prog::kRecordDriver;
using prog::kHookCaller;
using prog::kReset;
using prog::kStatsFrame;
using prog::kSelectSet;
using prog::kSoundOn;
using prog::kResetGameState;
using prog::kReqStart;
using prog::kReqStep;
using prog::kStatusDisplay;
using prog::kStatusReset;

// The player record of index n.

}  // namespace game_states
