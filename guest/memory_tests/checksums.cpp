// 16-bit checksums over an area of the address space: the halfword sum of
// the start-up's data-ROM check and a byte sum; and a small page that lets
// the player edit the area's start and length digit by digit and shows
// both sums over it.
#include "guest/memory_tests/memory_tests.h"

using namespace memory_tests;

namespace {

enum : u32 {
  KEY_LEFT = 0x20,
  KEY_RIGHT = 0x10,
  KEY_UP = 0x80,
  KEY_DOWN = 0x40,
  KEY_SUM = 0x08 | 0x100 | 0x800,
};
constexpr s32 kLastDigit = 14;

struct sums {
  u32 sum;  // full 32-bit sum
  u32 a0;   // the address after the area
  u32 low;  // the byte-sum loop's last low byte
};

// The next passes of a sum loop that may run as one: the host bytes of the
// halfwords from `a` on and how many of the `left` passes to go read them
// straight from plain memory without reaching a tick point with the slice
// spent. Those passes read what the guest reads, and no device or interrupt
// runs between them, so charging them at once leaves the same budget at the
// next tick point. The pass whose back edge ends the slice, and every pass on
// a device, the shared RAM or across the end of a memory, runs the usual way.
struct plain_run {
  const u8* host;
  u32 passes;
};
plain_run plain_passes(u32 a, u32 left, s32 cost) {
  u32 bytes = 0;
  const u8* host = kq_plain_bytes(a, &bytes);
  const u32 halfwords = bytes / 2;
  if (halfwords == 0) return {nullptr, 0};
  // Loop passes that leave at least 1 in the budget pass their tick point
  // without a tick; the last pass has none.
  const s32 budget = kq_budget;
  const u32 quiet = budget >= 1 ? u32((budget - 1) / cost) : 0u;
  const u32 passes = left <= quiet + 1 ? left : quiet;
  return {host, passes < halfwords ? passes : halfwords};
}

// Sum of the halfwords of [a, a + 2n): 5 instructions a halfword.
sums halfword_sum(u32 a, u32 n, u32 at) {
  u32 s = 0;
  if (n == 0) gx::skips(5);  // the pass, not entered
  for (u32 k = 0; k < n;) {
    if (const plain_run run = plain_passes(a, n - k, 5); run.passes) {
      for (u32 i = 0; i < run.passes; ++i) s += be16_load(run.host + 2 * i);
      // The passes that go round again: all of them, or all but the last.
      const u32 again = k + run.passes < n ? run.passes : run.passes - 1;
      gx::passes_again(5, again);
      a += 2 * run.passes;
      k += run.passes;
      g::pc(at);
      g::charge(5 * s32(run.passes));
      if (g::loop_seen) g::loop_seen(run.passes);  // the passes charged at once
      continue;
    }
    g::pc(at);
    s += g::rd16(a);
    a += 2;
    gx::pass_end(++k < n, 5, 5);
  }
  return {s, a, 0};
}

// Sum of the bytes of the same area, each halfword read twice: 9
// instructions a halfword.
sums byte_sum(u32 a, u32 n, u32 at) {
  u32 s = 0, low = 0;
  if (n == 0) gx::skips(9);  // the pass, not entered
  for (u32 k = 0; k < n;) {
    if (const plain_run run = plain_passes(a, n - k, 9); run.passes) {
      for (u32 i = 0; i < run.passes; ++i) {
        const u32 h = be16_load(run.host + 2 * i);
        low = h & 0xFFu;
        s += (h >> 8) + low;
      }
      // The passes that go round again: all of them, or all but the last.
      const u32 again = k + run.passes < n ? run.passes : run.passes - 1;
      gx::passes_again(9, again);
      a += 2 * run.passes;
      k += run.passes;
      g::pc(at + 8);
      g::charge(9 * s32(run.passes));
      if (g::loop_seen) g::loop_seen(run.passes);  // the passes charged at once
      continue;
    }
    g::pc(at);
    const u32 high = u32(g::rd16(a)) >> 8;
    g::charge(2);  // the first read and its shift
    g::pc(at + 8);
    low = g::rd16(a) & 0xFFu;
    s += high + low;
    a += 2;
    gx::pass_end(++k < n, 7, 9);
  }
  return {s, a, low};
}

// The selected digit's field and position: area_length digits 0-7, then
// area_start digits 0-6.
struct digit {
  u32 field;
  s32 k;
  s32 column;
};
digit selected(s32 c) {
  if (c < 8) return {kAreaLength, c, 33 - c};
  return {kAreaStart, c - 8, 21 - c};
}

// The selected digit one up or down, wrapping within the digit; the lowest
// digit moves by 2. Its words (an estimate): the cursor's load and test 6,
// each field's choice 3, the shift and mask 8, the step's test 3 and each
// step 2, the value's load, edit and store 13.
constexpr int kFieldSide = 3, kStepSide = 2, kCursorTest = 6, kShift = 8, kStepTest = 3, kEdit = 13;
constexpr int kStepDigitWords = kCursorTest + 2 * kFieldSide + kShift + kStepTest + 2 * kStepSide + kEdit;
void step_digit(bool up) {
  const digit d = selected(g::rds32(kDigitCursor));
  const u32 shift = u32(4 * d.k) & 31u;
  const u32 mask = 0xFu << shift;
  const u32 step = d.k == 0 ? 2u : 1u << shift;
  const u32 v = g::rd32(d.field);
  g::wr32(d.field, (v & ~mask) | ((up ? v + step : v - step) & mask));
  g::charge(kCursorTest + kFieldSide + kShift + kStepTest + kStepSide + kEdit);
  gx::skips(kFieldSide + kStepSide);  // the other field's choice, the other step
}

// The cursor one step, `pressed` or not: the step and its test 10, the
// wrap's store 1.
void move_cursor(bool pressed, s32 by, s32 bound_hit, u32 wrap_to) {
  if (!pressed) {
    gx::skips(10 + 1);  // the step
    return;
  }
  g::wr32(kDigitCursor, u32(g::rds32(kDigitCursor) + by));
  g::charge(10);
  const s32 c = g::rds32(kDigitCursor);
  if (by > 0 ? c >= bound_hit : c < bound_hit) {
    g::wr32(kDigitCursor, wrap_to);
    g::charge(1);
  } else {
    gx::skips(1);  // the wrap's store
  }
}

}  // namespace

