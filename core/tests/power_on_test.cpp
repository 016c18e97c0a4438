// Power-on with a synthetic boot routine and interrupt vector: the guest
// idles in a wait-for-vblank loop while screen timing raises vertical-blank
// interrupts, the frame step runs at every blank, and the run ends with the
// exit summary at the instruction limit.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/guest.h"
#include "core/memory.h"
#include "core/startup.h"

namespace {

constexpr u32 kFrames = 0x80001000u;  // vblank count kept by the handler

// Boot: leave BEV/ERL, enable IP2, then wait for vertical blanks forever.
// Stands in for the reset routine of the guest program, which is linked into
// every test program too, so it is installed over it at run time.
void test_boot(u32) {
  g::pc(0xBFC00000u);
  g::pc(0xBFC00004u);
  g::mtc0(C0_STATUS, 0x00000401u);
  g::r(g::SP, 0x803F0000u);
  for (;;) {
    g::pc(0xBFC00010u);
    const u32 seen = g::rd32(kFrames);
    while (g::rd32(kFrames) == seen) {
      g::pc(0xBFC00020u);
      g::loop(3);  // lw, beq, nop
    }
    g::loop(4);
  }
}

// Vector: count the blank, acknowledge it, return from the exception. It
// stands in for the program's own handler at 0x80000180.
void ram_vector(u32) {
  g::pc(0x80000180u);
  g::wr32(kFrames, g::rd32(kFrames) + 1);
  g::wr16(0xAD00000Au, 0);
  g::charge(8);
  g::eret();
}

}  // namespace

TEST(PowerOnDeathTest, RunsFramesAndEndsAtTheInstructionLimit) {
  // Three vertical-blank starts fall before 10,000,000 instructions (at
  // 2,826,921, 5,653,841 and 8,480,761); the blank raised at power-on is
  // taken as soon as the boot code enables interrupts. The limit is checked
  // at the end of each slice, so the run stops at the end of the slice that
  // crosses it.
  const char* summary =
      "\\[PC\\] frame 1 pc BFC00020\n(.|\n)*"
      "\\[PC\\] frame 3 pc BFC00020\n(.|\n)*"
      "\\[VDL\\] 10000621 instructions, 3 frames, 4 interrupts, 0 traps, 0 FP exceptions";
  EXPECT_EXIT(
      {
        setenv("VDL_PCLOG", "1", 1);
        ins_limit = 10000000;
        kq_override(0xBFC00000u, test_boot);
        kq_override(0x80000180u, ram_vector);
        const u32 entry = vdl_power_on();
        kq_jump(entry, entry);
        std::exit(99);
      },
      testing::ExitedWithCode(0), summary);
}
