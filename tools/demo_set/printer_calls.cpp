// The printers' road: objects brought in by the handlers' gate in a game
// started after exactly nineteen coins, whose scripts call text-layer
// routines that only a routine address in the program's data reaches (the
// script's routine-call commands, a0 = the object body, the long form's
// words 2 and 3 in a1 and a2).
//
// - The scroller (id 890): the text layer's vertical scroll at once, then
//   its horizontal scroll at once, each from a0 (the body's address), then
//   a wait. The next vertical blank's reload puts the scroll words back.
// - The side bar's object (id 891): the system layer's side bar, then the
//   side bar removed (blanks of colour group 15 down the same column), then
//   a wait.
// - The window's writer (id 892): stores the windows' digit table (the set
//   holds none: the text window's road stores it in its own game only),
//   has the buffered window's hexadecimal printer put the eight digits of
//   a0 (its body's address) into the buffer's row 0 with the start-up
//   attribute, then stores the window's place (column kWindowLeft, row
//   kWindowTop, one row of eight cells) and copies the buffer onto the text
//   layer, then waits.
// - The panel's object (id 893): stores the centre panel's tile-table
//   entries (kPanelEntries, in its own game only), has the caption setter
//   make the panel's selector a0's low half (of its body's address; not
//   negative for the record this object gets, which the run checks), calls
//   the status display's centre panel on request with a0 (not 0), then
//   waits.
// - The placer (id 894): routines whose a0 is a column get its body's
//   address B there, a column far beyond the page; a cell's address,
//   0xA681E000 + 128 row + 2 column, wraps at 32 bits, so a row of
//   R - (B AND NOT 63) / 64 puts column B in column B AND 63 of row R. After
//   kPlacerWait frames the placer has the buffered window's attribute
//   setter keep B (it is done with the window, which the writer used in its
//   first frame), loads it, works out that row for rows kFirstBlockRow,
//   kClearRow and kSecondBlockRow and stores each into the routine-call
//   command that takes it as a1 (the script's own words). It then draws
//   the block of the record kBlockRecord (the 3 x 2 entries from 0x359,
//   which the panel's object stored in its first frame) at the first of
//   those rows, clears a window of 40 x 30 cells at the
//   second, which covers that block, and draws the block again at the
//   third, outside the window: rows below the visible 30, which nothing
//   else draws.
// None of these routines answers anything, so v0 stays as the command's
// condition test left it (not 0: the condition held) and each script goes
// on after each call.
#include <initializer_list>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kVerticalScroll = 0x80000890u;    // the K2R8's vertical scroll := a0
constexpr u32 kHorizontalScroll = 0x800008A4u;  // the K2R8's horizontal scroll := a0 + 860
constexpr u32 kSideBar = 0x80113B40u;           // the side bar in column 39
constexpr u32 kSideBarOff = 0x80113B6Cu;        // the side bar removed
constexpr u32 kBufPrintHex = 0x800D045Cu;       // buffered window: the a1 lowest hexadecimal digits of a0
constexpr u32 kBufShow = 0x800D00A0u;           // buffered window: the buffer's cells onto the text layer
constexpr u32 kCentrePanel = 0x800CD390u;       // the status display's centre panel on request
constexpr u32 kPanelSelector = 0x800CF6B4u;     // the centre panel's selector := a0's low half

constexpr u32 kDigitTable = 0x802C3EB0u;  // the windows' sixteen digit characters
constexpr u32 kBufLeft = 0x802CEC68u, kBufTop = 0x802CEC6Cu, kBufRight = 0x802CEC70u, kBufBottom = 0x802CEC74u,
              kBufLastCol = 0x802CEC80u, kBufLastRow = 0x802CEC84u;
constexpr u32 kWindowLeft = 0, kWindowTop = 16, kWindowCells = 8;

// The centre panel's tile-table entries: its three 2 x 3 variants, its
// 8 x 3 and 10 x 3 blocks, the entry of its two fills and its edge. The
// set's table holds 0 there; the panel's object stores an entry's own
// number plus kEntryMark in each, so that each cell tells which entry it
// came from.
constexpr u32 kTileTableMain = 0x801EA570u;
constexpr u32 kPanelEntries[][2] = {{0x347, 0x371 + 30}, {0x390, 0x391 + 3}};  // [first, end)
constexpr u32 kEntryMark = 0x3000;

constexpr u16 kScrollerId = 890, kSideBarId = 891, kWriterId = 892, kPanelId = 893, kPlacerId = 894;

constexpr u32 kMove = 0x800B8E74u;        // register (bits 12-15) := register (bits 16-19)
constexpr u32 kSubtract = 0x800B90CCu;    // register (bits 12-15) -= register (bits 16-19)
constexpr u32 kDivide = 0x800B9344u;      // register (bits 12-15) /= register (bits 16-19), signed
constexpr u32 kBufSetAttr = 0x800D01F8u;  // buffered window: attribute := a0
constexpr u32 kBufAttr = 0x802CEC88u;
constexpr u32 kRecordBlock = 0x80002978u;  // text layer: the block a record names at (a0, a1)
constexpr u32 kClearWindow = 0x801136D8u;  // system layer: 40 x 30 blanks at (a0, a1)
constexpr u32 kPlacerWait = 5;
constexpr u32 kFirstBlockRow = 34, kClearRow = 33, kSecondBlockRow = 30;
constexpr s16 kBlockRecord[3] = {0x359, 3, 2};  // first entry, width, height

