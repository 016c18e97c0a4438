// The backup RAM test screen: two write-and-read-back passes over the 32,768
// halfwords of the backup RAM, each started by the operator, with the
// address and byte under test shown as the pass runs and its verdict after.
#include "guest/device_test_screens/device_test_screens.h"

using namespace device_test_screens;

GUEST_ROUTINE(8008D83C, 8008D878) {
  gx::frame fr(24, 16);
  g::charge(1);
  if (!g::call(prog::kClearPage, 0x8008D844u)) return;
  if (!gx::call4(text_layer::kPrint, 0x8008D85Cu, 20, 2, kBackupTitle, kHighlight)) return;
  g::pc(0x8008D864u);
  g::wr32(kBackupState, 0);
  g::wr32(kTopMode, u32(kModeAimStatus));
  g::charge(5);
  fr.pop();
  g::ret();
}

namespace {

// The address under test and the low byte of a second read there, on `row`.
bool show(s32 row, u32 site) {
  if (!gx::call5(text_layer::kPrintHex, site, 28, u32(row), g::rd32(kBackupAddr), 8, kLabel)) return false;
  g::pc(site + 8);
  const u32 again = g::rd16(g::rd32(kBackupAddr)) & 0xFF;
  g::charge(4);
  return gx::call5(text_layer::kPrintHex, site + 24, 37, u32(row), again, 2, kLabel);
}

// A difference: the failure text and the pass's state + 10. False on unwind.
bool failed(s32 row, u32 site) {
  if (!gx::call4(text_layer::kPrint, site, 20, u32(row), kBackupFailed, kHighlight)) return false;
  g::pc(site + 8);
  g::wr32(kBackupState, g::rd32(kBackupState) + 10);
  g::charge(4);
  return true;
}

// Each halfword written, then read back after a short wait.
bool first_pass() {
  if (!gx::call4(text_layer::kPrint, 0x8008D8F4u, 20, 4, kBackupRunning, kLabel)) return false;
  g::pc(0x8008D8FCu);
  g::wr32(kBackupAddr, kStartAddress);
  g::charge(3);
  for (u32 k = 0; k < kBackupHalves; ++k) {
    g::pc(0x8008D908u);
    g::wr16(g::rd32(kBackupAddr), u16(k));
    g::charge(3);
    gx::delay_loop(99, 3);
    const u32 h = g::rd16(g::rd32(kBackupAddr));
    g::charge(3);
    if (!show(4, 0x8008D934u)) return false;
    g::charge(4);
    if ((k & 0xFF) != (h & 0xFF)) return failed(4, 0x8008D978u);
    g::wr32(kBackupAddr, g::rd32(kBackupAddr) + 2);
    g::loop(6);
  }
  g::wr32(kBackupState, 2);
  g::charge(2);
  return true;
}

// The whole RAM written first, then read back.
bool second_pass() {
  if (!gx::call4(text_layer::kPrint, 0x8008DA10u, 20, 5, kBackupRunning, kLabel)) return false;
  g::pc(0x8008DA18u);
  g::wr32(kBackupAddr, kStartAddress);
  g::charge(3);
  for (u32 k = 0; k < kBackupHalves; ++k) {
    const u32 a = g::rd32(kBackupAddr);
    g::wr32(kBackupAddr, a + 2);
    g::wr16(a, u16(k));
    g::loop(8);
  }
  g::wr32(kBackupAddr, kStartAddress);
  g::charge(3);
  for (u32 k = 0; k < kBackupHalves; ++k) {
    g::pc(0x8008DA60u);
    const u32 h = g::rd16(g::rd32(kBackupAddr));
    g::charge(3);
    if (!show(5, 0x8008DA70u)) return false;
    g::charge(4);
    if ((k & 0xFF) != (h & 0xFF)) return failed(5, 0x8008DAB4u);
    g::wr32(kBackupAddr, g::rd32(kBackupAddr) + 2);
    g::loop(6);
  }
  g::wr32(kBackupState, 4);
  g::charge(2);
  return true;
}

bool advance_pressed() { return bit(kP1New, 0x0008); }

}  // namespace

GUEST_ROUTINE(8008D87C, 8008DB74) {
  gx::frame fr(32, 24);
  g::pc(0x8008D884u);
  const s32 state = g::rds32(kBackupState);
  g::charge(3);
  switch (state) {
    case 0:
      if (!gx::call4(text_layer::kPrint, 0x8008D8B0u, 10, 4, kBackupPrompt1, kLabel)) return;
      if (advance_pressed()) g::wr32(kBackupState, 1);
      break;
    case 1:
      if (!first_pass()) return;
      break;
    case 2:
      if (!gx::call4(text_layer::kPrint, 0x8008D9B4u, 20, 4, kBackupPassed, kLabel)) return;
      if (!gx::call4(text_layer::kPrint, 0x8008D9CCu, 10, 5, kBackupPrompt2, kLabel)) return;
      if (advance_pressed()) g::wr32(kBackupState, 3);
      break;
    case 3:
      if (!second_pass()) return;
      break;
    case 4:
      if (!gx::call4(text_layer::kPrint, 0x8008DAF0u, 20, 5, kBackupPassed, kLabel)) return;
      if (advance_pressed()) g::wr32(kTopMode, u32(kModeBackupAgain));
      break;
    default:
      if (advance_pressed()) g::wr32(kBackupState, g::rd32(kBackupState) - 10);
      break;
  }
  g::pc(0x8008DB48u);
  if (bit(kP1New, kLeaveBit)) {
    g::wr32(kTopMode, u32(kModeMenu));
    g::charge(2);
  }
  g::charge(2);
  fr.pop();
  g::ret();
}
