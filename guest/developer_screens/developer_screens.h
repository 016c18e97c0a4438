// Guest data of the developers' screens run through the top-level mode
// table: the link message test with its counters and messages, the
// random-number histogram, the plain screens, the name-entry and sequence
// starters, and the free-viewpoint screen with its tuning menu.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace developer_screens {

// ---- main loop ------------------------------------------------------------------------------
constexpr u32 kGameState = prog::kTopMode;   // word: the mode the main loop runs each frame
constexpr u32 kP1New = 0x802CED9Eu;          // u16: player 1's inputs newly pressed this frame
constexpr u32 kP1Held = 0x802CEDA0u;         // s16: player 1's inputs held
constexpr u32 kLeaveBit = 0x0100;            // new press: back to state 3
constexpr u32 kStateBack = 3;

// ---- text layer and text window ---------------------------------------------------------------
using prog::kClearPage;                      // blanks the text page by screen mode
constexpr u32 kPrintAt = 0x800016BCu;        // (column, row, string, attribute)
constexpr u32 kPrintDec = 0x8000173Cu;       // (column, row, value, width), fifth: attribute
constexpr u32 kPrintHexAt = 0x8000191Cu;     // (column, row, value, digits), fifth: attribute
constexpr u32 kPrintFloat = 0x800023F0u;     // (column, row, value bits), fifth..: width, decimals, attribute
constexpr u32 kWindowSet = 0x800CFAB0u;      // (left, top, width, height)
constexpr u32 kWindowClear = 0x800CFB34u;
constexpr u32 kWindowAttr = 0x800CFCFCu;     // (attribute)
constexpr u32 kWindowChar = 0x800CFD0Cu;     // (character)
constexpr u32 kWindowPrint = 0x800CFDFCu;    // (string)
constexpr u32 kWindowHex = 0x800CFF4Cu;      // (value, digits)

// ---- link message test ------------------------------------------------------------------------
constexpr u32 kNextSeq = 0x802D2558u;        // s32: next number to send, 0 before the start
constexpr u32 kRepeats = 0x802D255Cu;        // s32
constexpr u32 kSkipped = 0x802D2560u;        // s32
constexpr u32 kLastSeq = 0x802D2564u;        // s32: last accepted number
constexpr u32 kPeerFrameType = 0x802F3502u;  // byte: type of the frame last received
constexpr u32 kDecoders = 0x8023FCD0u;       // the screen's decoder table
constexpr u32 kLogCode2 = 0x80135B8Cu;       // string: a code-2 message arrived
constexpr u32 kLabels = 0x80135B90u;         // four strings, 12 bytes apart
constexpr u32 kLogLimit = 0x80135BC0u;       // string: a code-2 message reached its send limit
constexpr u32 kQueueInit = 0x800A9D20u;
constexpr u32 kQueue = prog::kLinkQueue;     // (encoder, argument, completion, flags): v0 id or -1
constexpr u32 kQueueMonitor = 0x800AA59Cu;
constexpr u32 kFrameClose = 0x800AA76Cu;     // (frame type)
constexpr u32 kFrameRead = 0x800AA840u;      // (decoder table or 0)
constexpr u32 kEncodeSeq = 0x800CC95Cu;
constexpr u32 kEncodeBurst = 0x800CC994u;
constexpr u32 kBurstDone = 0x800CCB84u;
constexpr u32 kLinkTestStep = 0x800CCBB4u;

// ---- random numbers ------------------------------------------------------------------------------
using prog::kRandomByte;                     // v0 = 0..255
constexpr u32 kSeedRandom = 0x800D04F0u;
constexpr u32 kHistogram = 0x802D2158u;      // 256 s32 counters

// ---- starters and the item menu --------------------------------------------------------------------
constexpr u32 kEmptyRoutine = 0x800CF960u;
constexpr u32 kLinkTimeout = prog::kLinkTimeout;
constexpr u32 kRankEntry = 0x802CF040u;      // one 20-byte ranking entry
constexpr u32 kRankInsert = 0x80024128u;     // (entry, table selector): v0 = place 1-21
constexpr u32 kNameEntrySet = 0x80023A74u;   // (table, place)
constexpr u32 kNameEntryStart = 0x800238FCu;
constexpr u32 kSequenceParams = 0x80025434u; // (a, b)
constexpr u32 kSequenceStart = 0x80025444u;
constexpr u32 kSequenceFrame = 0x800255CCu;  // v0: -1 none started, 0 running, 1 finished
constexpr u32 kMenuStep = 0x800D1260u;       // (column, row, width, rows), fifth: count, sixth: items
constexpr u32 kMenuOpen = 0x800D1110u;       // the same arguments: draws the menu
constexpr u32 kMenuItems = 0x8023FCDCu;      // four 20-byte items
constexpr u32 kMenuRoutine = 0x800CCEFCu;    // the item menu's step

// ---- free viewpoint ---------------------------------------------------------------------------------
constexpr u32 kViewRecord = 0x802D2568u;     // three s32 position, three s16 angles
constexpr u32 kTuneCount = 0x802CF054u;      // s32
constexpr u32 kTuneA = 0x802CF058u;          // single
constexpr u32 kTuneB = 0x802CF05Cu;          // single
constexpr u32 kTuneC = 0x802CF060u;          // single
constexpr u32 kDisplayReset = 0x80012AF0u;
constexpr u32 kInstall = 0x800D05E0u;        // (routine): the installed routine
constexpr u32 kRunInstalled = 0x800D064Cu;
constexpr u32 kViewMover = 0x80029A80u;      // (record, held bits, speed entry)
using prog::kLinkMode;
using prog::kGameFlags;
constexpr u32 kPoolInit = 0x80030130u;
constexpr u32 kGameBlockClear = 0x800B5590u;
using prog::kCreateObject;                   // (key word): v0 = record index
constexpr u32 kObjectKey = 0x80240748u;
constexpr u32 kBind = 0x800B5138u;           // (block, id, value)
constexpr u32 kObjectPass = 0x80030C4Cu;
constexpr u32 kFirstBlock = 0x802F4DC8u;     // pool record 0 + 24
constexpr u32 kBlockStride = 696;
using prog::kViewRotation;                   // (x, y, z, axis order)
using prog::kSetViewOrigin;                     // (x, y, z)
using prog::kModelDraw;                      // (model, x, y, z), three angles at sp + 16..24

}  // namespace developer_screens
