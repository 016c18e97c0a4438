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
// The split of the 267 words is an estimate (only the range is given): the
// frame 2, the colour 4, the held bits 47 (the refresh's test 4, its dump,
// load and jump 35, the write's test 3 and its store 5), the cursor line 38
// (the loads 6, a digit's pass of 16 in each of its two loops: the column
// and the shift 3, the attribute 3, the print 7, the step and the branch
// back 3), the repeat bits 89 (the load and the right's test 4, the right's
// side 8, the left's test 2 and side 8, the edit's test 2, the cursor's load
// and test 4, the address edit 48: the table's load and the prefix 7, the
// step 6, the dump, the load and the jump past the value edit 2; the value
// edit 13), the mark 11, the leave 6, the return 3. The 67 words these leave
// of the range are shared out over the steps by their words (the frame, the
// loops' passes and the calls' pairs take none), each charged at its step's
// start, so that a path charges only the shares of the steps it runs. The
// call sites stand where that layout puts them.
constexpr int kMove = 5 + 1 + 2;  // the step, the limit's test and the store 5, the limit's store 1, the jump 2
constexpr int kDigitPass = 3 + 3 + 7 + 3;
constexpr gx::step kEditorSteps[] = {
    {.name = "frame", .fixed = 2},
    {.name = "colour", .words = 2},  // the backdrop's two argument moves
    {.name = "colour_call", .fixed = 2},
    {.name = "refresh_test", .words = 4},
    {.name = "refresh", .words = kDumpWords + 5 + 2},  // the dump, the value's load, the jump past the write
    {.name = "write_test", .words = 3},
    {.name = "write", .words = 5},
    {.name = "cursor_loads", .words = 6},
    {.name = "address_digits", .fixed = kDigitPass},
    {.name = "value_digits", .fixed = kDigitPass},
    {.name = "right_test", .words = 4},
    {.name = "right", .words = kMove},
    {.name = "left_test", .words = 2},
    {.name = "left", .words = kMove},
    {.name = "edit_test", .words = 2},
    {.name = "edit", .words = 4},  // the cursor's load and test
    {.name = "address_edit", .words = 7 + 6 + kDumpWords + 5 + 2},
    {.name = "value_edit", .words = 7 + 6},
    {.name = "mark", .words = 4},
    {.name = "asterisk", .words = 1},
    {.name = "mark_moves", .words = 4},
    {.name = "mark_call", .fixed = 2},
    {.name = "leave_test", .words = 4},
    {.name = "leave", .words = 2},  // the mode's store
    {.name = "close", .words = 1},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kEditor = gx::lay_out({.first = 0x800901C0u, .last = 0x800905E8u}, kEditorSteps);
using laid_editor = gx::laid<kEditor>;

GUEST_ROUTINE(800901C0, 800905E8) {
  constexpr laid_editor lay;
  gx::frame fr(48, 44);
  lay.run("frame");
  lay.lead("colour");
  if (!gx::call_args(kBackdrop, lay.at("colour_call"), 2, 0x00FFFFFFu)) return;

  // Refresh (dump and value again) or write the value.
  lay.run("refresh_test");
  if (g::rd16(controls::kP1Now) & kHeldRefresh) {
    lay.skip("write_test", "write");
    lay.lead("refresh");  // its share; the dump and the load charge their own words
    if (!dump(g::rd32(kAddress), lay.site("refresh", 3 + 5))) return;
    load_value();
    g::charge(2);  // the jump past the write
  } else {
    lay.skip("refresh");
    lay.run("write_test");
    if (g::rd16(controls::kP1Now) & kHeldWrite) {
      const u16 v = g::rd16(kValue);
      g::wr16(kSavedValue, v);
      lay.run("write");
      gx::io_wr16(g::rd32(kAddress), v);
    } else {
      lay.skip("write");
    }
  }

  // The cursor line over dump row 0: address digits, then value digits, each
  // from the lowest; the digit under the cursor stands out.
  const u32 address = g::rd32(kAddress);
  const u32 value = g::rd16(kValue);
  const s32 cursor = g::rds16(kCursor);
  lay.run("cursor_loads");
  for (s32 s = 0; s < 8; ++s) {
    g::charge(3);
    const u32 attr = digit_attr(cursor == 7 - s);
    if (!print_hex(lay.site("address_digits", 3 + 3 + 5), kAddressLastCol - s, kDumpRow, address >> (4 * s), 1, attr))
      return;
    gx::pass_end(s + 1 < 8, 3, kDigitPass);
  }
  for (s32 s = 0; s < 4; ++s) {
    g::charge(3);
    const u32 attr = digit_attr(cursor == kLastDigit - s);
    if (!print_hex(lay.site("value_digits", 3 + 3 + 5), kValueLastCol - s, kDumpRow, value >> (4 * s), 1, attr)) return;
    gx::pass_end(s + 1 < 4, 3, kDigitPass);
  }

  // At most one action of the repeat bits, in this order.
  const u32 repeat = g::rd16(controls::kP1Repeat);
  lay.run("right_test");
  const bool right = (repeat & kRepeatRight) != 0;
  bool left = false, edit = false;
  if (right) {
    lay.skip("left_test", "value_edit");  // the left move and the edits
  } else {
    lay.skip("right");
    lay.run("left_test");
    left = (repeat & kRepeatLeft) != 0;
    if (left) {
      lay.skip("edit_test", "value_edit");  // the edits
    } else {
      lay.skip("left");
      lay.run("edit_test");
      edit = (repeat & (kRepeatUp | kRepeatDown)) != 0;
      if (!edit) lay.skip("edit", "value_edit");  // the edits
    }
  }
  // A cursor move: its share with the step, the limit's test and the store,
  // the limit's store where it wraps, the jump to the mark.
  const auto move = [&](s32 c, bool wraps) {
    lay.lead(right ? laid_editor::id("right") : laid_editor::id("left"));
    if (wraps) {
      g::charge(1);
    } else {
      gx::skips(1);  // the limit's store
    }
    g::wr16(kCursor, u16(c));
    g::charge(5 + 2);
  };
  if (right) {
    s32 c = g::rds16(kCursor) + 1;
    const bool wraps = c >= kCursorEnd;
    if (wraps) c = 1;
    move(c, wraps);
  } else if (left) {
    s32 c = g::rds16(kCursor) - 1;
    const bool wraps = c <= 0;
    if (wraps) c = kLastDigit;
    move(c, wraps);
  } else if (edit) {
    const bool up = (repeat & kRepeatUp) != 0;
    const s32 c = g::rds16(kCursor);
    lay.run("edit");
    if (c < kFirstValueDigit) {
      lay.skip("value_edit");
      lay.lead("address_edit");  // its share; its steps charge their own words
      const u32 step = g::rd32(kAddressSteps + 4u * u32(c));
      const u32 a = stepped(up, g::rd32(kAddress), step);
      g::wr32(kAddress, (a & 0x0FFFFFFFu) + 0xA0000000u);
      g::charge(7);
      if (!dump(g::rd32(kAddress), lay.site("address_edit", 7 + 6 + 3 + 5))) return;
      load_value();
      g::charge(2);  // the jump past the value edit
    } else {
      lay.skip("address_edit");
      lay.lead("value_edit");  // its share; its steps charge their own words
      const u32 step = g::rd16(kValueSteps + 2u * u32(c));
      const u32 v = stepped(up, g::rd16(kValue), step);
      g::wr16(kValue, u16(v));
      g::charge(7);
    }
  }

  // The mark: the loads and the test with the blank in its delay slot, the
  // asterisk, the call with its moves.
  const bool changed = g::rd16(kValue) != g::rd16(kSavedValue);
  const u32 mark = changed ? kMarkChanged : kMarkSame;
  lay.run("mark");
  lay.run_if(changed, "asterisk");
  lay.lead("mark_moves");
  if (!gx::call4(kPutTile, lay.at("mark_call"), u32(kMarkCol), u32(kDumpRow), mark, kDumpAttr)) return;
  lay.run("leave_test");
  if (g::rd16(controls::kP1New) & kNewLeave) {
    g::wr32(controls::kTopMode, u32(kLeaveMode));
    lay.run("leave");
  } else {
    lay.skip("leave");
  }
  lay.run("close");
  fr.pop();
  g::ret();
}
