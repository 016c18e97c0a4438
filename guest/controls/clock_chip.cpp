// The board's real-time clock: started at power-on, read into the date-time
// text "YY/MM/DD(WWW) HH:MM:SS" and set from a text of that form, one 4-bit
// digit register per character.
#include "guest/controls/controls.h"

using namespace controls;

namespace {

// The text positions of the digit registers, in the order the read takes them.
struct digit {
  u32 pos, reg;
};
constexpr digit kDateDigits[] = {{0, 11}, {1, 10}, {3, 9}, {4, 8}, {6, 7}, {7, 6}};
constexpr digit kTimeDigits[] = {{14, 5}, {15, 4}, {17, 3}, {18, 2}, {20, 1}, {21, 0}};

void put_digit(const digit& d, u32 pc) {
  g::pc(pc);
  g::wr8(kRtcText + d.pos, u8(gx::io_rd16(rtc_reg(d.reg)) + 0x30u));
  g::charge(4);
}

void set_digit(u32 text, const digit& d, u32 pc) {
  g::pc(pc);
  gx::io_wr16(rtc_reg(d.reg), g::rd8(text + d.pos) & 0x0Fu);
  g::charge(4);
}

}  // namespace

// Start: control register 15 := 7, then 4; register 13 := 0. The split of
// its 9 words between the stores is an estimate: the register's address and
// the 7 before the first store, the 4 before the second, the third's address
// and its store, the return.
GUEST_ROUTINE(8000ADC0, 8000ADE8) {
  g::charge(2);
  g::pc(0x8000ADC8u);
  gx::io_wr16(rtc_reg(RTC_CONTROL), 7);
  g::charge(2);
  g::pc(0x8000ADD0u);
  gx::io_wr16(rtc_reg(RTC_CONTROL), 4);
  g::charge(3);
  g::pc(0x8000ADDCu);
  gx::io_wr16(rtc_reg(RTC_READ), 0);
  g::charge(2);
  g::ret();
}

// Read the clock into the date-time text; v0 = its address.
GUEST_ROUTINE(8000ADEC, 8000AF80) {
  // The routine runs straight through its 102 words; the split between the
  // steps is an estimate, and so are the steps' places laid out from it: the
  // frame and the register's address before the first store (2), the 11
  // words the steps below do not charge (the addresses and moves between
  // them) with it, each digit 4 words and each separator 2.
  g::r(g::SP, g::r(g::SP) - 16);
  g::charge(2);
  g::pc(0x8000ADF4u);
  gx::io_wr16(rtc_reg(RTC_READ), 1);
  g::charge(2 + 11);
  u32 at = 0x8000AE28u;
  for (int i = 0; i < 6; ++i) {
    put_digit(kDateDigits[i], at);
    at += (i == 1 || i == 3) ? 0x18 : 0x10;
    if (i == 1 || i == 3) {
      g::wr8(kRtcText + kDateDigits[i].pos + 1, '/');
      g::charge(2);
    }
  }
  g::wr8(kRtcText + 8, '(');
  g::charge(2);
  for (u32 k = 0; k < 3; ++k) {
    g::pc(0x8000AEA0u + 0x18 * k);
    const u32 w = gx::io_rd16(rtc_reg(RTC_WEEKDAY));
    g::wr8(kRtcText + 9 + k, g::rd8(kWeekdayNames + 4u * w + k));
    g::charge(6);
  }
  g::wr8(kRtcText + 12, ')');
  g::wr8(kRtcText + 13, ' ');
  g::charge(4);
  at = 0x8000AEF8u;
  for (int i = 0; i < 6; ++i) {
    put_digit(kTimeDigits[i], at);
    at += (i == 1 || i == 3) ? 0x18 : 0x10;
    if (i == 1 || i == 3) {
      g::wr8(kRtcText + kTimeDigits[i].pos + 1, ':');
      g::charge(2);
    }
  }
  g::pc(0x8000AF68u);
  gx::io_wr16(rtc_reg(RTC_READ), 0);
  g::r(g::V0, kRtcText);
  g::charge(5);
  g::r(g::SP, g::r(g::SP) + 16);
  g::ret();
}

