// Guest data of the continue prompt: the flow-state block and the words the
// display steps keep beside it, the routine tables and picture data of the
// game program, the player-record fields and globals the flow reads and
// writes, and the routines of other parts of the program that it calls.
#pragma once
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace continue_flow {

using gx::call1;
using gx::call2;
using gx::call3;
using gx::call4;
using gx::call5;

// ---- flow-state block (17 words, s32) -----------------------------------------------------------
constexpr u32 kFlowState = 0x802CE85Cu;    // index of the flow-state table
constexpr u32 kDisplayStep = 0x802CE860u;  // index of the display-step table
constexpr u32 kSecondStep = 0x802CE864u;   // index of the second display-step table
constexpr u32 kShotFlag = 0x802CE868u;     // shot code of the frame
constexpr u32 kAimMode = 0x802CE86Cu;
constexpr u32 kSkipEnable = 0x802CE870u;  // 1: a button press may skip a second
constexpr u32 kCountdown = 0x802CE874u;   // frames left to decide
constexpr u32 kCountdownStopped = 0x802CE878u;
constexpr u32 kPromptClosed = 0x802CE87Cu;
constexpr u32 kAimDelay = 0x802CE880u;
constexpr u32 kEndTimer = 0x802CE884u;
constexpr u32 kWaitCounter = 0x802CE888u;
constexpr u32 kFlowFrames = 0x802CE88Cu;  // flow frames not paused
constexpr u32 kPromptShown = 0x802CE890u;
constexpr u32 kLinkStatus = 0x802CE894u;  // 0 not linked, 1 other not in the prompt, 2 both in it
constexpr u32 kYesAvailable = 0x802CE898u;
constexpr u32 kAnimCounter = 0x802CE89Cu;
// Beside the block: the idle display's lower-area marker and the gauge words.
constexpr u32 kLowerMarker = 0x802CE858u;   // s32: -1 panel layout, else the credit item's column
constexpr u32 kGaugeTarget = 0x802CE8A0u;   // s32: last segment to show, -1 none
constexpr u32 kGaugeShown = 0x802CE8A4u;    // s32: last segment shown so far
constexpr u32 kSegmentWords = 0x802CFC20u;  // 60 words: 0 hidden, 0x20 shown

constexpr s32 kCountdownStart = 1259;
constexpr s32 kAimDelayStart = 40;
constexpr s32 kWaitFrames = 71;
enum : s32 { LINK_NONE = 0, LINK_OTHER_OUT = 1, LINK_BOTH_IN = 2 };
// Results of the flow-state routines.
enum : s32 { FLOW_GO_ON = 0, FLOW_CONTINUE = 1, FLOW_LEAVE = 2, FLOW_MODE19 = -1 };
constexpr s32 kStateYesTaken = 4;
constexpr s32 kStateClosing = 5;
constexpr s32 kStepIdle = 3;  // the idle display step
constexpr s32 kStepYes = 4;
constexpr s32 kStepNo = 6;

// ---- routine tables and picture data (game program data) ------------------------------------------
constexpr u32 kStateTable = 0x8022A78Cu;    // 6 routine addresses
constexpr u32 kDisplayTable = 0x8022A760u;  // 8 routine addresses
constexpr u32 kSecondTable = 0x8022A780u;   // 3 routine addresses
constexpr u32 kSlideTable = 0x8011AC78u;    // 18 s32: the YES picture's left column
constexpr u32 kHighlights = 0x8011AC60u;    // 3 pairs of colours: YES, NO
constexpr u32 kGaugeGroups = 0x8011ACC0u;   // 6 words: first palette entry of each group
inline u32 highlight_yes(s32 k) { return g::rd32(kHighlights + 8u * u32(k)); }
inline u32 highlight_no(s32 k) { return g::rd32(kHighlights + 8u * u32(k) + 4u); }
inline s32 slide(s32 c) { return g::rds32(kSlideTable + 4u * u32(c)); }

// Tile-table entries of the pictures (13 x 9 at row 10 unless noted).
constexpr u32 kYesPicture = 0x11AA;      // while YES is available
constexpr u32 kYesPictureOff = 0x121F;   // otherwise, and after YES
constexpr u32 kNoPicture = 0x12F8;       // the form that slides
constexpr u32 kNoPictureTaken = 0x136D;  // after NO or a time-out
constexpr s32 kPictureW = 13, kPictureH = 9, kPictureRow = 10;
constexpr u32 kCountdownFrame = 0x1294;  // 10 x 10 at column 15, row 9
constexpr u32 kDigits = 0x1426;          // ten 3 x 4 pictures of 12 entries
constexpr u32 kCreditBoxEntry = 0x14D4;
constexpr u32 kBlank = 0x0020;
constexpr u32 kPaletteBank = 0x7F;
constexpr u32 kYesColour = 25, kNoColour = 26;
constexpr u32 kRingFirst = 80, kRingLast = 91;
constexpr u32 kYesPanel = 12;
constexpr u32 kIdleModel = 0x13DA;

// ---- globals of other parts -------------------------------------------------------------------------
using prog::kPause;
using prog::kTopMode;
constexpr s32 kModeAfterNo = 19;
using prog::kFrameCounter;
using prog::kSwitchNew;
constexpr u32 kSkipInput = 0x100;
using player_record::kRecords;
using player_record::kRecordSize;
using player_record::kLocalIndex;
using player_record::record;
using player_record::local_record;
using player_record::is_local;
using player_record::PR_FLAGS;
using player_record::PR_HOLD;
using player_record::PR_LIVES;
using player_record::PR_RESULT;
using player_record::PR_PROGRESS;
using player_record::kStandBit;
using player_record::kHitsHeldBit;
using player_record::kFlowBit;
using player_record::kContinuePromptBit;
using player_record::kHitReactionBit;
using player_record::kSecondSetBit;  // the continue voice
using player_record::kSideBit;
constexpr u32 kExitClear = ~(kFlowBit | kHitReactionBit);  // flow and hit-reaction bits off
constexpr u16 kContinueTaken = 0x1000;
constexpr u16 kHoldFrames = 240;

using prog::kLinkMode;
using prog::kLinkTimeout;
using prog::kGamePart;  // 1-based part of the game
using prog::kGameFlags;
constexpr u8 kEndFlowBit = 0x02;
using prog::kStartLives;     // settings byte
using prog::kContinuePrice;  // s32: credits a continue costs
using prog::kCredits;        // s32
using prog::kCreditAdded;
using prog::kShotX;  // u16, 0-639
using prog::kShotY;  // u16, 0-479
using prog::kSoundSet;
using prog::kProjectionParam;  // s16
constexpr u32 kDepthC0 = 0x802BF880u, kDepthC1 = 0x802BF884u, kDepthC2 = 0x802BF888u, kDepthC3 = 0x802BF88Cu;

// Shot boxes: (value - low) below the width, unsigned.
inline bool in_range(u32 v, u32 low, u32 width) { return v - low < width; }
inline bool in_no_box_x(u32 x) { return in_range(x, 416, 176); }
inline bool in_yes_box_x(u32 x) { return in_range(x, 48, 176); }
inline bool in_box_y(u32 y) { return in_range(y, 176, 112); }

// ---- routines of this topic ---------------------------------------------------------------------------
constexpr u32 kSlideIn = 0x80015C30u;
constexpr u32 kIdleDisplay = 0x80015D24u;
constexpr u32 kNoSlideOut = 0x80015F88u;
constexpr u32 kYesSlideOut = 0x80016084u;
constexpr u32 kGaugeSetUp = 0x80016180u;
constexpr u32 kGaugeFill = 0x800162D0u;
constexpr u32 kCountdownDisplay = 0x80016448u;  // a0 = frames
constexpr u32 kCountdownStep = 0x800165B8u;     // v0 = frames left, or 1 while not counting
using prog::kFlowEntry;
constexpr u32 kState1 = 0x800166D4u;
constexpr u32 kState2 = 0x8001685Cu;
constexpr u32 kState3 = 0x80016938u;
constexpr u32 kContinueExit = 0x80016A50u;  // a0 = record
constexpr u32 kLeaveExit = 0x80016AE4u;     // a0 = record
using prog::kFlowHandler;
using prog::kFlowAim;
using prog::kCountdownReceive;
constexpr u32 kEmptyStep = 0x80016E8Cu;
constexpr u32 kAnimStart = 0x80016E94u;
constexpr u32 kYesStep = 0x80016EACu;
constexpr u32 kNoStep = 0x80016F64u;
constexpr u32 kEmptyStep2 = 0x8001701Cu;
constexpr u32 kState0 = 0x80017024u;
constexpr u32 kState4 = 0x80017090u;
constexpr u32 kState5 = 0x800170BCu;

// ---- routines of other parts ---------------------------------------------------------------------------
using prog::kClearPage;
using prog::kSetTextMode;
using prog::kTileBlock;  // (column, row, entry, width), fifth: height
using prog::kFillTile;
using prog::kFillEntry;
using prog::kPaletteEntry;
constexpr u32 kColourCopy = 0x80002E94u;  // a0 = colour number
using prog::kPaletteRotate;
using prog::kModelDrawPrefixed;  // model, x, y, z; angles, extra on the stack
using prog::kPanelDraw;
using prog::kPanelWidth;
using prog::kPlayFiling;
using prog::kContinueStart;
using prog::kAutoFireOpen;
using prog::kTimersClear;
using prog::kReloadRequest;
using prog::kCreditBox;
using prog::kState11Step;
using prog::kBlankRow26;
using prog::kPayCredits;
using prog::kCoinsToCredits;
using prog::kForcedRefresh;
using prog::kTan;
using prog::kAimStep;
using prog::kFadeUp;  // (colour, frames)
using prog::kStatsLeave;
using prog::kSoundRequest;
constexpr u32 kCountdownSend = 0x800B2514u;  // a0 = value: link command 0x70
using prog::kViewVoice;
constexpr u32 kStatusShow = 0x800CDAE0u;
using prog::kStatusDisplay;

// ---- shared steps --------------------------------------------------------------------------------------
// A tile block and a one-tile fill with the height as the fifth argument
// (in the caller's frame at sp + 16).
[[nodiscard]] inline bool block(u32 site, s32 col, s32 row, u32 entry, s32 w, s32 h) {
  return call5(kTileBlock, site, u32(col), u32(row), entry, u32(w), u32(h));
}
[[nodiscard]] inline bool fill_tile(u32 site, s32 col, s32 row, u32 tile, s32 w, s32 h) {
  return call5(kFillTile, site, u32(col), u32(row), tile, u32(w), u32(h));
}
[[nodiscard]] inline bool colour(u32 site, u32 entry, u32 rgb) {
  return gx::call_args(kPaletteEntry, site, 3, kPaletteBank, entry, rgb);
}

// The end of the prompt after NO: aim mode 0, countdown stopped, flow state 5,
// and the NO picture after the idle display (60 frames) or nothing (30).
// kClosePromptWords words (an estimate): the three stores 6, the display
// step's test 2, the idle side 3, the other side 2; each side passes over
// the other.
inline constexpr int kClosePromptWords = 13;
inline void close_prompt() {
  g::wr32(kAimMode, 0);
  g::wr32(kCountdownStopped, 1);
  g::wr32(kFlowState, u32(kStateClosing));
  g::charge(6 + 2);
  if (g::rds32(kDisplayStep) == kStepIdle) {
    g::wr32(kEndTimer, 60);
    g::wr32(kDisplayStep, u32(kStepNo));
    g::charge(3);
    gx::skips(2);  // the other side
  } else {
    g::wr32(kEndTimer, 30);
    g::wr32(kDisplayStep, 0);
    g::charge(2);
    gx::skips(3);  // the idle side
  }
}

// The close after its state's test: a flow already closing is not closed
// again (the close passed over).
inline void close_unless_closing(s32 state) {
  if (state != kStateClosing)
    close_prompt();
  else
    gx::skips(kClosePromptWords);  // the close
}

}  // namespace continue_flow
