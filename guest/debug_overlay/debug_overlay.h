// Guest data of the debug overlay: the flags word's overlay bits, the input
// halfwords of the second serial input, the installed routine slot, the
// scrolling item menus' records and state, the object viewer's list and
// mode table, the editing pages' working copies, the game-state selector,
// and the routine addresses the overlay calls.
#pragma once
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/object_pool/object_pool.h"
#include "guest/text_layer/text_layer.h"
#include "guest/program_addresses.h"

namespace debug_overlay {

using namespace object_record;  // the object record's shared layout

// ---- flags word and inputs ------------------------------------------------------------------
using prog::kFlowFlags;
enum : u32 {
  FL_COUNTDOWN_STOP = 0x0004,
  FL_DEBUG_MENU = 0x0020,
  FL_ONE_RUN_A = 0x0200,  // cleared on every run of the dispatcher
  FL_VIEWER = 0x1000,
  FL_PANEL = 0x2000,
  FL_INSTALLED = 0x4000,
  FL_ONE_RUN_B = 0x10000,  // cleared on every run of the dispatcher
  FL_THREE_STATE_1 = 0x01000000,
  FL_THREE_STATE_2 = 0x02000000,
};
using prog::kPause;
using prog::kP2Repeat;  // second serial input: auto-repeated buttons
using prog::kP2Held;    // held buttons
using prog::kP2New;     // newly pressed buttons
using prog::kP1New;     // first input: newly pressed buttons
using prog::kSwitchNew;
using prog::kFrameCounter;
enum : u32 {
  BTN_MENU = 0x0002,
  BTN_ACTION = 0x0008,
  BTN_B = 0x0010,
  BTN_A = 0x0020,
  BTN_DOWN = 0x0040,
  BTN_UP = 0x0080
};

// ---- attributes --------------------------------------------------------------------------------
enum : u32 { ATTR_NUMBER = 0xC000, ATTR_SELECTED = 0xD000, ATTR_LABEL = 0xE000, ATTR_TEXT = 0xF000 };
constexpr u32 kBlankChar = 0x20;

// ---- installed routine and dispatcher ----------------------------------------------------------
constexpr u32 kInstalled = 0x802CEC94u;   // code address of the installed routine
constexpr u32 kDebugItems = 0x8023FFD0u;  // 18 item records
constexpr s32 kDebugCount = 18;

// ---- item menus -------------------------------------------------------------------------------
enum : u32 {
  ITEM_LABEL = 0,
  ITEM_ACTION = 4,
  ITEM_VALUE = 8,
  ITEM_LABEL_COL = 12,
  ITEM_VALUE_COL = 14,
  ITEM_WORD = 16
};
constexpr u32 kItemSize = 20;
constexpr u32 kMenuASel = 0x802CEC98u, kMenuAFirst = 0x802CEC9Cu;
constexpr u32 kMenuBSel = 0x802CECA0u, kMenuBFirst = 0x802CECA4u;
constexpr u32 kHiddenLabel = 0x802C402Cu;

// ---- object viewer ----------------------------------------------------------------------------
constexpr u32 kViewCount = 0x802CECA8u;   // s32: 0..64 entries
constexpr u32 kViewPos = 0x802CECACu;     // s32: selected position
constexpr u32 kViewMode = 0x802CECB0u;    // bits 0-1
constexpr u32 kViewWindow = 0x802CECB4u;  // s32: double-press window
constexpr u32 kViewList = 0x802D2780u;    // 64 s16 pool indices
constexpr s32 kViewMax = 64;
constexpr u32 kModeTable = 0x80240140u;                            // 12 bytes a mode: label, move step, turn step
constexpr u32 kSelectedId = 0x802CF070u;                           // s16: halfword +154 of the selected record
constexpr u32 kPosScale = 0x802C1620u, kAngleScale = 0x802C1624u;  // floats
constexpr u32 kNameLead = 0x802C4064u;
using prog::kViewAngleY;  // the second view angle
using prog::kSineTable;   // Q14 sine table, uncached alias
constexpr u32 kPanelBlank = 0x802C410Cu;
constexpr u32 kPanelTitle = 0x802C4078u;  // the object panel's title; its field labels follow to 0x802C410B
// The object panel's field labels, one string each, for the field named.
constexpr u32 kLabelId = 0x802C4090u;          // record id
constexpr u32 kLabelWord36 = 0x802C4098u;      // word +36
constexpr u32 kLabelPosX = 0x802C409Cu;        // local position x
constexpr u32 kLabelPosY = 0x802C40A0u;        // local position y
constexpr u32 kLabelPosZ = 0x802C40A4u;        // local position z
constexpr u32 kLabelAngleX = 0x802C40A8u;      // local angle x
constexpr u32 kLabelAngleY = 0x802C40B0u;      // local angle y
constexpr u32 kLabelAngleZ = 0x802C40B8u;      // local angle z
constexpr u32 kLabelStateFlags = 0x802C40C0u;  // state flags
constexpr u32 kLabelByte152 = 0x802C40C4u;     // byte +152
constexpr u32 kLabelBoundId = 0x802C40D0u;     // bound id
constexpr u32 kLabelHalf164 = 0x802C40D8u;     // halfword +164
constexpr u32 kLabelDrawFlags = 0x802C40E0u;   // draw flags
constexpr u32 kLabelHalf168 = 0x802C40E8u;     // halfword +168
constexpr u32 kLabelHalf132 = 0x802C40F0u;     // halfword +132
constexpr u32 kLabelByte134 = 0x802C40F8u;     // byte +134
constexpr u32 kLabelTrackFrame = 0x802C4104u;  // track frame
// The pool index of list entry `pos`, or -1 where the entry lies outside the
// pool: it names no record, and the viewer neither shows, marks nor moves one.
inline s32 listed_index(s32 pos) { return object_pool::pool_index(g::rds16(kViewList + 2u * u32(pos))); }

// ---- player records and the editing pages -------------------------------------------------------
using player_record::kRecords;
using player_record::kRecordSize;
using player_record::kLocalIndex;
using player_record::PR_FLAGS;
using player_record::PR_LIVES;  // the event test presets it
inline u32 own_record() { return kRecords + kRecordSize * g::rd32(kLocalIndex); }
constexpr u32 kParamCopy = 0x802CECB8u;  // 12 bytes
constexpr u32 kLevel1 = 0x802CECB8u, kLevel2 = 0x802CECBAu;
constexpr u32 kDepthCopy = 0x802CECC4u;  // 2 bytes
constexpr u32 kStoredParam0 = 0x8033A750u, kStoredParam1 = 0x8033A75Cu;
constexpr u32 kStoredDepth0 = 0x8033A768u, kStoredDepth1 = 0x8033A76Au;
using prog::kLightInUse;  // word: address of the live block
using prog::kColourTable;
constexpr u32 kPageAItems = 0x80240170u, kPageBItems = 0x802401FCu;
constexpr u32 kPageATitle = 0x802C4154u, kPageBTitle = 0x802C4188u;

// ---- game-state selector --------------------------------------------------------------------------
constexpr u32 kSelection = 0x802CEC50u;
constexpr u32 kEntries = 0x8023FD84u;  // 21 entries of 28 bytes
constexpr u32 kEntrySize = 28;
using prog::kLinkMode;
constexpr u32 kNames1 = 0x8023FD50u, kNames2 = 0x8023FD68u, kNames3 = 0x8023FD78u;
constexpr u32 kSelectorLabel1 = 0x802C3E7Cu;  // before the first name (7 characters)
constexpr u32 kSelectorLabel2 = 0x802C3E84u;  // before the second name (7 characters)
constexpr u32 kSelectorLabel = 0x802C3E8Cu;   // the selector's own label

// ---- pool tally line ------------------------------------------------------------------------------
// The labels after the six counts (the fifth repeats the third), the label of the flags word.
constexpr u32 kTallyLabels[6] = {0x802C3EDCu, 0x802C3EE8u, 0x802C3EF0u, 0x802C3EFCu, 0x802C3EF0u, 0x802C3F04u};
constexpr u32 kTallyFlagsLabel = 0x802C3F10u;
using prog::kGameFlagWord;

// ---- routines -------------------------------------------------------------------------------------
using text_layer::kPutTile;
using text_layer::kPrint;
using text_layer::kPrintDec;
using text_layer::kPrintHex;
using text_layer::kPrintFloat;
using prog::kInfoBlank;
using prog::kInfoPanel;
using prog::kInstallOverlay;
constexpr u32 kEndInstalled = 0x800D0634u;
constexpr u32 kBlankBlock = 0x800D0A98u;  // (column, row, width, height)
constexpr u32 kMenuAOpen = 0x800D0C40u, kMenuAStep = 0x800D0DB0u;
constexpr u32 kMenuBOpen = 0x800D1110u, kMenuBStep = 0x800D1260u;
constexpr u32 kViewerPage = 0x800D1A10u, kViewerClose = 0x800D1D10u;
constexpr u32 kListKindA = 0x800D1F7Cu, kListKindB = 0x800D20C0u;
constexpr u32 kViewerStep = 0x800D2208u, kObjectPanel = 0x800D257Cu, kPanelErase = 0x800D290Cu;
constexpr u32 kApplyEntry = 0x800CF70Cu;

using gx::call6;
// Read-modify-write of the flags word.
inline void flags_set(u32 bits) {
  g::wr32(kFlowFlags, g::rd32(kFlowFlags) | bits);
  g::charge(4);
}
inline void flags_clear(u32 bits) {
  g::wr32(kFlowFlags, g::rd32(kFlowFlags) & ~bits);
  g::charge(4);
}
inline void flags_flip(u32 bits) {
  g::wr32(kFlowFlags, g::rd32(kFlowFlags) ^ bits);
  g::charge(4);
}
inline bool paused() {
  g::charge(3);
  return g::rds16(kPause) != 0;
}

}  // namespace debug_overlay
