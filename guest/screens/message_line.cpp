// The bottom message line of the text modes 9-21: one ready-drawn message
// image at a time, centred on its column above row 25 in a colour of the
// caller's choice; layout changes re-arm it and closing a message screen
// switches it off.
#include "guest/screens/screens.h"

using namespace screens;

namespace {

// Where message m lies on the page: the entry's address, its three loads,
// the two halvings and the divisions by 16 toward zero, 23 words (an
// estimate).
constexpr int kPlaceWords = 23;
constexpr int kEraseWords = kPlaceWords + 5 + 2;  // with the fill's call
struct placement {
  u32 image;
  s32 col, row, cols, rows;
};
placement place(u32 m) {
  const u32 e = kMessageTable + 16u * m;
  placement p;
  p.image = g::rd32(e);
  p.cols = g::rds32(e + 4) / 16;
  p.rows = g::rds32(e + 8) / 16;
  p.col = 20 + g::rds32(e + 12) / 2 - p.cols / 2;
  p.row = 25 - p.rows;
  g::charge(kPlaceWords);
  return p;
}

bool erase(u32 m, u32 site) {
  const placement p = place(m);
  return call5(kFillTile, site, u32(p.col), u32(p.row), kBlankTile, u32(p.cols), u32(p.rows));
}

bool is_none(u32 n) { return n == 13 || n == 14 || n == 15 || n == 16 || n == 22; }

}  // namespace

