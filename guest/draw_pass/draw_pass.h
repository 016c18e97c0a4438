// Guest data of the per-frame drawing passes: the scene draw record's fields,
// the viewer-centred model choice, the view-state words, the effect particle
// table with its step tables, and the flip panel field's words.
#pragma once
#include "core/guest.h"
#include "core/types.h"
#include "guest/gx.h"
#include "guest/scenes/scenes.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace draw_pass {

using namespace scenes;

// ---- scene draw record: the player record (guest/player_record.h), read by
// the pass as its two scene routines (PR_FRAME_ROUTINE_A/B, 0xFFFFFFFF none),
// its two tile grids (PR_BLOCK_40/48, 0xFFFFFFFF none), the index of the
// viewer-centred model in the model choice block (PR_BLOCK_56, s16) and that
// model's Y offset (PR_BLOCK_60, s32) ------------------------------------------------------------
using player_record::PR_BLOCK_40;
using player_record::PR_BLOCK_48;
using player_record::PR_BLOCK_56;
using player_record::PR_BLOCK_60;
using player_record::PR_FRAME_ROUTINE_A;
using player_record::PR_FRAME_ROUTINE_B;
constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kModelChoice = 0x802C32FCu;   // five s16 model numbers
using prog::kViewMarker;                    // s16: 2 once the view routine ran in the pass
using prog::kLinkFrameCounter;              // u16
constexpr u32 kClearOverlay = 0x800094E8u;  // clears the halfword 0x802CED30
using prog::kEmptyHook;

// ---- hit test ---------------------------------------------------------------------------------
using prog::kModelRayTest;

// ---- view state --------------------------------------------------------------------------------
using prog::kSaveBlock;
using prog::kRestoreBlock;

// ---- effect particles --------------------------------------------------------------------------
constexpr u32 kParticles = 0x80339B10u;  // 64 entries of 28 bytes
constexpr u32 kParticleSize = 28;
constexpr u32 kParticleCount = 64;
// Entry fields.
constexpr u32 kStage = 0, kScale = 2, kKind = 4, kX = 8, kY = 12, kZ = 16, kTurn = 20, kHeading = 22, kThird = 24;
using prog::kKindTable;  // 8-byte records, word +0 = step table address
constexpr u32 kStepFirst = 107, kStepSecond = 108, kStepThird = 109;

// ---- effect words and flip panels --------------------------------------------------------------
constexpr u32 kEffectRefX = 0x802CEAC0u;
constexpr u32 kEffectHeightWord = 0x802CEAC4u;
constexpr u32 kEffectRefZ = 0x802CEAC8u;
constexpr u32 kEffectCounter = 0x802CEAD0u;
constexpr u32 kPanelRows = 0x8023DEE0u;  // 8 x {mask 0-13, mask 14-27, phase offset}
constexpr u32 kPanelRow = 0x80095174u;   // (Z, row)
constexpr u32 kPanelField = 0x800957D4u;
using prog::kParticlePass;

// The model of step table `table` for value v: the first pair whose limit
// is above v, -1 when the table ends first. Its words (an estimate, as the
// particle pass's): the table's address 3, a pair's pass of 9 (the model's
// test 4, the limit's test 3, the step and the branch back 2).
constexpr int kStepLookupPass = 4 + 3 + 2, kStepLookupWords = 3 + kStepLookupPass;
inline s32 step_model(u32 table, s32 v) {
  const u32 t = g::rd32(kKindTable + 8 * table);
  g::charge(3);
  for (u32 e = t + 2;; e += 4) {
    const s32 model = g::rds16(e);
    g::charge(4);
    if (model < 0) {
      gx::skips(3 + 2);  // the limit's test, the step
      gx::pass_end(false, 0, kStepLookupPass);
      return -1;
    }
    g::charge(3);
    if (v < g::rds16(e + 2)) {
      gx::skips(2);  // the step
      gx::pass_end(false, 0, kStepLookupPass);
      return model;
    }
    gx::loop_pass(2, kStepLookupPass);
  }
}

}  // namespace draw_pass
