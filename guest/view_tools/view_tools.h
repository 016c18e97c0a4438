// Guest data of the in-game view tools: the tool work area and its
// persistent record in backup RAM, the tagged data blocks, the viewpoint and
// light records of the players with the tool's work copies, the read-out
// strings, and the routines of other parts of the program the tools call.
#pragma once
#include <initializer_list>

#include "guest/controls/controls.h"
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/text_layer/text_layer.h"
#include "guest/program_addresses.h"

namespace view_tools {

// ---- tool work area (zero until a routine writes it) -----------------------------------------
constexpr u32 kSpeedIndex = 0x802D050Cu;  // viewpoint mover speed, entry & 3 of the speed table
using prog::kSearchResult;                // spawn-list / track-bank search: 0 found, 1 not, 2 bad
using prog::kGroupResult;                 // model-group search
using prog::kToolPage;                    // screen state 0-7 of the tool screen
using prog::kPlayControl;                 // bit 0 restart, 1 hold, 2 single step, 8 aim the view
using prog::kSpawnBlock;                  // address of the spawn-list block
using prog::kGroupCount;                  // s32: model groups, 0-8
using prog::kGroupTable;                  // 8 words: address of group i
using prog::kTrackBlock;                  // address of the track-bank block
using prog::kGroupBlock;                  // address of the model-group block
using prog::kTapCounters;                 // 5 s8: the button-stepped viewpoint's counters
using prog::kSelectedSlot;                // s32: the running slot
using prog::kLastFrame;                   // 1 while a track stands on its last frame
using prog::kSlotReload;                  // s32: slot value b of the running slot
using prog::kRepeatCountdown;             // s32: passes left of the running slot
using prog::kFirstModel;                  // s32: test model range, or -1
using prog::kLastModel;
using prog::kModelGroup;  // s32: group drawn, 0-7 or -1
using prog::kSlotTableA;  // 8 s16 each: wait, reload enable, repeat count
using prog::kSlotTableB;
using prog::kSlotTableC;
using prog::kTableToggle;                // u16: 1 after every load
constexpr u32 kSlotCopyA = 0x802D0608u;  // the three slot tables as loaded
constexpr u32 kSlotCopyB = 0x802D0618u;
constexpr u32 kSlotCopyC = 0x802D0628u;
using prog::kPointP;       // 3 s32: start position of the track objects
using prog::kPointAngles;  // 3 u16
constexpr u32 kPointLoaded = 0x802D0650u;
constexpr u32 kPointAnglesLoaded = 0x802D065Cu;
using prog::kToolViewOrigin;  // the tool viewpoint: 3 s32 then 3 s16 angles
using prog::kToolViewAngles;
using prog::kStoredViewOrigin;
using prog::kStoredViewAngles;
using prog::kSceneColour;  // 0x00RRGGBB
using prog::kStepSize;     // s32: a power of two 1-32768
using prog::kLightPower;   // s16 0-16384
using prog::kAmbient;      // s16 0-16384
using prog::kLightAngles;  // 3 s16
using prog::kLightAxes;    // s16 0-5
using prog::kDepthCurve;   // byte 0-11
using prog::kDepthLength;  // s16 0-256

// ---- persistent record: a 255-byte image kept in backup-RAM block 1 ------------------------
constexpr u32 kImage = 0x802D07B0u;
constexpr u32 kImageBytes = 255;
constexpr u32 kRecordBlock = 1;

// ---- tagged data blocks: tag string, places tried in order ----------------------------------
constexpr u32 kGroupTag = 0x8011B224u;
constexpr u32 kSpawnTag = 0x8011B238u;
constexpr u32 kTrackTag = 0x8011B3E0u;

// ---- viewpoint and light records ------------------------------------------------------------
constexpr u32 kSpeedTable = 0x8022FE50u;  // 4 entries of 12 bytes: name, step, angle step
using prog::kSineTable;
using prog::kFlowFlags;  // the tool owns bits 0x80, 0x40, 0x10
using player_record::kLocalIndex;
using player_record::kRecords;
using player_record::kRecordSize;
using player_record::PR_STATE;
using player_record::kStateCountDownBit;
using player_record::PR_LIGHT;           // the light setting inside a player record
constexpr u32 kViewCopy = 0x802CEE90u;   // 20-byte viewpoint work copy
constexpr u32 kLightCopy = 0x802CEE80u;  // 12-byte light work copy
using prog::kViewInUse;                  // address of the viewpoint record in use
using prog::kLightInUse;                 // address of the light record in use
using prog::kLinkTimeout;                // player switch only while 0
constexpr u32 kFlagTool = 0x80, kFlagLightPage = 0x40, kFlagEditing = 0x10;

// ---- strings and tables of the read-outs ----------------------------------------------------
constexpr u32 kBlankRow = 0x8011B0BCu;          // the string that blanks a read-out row
constexpr u32 kLightRowLabels = 0x8011B0CCu;    // five labels, 8 bytes apart
constexpr u32 kReadoutLabels = 0x8011B264u;     // 6 words: label strings
constexpr u32 kReadoutModes = 0x8011B298u;      // 4 words: mode strings
constexpr u32 kReadoutModeAttrs = 0x8011B2A8u;  // 4 words: their attributes
constexpr u32 kReadoutSeparator = 0x8011B2B8u;  // the separator string
constexpr u32 kAttrValue = 0xC000, kAttrLabel = 0xE000, kAttrBlock = 0xF000;

// ---- the tool's own routines ------------------------------------------------------------------
constexpr u32 kInputFlag = 0x800299C0u;
constexpr u32 kOriginModels = 0x800299F8u;
using prog::kViewMover;
constexpr u32 kViewReadout = 0x80029CE0u;   // a0 column, a1 row, a2 label, a3 record
constexpr u32 kBlankReadout = 0x80029F64u;  // a0 column, a1 row
constexpr u32 kLightEditor = 0x8002A028u;   // a0 record, a1 buttons
constexpr u32 kLightReadout = 0x8002A27Cu;  // a0 column, a1 row, a2 label, a3 record
constexpr u32 kStatusPage = 0x8002A4FCu;
constexpr u32 kModeTo30 = 0x8002A64Cu;
constexpr u32 kModeTo3 = 0x8002A660u;
constexpr u32 kViewTool = 0x8002A684u;
using prog::kGroupSearch;
using prog::kGroupDraw;
using prog::kRecordSave;
using prog::kRecordLoad;
using prog::kSpawnSearch;
using prog::kSteppedView;
using prog::kPositionReadout;
using prog::kTrackObject;
using prog::kTrackSearch;

// ---- routines of other parts of the program --------------------------------------------------
using text_layer::kPrint;
using text_layer::kPrintDec;
using text_layer::kPrintHex;
using text_layer::kPrintFloat;
using prog::kModelPacket;
using prog::kModelDraw;
constexpr u32 kModelDrawAlt = 0x80008180u;  // the same with the second model table
using prog::kFloatSine;                     // f12 -> f0
using prog::kCos;
using prog::kArctan;  // f12 = y, f14 = x -> f0
using prog::kFloatRotation;
using prog::kTrackOpen;
using prog::kTrackEval;
using prog::kAnchoredModel;
using prog::kMatrixProduct;
using prog::kRotationSelect;  // a0 = rotation order of later matrices
using prog::kBlockWrite;
using prog::kBlockRead;

// ---- shared steps -------------------------------------------------------------------------------
// A 16-bit value in a register, sign-extended.
inline u32 half(u32 v) { return u32(s32(s16(v))); }

// Argument words 5 and up of a call, at sp + 16 of the caller's frame.
inline void stack_args(std::initializer_list<u32> words) {
  u32 at = g::r(g::SP) + 16;
  for (u32 w : words) {
    g::wr32(at, w);
    at += 4;
  }
  g::charge(int(words.size()));
}

// Text calls: a string, a decimal, a hexadecimal and a float value.
[[nodiscard]] inline bool print(u32 site, u32 col, u32 row, u32 str, u32 attr) {
  return gx::call4(kPrint, site, col, row, str, attr);
}
[[nodiscard]] inline bool print_hex(u32 site, u32 col, u32 row, u32 value, u32 digits, u32 attr) {
  return gx::call5(kPrintHex, site, col, row, value, digits, attr);
}
[[nodiscard]] inline bool print_dec(u32 site, u32 col, u32 row, u32 value, u32 width, u32 attr) {
  return gx::call5(kPrintDec, site, col, row, value, width, attr);
}
[[nodiscard]] inline bool print_float(u32 site, u32 col, u32 row, g::fs value, u32 width, u32 digits, u32 attr) {
  stack_args({digits, attr});
  return gx::call4(kPrintFloat, site, col, row, value.bits, width);
}

}  // namespace view_tools
