// The two player records and this cabinet's index into them: what every
// topic that reads a player record shares. The records lie one after the
// other; the flags word at +0x370 holds the side bit of player 2's record.
#pragma once
#include "guest/gx.h"

namespace player_record {

constexpr u32 kRecords = 0x802F4060u;
constexpr u32 kRecordSize = 1140;
constexpr u32 kRecord1 = 0x802F44D4u;     // player 2's record: kRecords + kRecordSize
constexpr u32 kLocalIndex = 0x802CEE28u;  // word: this cabinet's player index, 0 or 1
constexpr u32 kFlags = 0x370;             // offset of the flags word in a record
constexpr u32 kFlags0 = 0x802F43D0u;      // player 1's flags word
constexpr u32 kFlags1 = 0x802F4844u;      // player 2's flags word
constexpr u32 kSideBit = 0x80000000u;     // flags word: the record of player 2

inline u32 record(u32 index) { return kRecords + kRecordSize * index; }
inline u32 local_record() { return record(g::rd32(kLocalIndex)); }
// A record is this cabinet's when its side bit is set exactly when the local
// player index is non-zero.
inline bool is_local(u32 flags, u32 local_index) { return ((flags & kSideBit) != 0) == (local_index != 0); }

}  // namespace player_record
