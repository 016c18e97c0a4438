// Guest data of the object that runs the text layer's bottom message line:
// its message screen, the centred panel of a few messages, and the message
// bytes that the game posts for the line.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/play_records/play_records.h"
#include "guest/program_addresses.h"
#include "guest/text_layer/text_layer.h"

namespace bottom_line_message {

using namespace object_record;  // the object record's shared layout

// ---- routines -------------------------------------------------------------------------------------
constexpr u32 kMessageObject = 0x8010400Cu;  // (record): one frame of the object
constexpr u32 kMessageScreen = 0x80009E3Cu;  // (screen-mode table entry): the message screen
constexpr u32 kLeaveMessage = 0x80009ED0u;   // leaves the message screen
constexpr u32 kShowMessage = 0x80009C00u;    // (message, colour 0x00RRGGBB): the bottom line
using prog::kPanelWidth;
using prog::kPanelDraw;                    // (column, row, panel kind)
using prog::kFillTile;                     // (column, row, tile, width), fifth: height
constexpr u32 kStatusBands = 0x800CDC40u;  // the two status bands

// ---- globals and guest data -------------------------------------------------------------------------
using prog::kPause;                          // s16: non-zero while play is paused
using text_layer::kScreenMode;               // s32: the text layer's screen mode
using play_records::kPanelOn;                // s32: a panel stands in columns 6-38 of rows 1-2
using prog::kLinkMode;                       // s32: 0 = not linked; panels are drawn only while non-zero
constexpr u32 kPostedMessage = 0x802F404Eu;  // byte: bits 0-6 the message, bit 7 the record's colour
constexpr u32 kThresholds = 0x80240290u;     // sixteen s32: smallest message passed, by message number & 15
constexpr u32 kCentredPanel = 0x22;          // the panel of messages 3, 6 and 9
constexpr u32 kWhite = 0x00FFFFFFu;

// ---- record fields beyond the shared layout -----------------------------------------------------------
// The MSG_* views of the layout; in the state word OBJ_STATE_FLAGS,
// OBJF_ONE_FRAME (cleared on every unpaused frame) and MSG_POSTED.

}  // namespace bottom_line_message
