// The scrolling text screen: lines of pictures from the data ROM rolled up
// the text layer at a steady speed, each loaded into one of twelve
// character slots and placed just before it scrolls into view.
#include "guest/statistics_screen/statistics_screen.h"

using namespace statistics_screen;

namespace {

// Picture k into slot s: 64 characters from the picture offset table's
// place, or the 29 characters of picture 57 and one transparent character.
// The split between the steps is an estimate: twelve words of the slot's
// address and the picture's test; for picture 57 four before its copy, two
// between its copy and its fill and the jump past the other copy two; for
// the others nine of the source's address; a copy's pass five, a fill's three.
constexpr int kLoadHead = 12, kLoadSpecial = 4 + 5 + 2 + 3 + 2, kLoadOther = 9 + 5;
void load_picture(s32 k, u32 s) {
  u32 d = kSlots + (s << 13);
  g::charge(kLoadHead);
  if (k == 57) {
    gx::skips(kLoadOther);  // the other pictures' copy
    g::charge(4);
    u32 src = kSpecialPicture;
    for (int n = 0; n < 928; ++n) {
      g::wr32(d, g::rd32(src));
      d += 4;
      src += 4;
      gx::counted_pass(u32(n), 928, 5);
    }
    g::charge(2);
    for (int n = 0; n < 32; ++n) {
      g::wr32(d, 0xFFFFFFFFu);
      d += 4;
      gx::counted_pass(u32(n), 32, 3);
    }
    g::charge(2);
    return;
  }
  gx::skips(kLoadSpecial);  // picture 57's copy and fill
  u32 src = kFontArea + (g::rd32(kPictureOffsets + (u32(k) << 2)) << 7);
  g::charge(9);
  for (int n = 0; n < 2048; ++n) {
    g::wr32(d, g::rd32(src));
    d += 4;
    src += 4;
    gx::counted_pass(u32(n), 2048, 5);
  }
}

inline u32 cell_at(s32 col, s32 row_counter) {
  const s32 y = row_counter % 64;
  return kTilemap + u32(128 * y) + u32(2 * col);
}

// A rectangle of cells from consecutive tile-table entries (the running
// index is not reset between rows), rows wrapped around the page; `head` the
// words before the height's test is taken. The split between the steps is an
// estimate: the height's test two; in a row's pass eleven (the width's test
// and the row's address) and three at its end; a cell's pass sixteen.
constexpr int kPlaceCell = 16, kPlaceRow = 11 + kPlaceCell + 3;
void place(s32 col, s32 row, s32 index, u32 s, s32 width, s32 height, int head) {
  g::charge(head + 2);
  if (height <= 0) {
    gx::skips(kPlaceRow);  // the rows
    return;
  }
  s32 i = index;
  for (s32 r = 0; r < height; ++r) {
    g::charge(11);
    if (width > 0) {
      u32 ptr = kTileTableMain + 4u * u32(i);
      for (s32 c = 0; c < width; ++c) {
        g::wr16(cell_at(col + c, row + r), u16(g::rd32(ptr) + 128u + 64u * s));
        ptr += 4;
        ++i;
        gx::pass_end(c + 1 < width, kPlaceCell, kPlaceCell);
      }
    } else {
      gx::skips(kPlaceCell);  // the row's cells
    }
    gx::pass_end(r + 1 < height, 3, kPlaceRow);
  }
}

// Picture 57's rectangle: consecutive characters of the slot in colour 13.
// Four words before the rows, a cell's pass eight, three at a row's end.
constexpr int kSpecialCell = 8, kSpecialRow = kSpecialCell + 3, kPlaceSpecial = 4 + kSpecialRow;
void place_special(s32 col, s32 row, u32 s, s32 width, s32 height) {
  u32 value = 0xD080u + 64u * s;
  g::charge(4);
  if (height <= 0) gx::skips(kSpecialRow);  // the rows
  for (s32 r = 0; r < height; ++r) {
    if (width <= 0) gx::skips(kSpecialCell);  // the row's cells
    for (s32 c = 0; c < width; ++c) {
      g::wr16(cell_at(col + c, row + r), u16(value));
      ++value;
      gx::pass_end(c + 1 < width, kSpecialCell, kSpecialCell);
    }
    gx::pass_end(r + 1 < height, 3, kSpecialRow);
  }
}

[[nodiscard]] bool blank_rows(u32 site, u32 row, u32 height) {
  return gx::call5(kFillTile, site, 0, row, 0x0020u, 40, height);
}

}  // namespace

