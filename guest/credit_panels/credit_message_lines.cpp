// Credit message lines: one row of the text layer that tells the coin state,
// alternating every 64 steps between the fraction form (coins in / coins a
// credit takes) and the shortfall form (how many more coins are wanted).
#include "guest/credit_panels/credit_panels.h"

namespace credit_panels {

bool blank_run(cursor& c, s32 first, s32 count, s32 row, u32 attr) {
  c.run(2);  // the set-up
  const u32 pass = c.a;
  for (s32 col = first; col < first + count; ++col) {
    c.a = pass;
    if (!put_tile(c, col, row, kBlankChar, attr)) return false;
    gx::pass_end(col + 1 < first + count, 3, kBlankRunPass);  // the step and the branch back
    c.over(3);
  }
  return true;
}

bool fraction_display(cursor& c, s32 row, s32 anchor, align a, u32 attr, const fraction_shares& s) {
  const coins k = shown_coins(c);
  c.run(2 + s.common);  // the setting's test
  if (k.high <= 0) {
    const s32 x = place(c, anchor, message_length(MSG_NO_SETTING), a);
    c.run(3 + s.alone);  // the text's address
    if (!print(c, x, row, g::rd32(kMessage0Text), attr)) return false;
    c.run(2);                                // the jump past the rest
    c.left_out(kFractionDigits + s.digits);  // the message with its digits
    return true;
  }
  c.left_out(kFractionAlone + s.alone);  // the message alone
  const u32 m = k.high < k.low ? MSG_SURPLUS : MSG_COINS;
  const s32 len = message_length(m);
  c.run(6 + s.digits);  // the length and the entry
  const s32 x = place(c, anchor, len + 3, a);
  c.run(3);  // the text's address
  if (!print(c, x, row, g::rd32(message(m) + MSG_TEXT), attr)) return false;
  const s32 col = x + len;
  c.run(1);
  if (!put_tile(c, col, row, kDigitChar + u32(k.low), attr)) return false;
  if (!put_tile(c, col + 1, row, kSlashChar, attr)) return false;
  return put_tile(c, col + 2, row, kDigitChar + u32(k.high), attr);
}

// The shortfall display's words: the coins 12, the difference and its test
// 3, the enough message alone 24 (the placement, the text's address 3, the
// print 6, the jump past the rest 2), the prefix, digit and suffix 47 (the
// suffix's choice 10, the placement, the prefix's address 3, its print 6,
// the column 1, the digit 6, the suffix's column and address 2, its print
// 6).
constexpr int kEnoughAlone = kPlaceWords + 3 + 6 + 2, kSuffixChoice = 10;
constexpr int kShortfall = kSuffixChoice + kPlaceWords + 3 + 6 + 1 + 6 + 2 + 6;
constexpr int kShortfallWords = kShownCoinsWords + 3 + kEnoughAlone + kShortfall;

// The suffix for low and high: the test of low 2; with low 0 the test of
// high with suffix 6 in its delay slot 2, suffix 5 1 and the jump past the
// other side 2; else the test of the difference with suffix 8 in its delay
// slot 2 and suffix 7 1.
u32 suffix(cursor& c, const coins& k, s32 n) {
  c.run(2);
  if (k.low == 0) {
    c.run(2);
    run_if(c, k.high == 1, 1);  // suffix 5
    c.run(2);
    c.left_out(3);  // the other side
    return k.high == 1 ? MSG_FIRST_ONE : MSG_FIRST_MANY;
  }
  c.left_out(5);  // the side of low 0
  c.run(2);
  run_if(c, n == 1, 1);  // suffix 7
  return n == 1 ? MSG_MORE_ONE : MSG_MORE_MANY;
}

bool shortfall_display(cursor& c, s32 row, s32 anchor, align a, u32 attr) {
  const coins k = shown_coins(c);
  const s32 n = k.high - k.low;
  c.run(3);
  if (k.low >= k.high) {
    const s32 x = place(c, anchor, message_length(MSG_ENOUGH), a);
    c.run(3);  // the text's address
    if (!print(c, x, row, g::rd32(message(MSG_ENOUGH) + MSG_TEXT), attr)) return false;
    c.run(2);                // the jump past the rest
    c.left_out(kShortfall);  // the prefix, digit and suffix
    return true;
  }
  c.left_out(kEnoughAlone);  // the enough message alone
  const u32 e = suffix(c, k, n);
  const s32 prefix = message_length(MSG_INSERT);
  const s32 x = place(c, anchor, message_length(e) + prefix + 1, a);
  c.run(3);  // the prefix's address
  if (!print(c, x, row, g::rd32(message(MSG_INSERT) + MSG_TEXT), attr)) return false;
  const s32 col = x + prefix;
  c.run(1);
  if (!put_tile(c, col, row, kDigitChar + u32(n), attr)) return false;
  c.run(2);  // the suffix's column and address
  return print(c, col + 1, row, g::rd32(message(e) + MSG_TEXT), attr);
}

}  // namespace credit_panels

