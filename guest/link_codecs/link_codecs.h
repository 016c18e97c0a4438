// Guest data of the link message codecs: the frame header's flags and the
// status, stamp and pause words it carries, the two player records' fields
// that the player block and the short messages move, the object record fields
// of the object messages, the routines they call, and the byte-at-a-time
// stream readers and writers that every encoder and decoder uses.
#pragma once
#include <initializer_list>

#include "guest/cabinet_link/cabinet_link.h"
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/link_messages/link_messages.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"

namespace link_codecs {

using namespace object_record;  // the object record's shared layout

using link_messages::kInData;
using link_messages::kInEnd;
using link_messages::kStreamPtr;

// ---- frame header -----------------------------------------------------------------------------
enum : u32 {
  HDR_PAUSED = 0x01,        // the writer's pause state (with HDR_PAUSE_TOGGLE)
  HDR_PAUSE_TOGGLE = 0x02,  // a pause toggle was pressed this frame
  HDR_RESUME = 0x04,        // the resume switch is repeating
  HDR_WANT_STAMP = 0x08,    // the writer has no peer stamp yet
  HDR_HAS_STAMP = 0x10,     // stamp and side byte follow
};
constexpr u32 kShortHeader = 3, kLongHeader = 8;

using prog::kGameFlags;
using prog::kPeerStatus;  // byte: the other's, last frame read
using prog::kPeerStatus2;
using prog::kEcho;
constexpr u32 kStampWanted = 0x802CEBD4u;  // s32: 8 while the other asks for our stamp
using prog::kSide;
constexpr u32 kLinkTimeout = link_messages::kLinkTimeout;
constexpr u32 kOwnStamp = cabinet_link::kOwnStamp;
constexpr u32 kPeerStamp = cabinet_link::kPeerStamp;
constexpr u32 kPeerSide = cabinet_link::kPeerSide;
using prog::kPeerSetting;
constexpr u32 kLinkSetting = cabinet_link::kLinkSetting;  // settings byte 5

using prog::kPause;
using prog::kFlowFlags;  // word: bit 8 asks the pause switch to end the pause
constexpr u32 kEndPause = 0x100;
using prog::kP2New;        // u16: second input, new presses
using prog::kP2Repeat;     // u16: second input, auto-repeat
using prog::kSwitchNew;    // u16: system switches newly set
using prog::kDipSwitches;  // u16: DIP switches
constexpr u32 kDipNoPauseSwitch = 0x0080;

// ---- player records --------------------------------------------------------------------------
using player_record::kRecords;
using player_record::kRecord1;
using player_record::PR_CMD_COUNTER;
using player_record::PR_COUNTER;
using player_record::PR_FLAGS;
using player_record::PR_FLAGS_PREV;
using player_record::PR_NODE;
using player_record::PR_REQUESTS;
using player_record::PR_STATE;
using player_record::kStatePathBit;
using player_record::kStateCounterBit;
using player_record::kStateCommandBit;
using player_record::PR_WORK_HALF;     // items 0x03/0x04
using player_record::PR_NODE_ID;       // sent in the player block, compared by items 0x0D/0x0F
using player_record::PR_LINK_NODE_ID;  // receives the other cabinet's PR_NODE_ID
using player_record::PR_JUMP_ID;       // the value of item 0x0F
using player_record::kLinkDrivenBit;   // the record is driven by the other cabinet
// The route decision bits the link commands 0x09-0x0C, 0x0D-0x0F write.
using player_record::kAltTakenBit;
using player_record::kDecisionsOpenBit;
using player_record::kTakeAltBit;
using player_record::kTakeBranchBit;
using player_record::kNodeDoneBit;
using player_record::kAdvanceBit;
using player_record::kAtEndBit;
using player_record::kJumpBit;
using prog::kMusicState;                // u16: ours
using prog::kPeerMusicState;            // u16: the other cabinet's
constexpr u32 kNotice0D = 0x802CEBC4u;  // s16: value of item 0x0D
constexpr u32 kNotice0F = 0x802CEBC6u;  // s16: value of item 0x0F
constexpr u32 kCount0D = 0x802CEBC8u;   // s32: frames 0x0D is still sent
constexpr u32 kCount0F = 0x802CEBCCu;   // s32: frames 0x0F is still sent
constexpr u32 kNoticeFrames = 32;

// ---- object records ---------------------------------------------------------------------------
using object_pool::kPool;
using object_pool::kActiveHead;
using object_pool::record;
// Record fields: the shared layout of guest/object_pool/record_layout.h.
// ---- tables of the program's data -----------------------------------------------------------------
using prog::kIdTableA;
constexpr u32 kShortOpcodes = 0x80135AA0u;    // bytes, by action kind
constexpr u32 kLongOpcodes = 0x80135AACu;     // 4 bytes
constexpr u32 kActionOpcodesA = 0x80135AB0u;  // 2 bytes
constexpr u32 kActionOpcodesB = 0x80135AB4u;  // 2 bytes
using prog::kRequestRoutines;
constexpr u32 kSelectorCount = 47;
constexpr u32 kViewScale = 0x802C14C0u;  // float
constexpr u32 kViewFloatA = 0x802CEFA0u, kViewFloatB = 0x802CEFA4u;

// ---- routines of other topics ------------------------------------------------------------------------
constexpr u32 kQueue = link_messages::kLinkQueue;  // (encoder, argument, completion, request)
using prog::kFindBody;                             // (id): v0 = object block or -1
using prog::kFindObject;                           // (id): v0 = pool index or -1
using prog::kDescriptorOf;
using prog::kReloadRequest;
using prog::kSetupLinked;
using prog::kSetupLocal;
using prog::kRestartScript;
using prog::kRemoveBody;
using prog::kHandoverRequest;
using prog::kCreateByType;
using prog::kStatusSetMode;
constexpr u32 kRequestAcked32 = 0x01000020u;  // acknowledged, priority 0, 32 frames

// ---- routines of this topic ------------------------------------------------------------------------------
using prog::kWriteHeader;
using prog::kReadHeader;
using prog::kEncode0x1C;

// ---- the stream ---------------------------------------------------------------------------------------------
// Writes bytes one at a time from `p` on (the stream has no alignment).
struct writer {
  u32 p;
  void b(u32 v) { g::wr8(p++, u8(v)); }
  void h(u32 v) {
    b(v >> 8);
    b(v);
  }
  void w24(u32 v) {
    b(v >> 16);
    b(v >> 8);
    b(v);
  }
  void w(u32 v) {
    b(v >> 24);
    w24(v);
  }
};
// Reads bytes one at a time from `p` on.
struct reader {
  u32 p;
  u32 b() { return g::rd8(p++); }
  u32 h() {
    const u32 hi = b();
    return hi << 8 | b();
  }
  s32 sh() { return s16(u16(h())); }
  // A 24-bit value, sign-extended from bit 23.
  s32 s24() {
    const u32 v = h() << 8 | b();
    return s32(v << 8) >> 8;
  }
  u32 w() {
    const u32 hi = h();
    return hi << 16 | h();
  }
};

// The incoming frame comes from another machine. A record whose operands
// would run past the end of the incoming stream is not applied: its decoder
// hands back the stream's end, which ends the walk there as the terminator
// would, and nothing beyond the 1024 bytes is read.
inline bool cut_off(u32 a0, u32 n) { return a0 >= kInData && a0 <= kInEnd && a0 + n > kInEnd; }
// The same test in a decoder of `range` words: a record cut off runs none of
// them but the return's pair, and declares the rest left out.
inline bool cut_off(u32 a0, u32 n, int range) {
  if (!cut_off(a0, n)) return false;
  gx::skips(range - 2);
  return true;
}

// A decoder's or encoder's end: v0 = `v`, return.
inline void give(u32 v) {
  g::r(g::V0, v);
  g::ret();
}

// The action record of the object whose head record has index `head`: the
// first part of kind 2 with its PART_ROUTINE set that follows the head before
// the next head record; 0 when there is none. Kind-1 parts are passed over.
u32 action_record(s32 head);
// The words of its steps: the head's next index 3 and the walk's pass 12.
constexpr int kActionRecordWords = 3 + 12;

}  // namespace link_codecs