// a0 = picture, a1 = slot.
GUEST_ROUTINE(8009C5C0, 8009C66C, 0x8009C66Cu) {
  if (gx::run_on(pc, 0x8009C66Cu, kScrollStart)) return;
  g::pc(0x8009C5C0u);
  load_picture(g::rs(g::A0), g::r(g::A1));
  g::pc(0x8009C668u);
  g::ret();
}

// a0 = speed: blank page, scroll 0, palette and K5M1 set-up, state reset.
GUEST_ROUTINE(8009C670, 8009C6F8, 0x8009C6F8u) {
  if (gx::run_on(pc, 0x8009C6F8u, kPlacePicture)) return;
  gx::frame fr(32, 28);
  fr.keep(g::S0, 24);
  g::r(g::S0, g::r(g::A0));
  // The frame, s0 kept and a0 kept in it; then the calls, each argument's
  // last move in its jal's delay slot.
  g::charge(4);
  if (!blank_rows(0x8009C694u, 0, 64)) return;
  if (!gx::call1_in_slot(kYScrollWord, 0x8009C69Cu, 0)) return;
  if (!gx::call1_in_slot(kXScrollWord, 0x8009C6A4u, 0)) return;
  if (!gx::call1_in_slot(kPaletteSet, 0x8009C6ACu, 0)) return;
  if (!gx::call1_in_slot(kK5m1Reg2A, 0x8009C6B4u, 96)) return;
  if (!gx::call3_in_slot(kK5m1Regs24, 0x8009C6C4u, 255, 0, 15)) return;
  g::pc(0x8009C6CCu);
  g::wr32(kScreenMode, 1);
  g::wr32(kScrollPosition, 0);
  g::wr32(kScrollSpeed, g::r(g::S0));
  g::wr32(kScrollLine, 0);
  g::wr32(kScrollNextRow, 26);
  g::charge(7);  // the stores and their constants
  fr.restore(g::S0, 24);
  g::charge(3);  // the reloads
  fr.pop();
  g::ret();
}

// a0 = column, a1 = first row, a2 = first tile-table index, a3 = slot;
// width and height in the caller's stack words at sp + 16 and sp + 20.
GUEST_ROUTINE(8009C6FC, 8009C7A0, 0x8009C7A0u) {
  if (gx::run_on(pc, 0x8009C7A0u, kScrollStep)) return;
  const s32 width = s32(gx::arg(4)), height = s32(gx::arg(5));
  // Six words of the frame and the stack words' loads before the test, two
  // of its release (an estimate).
  g::frame fr(16);
  g::charge(1);  // the frame
  g::pc(0x8009C700u);
  place(g::rs(g::A0), g::rs(g::A1), g::rs(g::A2), g::r(g::A3), width, height, 6);
  g::pc(0x8009C798u);
  g::charge(1);
  fr.pop();
  g::ret();
}

