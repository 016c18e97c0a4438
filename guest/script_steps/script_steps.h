// Step routines of objects' scripts: called by the call-routine commands
// with a0 = the object's state block, a1/a2 = the command's parameter words;
// v0 = 1 moves the script on, 0 holds it. Multi-pass steps mark their
// progress with OBJF_WAITING.
#pragma once
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"
#include "guest/object_pool/record_layout.h"
#include "guest/placement_layout/placement_layout.h"

namespace script_steps {

// ---- object record fields ---------------------------------------------------------------
// The steps are handed the state block and reach the record's fields at
// block + in_block(FIELD): OBJ_STATE_FLAGS with OBJF_WAITING (a multi-pass
// step under way) and OBJF_START_ACTION; the script steps' views of
// record_layout.h (SPRING_*, PLACEMENT_ENTRY, EASE_*, PASS_COUNTER,
// VIEW_GOAL_*, VIEW_RATE_*); OBJ_COUNT16 and OBJ_COUNT8 (the spring's
// position and the byte beside it, OBJ_AGE the source a step copies),
// OBJ_COMMAND_WORK (a step's two work words), OBJ_SCRIPT_WAIT (passes left),
// OBJ_LOCAL_POS, OBJ_LOCAL_ANGLES and OBJ_TRACK_SELECT (the action code).
using namespace object_record;
constexpr u32 kActionKeep = 0xFFFFu & ~TRACKSEL_NUMBER;  // bits an action-code write keeps

// ---- player record fields ------------------------------------------------------------------
using player_record::PR_MODE;              // point mode: 1 and 3 one point index, 2 two of them
using player_record::PR_WORK_POINT;        // the index of modes 1 and 3
using player_record::PR_WORK_POINT_FIRST;  // the two of mode 2
using player_record::PR_WORK_POINT_SECOND;

// ---- other globals and routines -----------------------------------------------------------
using object_pool::kCurrentObject;        // word: the pool record whose handler runs
constexpr u32 kDecideMain = 0x800C474Cu;  // (record): the largest decision routine
constexpr u32 kDecideMode = 0x800C3F68u;  // (record, mode 1 or 2): a decision routine
using prog::kViewSound9F;
using prog::kMovementSound;
constexpr u32 kDecidePool = 0x800C565Cu;      // (record, a1-a3): picks a pool record, link message 0x2F
constexpr u32 kDecideDrawn = 0x800C57D4u;     // (record, a1, a2, a3): v0 non-zero when decided
using placement_layout::kLayoutA;             // single: view parameter A
using placement_layout::kLayoutB;             // single: view parameter B
using placement_layout::kLayoutMode;          // s16: the view mode
using placement_layout::kLayoutStamp;         // word: its start stamp
using placement_layout::kSetMode;             // (mode, stamp): a new mode and its stamp
using placement_layout::kEntryCopy;           // (index, &position words, &angle halfwords)
using placement_layout::kPlayerTime0;         // word +0x1A4 of player record 0
using placement_layout::kPlayerTime1;         // and of player record 1
using prog::kLinkQueue;                       // (encoder, &argument, completion, flags): v0 < 0 refused
using prog::kSineTable;                       // Q14 sine halfwords, read uncached
constexpr u32 kSendView = 0x800AE2ECu;        // appends link command 0x39 (A and B) to the outgoing stream
constexpr u32 kEncodeViewMode = 0x800AE248u;  // encoder of link command 0x38 (mode byte, stamp word)
constexpr u32 kViewStep = 0x800CB544u;        // one step of A and B toward their goals
constexpr u32 kListDivisor = 0x802C15F0u;     // single: divisor of the segment lists' values
constexpr u32 kDivisorA = 0x802C15F4u;        // single: divisor of A's goal
constexpr u32 kDivisorB = 0x802C15F8u;        // single: divisor of B's goal

// The sine-table entry of a 16-bit angle (the low 16 bits of `a`).
inline s32 sine(u32 a) { return g::rds16(kSineTable + 2u * (a & 0xFFFFu)); }

}  // namespace script_steps
