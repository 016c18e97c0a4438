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
constexpr u32 kSpeedIndex = 0x802D050Cu;      // viewpoint mover speed, entry & 3 of the speed table
constexpr u32 kSearchResult = 0x802D0510u;    // spawn-list / track-bank search: 0 found, 1 not, 2 bad
constexpr u32 kGroupResult = 0x802D0514u;     // model-group search
constexpr u32 kToolPage = 0x802D0518u;        // screen state 0-7 of the tool screen
constexpr u32 kPlayControl = 0x802D0524u;     // bit 0 restart, 1 hold, 2 single step, 8 aim the view
constexpr u32 kSpawnBlock = 0x802D0550u;      // address of the spawn-list block
constexpr u32 kGroupCount = 0x802D057Cu;      // s32: model groups, 0-8
constexpr u32 kGroupTable = 0x802D0580u;      // 8 words: address of group i
constexpr u32 kTrackBlock = 0x802D0578u;      // address of the track-bank block
constexpr u32 kGroupBlock = 0x802D05A0u;      // address of the model-group block
constexpr u32 kTapCounters = 0x802D05A4u;     // 5 s8: the button-stepped viewpoint's counters
constexpr u32 kSelectedSlot = 0x802D05ACu;    // s32: the running slot
constexpr u32 kLastFrame = 0x802D05B0u;       // 1 while a track stands on its last frame
constexpr u32 kSlotReload = 0x802D05B4u;      // s32: slot value b of the running slot
constexpr u32 kRepeatCountdown = 0x802D05B8u; // s32: passes left of the running slot
constexpr u32 kModelFirst = 0x802D05C0u;      // s32: test model range, or -1
constexpr u32 kModelLast = 0x802D05C4u;
constexpr u32 kModelGroup = 0x802D05C8u;      // s32: group drawn, 0-7 or -1
constexpr u32 kSlotTableA = 0x802D05D0u;      // 8 s16 each: wait, reload enable, repeat count
constexpr u32 kSlotTableB = 0x802D05E0u;
constexpr u32 kSlotTableC = 0x802D05F0u;
constexpr u32 kTableToggle = 0x802D0600u;     // u16: 1 after every load
constexpr u32 kSlotCopyA = 0x802D0608u;       // the three slot tables as loaded
constexpr u32 kSlotCopyB = 0x802D0618u;
constexpr u32 kSlotCopyC = 0x802D0628u;
constexpr u32 kPointP = 0x802D0638u;          // 3 s32: start position of the track objects
constexpr u32 kPointAngles = 0x802D0644u;     // 3 u16
constexpr u32 kPointLoaded = 0x802D0650u;
constexpr u32 kPointAnglesLoaded = 0x802D065Cu;
constexpr u32 kViewOrigin = 0x802D0750u;      // the tool viewpoint: 3 s32 then 3 s16 angles
constexpr u32 kViewAngles = 0x802D075Cu;
constexpr u32 kViewOriginLoaded = 0x802D0768u;
constexpr u32 kViewAnglesLoaded = 0x802D0774u;
constexpr u32 kSceneColour = 0x802D0794u;     // 0x00RRGGBB
constexpr u32 kStepSize = 0x802D0798u;        // s32: a power of two 1-32768
constexpr u32 kLightPower = 0x802D079Cu;      // s16 0-16384
constexpr u32 kAmbient = 0x802D079Eu;         // s16 0-16384
constexpr u32 kLightAngles = 0x802D07A0u;     // 3 s16
constexpr u32 kLightAxes = 0x802D07A6u;       // s16 0-5
constexpr u32 kDepthCurve = 0x802D07A8u;      // byte 0-11
constexpr u32 kDepthLength = 0x802D07AAu;     // s16 0-256

// ---- persistent record: a 255-byte image kept in backup-RAM block 1 ------------------------
constexpr u32 kImage = 0x802D07B0u;
constexpr u32 kImageBytes = 255;
constexpr u32 kRecordBlock = 1;

// ---- tagged data blocks: tag string, places tried in order ----------------------------------
constexpr u32 kGroupTag = 0x8011B224u;
constexpr u32 kSpawnTag = 0x8011B238u;
constexpr u32 kTrackTag = 0x8011B3E0u;

