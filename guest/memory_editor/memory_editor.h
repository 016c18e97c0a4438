// Guest data of the memory editor service screen: its state words, the step
// tables of its digit edits, its two texts and the screen layout.
#pragma once
#include "guest/controls/controls.h"
#include "guest/gx.h"
#include "guest/text_layer/text_layer.h"
#include "guest/program_addresses.h"

namespace memory_editor {

// ---- routines ------------------------------------------------------------------------------
constexpr u32 kOpen = 0x800900C0u;
constexpr u32 kFrame = 0x800901C0u;
// Text-layer library.
using prog::kClearPage;
using text_layer::kPutTile;
using text_layer::kPrint;
using text_layer::kPrintHex;
using prog::kBackdrop;

// ---- state ---------------------------------------------------------------------------------
constexpr u32 kAddress = 0x802CEA50u;     // u32: first dump row, the halfword under edit
constexpr u32 kValue = 0x802CEA54u;       // u16: the value under edit
constexpr u32 kSavedValue = 0x802CEA56u;  // u16: last read from or written to kAddress
constexpr u32 kCursor = 0x802CEA58u;      // s16: 1-7 address digits, 8-11 value digits

// ---- program data ----------------------------------------------------------------------------
constexpr u32 kAddressSteps = 0x80230DD0u;  // words, indexed by the cursor
constexpr u32 kValueSteps = 0x80230DE0u;    // halfwords, indexed by the cursor
constexpr u32 kTitle = 0x802C32B0u;
constexpr u32 kHelp = 0x802C32BCu;

// ---- behaviour -------------------------------------------------------------------------------
using prog::kStartAddress;
constexpr s32 kStartCursor = 7;
constexpr s32 kFirstValueDigit = 8, kCursorEnd = 12, kLastDigit = 11;
constexpr s32 kEditorMode = 44;  // top-level mode of the screen's per-frame routine
constexpr s32 kLeaveMode = 3;
constexpr u32 kHeldRefresh = 0x0800, kHeldWrite = 0x0004;
constexpr u32 kRepeatRight = 0x0010, kRepeatLeft = 0x0020, kRepeatUp = 0x0080, kRepeatDown = 0x0040;
constexpr u32 kNewLeave = 0x0100;

// ---- layout ------------------------------------------------------------------------------------
constexpr s32 kTitleCol = 15, kTitleRow = 2, kHelpCol = 10, kHelpRow = 28;
constexpr u32 kTextAttr = 0xF000;
constexpr s32 kDumpRows = 20, kDumpRow = 4, kAddressCol = 6, kFirstWordCol = 15, kWordColStep = 5;
constexpr u32 kDumpAttr = 0xB000, kCursorAttr = 0xD000;
constexpr s32 kAddressLastCol = 13, kValueLastCol = 18, kMarkCol = 14;
constexpr u32 kMarkChanged = 0x2A, kMarkSame = 0x20;

}  // namespace memory_editor
