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

// ---- placement -------------------------------------------------------------------------------
// Alignment pair: start column = anchor - (m x width) / d.
struct align {
  s32 m, d;
};
constexpr align kCentred{1, 2}, kEndBefore{1, 1}, kStartAt{0, 1};

// anchor - (width x m) / d, the product and the guest's checked signed
// division (break 7 at at + 12, break 6 at at + 28) starting at `at`: 13
// words, of which the divisors 1 and 2 leave out 4 (the break on a zero
// divisor, the overflow test's second compare, its delay slot and break).
inline s32 place(s32 anchor, s32 width, align a, u32 at) {
  g::pc(at);
  g::mult(u32(width), u32(a.m));
  g::charge(5);
  const s32 q = gx::div_checked(g::lo(), u32(a.d), at + 4, 40, at + 28);
  g::charge(2);
  gx::skips(4);  // the breaks and the overflow's compare
  return anchor - q;
}
constexpr int kPlaceWords = 13;

// The coin count and coin setting as single digits: a setting of 10 or
// more shows as 9, a count of 10 or more as 9 and a negative count as 0.
struct coins {
  s32 low, high;
};
// 12 words: the loads and the three tests 9, each limit's store 1 (left out
// where the value stands).
inline void limit_store(bool applies) {
  if (applies)
    g::charge(1);
  else
    gx::skips(1);  // the limit's store
}
inline coins shown_coins() {
  coins c{g::rds32(kCredits), g::rds32(kStartPrice)};
  g::charge(9);
  limit_store(c.high >= 10);
  if (c.high >= 10) c.high = 9;
  limit_store(c.low >= 10);
  if (c.low >= 10) c.low = 9;
  limit_store(c.low < 0);
  if (c.low < 0) c.low = 0;
  return c;
}
constexpr int kShownCoinsWords = 12;

inline u32 message(u32 k) { return kMessageTable + kMessageSize * k; }
inline s32 message_length(u32 k) { return g::rds16(message(k) + MSG_LENGTH); }

// One tile and one text through the text library; false while an unwind
// passes.
[[nodiscard]] inline bool put_tile(u32 site, s32 col, s32 row, u32 ch, u32 attr) {
  return call4(kPutTile, site, u32(col), u32(row), ch, attr);
}
[[nodiscard]] inline bool print(u32 site, s32 col, s32 row, u32 text, u32 attr) {
  return call4(kPrint, site, u32(col), u32(row), text, attr);
}

// `count` blanks from column `first` of `row` upward, with `attr`; the steps
// of the loop lie from `at` on. Its words: the set-up 2, a pass of 9 (the
// call with its moves 6, the step and the branch back 3).
[[nodiscard]] bool blank_run(u32 at, s32 first, s32 count, s32 row, u32 attr);
constexpr int kBlankRunPass = 9, kBlankRunWords = 2 + kBlankRunPass;

// The fraction display: the message of the coin state followed by the
// count digit, a slash and the setting digit (the message alone when there
// is no setting). Its steps lie in 0x100 bytes from `at` on; its words are
// kFractionWords: the coins 12, the setting's test 2, the message alone 24
// (the placement, the text's address 3, the print 6, the jump past the rest
// 2), the message with its digits 47 (the length and the entry 6, the
// placement, the text's address 3, the print 6, the column 1, the three
// tiles 6 each).
[[nodiscard]] bool fraction_display(u32 at, s32 row, s32 anchor, align a, u32 attr);
constexpr int kFractionAlone = kPlaceWords + 3 + 6 + 2, kFractionDigits = 6 + kPlaceWords + 3 + 6 + 1 + 3 * 6;
constexpr int kFractionWords = kShownCoinsWords + 2 + kFractionAlone + kFractionDigits;
// The shortfall display: prefix, the digit of the coins still wanted and a
// suffix (the enough message alone when none are wanted). Steps in 0x100
// bytes from `at` on.
[[nodiscard]] bool shortfall_display(u32 at, s32 row, s32 anchor, align a, u32 attr);

// The panel area of a digit panel line on row r: row r - 1 columns 15-24,
// rows r and r + 1 columns 3-36, blanked with attribute `attr`, or with the
// text attribute word read again before each run when `attr_word` is set.
// Steps in 0xC0 bytes from `at` on. Its words: each run's set-up 2 (with the
// word's read 2 more) and the run.
[[nodiscard]] bool blank_panel_area(u32 at, s32 r, u32 attr, bool attr_word);
inline int panel_area_words(bool attr_word) { return 3 * (2 + (attr_word ? 2 : 0) + kBlankRunWords); }

// The blinking panel phase of a credit panel screen whose steps lie from `at`
// on: with bit 0x20 of the step counter set the area of the digit panel line
// on `row` is blanked; clear, it is blanked when a coin has just come in or
// the game is paused, and the line centred on column 20 is drawn. Its words:
// the bit's test 3, the coin's and the pause's tests 3 each, the area, the
// bit's second test 3, the line's call 10 (its arguments 3 and the call).
constexpr s32 kLineAnchor = 20;
constexpr int kDigitLineCall = 10;
[[nodiscard]] bool panel_phase(u32 at, s32 row, bool attr_word);

}  // namespace credit_panels