// Halfword sum: a0 = first halfword, a1 = length in bytes; v0 = sum & 0xFFFF.
GUEST_ROUTINE(80116AC0, 80116AE4) {
  const u32 n = g::r(g::A1) >> 1;
  g::charge(3);
  const sums s = halfword_sum(g::r(g::A0), n, 0x80116ACCu);
  g::r(g::A0, s.a0);
  g::r(g::A1, 0);
  g::r(g::V1, s.sum);
  g::r(g::V0, s.sum & 0xFFFFu);
  g::ret();
}

// Byte sum over the same arguments.
GUEST_ROUTINE(80116AE8, 80116B1C) {
  const u32 n = g::r(g::A1) >> 1;
  g::charge(3);
  const sums s = byte_sum(g::r(g::A0), n, 0x80116AF4u);
  g::r(g::A0, s.a0);
  g::r(g::A1, 0);
  g::r(g::A2, s.low);
  g::r(g::V1, s.sum);
  g::r(g::V0, s.sum & 0xFFFFu);
  g::ret();
}

// Checksum page set-up: start 0xA8040000, length 0x300, cursor on the
// start's lowest digit, sums 0; then the labels.
GUEST_ROUTINE(80116B20, 80116B78) {
  gx::frame fr(24, 16);
  g::pc(0x80116B20u);
  g::wr32(kAreaStart, 0xA8040000u);
  g::wr32(kAreaLength, 0x300u);
  g::wr32(kDigitCursor, 8);
  g::wr16(kWordSum, 0);
  g::wr16(kByteSum, 0);
  g::charge(15);
  if (!call_with(kPrintRecords, 0x80116B5Cu, 5, kChecksumLabels)) return;
  g::charge(4);
  fr.pop();
  g::ret();
}

