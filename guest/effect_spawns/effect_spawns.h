// Guest data of the short-lived effects that events leave behind: the
// arrival block they get, the effect records of the object pool, the ballistic spinning
// model, the player-event fades and records, and the routines of other parts
// of the program that they call.
#pragma once
#include "guest/arrival_block.h"
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace effect_spawns {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;

// ---- the arrival block the effects get (read only) ----------------------------------------------
using arrival_block::ARRIVAL_POS;
using arrival_block::ARRIVAL_VEL;
using arrival_block::ARRIVAL_KIND;
using arrival_block::ARRIVAL_PLAYER;

// ---- effect records: kind-5 sequence records (SEQ_*, and the EFFECT_* view) ------------------------
constexpr u16 kEffectFlags = 0x4000;
constexpr u16 kEffectKind = 5;

// ---- the ballistic spinning model: a kind-4 piece (PIECE_*) ----------------------------------------
constexpr u32 kBallisticHandler = 0x8007C848u;
constexpr u32 kBallisticSpawn = 0x8007CA44u;
constexpr u16 kBallisticModel = 0x17C1;
constexpr u32 kBallisticAtanX[3] = {0x802C0E84u, 0x802C0E88u, 0x802C0E8Cu};  // factor, divisor, bound
constexpr u32 kBallisticAtanY[3] = {0x802C0E90u, 0x802C0E94u, 0x802C0E98u};

// ---- routines of other parts of the program ------------------------------------------------------
using prog::kRandomByte;     // v0 = 0..255
using prog::kSoundCodePick;  // (code): v0 = the variant to request
using prog::kSoundRequest;   // (code, &position, delay, owner)
using object_pool::kAlloc;   // v0 = index or -1
using prog::kRegisterCallback;
using prog::kFiveStepShake;
using prog::kSequenceDraw;
using prog::kArctan;            // f0 := atan2(f12, f14)
using prog::kModelPacketParam;  // (model, &position, &matrix, parameter)
using prog::kFadeDown;          // (colour, frames)
using prog::kTimedFlash;        // (colour, frames)
using prog::kPlayerOffsetDraw3;
using prog::kPlayerOffsetDraw;
using prog::kAngledDraw2;

// ---- globals and guest data ----------------------------------------------------------------------------
constexpr u32 kSeqTableClear = 0x802302F0u;                     // event sequence table, DIP bit 0x40 clear
constexpr u32 kSeqTableSet = 0x802302E0u;                       // the same, bit set
constexpr u32 kScreenPointSeq[2] = {0x801501F4u, 0x801501FCu};  // by the side byte
using prog::kSideSetting;
constexpr u32 kEventParams[2][3] = {{0x802C0EA0u, 0x802C0EA4u, 0x802C0EA8u},   // codes 11, 101
                                    {0x802C0EACu, 0x802C0EB0u, 0x802C0EB4u}};  // code 100

// Fills the pool header of a new effect record as every creator here does:
// own index, flags, layout kind, the four cleared halfwords.
inline u32 effect_header(s32 index, u16 kind) {
  const u32 r = object_pool::record(index);
  g::wr16(r + object_pool::REC_INDEX, u16(index));
  g::wr16(r + object_pool::REC_FLAGS, kEffectFlags);
  g::wr16(r + object_pool::REC_KIND, kind);
  for (u32 i = 0; i < 4; ++i) g::wr16(r + object_pool::REC_WORK + 2 * i, 0);
  g::charge(12);
  return r;
}

}  // namespace effect_spawns