// Show message a0 in colour a1 (0 = none), erasing the one shown before.
// The steps are an estimate (only the range is given), in their order from
// the entry: the frame with s0 and s1 4, the arguments kept 2 and the mode's
// tests 9, the line off 2, the line's test 3, its own close 3, the numbers
// taken as none 7 with their 0 1, the number's test 2; for none the shown
// test 3, the erase, the store of 0 with the jump to the close 3; else the
// shown test 3, the erase, the placement, the block 7 (its moves and pair),
// the colour 5 (the same), the store 1; the close 3 and the return's pair.
// They fill the range: no words are left to share.
namespace {
constexpr gx::step kShowSteps[] = {
    {.name = "frame", .fixed = 4},  // sp, ra, s0, s1
    {.name = "arguments", .words = 2},
    {.name = "mode_tests", .words = 9},
    {.name = "line_off", .words = 2},
    {.name = "line_test", .words = 3},
    {.name = "early_close", .words = 3},
    {.name = "none_numbers", .words = 7},
    {.name = "none", .words = 1},
    {.name = "number_test", .words = 2},
    {.name = "clear_test", .words = 3},
    {.name = "clear_erase", .words = kEraseWords},
    {.name = "clear_store", .words = 3},
    {.name = "show_test", .words = 3},
    {.name = "show_erase", .words = kEraseWords},
    {.name = "placement", .words = kPlaceWords},
    {.name = "block", .words = 5 + 2},
    {.name = "colour", .words = 3 + 2},
    {.name = "store", .words = 1},
    {.name = "close", .words = 3},
    {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kShow = gx::lay_out({.first = 0x80009C00u, .last = 0x80009E38u}, kShowSteps);
constexpr gx::laid<kShow> show;
}  // namespace

GUEST_ROUTINE(80009C00, 80009E38) {
  gx::frame fr(40, 32);
  g::pc(0x80009C00u);
  show.run("frame");
  u32 n = g::r(g::A0);
  const u32 colour = g::r(g::A1);
  show.run("arguments");
  const s32 mode = g::rds32(kScreenMode);
  show.run("mode_tests");
  if (mode < 9 || mode > 21) {
    g::wr32(kShownMessage, 0xFFFFFFFFu);
    show.run("line_off");
  } else {
    show.skip("line_off");
  }
  g::pc(show.at("line_test"));
  show.run("line_test");
  if (g::rds32(kShownMessage) < 0) {
    show.run("early_close");
    show.skip("none_numbers", "close");  // the rest and the other close
    fr.pop();
    g::ret();
    return;
  }
  show.skip("early_close");
  g::pc(show.at("none_numbers"));
  show.run("none_numbers");
  if (is_none(n)) {
    n = 0;
    show.run("none");
  } else {
    show.skip("none");
  }
  g::pc(show.at("number_test"));
  s32 shown = g::rds32(kShownMessage);
  show.run("number_test");
  if (n == 0) {
    show.skip("show_test", "store");  // the steps for a message
    show.run("clear_test");
    if (shown > 0) {
      if (!erase(u32(shown), show.site("clear_erase", kPlaceWords + 5))) return;
    } else {
      show.skip("clear_erase");
    }
    g::pc(show.at("clear_store"));
    g::wr32(kShownMessage, 0);
    show.run("clear_store");
  } else {
    show.skip("clear_test", "clear_store");  // the steps for none
    g::pc(show.at("show_test"));
    show.run("show_test");
    if (shown > 0) {
      if (!erase(u32(shown), show.site("show_erase", kPlaceWords + 5))) return;
    } else {
      show.skip("show_erase");
    }
    g::pc(show.at("placement"));
    const placement p = place(n);
    if (!block(show.site("block", 5), p.col, p.row, p.image, p.cols, p.rows)) return;
    if (!call3(kPaletteEntry, show.site("colour", 3), kMessageBank, kMessageColourEntry, colour)) return;
    g::pc(show.at("store"));
    g::wr32(kShownMessage, n);
    show.run("store");
  }
  g::pc(show.at("close"));
  show.run("close");
  fr.pop();
  g::ret();
}

// Switch screen a0's text layout and turn the line on (text modes 0, 2, 9 and
// 10); in any other mode only switch the line off.
GUEST_ROUTINE(80009E3C, 80009ECC) {
  // 37 words; the split between the steps is an estimate (only the range is
  // given): the frame and the mode's tests 10, the clear with its jump on 4,
  // the message call 4, the line off with its return 6, the text mode with
  // the line on and the return 13.
  gx::frame fr(24, 20, gx::charged);
  g::pc(0x80009E44u);
  const u32 screen = g::r(g::A0);
  const s32 mode = g::rds32(kScreenMode);
  g::charge(8);
  if (mode == 0 || mode == 2) {
    if (!call0(kClearPage, 0x80009E64u)) return;
    g::charge(2);      // the jump on to the text mode
    gx::skips(4 + 6);  // the message call, the line off
  } else if (mode == 9 || mode == 10) {
    if (!call2(0x80009C00u, 0x80009E6Cu, 0, 0x00FFFFFFu)) return;
    gx::skips(4 + 6);  // the clear, the line off
  } else {
    g::pc(0x80009E90u);
    g::wr32(kShownMessage, 0xFFFFFFFFu);
    g::charge(3);
    gx::skips(4 + 4 + 13);  // the clear, the message call, the text mode
    fr.pop();
    g::ret();
    return;
  }
  g::pc(0x80009E74u);
  const u32 text_mode = g::rd32(kScreenModeTable + 4u * screen);
  g::charge(4);
  if (!call1(kSetTextMode, 0x80009E88u, text_mode)) return;
  g::pc(0x80009E90u);
  g::wr32(kShownMessage, 0);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Close a message screen: back to text mode 2 while the line was on, then
// the line off. Text modes 3 and 7 are left alone.
GUEST_ROUTINE(80009ED0, 80009F18) {
  gx::frame fr(24, 16);
  g::pc(0x80009ED0u);
  const s32 mode = g::rds32(kScreenMode);
  g::charge(6);
  if (mode != 3 && mode != 7) {
    g::pc(0x80009EE8u);
    g::charge(3);
    if (g::rds32(kShownMessage) >= 0) {
      if (!call1(kSetTextMode, 0x80009EF8u, 2)) return;
    }
    g::pc(0x80009F00u);
    g::wr32(kShownMessage, 0xFFFFFFFFu);
    g::charge(2);
  }
  g::charge(3);
  fr.pop();
  g::ret();
}
