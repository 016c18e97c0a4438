// The sound test's in-place edit lines: the two sound levels (0..64, sent to
// the sound CPU at every change, saved when left) and the three digits of the
// code to play (0..338, clamped then wrapped); all run the sound check.
#include "guest/test_pages/test_pages.h"
#include "guest/program_addresses.h"

using namespace test_pages;

namespace {

using prog::kSoundSettings;  // the four sound levels, sent together
using prog::kSendLevels;
using prog::kSoundTestCode;
constexpr s32 kLevelMax = 64;
constexpr s32 kCodeMax = 338;

// The attribute of a value in its blink phase: plain text every other 8 passes.
bool blink_phase() {
  g::charge(3);
  return (g::rd16(kIdle) & 8) != 0;
}

// One sound-level edit line: label at (13, row), value at (30, row). The
// split between the steps is an estimate: the value's moves 2 words, the
// switch read with the previous switch's test 3, the next switch's test 2,
// each arm's compare 2 and store 2, the change's test 2 and the send 3; the
// call sites are placed by these words.
void level_page(u32 base, u32 label, s32 row, u32 byte) {
  gx::frame fr(32, 24, gx::charged);
  if (!print(base + 0x18u, 13, row, label, ATTR_SELECTED)) return;
  u32 attr = ATTR_NORMAL;
  if (!blink_phase())
    attr = value_attr(setting(byte), default_of(byte));
  else
    gx::skips(5);  // the default's compare
  const s32 v = s32(g::rd8(setting(byte)));
  g::charge(2);
  if (!screens::print_dec(base + 0x5Cu, 30, row, v + 100, 2, attr)) return;
  const u32 repeat = g::rd16(kSwitchRepeat);
  g::charge(3);
  bool changed = false;
  if (repeat & SW_PREVIOUS) {
    g::charge(2);
    if (v < kLevelMax) {
      g::wr8(setting(byte), u8(v + 1));
      changed = true;
      g::charge(2);
    } else {
      gx::skips(2);  // the store
    }
    gx::skips(2 + 4);  // the next switch's test and arm
  } else {
    gx::skips(4);  // the previous switch's arm
    g::charge(2);
    if (repeat & SW_NEXT) {
      g::charge(2);
      if (v > 0) {
        g::wr8(setting(byte), u8(v - 1));
        changed = true;
        g::charge(2);
      } else {
        gx::skips(2);  // the store
      }
    } else {
      gx::skips(4);  // the next switch's arm
    }
  }
  g::charge(2);
  if (changed) {
    if (!screens::call1(kSendLevels, base + 0xA4u, kSoundSettings)) return;
  } else {
    gx::skips(3);  // the send's call
  }
  if (!screens::call0(kSoundCheck, base + 0xACu)) return;
  if (confirmed()) {
    if (!save_settings(base + 0xC8u)) return;
    pop();
  } else {
    gx::skips(4 + 12);  // the save's call and the POP
  }
  g::charge(2);
  fr.pop();
  g::ret();
}

}  // namespace

// Fourth sound level, row 7.
GUEST_ROUTINE(8000E660, 8000E770) { level_page(0x8000E660u, 0x802C28A4u, 7, 0x0B); }

// Third sound level, row 9.
GUEST_ROUTINE(8000E774, 8000E884) { level_page(0x8000E774u, 0x802C2898u, 9, 0x0A); }

// The code to play, one digit at a time: units, tens, hundreds.
// Its words, an estimate (only the range is given): the label's call 6, the
// code and its attribute 4, the digits' call 7, the blink 3, the cursor's
// digit: the units 6, the tens 8, the hundreds 8 (each with its divide), the
// digit's call 7, the down test 3 and its step 5, the up test 3 and its step
// 5, the sound check's call 2, the confirm test 3, the cursor's step 5, the
// POP 12, the exit 3 and the return 2; the 71 words the named steps leave
// short of the 163 are charged with the code's read, but the frame's 2 at
// the entry. The call sites are placed by these words.
GUEST_ROUTINE(8000E888, 8000EB10) {
  constexpr int kUnits = 6, kTens = 8, kHundreds = 8, kStep = 5, kCursorStep = 5, kPop = 12;
  gx::frame fr(32, 24, gx::charged);
  if (!print(0x8000E8A0u, 13, 12, 0x802C288Cu, ATTR_SELECTED)) return;
  const s32 code = g::rds32(kSoundTestCode);
  const u32 base_attr = code == 0 ? ATTR_DEFAULT : ATTR_SELECTED;
  g::charge(4 + 71 - 2);
  if (!screens::call5(screens::kPrintDigits, 0x8000E9E0u, 22, 12, u32(code), 3, base_attr)) return;
  const u32 attr = blink_phase() ? ATTR_NORMAL : base_attr;
  const s32 digit = g::rds16(kCursor);
  s32 col, shown, step;
  if (digit == 0) {
    col = 24, shown = code, step = 1;
  } else if (digit == 1) {
    col = 23, shown = code / 10, step = 10;
  } else {
    col = 22, shown = code / 100, step = 100;
  }
  if (digit != 0) gx::host_divides(1);
  g::charge(digit == 0 ? kUnits : 4 + 36 + 3);
  gx::skips(kUnits + kTens + kHundreds - (digit == 0 ? kUnits : digit == 1 ? kTens : kHundreds));  // the other digits
  if (!screens::call5(screens::kPrintDigits, 0x8000EA60u, col, 12, u32(shown), 1, attr)) return;
  const u32 repeat = g::rd16(kSwitchRepeat);
  g::charge(3);
  if (repeat & SW_NEXT) {
    const s32 now = g::rds32(kSoundTestCode);
    const s32 next = now - step;
    g::charge(kStep);
    g::wr32(kSoundTestCode, u32(next >= 0 ? next : (now != 0 ? 0 : kCodeMax)));
  } else {
    gx::skips(kStep);
  }
  g::charge(3);
  if (repeat & SW_PREVIOUS) {
    const s32 now = g::rds32(kSoundTestCode);
    const s32 next = now + step;
    g::charge(kStep);
    g::wr32(kSoundTestCode, u32(next <= kCodeMax ? next : (now == kCodeMax ? 0 : kCodeMax)));
  } else {
    gx::skips(kStep);
  }
  if (!screens::call0(kSoundCheck, 0x8000EAA8u)) return;
  if (confirmed()) {
    const s16 c = s16(g::rd16(kCursor) + 1u);
    g::wr16(kCursor, u16(c));
    g::charge(kCursorStep);
    if (c == 3) {
      pop();
    } else {
      gx::skips(kPop);
    }
  } else {
    gx::skips(kCursorStep + kPop);  // the cursor's step and the POP
  }
  g::charge(2);
  fr.pop();
  g::ret();
}
