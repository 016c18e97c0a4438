// The clock-setting screen: the clock's date-time text edited field by field
// with the player-1 keys, the weekday recomputed from the date, and the
// clock set from the text when confirmed.
#include "guest/controls/controls.h"
#include "guest/screens/screens.h"

using namespace controls;

namespace {

constexpr u32 kRow = 6;
constexpr u32 kColumn = 10;
constexpr u32 kMonthCopy = 0x10;  // the month table's copy in the frame

struct field_rule {
  u32 pos;        // text position of the tens digit
  s32 low, high;  // values; one step past an end gives the other end
};
constexpr field_rule kFields[] = {{0, 0, 99}, {3, 1, 12}, {6, 1, 31}, {14, 0, 23}, {17, 0, 59}, {20, 0, 59}};

s32 two_digits(u32 text, u32 pos) {
  g::charge(6);
  return s32(g::rd8(text + pos) & 0x0Fu) * 10 + s32(g::rd8(text + pos + 1) & 0x0Fu);
}

bool show_char(u32 site, u32 pos) {
  return screens::call4(screens::kPutTile, site, kColumn + pos, kRow, g::rd8(kClockEditText + pos), 0xD000);
}

// The selected field: shown highlighted, stepped by the keys, written back.
// `at` is its block's first word; the two characters' calls follow their
// moves.
bool edit_field(const field_rule& f, u32 at) {
  if (!show_char(at + 0x10, f.pos)) return false;
  if (!show_char(at + 0x28, f.pos + 1)) return false;
  g::pc(at + 0x30);
  s32 value = two_digits(kClockEditText, f.pos);
  const u32 repeat = g::rd16(kP1Repeat);
  g::charge(3);
  if (repeat & 0x80) {
    if (++value > f.high) value = f.low;
    g::charge(4);
  } else {
    gx::skips(4);  // the step up
  }
  g::charge(2);
  if (repeat & 0x40) {
    if (--value < f.low) value = f.high;
    g::charge(4);
  } else {
    gx::skips(4);  // the step down
  }
  // Tens and units: quotient and remainder of one divide by 10; then the
  // jump past the other fields' blocks.
  const s32 tens = value / 10;
  g::wr8(kClockEditText + f.pos, u8(tens + 0x30));
  g::wr8(kClockEditText + f.pos + 1, u8(value - tens * 10 + 0x30));
  gx::host_divides(1);
  g::charge(12 + 9 + 35 + 2);
  return true;
}

// Weekday of the date in the text: years 88-99 and 100-187 (00-87), the
// month term from the frame's copy of the month table.
void weekday(u32 sp) {
  g::pc(0x8000B784u);
  s32 y = two_digits(kClockEditText, 0);
  g::charge(2);
  if (y < 88) {
    y += 100;
    g::charge(1);
  } else {
    gx::skips(1);  // the century's add
  }
  u32 d = u32(y + (y - 1) / 4);
  const s32 m = two_digits(kClockEditText, 3);
  g::charge(2);
  if ((y & 3) == 0) {
    g::charge(2);
    if (m >= 3) {
      d += 1;
      g::charge(1);
    } else {
      gx::skips(1);  // the leap day
    }
  } else {
    gx::skips(2 + 1);  // the month's test, the leap day
  }
  // A month past 12 (only from a bad clock reading) takes whatever word lies
  // at its place behind the copy, as the program does.
  d += g::rd32(sp + kMonthCopy + 4u * u32(m)) + u32(two_digits(kClockEditText, 6));
  g::charge(13);
  g::pc(0x8000B820u);
  g::div(d, 7);
  g::charge(36);
  const s32 w = s32(g::hi());
  const u32 name = kWeekdayNames + 4u * u32(w);
  for (u32 k = 0; k < 3; ++k) g::wr8(kClockEditText + 9 + k, g::rd8(name + k));
  g::charge(10);
}

}  // namespace