// One frame: the next line when it is due (or the end of the text), a
// blank row ahead of the window, the position moved on and the scroll set.
// The line's words: the record and its end test 8, the end 3, the slot 3,
// the load and the placing of either kind inline, the rectangle's reads 8
// and the next row's and line's stores 10; then the blank row's 4 and its
// fill 7, the position and the beam's test 6, the scroll 7.
GUEST_ROUTINE(8009C7A4, 8009CB88, 0x8009CB88u) {
  if (gx::run_on(pc, 0x8009CB88u, kScrollClear)) return;
  constexpr int kTop = 8 + 88, kEnd = 3, kSlot = 3, kLoad = kLoadHead + kLoadSpecial + kLoadOther,
                kPlace = 2 + kPlaceRow;
  constexpr int kLine = 8 + kEnd + kSlot + kLoad + 8 + kPlace + kPlaceSpecial + 10;
  constexpr int kScroll = 4 + 3, kAfter = 4 + 7 + 6 + kScroll;
  gx::frame fr(64, 56);
  g::charge(1);  // the frame's move of sp
  g::pc(0x8009C7ACu);
  g::charge(4);
  if (g::rds32(kScrollSpeed) != 0) {
    const s32 top = g::rds32(kScrollPosition) / 960;
    gx::host_divides(1);  // the signed division by 960
    // The top row and the line's test (8), and 88 words more than the named
    // steps' own charges give, an estimate charged here.
    g::charge(kTop + 35);
    bool ended = false;
    if (!(top + 30 < g::rds32(kScrollNextRow))) {
      const s32 line = g::rds32(kScrollLine);
      const u32 rec = kLines + kLineBytes * u32(line);
      const s32 picture = g::rds32(rec + 4u);
      g::charge(8);
      if (picture == -1) {
        g::wr32(kScrollSpeed, 0);
        g::charge(kEnd);
        gx::skips(kLine - 8 - kEnd + kAfter);  // the line, the blank row and the scroll
        ended = true;
      } else {
        gx::skips(kEnd);
        const u32 s = u32(line % 12);
        gx::host_divides(1);  // the remainder of the signed division by 12
        g::charge(kSlot + 35);
        load_picture(picture, s);
        const s32 col = g::rds32(rec + 8u), width = g::rds32(rec + 12u), height = g::rds32(rec + 16u);
        const s32 row = g::rds32(kScrollNextRow);
        g::charge(8);
        if (picture != 57) {
          place(col, row, g::rds32(kTileStarts + 4u * u32(picture)), s, width, height, 0);
          gx::skips(kPlaceSpecial);  // picture 57's rectangle
        } else {
          place_special(col, row, s, width, height);
          gx::skips(kPlace);  // the tile table's rectangle
        }
        g::pc(0x8009CAE0u);
        g::wr32(kScrollNextRow, u32(g::rds32(kScrollNextRow) + height + g::rds32(rec + kLineBytes)));
        g::wr32(kScrollLine, u32(g::rds32(kScrollLine) + 1));
        g::charge(10);
      }
    } else {
      gx::skips(kLine);  // no line due
    }
    if (!ended) {
      // The blank row: (top + 33) rem 64, a shift and its raise.
      g::charge(4);
      if (!blank_rows(0x8009CB34u, u32((top + 33) % 64), 1)) return;
      g::pc(0x8009CB3Cu);
      const s32 pos = g::rds32(kScrollPosition) + g::rds32(kScrollSpeed);
      g::wr32(kScrollPosition, u32(pos));
      g::charge(6);
      if ((gx::io_rd16(kBeamStatus) & 1u) == 0) {
        gx::host_divides(1);  // the signed division by 60
        g::charge(4 + 35);
        if (!gx::call1(kYScrollWord, 0x8009CB74u, u32(pos / 60) & 0x3FEu)) return;
      } else {
        gx::skips(kScroll);  // the scroll
      }
    }
  } else {
    gx::skips(kTop + kLine + kAfter);  // the whole step
  }
  g::pc(0x8009CB7Cu);
  g::charge(2);
  fr.pop();
  g::ret();
}

// Blank page and scroll 0; the state block stays.
GUEST_ROUTINE(8009CB8C, 8009CBCC, 0x8009CBCCu) {
  if (gx::run_on(pc, 0x8009CBCCu, 0x8009CBD0u)) return;
  gx::frame fr(32, 24);
  g::charge(2);  // the frame
  if (!blank_rows(0x8009CBA8u, 0, 64)) return;
  // Each scroll's argument in its jal's delay slot.
  if (!gx::call1_in_slot(kYScrollWord, 0x8009CBB0u, 0)) return;
  if (!gx::call1_in_slot(kXScrollWord, 0x8009CBB8u, 0)) return;
  g::pc(0x8009CBC0u);
  g::charge(2);
  fr.pop();
  g::ret();
}
