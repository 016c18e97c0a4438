// The memory editor service screen: guest memory shown as halfwords from an
// address in the KSEG1 view (the backup RAM when it opens), one halfword
// changed digit by digit with player 1's controls and written on request.
#include "guest/memory_editor/memory_editor.h"

using namespace memory_editor;

namespace {

// Hexadecimal digits through the text library (a fifth argument: attribute).
[[nodiscard]] bool print_hex(u32 site, s32 col, s32 row, u32 value, s32 digits, u32 attr) {
  return gx::call5(kPrintHex, site, u32(col), u32(row), value, u32(digits), attr);
}

// The dump: 20 rows from `from`, each its address and four halfwords read
// with plain loads (a device at the address sees the reads). `site` is the
// address-print call of the routine's copy of the loop, the halfword print
// follows 0x2C later, past the load and the print's moves (the sites are
// estimates: the description gives none). Its words (kDumpWords): the set-up 3, a row's pass of
// 25 (the address's print 7, a halfword's pass of 14: the load 4, the print
// 7, the step and the branch back 3; the row's step and branch back 4).
constexpr int kHalfwordPass = 14, kRowPass = 7 + kHalfwordPass + 4, kDumpWords = 3 + kRowPass;
[[nodiscard]] bool dump(u32 from, u32 site) {
  g::charge(3);
  for (s32 i = 0; i < kDumpRows; ++i) {
    const u32 row_addr = from + 8u * u32(i);
    const s32 row = kDumpRow + i;
    if (!print_hex(site, kAddressCol, row, row_addr, 8, kDumpAttr)) return false;
    for (s32 k = 0; k < 4; ++k) {
      const u32 v = gx::io_rd16(row_addr + 2u * u32(k));
      g::charge(4);
      if (!print_hex(site + 0x2C, kFirstWordCol + kWordColStep * k, row, v, 4, kDumpAttr)) return false;
      gx::pass_end(k + 1 < 4, 3, kHalfwordPass);
    }
    gx::pass_end(i + 1 < kDumpRows, 4, kRowPass);
  }
  return true;
}

// The attribute of a digit of the cursor line: the test with the plain
// attribute in its delay slot 2, the cursor's attribute 1.
u32 digit_attr(bool under_cursor) {
  g::charge(2);
  if (under_cursor) {
    g::charge(1);
    return kCursorAttr;
  }
  gx::skips(1);  // the cursor's attribute
  return kDumpAttr;
}

// An edit's step added or taken off: the up bit's test 2, the add 1 and the
// jump past the subtract 2, the subtract 1.
u32 stepped(bool up, u32 v, u32 step) {
  g::charge(2);
  if (up) {
    g::charge(1 + 2);
    gx::skips(1);  // the subtract
    return v + step;
  }
  g::charge(1);
  gx::skips(1 + 2);  // the add and its jump
  return v - step;
}

// editor_value and editor_saved_value := the halfword at editor_address.
void load_value() {
  const u16 v = gx::io_rd16(g::rd32(kAddress));
  g::wr16(kValue, v);
  g::wr16(kSavedValue, v);
  g::charge(5);
}

}  // namespace

// Opens the screen on the backup RAM: title, help line, the dump, the value
// under edit, cursor on the last address digit, then top-level mode 44.
GUEST_ROUTINE(800900C0, 800901BC) {
  // The split of the 64 words is an estimate: the frame 2, the clear and
  // the two prints 14, the state's stores 5, the dump 28, the value's load 5,
  // the mode 3, the return 2; the 5 words that the steps so split leave over
  // (the kept registers' stores and reloads) are charged with the frame.
  gx::frame fr(40, 36);
  g::charge(2 + 5);
  if (!g::call(kClearPage, 0x800900DCu)) return;
  if (!gx::call4(kPrint, 0x800900F4u, u32(kTitleCol), u32(kTitleRow), kTitle, kTextAttr)) return;
  if (!gx::call4(kPrint, 0x8009010Cu, u32(kHelpCol), u32(kHelpRow), kHelp, kTextAttr)) return;
  g::wr32(kAddress, kStartAddress);
  g::wr16(kCursor, u16(kStartCursor));
  g::charge(5);
  if (!dump(g::rd32(kAddress), 0x80090148u)) return;
  load_value();
  g::wr32(controls::kTopMode, u32(kEditorMode));
  g::charge(3);
  fr.pop();
  g::ret();
}

