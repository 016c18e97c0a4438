// Credit message lines: one row of the text layer that tells the coin state,
// alternating every 64 steps between the fraction form (coins in / coins a
// credit takes) and the shortfall form (how many more coins are wanted).
#include "guest/credit_panels/credit_panels.h"

using namespace credit_panels;

namespace {

// The shortfall display: prefix, the digit of the coins still wanted and a
// suffix (the enough message alone when none are wanted). Its steps: the
// coins, the difference and its test 3; the enough message alone (its
// placement, the text's address 3 with the print 6, the jump past the rest
// 2); the suffix's choice 10, the placement, the prefix's address 3 with its
// print 6, the column 1 with the digit 6, the suffix's column and address 2
// with its print 6.
constexpr gx::step kShortfallSteps[] = {
    {.name = "shortfall coins", .words = kShownCoinsWords},
    {.name = "shortfall test", .words = 3},
    {.name = "enough placement", .fixed = kPlaceWords},
    {.name = "enough print", .words = 3 + 6},
    {.name = "enough jump", .fixed = 2},
    {.name = "suffix choice", .words = 10},
    {.name = "shortfall placement", .fixed = kPlaceWords},
    {.name = "prefix print", .words = 3 + 6},
    {.name = "shortfall digit", .words = 1 + 6},
    {.name = "suffix print", .words = 2 + 6},
};

// The suffix for low and high, the step "suffix choice": the test of low 2;
// with low 0 the test of high with suffix 6 in its delay slot 2, suffix 5 1
// and the jump past the other side 2; else the test of the difference with
// suffix 8 in its delay slot 2 and suffix 7 1.
template <class Lay>
u32 suffix(Lay lay, const coins& k, s32 n) {
  lay.lead("suffix choice", 2);
  if (k.low == 0) {
    g::charge(2);
    gx::step_if(k.high == 1, 1);  // suffix 5
    g::charge(2);
    gx::skips(3);  // the other side
    return k.high == 1 ? MSG_FIRST_ONE : MSG_FIRST_MANY;
  }
  gx::skips(5);  // the side of low 0
  g::charge(2);
  gx::step_if(n == 1, 1);  // suffix 7
  return n == 1 ? MSG_MORE_ONE : MSG_MORE_MANY;
}

template <class Lay>
[[nodiscard]] bool shortfall_display(Lay lay, s32 row, s32 anchor, align a, u32 attr) {
  const coins k = shown_coins(lay, "shortfall coins");
  const s32 n = k.high - k.low;
  lay.run("shortfall test");
  if (k.low >= k.high) {
    const s32 x = place(lay.at("enough placement"), anchor, message_length(MSG_ENOUGH), a);
    lay.lead("enough print", 3);  // the text's address
    if (!print(lay.site("enough print", 3 + 4), x, row, g::rd32(message(MSG_ENOUGH) + MSG_TEXT), attr)) return false;
    lay.run("enough jump");
    lay.skip("suffix choice", "suffix print");  // the prefix, digit and suffix
    return true;
  }
  lay.skip("enough placement", "enough jump");  // the enough message alone
  const u32 e = suffix(lay, k, n);
  const s32 prefix = message_length(MSG_INSERT);
  const s32 x = place(lay.at("shortfall placement"), anchor, message_length(e) + prefix + 1, a);
  lay.lead("prefix print", 3);  // the prefix's address
  if (!print(lay.site("prefix print", 3 + 4), x, row, g::rd32(message(MSG_INSERT) + MSG_TEXT), attr)) return false;
  const s32 col = x + prefix;
  lay.lead("shortfall digit", 1);  // the column
  if (!put_tile(lay.site("shortfall digit", 1 + 4), col, row, kDigitChar + u32(n), attr)) return false;
  lay.lead("suffix print", 2);  // the suffix's column and address
  return print(lay.site("suffix print", 2 + 4), col + 1, row, g::rd32(message(e) + MSG_TEXT), attr);
}

// One message line: row, the first column of its 22-column blank run, and
// the anchor and alignment of the message.
struct message_line {
  s32 row, first;
  s32 anchor;
  align a;
};
constexpr s32 kRunLength = 22;
constexpr u32 kLineText = 0xE000;

// The line's steps: the blank run, the counter's test 5, then the form that
// bit 0x40 of the step counter picks: the fraction display with the jump
// past the shortfall display 2, or the shortfall display. A line in the text
// attribute word reads it before the run, with its move into the register
// kept across the calls 3, and again before the message 2 (the register's
// store and reload are the routine's, with its frame).
constexpr gx::step kLineSteps[] = {{.name = "blank run", .words = kBlankRunWords},
                                   {.name = "counter test", .words = 5},
                                   {.part = kFractionSteps},
                                   {.name = "fraction jump", .fixed = 2},
                                   {.part = kShortfallSteps}};
constexpr gx::step kAttrLineSteps[] = {{.name = "attribute read", .words = 2 + 1},
                                       {.name = "blank run", .words = kBlankRunWords},
                                       {.name = "counter test", .words = 5},
                                       {.name = "attribute second read", .words = 2},
                                       {.part = kFractionSteps},
                                       {.name = "fraction jump", .fixed = 2},
                                       {.part = kShortfallSteps}};

// The line, its attributes from the text attribute word (`kAttrWord`, laid
// out by kAttrLineSteps) or fixed.
template <bool kAttrWord, class Lay>
[[nodiscard]] bool draw_line(Lay lay, const message_line& m) {
  u32 attr = 0;
  if constexpr (kAttrWord) {
    attr = g::rd32(kTextAttr);
    lay.run("attribute read");
  }
  if (!blank_run(lay, "blank run", 0, m.first, kRunLength, m.row, attr)) return false;
  const bool fraction = (g::rd32(kStepCounter) & 0x40u) != 0;
  lay.run("counter test");
  attr = kLineText;
  if constexpr (kAttrWord) {
    attr = g::rd32(kTextAttr);
    lay.run("attribute second read");
  }
  if (fraction) {
    if (!fraction_display(lay, m.row, m.anchor, m.a, attr)) return false;
    lay.run("fraction jump");
    lay.skip("shortfall coins", "suffix print");  // the shortfall display
    return true;
  }
  lay.skip("fraction coins", "fraction jump");  // the fraction display and its jump
  return shortfall_display(lay, m.row, m.anchor, m.a, attr);
}

// A routine that is one message line: the frame 2, the line, the reloads 3
// and the return pair; with the attribute word, the kept register's store
// and reload 1 more each.
constexpr gx::step kLineRoutineSteps[] = {{.name = "frame", .fixed = 2},
                                          {.part = kLineSteps},
                                          {.name = "reloads", .fixed = 3},
                                          {.name = "return pair", .fixed = 2}};
constexpr gx::step kAttrLineRoutineSteps[] = {{.name = "frame", .fixed = 3},
                                              {.part = kAttrLineSteps},
                                              {.name = "reloads", .fixed = 4},
                                              {.name = "return pair", .fixed = 2}};
constexpr gx::layout kLineC350 = gx::lay_out({.first = 0x8001C350u, .last = 0x8001C678u}, kAttrLineRoutineSteps);
constexpr gx::layout kLineC67C = gx::lay_out({.first = 0x8001C67Cu, .last = 0x8001C9A4u}, kAttrLineRoutineSteps);
constexpr gx::layout kLineCC78 = gx::lay_out({.first = 0x8001CC78u, .last = 0x8001CF84u}, kLineRoutineSteps);
constexpr gx::layout kLineCF88 = gx::lay_out({.first = 0x8001CF88u, .last = 0x8001D294u}, kLineRoutineSteps);
constexpr gx::layout kLineD5C8 = gx::lay_out({.first = 0x8001D5C8u, .last = 0x8001D8D4u}, kLineRoutineSteps);

template <const gx::layout& L, bool kAttrWord>
void line_routine(const message_line& m) {
  constexpr gx::laid<L> lay;
  gx::frame fr(32, 24);
  lay.run("frame");
  if (!draw_line<kAttrWord>(lay, m)) return;
  lay.run("reloads");
  fr.pop();
  g::ret();
}

// The line on the screen sequence's row: the frame 2, the row's call 2 and
// its test 2, the counter's store 2 and the jump past the line 2, the line,
// the reloads 3 and the return pair.
constexpr gx::step kSequenceLineSteps[] = {{.name = "frame", .fixed = 2},     {.name = "row call", .words = 2},
                                           {.name = "row test", .words = 2},  {.name = "counter store", .words = 2},
                                           {.name = "line jump", .fixed = 2}, {.part = kLineSteps},
                                           {.name = "reloads", .fixed = 3},   {.name = "return pair", .fixed = 2}};
constexpr gx::layout kSequenceLine = gx::lay_out({.first = 0x8001D298u, .last = 0x8001D5C4u}, kSequenceLineSteps);

}  // namespace

