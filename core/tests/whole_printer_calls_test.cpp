// The printers' road on the demonstration set: in a game started after
// exactly nineteen coins the handlers' gate brings in objects whose scripts
// call text-layer routines that only a routine address of the program's
// data names (the scripts' routine-call commands, a0 = the object body, the
// long form's words 2 and 3 in a1 and a2). What each routine leaves is
// worked out from what it does with its arguments: the scroll registers'
// writes from the run's I/O trace ("frame W address size value pc ..."),
// the text layer's cells from a dump of the text bank.
#include <sstream>
#include <string>
#include <vector>

#include "core/testing/whole_run.h"
#include "guest/object_pool/record_layout.h"

namespace {

using namespace whole_test;
using object_record::REC_BLOCK;

constexpr u32 kFrames = 2100;
constexpr u32 kTraceFrom = 1450;
constexpr size_t kTilemapInDump = 0x1E000;  // the text layer's tile map in a VDL_TEXTDUMP dump

// The text layer's tile word at (column, row) in the dump.
u16 tile(const std::string& text, u32 col, u32 row) {
  const size_t at = kTilemapInDump + 128 * row + 2 * col;
  return u16(u8(text[at]) << 8 | u8(text[at + 1]));
}

struct io_write {
  u32 frame, addr, value, pc;
};
// The traced writes to `addr`.
std::vector<io_write> writes_to(const std::string& trace, u32 addr) {
  std::vector<io_write> out;
  std::istringstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    io_write w{};
    char tag[4] = {}, pc_tag[4] = {};
    int size = 0;
    if (std::sscanf(line.c_str(), "%u %3s %x %d %x %3s %x", &w.frame, tag, &w.addr, &size, &w.value, pc_tag, &w.pc) ==
            7 &&
        std::string(tag) == "W" && w.addr == addr)
      out.push_back(w);
  }
  return out;
}

