// Logic and compare with an immediate, the register-to-register commands,
// complement, register compare, random value and the no-op.
#include "guest/object_scripts/tests/script_test.h"

using namespace object_scripts;

namespace {

class RegisterCommandsTest : public ScriptTest {};

TEST_F(RegisterCommandsTest, LogicAndCompareWithAnImmediate) {
  constexpr u32 kAnd = 0x800B8B84u, kOr = 0x800B8C2Cu, kXor = 0x800B8CD4u, kCmp = 0x800B8D7Cu;
  struct c {
    u32 h;
    u32 a;
    u32 m;
    u32 r;
    u8 f;
  };
  for (const c& t :
       {c{kAnd, 0x1234, 0, 0, 0x04}, c{kAnd, 0x1234, 0x0FF0, 0x0230, 0}, c{kOr, 0x80000000u, 1, 0x80000001u, 0x08},
        c{kXor, 0x5A5A, 0x5A5A, 0, 0x04}, c{kCmp, 42, 42, 42, 0x04}, c{kCmp, 5, 3, 5, 0}, c{kCmp, 0, 1, 0, 0x09},
        c{kCmp, 0x80000000u, 1, 0x80000000u, 0x02}, c{kCmp, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x0B}}) {
    SetUp();
    poke32(kBody + in_block(OBJ_SCRIPT_REGS) + 4 * 6, t.a);
    poke8(kBody + in_block(OBJ_SCRIPT_CC), 0xFF);
    command({0xFFFF6F70u, t.m});
    handle(t.h);
    EXPECT_EQ(reg(6), t.r) << std::hex << t.h << " " << t.a;
    EXPECT_EQ(cc(), t.f) << std::hex << t.h << " " << t.a;
    EXPECT_EQ(pc(), kScript + 8);
  }
  // R2 of the linked object at index 3.
  poke16(kBody + in_block(OBJ_BOUND_INDEX), 3);
  poke32(0x802F4DC8u + 2088 + 68, 0xF0);
  command({0x0000A070u, 0x0F});
  handle(kOr);
  EXPECT_EQ(peek32(0x802F4DC8u + 2088 + 68), 0xFFu);
}

TEST_F(RegisterCommandsTest, RegisterToRegister) {
  constexpr u32 kMove = 0x800B8E74u, kAdd = 0x800B8F6Cu, kSub = 0x800B90CCu, kMul = 0x800B9228u, kDiv = 0x800B9344u,
                kAnd = 0x800B946Cu, kOr = 0x800B956Cu, kXor = 0x800B966Cu, kCmp = 0x800B980Cu;
  struct c {
    u32 h;
    u32 d;
    u32 s;
    u32 r;
    u8 f;
  };
  for (const c& t : {c{kMove, 9, 0, 0, 0x04},
                     c{kMove, 9, 0x80000000u, 0x80000000u, 0x08},
                     c{kAdd, 0x7FFFFFFFu, 1, 0x80000000u, 0x0A},
                     c{kAdd, 0xFFFFFFFFu, 1, 0, 0x05},
                     c{kAdd, 0x80000000u, 0x80000000u, 0, 0x07},
                     c{kSub, 0, 1, 0xFFFFFFFFu, 0x09},
                     c{kSub, 0x80000000u, 1, 0x7FFFFFFFu, 0x02},
                     c{kMul, 0x10000, 0x10000, 0, 0x06},
                     c{kMul, 2, 3, 6, 0},
                     c{kMul, 5, 0, 0, 0x06},
                     c{kMul, u32(-2), 3, u32(-6), 0x0A},
                     c{kMul, u32(-2), u32(-3), 6, 0},
                     c{kDiv, 7, u32(-2), u32(-3), 0x08},
                     c{kDiv, u32(-7), 2, u32(-3), 0x08},
                     c{kAnd, 0xFF00, 0x0FF0, 0x0F00, 0},
                     c{kOr, 1, 0x80000000u, 0x80000001u, 0x08},
                     c{kXor, 7, 7, 0, 0x04},
                     c{kCmp, 0, 1, 0, 0x09},
                     c{kCmp, 1, 0, 1, 0},
                     c{kCmp, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x0B}}) {
    SetUp();
    // D = own R1 (bits 12-15 = 1), S = linked R5 (bits 16-19 = 0xD).
    poke32(kBody + in_block(OBJ_SCRIPT_REGS) + 4, t.d);
    poke32(kLinked + in_block(OBJ_SCRIPT_REGS) + 20, t.s);
    poke8(kBody + in_block(OBJ_SCRIPT_CC), 0xF0);
    command({0xFFFD1F80u});
    handle(t.h);
    EXPECT_EQ(reg(1), t.r) << std::hex << t.h << " " << t.d << " " << t.s;
    EXPECT_EQ(cc(), t.f) << std::hex << t.h << " " << t.d << " " << t.s;
    EXPECT_EQ(linked_reg(5), t.s);
    EXPECT_EQ(pc(), kScript + 4);
  }
  // The same register on both sides.
  struct same {
    u32 h;
    u32 r;
    u8 f;
  };
  for (const same& t : {same{kAdd, 6, 0}, same{kSub, 0, 4}, same{kXor, 0, 4}, same{kCmp, 3, 4}}) {
    SetUp();
    poke32(kBody + in_block(OBJ_SCRIPT_REGS) + 8, 3);
    command({0x00022080u});
    handle(t.h);
    EXPECT_EQ(reg(2), t.r);
    EXPECT_EQ(cc(), t.f);
  }
  // Destination in the linked object, flags in the runner's byte.
  poke8(kLinked + in_block(OBJ_SCRIPT_CC), 0x5A);
  command({0x0001A080u});
  handle(kMove);
  EXPECT_EQ(linked_reg(2), 0x1001u);
  EXPECT_EQ(peek8(kLinked + in_block(OBJ_SCRIPT_CC)), 0x5A);
}

TEST_F(RegisterCommandsTest, RegisterDivisionTraps) {
  // A divisor of 0: the divide's two reports (quotient and remainder) and the
  // program's break 7; the one overflowing quotient: only its break 6.
  struct c {
    u32 d;
    u32 s;
    u32 r;
    u8 f;
    const char* trap;
    u32 div0;
  };
  for (const c& t : {c{5, 0, 0, 0x04, "0x00001C00", 2}, c{0x80000000u, u32(-1), 0x80000000u, 0x08, "0x00001800", 0}}) {
    SetUp();
    expect_reports(1, t.div0);
    poke32(kBody + in_block(OBJ_SCRIPT_REGS), t.d);
    poke32(kBody + in_block(OBJ_SCRIPT_REGS) + 4, t.s);
    command({0x00010080u});
    testing::internal::CaptureStderr();
    handle(0x800B9344u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reg(0), t.r);
    EXPECT_EQ(cc(), t.f);
    EXPECT_NE(err.find(t.trap), std::string::npos) << err;
  }
}

TEST_F(RegisterCommandsTest, ComplementAndNoOp) {
  struct c {
    u32 a;
    u32 r;
    u8 f;
  };
  for (const c& t : {c{0, 0xFFFFFFFFu, 0x08}, c{0xFFFFFFFFu, 0, 0x04}, c{0x0F0F0F0Fu, 0xF0F0F0F0u, 0x08}}) {
    SetUp();
    poke32(kBody + in_block(OBJ_SCRIPT_REGS) + 28, t.a);
    poke8(kBody + in_block(OBJ_SCRIPT_CC), 0xF0);
    command({0xABCD7F90u});
    handle(0x800B976Cu);
    EXPECT_EQ(reg(7), t.r);
    EXPECT_EQ(cc(), t.f);
    EXPECT_EQ(pc(), kScript + 4);
  }
  poke8(kBody + in_block(OBJ_SCRIPT_CC), 0xF3);
  command({0xFFFFFF91u});
  handle(0x800B9F28u);
  EXPECT_EQ(pc(), kScript + 4);
  EXPECT_EQ(cc(), 0xF3);
}

TEST_F(RegisterCommandsTest, RandomValue) {
  constexpr u32 kRange = 0x800D0558u;
  // Bound 1: the range routine gets (0, 0).
  stub_ret(kRange, 0xFFFF0000u);
  command({0x00013092u});
  handle(0x800B9960u);
  EXPECT_EQ(calls_of(kRange)[0].a[0], 0u);
  EXPECT_EQ(calls_of(kRange)[0].a[1], 0u);
  EXPECT_EQ(reg(3), 0u);
  EXPECT_EQ(cc(), 0x04);
  EXPECT_EQ(pc(), kScript + 4);
  stub_ret(kRange, 0xFFFF0001u);
  command({0xFFFF3092u});
  handle(0x800B9960u);
  EXPECT_EQ(calls_of(kRange)[1].a[1], 0xFFFEu);
  EXPECT_EQ(reg(3), 1u);
  EXPECT_EQ(cc(), 0);
  // The answer's whole low half, bit 15 included, and nothing above it.
  stub_ret(kRange, 0xFFFF8001u);
  command({0xFFFF3092u});
  handle(0x800B9960u);
  EXPECT_EQ(reg(3), 0x8001u);
  // Bound 0: two bytes, the first the low one, each cut to its low 8 bits
  // (bit 8 of the first would land on bit 8 of the value, clear here).
  stub_seq(prog::kRandomByte, {0x1AB, 0x3CC});
  command({0x0000B092u});
  handle(0x800B9960u);
  EXPECT_EQ(linked_reg(3), 0xCCABu);
  EXPECT_EQ(cc(), 0);
  EXPECT_EQ(count(prog::kRandomByte), 2);
  // Two bytes whose low 8 bits are 0: the value 0 and the Z flag.
  stub_seq(prog::kRandomByte, {0x100, 0x300});
  command({0x0000B092u});
  handle(0x800B9960u);
  EXPECT_EQ(linked_reg(3), 0u);
  EXPECT_EQ(cc(), 0x04);
}

}  // namespace