using namespace credit_panels;

namespace {

// One message line: row, the 22-column blank run, the anchor and alignment
// of the message, and its attributes (`attr_word`: both from the text
// attribute word, read before the run and again before the message).
struct message_line {
  s32 row, first;
  s32 anchor;
  align a;
  bool attr_word;
};
constexpr s32 kRunLength = 22;
constexpr u32 kLineText = 0xE000;

// The line's steps: blank run, then the form that bit 0x40 of the step
// counter picks. Its words (kLineWords, or 5 more with the attribute word):
// the blank run, the counter's test 5, the fraction display, the jump past
// the shortfall display 2 and the shortfall display; the attribute word's
// two reads 2 each and its move into the register kept across the calls 1
// (the register's store and reload are the routine's, with its frame).
constexpr int kLineWords = kBlankRunWords + 5 + kFractionWords + 2 + kShortfallWords;
bool draw_line(cursor& c, const message_line& m) {
  u32 attr = m.attr_word ? g::rd32(kTextAttr) : 0u;
  if (m.attr_word) c.run(2 + 1);  // the word's read and its move
  if (!blank_run(c, m.first, kRunLength, m.row, attr)) return false;
  const bool fraction = (g::rd32(kStepCounter) & 0x40u) != 0;
  c.run(5);  // the counter's test
  attr = m.attr_word ? g::rd32(kTextAttr) : kLineText;
  if (m.attr_word) c.run(2);  // the word's second read
  if (fraction) {
    if (!fraction_display(c, m.row, m.anchor, m.a, attr)) return false;
    c.run(2);                     // the jump past the shortfall display
    c.left_out(kShortfallWords);  // the shortfall display
    return true;
  }
  c.left_out(kFractionWords + 2);  // the fraction display and its jump
  return shortfall_display(c, m.row, m.anchor, m.a, attr);
}

// A routine that is one message line: the frame 2 (with the kept
// register's store 1 more where the line reads the attribute word), the
// line, the reloads 3 (with the kept register's 1 more) and the return 2.
void line_routine(u32 at, const message_line& m) {
  gx::frame fr(32, 24);
  cursor c{at};
  c.run(m.attr_word ? 3 : 2);
  if (!draw_line(c, m)) return;
  c.run(m.attr_word ? 4 : 3);
  fr.pop();
  g::ret();
}

}  // namespace

// Row 28, right-aligned to column 38, in the current text attribute.
GUEST_ROUTINE(8001C350, 8001C678) { line_routine(0x8001C350u, {28, 17, 39, kEndBefore, true}); }

// Row 28, centred on column 20, in the current text attribute.
GUEST_ROUTINE(8001C67C, 8001C9A4) { line_routine(0x8001C67Cu, {28, 9, 20, kCentred, true}); }

// Row 17, centred on column 20.
GUEST_ROUTINE(8001CC78, 8001CF84) { line_routine(0x8001CC78u, {17, 9, 20, kCentred, false}); }

// Row 23, from column 1.
GUEST_ROUTINE(8001CF88, 8001D294) { line_routine(0x8001CF88u, {23, 1, 1, kStartAt, false}); }

// On the row that the screen sequence gives, from column 1; while it gives
// none, nothing is drawn and the step counter is held at 0.
GUEST_ROUTINE(8001D298, 8001D5C4) {
  // The frame 2, the row's call 2 and its test 2, the counter's store 2 and
  // the jump past the line 2, the line, the reloads 3 and the return 2.
  gx::frame fr(32, 24);
  cursor c{0x8001D298u};
  c.run(2);
  if (!g::call(kSequenceRow, c.site())) return;
  const s32 row = g::rs(g::V0);
  c.run(2);  // the row's test
  if (row < 0) {
    g::wr32(kStepCounter, 0);
    c.run(2 + 2);            // the counter's store and the jump past the line
    c.left_out(kLineWords);  // the line
  } else {
    c.left_out(2 + 2);  // the counter's store and the jump past the line
    if (!draw_line(c, {row, 1, 1, kStartAt, false})) return;
  }
  c.run(3);
  fr.pop();
  g::ret();
}

// Row 28, right-aligned to column 38.
GUEST_ROUTINE(8001D5C8, 8001D8D4) { line_routine(0x8001D5C8u, {28, 17, 39, kEndBefore, false}); }
