// Guest data of the two machines that copy one cabinet's objects and game
// state to the other cabinet of a linked pair: the request machine's globals,
// the link status bytes it reads, and the player-record fields it adjusts.
#pragma once
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace object_transfers {

// Transfer request machine.
constexpr u32 kReqState = 0x802CEC04u;     // s32: state 0-3
constexpr u32 kReqCounter = 0x802CEC08u;   // s32: frames left of the current wait
constexpr u32 kReqArgument = 0x802CEC0Cu;  // word: non-zero selects the variant with bit 6
constexpr u32 kReqHandlers = 0x8023FC90u;  // four handler addresses in the program's data
constexpr u32 kHoldFlag = 0x802CF034u;     // word: the local player record's driver pauses while set

constexpr u32 kReqStart = 0x800C8C30u;     // (argument)
constexpr u32 kReqStep = 0x800C8C40u;      // v0: 0 running, -1 a wait ran out, 1 done
constexpr u32 kReqState0 = 0x800C9344u;
constexpr u32 kReqState1 = 0x800C9394u;
constexpr u32 kReqState2 = 0x800C93FCu;
constexpr u32 kReqState3 = 0x800C9444u;

// Link status bytes, read together as one big-endian word: bits 24-31 this
// cabinet's byte, 16-23 the other cabinet's, 8-15 the other's before the last
// frame, 0-7 the other cabinet's copy of this cabinet's byte.
using prog::kGameFlags;  // 0x802F3FFC
using prog::kLinkTimeout;
constexpr u32 kLinkWordDC = 0x802F3FDCu;  // s32: tested for 1 by the last request state
constexpr u32 kLinkWordE0 = 0x802F3FE0u;  // s32: likewise

// Player record 0 fields adjusted when a request of the variant ends.
constexpr u32 kRec0 = player_record::kRecords;
constexpr u32 kRecFlags = 0x370;   // word
constexpr u32 kRecByte379 = 0x379; // byte
constexpr u32 kRecHalf39C = 0x39C; // halfword
constexpr u32 kRecMode = 0x5C;     // word
constexpr u32 kRecTarget = 0x68;   // halfword

}  // namespace object_transfers
