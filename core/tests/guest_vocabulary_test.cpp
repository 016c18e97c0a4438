// The vocabulary hand-written guest routines use: register encodings, memory
// accessors on both sides of the RAM fast path, the single-precision type
// and the coprocessor helpers.
#include <gtest/gtest.h>

#include "core/guest.h"
#include "core/irq.h"
#include "core/testing/guest_fixture.h"

using GuestVocabulary = GuestTest;

TEST_F(GuestVocabulary, RegistersKeepTheGuestEncoding) {
  g::r(g::T0, 0x802C0000u);  // LUI 0x802C
  EXPECT_EQ(g::r64(g::T0), 0xFFFFFFFF802C0000ull);
  g::r(g::T1, 0x7FFFFFFFu + 1u);  // ADDIU giving 0x80000000
  EXPECT_EQ(g::r64(g::T1), 0xFFFFFFFF80000000ull);
  g::rz(g::T2, 0xFFu);  // LBU of 0xFF
  EXPECT_EQ(g::r64(g::T2), 0xFFull);
  g::r(g::ZERO, 5);
  EXPECT_EQ(g::r64(g::ZERO), 0u);
  // A single occupies the low word of its slot; the high word is kept.
  be32_store(R.b + R_FPR + 8 * 2, 0xDEADBEEFu);
  g::f(2, g::fs::of_bits(0x3F800000u));
  EXPECT_EQ(be64_load(R.b + R_FPR + 8 * 2), 0xDEADBEEF3F800000ull);
}

TEST_F(GuestVocabulary, MemoryIsBigEndianAndSignedLoadsExtend) {
  poke32(0x80001000u, 0x8001FF7Fu);
  EXPECT_EQ(peek8(0x80001000u), 0x80u);
  EXPECT_EQ(g::rds8(0x80001002u), -1);
  EXPECT_EQ(g::rds16(0x80001000u), s16(0x8001));
  EXPECT_EQ(vdl_ram[0x1003], 0x7Fu);
  // KSEG1 and KUSEG alias the same RAM.
  EXPECT_EQ(peek32(0xA0001000u), 0x8001FF7Fu);
  EXPECT_EQ(peek32(0x00001000u), 0x8001FF7Fu);
}

TEST_F(GuestVocabulary, AccessesAcrossTheEndOfRamTakeTheDecodePath) {
  vdl_ram[0xFFFFFD] = 0x11;
  vdl_ram[0xFFFFFE] = 0x22;
  vdl_ram[0xFFFFFF] = 0x33;
  // A word at masked 0xFFFFFD crosses the end of RAM: the decode answers 0.
  EXPECT_EQ(peek32(0x80FFFFFDu), 0u);
  EXPECT_EQ(peek16(0x80FFFFFEu), 0x2233u);
  EXPECT_EQ(peek8(0x80FFFFFFu), 0x33u);
  // 64-bit accesses are two word accesses, high word first.
  g::wr64(0x80002000u, 0x0123456789ABCDEFull);
  EXPECT_EQ(peek32(0x80002000u), 0x01234567u);
  EXPECT_EQ(g::rd64(0x80002000u), 0x0123456789ABCDEFull);
}

TEST_F(GuestVocabulary, SingleFloatsGoThroughTheGuestFloatingPoint) {
  g::ctc1(0);
  const g::fs one = g::fs::cvt(1), three = g::fs::cvt(3);
  const g::fs third = one / three;
  EXPECT_EQ(third.bits, f32_bits(1.0f / 3.0f));
  EXPECT_EQ(g::cfc1() & 0x1004u, 0x1004u);  // inexact: cause and flag
  EXPECT_EQ(g::fs::trunc(g::fs::of_bits(f32_bits(-2.75f))), -2);
  EXPECT_EQ((-one).bits, 0xBF800000u);
  EXPECT_TRUE(g::lt(third, one));
  EXPECT_EQ(g::cfc1() & FCSR_C, FCSR_C);
  EXPECT_FALSE(g::le(one, third));
  EXPECT_EQ(g::cfc1() & FCSR_C, 0u);
  EXPECT_EQ(g::fs::sqrt(g::fs::cvt(16)).bits, f32_bits(4.0f));
}

TEST_F(GuestVocabulary, CoprocessorWritesAndIntegerDivide) {
  vdl_irq_set(IRQ_VBLANK, 1);
  g::mtc0(C0_CAUSE, 0x00000100u);
  EXPECT_EQ(g::mfc0(C0_CAUSE), 0x00000500u);  // the hardware line comes back
  vdl_irq_set(IRQ_VBLANK, 0);
  g::div(0x80000000u, 0xFFFFFFFFu);
  EXPECT_EQ(kq_lo(), 0xFFFFFFFF80000000ull);
  EXPECT_EQ(kq_hi(), 0u);
  g::multu(0xFFFFFFFFu, 2);
  EXPECT_EQ(g::hi(), 1u);
  EXPECT_EQ(g::lo(), 0xFFFFFFFEu);
}
