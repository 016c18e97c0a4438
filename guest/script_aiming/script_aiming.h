// Guest data of the object script commands that bind objects to parents,
// give values to their parts and tell the other cabinet about it: script
// block offsets, the routines of other topics they call, and the steps that
// several commands share.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/object_pool/part_search.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace script_aiming {

using player_record::PR_FLAGS;
using player_record::PR_STATE;
using player_record::PR_OFFSET_POINT;  // the aim point while kStateSegmentBit is set
using player_record::kStateSegmentBit;

using namespace object_record;  // the object record's shared layout

// ---- script block: the state block of guest/object_pool/record_layout.h, reached at
// block + in_block(FIELD) (the block is the record's +24).
using object_record::OBJF_LINK_FED;  // the object is the other cabinet's: it does not act on its own
using object_record::OBJF_WAITING;   // a waiting command is running

// A player record's flags word: its bits by player_record's names (kSecondSetBit
// tells which of the two player sets it is).

// ---- part records: value A is the part's model pair (PART_MODEL, PART_MODEL_ALT; for part 0
// the object's own OBJ_MODEL and OBJ_MODEL_LAST), value B its PART_SPAWN_MODEL word, a request
// its order (PART_ORDER_CODE, PART_ORDER_POINT, PART_ORDER_WORD), a preset its PART_PRESET and
// the preset entry's word +20 in PART_POINT_TABLE.

// ---- routines of other topics ----------------------------------------------------------------
using prog::kLinkQueue;  // (encoder, argument, completion, flags): v0 < 0 refused
using prog::kBindByIndex;
using prog::kOrientation;
using prog::kRunBoth;
using prog::kPlayerOf;
using prog::kPerPlayerValue;
using prog::kActionHelper;                // (action, state, options, block)
constexpr u32 kAwardValue = 0x800B3894u;  // (player, option bit, value, set-up bits): points awarded
constexpr u32 kAwardStep = 0x800B37C8u;   // (player, option bit, step, set-up bits): table amount awarded
using prog::kWindowPrint;
using prog::kObjectEyeProject;
using prog::kPointDisplay;
constexpr u32 kEncodePoints = 0x800B1478u;  // encoder of link message 0x5A
using prog::kRunBothArg;
using prog::kActionRequest;
constexpr u32 kRandomAction = 0x800BEE00u;  // (block, &entries, count): one entry's action at random
using prog::kAimNear;
using prog::kAimClose;
using prog::kWindowHex;
using prog::kEmptyMessage;
using prog::kEmptyDecision;
using prog::kEncodeAction;
using prog::kRequestRoutines;
constexpr u32 kActionFlags = 0x00020004u;   // priority 2, send limit 4 frames, unacknowledged
constexpr u32 kEncodeAttach = 0x800AE678u;  // encoder of link message 0x3C
constexpr u32 kEncodePartA = 0x800AE78Cu;   // encoder of link message 0x3D
constexpr u32 kEncodePartB = 0x800AEC90u;   // encoder of link message 0x3F
constexpr u32 kEncodePreset = 0x800AEA10u;  // encoder of link message 0x3E
constexpr u32 kEncodeHeight = 0x800AEFBCu;  // encoder of link message 0x41
constexpr u32 kEncodeShared = 0x800AEED4u;  // encoder of link message 0x40
constexpr u32 kEncodeTurn = 0x800B1CC4u;    // encoder of link message 0x67
using prog::kPartStates;
constexpr u32 kAcked = 0x01000020u;         // acknowledged, priority 0, send limit 32 frames
constexpr u32 kUnackedPrio3 = 0x00030003u;  // not acknowledged, priority 3, send limit 3 frames

// A block whose object is shared tells the other cabinet what happens to it.
using object_pool::is_shared;

// The part chain's walk of the part search and of the action request's part:
// a pass of 12 words (in the pool 5, the part's test 3, the next index 4).
inline constexpr int kPartChainPass = 5 + 3 + 4;
inline constexpr object_pool::part_walk kPartChainWalk{.pass_pc = 0,
                                                       .pass = 0,
                                                       .pass_loop = 0,
                                                       .in_pool = 5,
                                                       .in_pool_loop = 0,
                                                       .kind = 0,
                                                       .not_object = 0,
                                                       .wrong = 0,
                                                       .part = 3,
                                                       .next_loop = 4,
                                                       .none = -2,
                                                       .wrong_kind = -3};

// The part search: walks the records that follow the current object record on
// the active list for the part record of kind 2 carrying part number `part`.
// Result: its pool index, -1 when the current record is not findable, -2 at a
// findable record or the list's end, -3 at a record of another kind.
// The search's words in the routines that run it: the current record's test
// 4, the first index 3, the walk's pass 12.
constexpr int kFindPartWords = 4 + 3 + kPartChainPass;
s32 find_part(s16 part);

// The first part record behind the current object that takes action
// requests: kind 2 with its PART_ROUTINE set. -1, -2, -3 as the part search.
// Its words in the routines that run it: the current record's test 4, the
// first index 2, the walk's pass 12.
constexpr int kRequestPartWords = 4 + 2 + kPartChainPass;
s32 request_part();

// Files an action: on the part record `request_part` finds, the request flag,
// event word `er`, the point at `pt` and code word `x` of the code table;
// then the 20-byte argument block at `args` (event word `em`, the point,
// action code `y`, the object id) queued as the table-coded message whatever
// the search found. False when an unwind passes through the queue call.
[[nodiscard]] bool file_action(u32 b, u32 pt, u32 er, u32 em, u32 x, u32 y, u32 args, u32 site);
// Its words on every path: the search, the request's stores 16, the
// argument block 12 and the queue's four moves and pair.
constexpr int kFiledWords = kRequestPartWords + 16 + 12 + 6;

// Queues a link message with no completion routine; false when an unwind
// passes through. `refused` tells whether the queue answered negative.
[[nodiscard]] inline bool queue(u32 site, u32 encoder, u32 arg, u32 flags, bool& refused) {
  if (!gx::call4(kLinkQueue, site, encoder, arg, 0, flags)) return false;
  g::charge(2);
  refused = s32(g::r(g::V0)) < 0;
  return true;
}

}  // namespace script_aiming
