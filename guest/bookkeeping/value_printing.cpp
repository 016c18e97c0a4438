// One bookkeeping value on the text layer: a count, or a frame count as
// hours and minutes or as hours, minutes and seconds (60 frames a second);
// non-zero values stand out, zero values (parts dropped) are shown dimmed.
#include "guest/bookkeeping/bookkeeping.h"

namespace bookkeeping {

namespace {

u32 attr_of(s32 v) { return v != 0 ? ATTR_NONZERO : ATTR_ZERO; }

// A signed division by 60 or 3,600: the description gives it as a
// division and names no multiply-high form, so a divide.
constexpr int kDivideWords = 8;
s32 div(s32 a, s32 b) {
  gx::host_divides(1);
  g::charge(kDivideWords + 35);
  return a / b;
}

}  // namespace

// The last of a label's four argument moves sits in its jal's delay slot.
bool print_label(u32 site, s32 col, s32 row, u32 text) {
  return gx::call_args(kPrint, site, 3, u32(col), u32(row), text, ATTR_LABEL);
}

// The attribute's choice and its store at sp+16, then the four argument
// moves, the last in the jal's delay slot.
bool print_count(u32 site, s32 col, s32 row, s32 value, s32 width) {
  g::wr32(g::r(g::SP) + 16, attr_of(value));
  g::charge(4);
  return gx::call_args(kPrintDec, site, 3, u32(col), u32(row), u32(value), u32(width));
}

bool print_hours_minutes(u32 site, s32 col, s32 row, s32 frames, s32 width) {
  const s32 m = div(frames, kFramesPerMinute);
  const u32 attr = attr_of(m);
  g::charge(4);
  if (!gx::call4(kPrint, site, u32(col + width), u32(row), kHoursMinutesSep, attr)) return false;
  const s32 h = div(m, 60);
  const u32 hours_site = site + 8 + 4 * (kDivideWords + 5);
  if (!gx::call5(kPrintDec, hours_site, u32(col), u32(row), u32(h), u32(width), attr)) return false;
  g::charge(3);
  return gx::call5(kPrintDigits, hours_site + 8 + 4 * (3 + 5), u32(col + width + 1), u32(row), u32(m - 60 * h), 2,
                   attr);
}

bool print_hours_seconds(u32 site, s32 col, s32 row, s32 frames, s32 width) {
  const s32 s = div(frames, kFramesPerSecond);
  const u32 attr = attr_of(s);
  g::charge(4);
  if (!gx::call4(kPrint, site, u32(col + width), u32(row), kHoursSecondsSep, attr)) return false;
  const s32 h = div(s, kFramesPerMinute);
  const u32 hours_site = site + 8 + 4 * (kDivideWords + 5);
  if (!gx::call5(kPrintDec, hours_site, u32(col), u32(row), u32(h), u32(width), attr)) return false;
  const s32 m = div(s, 60);
  g::charge(3);
  const u32 minutes_site = hours_site + 8 + 4 * (kDivideWords + 3 + 5);
  if (!gx::call5(kPrintDigits, minutes_site, u32(col + width + 1), u32(row), u32(m - 60 * h), 2, attr)) return false;
  g::charge(3);
  return gx::call5(kPrintDigits, minutes_site + 8 + 4 * (3 + 5), u32(col + width + 4), u32(row), u32(s - 60 * m), 2,
                   attr);
}

}  // namespace bookkeeping

using namespace bookkeeping;

// A signed count.
GUEST_ROUTINE(80010C50, 80010C7C) {
  gx::frame fr(32, 24);
  // a0-a3 pass on unchanged: the frame, the attribute and its store at
  // sp+16 come before the call, the ra reload after it.
  g::wr32(g::r(g::SP) + 16, attr_of(g::rs(g::A2)));
  g::charge(7);
  if (!g::call(kPrintDec, 0x80010C6Cu)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}

// Frames as hours and minutes.
GUEST_ROUTINE(80010C80, 80010D7C) {
  gx::frame fr(40, 32);
  g::charge(14);  // the frame, its keeps and the arguments' moves (the split between the steps is an estimate)
  if (!print_hours_minutes(0x80010C80u + 4 * (14 + kFirstPrintWords), g::rs(g::A0), g::rs(g::A1), g::rs(g::A2),
                           g::rs(g::A3)))
    return;
  g::charge(5);
  fr.pop();
  g::ret();
}

// Frames as hours, minutes and seconds.
GUEST_ROUTINE(80010D80, 80010EC4) {
  gx::frame fr(40, 32);
  g::charge(13);  // the frame, its keeps and the arguments' moves (the split between the steps is an estimate)
  if (!print_hours_seconds(0x80010D80u + 4 * (13 + kFirstPrintWords), g::rs(g::A0), g::rs(g::A1), g::rs(g::A2),
                           g::rs(g::A3)))
    return;
  g::charge(6);
  fr.pop();
  g::ret();
}
