// The backup RAM test screen: two write-and-read-back passes over the 32,768
// halfwords of the backup RAM, each started by the operator, with the
// address and byte under test shown as the pass runs and its verdict after.
#include "guest/device_test_screens/device_test_screens.h"

using namespace device_test_screens;

GUEST_ROUTINE(8008D83C, 8008D878) {
  gx::frame fr(24, 16);
  g::charge(1);
  if (!g::call(prog::kClearPage, 0x8008D840u)) return;
  if (!gx::call4(text_layer::kPrint, 0x8008D858u, 20, 2, kBackupTitle, kHighlight)) return;
  g::pc(0x8008D860u);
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
  const u32 again = g::rd16(g::rd32(kBackupAddr)) & 0xFF;
  g::charge(4);
  // The second print's jal: past the first's pair, the 4 words and its own
  // five arguments.
  return gx::call5(text_layer::kPrintHex, site + 4 * (2 + 4 + 5), 37, u32(row), again, 2, kLabel);
}

// A difference: the failure text and the pass's state + 10. False on unwind.
bool failed(s32 row, u32 site) {
  if (!gx::call4(text_layer::kPrint, site, 20, u32(row), kBackupFailed, kHighlight)) return false;
  g::wr32(kBackupState, g::rd32(kBackupState) + 10);
  g::charge(4);
  return true;
}

// The words of the per-pass routine's steps: a halfword's pass of the first
// pass (the write 3, a wait's pass 3, the read 3, the two prints 18, the
// comparison 4, the step and the branch back 6) and its difference's
// answer; the write pass of the second (8) and its read pass.
constexpr int kFailed = 6 + 4, kShow = 7 + 4 + 7;
constexpr int kFirstPass = 3 + 3 + 3 + kShow + 4 + kFailed + 6, kWritePass = 8, kReadPass = 3 + kShow + 4 + kFailed + 6;

// Each halfword written, then read back after a short wait.
bool first_pass() {
  if (!gx::call4(text_layer::kPrint, 0x8008D8F0u, 20, 4, kBackupRunning, kLabel)) return false;
  g::wr32(kBackupAddr, kStartAddress);
  g::charge(3);
  for (u32 k = 0; k < kBackupHalves; ++k) {
    g::wr16(g::rd32(kBackupAddr), u16(k));
    g::charge(3);
    gx::delay_loop(99, 3);
    const u32 h = g::rd16(g::rd32(kBackupAddr));
    g::charge(3);
    if (!show(4, 0x8008D93Cu)) return false;
    g::charge(4);
    if ((k & 0xFF) != (h & 0xFF)) {
      gx::skips(6 + 2);  // the rest of the pass, the state's store
      return failed(4, 0x8008D990u);
    }
    gx::skips(kFailed);  // the difference's answer
    g::wr32(kBackupAddr, g::rd32(kBackupAddr) + 2);
    gx::pass_end(k + 1 < kBackupHalves, 6, kFirstPass);
  }
  g::wr32(kBackupState, 2);
  g::charge(2);
  return true;
}

// The whole RAM written first, then read back.
bool second_pass() {
  if (!gx::call4(text_layer::kPrint, 0x8008DA24u, 20, 5, kBackupRunning, kLabel)) return false;
  g::wr32(kBackupAddr, kStartAddress);
  g::charge(3);
  for (u32 k = 0; k < kBackupHalves; ++k) {
    const u32 a = g::rd32(kBackupAddr);
    g::wr32(kBackupAddr, a + 2);
    g::wr16(a, u16(k));
    gx::counted_pass(k, kBackupHalves, kWritePass);
  }
  g::wr32(kBackupAddr, kStartAddress);
  g::charge(3);
  for (u32 k = 0; k < kBackupHalves; ++k) {
    const u32 h = g::rd16(g::rd32(kBackupAddr));
    g::charge(3);
    if (!show(5, 0x8008DA84u)) return false;
    g::charge(4);
    if ((k & 0xFF) != (h & 0xFF)) {
      gx::skips(6 + 2);  // the rest of the pass, the state's store
      return failed(5, 0x8008DAD8u);
    }
    gx::skips(kFailed);  // the difference's answer
    g::wr32(kBackupAddr, g::rd32(kBackupAddr) + 2);
    gx::pass_end(k + 1 < kBackupHalves, 6, kReadPass);
  }
  g::wr32(kBackupState, 4);
  g::charge(2);
  return true;
}

