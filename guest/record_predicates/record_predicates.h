// Guest data of the small routines that the game's callback tables call on
// objects and player records: predicates answering 0 or 1, setters of guest
// globals, and object routines that track, follow, pick or turn by the
// player records.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace record_predicates {

using player_record::kRecords;                              // 0x802F4060
constexpr u32 kRec1 = player_record::kRecords + player_record::kRecordSize; // 0x802F44D4
using player_record::kLocalIndex;
using prog::kLinkMode;
constexpr u32 kGameFlagWord = 0x802F4020u;  // 32 single-bit flags, sent to the other cabinet

// Player record fields.
constexpr u32 kPrMode = 0x5C;       // word
constexpr u32 kPrTarget = 0x68;     // halfword
constexpr u32 kPrTargetEnd = 0x6A;  // halfword
constexpr u32 kPrValue = 0x1B8;     // s16
constexpr u32 kPrParams = 0x358;    // word: parameter block address
constexpr u32 kPrFlags = 0x370;     // word
constexpr u32 kPrMark = 0x378;      // byte
constexpr u32 kPrOrder = 0x384;     // s32
constexpr u32 kPr388 = 0x388;       // s32
constexpr u32 kPr398 = 0x398;       // s32

// Object script block fields.
constexpr u32 kObFlags = 0x000;     // word; bit 31 held out, bit 8 two-phase marker
constexpr u32 kObValue58 = 0x058;   // s32
constexpr u32 kObByte81 = 0x081;
constexpr u32 kObTracked = 0x09A;   // halfword
constexpr u32 kObSelect = 0x102;    // halfword: bits 2-3 player selection, bit 8 referred record
constexpr u32 kObCopy106 = 0x106;   // halfword

// Routines of other topics.
constexpr u32 kReferredRecord = 0x800B5480u;  // (block): v0 = the player record it refers to
constexpr u32 kCodedMessage = 0x800B5E6Cu;    // (block, code): v0 < 0 when the link queue refused
constexpr u32 kCodedValue = 0x800B5F0Cu;      // (block, code, value): likewise
using prog::kFindObject;                      // (id): v0 = pool index or -1

// The answer of a predicate.
inline void answer(bool v) { g::r(g::V0, v ? 1u : 0u); }

}  // namespace record_predicates
