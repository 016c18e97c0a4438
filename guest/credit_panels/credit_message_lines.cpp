// Credit message lines: one row of the text layer that tells the coin state,
// alternating every 64 steps between the fraction form (coins in / coins a
// credit takes) and the shortfall form (how many more coins are wanted).
#include "guest/credit_panels/credit_panels.h"

namespace credit_panels {

bool blank_run(u32 at, s32 first, s32 count, s32 row, u32 attr) {
  g::pc(at);
  g::charge(2);
  for (s32 col = first; col < first + count; ++col) {
    if (!put_tile(at + 0x10, col, row, kBlankChar, attr)) return false;
    g::pc(at + 0x18);
    gx::pass_end(col + 1 < first + count, 3, kBlankRunPass);
  }
  return true;
}

bool fraction_display(u32 at, s32 row, s32 anchor, align a, u32 attr) {
  g::pc(at);
  const coins c = shown_coins();
  g::charge(2);
  if (c.high <= 0) {
    gx::skips(kFractionDigits);  // the message with its digits
    g::pc(at + 0x30);
    const s32 x = place(anchor, message_length(MSG_NO_SETTING), a, at + 0x34);
    g::charge(3);
    if (!print(at + 0x64, x, row, g::rd32(kMessage0Text), attr)) return false;
    g::charge(2);  // the jump past the rest
    return true;
  }
  gx::skips(kFractionAlone);  // the message alone
  const u32 k = c.high < c.low ? MSG_SURPLUS : MSG_COINS;
  g::pc(at + 0x6C);
  const s32 len = message_length(k);
  g::charge(6);
  const s32 x = place(anchor, len + 3, a, at + 0x78);
  g::charge(3);
  if (!print(at + 0xA8, x, row, g::rd32(message(k) + MSG_TEXT), attr)) return false;
  g::pc(at + 0xB0);
  const s32 col = x + len;
  g::charge(1);
  if (!put_tile(at + 0xC0, col, row, kDigitChar + u32(c.low), attr)) return false;
  if (!put_tile(at + 0xD4, col + 1, row, kSlashChar, attr)) return false;
  return put_tile(at + 0xE8, col + 2, row, kDigitChar + u32(c.high), attr);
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
u32 suffix(const coins& c, s32 n) {
  g::charge(2);
  if (c.low == 0) {
    gx::skips(3);  // the other side
    g::charge(2 + 2);
    if (c.high == 1) {
      g::charge(1);
      return MSG_FIRST_ONE;
    }
    gx::skips(1);  // suffix 5
    return MSG_FIRST_MANY;
  }
  gx::skips(5);  // the side of low 0
  g::charge(2);
  if (n == 1) {
    g::charge(1);
    return MSG_MORE_ONE;
  }
  gx::skips(1);  // suffix 7
  return MSG_MORE_MANY;
}

bool shortfall_display(u32 at, s32 row, s32 anchor, align a, u32 attr) {
  g::pc(at);
  const coins c = shown_coins();
  const s32 n = c.high - c.low;
  g::charge(3);
  if (c.low >= c.high) {
    gx::skips(kShortfall);  // the prefix, digit and suffix
    g::pc(at + 0x30);
    const s32 x = place(anchor, message_length(MSG_ENOUGH), a, at + 0x34);
    g::charge(3);
    if (!print(at + 0x64, x, row, g::rd32(message(MSG_ENOUGH) + MSG_TEXT), attr)) return false;
    g::charge(2);  // the jump past the rest
    return true;
  }
  gx::skips(kEnoughAlone);  // the enough message alone
  const u32 e = suffix(c, n);
  g::pc(at + 0x6C);
  const s32 prefix = message_length(MSG_INSERT);
  const s32 x = place(anchor, message_length(e) + prefix + 1, a, at + 0x90);
  g::charge(3);
  if (!print(at + 0xC0, x, row, g::rd32(message(MSG_INSERT) + MSG_TEXT), attr)) return false;
  g::pc(at + 0xC8);
  const s32 col = x + prefix;
  g::charge(1);
  if (!put_tile(at + 0xD8, col, row, kDigitChar + u32(n), attr)) return false;
  g::charge(2);
  return print(at + 0xEC, col + 1, row, g::rd32(message(e) + MSG_TEXT), attr);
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

// The line's steps from `at` on: blank run, then the form that bit 0x40 of
// the step counter picks. Its words (kLineWords, or 7 more with the
// attribute word): the blank run, the counter's test 5, the fraction
// display, the jump past the shortfall display 2 and the shortfall display;
// the attribute word's two reads 2 each and a register kept across the
// calls to hold it 3 (its store, its reload and the move).
constexpr int kLineWords = kBlankRunWords + 5 + kFractionWords + 2 + kShortfallWords;
bool draw_line(u32 at, const message_line& m) {
  g::pc(at);
  u32 attr = m.attr_word ? g::rd32(kTextAttr) : 0u;
  if (m.attr_word) g::charge(2 + 3);
  if (!blank_run(at + 0x08, m.first, kRunLength, m.row, attr)) return false;
  g::pc(at + 0x30);
  const bool fraction = (g::rd32(kStepCounter) & 0x40u) != 0;
  attr = m.attr_word ? g::rd32(kTextAttr) : kLineText;
  g::charge(5);
  if (m.attr_word) g::charge(2);
  if (fraction) {
    gx::skips(kShortfallWords);  // the shortfall display
    if (!fraction_display(at + 0x40, m.row, m.anchor, m.a, attr)) return false;
    g::charge(2);  // the jump past the shortfall display
    return true;
  }
  gx::skips(kFractionWords + 2);  // the fraction display and its jump
  return shortfall_display(at + 0x140, m.row, m.anchor, m.a, attr);
}

// A routine that is one message line: the frame 2, the line, the reloads 3
// and the return 2.
void line_routine(u32 at, const message_line& m) {
  gx::frame fr(32, 24);
  g::charge(2);
  if (!draw_line(at + 4, m)) return;
  g::pc(at + 0x300);
  g::charge(3);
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
  g::charge(2);
  if (!g::call(kSequenceRow, 0x8001D2A4u)) return;
  g::pc(0x8001D2ACu);
  const s32 row = g::rs(g::V0);
  g::charge(2);
  if (row < 0) {
    gx::skips(kLineWords);  // the line
    g::pc(0x8001D2B4u);
    g::wr32(kStepCounter, 0);
    g::charge(2 + 2);
  } else {
    gx::skips(2 + 2);  // the counter's store and the jump past the line
    if (!draw_line(0x8001D2C0u, {row, 1, 1, kStartAt, false})) return;
  }
  g::pc(0x8001D5A8u);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Row 28, right-aligned to column 38.
GUEST_ROUTINE(8001D5C8, 8001D8D4) { line_routine(0x8001D5C8u, {28, 17, 39, kEndBefore, false}); }
