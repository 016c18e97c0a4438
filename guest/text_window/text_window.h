// Guest data of the game's two text windows on the text layer: the direct
// 40 x 30 window (signed halfword state, drawn cell by cell under an output
// switch) and the buffered 16 x 16 window (word state, a cell buffer in RAM
// copied onto the layer on request), and their routine addresses.
#pragma once
#include "guest/gx.h"
#include "guest/text_layer/text_layer.h"
#include "guest/program_addresses.h"

namespace text_window {

using prog::kTilemap;
constexpr u32 kBlank = text_layer::kBlank;
constexpr u32 kDigits = 0x802C3EB0u;  // 16 digit characters, program data
constexpr u32 kTab = 9, kNewline = 10;
inline u32 cell(s32 col, s32 row) { return kTilemap + u32(row) * 128u + u32(col) * 2u; }

// ---- direct window (signed halfwords) ---------------------------------------------------------
constexpr u32 kLeft = 0x802CEC54u;
constexpr u32 kTop = 0x802CEC56u;
constexpr u32 kRight = 0x802CEC58u;    // inclusive, at most 39
constexpr u32 kBottom = 0x802CEC5Au;   // inclusive, at most 29
constexpr u32 kCurCol = 0x802CEC5Cu;   // from the left column
constexpr u32 kCurRow = 0x802CEC5Eu;   // from the top row
constexpr u32 kLastCol = 0x802CEC60u;  // right - left
constexpr u32 kLastRow = 0x802CEC62u;  // bottom - top
constexpr u32 kAttr = 0x802CEC64u;
constexpr u32 kSwitch = 0x802CEC66u;  // 0: nothing is drawn
constexpr s32 kMaxRight = 39, kMaxBottom = 29;

constexpr u32 kInit = 0x800CFA78u;  // (switch)
using prog::kSetWindow;
using prog::kWindowClear;
constexpr u32 kSetSwitch = 0x800CFBD4u;  // (value; negative toggles)
constexpr u32 kSetCursor = 0x800CFC90u;  // (column, row)
using prog::kWindowAttr;
using prog::kPutChar;
constexpr u32 kScroll = 0x800CF970u;
using prog::kWindowPrint;
constexpr u32 kPrintDec = 0x800CFE38u;  // (value, width)
using prog::kWindowHex;

// ---- buffered window (words) -------------------------------------------------------------------
constexpr u32 kBufLeft = 0x802CEC68u;
constexpr u32 kBufTop = 0x802CEC6Cu;
constexpr u32 kBufRight = 0x802CEC70u;
constexpr u32 kBufBottom = 0x802CEC74u;
constexpr u32 kBufCurCol = 0x802CEC78u;
constexpr u32 kBufCurRow = 0x802CEC7Cu;
constexpr u32 kBufLastCol = 0x802CEC80u;
constexpr u32 kBufLastRow = 0x802CEC84u;
constexpr u32 kBufAttr = 0x802CEC88u;
constexpr u32 kBuffer = 0x802D2580u;  // 16 rows of 16 cells
constexpr s32 kBufCells = 16;
inline u32 buf_cell(s32 row, s32 col) { return kBuffer + 32u * u32(row) + 2u * u32(col); }

constexpr u32 kBufInit = 0x800CFFD8u;
using prog::kBufSetWindow;
constexpr u32 kBufShow = 0x800D00A0u;
constexpr u32 kBufHide = 0x800D0124u;
using prog::kBufClear;
constexpr u32 kBufSetAttr = 0x800D01F8u;
constexpr u32 kBufScroll = 0x800D0208u;
constexpr u32 kBufPutChar = 0x800D02B8u;
constexpr u32 kBufPrint = 0x800D0420u;
constexpr u32 kBufPrintHex = 0x800D045Cu;

// ---- steps both windows share --------------------------------------------------------------------
// A text built in the routine's frame at `buf`, put out character by
// character through `put_char` (the call at `site`); false while an unwind
// passes.
inline bool put_buffer(u32 put_char, u32 buf, u32 site) {
  // The buffer's base, the first byte's read and test 4 words; a pass of 5
  // (the call's pair, the pointer's step in its slot, the next byte's read
  // and the branch back), as in the string printer.
  u32 p = buf, c = g::rd8(p);
  g::charge(4);
  if (c == 0) gx::skips(5);  // the loop's pass
  while (c != 0) {
    g::r(g::A0, c);
    if (!g::call(put_char, site)) return false;
    c = g::rd8(++p);
    gx::pass_end(c != 0, 3, 5);
  }
  return true;
}
// The whole routine that puts the a1 lowest hexadecimal digits of a0 (8 at
// most), built in its 40-byte frame, through `put_char` (the call at
// `site`, 25 words in): 35 words, the frame 3, the count's test 3 and its
// limit 1, the terminator's store and the digits' test 5, a digit's pass 9,
// the printing (4 and a pass of 5), the restores 3 and the return. The
// split is an estimate (no addresses inside the range but the call's).
// `logical`: the value moves on by a logical shift, else an arithmetic one.
inline void put_hex(u32 put_char, u32 site, bool logical) {
  gx::frame fr(40, 32);
  const u32 buf = fr.sp() + 16;
  u32 value = g::r(g::A0);
  s32 count = g::rs(g::A1);
  g::charge(6);
  if (count >= 9) {
    count = 8;
    g::charge(1);
  } else {
    gx::skips(1);  // the count's limit
  }
  if (count < 0) count = 0;  // outside what the callers give: print nothing
  g::wr8(buf + u32(count), 0);
  g::charge(5);
  if (count == 0) gx::skips(9);  // the digits' loop
  for (s32 i = count - 1; i >= 0; --i) {
    g::wr8(buf + u32(i), g::rd8(kDigits + (value & 0xF)));
    value = logical ? value >> 4 : u32(s32(value) >> 4);
    gx::pass_end(i > 0, 9, 9);
  }
  if (!put_buffer(put_char, buf, site)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// The whole routine that puts the zero-terminated string at a0 through
// `put_char` (the call at `site`, six words in), keeping s0 in its 24-byte
// frame: 15 words, the frame, the first byte's read and test 6, a pass of
// 5 (the call's pair, the pointer's step in its slot, the next byte's read
// and the branch back), the restores 2 and the return. The split is an
// estimate (no addresses inside the range but the call's).
inline void put_string(u32 put_char, u32 site) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  g::r(g::S0, g::r(g::A0));
  u32 c = g::rd8(g::r(g::S0));
  g::charge(6);
  if (c == 0) gx::skips(5);  // the loop's pass
  while (c != 0) {
    g::r(g::A0, c);
    if (!g::call(put_char, site)) return;
    g::r(g::S0, g::r(g::S0) + 1);
    c = g::rd8(g::r(g::S0));
    gx::pass_end(c != 0, 3, 5);
  }
  fr.restore(g::S0, 16);
  g::charge(2);
  fr.pop();
  g::ret();
}

}  // namespace text_window
