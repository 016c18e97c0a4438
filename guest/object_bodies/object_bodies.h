// Guest data of the object bodies: the body's fields (offsets from the body,
// record offset = body offset + 24), its flag bits, the keyed-object ring,
// the game-state block, the link messages that keep the two cabinets'
// objects in step, and the routines of other topics that these routines call.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace object_bodies {

using player_record::PR_BLEND_MARK;
using player_record::PR_FLAGS;
using player_record::PR_LIGHT;
using player_record::PR_MARK_A;
using player_record::PR_MARK_B;
using player_record::PR_NODE;
using player_record::PR_NODE_HALF;
using player_record::PR_NODE_ID;
using player_record::PR_OBJECT_KEY;
using player_record::PR_PROGRESS;
using player_record::PR_UPDATE;

using namespace object_record;  // the object record's shared layout

// ---- bodies in the pool -----------------------------------------------------------------------
constexpr u32 kBodies = object_pool::kPool + object_pool::REC_BLOCK;  // body of index i: + 696 * i
inline u32 body(s32 index) { return kBodies + object_pool::kRecordSize * u32(index); }
// Records of the active list that count as live: pool flag bit 0 set, bit 15 clear.
inline bool live(u16 pool_flags) { return (pool_flags & 0x8001u) == 0x0001u; }

// ---- body fields: the state block of guest/object_pool/record_layout.h, at body + in_block(FIELD)
// The state word's bits are the OBJF_* ones of record_layout.h, the bits
// of OBJ_DRAW_FLAGS the DRAWF_* ones (DRAWF_RESET_AIM stops the restart).
using object_pool::is_shared;  // the object is shared with the other cabinet

// ---- data of the program ---------------------------------------------------------------------------
using prog::kReactionScript;
using prog::kSharedRoutines;
constexpr u32 kDefaultEntry = 0x80240C18u;   // per-player entry used for -1
constexpr u32 kJumpThreshold = 0x802C1510u;  // float: distance counted as a jump

// ---- keyed-object ring -----------------------------------------------------------------------------
constexpr u32 kRing = 0x802D2030u;       // four entries {word key, s16 index, spare}
constexpr u32 kRingStart = 0x802CEC00u;  // word: entry tried first
inline u32 ring_entry(u32 n) { return kRing + 8u * (n & 3u); }

// ---- game-state globals ------------------------------------------------------------------------------
using prog::kGameState;
using prog::kMusicTrack;  // s16: current track, -1 = none
using prog::kSideFlags1;  // bytes: per-player status
using prog::kSideFlags2;
constexpr u32 kUnused38 = 0x802CF038u;
constexpr u32 kUnused3C = 0x802CF03Cu;
constexpr u32 kMarkerCount = 0x802CF030u;  // s32: frames of the count-down marker left
constexpr u32 kMarkerPoint = 0x802CF028u;  // two s32: its screen point
using prog::kGamePart;
using prog::kStagePoint;
using prog::kStateLatch;  // word: flag of one game state
constexpr u32 kValueSlot1Bytes = 0x8033A758u;
constexpr u32 kValueSlot2Bytes = 0x8033A764u;
constexpr u32 kMarkerModel = 0x13D9u;
constexpr u32 kStopTrack = 272;

// ---- link messages ------------------------------------------------------------------------------------
using prog::kLinkQueue;  // (encoder, argument, completion, flags): v0 < 0 refused
using prog::kEncodeRemove;
constexpr u32 kEncodeRun = 0x800AF0D4u;     // 0x42: run routine n
constexpr u32 kEncodeRunArg = 0x800AF150u;  // 0x43: run routine n with a value
constexpr u32 kEncodeAsk = 0x800AC918u;     // 0x1B: ask for the announce value
constexpr u32 kRemoveFlags = 4;             // not acknowledged, four frames
constexpr u32 kAckFlags = 0x01000020u;      // acknowledged, 32 frames

// ---- routines of other topics ------------------------------------------------------------------------
using prog::kCreateObject;  // (key): v0 = new pool index or -1
using prog::kObjectProject;
using prog::kFindObject;  // (id): v0 = pool index or -1
using prog::kFindBody;
using prog::kCacheEnter;
using prog::kCacheRemove;
using prog::kCacheEmpty;
using prog::kSplitFields;
using prog::kFindByKey;
constexpr u32 kTargetPlayer = 0x800B7740u;  // (body, -, choice)
using prog::kActivation;
using prog::kRequestMod;
using prog::kMusicSelect;
constexpr u32 kRecordFromBlock = 0x800A0BEC;  // (player record)
using prog::kRankingEntry;
using prog::kSetSlot1;
using prog::kSetSlot2;
using prog::kStatusSwitch;
using prog::kModelDrawPrefixed;  // (model, x, y, z), angles at +16..+24, prefix +28

// ---- routines of this topic ----------------------------------------------------------------------------
using prog::kMovementSound;
using prog::kEmptyMessage;
using prog::kEmptyMessageIdText;
using prog::kEmptyDecision;
using prog::kBindById;
using prog::kBindByIndex;
using prog::kPlayerOf;
using prog::kPerPlayerValue;
constexpr u32 kClearBlockStart = 0x800B5514u;
constexpr u32 kSetBlockFields = 0x800B5538u;
using prog::kResetGameState;
using prog::kRingLookup;
using prog::kKeyedCreate;
using prog::kSetupLinked;
using prog::kSetupLocal;
using prog::kInitBody;
using prog::kRemoveBody;
using prog::kRemoveByOwner;
using prog::kRestartScript;
using prog::kRunBoth;
using prog::kRunBothArg;
using prog::kCreateCopy;
constexpr u32 kCompanions = 0x800B6094u;  // (player record)
using prog::kSelectMusic;
using prog::kApplyBlock;
using prog::kApplyBlockFull;
using prog::kScreenMarker;
constexpr u32 kOwnMarker = 0x800B6910u;  // (record)
using prog::kCopyService;

}  // namespace object_bodies
