// Guest data of linked play as the link carries it (the set-up phase, the
// per-frame steps and the messages that mirror objects, scores and shots):
// the link state, side and timeout words, the set-up blocks and
// timeout, the change-tracking words of the per-frame send step, the decoder
// tables, and the routines of other topics these steps call.
#pragma once
#include "guest/link_codecs/link_codecs.h"
#include "guest/program_addresses.h"
#include "guest/player_record.h"
#include "guest/required_field.h"

namespace linked_play {

using namespace object_record;  // the object record's shared layout

using link_codecs::give;
using link_codecs::reader;
using link_codecs::writer;
using link_codecs::cut_off;
using link_messages::kInData;
using link_messages::kInEnd;
using link_messages::kStreamPtr;

// ---- link state (the game-state block) ---------------------------------------------------------
using prog::kLinkMode;  // s32: 0 after the reset, 1 unlinked, 2 linked play
constexpr s32 LINK_RESET = 0, LINK_ALONE = 1, LINK_PLAY = 2;
constexpr u32 kSide = link_codecs::kSide;                // s32: bit 0 = this cabinet's side
constexpr u32 kLinkTimeout = link_codecs::kLinkTimeout;  // s32: frames until the link times out
constexpr s32 kTimeoutFrames = 16;
using prog::kGameFlags;
constexpr u32 kPeerFlags = link_codecs::kPeerStatus;  // byte: the other cabinet's own flags
using prog::kPeerStatus2;
using prog::kEcho;
constexpr u32 FLAG_FORCE = 0x01;    // peer flags: decode after a time-out, then time out
constexpr u32 FLAG_BUSY = 0x02;     // own / peer flags bit 1
constexpr u32 FLAG_STARTED = 0x80;  // own flags bit 7
constexpr u32 kOwnStamp = link_codecs::kOwnStamp;
constexpr u32 kPeerStamp = link_codecs::kPeerStamp;
constexpr u32 kPeerSide = link_codecs::kPeerSide;  // s32, -1 until received
using prog::kPeerSetting;
constexpr u32 kLinkSetting = link_codecs::kLinkSetting;   // byte: bits 0-2 sent
constexpr u32 kSideSetting = cabinet_link::kSideSetting;  // byte: bit 0 = side

// ---- the link frames ------------------------------------------------------------------------------
constexpr u32 kOutData = link_messages::kOutData;
constexpr u32 kPeerType = link_messages::kInType;  // byte
constexpr u32 kInAge = link_messages::kInAge;      // u16: frames the other cabinet's frame is late
using prog::kAgeMark;
constexpr u32 kWalkLimit = 0x802F3C92u;  // the object walk stops past this
constexpr u32 TYPE_NONE = 0, TYPE_SETUP1 = 1, TYPE_SETUP2 = 2, TYPE_ALONE = 3, TYPE_PLAY = 4;
using prog::kLinkHandlers;
constexpr u32 kSetupTable = 0x8023F6B0u;

// ---- change tracking of the player block ------------------------------------------------------------
constexpr u32 kNotice0D = link_codecs::kNotice0D, kNotice0F = link_codecs::kNotice0F;
constexpr u32 kCount0D = link_codecs::kCount0D, kCount0F = link_codecs::kCount0F;

// ---- set-up ----------------------------------------------------------------------------------------
using prog::kOwnBlock;   // 228 bytes; byte 0 = set-up stage
using prog::kPeerBlock;  // 228 bytes; byte 0 = peer state
constexpr u32 kBlockSize = 228;
constexpr u32 kOwnRanking = kOwnBlock + 36;                    // packed first ranking table
constexpr u32 kSetupTimeout = 0x802CEBD8u;                     // s32
constexpr u32 kSetupPtr = 0x802CEBDCu;                         // word: where the set-up message goes
constexpr u32 kMusicState = link_codecs::kMusicState;          // u16
constexpr u32 kPeerMusicState = link_codecs::kPeerMusicState;  // u16
using prog::kLinkedLatch;                                      // s32: a game state that takes play frames in set-up
constexpr u32 kStateFlags[4] = {0x802CF008u, 0x802CF004u, 0x802CF000u, 0x802CEFF8u};
using prog::kFlowFlags;
using prog::kRankingTable;
constexpr u32 kSetup1Size = 233, kSetup2Size = 235;

// ---- pool and player records ------------------------------------------------------------------------
constexpr u32 kActiveHead = link_codecs::kActiveHead;
using player_record::kRecords;
using player_record::kRecordSize;
using player_record::kLocalIndex;  // s32: this cabinet's player record
using player_record::PR_FLAGS;
constexpr u32 PLF_LINK_BITS =
    player_record::kLinkDrivenBit | player_record::kFlowBit;  // cleared on the other record while timed out
inline u32 other_player() { return kRecords + kRecordSize * (1u - g::rd32(kLocalIndex)); }

// ---- routines of other topics ------------------------------------------------------------------------
using prog::kEmptyHook;
using prog::kInterpret;
using prog::kCloseFrame;
using prog::kInitQueue;
using prog::kSetSendSwitch;
using prog::kSendStep;
using prog::kSendStart;
constexpr u32 kPlayerBlock = 0x800AB018u;  // streamed encoder of message 0x02
constexpr u32 kObjectState = 0x800ABB10u;  // (block): streamed object-state messages
constexpr u32 kEncode0x6F = 0x800B22CCu;   // streamed encoder of message 0x6F
using prog::kEmptyMessage;
// The text the send step hands to kEmptyMessage when its object walk fills the
// frame (guest data; its exact address is not known here).
constexpr u32 kWalkFullText = 0x802C3608u;
using prog::kPauseSwitch;
using prog::kCopyRefs;
constexpr u32 kSelectEntry0 = 0x800CF768u;
using prog::kPackRanking;

}  // namespace linked_play