// One frame of the screen: refresh or write, the cursor line, at most one
// cursor move or digit edit, the change mark, and leaving on a new press.
GUEST_ROUTINE(800901C0, 800905E8) {
  // The split of the 267 words is an estimate: the frame 2, the colour 4,
  // the held bits 47 (the refresh's test 4, its dump, load and jump 35, the
  // write's test 3 and its store 5), the cursor line 38 (the loads 6, a
  // digit's pass of 16 in each of its two loops: the column and the shift 3,
  // the attribute 3, the print 7, the step and the branch back 3), the repeat
  // bits 89 (the load and the right's test 4, the right's side 8, the left's
  // test 2 and side 8, the edit's test 2, the cursor's load and test 4, the
  // address edit 48: the table's load and the prefix 7, the step 6, the dump,
  // the load and the jump past the value edit 2; the value edit 13), the mark
  // 11, the leave 6, the return 3; the 67 words that the steps so split leave
  // over are charged with the frame.
  gx::frame fr(48, 44);
  g::charge(2 + 67);
  if (!gx::call_args(kBackdrop, 0x800902DCu, 2, 0x00FFFFFFu)) return;

  // Refresh (dump and value again) or write the value.
  g::charge(4);
  if (g::rd16(controls::kP1Now) & kHeldRefresh) {
    gx::skips(3 + 5);  // the write's test and store
    if (!dump(g::rd32(kAddress), 0x80090314u)) return;
    load_value();
    g::charge(2);  // the jump past the write
  } else {
    gx::skips(kDumpWords + 5 + 2);  // the refresh
    g::charge(3);
    if (g::rd16(controls::kP1Now) & kHeldWrite) {
      const u16 v = g::rd16(kValue);
      g::wr16(kSavedValue, v);
      g::charge(5);
      gx::io_wr16(g::rd32(kAddress), v);
    } else {
      gx::skips(5);  // the write's store
    }
  }

  // The cursor line over dump row 0: address digits, then value digits, each
  // from the lowest; the digit under the cursor stands out.
  const u32 address = g::rd32(kAddress);
  const u32 value = g::rd16(kValue);
  const s32 cursor = g::rds16(kCursor);
  g::charge(6);
  constexpr int kDigitPass = 3 + 3 + 7 + 3;
  for (s32 s = 0; s < 8; ++s) {
    g::charge(3);
    const u32 attr = digit_attr(cursor == 7 - s);
    if (!print_hex(0x800903C0u, kAddressLastCol - s, kDumpRow, address >> (4 * s), 1, attr)) return;
    gx::pass_end(s + 1 < 8, 3, kDigitPass);
  }
  for (s32 s = 0; s < 4; ++s) {
    g::charge(3);
    const u32 attr = digit_attr(cursor == kLastDigit - s);
    if (!print_hex(0x80090400u, kValueLastCol - s, kDumpRow, value >> (4 * s), 1, attr)) return;
    gx::pass_end(s + 1 < 4, 3, kDigitPass);
  }

  // At most one action of the repeat bits, in this order.
  const u32 repeat = g::rd16(controls::kP1Repeat);
  // A cursor move: the step, the limit's test and the store 5, the limit's
  // store 1, the jump to the mark 2.
  constexpr int kMove = 5 + 1 + 2, kAddressEdit = 7 + 6 + kDumpWords + 5 + 2, kValueEdit = 7 + 6;
  constexpr int kEdit = 4 + kAddressEdit + kValueEdit;
  g::charge(4);
  const bool right = (repeat & kRepeatRight) != 0;
  bool left = false, edit = false;
  if (right) {
    gx::skips(2 + kMove + 2 + kEdit);  // the left move and the edits
  } else {
    g::charge(2);
    left = (repeat & kRepeatLeft) != 0;
    if (left) {
      gx::skips(kMove + 2 + kEdit);  // the right move and the edits
    } else {
      gx::skips(2 * kMove);  // the moves
      g::charge(2);
      edit = (repeat & (kRepeatUp | kRepeatDown)) != 0;
      if (!edit) gx::skips(kEdit);  // the edits
    }
  }
  if (right) {
    s32 c = g::rds16(kCursor) + 1;
    if (c >= kCursorEnd) {
      c = 1;
      g::charge(1);
    } else {
      gx::skips(1);  // the limit's store
    }
    g::wr16(kCursor, u16(c));
    g::charge(5 + 2);
  } else if (left) {
    s32 c = g::rds16(kCursor) - 1;
    if (c <= 0) {
      c = kLastDigit;
      g::charge(1);
    } else {
      gx::skips(1);  // the limit's store
    }
    g::wr16(kCursor, u16(c));
    g::charge(5 + 2);
  } else if (edit) {
    const bool up = (repeat & kRepeatUp) != 0;
    const s32 c = g::rds16(kCursor);
    g::charge(4);
    if (c < kFirstValueDigit) {
      gx::skips(kValueEdit);  // the value edit
      const u32 step = g::rd32(kAddressSteps + 4u * u32(c));
      const u32 a = stepped(up, g::rd32(kAddress), step);
      g::wr32(kAddress, (a & 0x0FFFFFFFu) + 0xA0000000u);
      g::charge(7);
      if (!dump(g::rd32(kAddress), 0x80090494u)) return;
      load_value();
      g::charge(2);  // the jump past the value edit
    } else {
      gx::skips(kAddressEdit);  // the address edit
      const u32 step = g::rd16(kValueSteps + 2u * u32(c));
      const u32 v = stepped(up, g::rd16(kValue), step);
      g::wr16(kValue, u16(v));
      g::charge(7);
    }
  }

  // The mark: the loads and the test with the blank in its delay slot 4,
  // the asterisk 1, the call with its moves 6.
  const bool changed = g::rd16(kValue) != g::rd16(kSavedValue);
  const u32 mark = changed ? kMarkChanged : kMarkSame;
  g::charge(4);
  if (changed) {
    g::charge(1);
  } else {
    gx::skips(1);  // the asterisk
  }
  if (!gx::call4(kPutTile, 0x80090520u, u32(kMarkCol), u32(kDumpRow), mark, kDumpAttr)) return;
  g::charge(4);
  if (g::rd16(controls::kP1New) & kNewLeave) {
    g::wr32(controls::kTopMode, u32(kLeaveMode));
    g::charge(2);
  } else {
    gx::skips(2);  // the mode's store
  }
  g::charge(1);
  fr.pop();
  g::ret();
}