u32 store_word(guest_image& img, u32 at, u32 value, u32 addr) {
  img.w32(at + 0, command(img, kStoreWord));
  img.w32(at + 4, value);
  img.w32(at + 8, addr);
  return at + 12;
}

u32 put_writer(guest_image& img) {
  const char digits[] = "0123456789ABCDEF";
  const u32 s = img.alloc(4 + 12 * 4 + 16 + 12 * 6 + 8 + 4);
  img.w32(s + 0, (u32(kWriterId) << 16) | command(img, kNoOp));
  u32 at = s + 4;
  for (u32 w = 0; w < 4; ++w) {
    u32 word = 0;
    for (u32 k = 0; k < 4; ++k) word = (word << 8) | u8(digits[4 * w + k]);
    at = store_word(img, at, word, kDigitTable + 4 * w);
  }
  call_long(img, at, kBufPrintHex, kWindowCells, 0);
  at += 16;
  at = store_word(img, at, kWindowLeft, kBufLeft);
  at = store_word(img, at, kWindowTop, kBufTop);
  at = store_word(img, at, kWindowLeft + kWindowCells - 1, kBufRight);
  at = store_word(img, at, kWindowTop, kBufBottom);
  at = store_word(img, at, kWindowCells - 1, kBufLastCol);
  at = store_word(img, at, 0, kBufLastRow);
  call_short(img, at, kBufShow);
  img.w32(at + 8, wait_here());
  return s;
}

u32 put_panel(guest_image& img) {
  u32 stores = 0;
  for (const auto& range : kPanelEntries) stores += range[1] - range[0];
  const u32 s = img.alloc(4 + 12 * stores + 16 + 4);
  img.w32(s + 0, (u32(kPanelId) << 16) | command(img, kNoOp));
  u32 at = s + 4;
  for (const auto& range : kPanelEntries)
    for (u32 e = range[0]; e < range[1]; ++e) at = store_word(img, at, kEntryMark + e, kTileTableMain + 4 * e);
  call_short(img, at, kPanelSelector);
  call_short(img, at + 8, kCentrePanel);
  img.w32(at + 16, wait_here());
  return s;
}

// A word holding `value`.
u32 constant(guest_image& img, u32 value) {
  const u32 at = img.alloc(4);
  img.w32(at, value);
  return at;
}
u32 two_regs(guest_image& img, u32 handler, u32 dest, u32 src) {
  return command(img, handler, (src << 16) | (dest << 12));
}

u32 put_placer(guest_image& img) {
  const u32 record = img.alloc(6);
  for (u32 k = 0; k < 3; ++k) img.w16(record + 2 * k, u16(kBlockRecord[k]));
  const u32 rows[3] = {kFirstBlockRow, kClearRow, kSecondBlockRow};
  const u32 s = img.alloc(4 + 4 + 8 + 8 + 4 + 8 + 8 + 4 + 3 * (8 + 4 + 8) + 3 * 16 + 4);
  img.w32(s + 0, (u32(kPlacerId) << 16) | command(img, kNoOp));
  img.w32(s + 4, command(img, kWaitFrames, kPlacerWait << 16));
  call_short(img, s + 8, kBufSetAttr);
  // R0 := B; R1 := (B AND NOT 63) / 64.
  img.w32(s + 16, command(img, kLoadWord, 0u << 12));
  img.w32(s + 20, kBufAttr);
  img.w32(s + 24, two_regs(img, kMove, 1, 0));
  img.w32(s + 28, command(img, kAndImmediate, 1u << 12));
  img.w32(s + 32, 0xFFFFFFC0u);
  img.w32(s + 36, command(img, kLoadWord, 2u << 12));
  img.w32(s + 40, constant(img, 64));
  img.w32(s + 44, two_regs(img, kDivide, 1, 2));
  // Each row: R3 := row - R1, stored as word 2 (a1) of its call.
  u32 at = s + 48;
  const u32 calls = at + 3 * 20;
  for (u32 k = 0; k < 3; ++k, at += 20) {
    img.w32(at + 0, command(img, kLoadWord, 3u << 12));
    img.w32(at + 4, constant(img, rows[k]));
    img.w32(at + 8, two_regs(img, kSubtract, 3, 1));
    img.w32(at + 12, command(img, kStoreRegister, 3u << 16));
    img.w32(at + 16, calls + 16 * k + 8);
  }
  call_long(img, calls + 0, kRecordBlock, 0, record);
  call_long(img, calls + 16, kClearWindow, 0, 0);
  call_long(img, calls + 32, kRecordBlock, 0, record);
  img.w32(calls + 48, wait_here());
  return s;
}

}  // namespace

u32 put_printer_calls(guest_image& img) {
  return key_list(img, {
                           calling_script(img, kScrollerId, {kVerticalScroll, kHorizontalScroll}),
                           calling_script(img, kSideBarId, {kSideBar, kSideBarOff}),
                           put_writer(img),
                           put_panel(img),
                           put_placer(img),
                       });
}

}  // namespace demo