namespace linked_play {

// ---- shot outcome ring and score events ----------------------------------------------------------
constexpr u32 kRing = 0x802D2010u;  // 32 outcome bytes
constexpr u32 kRingSlots = 32;
constexpr u32 kRingWrite = 0x802CEBF0u;  // s32
constexpr u32 kRingRead = 0x802CEBF4u;   // s32
constexpr u32 kQueuedNow = 0x802CEBF8u;  // s32: an entry was queued since the last ring step
constexpr u32 kChain = 0x802CEBECu;      // s32: hits in a row
constexpr u32 kShotTag = 0x802CEBE0u;    // byte
constexpr u32 OUT_MISS = 0x00, OUT_HIT = 0xFF, OUT_FRAMES = 0x1F, OUT_TAG = 0xC0, kTagStep = 0x40;
constexpr u32 kChainBonus = 0x80240A9Cu;  // {key, bonus} words, ended by key -1
constexpr u32 kComboRow = 0x802CF010u, kCombo = 0x802CF014u, kComboCountdown = 0x802CF018u;
constexpr u32 kShownSum = 0x802CEBE4u, kShownCombo = 0x802CEBE8u;
constexpr u32 kOwnEvents = 0x802F3FE4u, kPeerEvents = 0x802F3FE6u;  // u16
constexpr u32 kOwnShots = 0x802F3FE8u, kPeerShots = 0x802F3FEAu;    // u16
constexpr u32 FLAG_NO_SCORE = 0x08;                                 // own flags: no outcomes, no score events
constexpr u32 kPause = link_codecs::kPause;
inline u32 own_player() { return kRecords + kRecordSize * g::rd32(kLocalIndex); }
using prog::kAddPoints;
constexpr u32 kShowBonus = 0x800CF458u;  // (amount)

// Score events.
constexpr u32 kScoreTable1 = 0x802407A0u, kScoreTable2 = 0x8024087Cu;  // rows of six words
constexpr u32 kRowSize = 24;
constexpr u32 kKindWords = 0x8024095Cu;   // word +8k: the kind counts toward the combo
constexpr u32 kKindPoints = 0x8024095Au;  // halfword +8k: the kind's points
constexpr u32 kComboFrames = 50;
constexpr u32 EV_SET = 0x01, EV_TABLE2 = 0x02, EV_COMBO = 0x04, EV_CONFIRM = 0x08, EV_POINTS = 0x10, EV_TAG = 0xC0;
constexpr u32 kRecordFlag = 0x802F3FDCu, kRecordFlag2 = 0x802F3FE0u, kPlayRecordEvents = 0x802F3FC4u;
constexpr u32 kShowCombo = 0x800CF428u;  // (count, amount)
constexpr u32 kApply = 0x800B3540u;
constexpr u32 kDisplay = 0x800B34E4u;
using prog::kQueueOutcome;
constexpr u32 kEncode57 = 0x800B128Cu, kEncode58 = 0x800B1344u;
constexpr u32 kQueue = link_messages::kLinkQueue;
constexpr u32 kAcked32 = link_codecs::kRequestAcked32;

// Confirms as hits the outstanding pending ring entries of shot tag `tag`.
// Its words, wherever it stands: 13 before its loop (the first test among
// them) and a pass of 10 (an estimate: no addresses inside it are known).
void confirm_tag(u32 tag);
constexpr int kConfirmWords = 13 + 10;

// Messages 0x39 and 0x3A.
constexpr u32 kViewA = 0x802CEFA0u, kViewB = 0x802CEFA4u;  // floats
constexpr u32 kViewUnscale = 0x802C14C4u;                  // float: the decoder's divisor
constexpr u32 kViewMeanDiv = 0x802C14C8u;                  // float: divisor of the mean
using prog::kSoundSet;
using prog::kStopAll;
using prog::kSoundCodePick;  // (code): v0 = the code to request
using prog::kSoundRequest;

// Objects named by id, their parts and bindings.
constexpr u32 kFindIndex = link_codecs::kFindObject;  // (id): v0 = pool index or -1
constexpr u32 kFindBlock = link_codecs::kFindBody;    // (id): v0 = data block or -1
using prog::kBindById;
using prog::kPartStates;
inline u32 pool_record(s32 i) { return object_pool::record(i); }
constexpr s32 PART_NONE = -2, PART_KIND = -3;

// The record of part slot `slot` of the object whose record has index `i`:
// a record index, PART_NONE or PART_KIND. Record indices past the pool end
// the walk as PART_NONE.
s32 part_lookup(s32 i, s32 slot);

// The pool index for an object id found by the id lookup (v0 of kFindIndex
// as a signed halfword), or -1 for none.
inline s32 found_index() {
  const s32 i = s16(u16(g::r(g::V0)));
  return object_pool::pool_index(i);
}

// Messages 0x41-0x46.
using prog::kSharedRoutines;
constexpr u32 kWordSlots = 16;  // the word array's slots
inline u32 pool_block(s32 i) { return pool_record(i) + 24; }

// Messages 0x4D-0x54 of the state transfer.
using prog::kDescriptorOf;
using prog::kKeyedCreate;
using prog::kSetupLinked;
using prog::kCreateCopy;
using prog::kSetupLocal;
using prog::kAfterGameBlock;
using prog::kAfterViewBlock;
constexpr u32 kStateBlock52 = 0x802F4000u, kStateBlock53 = 0x802F4020u, kStateBlock54 = 0x8033A730u;

// ---- the state slots that the object messages 0x44 and 0x4D carry -----------------------------
// The encoder: the opcode, the object's id, state slot words A and B and the
// four slot bytes, written from the block a1 at the message pointer a0; the
// routine runs straight from `first` to its return's delay slot `last`.
struct state_slots_encoder {
  gx::required<u32> opcode;
  gx::required<u32> first, last;
};
inline void encode_state_slots(const state_slots_encoder& e) {
  g::pc(e.first);
  const u32 blk = g::r(g::A1);
  writer out{g::r(g::A0)};
  out.b(e.opcode);
  out.h(g::rd16(blk + in_block(REC_ID)));
  out.w(g::rd32(blk + in_block(OBJ_STATE_SLOT_A)));
  out.w(g::rd32(blk + in_block(OBJ_STATE_SLOT_B)));
  for (u32 k = 0; k < 4; ++k) out.b(g::rd8(blk + in_block(OBJ_STATE_SLOT_BYTES) + k));
  gx::exit_stretch(e.first, e.last);
  link_codecs::give(out.p);
}
// The decoders' part: the two words and four bytes read from the message at
// a0 + 2 into the object's block, then `charge`.
inline void decode_state_slots(u32 blk, u32 a0, int charge) {
  reader in{a0 + 2};
  g::wr32(blk + in_block(OBJ_STATE_SLOT_A), in.w());
  g::wr32(blk + in_block(OBJ_STATE_SLOT_B), in.w());
  for (u32 k = 0; k < 4; ++k) g::wr8(blk + in_block(OBJ_STATE_SLOT_BYTES) + k, u8(in.b()));
  g::charge(charge);
}

}  // namespace linked_play
