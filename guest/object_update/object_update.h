// Scripted objects: the fields of an object body that the per-frame update
// and the script machine use, the update's data in the program, and the
// routines of this topic and its neighbours that others call by address.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace object_update {

using namespace object_record;  // the object record's shared layout

using player_record::PR_FLAGS;
using player_record::PR_POOL_INDEX;
using player_record::PR_STATE;
using player_record::kStateSegmentBit;  // the reference point is the target position
using player_record::kStatePathBit;     // the records the nearest pass takes

// ---- object body (pool record + 24) --------------------------------------------------------
using prog::kFirstBlock;
inline u32 body_of(s32 index) { return kFirstBlock + object_pool::kRecordSize * u32(index); }

// The body's fields: the state block of guest/object_pool/record_layout.h,
// reached at body + in_block(FIELD).

// The state word's bits are the layout's OBJF_* names.

using object_pool::is_shared;  // the object is shared with the other cabinet

// ---- program data ---------------------------------------------------------------------------
constexpr u32 kHandlerTable = 0x8023F6F0u;  // 256 handler addresses by command code
constexpr u32 kFrameScript = 0x8023FC40u;   // the common frame script
constexpr u32 kNearLimit = 0x802C1520u;     // float: distance threshold T
constexpr u32 kStaleText = 0x802C3CA8u;     // text after a stale copy's id
using prog::kSideFlags1;                    // bit 0 read by the pair-side choice
using prog::kSideFlags2;
constexpr u32 kScriptEnd = 0xFFFFFFFFu;

// Player-record fields of the nearest pass: the reference point (the target
// position while kStateSegmentBit is set) and the bound it lowers.
using player_record::PR_POS;
using player_record::PR_TARGET_POS;
using player_record::PR_ADVANCE_BOUND;

// ---- routines ---------------------------------------------------------------------------------
using prog::kEmptyHook;
using prog::kLinkQueue;  // (encoder, argument, completion, flags): v0 < 0 not queued
using prog::kEncode0x1C;
constexpr u32 kEncode1D = 0x800AC9ACu;
using prog::kEncodeRemove;
using prog::kFindBody;
using prog::kCopyService;
using prog::kActivation;
using prog::kRemoveBody;
using prog::kWindowHex;
using prog::kPutChar;
using prog::kWindowPrint;
constexpr u32 kPush = 0x800B7340u;       // (word, body): return-stack push
constexpr u32 kPop = 0x800B736Cu;        // (body): v0 = popped word or 0
constexpr u32 kCondition = 0x800B7214u;  // (code, body): v0 = 1 when it holds
using prog::kFindByKey;                  // (key): v0 = pool index, or -1

}  // namespace object_update

namespace object_update {
// Adds the low byte of `amount` to a counter of body `b` (select bit 0 clear:
// the halfword counter, sign-extended amount; set: the byte counter), unless
// the body is a copy.
void step_counter(u32 b, u32 select, u32 amount);
// Exchanges the running script context with the parked one (command pointer,
// continuation word, return stack, the two halfwords, and the depth, flags
// byte and waiting bit packed in the parked halfword +52).
void swap_contexts(u32 b);
}  // namespace object_update