// Set the clock from the text at a0; the weekday from its three letters
// (0 when no name matches). The split of the 119 words is an estimate (only
// the range is given): the text's move 1, the control register's 7 and its
// store 2, each digit 4, a name's pass its three compares, five words each
// (a mismatch leaves the rest out), and its step and branch back (4), the
// match's jump 2, the weekday's store 3, the control register's 4 and its
// store with the return 4, and the return's pair. The 38 words the steps
// leave of the range are shared out over the steps outside the names' loop
// by their words, each standing at its step's start; the places stand where
// that layout puts the steps.
constexpr gx::step kSetSteps[] = {
    {.name = "text", .words = 1},   {.name = "control", .words = 2}, {.name = "date0", .words = 4},
    {.name = "date1", .words = 4},  {.name = "date2", .words = 4},   {.name = "date3", .words = 4},
    {.name = "date4", .words = 4},  {.name = "date5", .words = 4},   {.name = "names", .fixed = 3 * 5 + 4},
    {.name = "match", .words = 2},  {.name = "weekday", .words = 3}, {.name = "time0", .words = 4},
    {.name = "time1", .words = 4},  {.name = "time2", .words = 4},   {.name = "time3", .words = 4},
    {.name = "time4", .words = 4},  {.name = "time5", .words = 4},   {.name = "end", .words = 4},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kSet = gx::lay_out({.first = 0x8000AF84u, .last = 0x8000B15Cu}, kSetSteps);
using laid_set = gx::laid<kSet>;
constexpr laid_set::id kDateSteps[] = {"date0", "date1", "date2", "date3", "date4", "date5"};
constexpr laid_set::id kTimeSteps[] = {"time0", "time1", "time2", "time3", "time4", "time5"};

GUEST_ROUTINE(8000AF84, 8000B15C) {
  constexpr laid_set lay;
  const u32 text = g::r(g::A0);
  lay.run("text");
  g::pc(lay.at("control"));
  gx::io_wr16(rtc_reg(RTC_CONTROL), 7);
  lay.run("control");
  for (int i = 0; i < 6; ++i) {
    lay.lead(kDateSteps[i]);  // its share; the digit charges its own words
    set_digit(text, kDateDigits[i], lay.site(kDateSteps[i]));
  }
  u32 weekday = 0;
  constexpr int kNamePass = lay.with("names");
  bool found = false;
  for (u32 k = 0; k < 7; ++k) {
    const u32 name = kWeekdayNames + 4u * k;
    g::pc(lay.at("names"));
    bool same = true;
    for (u32 i = 0; i < 3 && same; ++i) {
      same = g::rd8(text + 9 + i) == g::rd8(name + i);
      g::charge(5);
      if (!same) gx::skips(5 * int(2 - i));  // the compares after the mismatch
    }
    // The match leaves in the middle of the pass, after its three
    // compares: the jump to the weekday's write with the weekday moved in
    // its delay slot, in place of the pass's step and branch back.
    if (same) {
      lay.run("match");
      gx::skips(4);  // the pass's step and branch back
      gx::pass_end(false, 0, kNamePass);
      weekday = k;
      found = true;
      break;
    }
    gx::pass_end(k < 6, 4, kNamePass);
  }
  if (!found) lay.skip("match");
  g::pc(lay.at("weekday"));
  gx::io_wr16(rtc_reg(RTC_WEEKDAY), weekday);
  lay.run("weekday");
  for (int i = 0; i < 6; ++i) {
    lay.lead(kTimeSteps[i]);
    set_digit(text, kTimeDigits[i], lay.site(kTimeSteps[i]));
  }
  g::pc(lay.at("end"));
  gx::io_wr16(rtc_reg(RTC_CONTROL), 4);
  lay.run("end");
  g::ret();
}
