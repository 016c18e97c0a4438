// Guest data of the credit panels: the digit panel line (panels around a big
// digit that shows how many coins are still wanted), the credit message
// lines and the credit panel screens that show the coin count against the
// coin setting, plus the steps that several of these routines share.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"
#include "guest/text_layer/text_layer.h"

namespace credit_panels {

using gx::call1;
using gx::call2;
using gx::call3;
using gx::call4;
using gx::call5;

// ---- coin state (kept by the credit code) ------------------------------------------------
using prog::kCredits;      // s32: coins in
using prog::kCreditAdded;  // non-zero: a coin has just come in
using prog::kStartPrice;   // s32: coins a credit takes
using prog::kStepCounter;  // 0x20 blinks the panel line, 0x40 switches the message form
using prog::kPause;
using prog::kTextAttr;

// ---- digit panel line ------------------------------------------------------------------------
// Entries of three signed halfwords: lead gap, panel kind, trail gap. The
// program forms the table's address as 0x80120000 - 20984.
constexpr u32 kLineEntries = 0x80120000u - 20984u;
constexpr u32 kLineEntry0Kind = 0x8011AE0Au;
constexpr u32 kLineEntrySize = 6;
enum : u32 { LINE_LEAD = 0, LINE_KIND = 2, LINE_TRAIL = 4 };
constexpr s32 kNoEntry = -1;
constexpr s32 kDigitWidth = 2;  // the digit block: 2 columns, 3 rows

using prog::kDigitLine;
using prog::kMeasureLine;

// ---- credit message table ----------------------------------------------------------------
// 8-byte entries: s16 length in tiles, an unused halfword, the text's address.
using prog::kMessageTable;
constexpr u32 kMessage0Text = 0x8011ADC4u;
constexpr u32 kMessageSize = 8;
enum : u32 { MSG_LENGTH = 0, MSG_TEXT = 4 };
enum : u32 {
  MSG_NO_SETTING = 0,  // fraction display, no coin setting
  MSG_COINS = 1,       // fraction display, count not above the setting
  MSG_SURPLUS = 2,     // fraction display, count above the setting
  MSG_ENOUGH = 3,      // shortfall display, nothing wanted
  MSG_INSERT = 4,      // shortfall display prefix
  MSG_FIRST_ONE = 5,   // suffix: none in, one wanted
  MSG_FIRST_MANY = 6,  // suffix: none in, several wanted
  MSG_MORE_ONE = 7,    // suffix: some in, one more wanted
  MSG_MORE_MANY = 8,   // suffix: some in, several more wanted
};
constexpr u32 kBlankChar = 32, kSlashChar = 47, kDigitChar = 48;

// ---- other topics' routines ------------------------------------------------------------------
using text_layer::kPutTile;
using text_layer::kPrint;
using prog::kPanelDraw;  // (column, row, panel kind)
using prog::kPanelWidth;
constexpr u32 kDigitBlock = 0x80009910u;   // (column, row, value): a 2 x 3 digit
constexpr u32 kSequenceRow = 0x80024840u;  // -> text row of the screen sequence's credit line, or -1

// ---- the steps these routines share -----------------------------------------------------------
// The descriptions give these routines' ranges only, so the words of each
// step are estimates: each routine lays its steps out over its range
// (gx::lay_out), and a step several routines share is written once over the
// caller's layout, its steps laid into each (the `k...Steps` lists below).
// ---- placement -------------------------------------------------------------------------------
// Alignment pair: start column = anchor - (m x width) / d.
struct align {
  s32 m, d;
};
constexpr align kCentred{1, 2}, kEndBefore{1, 1}, kStartAt{0, 1};

// anchor - (width x m) / d, 13 words from `at`: the product and its read 2,
// the guest's checked signed division 10 (the zero test with the divide in
// its delay slot 2, break 7, the overflow tests 6 with break 6, the
// quotient's read 1) and the difference 1. The divisors 1 and 2 leave out
// 4: the break on a zero divisor, the overflow test's second compare, its
// delay slot and break 6.
inline s32 place(u32 at, s32 anchor, s32 width, align a) {
  g::pc(at);
  g::mult(u32(width), u32(a.m));
  g::charge(3);  // the product's cycles
  g::charge(2);
  const u32 check = at + 8;
  const s32 q = gx::div_checked(g::lo(), u32(a.d), check, 2 + 35, check + 32);
  gx::skips(1);  // break 7
  g::charge(3);  // the first overflow compare, with the second's operand in its delay slot
  gx::skips(3);  // the second compare, its delay slot and break 6
  g::charge(2);  // the quotient's read and the difference
  return anchor - q;
}
constexpr int kPlaceWords = 13;

// The coin count and coin setting as single digits: a setting of 10 or
// more shows as 9, a count of 10 or more as 9 and a negative count as 0.
struct coins {
  s32 low, high;
};
// The step `s` (kShownCoinsWords): the loads and the three tests 9, each
// limit's store 1 (left out where the value stands).
constexpr int kShownCoinsWords = 12;
template <class Lay>
coins shown_coins(Lay lay, typename Lay::id s) {
  coins k{g::rds32(kCredits), g::rds32(kStartPrice)};
  lay.lead(s, 9);
  gx::step_if(k.high >= 10, 1);  // the setting's limit
  if (k.high >= 10) k.high = 9;
  gx::step_if(k.low >= 10, 1);  // the count's upper limit
  if (k.low >= 10) k.low = 9;
  gx::step_if(k.low < 0, 1);  // the count's lower limit
  if (k.low < 0) k.low = 0;
  return k;
}

inline u32 message(u32 k) { return kMessageTable + kMessageSize * k; }
inline s32 message_length(u32 k) { return g::rds16(message(k) + MSG_LENGTH); }

// One tile and one text through the text library, the jal at `site` after
// its four argument moves; false while an unwind passes.
[[nodiscard]] inline bool put_tile(u32 site, s32 col, s32 row, u32 ch, u32 attr) {
  return call4(kPutTile, site, u32(col), u32(row), ch, attr);
}
[[nodiscard]] inline bool print(u32 site, s32 col, s32 row, u32 text, u32 attr) {
  return call4(kPrint, site, u32(col), u32(row), text, attr);
}

// `count` blanks from column `first` of `row` upward, with `attr`: the step
// `s`, whose `before` words of the caller's come first, then the run's
// set-up 2 and its pass of 9 (the call with its moves 6, the step and the
// branch back 3).
constexpr int kBlankRunPass = 9, kBlankRunWords = 2 + kBlankRunPass;
template <class Lay>
[[nodiscard]] bool blank_run(Lay lay, typename Lay::id s, int before, s32 first, s32 count, s32 row, u32 attr) {
  lay.lead(s, before + 2);
  for (s32 col = first; col < first + count; ++col) {
    if (!put_tile(lay.site(s, before + 2 + 4), col, row, kBlankChar, attr)) return false;
    gx::pass_end(col + 1 < first + count, 3, kBlankRunPass);  // the step and the branch back
  }
  return true;
}

// The fraction display: the message of the coin state followed by the
// count digit, a slash and the setting digit (the message alone when there
// is no setting). Its steps, laid into each routine that draws it: the
// coins, the setting's test 2; the message alone (its placement, the text's
// address 3 with the print 6, the jump past the rest 2); the message with
// its digits (the length and the entry 6, the placement, the text's address
// with the print, the column 1 with the count's tile 6, the slash's and the
// setting's tiles 6 each).
constexpr gx::step kFractionSteps[] = {
    {.name = "fraction coins", .words = kShownCoinsWords},
    {.name = "fraction setting test", .words = 2},
    {.name = "fraction alone placement", .fixed = kPlaceWords},
    {.name = "fraction alone print", .words = 3 + 6},
    {.name = "fraction alone jump", .fixed = 2},
    {.name = "fraction length", .words = 6},
    {.name = "fraction placement", .fixed = kPlaceWords},
    {.name = "fraction print", .words = 3 + 6},
    {.name = "fraction count tile", .words = 1 + 6},
    {.name = "fraction slash tile", .words = 6},
    {.name = "fraction setting tile", .words = 6},
};
template <class Lay>
[[nodiscard]] bool fraction_display(Lay lay, s32 row, s32 anchor, align a, u32 attr) {
  const coins k = shown_coins(lay, "fraction coins");
  lay.run("fraction setting test");
  if (k.high <= 0) {
    const s32 x = place(lay.at("fraction alone placement"), anchor, message_length(MSG_NO_SETTING), a);
    lay.lead("fraction alone print", 3);  // the text's address
    if (!print(lay.site("fraction alone print", 3 + 4), x, row, g::rd32(kMessage0Text), attr)) return false;
    lay.run("fraction alone jump");
    lay.skip("fraction length", "fraction setting tile");  // the message with its digits
    return true;
  }
  lay.skip("fraction alone placement", "fraction alone jump");  // the message alone
  const u32 m = k.high < k.low ? MSG_SURPLUS : MSG_COINS;
  const s32 len = message_length(m);
  lay.run("fraction length");
  const s32 x = place(lay.at("fraction placement"), anchor, len + 3, a);
  lay.lead("fraction print", 3);  // the text's address
  if (!print(lay.site("fraction print", 3 + 4), x, row, g::rd32(message(m) + MSG_TEXT), attr)) return false;
  const s32 col = x + len;
  lay.lead("fraction count tile", 1);  // the column
  if (!put_tile(lay.site("fraction count tile", 1 + 4), col, row, kDigitChar + u32(k.low), attr)) return false;
  lay.lead("fraction slash tile");
  if (!put_tile(lay.site("fraction slash tile", 4), col + 1, row, kSlashChar, attr)) return false;
  lay.lead("fraction setting tile");
  return put_tile(lay.site("fraction setting tile", 4), col + 2, row, kDigitChar + u32(k.high), attr);
}

// The blinking panel phase of a credit panel screen: with bit 0x20 of the
// step counter set the area of the digit panel line on `row` is blanked;
// clear, it is blanked when a coin has just come in or the game is paused,
// and the line centred on column 20 is drawn. Its steps: the bit's test,
// the coin's and the pause's tests 3 each; the panel area, row r - 1
// columns 15-24 and rows r and r + 1 columns 3-36, each run its set-up 2
// and the blank run (with the text attribute word read again before each
// run, 2 more, where the screen blanks in it); the bit's second test 3 and
// the line's call 10 (its arguments 3, the call's moves 5 and pair).
constexpr s32 kLineAnchor = 20;
constexpr int area_run_words(bool attr_word) { return (attr_word ? 2 : 0) + 2 + kBlankRunWords; }
constexpr gx::step kPhaseTests[] = {
    {.name = "blink test", .words = 3}, {.name = "coin test", .words = 3}, {.name = "pause test", .words = 3}};
constexpr gx::step kPhaseLine[] = {{.name = "blink second test", .words = 3},
                                   {.name = "line call", .words = 3 + 5 + 2}};
constexpr gx::step kPhaseArea[] = {{.name = "area above", .words = area_run_words(false)},
                                   {.name = "area row", .words = area_run_words(false)},
                                   {.name = "area below", .words = area_run_words(false)}};
constexpr gx::step kPhaseAttrArea[] = {{.name = "area above", .words = area_run_words(true)},
                                       {.name = "area row", .words = area_run_words(true)},
                                       {.name = "area below", .words = area_run_words(true)}};
constexpr gx::step kPhaseSteps[] = {{.part = kPhaseTests}, {.part = kPhaseArea}, {.part = kPhaseLine}};
constexpr gx::step kPhaseAttrSteps[] = {{.part = kPhaseTests}, {.part = kPhaseAttrArea}, {.part = kPhaseLine}};

// The panel area blanked with attribute 0, or in the text attribute word
// read again before each run (`attr_word`, the area laid out by
// kPhaseAttrArea).
template <class Lay>
[[nodiscard]] bool blank_panel_area(Lay lay, s32 r, bool attr_word) {
  struct run {
    typename Lay::id s;
    s32 first, count, row;
  };
  const run runs[3] = {{"area above", 15, 10, r - 1}, {"area row", 3, 34, r}, {"area below", 3, 34, r + 1}};
  for (const run& x : runs) {
    const u32 attr = attr_word ? g::rd32(kTextAttr) : 0u;
    if (!blank_run(lay, x.s, area_run_words(attr_word) - kBlankRunWords, x.first, x.count, x.row, attr)) return false;
  }
  return true;
}

template <class Lay>
[[nodiscard]] bool panel_phase(Lay lay, s32 row, bool attr_word) {
  const bool blink = (g::rd32(kStepCounter) & 0x20u) != 0;
  lay.run("blink test");
  bool blank = blink;
  if (blink) {
    lay.skip("coin test", "pause test");
  } else {
    lay.run("coin test");
    blank = g::rd32(kCreditAdded) != 0;
    lay.run_if(!blank, "pause test");
    if (!blank) blank = g::rds16(kPause) != 0;
  }
  if (blank) {
    if (!blank_panel_area(lay, row, attr_word)) return false;
  } else {
    lay.skip("area above", "area below");
  }
  lay.run("blink second test");
  if (blink) {
    lay.skip("line call");  // the digit panel line
    return true;
  }
  lay.lead("line call", 3);  // the line's arguments
  return call5(kDigitLine, lay.site("line call", 3 + 5), u32(kLineAnchor), u32(row), g::rd32(kCredits),
               g::rd32(kStartPrice), 1);
}

}  // namespace credit_panels
