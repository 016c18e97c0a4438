// Guest data of the two player records as their routes use them: the record
// fields the initialisation, the segment start and the points touch, the
// character bytes, and the routines of other parts of the program called.
// The record layout and the flag bits are the player-record topic's.
#pragma once
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/player_records/player_records.h"
#include "guest/program_addresses.h"
#include "guest/required_field.h"

namespace player_routes {

using player_record::PR_FLAGS;
using player_record::PR_FLAGS_PREV;
using player_record::PR_HOLD;
using player_record::PR_LIVES;
using player_record::PR_NODE;
using player_record::PR_OBJECT_KEY;
using player_record::PR_POINTS;
using player_record::PR_POOL_INDEX;
using player_record::PR_REQUESTS;
using player_record::PR_SCORE;
using player_record::PR_SEG_POINTS;
using player_record::PR_STATE;
using player_record::kStateSegmentBit;
using player_record::kStateDirectionBit;
using player_record::PR_TRACK_LEN;
using player_record::PR_TRACK_POS;
using player_record::PR_UPDATE;

using player_records::kLocalIndex;
using player_records::kRecords;
using player_records::kRecordSize;
using player_records::record;

using player_record::PR_OTHER;
using player_record::PR_SEG_FRAMES;
using player_record::PR_STAND_ROUTINE;
using player_record::kJumpPromptBit;
using player_record::kStandBit;
using player_record::kFlowBit;
using player_record::kNodeDoneBit;
using player_record::kSecondSetBit;  // the character: its sound codes and side-flags byte
using player_record::kSideBit;
using player_record::kStateCountDownBit;  // the stand-bit routine sets it from kStandBit

constexpr u32 kSoundStop = 0x802CE814u;  // s16: sound-stop countdown
using prog::kJumpCount;
using prog::kSoundSet;
using prog::kSideFlags1;  // character with flag bit 1 clear
using prog::kSideFlags2;  // character with flag bit 1 set
using prog::kStartLives;  // settings byte

// ---- routines of this topic ----------------------------------------------------------------------
using prog::kStandRoutine;
using prog::kSegmentStart;
using prog::kRecordInit;
using prog::kAddPoints;

// ---- routines of other parts -------------------------------------------------------------------------
using prog::kApplyBlockFull;
using prog::kApplyBlock;
using prog::kSoundRequest;
using prog::kOnceClear;
using prog::kStatusSwitch;

// The owner test: the record is this cabinet's player's.
inline bool owned(u32 flags) { return player_record::is_local(flags, g::rd32(kLocalIndex)); }

// The character's voice of a record, on its segment start and when its
// automatic gun comes on: the code of its side chosen (the second side's in
// the test's delay slot, the first's after it), the owner test, the sound
// set's test, and the request of the code (a1: the frame's unfilled
// position area at `position`) made at `site`. The split of its words is an
// estimate: the choice 2 and 1, the owner's test 3, the sound set's test 4,
// the call with its moves 6. False when the call ends the program.
struct voice_codes {
  gx::required<u32> first, second;
};
constexpr int kVoiceOwner = 3, kVoiceSetTest = 4, kVoiceCall = 6;
constexpr int kVoiceWords = 2 + 1 + kVoiceOwner + kVoiceSetTest + kVoiceCall;
[[nodiscard]] inline bool character_voice(u32 rec, const voice_codes& codes, u32 site, u32 position) {
  const bool second = (g::rd32(rec + PR_FLAGS) & kSecondSetBit) != 0;
  const u32 code = second ? codes.second : codes.first;
  g::charge(2);
  if (second)
    g::charge(1);
  else
    gx::skips(1);  // the other code
  g::charge(kVoiceOwner);
  if (!owned(g::rd32(rec + PR_FLAGS))) {
    gx::skips(kVoiceSetTest + kVoiceCall);  // the sound set's test and the call
    return true;
  }
  g::charge(kVoiceSetTest);
  if (g::rd16(g::rd32(kSoundSet) + 2u) == 0) {
    gx::skips(kVoiceCall);  // the call
    return true;
  }
  return gx::call4(kSoundRequest, site, code, position, 0, 0);
}

}  // namespace player_routes

// ---- route nodes -------------------------------------------------------------------------------------
namespace player_routes {
using player_record::PR_JUMP_ID;
using player_record::NODE_ALT;
using player_record::NODE_BRANCH;
using player_record::NODE_CONDITION;
using player_record::NODE_FLAGS;
using player_record::NODE_NEXT;
using player_record::kJumpReadyBit;
using player_record::kAltTakenBit;
using player_record::kDoneByConditionBit;
using player_record::kDecisionsOpenBit;
using player_record::kTakeAltBit;
using player_record::kTakeBranchBit;
using player_record::kMayLeaveBit;
using player_record::kJumpBit;
using prog::kMusicTrack;  // s16: music track playing now
constexpr u32 kAdvance = 0x80013E9Cu;
constexpr u32 kMarkDone = 0x80013FA8u;
constexpr u32 kNodeCheck = 0x80014074u;
using prog::kRingLookup;
using prog::kKeyEntry;
using prog::kSoundSetup;
using prog::kFadeStop;
using prog::kReloadRequest;
}  // namespace player_routes

// ---- two-player coordination ------------------------------------------------------------------------
namespace player_routes {
using player_record::kAdvanceBit;
using player_record::kPlayer1Bit;
using player_record::kAtEndBit;
using player_record::NODE_JUMP;
using prog::kLinkTimeout;
constexpr u32 kCoordinate = 0x80014260u;
constexpr u32 kSendPlain = 0x800AB5ACu;   // link command 0x09
constexpr u32 kSendAlt = 0x800AB5C8u;     // link command 0x0A
constexpr u32 kSendBranch = 0x800AB5E4u;  // link command 0x0B
constexpr u32 kSendAdvance = 0x800AB61Cu;
constexpr u32 kSendJump = 0x800AB650u;
}  // namespace player_routes

// ---- per-frame update ---------------------------------------------------------------------------------
namespace player_routes {
using player_record::PR_LINK_NODE_ID;
using player_record::PR_NODE_ID;
using player_record::PR_TIMER18;
using player_record::kAutoGunBit;
using player_record::kTimedStartBit;
using player_record::kHitsHeldBit;
using player_record::kHitReactionBit;
using player_record::kFrozenBit;
using player_record::kLinkDrivenBit;
using prog::kPause;
using prog::kGameFlags;
constexpr s32 kMaxSegFrames = 17999;
constexpr u32 kRecordStep = 0x80014794u;
using prog::kRecordsUpdate;
using prog::kStopAll;
using prog::kFindByKey;  // a0 = key: v0 = pool index or -1
}  // namespace player_routes
