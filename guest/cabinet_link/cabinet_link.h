// Guest data of the cabinet link: the K3J6 link chip's registers, link RAM
// with its four transmit buffers and the receive area, the driver's ring of
// received packets and transmit counters, and the per-frame packet layer's
// sequence, state, lag, frame buffers and identity words.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace cabinet_link {

// ---- the chip -------------------------------------------------------------------------------
constexpr u32 reg(u32 n) { return 0xA6400000u + 2u * n; }
enum : u32 {
  R0_RX_WAITING = 0x0002,  // register 0: a received packet waits
  R0_TX_IDLE = 0x0004,     // register 0: the transmitter is idle
};
constexpr u32 kLinkRam = 0xA6200000u;      // 8,192 halfword words, one byte each
constexpr u32 kReceiveArea = 0xA6202000u;  // words 0x1000-0x1FFF
constexpr u32 kEndMark = 0x0100;           // on the last word of a packet
constexpr u32 kMarker = 0x5A;              // the first byte of a link packet
inline u32 link_word(u32 i) { return kLinkRam + 2u * i; }
inline u32 rx_word(u32 j) { return kReceiveArea + 2u * (j & 0x0FFFu); }

// ---- the driver -----------------------------------------------------------------------------
constexpr u32 kTxLeft = 0x802CEDE0u;   // s16: words of the packet not yet handed over
constexpr u32 kTxSends = 0x802CEDE6u;  // s16: sends of the newest packet still to start
constexpr u32 kTxBuf = 0x802CEDEAu;    // s16: word index of the newest packet's buffer
constexpr u32 kRxHead = 0x802CEDDEu;   // s16: next ring slot to fill
constexpr u32 kRxDone = 0x802CEDDAu;   // s16: slot taken in last
using prog::kLinkNoEndCount;           // u16 counts
using prog::kLinkBadMarkerCount;
using prog::kLinkBadSumCount;
constexpr u32 kRxRing = 0x802F30A0u;  // 16 slots: count, start word, end-mark distance
constexpr u32 kRingSlots = 16;
inline u32 ring_slot(u32 k) { return kRxRing + 6u * k; }
constexpr u32 kEndSearch = 8;  // words looked at for the end mark

constexpr u32 kReset = 0x8000C30Cu;
constexpr u32 kService = 0x8000BEACu;
constexpr u32 kTransmit = 0x8000BB6Cu;
constexpr u32 kReceive = 0x8000BD24u;
using prog::kEmptyHook;

// ---- the packet layer -----------------------------------------------------------------------
using prog::kLinkFrameCounter;           // u16
using prog::kLinkState;                  // u16
using prog::kLinkFrameAt;                // u16
using prog::kPeerFrameType;              // byte
constexpr u32 kPeerField = 0x802F3503u;  // byte
using prog::kLinkInLength;               // u16
using prog::kLinkInData;                 // 1024 bytes
constexpr u32 kRxCopy = 0x802F3510u;     // bytes 1 .. N-3 of the packet taken in
using prog::kLinkOutLength;              // u16
using prog::kLinkOutData;                // 1024 bytes
using prog::kLinkOutType;                // byte
using prog::kOwnStamp;
using prog::kPeerStamp;
using prog::kPeerSide;
using prog::kPeerSetting;
using prog::kSideSetting;  // settings byte 3
using prog::kLinkSetting;  // settings byte 5
constexpr u32 kLostLag = 17;

constexpr u32 kPacketService = 0x8000BF38u;
constexpr u32 kTakeIn = 0x8000B8F0u;
constexpr u32 kNoReception = 0x8000BB28u;

// The jump table of the field byte and its ten cases, fields 0-9 in order.
constexpr u32 kFieldTable = 0x8011A970u;
constexpr u32 kFieldCases[10] = {0x8000C18Cu, 0x8000C198u, 0x8000C1A8u, 0x8000C1BCu, 0x8000C1CCu,
                                 0x8000C1E0u, 0x8000C1F4u, 0x8000C208u, 0x8000C218u, 0x8000C228u};

// A transmit buffer of 1024 words: two count words and at most 1022 packet
// bytes, so at most 1014 frame bytes.
constexpr u32 kBufferWords = 0x400;
constexpr u32 kMaxFrame = kBufferWords - 2 - 8;
// Packets of fewer than 8 bytes carry no complete header; more than 1024
// do not fit the incoming frame.
constexpr u32 kMinPacket = 8, kMaxPacket = 1024;

}  // namespace cabinet_link
