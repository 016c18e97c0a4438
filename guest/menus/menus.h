// Guest data of the text-layer menus: the 28-byte rows of a menu table, the
// cursor and its blink origin, the settings that the value routines edit,
// their strings, the message object of the save action, and the routines
// of the text library and other topics that the menus call.
#pragma once
#include "guest/controls/controls.h"
#include "guest/gx.h"
#include "guest/startup/startup.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"
#include "guest/text_layer/text_layer.h"

namespace menus {

using gx::call1;
using gx::call2;
using gx::call3;
using gx::call4;
using gx::call5;

// ---- menu rows ----------------------------------------------------------------------------------
constexpr u32 kRowSize = 28;
enum : u32 {
  ROW_LABEL_COLUMN = 0,   // s16: added to the column base
  ROW_NORMAL = 2,         // s16: label attribute off the cursor
  ROW_BLINK_A = 4,        // s16: cursor row, while bit 2 of the blink time is 1
  ROW_BLINK_B = 6,        // s16: cursor row, while it is 0
  ROW_LABEL = 8,          // word: string address
  ROW_ACTION = 12,        // word: action routine, 0 = none
  ROW_VALUE_COLUMN = 16,  // s16: added to the column base
  ROW_VALUE = 20,         // word: value routine, 0 = none
  ROW_VALUE_ARG = 24,     // word: the value routine's fifth argument
};
inline u32 row(u32 table, s32 i) { return table + kRowSize * u32(i); }

constexpr u32 kCursor = 0x802D08B0u;       // s32: cursor row of the table shown
constexpr u32 kBlinkOrigin = 0x802D08B4u;  // s32: frame counter at the last cursor move
constexpr u32 kFrameCounter = startup::kFrameCounter;
constexpr u32 kBlinkBit = 4;  // of (frame counter - blink origin)
constexpr u32 kBlankChar = 0x20;
constexpr u32 kBlankAttr = 0xF000;

// ---- settings of the value routines ---------------------------------------------------------------
using prog::kSlotTableA;                 // s16 x 8: -1..5
using prog::kSlotTableB;                 // s16 x 8: 0..1
using prog::kSlotTableC;                 // s16 x 8: -1..10
using prog::kStepSize;                   // s32: 1..0x8000
using prog::kSceneColour;                // 0x00RRGGBB
using prog::kModelGroup;                 // s32: -1..count - 1
using prog::kGroupCount;                 // s32: number of choices of the selection
using prog::kGroupResult;                // s32: while non-zero the selection stays -1
using prog::kDepthCurve;                 // u8: curve of the colour transition
using prog::kDepthLength;                // s16: its entry count
constexpr u32 kHeld = controls::kP1Now;  // u16: bit 0x0008 makes colour steps 16 times larger
constexpr u32 kFastColour = 0x0008;

enum : u32 { ATTR_CURSOR = 0xD000, ATTR_OFF = 0xE000, ATTR_MESSAGE = 0xF000 };

// ---- strings --------------------------------------------------------------------------------------
constexpr u32 kTextOff = 0x8011B2BCu;     // a ring at -1
constexpr u32 kTextAfterA = 0x8011B2C8u;  // after a number of the -1..5 rings
constexpr u32 kTextToggle0 = 0x8011B2D0u;
constexpr u32 kTextToggle1 = 0x8011B2DCu;
constexpr u32 kTextAfterB = 0x8011B2E8u;    // after a number of the -1..10 rings
constexpr u32 kTextHeldNone = 0x8011B2F8u;  // selection -1 while held
constexpr u32 kTextNone = 0x8011B300u;      // selection -1
constexpr u32 kTextBracket = 0x8011B308u;   // around the selection's digit; over the ended message
constexpr u32 kTextMessage = 0x8011B30Cu;

// ---- the save action's message object (pool record offsets) ----------------------------------------
using object_record::SAVE_MSG_FRAMES;
using object_record::SAVE_MSG_COLUMN;
using object_record::SAVE_MSG_ROW;
using object_record::SAVE_MSG_SPARE;
constexpr u32 kMessageFrames = 40;
constexpr u32 kMessageColumnOffset = 5;

// ---- routines of this topic ---------------------------------------------------------------------------
using prog::kFullDraw;
using prog::kClearRect;
constexpr u32 kBlinkChoice = 0x8002FF0Cu;  // (phase-B value, phase-A value)
using prog::kCursorUpdate;
constexpr u32 kRingA = 0x8002F6D8u;
constexpr u32 kToggle = 0x8002F7B4u;
constexpr u32 kRingB = 0x8002F844u;
constexpr u32 kStep = 0x8002F920u;
constexpr u32 kColourChannel = 0x8002FA24u;
constexpr u32 kSelect = 0x8002FB2Cu;
constexpr u32 kSaveAction = 0x8002FC50u;
constexpr u32 kMessageHandler = 0x8002FCECu;

// ---- routines of other topics ------------------------------------------------------------------------
using text_layer::kPutTile;
using text_layer::kPrint;
using text_layer::kPrintDec;
using text_layer::kPrintHex;
using prog::kBackdrop;
using prog::kRecordSave;
using object_pool::kAlloc;
using prog::kDepthFade;  // (curve, entries, colour, frames)

}  // namespace menus
