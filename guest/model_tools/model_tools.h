// Guest data of the in-game model tools: the model and light adjustment
// screen, the tool work area fields that the sequence tool and its menus
// use, the object pool records that the group spawner fills, and the calls
// into the text, view, light and model-draw libraries that these routines
// share.
#pragma once
#include <initializer_list>

#include "guest/gx.h"
#include "guest/text_layer/text_layer.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"

namespace model_tools {

using gx::call1;
using gx::call2;
using gx::call3;
using gx::call4;
using gx::call5;

// ---- routines of other families ---------------------------------------------------------
using prog::kClearPage;  // blanks the text page
using text_layer::kPutTile;
using text_layer::kPrint;
using text_layer::kPrintDec;
using text_layer::kPrintHex;
using prog::kBackdrop;
using prog::kViewRotation;
using prog::kSetViewOrigin;
using prog::kProjection;
using prog::kProjection2;
using prog::kLightSetup;  // power, three angles; fifth axis order, sixth ambient
using prog::kLightColour;
using prog::kModelDraw;
constexpr u32 kModelDrawRegs = 0x80006AB4u;  // as kModelDraw, eighth and ninth K3P7 register values
using prog::kRotationSelect;                 // selects the rotation routine of later matrices
using prog::kDepthFade;                      // (curve, entries, colour, frames)
using prog::kTrackOpen;
using prog::kInitBody;
using object_pool::kInit;
using object_pool::kAllocChain;  // a0 = n: index of a chain of n records, or negative
using object_pool::kObjectPass;  // every active record's handler once
using prog::kRecordLoad;
using prog::kGroupSearch;
using prog::kSpawnSearch;
using prog::kTrackSearch;
using prog::kGroupDraw;
using prog::kSteppedView;
using prog::kPositionReadout;
using prog::kFullDraw;
using prog::kClearRect;
using prog::kCursorUpdate;

// Routines of this topic.
using prog::kTrackObject;
using prog::kPartRoutine;
constexpr u32 kSpawnGroup = 0x8002C7E4u;
constexpr u32 kFirstModelLine = 0x8002D3ECu;
constexpr u32 kLastModelLine = 0x8002D590u;

// ---- text attributes ---------------------------------------------------------------------------
constexpr u32 kAttrB = 0xB000, kAttrC = 0xC000, kAttrSelected = 0xD000, kAttrRow = 0xE000, kAttrFixed = 0xF000;

// ---- main loop and inputs ------------------------------------------------------------------------
using prog::kTopMode;
using prog::kFrameCounter;
constexpr u32 kAutoRepeat = 0x802CED92u;  // player 1, halfwords
using prog::kP1New;
using prog::kHeld;

// ---- model and light adjustment screen ----------------------------------------------------------
using prog::kDescriptorB;
constexpr u32 kAdjPageStride = 12;
constexpr u32 kAdjItemSize = 28;
enum : u32 {
  ITEM_LABEL = 0,
  ITEM_ACTION = 4,
  ITEM_DEFAULT = 8,
  ITEM_DEFAULT_STEP = 12,
  ITEM_MAX = 16,
  ITEM_DIGITS = 20,
  ITEM_FLAGS = 22,
  ITEM_X = 24,
  ITEM_Y = 26
};
constexpr u32 kAdjSelectorNames = 0x8022FE38u;
using prog::kToolState0;
using prog::kToolState1;
using prog::kToolState2;
constexpr u32 kAdjSeparator = 0x8011B028u;
constexpr u32 kAdjPagePrefix = 0x8011B02Cu;
constexpr u32 kAdjTopLine = 0x8011B034u;
constexpr u32 kAdjBottom1 = 0x8011B03Cu, kAdjBottom2 = 0x8011B060u;

// ---- tool work area ---------------------------------------------------------------------------------
using prog::kSearchResult;  // spawn-list / track-bank search, failed spawn
using prog::kGroupResult;   // model-group search
using prog::kToolPage;      // screen state 0-7
using prog::kTimerState;    // 0 running, 1 stopped, 2 editing, 3 timed wait
using prog::kBankRequest;
using prog::kPlayControl;
constexpr u32 kSpawnBlockWord = 0x802D0528u;
constexpr u32 kSlotCount = 0x802D052Cu;
constexpr u32 kSpawnLists = 0x802D0530u;  // 8 words
using prog::kSpawnBlock;
using prog::kTrackBankCount;
using prog::kTrackBanks;  // 8 words
using prog::kTrackBlock;
using prog::kGroupCount;
using prog::kGroupTable;  // 8 words
using prog::kGroupBlock;
using prog::kTapCounters;  // 5 bytes
using prog::kSelectedSlot;
using prog::kLastFrame;
using prog::kSlotReload;
using prog::kRepeatCountdown;
constexpr u32 kWait = 0x802D05BCu;
using prog::kFirstModel;
using prog::kLastModel;
using prog::kModelGroup;
constexpr u32 kLeader = 0x802D05CCu;                                             // s16
constexpr u32 kSlotA = 0x802D05D0u, kSlotB = 0x802D05E0u, kSlotC = 0x802D05F0u;  // 8 s16 each
using prog::kTableToggle;
constexpr u32 kCopyA = 0x802D0608u, kCopyB = 0x802D0618u, kCopyC = 0x802D0628u;
using prog::kPointP;  // 3 words, then 3 angle halfwords at 0x802D0644
using prog::kPointAngles;
constexpr u32 kPointLoaded = 0x802D0650u, kPointAnglesLoaded = 0x802D065Cu;
constexpr u32 kPointRecall = 0x802D0664u;
constexpr u32 kPointKeep = 0x802D0668u, kPointAnglesKeep = 0x802D0674u;
using prog::kToolTrack;
using prog::kTrackFrames;  // halfword
using prog::kTrackFrame;   // halfword
using prog::kTrackBankIndex;
using prog::kToolViewOrigin;  // 3 words, then 3 angle halfwords at 0x802D075C
using prog::kToolViewAngles;
constexpr u32 kViewLoaded = 0x802D0768u, kViewAnglesLoaded = 0x802D0774u;
using prog::kViewRecall;
constexpr u32 kViewKeep = 0x802D0780u, kViewAnglesKeep = 0x802D078Cu;
using prog::kSceneColour;
using prog::kStepSize;
using prog::kLightPower;  // s16
using prog::kAmbient;
constexpr u32 kLightAngle0 = 0x802D07A0u, kLightAngle1 = 0x802D07A2u, kLightAngle2 = 0x802D07A4u;
using prog::kLightAxes;
using prog::kDepthCurve;   // byte
using prog::kDepthLength;  // s16
constexpr u32 kBuiltInTrackBank = 0x8011B200u;
constexpr u32 kNoModelText = 0x8011B2F0u;

// ---- object pool ------------------------------------------------------------------------------------
// Records are reached by object_pool::record, their fields by the object
// record's layout.
using object_pool::kPool;

// ---- calls with arguments -----------------------------------------------------------------------------
// A call with a0-a3 and the further arguments in the caller's outgoing words
// sp + 16, sp + 20, ... (one store charged for each).
[[nodiscard]] inline bool callv(u32 routine, u32 site, std::initializer_list<u32> args) {
  const u32 sp = g::r(g::SP);
  u32 a[4] = {0, 0, 0, 0};
  u32 i = 0;
  for (const u32 v : args) {
    if (i < 4)
      a[i] = v;
    else
      g::wr32(sp + 16 + 4 * (i - 4), v);
    ++i;
  }
  g::charge(int(i > 4 ? i - 4 : 0));
  return call4(routine, site, a[0], a[1], a[2], a[3]);
}
[[nodiscard]] inline bool print(u32 site, s32 col, s32 row, u32 text, u32 attr) {
  return call4(kPrint, site, u32(col), u32(row), text, attr);
}
[[nodiscard]] inline bool print_hex(u32 site, s32 col, s32 row, u32 value, s32 digits, u32 attr) {
  return call5(kPrintHex, site, u32(col), u32(row), value, u32(digits), attr);
}
[[nodiscard]] inline bool print_dec(u32 site, s32 col, s32 row, s32 value, s32 width, u32 attr) {
  return call5(kPrintDec, site, u32(col), u32(row), u32(value), u32(width), attr);
}
[[nodiscard]] inline bool put_tile(u32 site, s32 col, s32 row, u32 ch, u32 attr) {
  return call4(kPutTile, site, u32(col), u32(row), ch, attr);
}

// A halfword field sign-extended to a register value.
inline u32 sh(u32 addr) { return u32(s32(g::rds16(addr))); }

}  // namespace model_tools
