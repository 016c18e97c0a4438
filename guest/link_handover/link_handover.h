// Guest data of the link hand-over: the state word and counters that keep a
// cabinet answering the other cabinet's object requests for a few seconds
// after it has left its play, the staged copy of the object last sent, the
// link words it reads and clears, and the routines it calls.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"
#include "guest/object_pool/record_layout.h"

namespace link_handover {

// ---- hand-over variables (gp-relative) ---------------------------------------------------------
constexpr u32 kFreshCopy = 0x802CE830u;      // word: 1 at each answer frame, 0 when the staged object was asked for
constexpr u32 kOver = 0x802CE834u;           // word: 1 once the hand-over is over
constexpr u32 kAnswerTimeout = 0x802CE838u;  // s32: answer frames left
constexpr u32 kIdleCount = 0x802CE83Cu;      // s32: answer frames in a row without a request
constexpr u32 kRequested = 0x802CE840u;      // s16: object id asked for in this frame, -1 none
constexpr u32 kState = 0x802CE844u;          // word: entry of the state table
constexpr u32 kCounter = 0x802CE848u;        // s32: wait frames left
constexpr u32 kStagedTail = 0x802CE818u;     // six words: the object's words +604 to +624
constexpr u32 kStaged = 0x802CFAC0u;         // 344 bytes: the object's bytes +24 to +367
constexpr u32 kStagedId = 0x802CFB42u;       // s16: the staged copy of the object's id
constexpr u32 kStateTable = 0x8022A750u;     // routine addresses (game data)

constexpr s32 kWaitFrames = 240;
constexpr s32 kAnswerFrames = 300;
constexpr s32 kIdleLimit = 32;

// ---- link/play block ---------------------------------------------------------------------------
using prog::kLinkMode;
using prog::kLinkTimeout;
using prog::kGameFlags;
constexpr u8 kHandoverBit = 0x01;  // the hand-over runs with the link alive
constexpr u8 kHoldBit = 0x20;      // the wait goes on while it is set

// ---- object pool -------------------------------------------------------------------------------
using object_pool::kPool;
using object_pool::kRecordSize;
using object_record::REC_BLOCK;  // the sent state: the state block from its first byte
constexpr u32 kSentBytes = 344;
using object_record::OBJ_STATE_FLAGS;  // takes OBJF_SENT once the object is sent
using object_record::OBJ_COUNTDOWNS;   // bits 5-7 (a countdown running) keep the object from being sent
using object_record::OBJ_TRACK_SCALE;  // the first of the six words sent as the tail
using object_record::OBJF_SENT;

// ---- routines of this topic --------------------------------------------------------------------
constexpr u32 kLeaveLink = 0x80014E10u;
constexpr u32 kStart = 0x80014E3Cu;
constexpr u32 kWaitState = 0x80014E50u;
constexpr u32 kAnswerState = 0x80014F3Cu;
constexpr u32 kStep = 0x80015164u;
using prog::kHandoverRequest;

// ---- routines of other parts -------------------------------------------------------------------
using prog::kLinkReceive;
using prog::kLinkSend;
constexpr u32 kSendObject = 0x800AF84Cu;  // (&344 bytes, &24 bytes)
using prog::kRecordDriver;
using prog::kHookCaller;
using object_pool::kObjectPass;
using prog::kFindObject;

}  // namespace link_handover
