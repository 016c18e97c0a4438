// Guest data of the player-record control: the two player records and the
// fields their driver, track step, shake, view and light set-up use, the
// play globals (this cabinet's record, the view parameter, the two light
// slots and the last-seen start routines), and the routines of other parts
// of the program that these routines call.
#pragma once
#include <initializer_list>

#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/text_layer/text_layer.h"

namespace record_control {

// ---- player records --------------------------------------------------------------------------
using player_record::kRecords;
using player_record::kRecordSize;
using player_record::kLocalIndex;
using player_record::record;
using player_record::PR_ANGLES;
using player_record::PR_CALLBACK;
using player_record::PR_CALLBACK_COUNT;
using player_record::PR_CALLBACK_LIMIT;
using player_record::PR_COUNTER;
using player_record::PR_FLAGS;
using player_record::PR_NODE;
using player_record::PR_POS;
using player_record::PR_STATE;
using player_record::PR_TRACK;
using player_record::PR_TRACK_LEN;
using player_record::PR_TRACK_POS;
using player_record::PR_UPDATE;

using player_record::PR_TARGET_POS;
using player_record::PR_TARGET_ANGLES;
using player_record::PR_OFFSET_POINT;
using player_record::PR_OFFSET_ANGLES;
using player_record::PR_OFFSET_STEP;
using player_record::PR_ADVANCE_BOUND;
using player_record::PR_ADVANCE_COUNT;
using player_record::PR_COUNTDOWN;
using player_record::PR_TRACK_ID;
using player_record::PR_NEXT_TRACK;
using player_record::PR_IDLE_OBJECT;
using player_record::PR_SEGMENT_OBJECT;
using player_record::PR_SEGMENT_ROUTINE;
using player_record::PR_START_A;
using player_record::PR_START_B;
using player_record::PR_SHAKE_OFFSET;
using player_record::PR_SHAKE_VELOCITY;
using player_record::PR_SHAKE_FRAMES;
using player_record::PR_WORK;
using player_record::PR_WORK_HALF;
using player_record::PR_LIGHT;
using player_record::PR_BLEND_MARK;

// Bits of the state word that the track step, driver and info panel read.
using player_record::kStateSegmentBit;
using player_record::kStateEndBit;
using player_record::kStateReverseBit;
using player_record::kStateDirectionBit;
using player_record::kStateShakeBit;
using player_record::kStateCallbackBit;
using player_record::kStateEndAtOnceBit;
using player_record::kStateCountDownBit;
using player_record::kStateFrameHoldBit;
using player_record::kStatePathBit;
using player_record::kStateCounterBit;
// Bits of the record's flags word that the track and driver steps read.
using player_record::kOpenToShotsBit;
using player_record::kTimedStartBit;
using player_record::kPlayerBit;
using player_record::kDoneByConditionBit;
using player_record::kAtEndBit;
using player_record::kFrozenBit;
using player_record::kLinkDrivenBit;
using player_record::kSecondSetBit;  // the second stored view and light copies

// Route node (parameter block) fields.
using player_record::NODE_FADE_MODE;
using player_record::NODE_NAME;

// The end mirror: kAtEndBit of PR_FLAGS follows kStateEndBit of PR_STATE.
inline void end_mirror(u32 rec) {
  const u32 st = g::rd32(rec + PR_STATE);
  const u32 ct = g::rd32(rec + PR_FLAGS);
  g::wr32(rec + PR_FLAGS, (st & kStateEndBit) ? (ct | kAtEndBit) : (ct & ~kAtEndBit));
  g::charge(8);
}

// ---- play globals ------------------------------------------------------------------------------
using prog::kViewInUse;        // word: this cabinet's record
using prog::kLightInUse;       // word: its light setting (+842)
using prog::kProjectionParam;  // s16: projection value, 1440 by default
constexpr s16 kViewDefault = 1440;
constexpr u32 kSeenA = 0x802CEFD8u;  // word: start routine A last seen
constexpr u32 kSeenB = 0x802CEFCCu;  // word: start routine B last seen
using prog::kSegmentOpened;
using prog::kTopMode;  // word
using prog::kPause;
using prog::kHoldFlag;         // word
using player_record::kFlags0;  // record 0's +880

// Light slots: target, previous target, transition length, frames left.
using prog::kViewBlock;
constexpr u32 kSlot1Target = 0x8033A750u, kSlot2Target = 0x8033A75Cu;
constexpr u32 kSlot1Prev = 0x802CEB78u, kSlot2Prev = 0x802CEB88u;
constexpr u32 kSlot1Length = 0x802CEB94u, kSlot2Length = 0x802CEB98u;
constexpr u32 kSlot1Left = 0x802CEB9Cu, kSlot2Left = 0x802CEBA0u;
constexpr u32 kPairA = kViewBlock + 56, kPairB = kViewBlock + 58;  // depth/colour pairs

// Guest data of the ROM set.
constexpr u32 kDefaultLight = 0x802C34ACu;  // 12 bytes
constexpr u32 kDefaultPair = 0x802C34B8u;   // 2 bytes
using prog::kColourTable;

// Record info panel and delayed model.
constexpr u32 kPanelLabel1 = 0x802C34BCu, kPanelText1 = 0x802C34C4u;
constexpr u32 kPanelLabel2 = 0x802C34D4u, kPanelText2 = 0x802C34DCu;
constexpr u32 kDelayCount = 0x802CEBA4u;  // s16
constexpr u32 kDelayedModel = 0xD9B;

// ---- routines of this topic ----------------------------------------------------------------------
using prog::kTrackPosition;
constexpr u32 kTrackStep = 0x800A113Cu;
constexpr u32 kShake = 0x800A140Cu;
constexpr u32 kViewSetup = 0x800A15A0u;
constexpr u32 kLightBlend = 0x800A1648u;
using prog::kSetSlot1;
using prog::kSetSlot2;
using prog::kPlayGlobals;
using prog::kRecordDriver;
using prog::kHookCaller;
using prog::kInfoPanel;
using prog::kInfoBlank;
constexpr u32 kDelayReset = 0x800A1F98u;
constexpr u32 kDelayedDraw = 0x800A1FA4u;

// ---- routines of other parts of the program ------------------------------------------------------
using text_layer::kPutTile;
using prog::kPrint;
using prog::kPrintDec;
using prog::kPrintHex;
using prog::kDisplayBits;  // (a, b): K5M1 switch register
using prog::kLightColour;
using prog::kLightSetup;
using prog::kViewRotation;  // (x, y, z, selector)
using prog::kSetViewOrigin;
constexpr u32 kProjection = 0x80004134u;  // a0 = projection value
using prog::kModelDrawPrefixed;           // (model, x, y, z), then three angles and a prefix word
using prog::kEmptyHook;
using prog::kStandRoutine;
using prog::kOpenById;
using prog::kTrackEval;
using prog::kFadeDown;
using prog::kFadeUp;
using prog::kFadeStop;
using prog::kDrawPass;
using prog::kDepthFade;  // (curve, entries, colour, frames)
using prog::kSegmentOpen;
constexpr u32 kGauge = 0x800CDC94u;  // in-game gauge display
using prog::kRandomByte;

}  // namespace record_control
