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

using gx::call4;
using gx::call5;

// ---- routines of other families ---------------------------------------------------------
constexpr u32 kClearText = prog::kClearPage;     // blanks the text page
using text_layer::kPutTile;
using text_layer::kPrint;
using text_layer::kPrintDec;
using text_layer::kPrintHex;
using prog::kBackdrop;
using prog::kViewRotation;
using prog::kSetViewOrigin;
using prog::kProjection;
constexpr u32 kProjection2 = 0x800041A0u;   // three halfwords
constexpr u32 kLight = prog::kLightSetup;         // power, three angles; fifth axis order, sixth ambient
constexpr u32 kColour = 0x800042E0u;        // colour 0x00RRGGBB into K5M1 0x00-0x04
using prog::kModelDraw;
constexpr u32 kModelDrawRegs = 0x80006AB4u; // as kModelDraw, eighth and ninth K3P7 register values
constexpr u32 kRotationOrder = prog::kRotationSelect; // selects the rotation routine of later matrices
constexpr u32 kDepthCurve = prog::kDepthFade;    // (curve, entries, colour, frames)
using prog::kTrackOpen;
constexpr u32 kStateBlockInit = 0x800B5A78u;// object state block at a0 = record + 24
constexpr u32 kPoolEmpty = object_pool::kInit;
constexpr u32 kPoolChain = object_pool::kAllocChain;     // a0 = n: index of a chain of n records, or negative
constexpr u32 kPoolPass = object_pool::kObjectPass;      // every active record's handler once
constexpr u32 kRecordLoad = 0x8002B118u;    // persistent record into the work area
constexpr u32 kModelGroupSearch = 0x8002ACA0u;
constexpr u32 kSpawnListSearch = 0x8002B5B8u;
constexpr u32 kTrackBankSearch = 0x8002E688u;
constexpr u32 kModelGroupDraw = 0x8002AD74u;  // a0 = entry of the model-group table, -1 none
constexpr u32 kViewStep = 0x8002B6ECu;        // button-stepped viewpoint, eleven arguments
constexpr u32 kReadout = 0x8002BB58u;         // position and angle read-out
constexpr u32 kMenuDraw = 0x8002FD70u;        // (column, row, width, items), fifth: item table
constexpr u32 kMenuBlank = 0x8002FE74u;       // (column, row, width, height)
constexpr u32 kMenuStep = 0x8002FF38u;        // as kMenuDraw, then cursor step, confirm, value step

// Routines of this topic.
constexpr u32 kTrackObject = 0x8002BD50u;     // handler of a group leader
constexpr u32 kPartHandler = 0x80047A20u;     // handler of a group's part records
constexpr u32 kSpawnGroup = 0x8002C7E4u;
constexpr u32 kFirstModelLine = 0x8002D3ECu;
constexpr u32 kLastModelLine = 0x8002D590u;

// ---- text attributes ---------------------------------------------------------------------------
constexpr u32 kAttrB = 0xB000, kAttrC = 0xC000, kAttrSelected = 0xD000, kAttrRow = 0xE000, kAttrFixed = 0xF000;

// ---- main loop and inputs ------------------------------------------------------------------------
constexpr u32 kModeWord = prog::kTopMode;
using prog::kFrameCounter;
constexpr u32 kAutoRepeat = 0x802CED92u;  // player 1, halfwords
constexpr u32 kNewlyPressed = 0x802CED9Eu;
constexpr u32 kHeld = 0x802CEDA0u;

// ---- model and light adjustment screen ----------------------------------------------------------
constexpr u32 kAdjPages = 0x8022FE14u;  // two descriptors of 12 bytes: items, values, s16 count
constexpr u32 kAdjPageStride = 12;
constexpr u32 kAdjItemSize = 28;
enum : u32 { ITEM_LABEL = 0, ITEM_ACTION = 4, ITEM_DEFAULT = 8, ITEM_DEFAULT_STEP = 12, ITEM_MAX = 16,
             ITEM_DIGITS = 20, ITEM_FLAGS = 22, ITEM_X = 24, ITEM_Y = 26 };
constexpr u32 kAdjSelectorNames = 0x8022FE38u;
constexpr u32 kAdjRow = 0x802D0058u;
constexpr u32 kAdjDisplayOff = 0x802D005Cu;
constexpr u32 kAdjPage = 0x802D0060u;
constexpr u32 kAdjSeparator = 0x8011B028u;
constexpr u32 kAdjPagePrefix = 0x8011B02Cu;
constexpr u32 kAdjTopLine = 0x8011B034u;
constexpr u32 kAdjBottom1 = 0x8011B03Cu, kAdjBottom2 = 0x8011B060u;

