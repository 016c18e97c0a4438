// Register arithmetic with an immediate and the counter transfers: results,
// the whole flags byte, the linked object's registers and the division traps.
#include "guest/object_scripts/tests/script_test.h"

using namespace object_scripts;

namespace {

class RegisterArithmeticTest : public ScriptTest {};

TEST_F(RegisterArithmeticTest, ImmediateArithmetic) {
  constexpr u32 kSet = 0x800B8744u, kAdd = 0x800B87E4u, kSub = 0x800B88ECu, kMul = 0x800B89F0u,
                kDiv = 0x800B8AB4u;
  struct c { u32 h; u32 a; u32 m; u32 r; u8 f; };
  for (const c& t : {c{kAdd, 0x7FFFFFFFu, 1, 0x80000000u, 0x0A}, c{kAdd, 0xFFFFFFFFu, 1, 0, 0x05},
                     c{kAdd, 0x80000000u, 0x80000000u, 0, 0x07}, c{kSub, 0, 1, 0xFFFFFFFFu, 0x09},
                     c{kSub, 0x80000000u, 1, 0x7FFFFFFFu, 0x02}, c{kSub, 5, 5, 0, 0x04},
                     c{kMul, 0, 5, 0, 0x06}, c{kMul, 3, 4, 12, 0}, c{kMul, u32(-2), 3, u32(-6), 0x0A},
                     c{kMul, 0x10000, 0x10000, 0, 0x06}, c{kMul, 0x40000, 0x4001, 0x40000, 0},
                     c{kDiv, 7, u32(-2), u32(-3), 0x08}, c{kDiv, u32(-7), 2, u32(-3), 0x08},
                     c{kSet, 0x55, 0, 0, 0x04}, c{kSet, 0x55, 0x80000000u, 0x80000000u, 0x08}}) {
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
  struct c { u32 a; u32 m; u32 r; u8 f; const char* trap; };
  for (const c& t : {c{5, 0, 0, 0x04, "0x00001C00"}, c{0x80000000u, u32(-1), 0x80000000u, 0x08, "0x00001800"}}) {
    SetUp();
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

TEST_F(RegisterArithmeticTest, CounterSetAndCopy) {
  struct c { u32 h; u32 w0; u32 v; u32 w; u16 c16; u8 c8; u8 f; u32 len; };
  for (const c& t : {c{0x800B8274u, 0x60, 0x00010000u, 0, 0, 0x77, 0, 8},
                     c{0x800B8274u, 0x60, 0x00008000u, 0, 0x8000, 0x77, 0, 8},
                     c{0x800B8274u, 0x1060, 0xFFFFFFFFu, 0, 0x7777, 0xFF, 0x08, 8},
                     c{0x800B8274u, 0x1060, 5, OBJF_LINK_FED, 0x7777, 0x77, 0xF0, 8},
                     c{0x800B82D8u, 0x00021061, 256, 0, 0x7777, 0, 0, 4},
                     c{0x800B82D8u, 0x00020061, 0xFFFF8001u, 0, 0x8001, 0x77, 0x08, 4},
                     c{0x800B82D8u, 0x00021061, 1, OBJF_LINK_FED, 0x7777, 0x77, 0xF0, 4},
                     // Selector 0xA (bit 19): the linked object's register 2, 0x2002.
                     c{0x800B82D8u, 0x000A0061, 0x55, 0, 0x2002, 0x77, 0, 4}}) {
    SetUp();
    poke32(kBody, t.w);
    poke16(kBody + in_block(OBJ_COUNT16), 0x7777);
    poke8(kBody + in_block(OBJ_COUNT8), 0x77);
    poke8(kBody + in_block(OBJ_SCRIPT_CC), 0xF0);
    poke32(kBody + in_block(OBJ_SCRIPT_REGS) + 8, t.v);
    command({t.w0, t.v});
    handle(t.h);
    EXPECT_EQ(peek16(kBody + in_block(OBJ_COUNT16)), t.c16);
    EXPECT_EQ(peek8(kBody + in_block(OBJ_COUNT8)), t.c8);
    EXPECT_EQ(cc(), t.f);
    EXPECT_EQ(pc(), kScript + t.len);
  }
}

TEST_F(RegisterArithmeticTest, CounterRead) {
  constexpr s32 kOther = 40;
  const u32 other = object_update::body_of(kOther);
  struct c { u32 w0; u32 key; u32 found; u32 value; u8 f; int searches; };
  for (const c& t : {c{0x00005062u, 0xFFFFFFFFu, 0, 0xFFFF8000u, 0x08, 0},
                     c{0x00015062u, 0xFFFFFFFFu, 0, 0x80, 0, 0},
                     c{0x00005062u, 0x80251234u, u32(kOther), 0x1234, 0, 1},
                     c{0x00015062u, 0x80251234u, 0xFFFFFFFFu, 0, 0x04, 1},
                     // Index 0 is a record (only i < 0 is none): body 0's counter 0x2345.
                     c{0x00005062u, 0x80251234u, 0, 0x2345, 0, 1}}) {
    SetUp();
    poke16(object_update::body_of(0) + in_block(OBJ_COUNT16), 0x2345);
    poke16(kBody + in_block(OBJ_COUNT16), 0x8000);
    poke8(kBody + in_block(OBJ_COUNT8), 0x80);
    poke16(other + in_block(OBJ_COUNT16), 0x1234);
    poke32(other, OBJF_LINK_FED);
    poke8(kBody + in_block(OBJ_SCRIPT_CC), 0xF0);
    stub_ret(kFindByKey, t.found);
    command({t.w0, t.key});
    handle(0x800B8130u);
    EXPECT_EQ(reg(5), t.value);
    EXPECT_EQ(cc(), t.f);
    EXPECT_EQ(count(kFindByKey), t.searches);
    EXPECT_EQ(pc(), kScript + 8);
  }
}

}  // namespace
