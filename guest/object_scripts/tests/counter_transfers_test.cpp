// The counter transfers: an object's two counters set from the immediate,
// copied from a register (the linked object's registers too), and read into
// a register from the object itself or the object with a key; the flags byte
// each leaves and the command lengths.
#include "guest/object_scripts/tests/script_test.h"

using namespace object_scripts;

namespace {

class CounterTransfersTest : public ScriptTest {};

TEST_F(CounterTransfersTest, CounterSetAndCopy) {
  struct c {
    u32 h;
    u32 w0;
    u32 v;
    u32 w;
    u16 c16;
    u8 c8;
    u8 f;
    u32 len;
  };
  for (const c& t :
       {c{0x800B8274u, 0x60, 0x00010000u, 0, 0, 0x77, 0, 8}, c{0x800B8274u, 0x60, 0x00008000u, 0, 0x8000, 0x77, 0, 8},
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

TEST_F(CounterTransfersTest, CounterRead) {
  constexpr s32 kOther = 40;
  const u32 other = object_update::body_of(kOther);
  struct c {
    u32 w0;
    u32 key;
    u32 found;
    u32 value;
    u8 f;
    int searches;
  };
  for (const c& t :
       {c{0x00005062u, 0xFFFFFFFFu, 0, 0xFFFF8000u, 0x08, 0}, c{0x00015062u, 0xFFFFFFFFu, 0, 0x80, 0, 0},
        c{0x00005062u, 0x80251234u, u32(kOther), 0x1234, 0, 1}, c{0x00015062u, 0x80251234u, 0xFFFFFFFFu, 0, 0x04, 1},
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