// ---- tool work area ---------------------------------------------------------------------------------
constexpr u32 kSearchResult = 0x802D0510u;   // spawn-list / track-bank search, failed spawn
constexpr u32 kGroupResult = 0x802D0514u;    // model-group search
constexpr u32 kToolPage = 0x802D0518u;       // screen state 0-7
constexpr u32 kTimerState = 0x802D051Cu;     // 0 running, 1 stopped, 2 editing, 3 timed wait
constexpr u32 kRedraw = 0x802D0520u;
constexpr u32 kPlayControl = 0x802D0524u;
constexpr u32 kSpawnBlockWord = 0x802D0528u;
constexpr u32 kSlotCount = 0x802D052Cu;
constexpr u32 kSpawnLists = 0x802D0530u;     // 8 words
constexpr u32 kSpawnBlock = 0x802D0550u;
constexpr u32 kTrackBankCount = 0x802D0554u;
constexpr u32 kTrackBanks = 0x802D0558u;     // 8 words
constexpr u32 kTrackBlock = 0x802D0578u;
constexpr u32 kGroupCount = 0x802D057Cu;
constexpr u32 kGroups = 0x802D0580u;         // 8 words
constexpr u32 kGroupBlock = 0x802D05A0u;
constexpr u32 kTapCounters = 0x802D05A4u;    // 5 bytes
constexpr u32 kSelectedSlot = 0x802D05ACu;
constexpr u32 kLastFrame = 0x802D05B0u;
constexpr u32 kReload = 0x802D05B4u;
constexpr u32 kRepeat = 0x802D05B8u;
constexpr u32 kWait = 0x802D05BCu;
constexpr u32 kFirstModel = 0x802D05C0u;
constexpr u32 kLastModel = 0x802D05C4u;
constexpr u32 kDrawnGroup = 0x802D05C8u;
constexpr u32 kLeader = 0x802D05CCu;         // s16
constexpr u32 kSlotA = 0x802D05D0u, kSlotB = 0x802D05E0u, kSlotC = 0x802D05F0u;  // 8 s16 each
constexpr u32 kTableToggle = 0x802D0600u;
constexpr u32 kCopyA = 0x802D0608u, kCopyB = 0x802D0618u, kCopyC = 0x802D0628u;
constexpr u32 kPointP = 0x802D0638u;         // 3 words, then 3 angle halfwords at 0x802D0644
constexpr u32 kPointAngles = 0x802D0644u;
constexpr u32 kPointLoaded = 0x802D0650u, kPointAnglesLoaded = 0x802D065Cu;
constexpr u32 kPointRecall = 0x802D0664u;
constexpr u32 kPointKeep = 0x802D0668u, kPointAnglesKeep = 0x802D0674u;
constexpr u32 kTrackState = 0x802D0680u;
constexpr u32 kTrackFrames = 0x802D0744u;    // halfword
constexpr u32 kTrackFrame = 0x802D0746u;     // halfword
constexpr u32 kTrackBankIndex = 0x802D0748u;
constexpr u32 kViewOriginW = 0x802D0750u;    // 3 words, then 3 angle halfwords at 0x802D075C
constexpr u32 kViewAngles = 0x802D075Cu;
constexpr u32 kViewLoaded = 0x802D0768u, kViewAnglesLoaded = 0x802D0774u;
constexpr u32 kViewRecall = 0x802D077Cu;
constexpr u32 kViewKeep = 0x802D0780u, kViewAnglesKeep = 0x802D078Cu;
constexpr u32 kSceneColour = 0x802D0794u;
constexpr u32 kStepSize = 0x802D0798u;
constexpr u32 kLightPower = 0x802D079Cu;     // s16
constexpr u32 kAmbient = 0x802D079Eu;
constexpr u32 kLightAngle0 = 0x802D07A0u, kLightAngle1 = 0x802D07A2u, kLightAngle2 = 0x802D07A4u;
constexpr u32 kLightOrder = 0x802D07A6u;
constexpr u32 kCurveNumber = 0x802D07A8u;    // byte
constexpr u32 kCurveLength = 0x802D07AAu;    // s16
constexpr u32 kBuiltInTrackBank = 0x8011B200u;
constexpr u32 kNoModelText = 0x8011B2F0u;

// ---- object pool ------------------------------------------------------------------------------------
using object_pool::kPool;
constexpr u32 kPoolRecordSize = 696;
constexpr s32 kPoolRecords = 400;
inline u32 pool_record(s32 i) { return kPool + kPoolRecordSize * u32(i); }

// ---- calls with arguments -----------------------------------------------------------------------------
// A call with a0-a3 and the further arguments in the caller's outgoing words
// sp + 16, sp + 20, ... (one store charged for each).
[[nodiscard]] inline bool callv(u32 routine, u32 site, std::initializer_list<u32> args) {
  const u32 sp = g::r(g::SP);
  u32 a[4] = {0, 0, 0, 0};
  u32 i = 0;
  for (const u32 v : args) {
    if (i < 4) a[i] = v;
    else g::wr32(sp + 16 + 4 * (i - 4), v);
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
