// Step routines of objects' scripts: called by the call-routine commands
// with a0 = the object record, a1/a2 = the command's parameter words; v0 = 1
// moves the script on, 0 holds it. Multi-pass steps mark their progress with
// bit 0x100 of the record's flag word.
#pragma once
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"
#include "guest/placement_layout/placement_layout.h"

namespace script_steps {

// ---- object record fields ---------------------------------------------------------------
constexpr u32 kFlags = 0x000;         // u32: bit 0x100 step started, bit 0x002 action code present
constexpr u32 kStepStarted = 0x100;
constexpr u32 kActionPresent = 0x002;
constexpr u32 kSpringVelocity = 0x050;  // s32
constexpr u32 kSpringTarget = 0x054;    // s32
constexpr u32 kSpringPosition = 0x06C;  // s16
constexpr u32 kSpringByte = 0x06E;      // byte set beside the spring position
constexpr u32 kPlacementIndex = 0x050;  // s32: point-table entry of the placement steps
constexpr u32 kEaseTarget = 0x054;     // u32: bits 0-23 the eased value's target (s24), bit 24 reached
constexpr u32 kEaseReached = 0x01000000u;
constexpr u32 kEaseCopy = 0x058;       // s32: copy of the eased value
constexpr u32 kStepWord = 0x05C;        // s32: a step's first work word (list index, start heading, passes)
constexpr u32 kStepWord2 = 0x060;       // s32: a step's second work word (steps left, target heading)
constexpr u32 kSpringSource = 0x090;    // u16
constexpr u32 kStepCount = 0x092;       // u16, compared as s16: passes left of the approach and the turn
constexpr u32 kGoalA = 0x098;           // single: goal of view parameter A
constexpr u32 kGoalB = 0x09C;           // single: goal of view parameter B
constexpr u32 kRateA = 0x0A0;           // single: added to A per step; 0 settled
constexpr u32 kRateB = 0x0A4;           // single
constexpr u32 kPosition = 0x0A8;        // three s32: x, y, z
constexpr u32 kPositionY = 0x0AC;
constexpr u32 kAngles = 0x0E0;          // three u16: the record's angles
constexpr u32 kHeading = 0x0E2;
constexpr u32 kPassCounter = 0x106;   // u16: high byte the count to reach, low byte passes counted
constexpr u32 kAction = 0x10A;        // u16: bits 0-9 the action code
constexpr u32 kActionKeep = 0xFC00;   // bits an action-code write keeps

// ---- player record fields ------------------------------------------------------------------
using player_record::PR_MODE;                // point mode: 1 and 3 one point index, 2 two of them
using player_record::PR_WORK_POINT;          // the index of modes 1 and 3
using player_record::PR_WORK_POINT_FIRST;    // the two of mode 2
using player_record::PR_WORK_POINT_SECOND;

// ---- other globals and routines -----------------------------------------------------------
using object_pool::kCurrentObject;  // word: the pool record whose handler runs
constexpr u32 kDecideMain = 0x800C474Cu;     // (record): the largest decision routine
constexpr u32 kDecideMode = 0x800C3F68u;     // (record, mode 1 or 2): a decision routine
using prog::kViewSound9F;
using prog::kMovementSound;
constexpr u32 kDecidePool = 0x800C565Cu;     // (record, a1-a3): picks a pool record, link message 0x2F
constexpr u32 kDecideDrawn = 0x800C57D4u;    // (record, a1, a2, a3): v0 non-zero when decided
using placement_layout::kLayoutA;            // single: view parameter A
using placement_layout::kLayoutB;            // single: view parameter B
using placement_layout::kLayoutMode;         // s16: the view mode
using placement_layout::kLayoutStamp;        // word: its start stamp
using placement_layout::kSetMode;            // (mode, stamp): a new mode and its stamp
using placement_layout::kEntryCopy;          // (index, &position words, &angle halfwords)
using placement_layout::kPlayerTime0;        // word +0x1A4 of player record 0
using placement_layout::kPlayerTime1;        // and of player record 1
using prog::kLinkQueue;                      // (encoder, &argument, completion, flags): v0 < 0 refused
using prog::kSineTable;                      // Q14 sine halfwords, read uncached
constexpr u32 kSendView = 0x800AE2ECu;       // appends link command 0x39 (A and B) to the outgoing stream
constexpr u32 kEncodeViewMode = 0x800AE248u; // encoder of link command 0x38 (mode byte, stamp word)
constexpr u32 kViewStep = 0x800CB544u;       // one step of A and B toward their goals
constexpr u32 kListDivisor = 0x802C15F0u;    // single: divisor of the segment lists' values
constexpr u32 kDivisorA = 0x802C15F4u;       // single: divisor of A's goal
constexpr u32 kDivisorB = 0x802C15F8u;       // single: divisor of B's goal

// The sine-table entry of a 16-bit angle (the low 16 bits of `a`).
inline s32 sine(u32 a) { return g::rds16(kSineTable + 2u * (a & 0xFFFFu)); }

}  // namespace script_steps
