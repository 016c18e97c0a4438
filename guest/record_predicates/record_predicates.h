// Guest data of the small routines that the game's callback tables call on
// objects and player records: predicates answering 0 or 1, setters of guest
// globals, and object routines that track, follow, pick or turn by the
// player records.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/game_states/game_states.h"
#include "guest/player_records/player_records.h"

namespace record_predicates {

using player_record::kRecords;                              // 0x802F4060
using player_record::kRecord1;                              // 0x802F44D4
using player_record::kLocalIndex;
using player_record::PR_FLAGS;
using prog::kLinkMode;
using prog::kGameFlagWord;
using prog::kLeads;
// The shot callback's words and the stand input (the player records' update reads them).
using player_records::kShotRequest;
using player_records::kShotX;
using player_records::kShotY;
using player_records::kStandInput;
// The freeze words of the game states and the count that starts a fade.
using game_states::kPlayAFreeze;
using game_states::kPlayBFreeze;
using game_states::kPlayBTimer;

// Player record fields.
using player_record::PR_BLEND_MARK;
using player_record::PR_CHANGES;
using player_record::PR_FOLLOW_TRACK;
using player_record::PR_LAST_SEEN;
using player_record::PR_NODE;          // the parameter block's address
using player_record::PR_POINTS;
using player_record::PR_SEG_FRAMES;
using player_record::PR_SEG_POINTS;    // the order the pickers compare
using player_record::PR_STATE;
using player_record::PR_TARGET_POS;    // its y word is copied less 0x3000 into a following object
using player_record::PR_TRACK_LEN;
using player_record::PR_TRACK_POS;
using player_record::PR_WORK_HALF;
using player_record::PR_WORK_PICK;
using player_record::PR_WORK_STEP;
constexpr u32 kPrPickGate = 0x02000000u;  // bit of PR_STATE that lets PR_WORK_PICK count

// Object script block fields.
constexpr u32 kObFlags = 0x000;     // word; bit 31 held out, bit 8 two-phase marker
// Words 4 and 5 of the action slot table (+0x3C + 4k), which these objects
// use for their own values: the sine drift keeps its phase in word 4; the
// record followers keep the address of their step table in word 5; the
// smaller-value picker writes word 4 from word 5 shifted up by 8.
constexpr u32 kObSlotWord4 = 0x04C;  // word
constexpr u32 kObSlotWord5 = 0x050;  // word
constexpr u32 kObValue58 = 0x058;   // s32
constexpr u32 kObTurnStart = 0x05C; // word: eased turn's start angle
constexpr u32 kObTurnEnd = 0x060;   // word: eased turn's target, within 0x8000 of the start
constexpr u32 kObTurnLeft = 0x092;  // s16: eased turn's steps left
constexpr u32 kObClear98 = 0x098;   // word
constexpr u32 kObTurnRate = 0x09C;  // s32: added to +0xE4 and decayed
constexpr u32 kObClearA0 = 0x0A0;   // word
constexpr u32 kObPose = 0x0A8;      // three words
constexpr u32 kObDrift = 0x0AC;     // word: receives the sine step
constexpr u32 kObPosition = 0x0B4;  // three s32: the object's position
constexpr u32 kObAngles = 0x0E0;    // three u16
constexpr u32 kObHeading = 0x0E2;   // u16: turned by the homing and eased turns
constexpr u32 kObRoll = 0x0E4;      // u16: driven by the turn rate
constexpr u32 kObTurnAngles = 0x0E6; // three u16: the homing turn's matrix angles
constexpr u32 kObEntryWords = 0x138; // three words copied from a step-table entry
constexpr u32 kObEntryHalf = 0x132; // u16
constexpr u32 kObTargetId = 0x144;  // s16: the homing turn's target object, -1 a player
constexpr u32 kObAction = 0x10A;    // u16: bits 0-9 the action code
constexpr u32 kObByte81 = 0x081;
constexpr u32 kObTracked = 0x09A;   // halfword
constexpr u32 kObSelect = 0x102;    // halfword: bits 2-3 player selection, bit 8 referred record
constexpr u32 kObCopy106 = 0x106;   // halfword

// Routines of other topics.
using prog::kPlayerOf;
using prog::kRunBoth;
using prog::kRunBothArg;
using prog::kFindObject;                      // (id): v0 = pool index or -1
using prog::kFindBody;                        // (id): v0 = the object's script block or -1
using prog::kActionHelper;                    // (code, repeats, flags, block)
using prog::kAngleMatrix;                     // (x, y, z, nine halfwords): Q14 matrix
using prog::kArctan;                          // f0 := atan2(f12, f14)
using prog::kSineTable;                       // Q14 sine halfwords, read uncached
using prog::kOpenById;
using prog::kWindowHex;

// The sine-table entry of a 16-bit angle (the low 16 bits of `a`).
inline s32 sine(u32 a) { return g::rds16(kSineTable + 2u * (a & 0xFFFFu)); }

// The answer of a predicate.
inline void answer(bool v) { g::r(g::V0, v ? 1u : 0u); }

}  // namespace record_predicates