bool advance_pressed() { return bit(kP1New, 0x0008); }

}  // namespace

// 191 words: the split between the steps is an estimate (only the range is
// given): the frame and the state's first test (5), the tests of states 1
// to 4 (2 each), state 0 (12: the prompt 6, the input 3, the store 2, the
// branch to the end 1), the first pass (59: its line 6, the set-up 3, a
// halfword's pass, the state's store 2, the branch 1), state 2 (18), the
// second pass (64: its line 6, the two set-ups 3 each, the two passes, the
// state's store 2, the branch 1), state 4 (11), the other states (6), the
// leave input (5: its test 3, the store 2), the release (1) and the
// return's pair. The steps are laid out in that order and the calls stand at
// the sites that layout gives them, with no step addresses between.
GUEST_ROUTINE(8008D87C, 8008DB74) {
  constexpr int kCases[6] = {6 + 3 + 2 + 1,     6 + 3 + kFirstPass + 2 + 1,
                             6 + 6 + 3 + 2 + 1, 6 + 3 + kWritePass + 3 + kReadPass + 2 + 1,
                             6 + 3 + 2,         3 + 3};
  gx::frame fr(32, 24);
  g::charge(2);
  const s32 state = g::rds32(kBackupState);
  g::charge(3);
  // The chain of tests up to the state's case, and the words of the other
  // cases and of the tests after it left out.
  const int n = state >= 0 && state <= 4 ? int(state) : 5;
  g::charge(2 * (n < 4 ? n : 4));
  int others = 2 * (4 - (n < 4 ? n : 4));
  for (int c = 0; c < 6; ++c)
    if (c != n) others += kCases[c];
  gx::skips(others);
  // A press of the advance input stores the next state; its store is left
  // out otherwise.
  auto advance = [](u32 word, u32 value) {
    if (advance_pressed()) {
      g::wr32(word, value);
      g::charge(2);
    } else {
      gx::skips(2);
    }
  };
  switch (state) {
    case 0:
      if (!gx::call4(text_layer::kPrint, 0x8008D8C0u, 10, 4, kBackupPrompt1, kLabel)) return;
      advance(kBackupState, 1);
      g::charge(1);
      break;
    case 1:
      if (!first_pass()) return;
      g::charge(1);
      break;
    case 2:
      if (!gx::call4(text_layer::kPrint, 0x8008D9DCu, 20, 4, kBackupPassed, kLabel)) return;
      if (!gx::call4(text_layer::kPrint, 0x8008D9F4u, 10, 5, kBackupPrompt2, kLabel)) return;
      advance(kBackupState, 3);
      g::charge(1);
      break;
    case 3:
      if (!second_pass()) return;
      g::charge(1);
      break;
    case 4:
      if (!gx::call4(text_layer::kPrint, 0x8008DB24u, 20, 5, kBackupPassed, kLabel)) return;
      advance(kTopMode, u32(kModeBackupAgain));
      break;
    default:
      if (advance_pressed()) {
        g::wr32(kBackupState, g::rd32(kBackupState) - 10);
        g::charge(3);
      } else {
        gx::skips(3);  // the lowered state
      }
      break;
  }
  if (bit(kP1New, kLeaveBit)) {
    g::wr32(kTopMode, u32(kModeMenu));
    g::charge(2);
  } else {
    gx::skips(2);  // the mode's store
  }
  g::charge(1);
  fr.pop();
  g::ret();
}
