// Guest data of the link messages: the 32 message records and their send and
// free lists, the send switch, the id and seen bytes, the records that carry
// messages and acknowledgements in the link frame's command stream, the
// stream pointer, the program stamp and the link-age words; plus the list
// step that the queue and the send pass share.
#pragma once
#include "guest/cabinet_link/cabinet_link.h"
#include "guest/gx.h"
#include "guest/text_layer/text_layer.h"
#include "guest/program_addresses.h"

namespace link_messages {

// ---- message records ------------------------------------------------------------------------
constexpr u32 kRecords = 0x8033A770u;
constexpr u32 kRecordSize = 84;
constexpr s32 kRecordCount = 32;
enum : u32 {
  MSG_PREV = 0,      // s16: previous record on its list, -1 at the head
  MSG_NEXT = 2,      // s16: next record on its list, -1 at the tail
  MSG_PRIORITY = 4,  // s16: 0 most urgent
  MSG_LENGTH = 6,    // u16: payload bytes
  MSG_LIMIT = 8,     // s16: frames to be written into
  MSG_SENT = 10,     // s16: frames written into so far
  MSG_ID = 12,       // byte: record index (bits 0-4), generation (bits 5-7)
  MSG_FLAGS = 13,    // byte: see FLAG_*
  MSG_ON_DONE = 16,  // word: completion routine or 0
  MSG_PAYLOAD = 20,  // 64 bytes of encoded link commands
};
constexpr u32 kPayloadSize = 64;
enum : u32 {
  FLAG_ACK_WANTED = 0x01,
  FLAG_ACKED = 0x02,
  FLAG_USE_STEP = 0x04,  // the use counter in bits 2-7
};
// Why a message ended (the completion routine's a1).
enum : u32 {
  REASON_PUSHED_OUT = 1,
  REASON_LIMIT = 2,
  REASON_ACKED = 4,
  REASON_NEVER_SENT = 8,
};
// The queue request word.
enum : u32 {
  REQUEST_LIMIT = 0xFFFF,
  REQUEST_PRIORITY_SHIFT = 16,
  REQUEST_ACK = 0x01000000u,
};
constexpr u32 kIdIndex = 0x1F, kIdGeneration = 0xE0, kGenerationStep = 0x20;
inline u32 record(s32 i) { return kRecords + kRecordSize * u32(i); }

// ---- queue globals -----------------------------------------------------------------------------
constexpr u32 kSendHead = 0x802CEBB0u;  // s32, -1 empty
constexpr u32 kSendTail = 0x802CEBB4u;
constexpr u32 kFreeHead = 0x802CEBB8u;
constexpr u32 kFreeTail = 0x802CEBBCu;
constexpr u32 kSendSwitch = 0x802CEBC0u;  // s32: 1 on, 0 off
constexpr u32 kNextId = 0x802D1FD0u;      // 32 bytes: the id each record takes next
constexpr u32 kSeen = 0x802D1FF0u;        // 32 bytes: generation and age of the peer's messages
constexpr u32 kFullCount = 0x802CEFE0u;   // byte
constexpr u32 kAgeAtClose = 0x802CEFE4u;  // s32: link_in_age when the frame was last closed
constexpr u32 kAgedOut = 0x1F;            // age bits of a seen byte that no longer hold a message

// ---- the link frame --------------------------------------------------------------------------------
constexpr u32 kStreamPtr = 0x802CEFDCu;  // address of the next byte of the outgoing stream
constexpr u32 kOutLength = cabinet_link::kLinkOutLength;
constexpr u32 kOutData = cabinet_link::kLinkOutData;
constexpr u32 kOutLast = kOutData + 1023;  // the last byte of the outgoing stream
constexpr u32 kOutType = cabinet_link::kLinkOutType;
constexpr u32 kInData = cabinet_link::kLinkInData;
constexpr u32 kInEnd = kInData + 1024;  // the first byte past the incoming stream
constexpr u32 kInType = cabinet_link::kPeerFrameType;
constexpr u32 kInAge = cabinet_link::kLinkFrameAt;  // u16
constexpr u32 kMinFrame = 100, kFrameRoom = 1024;
// Item codes of the command stream (0x01-0xFC are link commands).
enum : u32 { CODE_END = 0x00, CODE_ACK = 0xFD, CODE_ACKED_MESSAGE = 0xFE, CODE_MESSAGE = 0xFF };
// The frame types whose incoming stream is not read.
constexpr u32 kNoFrame = 0, kTestFrame = 5;

// ---- stamp and link state ----------------------------------------------------------------------------
using prog::kDateText;  // "YY?MM?DD??????hh?mm?ss"
constexpr u32 kLinkStamp = cabinet_link::kOwnStamp;
constexpr u32 kPeerStamp = cabinet_link::kPeerStamp;
constexpr u32 kPeerSide = cabinet_link::kPeerSide;
using prog::kPeerSetting;
using prog::kLinkTimeout;
using prog::kAgeMark;

// ---- texts of the program's data --------------------------------------------------------------------
constexpr u32 kPayloadTooLongText = 0x802C35CCu;
constexpr u32 kMonitorRowText = 0x802C35DCu;
constexpr u32 kFrameTooLongText = 0x802C35E0u;
constexpr u32 kLateAckText = 0x802C35F4u;

// ---- the routines ---------------------------------------------------------------------------------------
using prog::kInitQueue;
using prog::kSetSendSwitch;
constexpr u32 kRemove = 0x800A9E10u;  // (index, reasons)
using prog::kLinkQueue;               // (encoder, argument, completion, request word)
constexpr u32 kSendPass = 0x800AA330u;
using prog::kQueueMonitor;
using prog::kCloseFrame;
using prog::kInterpret;
constexpr u32 kMakeStamp = 0x800AAB70u;
using prog::kLinkAge;
using prog::kAgeDropped;

// Routines of other topics.
using prog::kWriteHeader;
using prog::kReadHeader;
using prog::kWindowPrint;
using prog::kWindowAttr;
using text_layer::kPrintHex;

// ---- record fields ------------------------------------------------------------------------------------
inline s32 prev_of(s32 i) { return g::rds16(record(i) + MSG_PREV); }
inline s32 next_of(s32 i) { return g::rds16(record(i) + MSG_NEXT); }
inline void set_prev(s32 i, s32 v) { g::wr16(record(i) + MSG_PREV, u16(v)); }
inline void set_next(s32 i, s32 v) { g::wr16(record(i) + MSG_NEXT, u16(v)); }
inline s32 priority_of(s32 i) { return g::rds16(record(i) + MSG_PRIORITY); }

// Record i changes places with its predecessor on the send list (which it
// must have); the neighbours' links and the list ends follow.
void swap_with_previous(s32 i);
constexpr int kSwapWords = 22 + 2 + 2;  // its words, both sides of each end

}  // namespace link_messages