// First frame: clear page, the clock's text into the edit copy, field 0,
// on to the next mode.
GUEST_ROUTINE(8000B160, 8000B1BC) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame's sp move and ra store
  if (!screens::call0(screens::kClearPage, 0x8000B168u)) return;
  if (!screens::call0(kRtcRead, 0x8000B170u)) return;
  g::pc(0x8000B178u);
  const u32 src = g::r(g::V0);
  // The copy's 10 words up to 0x8000B1A0 are split as an estimate: 6 to set
  // it up, 4 a pass.
  g::charge(6);
  for (u32 i = 0; i < 23; ++i) {
    g::wr8(kClockEditText + i, g::rd8(src + i));
    gx::counted_pass(i, 23, 4);
  }
  g::pc(0x8000B1A0u);
  g::wr32(kClockField, 0);
  g::wr32(kTopMode, g::rd32(kTopMode) + 1u);
  g::charge(6);
  fr.pop();
  g::ret();
}

// Every following frame: the line, the selected field edited, the weekday,
// the field moves, leaving to mode 3 (setting the clock on confirm).
// The split of its 458 words between the steps is an estimate: the frame 2,
// the month table's copy 26, the line 6; the field's test 4 and its jump 4;
// each field's own block 54 (its two characters 12, the value 6, the keys'
// tests 3 and 2 with their steps 4 each, the tens and units 21, 9 of them
// beyond the divide and the stores, the jump on 2); the weekday's test 3
// and the weekday 50; the field change 19 (a key's test 3 and 2, the
// previous field 6 with the jump past the next 2, the next field 6); the
// leave 15 (its tests 3 each, the plain leave's store and jump 4, the
// clock's set 3 and store 2); the return 5. The places are laid out from
// these estimates, word after word.
GUEST_ROUTINE(8000B1C0, 8000B8E4) {
  constexpr int kFieldBlock = 12 + 6 + 3 + 4 + 2 + 4 + 21 + 2;
  gx::frame fr(80, 0x48);
  const u32 sp = fr.sp();
  g::charge(2);
  g::pc(0x8000B1C8u);
  for (u32 i = 0; i < 52; i += 4) {
    g::wr32(sp + kMonthCopy + i, g::rd32(kMonthDayOffsets + i));
    g::charge(2);
  }
  if (!screens::print(0x8000B240u, s32(kColumn), s32(kRow), kClockEditText, 0xE000)) return;

  g::pc(0x8000B248u);
  const s32 field = g::rds32(kClockField);
  g::charge(4);
  if (field >= 0 && field < 6) {
    g::charge(4);
    gx::skips(5 * kFieldBlock);  // the other fields' blocks
    if (!edit_field(kFields[field], 0x8000B268u + 0xD8 * u32(field))) return;
  } else {
    gx::skips(4 + 6 * kFieldBlock);  // the jump, every field's block
  }

  g::pc(0x8000B778u);
  g::charge(3);
  if (g::rds32(kClockField) < 3)
    weekday(sp);
  else
    gx::skips(50);  // the weekday

  g::pc(0x8000B84Cu);
  const u32 repeat = g::rd16(kP1Repeat);
  g::charge(3);
  if (repeat & 0x20) {
    s32 f = g::rds32(kClockField) - 1;
    if (f < 0) f = 5;
    g::wr32(kClockField, u32(f));
    g::charge(6 + 2);
    gx::skips(2 + 6);  // the next field's test and step
  } else {
    gx::skips(6 + 2);  // the previous field and its jump
    g::charge(2);
    if (repeat & 0x10) {
      s32 f = g::rds32(kClockField) + 1;
      if (f >= 6) f = 0;
      g::wr32(kClockField, u32(f));
      g::charge(6);
    } else {
      gx::skips(6);  // the next field
    }
  }

  g::pc(0x8000B898u);
  const u32 fresh = g::rd16(kP1New);
  g::charge(3);
  if (fresh & 0x100) {
    g::wr32(kTopMode, 3);
    g::charge(2 + 2);
    gx::skips(3 + 3 + 2);  // the set's test, call and store
  } else {
    gx::skips(2 + 2);  // the plain leave's store and jump
    g::charge(3);
    if (fresh & 0xC0C) {
      if (!screens::call1(kRtcSet, 0x8000B8C4u, kClockEditText)) return;
      g::pc(0x8000B8CCu);
      g::wr32(kTopMode, 3);
      g::charge(2);
    } else {
      gx::skips(3 + 2);  // the set's call and store
    }
  }
  g::pc(0x8000B8D4u);
  g::charge(3);
  fr.pop();
  g::ret();
}
