// Guest data of the end of a play and the screens after it: the player
// time limit and play-time counters, the end-of-game ranking entry, the coin
// step of the play modes, the panel screens of modes 20 and 22 and the 3D
// word screen of mode 18, with the routines of other parts they call.
#pragma once
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/link_handover/link_handover.h"
#include "guest/program_addresses.h"

namespace play_end {

// ---- player records ------------------------------------------------------------------------------
using player_record::kRecords;
using player_record::kRecordSize;
using player_record::kLocalIndex;
using player_record::record;
using player_record::is_local;
using player_record::PR_TIME_LIMIT;
using player_record::kJumpPromptBit;
using player_record::kFlowBit;
using player_record::kFrozenBit;
using player_record::kSecondSetBit;  // the ranking's time slot
using player_record::kSideBit;
constexpr u16 kReloadBit = 0x2;
using player_record::NODE_TIME_LIMIT;
using player_record::NODE_JUMP;  // -1 lets the play-time counters run
constexpr s32 kTimeCap = 359999;
constexpr s32 kDefaultLimit = 2400;
constexpr s32 kWarnBelow = 701;
constexpr u32 kWarnSound = 0x111;

// ---- globals --------------------------------------------------------------------------------------
using prog::kPause;
using prog::kFlowFlags;  // word; bit 2 holds the time limit
using prog::kSoundSet;
using prog::kTopMode;
constexpr u32 kScreenCount = 0x802CE84Cu;  // s32: screen countdown
constexpr u32 kNameEntry = 0x802CE850u;    // word: 1 when the ranking started a name entry
constexpr u32 kCoinArmed = 0x802CE854u;    // u16
constexpr u32 kCoinLink = 0x802CE856u;     // u16: link flag of the mode-21 screen
using prog::kCreditAdded;
using prog::kStateTimer;
constexpr s32 kScreenFrames = 240;

// ---- link/play and game-state blocks ------------------------------------------------------------
using prog::kLinkMode;
using prog::kLinkTimeout;
using prog::kGamePart;  // 1-based part of the game
using prog::kStagePoint;
using prog::kGameFlags;
constexpr u8 kScreenBit = 0x02;
constexpr u32 kSlotTime0 = 0x802F4024u;
constexpr u32 kSlotTime1 = 0x802F402Cu;
constexpr u32 kSlotScore0 = 0x802F4034u;
constexpr u32 kSlotScore1 = 0x802F403Cu;
constexpr u32 kSlotResult0 = 0x802F4044u;  // u16
constexpr u32 kSlotResult1 = 0x802F4046u;  // u16
using player_record::kFlags0;
using player_record::kFlags1;
using player_record::PR_FLAGS;
using player_record::PR_NODE;
using player_record::PR_REQUESTS;
using player_record::PR_RESULT;
using player_record::PR_SCORE;
using player_record::PR_STATE;
using player_record::kStateSegmentBit;
using player_record::PR_TIME_A;
using player_record::PR_TIME_B;

// ---- the hand-over the panel screens run -----------------------------------------------------------
using link_handover::kCounter;
using link_handover::kState;
using link_handover::kStateTable;

// ---- the word of the mode-18 screen --------------------------------------------------------------
constexpr u32 kScreenWord = 0x802C2C8Cu;  // zero-terminated (game data)
constexpr u32 kLetterModels = 2899;       // model of a capital: this plus its code
constexpr s32 kWordSpacing = 0x4000;
constexpr s32 kWordY = 160;
constexpr s32 kWordZ = -204800;
constexpr u32 kWordParam = 0x4000;

// ---- modes -----------------------------------------------------------------------------------------
enum : u32 {
  MODE_AFTER_PLAY = 10,
  MODE_SEQUENCE = 12,
  MODE_WORD_SETUP = 17,
  MODE_WORD = 18,
  MODE_CONTINUE_END = 20,
  MODE_CREDIT_SETUP = 21,
  MODE_CREDIT_END = 22,
  MODE_NAME_ENTRY = 23,
};

// ---- routines of this topic -----------------------------------------------------------------------
using prog::kEmptyRoutine;
using prog::kReloadRequest;
constexpr u32 kLimitStep = 0x80014BA8u;  // a0 = record
using prog::kLocalCounters;
using prog::kRankingEntry;
constexpr u32 kContinueEndSetup = 0x8001541Cu;
constexpr u32 kContinueEndStep = 0x80015550u;
constexpr u32 kCreditEndSetup = 0x800155ECu;
constexpr u32 kCreditEndStep = 0x80015710u;
constexpr u32 kHandoverMode = 0x800157D0u;
constexpr u32 kLetterRow = 0x8001581Cu;  // (&text, x, y, z), fifth: parameter, sixth: spacing
constexpr u32 kWordStep = 0x80015958u;
constexpr u32 kWordSetup = 0x80015AE8u;
using prog::kCoinDisarm;
using prog::kCoinStep;

// ---- routines of other parts ------------------------------------------------------------------------
using prog::kPlayerHitEvent;  // (record, value)
using prog::kSoundRequest;
using prog::kRankInsert;
using prog::kNameEntrySet;
using prog::kSequenceParams;
using prog::kCoinsToCredits;
using prog::kForcedRefresh;
using prog::kSoundSetup;
using prog::kCopyRefs;
using prog::kDisplayBits;
using prog::kReset;
using prog::kScrollClear;
using prog::kFadeDown;  // (colour | mode bits, frames)
using prog::kFadeUp;    // (colour | mode bits, frames)
using prog::kClearPage;
using prog::kPlayFiling;
using prog::kGameEnd;
using prog::kBackdrop;
using prog::kSetTextMode;  // a0 = text screen mode
using prog::kPanelDraw;    // (column, row, panel)
using prog::kSelectSet;
using prog::kLinkReceive;
using prog::kLinkSend;
using prog::kModelDrawPrefixed;  // (model, x, y, z), stack: three angles, parameter

constexpr u32 kFadeBlack = 0x02000000u;  // black with the fade hardware's mode bit

// Where a routine's calls stand, in order: the words it runs between two
// calls lay the next call's site after the last one's return. `run` charges
// words the path runs, `leave` declares words it leaves out that lie there
// in memory, and a call takes its site after the argument moves it charges
// before its jal.
struct sites {
  u32 next;
  u32 operator()(int moves = 0) {
    const u32 s = next + 4 * u32(moves);
    next = s + 8;
    return s;
  }
  void run(int words) {
    g::charge(words);
    next += 4 * u32(words);
  }
  void leave(int words) {
    gx::skips(words);
    next += 4 * u32(words);
  }
};

// A call of the set-ups: a0-a3 set (as gx::call_args), `loads` instructions
// loading them, the last of which sits in the jal's delay slot and so is
// charged with the call's 4.
[[nodiscard]] inline bool slot_call(u32 routine, sites& at, int loads, u32 a0, u32 a1 = 0, u32 a2 = 0, u32 a3 = 0) {
  return gx::call_args(routine, at(loads - 1), loads - 1, a0, a1, a2, a3);
}

// The timed part of a screen step, unless paused: the screen countdown one
// frame on, the fade to black at 41, the text cleared at 1, and below 0 the
// statistics reset, the display bits and the next mode (`next` read then).
// False while an unwind passes.
[[nodiscard]] inline bool screen_countdown(sites& at, u32 (*next)()) {
  // The split of its 26 words is an estimate: the pause's test 3, the count
  // and its test for 41 5 (the store in the branch's slot), the fade's call 3
  // (the 40's move in its slot), the tests for 1 and below 0 3 each, the
  // clear's call 2, the reset's 2, the display bits' 3 (a move in the slot),
  // the mode's store 2.
  g::pc(at.next);
  at.run(3);
  if (g::rds16(kPause) != 0) {
    at.leave(23);  // the countdown's steps
    return true;
  }
  const s32 left = g::rds32(kScreenCount) - 1;
  g::wr32(kScreenCount, u32(left));
  at.run(5);
  if (left == 41) {
    if (!gx::call_args(kFadeUp, at(1), 1, kFadeBlack, 40)) return false;  // fade to black
  } else {
    at.leave(3);  // the fade's call
  }
  at.run(3);
  if (g::rds32(kScreenCount) == 1) {
    if (!g::call(kClearPage, at())) return false;  // text tilemap
  } else {
    at.leave(2);  // the clear's call
  }
  at.run(3);
  if (g::rds32(kScreenCount) < 0) {
    if (!g::call(kReset, at())) return false;  // statistics-screen state
    if (!gx::call_args(kDisplayBits, at(1), 1, 1, 1)) return false;
    g::pc(at.next);
    g::wr32(kTopMode, next());
    at.run(2);
  } else {
    at.leave(7);  // the reset, the display bits and the mode's store
  }
  return true;
}

}  // namespace play_end
