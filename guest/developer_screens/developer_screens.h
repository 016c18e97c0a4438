// Guest data of the developers' screens run through the top-level mode
// table: the link message test with its counters and messages, the
// random-number histogram, the plain screens, the name-entry and sequence
// starters, and the free-viewpoint screen with its tuning menu.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"

namespace developer_screens {

// ---- main loop ------------------------------------------------------------------------------
using prog::kTopMode;
using prog::kP1New;
using prog::kHeld;
constexpr u32 kLeaveBit = 0x0100;  // new press: back to state 3
constexpr u32 kStateBack = 3;

// ---- text layer and text window ---------------------------------------------------------------
using prog::kClearPage;  // blanks the text page by screen mode
using prog::kPrint;
using prog::kPrintDec;
using prog::kPrintHex;
using prog::kPrintFloat;
using prog::kSetWindow;
using prog::kWindowClear;
using prog::kWindowAttr;
using prog::kPutChar;
using prog::kWindowPrint;
using prog::kWindowHex;

// ---- link message test ------------------------------------------------------------------------
constexpr u32 kNextSeq = 0x802D2558u;  // s32: next number to send, 0 before the start
constexpr u32 kRepeats = 0x802D255Cu;  // s32
constexpr u32 kSkipped = 0x802D2560u;  // s32
constexpr u32 kLastSeq = 0x802D2564u;  // s32: last accepted number
using prog::kPeerFrameType;
constexpr u32 kDecoders = 0x8023FCD0u;  // the screen's decoder table
constexpr u32 kLogCode2 = 0x80135B8Cu;  // string: a code-2 message arrived
constexpr u32 kLabels = 0x80135B90u;    // four strings, 12 bytes apart
constexpr u32 kLogLimit = 0x80135BC0u;  // string: a code-2 message reached its send limit
using prog::kInitQueue;
using prog::kLinkQueue;
using prog::kQueueMonitor;
using prog::kCloseFrame;
using prog::kInterpret;
constexpr u32 kEncodeSeq = 0x800CC95Cu;
constexpr u32 kEncodeBurst = 0x800CC994u;
constexpr u32 kBurstDone = 0x800CCB84u;
constexpr u32 kLinkTestStep = 0x800CCBB4u;

// ---- random numbers ------------------------------------------------------------------------------
using prog::kRandomByte;  // v0 = 0..255
using prog::kSeedRandom;
constexpr u32 kHistogram = 0x802D2158u;  // 256 s32 counters

// ---- starters and the item menu --------------------------------------------------------------------
constexpr u32 kEmptyRoutine = 0x800CF960u;
using prog::kLinkTimeout;
constexpr u32 kRankEntry = 0x802CF040u;  // one 20-byte ranking entry
using prog::kRankInsert;
using prog::kNameEntrySet;
constexpr u32 kNameEntryStart = 0x800238FCu;
using prog::kSequenceParams;
using prog::kSequenceStart;
using prog::kSequenceStep;
constexpr u32 kMenuStep = 0x800D1260u;     // (column, row, width, rows), fifth: count, sixth: items
constexpr u32 kMenuOpen = 0x800D1110u;     // the same arguments: draws the menu
constexpr u32 kMenuItems = 0x8023FCDCu;    // four 20-byte items
constexpr u32 kMenuRoutine = 0x800CCEFCu;  // the item menu's step

// ---- free viewpoint ---------------------------------------------------------------------------------
constexpr u32 kViewRecord = 0x802D2568u;  // three s32 position, three s16 angles
constexpr u32 kTuneCount = 0x802CF054u;   // s32
constexpr u32 kTuneA = 0x802CF058u;       // single
constexpr u32 kTuneB = 0x802CF05Cu;       // single
constexpr u32 kTuneC = 0x802CF060u;       // single
using prog::kDisplayReset;
using prog::kInstallOverlay;
constexpr u32 kRunInstalled = 0x800D064Cu;
using prog::kViewMover;
using prog::kLinkMode;
using prog::kGameFlags;
using object_pool::kInit;
using prog::kResetGameState;
using prog::kCreateObject;  // (key word): v0 = record index
constexpr u32 kObjectKey = 0x80240748u;
using prog::kBindById;
using object_pool::kObjectPass;
using prog::kFirstBlock;
using object_pool::kRecordSize;
using prog::kViewRotation;   // (x, y, z, axis order)
using prog::kSetViewOrigin;  // (x, y, z)
using prog::kModelDraw;      // (model, x, y, z), three angles at sp + 16..24

}  // namespace developer_screens
