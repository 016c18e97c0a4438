// Register arithmetic with an immediate: results, the whole flags byte, the
// linked object's registers and the division traps.
#include "guest/object_scripts/tests/script_test.h"

using namespace object_scripts;

namespace {

class RegisterArithmeticTest : public ScriptTest {};

TEST_F(RegisterArithmeticTest, ImmediateArithmetic) {
  constexpr u32 kSet = 0x800B8744u, kAdd = 0x800B87E4u, kSub = 0x800B88ECu, kMul = 0x800B89F0u, kDiv = 0x800B8AB4u;
  struct c {
    u32 h;
    u32 a;
    u32 m;
    u32 r;
    u8 f;
  };
  for (const c& t :
       {c{kAdd, 0x7FFFFFFFu, 1, 0x80000000u, 0x0A}, c{kAdd, 0xFFFFFFFFu, 1, 0, 0x05},
        c{kAdd, 0x80000000u, 0x80000000u, 0, 0x07}, c{kSub, 0, 1, 0xFFFFFFFFu, 0x09},
        c{kSub, 0x80000000u, 1, 0x7FFFFFFFu, 0x02}, c{kSub, 5, 5, 0, 0x04}, c{kMul, 0, 5, 0, 0x06},
        c{kMul, 5, 0, 0, 0x06}, c{kMul, 3, 4, 12, 0}, c{kMul, u32(-2), 3, u32(-6), 0x0A},
        c{kMul, 0x10000, 0x10000, 0, 0x06}, c{kMul, 0x40000, 0x4001, 0x40000, 0}, c{kDiv, 7, u32(-2), u32(-3), 0x08},
        c{kDiv, u32(-7), 2, u32(-3), 0x08}, c{kSet, 0x55, 0, 0, 0x04}, c{kSet, 0x55, 0x80000000u, 0x80000000u, 0x08}}) {
    SetUp();
    poke32(kBody + in_block(OBJ_SCRIPT_REGS) + 12, t.a);
    poke8(kBody + in_block(OBJ_SCRIPT_CC), 0xF0);
    command({0xFFFF3000u | 0x50, t.m});
    handle(t.h);
    EXPECT_EQ(reg(3), t.r) << std::hex << t.h << " " << t.a << " " << t.m;
    EXPECT_EQ(cc(), t.f) << std::hex << t.h << " " << t.a << " " << t.m;
    EXPECT_EQ(pc(), kScript + 8);
  }
  // The linked object's register changes; the flags byte is the runner's.
  poke8(kLinked + in_block(OBJ_SCRIPT_CC), 0x33);
  command({0x0000B050u, 5});
  handle(kAdd);
  EXPECT_EQ(linked_reg(3), 0x2008u);
  EXPECT_EQ(reg(3), 0x80000000u);  // as the last case left it
  EXPECT_EQ(cc(), 0);
  EXPECT_EQ(peek8(kLinked + in_block(OBJ_SCRIPT_CC)), 0x33);
}

TEST_F(RegisterArithmeticTest, DivisionByZeroAndOverflowTrapAndGoOn) {
  // A divisor of 0: the divide's two reports (quotient and remainder) and the
  // program's break 7; the one overflowing quotient: only its break 6.
  struct c {
    u32 a;
    u32 m;
    u32 r;
    u8 f;
    const char* trap;
    u32 div0;
  };
  for (const c& t : {c{5, 0, 0, 0x04, "0x00001C00", 2}, c{0x80000000u, u32(-1), 0x80000000u, 0x08, "0x00001800", 0}}) {
    SetUp();
    expect_reports(1, t.div0);
    poke32(kBody + in_block(OBJ_SCRIPT_REGS), t.a);
    command({0x50, t.m});
    testing::internal::CaptureStderr();
    handle(0x800B8AB4u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reg(0), t.r);
    EXPECT_EQ(cc(), t.f);
    EXPECT_EQ(pc(), kScript + 8);
    EXPECT_NE(err.find(t.trap), std::string::npos) << err;
  }
}

}  // namespace
