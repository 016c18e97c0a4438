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
// follows 0x30 later.
[[nodiscard]] bool dump(u32 from, u32 site) {
  g::charge(3);
  for (s32 i = 0; i < kDumpRows; ++i) {
    const u32 row_addr = from + 8u * u32(i);
    const s32 row = kDumpRow + i;
    if (!print_hex(site, kAddressCol, row, row_addr, 8, kDumpAttr)) return false;
    for (s32 k = 0; k < 4; ++k) {
      g::pc(site + 0x20);
      const u32 v = gx::io_rd16(row_addr + 2u * u32(k));
      g::charge(4);
      if (!print_hex(site + 0x30, kFirstWordCol + kWordColStep * k, row, v, 4, kDumpAttr)) return false;
      g::loop(3);
    }
    g::loop(4);
  }
  return true;
}

// editor_value and editor_saved_value := the halfword at editor_address.
void load_value(u32 at) {
  g::pc(at);
  const u16 v = gx::io_rd16(g::rd32(kAddress));
  g::wr16(kValue, v);
  g::wr16(kSavedValue, v);
  g::charge(5);
}

}  // namespace

// Opens the screen on the backup RAM: title, help line, the dump, the value
// under edit, cursor on the last address digit, then top-level mode 44.
GUEST_ROUTINE(800900C0, 800901BC) {
  gx::frame fr(40, 36);
  g::charge(2);
  if (!g::call(kClearPage, 0x800900CCu)) return;
  if (!gx::call4(kPrint, 0x800900E4u, u32(kTitleCol), u32(kTitleRow), kTitle, kTextAttr)) return;
  if (!gx::call4(kPrint, 0x800900FCu, u32(kHelpCol), u32(kHelpRow), kHelp, kTextAttr)) return;
  g::pc(0x80090104u);
  g::wr32(kAddress, kStartAddress);
  g::wr16(kCursor, u16(kStartCursor));
  g::charge(5);
  if (!dump(g::rd32(kAddress), 0x80090130u)) return;
  load_value(0x80090190u);
  g::pc(0x800901A4u);
  g::wr32(controls::kTopMode, u32(kEditorMode));
  g::charge(3);
  fr.pop();
  g::ret();
}

// One frame of the screen: refresh or write, the cursor line, at most one
// cursor move or digit edit, the change mark, and leaving on a new press.
GUEST_ROUTINE(800901C0, 800905E8) {
  gx::frame fr(48, 44);
  g::charge(2);
  if (!gx::call_args(kBackdrop, 0x800901D4u, 2, 0x00FFFFFFu)) return;

  // Refresh (dump and value again) or write the value.
  g::pc(0x800901DCu);
  g::charge(4);
  if (g::rd16(controls::kP1Now) & kHeldRefresh) {
    if (!dump(g::rd32(kAddress), 0x80090210u)) return;
    load_value(0x80090268u);
  } else {
    g::charge(3);
    if (g::rd16(controls::kP1Now) & kHeldWrite) {
      g::pc(0x80090284u);
      const u16 v = g::rd16(kValue);
      g::wr16(kSavedValue, v);
      g::charge(5);
      gx::io_wr16(g::rd32(kAddress), v);
    }
  }

  // The cursor line over dump row 0: address digits, then value digits, each
  // from the lowest; the digit under the cursor stands out.
  g::pc(0x800902A0u);
  const u32 address = g::rd32(kAddress);
  const u32 value = g::rd16(kValue);
  const s32 cursor = g::rds16(kCursor);
  g::charge(6);
  for (s32 s = 0; s < 8; ++s) {
    const u32 attr = cursor == 7 - s ? kCursorAttr : kDumpAttr;
    g::charge(6);
    if (!print_hex(0x800902E0u, kAddressLastCol - s, kDumpRow, address >> (4 * s), 1, attr)) return;
    g::loop(3);
  }
  for (s32 s = 0; s < 4; ++s) {
    const u32 attr = cursor == kLastDigit - s ? kCursorAttr : kDumpAttr;
    g::charge(6);
    if (!print_hex(0x80090330u, kValueLastCol - s, kDumpRow, value >> (4 * s), 1, attr)) return;
    g::loop(3);
  }

  // At most one action of the repeat bits, in this order.
  g::pc(0x80090350u);
  const u32 repeat = g::rd16(controls::kP1Repeat);
  g::charge(4);
  if (repeat & kRepeatRight) {
    s32 c = g::rds16(kCursor) + 1;
    if (c >= kCursorEnd) c = 1;
    g::wr16(kCursor, u16(c));
    g::charge(6);
  } else if (repeat & kRepeatLeft) {
    s32 c = g::rds16(kCursor) - 1;
    if (c <= 0) c = kLastDigit;
    g::wr16(kCursor, u16(c));
    g::charge(8);
  } else if (repeat & (kRepeatUp | kRepeatDown)) {
    const bool up = (repeat & kRepeatUp) != 0;
    const s32 c = g::rds16(kCursor);
    g::charge(8);
    if (c < kFirstValueDigit) {
      g::pc(0x80090420u);
      const u32 step = g::rd32(kAddressSteps + 4u * u32(c));
      const u32 a = up ? g::rd32(kAddress) + step : g::rd32(kAddress) - step;
      g::wr32(kAddress, (a & 0x0FFFFFFFu) + 0xA0000000u);
      g::charge(9);
      if (!dump(g::rd32(kAddress), 0x80090490u)) return;
      load_value(0x800904F0u);
    } else {
      g::pc(0x80090520u);
      const u32 step = g::rd16(kValueSteps + 2u * u32(c));
      const u32 v = up ? g::rd16(kValue) + step : g::rd16(kValue) - step;
      g::wr16(kValue, u16(v));
      g::charge(9);
    }
  }

  // The change mark, then leaving on a new press.
  g::pc(0x80090598u);
  const u32 mark = g::rd16(kValue) != g::rd16(kSavedValue) ? kMarkChanged : kMarkSame;
  g::charge(5);
  if (!gx::call4(kPutTile, 0x800905B0u, u32(kMarkCol), u32(kDumpRow), mark, kDumpAttr)) return;
  g::pc(0x800905B8u);
  g::charge(4);
  if (g::rd16(controls::kP1New) & kNewLeave) {
    g::wr32(controls::kTopMode, u32(kLeaveMode));
    g::charge(2);
  }
  g::charge(1);
  fr.pop();
  g::ret();
}
