// Guest data of the local player's play: the play counters and the
// automatic-fire window, the pause and frame-step words, the player-record
// fields the status bits and the hint timers use, and the routines of other
// parts of the program that these routines call. The record layout is the
// player-record topic's.
#pragma once
#include "guest/gx.h"
#include "guest/player_records/player_records.h"
#include "guest/program_addresses.h"
#include "guest/text_layer/text_layer.h"
#include "guest/player_record.h"

namespace play_records {

using player_records::kLocalIndex;
using player_records::kRecords;
using player_records::kRecordSize;
using player_records::record;

// ---- play counters (gp-relative globals) -----------------------------------------------------
constexpr u32 kAutoFireCount = 0x802CE800u;  // s32: frames left in the automatic-fire window
constexpr u32 kEmptyGun = 0x802CE804u;       // s32
constexpr u32 kHint7Timer = 0x802CE808u;     // s32
constexpr u32 kHint8Count = 0x802CE80Cu;     // s32
constexpr u32 kHint8Latch = 0x802CE810u;     // 1: the second hint was given
constexpr u32 kPanelOn = 0x802CEE1Cu;        // 1: the blinking panel is on the text layer
using prog::kJumpCount;                      // s32: jump-ready countdown
using prog::kGameFlags;
constexpr u8 kAutoFireBit = 0x08;
constexpr s32 kAutoFireFrames = 100;

// ---- pause and frame step ----------------------------------------------------------------------
using prog::kPause;
using prog::kFlowFlags;  // word; bit 0x100: frame step requested
constexpr u32 kStepBit = 0x100;
using prog::kSwitchNew;    // new presses of the system switch word
using prog::kSwitchHeld;   // held system switches
using prog::kP2Repeat;     // player-2 auto-repeat bits
using prog::kDipSwitches;  // DIP switches (16-bit chip read)

// ---- link and route words ---------------------------------------------------------------------
using prog::kLinkMode;
using prog::kLinkTimeout;
constexpr u32 kRouteTable = 0x802F3FECu;  // four first route nodes
using prog::kGamePart;                    // game-progress words
using prog::kStagePoint;
using prog::kRecFrames;  // play record: record frames, game frames
using prog::kRecGameFrames;
using prog::kStatusMessage;  // u16: hint shown by the status display
using prog::kSoundSet;

// ---- player-record fields ------------------------------------------------------------------------
using player_record::PR_NEXT_TRACK;  // s16: the node's value
using player_record::kAutoGunBit;
using player_record::kStandBit;
using player_record::kReloadPointBit;
using player_record::kOpenToShotsBit;
using player_record::kMayFireBit;
using player_record::kShotBit;
using player_record::kTimedStartBit;
using player_record::kFlowBit;
using player_record::kPlayerBit;
using player_record::kNodeDoneBit;
using player_record::kHitReactionBit;
using player_record::kLinkDrivenBit;
using player_record::kSecondSetBit;  // the record's character
using player_record::kSideBit;
constexpr s16 kFullLoad = 9;

// ---- routines of this topic -------------------------------------------------------------------
using prog::kAutoFireOpen;
using prog::kAutoFireClose;
using prog::kTimersClear;
using prog::kCountersClear;
using prog::kPlayerInit;
constexpr u32 kReload = 0x80012F80u;
using prog::kStatusBits;
using prog::kPauseSwitch;
constexpr u32 kPlayWork = 0x80013368u;
using prog::kLocalFrame;

// ---- routines of other parts -------------------------------------------------------------------------
using prog::kLinkEventsClear;
using prog::kSoundOn;
using prog::kRecordInit;
using prog::kSoundRequest;
using prog::kAutoUpdate;
using prog::kFlowHandler;
using prog::kLocalCounters;
using prog::kStatsFrame;
using prog::kStatusDisplay;

}  // namespace play_records

// ---- shots, jump prompt and automatic fire ---------------------------------------------------------
namespace play_records {
constexpr u32 kShotWord = 0x802CE7FCu;  // low byte: shot code of the frame
constexpr u32 kShotCode = 0x802CE7FFu;  // its low byte
constexpr u32 kEmptyReset = 0x802CE7F4u;
constexpr u32 kEmptyFrames = 0x802CE7F8u;
constexpr u32 kBlink = 0x802CEE20u;        // blink counter of the jump prompt panel
using prog::kRayOrigin;                    // three words
using prog::kRayDirection;                 // three single floats
constexpr u32 kScreenDepth = 0x802BF870u;  // single float
constexpr u32 kDirScale = 0x802BF874u;     // single float
using prog::kScreenMode;
using prog::kRecRatioBase;
constexpr u32 kLinkShots = 0x802F3FE8u;  // u16
using player_record::kFlags0;
using player_record::kFlags1;
using player_record::PR_FLAGS;
using player_record::PR_FLAGS_PREV;
using player_record::PR_NODE;
using player_record::PR_SHOTS;
using player_record::PR_STATE;
using player_record::kStateSegmentBit;
using player_record::kStateDirectionBit;
using player_record::PR_TRACK_LEN;
using player_record::PR_TRACK_POS;
using player_record::PR_TARGET_POS;     // three words: the view position
using player_record::PR_TARGET_ANGLES;  // three s16
using player_record::kJumpReadyBit;
using player_record::kJumpPromptBit;
using player_record::NODE_JUMP;

using prog::kShots;
using prog::kShotHit;
using prog::kFlowAim;
using prog::kAimStep;
using prog::kPanelDraw;  // (column, row, kind)
using prog::kFillTile;   // (column, row, tile, width), fifth: height
using prog::kVoiceCue;
using prog::kTargetChoice;
using prog::kAngleMatrix;  // (angle x, angle y, angle z, &nine halfwords)
using prog::kResolveShot;
using prog::kQueueOutcome;
constexpr u32 kLinkEventsStep = 0x800B3490u;
}  // namespace play_records
