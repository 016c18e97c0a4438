// The program entry (processor set-up, cleared area, interrupt table, the
// move of the vectors to RAM, main's argument, the path after a returning
// main), the data-cache write-back, the display re-initialisation and main's
// epilogue.
#include <gtest/gtest.h>

#include "core/descriptor.h"
#include "core/log.h"
#include "guest/startup/startup.h"
#include "guest/testing/routine_test.h"

using namespace startup;

namespace {

class ProgramEntryTest : public GuestRoutineTest {
 protected:
  // The boot ROM's reset code: the immediates of its first two instructions.
  static void boot_immediates(u16 high, u16 low) {
    u8* base = vdl_boot + (0x0FC00000u - (0x10000000u - vdl_game.boot_rom_size));
    be16_store(base + 2, high);
    be16_store(base + 6, low);
  }
};

struct seen_state {
  u32 status, gp, sp, a0;
};

}  // namespace

TEST_F(ProgramEntryTest, SetsUpTheProcessorClearsItsDataAndCallsMain) {
  struct Case {
    u32 status_in;
    u32 fcsr_after;
  } cases[] = {
      {0x20400000u, 0x01000F00u},  // loader's Status with the FPU usable
      {0x00400000u, 0x00000004u},  // FPU not usable: FCSR left alone
      {0xDFBF00F0u, 0x00000004u},  // all high bits but CU1 and BEV, and bits 4-7: only CU1 counts, only BEV goes off
  };
  for (const auto& c : cases) {
    SetUp();
    boot_immediates(0xBFC0, 0x6E80);
    g::mtc0(C0_STATUS, c.status_in);
    g::ctc1(0x00000004u);
    poke32(kClearStart - 4, 0xEEEEEEEEu);
    poke32(kInitialSp, 0xEEEEEEEEu);
    for (u32 a : {kClearStart, 0x80300000u, kInitialSp - 4}) poke32(a, 0xFFFFFFFFu);
    seen_state at_table{}, at_main{};
    stub(0x800006D0u, [&](u32) { at_table = {g::mfc0(C0_STATUS), g::r(g::GP), g::r(g::SP), 0}; });
    stub(0x80000508u, [&](u32) {
      at_main = {g::mfc0(C0_STATUS), g::r(g::GP), g::r(g::SP), g::r(g::A0)};
      g::r(g::RA, kHostSite + 8);  // main never returns: back to the test
    });
    ASSERT_TRUE(run(0x80000380u));

    EXPECT_EQ(called_addrs(), (std::vector<u32>{0x800006D0u, 0x80000508u}));
    EXPECT_EQ(at_table.status, c.status_in | kEntryStatusBits);  // BEV still on at the table set-up
    EXPECT_EQ(at_main.status, (c.status_in | kEntryStatusBits) & ~ST_BEV);
    EXPECT_EQ(at_main.gp, kGp);
    EXPECT_EQ(at_main.sp, kInitialSp);
    EXPECT_EQ(at_main.a0, 0xBFC06E80u);
    EXPECT_EQ(g::cfc1(), c.fcsr_after);
    EXPECT_EQ(peek32(kClearStart - 4), 0xEEEEEEEEu);
    EXPECT_EQ(peek32(kInitialSp), 0xEEEEEEEEu);  // the stack top itself is not cleared
    for (u32 a : {kClearStart, 0x80300000u, kInitialSp - 4}) EXPECT_EQ(peek32(a), 0u) << std::hex << a;
    TearDown();
  }
}

