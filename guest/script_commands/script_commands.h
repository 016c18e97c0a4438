// Guest data of the object script commands: the script block's fields that
// the command handlers read and write, the routines of other parts of the
// object system that they call, and the small steps several commands share
// (the sending test, the command pointer's advance, the player key).
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace script_commands {

using namespace object_record;  // the object record's shared layout
using player_record::PR_FLAGS;

// ---- script block fields: the state block of guest/object_pool/record_layout.h, reached at
// block + in_block(FIELD) (the block is the record + 24).

// Script flag bits.
enum : u32 {
  SF_ACTIVE = 0x1,
  SF_ACTION_CHANGED = 0x2,
  SF_LINKED_HOLD = 0x10,
  SF_LINKED = 0x20,
  SF_SEND_FIELD = 0x30,
  SF_ACTIVATED = 0x40,
  SF_WAITING = 0x100,
  SF_STATE_WORD = 0x100000,
  SF_SPARED = 0x802000,
  SF_SENDS = 0x800000,
  SF_NOTICE = 0x1000000,
  SF_FORCED = 0x10000000,
  SF_REMOTE = 0x80000000u,
};

// ---- routines of the object system and the link ------------------------------------------
using prog::kLinkQueue;  // (encoder, argument, completion, flags): v0 < 0 refused
using prog::kEncodeRemove;
constexpr u32 kEncodeSignal = 0x800AB874u;  // encoder of the one-byte message 0x10
using prog::kRemoveByOwner;
using prog::kRunBoth;
using prog::kFindByKey;
using prog::kReloadRequest;
using prog::kEmptyMessage;
constexpr u32 kNoticeText = 0x802C3D0Cu;  // game data: the notice text it is handed
using prog::kRandomRange;
using prog::kActionHelper;  // (action, state, options, block)

using prog::kRestartScript;
constexpr u32 kEncodeEvent = 0x800ACC58u;  // encoder of the event message 0x1F
constexpr u32 kEncodeLink = 0x800AF3D8u;   // encoder of the link message 0x45
using prog::kCountA;
using prog::kReactionScript;

constexpr u32 kFlagsUnacked4 = 4;           // priority 0, send limit 4 frames
constexpr u32 kFlagsAcked32 = 0x01000020u;  // acknowledged, priority 0, send limit 32 frames

constexpr u32 kBlocks = object_pool::kPool + object_pool::REC_BLOCK;  // script block of record 0
inline u32 block_of(s32 index) { return kBlocks + object_pool::kRecordSize * u32(index); }

// ---- shared steps ---------------------------------------------------------------------------
// The sending test: the other cabinet is told about objects whose flags have
// bit 0x800000 set or their two bits 0x30 other than exactly 0x10.
inline bool sends(u32 flags) { return (flags & SF_SENDS) != 0 || (flags & SF_SEND_FIELD) != 0x10; }
inline bool block_sends(u32 block) { return sends(g::rd32(block + in_block(OBJ_STATE_FLAGS))); }

// Command pointer += n (read again: a call may have moved it).
inline void advance(u32 block, u32 n) {
  g::wr32(block + in_block(OBJ_SCRIPT_PC), g::rd32(block + in_block(OBJ_SCRIPT_PC)) + n);
}

// A record of the pool is live when bit 0 of its flags is set and bit 15 clear.
inline bool live(u32 rec) {
  const u16 f = g::rd16(rec + object_pool::REC_FLAGS);
  return (f & object_pool::RECF_FINDABLE) != 0 && (f & object_pool::RECF_RELEASE) == 0;
}

// This cabinet's player key: the unsigned halfword +10 of the parameter block
// whose address is word +856 of this cabinet's player record.
using player_record::PR_NODE;  // the record's parameter block (its route node)
inline u32 player_key() { return g::rd16(g::rd32(player_record::local_record() + PR_NODE) + 10); }

// Bits of a player record's flags word that the commands test.
using player_record::kPlayerBit;
using player_record::kPlayer1Bit;
using player_record::kPlayer2Bit;
using player_record::kOpenToShotsBit;
using player_record::kShotBit;
using player_record::kAltTakenBit;
using player_record::kLinkDrivenBit;
using player_record::kSideBit;
constexpr u32 kSelectionBits = kPlayer1Bit | kPlayer2Bit;

// The condition byte of D - S: N 8, Z 4, V 2 (signed overflow), C 1 (D < S unsigned).
inline u8 condition(u32 d, u32 s) {
  const u32 r = d - s;
  return u8((s32(r) < 0 ? 8 : 0) | (r == 0 ? 4 : 0) | ((((d ^ s) & (d ^ r)) >> 31) ? 2 : 0) | (d < s ? 1 : 0));
}

// Queues the end-of-object message 0x20 for `block` (unacknowledged,
// priority 0, four frames); false while an unwind passes. v0 < 0: refused.
[[nodiscard]] inline bool queue_end_message(u32 block, u32 site) {
  return gx::call4(kLinkQueue, site, kEncodeRemove, block, 0, kFlagsUnacked4);
}

}  // namespace script_commands