// Checksum page step: cursor moves, digit edits and the sums as the
// newly-pressed player-1 bits ask, then the values.
// The split between the steps is an estimate: the frame 4; each key's test
// 6 (the sum key's 5); the cursor's steps 11 each, the digit's edits 40
// each; the sums' length test 4 and their 31 (6, a halfword's pass 5, 8, a
// byte's pass 9, 3); the five prints 67 (the selected digit's 27, of which
// its field's choice 3 each side), the closing 7. The steps out of the sums'
// passes hold their share of the range's words no step names; the step
// addresses and call sites lie where these words put them.
GUEST_ROUTINE(80116B7C, 80116F50) {
  constexpr int kKeyTest = 6, kSumKeyTest = 5, kLengthTest = 4, kSums = 6 + 5 + 8 + 9 + 3;
  static_assert(4 + 2 * (kKeyTest + 11) + 2 * (kKeyTest + kStepDigitWords) + kSumKeyTest + kLengthTest + kSums +
                    (6 + 2) + (8 + 2) + (21 + 2 * kFieldSide + 2) + (8 + 2) + (8 + 2) + 7 + 2 ==
                gx::words(0x80116B7Cu, 0x80116F50u));
  gx::frame fr(32, 28);
  g::charge(4);

  g::pc(0x80116B8Cu);
  g::charge(kKeyTest);
  move_cursor(g::rd32(kP1Pressed) & KEY_LEFT, 1, 15, 0);
  g::pc(0x80116BD0u);
  g::charge(kKeyTest);
  move_cursor(g::rd32(kP1Pressed) & KEY_RIGHT, -1, 0, u32(kLastDigit));
  g::pc(0x80116C14u);
  g::charge(kKeyTest);
  if (g::rd32(kP1Pressed) & KEY_UP) {
    g::pc(0x80116C2Cu);
    step_digit(true);
  } else {
    gx::skips(kStepDigitWords);  // the edit
  }
  g::pc(0x80116CCCu);
  g::charge(kKeyTest);
  if (g::rd32(kP1Pressed) & KEY_DOWN) {
    g::pc(0x80116CE4u);
    step_digit(false);
  } else {
    gx::skips(kStepDigitWords);  // the edit
  }
  g::pc(0x80116D84u);
  g::charge(kSumKeyTest);
  if (g::rd32(kP1Pressed) & KEY_SUM) {
    g::pc(0x80116D98u);
    const u32 length = g::rd32(kAreaLength);
    g::charge(kLengthTest);
    if (length != 0) {
      g::charge(6);
      const sums w = halfword_sum(g::rd32(kAreaStart), length >> 1, 0x80116DC0u);
      g::pc(0x80116DD4u);
      g::wr16(kWordSum, u16(w.sum));
      g::charge(8);
      const sums b = byte_sum(g::rd32(kAreaStart), g::rd32(kAreaLength) >> 1, 0x80116DF4u);
      g::pc(0x80116E18u);
      g::wr16(kByteSum, u16(b.sum));
      g::charge(3);
    } else {
      gx::skips(kSums);  // the sums
    }
  } else {
    gx::skips(kLengthTest + kSums);  // the length's test and the sums
  }

  g::charge(6);
  if (!call_with5(kPrintHexN, 0x80116E3Cu, 6, 7, 0, g::rd32(kAreaStart), 8)) return;
  g::charge(8);
  if (!call_with5(kPrintHexN, 0x80116E64u, 26, 7, 0, g::rd32(kAreaLength), 8)) return;
  g::pc(0x80116E6Cu);
  const digit d = selected(g::rds32(kDigitCursor));
  const u32 value = g::rd32(d.field) >> (u32(4 * d.k) & 31u);
  g::charge(21 + kFieldSide);
  gx::skips(kFieldSide);  // the other field's choice
  if (!call_with5(kPrintHexN, 0x80116ED8u, u32(d.column), 7, ATTR_FAIL, value, 1)) return;
  g::charge(8);
  if (!call_with5(kPrintHexN, 0x80116F00u, 18, 11, 0, g::rd16(kWordSum), 4)) return;
  g::charge(8);
  if (!call_with5(kPrintHexN, 0x80116F28u, 18, 12, 0, g::rd16(kByteSum), 4)) return;
  g::charge(7);
  fr.pop();
  g::ret();
}
