// Guest data of the two machines that copy one cabinet's objects and game
// state to the other cabinet of a linked pair: the request machine's globals,
// the link status bytes it reads, and the player-record fields it adjusts.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/record_layout.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace object_transfers {

// Transfer request machine.
constexpr u32 kReqState = 0x802CEC04u;     // s32: state 0-3
constexpr u32 kReqCounter = 0x802CEC08u;   // s32: frames left of the current wait
constexpr u32 kReqArgument = 0x802CEC0Cu;  // word: non-zero selects the variant with bit 6
constexpr u32 kReqHandlers = 0x8023FC90u;  // four handler addresses in the program's data
using prog::kHoldFlag;                     // word: the local player record's driver pauses while set

using prog::kReqStart;
using prog::kReqStep;
constexpr u32 kReqState0 = 0x800C9344u;
constexpr u32 kReqState1 = 0x800C9394u;
constexpr u32 kReqState2 = 0x800C93FCu;
constexpr u32 kReqState3 = 0x800C9444u;

// Link status bytes, read together as one big-endian word: bits 24-31 this
// cabinet's byte, 16-23 the other cabinet's, 8-15 the other's before the last
// frame, 0-7 the other cabinet's copy of this cabinet's byte.
using prog::kGameFlags;  // 0x802F3FFC
using prog::kLinkTimeout;
using prog::kGamePart;    // s32: tested for 1 by the last request state
using prog::kStagePoint;  // s32: likewise

// Player record 0 fields adjusted when a request of the variant ends.
using player_record::kRecords;
using player_record::PR_FLAGS;
using player_record::PR_LINK_NODE_ID;
using player_record::PR_MARK_A;
using player_record::PR_MARK_B;
using player_record::PR_NODE_ID;
using player_record::PR_PROGRESS;
using player_record::PR_SEG_FRAMES;
using player_record::PR_STATE;
using player_record::PR_TIME_A;
using player_record::PR_TIME_B;
using player_record::PR_TRACK_POS;
using player_record::PR_RESULT;  // u16: the result bits
using player_record::kStateSegmentBit;
using player_record::kStateDirectionBit;

// Object id table and the transfer passes.
constexpr u32 kIdTable = 0x802D2050u;  // 128 halfwords: ids of the objects to send
constexpr u32 kIdCapacity = 128;
constexpr u32 kIdCount = 0x802CEC14u;       // s32
constexpr u32 kIdPos = 0x802CEC18u;         // s32: next id a pass sends
constexpr u32 kPassPause = 0x802CEC1Cu;     // s32: calls the state pass skips
using prog::kStartKeys;                     // halfword: record 0 +0x35C at the table's filling
constexpr u32 kSaved35C1 = 0x802CEC26u;     // halfword: record 1 +0x35C
constexpr u32 kSendState = 0x802CEC10u;     // s32: state of the transfer send machine
constexpr u32 kOverflowText = 0x802C3DCCu;  // message string in the program's data

constexpr u32 kFillIds = 0x800C8DA8u;
constexpr u32 kStatePass = 0x800C8F10u;
constexpr u32 kPlayerBlock = 0x800C90BCu;
constexpr u32 kExtraPass = 0x800C91BCu;

// Encoders of the transfer messages, and the queue's flags for them
// (acknowledged, priority 0, 32 frames).
constexpr u32 kEncClass0 = 0x800AFAD8u;   // 0x4D
constexpr u32 kEncClass1 = 0x800AFCDCu;   // 0x4E
constexpr u32 kEncClass2 = 0x800AFF60u;   // 0x4F or 0x50
constexpr u32 kEncClass3 = 0x800B01CCu;   // 0x51
constexpr u32 kEncGame52 = 0x800B0248u;   // 0x52: 32 bytes from 0x802F4000
constexpr u32 kEncGame53 = 0x800B02ACu;   // 0x53: 52 bytes from 0x802F4020
constexpr u32 kEncView54 = 0x800B0338u;   // 0x54: the view and colour block
constexpr u32 kEncPlayers = 0x800B03C4u;  // 0x55: the player transfer block
constexpr u32 kEncExtra = 0x800B099Cu;    // 0x56: an object's extra state
constexpr u32 kQueueFlags = 0x01000020u;
using prog::kWindowAttr;
using prog::kWindowPrint;

// Transfer send machine.
constexpr u32 kSendHandlers = 0x8023FCA0u;  // handler addresses in the program's data
constexpr u32 kSendPause = 0x802CEC20u;     // s32: calls before the 32-byte block goes
using prog::kLinkMode;
using prog::kSendStart;
using prog::kSendStep;
constexpr u32 kSendIdle = 0x800C94E4u;
constexpr u32 kSendWait = 0x800C94FCu;
constexpr u32 kSendSetPause = 0x800C956Cu;
constexpr u32 kSendGame52 = 0x800C9588u;
constexpr u32 kSendGame53 = 0x800C95E8u;
constexpr u32 kSendSaveView = 0x800C9630u;
constexpr u32 kSendView54 = 0x800C9664u;
constexpr u32 kSendEnd = 0x800C96ACu;
using prog::kViewBlock;                    // 60 bytes: view parameters, value slots, colour pairs
constexpr u32 kSaveView = 0x800950A8u;     // (block): view parameters into it
constexpr u32 kRestoreView = 0x800950D8u;  // (block): view parameters from it

// Applying received blocks.
using prog::kAfterGameBlock;
using prog::kAfterViewBlock;
using prog::kSideFlags1;                   // byte: flags of side 1; bit 1 the last gauge change climbed
using prog::kSideFlags2;                   // byte: flags of side 2
using prog::kMusicTrack;                   // halfword: current track, 0xFFFF none
constexpr u32 kColourPair1 = 0x8033A768u;  // curve | colour index << 4, entry count
constexpr u32 kColourPair2 = 0x8033A76Au;
using prog::kColourTable;
using prog::kGaugeChange;
using prog::kSelectMusic;

// This cabinet's player record.
inline u32 local_record() {
  return player_record::kRecords + player_record::kRecordSize * g::rd32(player_record::kLocalIndex);
}

// Object state class from an object's flag word: 2 (OBJF_SHARED), 0
// (OBJF_LOCAL clear), 1 (OBJF_LOCAL and OBJF_BOUND), 3 (OBJF_LOCAL alone).
inline int state_class(u32 flags) {
  if (flags & object_record::OBJF_SHARED) return 2;
  if (!(flags & object_record::OBJF_LOCAL)) return 0;
  return (flags & object_record::OBJF_BOUND) ? 1 : 3;
}

}  // namespace object_transfers