// Row 28, right-aligned to column 38, in the current text attribute.
GUEST_ROUTINE(8001C350, 8001C678) { line_routine<kLineC350, true>({28, 17, 39, kEndBefore}); }

// Row 28, centred on column 20, in the current text attribute.
GUEST_ROUTINE(8001C67C, 8001C9A4) { line_routine<kLineC67C, true>({28, 9, 20, kCentred}); }

// Row 17, centred on column 20.
GUEST_ROUTINE(8001CC78, 8001CF84) { line_routine<kLineCC78, false>({17, 9, 20, kCentred}); }

// Row 23, from column 1.
GUEST_ROUTINE(8001CF88, 8001D294) { line_routine<kLineCF88, false>({23, 1, 1, kStartAt}); }

// On the row that the screen sequence gives, from column 1; while it gives
// none, nothing is drawn and the step counter is held at 0.
GUEST_ROUTINE(8001D298, 8001D5C4) {
  constexpr gx::laid<kSequenceLine> lay;
  gx::frame fr(32, 24);
  lay.run("frame");
  lay.lead("row call");
  if (!g::call(kSequenceRow, lay.site("row call"))) return;
  const s32 row = g::rs(g::V0);
  lay.run("row test");
  if (row < 0) {
    g::wr32(kStepCounter, 0);
    lay.run("counter store");
    lay.run("line jump");
    lay.skip("blank run", "suffix print");  // the line
  } else {
    lay.skip("counter store", "line jump");
    if (!draw_line<false>(lay, {row, 1, 1, kStartAt})) return;
  }
  lay.run("reloads");
  fr.pop();
  g::ret();
}

// Row 28, right-aligned to column 38.
GUEST_ROUTINE(8001D5C8, 8001D8D4) { line_routine<kLineD5C8, false>({28, 17, 39, kEndBefore}); }