TEST(WholePrinterCalls, NineteenCoinsBringInTheTextLayersPrinters) {
  const std::string coins = gate_coins(19);
  const whole_run r =
      run_whole("printer_calls", kFrames + 5,
                "VDL_PRESS=" + coins + pulls(900, 1000, 12) + " VDL_TEXTDUMP=" + std::to_string(kFrames) +
                    ":text.bin VDL_IOLOG=io.txt VDL_IOLOG_FROM=" + std::to_string(kTraceFrom));
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);  // play
  const u32 scroller = live_record_of(r, kAnyHandler, 890), side_bar = live_record_of(r, kAnyHandler, 891),
            writer = live_record_of(r, kAnyHandler, 892), panel = live_record_of(r, kAnyHandler, 893),
            placer = live_record_of(r, kAnyHandler, 894);
  ASSERT_NE(scroller, 0u);
  ASSERT_NE(side_bar, 0u);
  ASSERT_NE(writer, 0u);
  ASSERT_NE(panel, 0u);
  ASSERT_NE(placer, 0u);
  const std::string text = slurp(r.dir + "/text.bin");
  ASSERT_EQ(text.size(), 0x20000u);
  const std::string trace = slurp(r.dir + "/io.txt");
  ASSERT_FALSE(trace.empty());

  // The scroller: the vertical scroll register (0xA6820002) := a0's low
  // half, the horizontal one (0xA6820000) := a0 + 860, a0 its body's
  // address; each once, by the setter itself (the trace's pc within the
  // routine). The vertical blank's reload writes both every frame from the
  // scroll words.
  const u32 scroll_body = scroller + REC_BLOCK;
  std::vector<io_write> vertical, horizontal;
  for (const io_write& w : writes_to(trace, 0xA6820002u))
    if (w.pc >= 0x80000890u && w.pc <= 0x800008A0u) vertical.push_back(w);
  for (const io_write& w : writes_to(trace, 0xA6820000u))
    if (w.pc >= 0x800008A4u && w.pc <= 0x800008B4u) horizontal.push_back(w);
  ASSERT_EQ(vertical.size(), 1u);
  ASSERT_EQ(horizontal.size(), 1u);
  EXPECT_EQ(vertical[0].value, scroll_body & 0xFFFFu) << std::hex << scroll_body;
  EXPECT_EQ(horizontal[0].value, (scroll_body + 860) & 0xFFFFu) << std::hex << scroll_body;
  EXPECT_EQ(vertical[0].frame, horizontal[0].frame);  // one script pass

  // The placer's column: its body's address B in column B AND 63 (below).
  const u32 placer_col = (placer + REC_BLOCK) & 63;
  auto second_block_covers = [&](u32 col, u32 row) {
    const u32 off = 128 * row + 2 * col, first = 128 * 30 + 2 * placer_col;
    return (off >= first && off < first + 6) || (off >= first + 128 && off < first + 128 + 6);
  };

  // The side bar's object: the side bar (0xF014) down column 39, rows 31
  // to 0, then its removal: blanks of colour group 15 (0xF020) in the same
  // cells. Rows 24-29 are the lower band's, which the play draws over; the
  // placer's second block (below), drawn later, may cover rows 30 and 31.
  for (u32 row = 0; row < 32; ++row) {
    if ((row >= 24 && row <= 29) || second_block_covers(39, row)) continue;
    EXPECT_EQ(tile(text, 39, row), 0xF020u) << row;
  }

  // The window's writer: the hexadecimal printer put the eight digits of
  // its body's address, high digit first, with the start-up attribute
  // 0xF000, into the buffer's row 0 (cursor at column 8); the copy put the
  // window's one row of eight cells (last column 7, last row 0) at column
  // 0, row 16, and left the buffer and the cursor as they were.
  const u32 value = writer + REC_BLOCK;
  const char* digits = "0123456789ABCDEF";
  for (u32 c = 0; c < 8; ++c) {
    const u16 want = u16(0xF000u + u8(digits[(value >> (28 - 4 * c)) & 0xF]));
    EXPECT_EQ(r.half(0x802D2580u + 2 * c), want) << c;
    EXPECT_EQ(tile(text, c, 16), want) << c;
  }
  EXPECT_EQ(r.word(0x802CEC78u), 8u);  // the buffer's cursor column
  EXPECT_EQ(r.word(0x802CEC7Cu), 0u);  // row

  // The panel's object: the caption setter made the centre panel's
  // selector its body's low half (not negative), then the centre panel on
  // request (a0 its body's address, not 0; screen mode 2) drew the panel
  // from the tile-table entries its script stored (entry e holds 0x3000 +
  // e; a cell is the entry plus 91, the mode's first own glyph; the right
  // edge mirrored, bit 0x0400), variant v = selector mod 3. The play
  // blanks columns 9-30 of rows 11-16 afterwards, so the check takes row 10
  // whole and the two edges of rows 11 and 12. The per-frame panels'
  // routine drew nothing meanwhile: this cabinet's record's message
  // countdown is -30 (key -1), the panels' key 0.
  const u32 panel_body = panel + REC_BLOCK;
  const s16 selector = s16(r.half(0x802CEC4Au));
  ASSERT_EQ(u16(selector), u16(panel_body)) << std::hex << panel_body;
  ASSERT_GE(selector, 0);
  EXPECT_EQ(r.word(0x802CED28u), 2u);
  EXPECT_EQ(s16(r.half(0x802F4060u + 0x6C)), -30);
  EXPECT_EQ(r.half(0x802CEC36u), 0u);
  const u32 v = u32(selector) % 3;
  auto entry = [](u32 e) { return u16(0x3000u + e + 91); };
  EXPECT_EQ(tile(text, 8, 10), entry(0x391));
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(tile(text, 9 + i, 10), entry(0x359 + i)) << i;
  EXPECT_EQ(tile(text, 17, 10), entry(0x390));
  for (u32 i = 0; i < 2; ++i) EXPECT_EQ(tile(text, 18 + i, 10), entry(0x347 + 6 * v + i)) << i;
  EXPECT_EQ(tile(text, 20, 10), entry(0x390));
  for (u32 i = 0; i < 10; ++i) EXPECT_EQ(tile(text, 21 + i, 10), entry(0x371 + i)) << i;
  for (u32 j = 0; j < 3; ++j) {
    EXPECT_EQ(tile(text, 8, 10 + j), entry(0x391 + j)) << j;
    EXPECT_EQ(tile(text, 31, 10 + j), entry(0x391 + j) | 0x0400u) << j;
  }

  // The placer: with a0 = its body's address B and a1 = R - (B AND NOT
  // 63) / 64 (worked out by its script and stored in its calls), a cell
  // (B + i, a1 + j) lies at 128 (R + j) + 2 ((B AND 63) + i) from the
  // page's start, cells past column 63 running on into the next row. The
  // block of its record (entries 0x359 on, 3 wide, 2 high; each cell the
  // entry, 0x3000 + its number as the panel's object stored it, plus the
  // next-free-glyph word of the mode) at R = 34, then 40 x 30 blanks at
  // R = 33, which cover it, then the block again at R = 30.
  const u32 next_free = r.word(0x802CE740u);
  EXPECT_NE(next_free, 91u);  // screen mode 2's own sets: the record's base differs from the other blocks' 91
  auto at = [&](u32 row, u32 col) {
    const size_t off = kTilemapInDump + 128 * row + 2 * (placer_col + col);
    return u16(u8(text[off]) << 8 | u8(text[off + 1]));
  };
  for (u32 j = 0; j < 2; ++j)
    for (u32 i = 0; i < 3; ++i) {
      EXPECT_EQ(at(30 + j, i), u16(0x3000u + 0x359 + 3 * j + i + next_free)) << i << " " << j;
      EXPECT_EQ(at(34 + j, i), 0x0020u) << i << " " << j;
    }
  for (u32 j = 0; j < 30; ++j)
    for (u32 i = 0; i < 40; ++i) EXPECT_EQ(at(33 + j, i), 0x0020u) << i << " " << j;
  EXPECT_EQ(r.word(0x802CEC88u), placer + REC_BLOCK);  // the attribute setter kept B

  for (u32 routine : {0x80000890u, 0x800008A4u, 0x80113B40u, 0x80113B6Cu, 0x800D045Cu, 0x800D00A0u, 0x800CF6B4u,
                      0x800CD390u, 0x800D01F8u, 0x80002978u, 0x801136D8u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
}

}  // namespace