TEST_F(ProgramEntryTest, BootTableAddressIsAnUpperHalfPlusASignedImmediate) {
  struct Case {
    u16 high, low;
    u32 table;
  } cases[] = {
      {0xBFC0, 0x6E80, 0xBFC06E80u},
      {0xBFC0, 0x8000, 0xBFBF8000u},  // a signed add of 0x8000 lowers the upper half
      {0x0000, 0xFFFF, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    SetUp();
    boot_immediates(c.high, c.low);
    stub(0x800006D0u);
    u32 a0 = 0;
    stub(0x80000508u, [&](u32) {
      a0 = g::r(g::A0);
      g::r(g::RA, kHostSite + 8);
    });
    ASSERT_TRUE(run(0x80000380u));
    EXPECT_EQ(a0, c.table) << std::hex << c.high << " " << c.low;
    TearDown();
  }
}

using ProgramEntryDeathTest = ProgramEntryTest;

TEST_F(ProgramEntryDeathTest, AReturningMainCallsTheBootRoutineThenBreaksAndSpins) {
  boot_immediates(0xBFC0, 0x6E80);
  EXPECT_EXIT(
      {
        ins_limit = 3000000;  // the spin at the end runs until the instruction limit
        short_slices();
        // The boot ROM table's first word names the routine called after main.
        u8* base = vdl_boot + (0x0FC00000u - (0x10000000u - vdl_game.boot_rom_size));
        be32_store(base + 0x6E80, 0xBFC01000u);
        stub(0x800006D0u);
        stub_ret(0x80000508u, 0x00C0FFEEu);
        stub(0xBFC01000u, [](u32) { vdl_log("boot routine a0 %08X a1 %08X\n", g::r(g::A0), g::r(g::A1)); });
        run(0x80000380u);
        std::exit(99);
      },
      ::testing::ExitedWithCode(0),
      "boot routine a0 00C0FFEE a1 00000000\n"
      "\\[TRAP\\] f[0-9]+ at 0x[0-9A-F]+ -> 0x00001400: trap instruction\n");
}

TEST_F(ProgramEntryTest, CacheWriteBackCostsOneLoopPassPerLine) {
  struct Case {
    u32 config, a0, a1;
    int lines;
  } cases[] = {
      {0x0002E270u, 0x80001000u, 0, 0},                                                   // nothing at a line boundary
      {0x0002E270u, 0x80001004u, 0, 1},                                                   // the line holding a0
      {0x0002E270u, 0x8000101Fu, 1, 1},                                                   // a line's last byte
      {0x0002E270u, 0x8000101Fu, 2, 2},                                                   // across a 32-byte boundary
      {0x0002E270u, 0x80001000u, 0x100, 8},       {0x0002E260u, 0x80001000u, 0x100, 16},  // 16-byte lines
      {0x0002E270u, 0x80001000u, 0x80000000u, 0},  // a negative count writes nothing
  };
  s32 base = 0;
  for (const auto& c : cases) {
    SetUp();
    g::mtc0(C0_CONFIG, c.config);
    g::mtc0(C0_TAGLO, 0x1234);
    g::r(g::A0, c.a0);
    g::r(g::A1, c.a1);
    const s32 before = kq_budget;
    ASSERT_TRUE(run(0x80000470u));
    const s32 used = before - kq_budget;
    if (&c == &cases[0]) base = used;
    EXPECT_EQ(used - base, 4 * c.lines) << std::hex << c.a0 << " " << c.a1;
    EXPECT_EQ(g::mfc0(C0_TAGLO), 0u);
    TearDown();
  }
}

TEST_F(ProgramEntryTest, DisplayReinitialisationRepeatsMainsThreeCalls) {
  for (u32 r : {0x800015C0u, 0x80002CE8u, 0x80008488u}) stub(r);
  ASSERT_TRUE(run(0x800004D8u));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{0x800015C0u, 0x80002CE8u, 0x80008488u}));
  EXPECT_EQ(peek32(kStackTop - 24 + 16), kHostSite + 8);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(ProgramEntryTest, EmptyRoutinesAndMainsEpilogue) {
  for (u32 r : {0x80000458u, 0x80000460u, 0x800004D0u}) {
    g::r(g::V0, 77);
    ASSERT_TRUE(run(r));
    EXPECT_EQ(g::r(g::V0), 77u);
  }
  // The epilogue returns with main's saved ra and s0 from a 24-byte frame.
  const u32 sp = kStackTop - 24;
  poke32(sp + 20, 0x80001238u);
  poke32(sp + 16, 0x5A5A5A5Au);
  kq_call_push(0x80001238u);  // the call of main that the epilogue returns from
  g::r(g::SP, sp);
  kq_jump(0x80000698u, 0x80000694u);
  EXPECT_EQ(g::r(g::S0), 0x5A5A5A5Au);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  EXPECT_EQ(sh_target, 0);  // a return to the recorded call, with its stack pointer
  EXPECT_EQ(kq_ret_to, 0x80001238u);
  sh_target = -1;
}
