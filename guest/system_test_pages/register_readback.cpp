// Test 2 of the device-test page: the 64 registers 0x40-0x7F read back ten
// times through the K4F6 register block and compared with expected values
// from guest data, one match or mismatch mark per register; and the register
// read itself.
#include "guest/system_test_pages/system_test_pages.h"

using namespace system_test_pages;

namespace {

// The set-up's frame: the 65 error words (index 0 unused) above the outgoing
// argument area.
constexpr u32 kFrameSize = 304;
constexpr u32 kErrors = 16;
constexpr int kRaSlot = 300;

}  // namespace

// Set-up of test 2: its screen, step 7, ten passes over the 64 registers,
// then the marks: registers 0x40-0x5F in row 13 and 0x60-0x7F in row 14,
// each row with its lowest register at column 37. The split of the 118
// words between the steps is an estimate, laid out by the guest pcs below:
// the frame 8, the step's store 2, a clear pass 4, the passes' set-up 2; a
// pass 2, a register's pass 18 (the call's argument 2, the compare 7, the
// mark 3, the step 4), the pass's end 3; each row's set-up 9 and a mark's
// pass 21 (16 before the call, its four arguments among them); the return 10.
GUEST_ROUTINE(801123A4, 80112578) {
  constexpr int kRegisterPass = 18, kReadbackPass = 2 + kRegisterPass + 3, kMarkPass = 21;
  gx::frame fr(kFrameSize, kRaSlot);
  const u32 errors = fr.sp() + kErrors;
  g::charge(8);
  if (!clear_text(0x801123C4u)) return;
  if (!print_records(0x801123D4u, 10, kTest2Records)) return;
  g::pc(0x801123DCu);
  g::wr32(kDeviceStep, STEP_TEST2);
  g::charge(3);
  g::pc(0x801123E8u);
  for (u32 i = 0; i <= u32(kRegisters); ++i) {
    g::wr32(errors + 4u * i, 0);
    gx::counted_pass(i, u32(kRegisters) + 1, 4);
  }
  g::charge(2);
  for (s32 pass = 0; pass < kReadbackPasses; ++pass) {
    g::pc(0x80112400u);
    u32 n = kFirstRegister;
    g::charge(2);
    for (u32 i = 1; i <= u32(kRegisters); ++i) {
      g::charge(1);
      if (!call4(kRegisterRead, 0x80112410u, n, 0, 0, 0, 1)) return;
      g::pc(0x80112418u);
      const u32 v = g::r(g::V0);
      ++n;
      g::charge(7);
      if (v != g::rd32(kReadbackExpected + 4u * i)) {
        g::pc(0x80112434u);
        g::wr32(errors + 4u * i, g::rd32(errors + 4u * i) | 1u);
        g::charge(3);
      } else {
        gx::skips(3);  // the mark
      }
      gx::pass_end(i < u32(kRegisters), 4, kRegisterPass);
    }
    gx::pass_end(pass + 1 < kReadbackPasses, 3, kReadbackPass);
  }
  // The marks, a row of 32 at a time.
  for (u32 row = 0; row < 2; ++row) {
    g::charge(9);
    for (u32 k = 1; k <= 32; ++k) {
      const u32 i = 32 * row + k;
      const bool first_row = row == 0;
      const u32 at = first_row ? 0x80112480u : 0x801124F8u;
      g::pc(at);
      const u32 e = g::rd32(errors + 4u * i);
      g::charge(12);
      if (!print_string(at + 0x40, first_row ? 38 - s32(i) : 70 - s32(i), first_row ? 13 : 14,
                        g::rd32(kReadbackAttrs + 4u * e), g::rd32(kReadbackMarks + 4u * e)))
        return;
      g::pc(at + 0x48);
      gx::pass_end(k < 32, 3, kMarkPass);
    }
  }
  g::pc(0x8011254Cu);
  g::r(g::V0, 0);
  g::charge(10);
  fr.pop();
  g::ret();
}

// Register read: a0 = register number n. After the K4F6 acknowledge and the
// K3P7 register set-up, the flag is set, n << 8 and n go into the shift
// register, and the two halves are read back; v0 = (high << 16) | low.
// The split between the steps is an estimate, laid out in this order from
// the entry on: the frame 2, the keep of n 2 words, the two calls, the
// register accesses 12 (from the flag's write to the low half's read), the
// last acknowledge, the result and the reload of s0 5, ra's reload.
GUEST_ROUTINE(80112754, 801127C8) {
  const u32 n = g::r(g::A0);
  gx::frame fr(24, 16, gx::charged);
  g::charge(2);
  if (!g::call(kK4f6Ack, 0x80112764u)) return;    // K4F6 acknowledge
  if (!g::call(kK3p7Setup, 0x8011276Cu)) return;  // K3P7 register set-up
  g::pc(0x80112774u);
  gx::io_wr16(kK4f6Flag, 0);
  gx::io_wr16(kK4f6Shift, (n << 8) & 0xFFFFu);
  gx::io_wr16(kK4f6Shift, n & 0xFFFFu);
  const u32 hi = gx::io_rd16(kK4f6High);
  const u32 lo = gx::io_rd16(kK4f6Low);
  g::charge(12);
  if (!g::call(kK4f6Ack, 0x801127A4u)) return;
  g::pc(0x801127ACu);
  g::r(g::V0, (hi << 16) | lo);
  g::charge(5);
  fr.pop();
  g::ret();
}