// ---- viewpoint and light records ------------------------------------------------------------
constexpr u32 kSpeedTable = 0x8022FE50u;       // 4 entries of 12 bytes: name, step, angle step
using prog::kSineTable;
constexpr u32 kGameFlags = 0x802CEE18u;        // the tool owns bits 0x80, 0x40, 0x10
constexpr u32 kPlayerIndex = player_record::kLocalIndex;
constexpr u32 kPlayerRecords = player_record::kRecords;
constexpr u32 kPlayerRecordSize = player_record::kRecordSize;
constexpr u32 kLightOffset = 842;              // light record inside a player record
constexpr u32 kViewCopy = 0x802CEE90u;         // 20-byte viewpoint work copy
constexpr u32 kLightCopy = 0x802CEE80u;        // 12-byte light work copy
constexpr u32 kViewInUse = 0x802CEFD0u;        // address of the viewpoint record in use
constexpr u32 kLightInUse = 0x802CEFD4u;       // address of the light record in use
constexpr u32 kLinkState = prog::kLinkTimeout;        // player switch only while 0
constexpr u32 kFlagTool = 0x80, kFlagLightPage = 0x40, kFlagEditing = 0x10;

// ---- strings and tables of the read-outs ----------------------------------------------------
constexpr u32 kBlankRow = 0x8011B0BCu;         // the string that blanks a read-out row
constexpr u32 kLightRowLabels = 0x8011B0CCu;   // five labels, 8 bytes apart
constexpr u32 kReadoutLabels = 0x8011B264u;    // 6 words: label strings
constexpr u32 kReadoutModes = 0x8011B298u;     // 4 words: mode strings
constexpr u32 kReadoutModeAttrs = 0x8011B2A8u; // 4 words: their attributes
constexpr u32 kReadoutSeparator = 0x8011B2B8u; // the separator string
constexpr u32 kAttrValue = 0xC000, kAttrLabel = 0xE000, kAttrBlock = 0xF000;

// ---- the tool's own routines ------------------------------------------------------------------
constexpr u32 kInputFlag = 0x800299C0u;
constexpr u32 kOriginModels = 0x800299F8u;
constexpr u32 kViewMover = 0x80029A80u;       // a0 record, a1 buttons, a2 speed index
constexpr u32 kViewReadout = 0x80029CE0u;     // a0 column, a1 row, a2 label, a3 record
constexpr u32 kBlankReadout = 0x80029F64u;    // a0 column, a1 row
constexpr u32 kLightEditor = 0x8002A028u;     // a0 record, a1 buttons
constexpr u32 kLightReadout = 0x8002A27Cu;    // a0 column, a1 row, a2 label, a3 record
constexpr u32 kStatusPage = 0x8002A4FCu;
constexpr u32 kModeTo30 = 0x8002A64Cu;
constexpr u32 kModeTo3 = 0x8002A660u;
constexpr u32 kViewTool = 0x8002A684u;
constexpr u32 kGroupSearch = 0x8002ACA0u;
constexpr u32 kGroupDraw = 0x8002AD74u;       // a0 group index
constexpr u32 kRecordSave = 0x8002AF54u;
constexpr u32 kRecordLoad = 0x8002B118u;
constexpr u32 kSpawnSearch = 0x8002B5B8u;
constexpr u32 kSteppedView = 0x8002B6ECu;
constexpr u32 kPositionReadout = 0x8002BB58u; // a0 column, a1 row, a2 words, a3 halfwords; fifth: mode
constexpr u32 kTrackObject = 0x8002BD50u;     // pool handler, a0 record
constexpr u32 kTrackSearch = 0x8002E688u;

// ---- routines of other parts of the program --------------------------------------------------
using text_layer::kPrint;
using text_layer::kPrintDec;
using text_layer::kPrintHex;
using text_layer::kPrintFloat;
using prog::kModelPacket;
using prog::kModelDraw;
constexpr u32 kModelDrawAlt = 0x80008180u;    // the same with the second model table
constexpr u32 kSine = prog::kFloatSine;            // f12 -> f0
constexpr u32 kCosine = 0x80028BA8u;
constexpr u32 kAtan2 = prog::kArctan;           // f12 = y, f14 = x -> f0
constexpr u32 kAngleMatrix = 0x800343E0u;     // three angles, a3 = nine Q14 halfwords
using prog::kTrackOpen;
using prog::kTrackEval;
constexpr u32 kLightPreview = 0x8008BFA0u;    // the light direction model near the viewer
using prog::kMatrixProduct;
constexpr u32 kSelectAxes = prog::kRotationSelect;      // a0 = rotation order of later matrices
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
