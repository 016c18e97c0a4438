// Rectangles of the text layer's tilemap: pre-composed labels, frames and
// pictures drawn from the current screen mode's tile table (plain, mirrored,
// cut from a wider picture, or named by a small record), and fills with one
// tile.
#include "guest/text_layer/text_layer.h"

using namespace text_layer;

namespace {

enum class layout { plain, mirrored, cut };

// The words of a rectangle routine's range: before its first row (the
// height's test among them), of a row besides its cells (the width's test,
// the row's cell address, the row's step and the height's test), of one
// cell. The split between them is an estimate: the description gives no
// addresses inside these routines.
struct block_words {
  int entry, row, cell;
};

// Rows and cells of a width x height rectangle: `cell(i, j)` writes one (its
// store charged there, `w.cell` holding it). A pass that goes round again
// runs its words once more; a height or width of 0 or less leaves out the
// rows or the cells.
template <class F>
void rectangle(s32 width, s32 height, const block_words& w, int stored, F cell) {
  g::charge(w.entry);
  if (height <= 0) {
    gx::skips(w.row + w.cell);  // the rows
    return;
  }
  for (s32 j = 0; j < height; ++j) {
    g::charge(w.row);
    if (width <= 0) gx::skips(w.cell);  // the row's cells
    for (s32 i = 0; i < width; ++i) {
      cell(i, j);
      g::charge(w.cell - stored);
      if (i + 1 < width) gx::loop_pass(0, w.cell);
    }
    if (j + 1 < height) gx::loop_pass(0, w.row + w.cell);
  }
}

// Entries first, first + 1, ... of the tile table, row after row, plus
// `base`. A cut block moves on by `stride` entries per row.
void draw_block(s32 col, s32 row, s32 first, s32 width, s32 height, u32 base, layout how, s32 stride,
                const block_words& w) {
  const u32 table = g::rd32(kTileTable);
  s32 index = first;
  rectangle(width, height, w, 3, [&](s32 i, s32 j) {
    u32 word = g::rd32(table + 4u * u32(index)) + base;
    s32 c = i;
    if (how == layout::mirrored) {
      word |= 0x0400;  // mirror left to right
      c = width - 1 - i;
    }
    put(col + c, row + j, word);
    ++index;
    if (how == layout::cut && i + 1 == width) index += stride - width;
  });
}

constexpr block_words kBlock{.entry = 7, .row = 10, .cell = 13};
constexpr block_words kMirrored{.entry = 7, .row = 9, .cell = 14};
constexpr block_words kCut{.entry = 7, .row = 12, .cell = 13};

}  // namespace

// Block: a2 first entry, a3 width, fifth height.
GUEST_ROUTINE(8000270C, 80002788) {
  g::pc(0x8000270Cu);
  draw_block(g::rs(g::A0), g::rs(g::A1), g::rs(g::A2), g::rs(g::A3), s32(gx::arg(4)), kModeGlyphBase, layout::plain, 0,
             kBlock);
  g::ret();
}

// Mirrored block: each row filled from its right end.
GUEST_ROUTINE(8000278C, 80002808) {
  g::pc(0x8000278Cu);
  draw_block(g::rs(g::A0), g::rs(g::A1), g::rs(g::A2), g::rs(g::A3), s32(gx::arg(4)), kModeGlyphBase, layout::mirrored,
             0, kMirrored);
  g::ret();
}

// Block cut from a picture whose rows are the sixth argument long.
GUEST_ROUTINE(8000280C, 80002890) {
  g::pc(0x8000280Cu);
  draw_block(g::rs(g::A0), g::rs(g::A1), g::rs(g::A2), g::rs(g::A3), s32(gx::arg(4)), kModeGlyphBase, layout::cut,
             s32(gx::arg(5)), kCut);
  g::ret();
}

// Fill: the low 16 bits of a2 in every cell.
GUEST_ROUTINE(80002894, 800028F8) {
  g::pc(0x80002894u);
  const s32 col = g::rs(g::A0), row = g::rs(g::A1), width = g::rs(g::A3), height = s32(gx::arg(4));
  const u32 word = g::r(g::A2);
  rectangle(width, height, {.entry = 6, .row = 12, .cell = 6}, 3, [&](s32 i, s32 j) { put(col + i, row + j, word); });
  g::ret();
}

// Fill with one entry of the tile table (read again for every cell).
GUEST_ROUTINE(800028FC, 80002974) {
  g::pc(0x800028FCu);
  const s32 col = g::rs(g::A0), row = g::rs(g::A1), width = g::rs(g::A3), height = s32(gx::arg(4));
  const u32 entry = g::rd32(kTileTable) + 4 * g::r(g::A2);
  rectangle(width, height, {.entry = 8, .row = 13, .cell = 8}, 3,
            [&](s32 i, s32 j) { put(col + i, row + j, g::rd32(entry) + kModeGlyphBase); });
  g::ret();
}

// Block named by the record at a2 (first entry, width, height as signed
// halfwords), counted from the next-free glyph of the mode.
GUEST_ROUTINE(80002978, 80002A04) {
  g::pc(0x80002978u);
  const u32 rec = g::r(g::A2);
  const u32 base = g::rd32(kNextFreeGlyph);
  g::charge(4);  // the record's three halfwords and the base
  draw_block(g::rs(g::A0), g::rs(g::A1), g::rds16(rec), g::rds16(rec + 2), g::rds16(rec + 4), base, layout::plain, 0,
             kBlock);
  g::ret();
}
