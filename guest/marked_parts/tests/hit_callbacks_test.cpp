// The hit callbacks push a hit on a marked part out of reach; the event-bit
// setter sets one bit of the halfword at +266 of a block.
#include <gtest/gtest.h>

#include "guest/marked_parts/marked_parts.h"
#include "guest/testing/routine_test.h"

using namespace marked_parts;

namespace {

// The callback tests fill the sixteen variant bytes, pass a part code in a0 and a hit record in
// a1, then look at the word at +12, which becomes 0x7FFFFFFF for a marked part and otherwise keeps
// its value. The last test runs the event-bit setter on a separate block and checks the halfwords
// on either side.
class HitCallbacksTest : public GuestRoutineTest {};

constexpr u32 kHit = 0x80210000u;

TEST_F(HitCallbacksTest, MarkedPartsGetTheFarthestDistance) {
  struct hit_case {
    u32 k;
    u8 byte;
    u32 code;
    bool marked;
  };
  const hit_case cases[] = {
      {0, 0x05, 0x8002, true},  {0, 0x05, 0x8001, false}, {7, 0xFF, 0x800A, false},  // parts 8-15 never count
      {15, 0x01, 0x8010, true},                                                      // only the low four bits: part 0
      {3, 0x08, 0x8013, true},                                                       // part 3
      {3, 0xF7, 0x8013, false}, {9, 0x00, 0x8000, false}, {12, 0xFF, 0x8007, true}, {5, 0x80, 0x8007, true},
  };
  for (const auto& c : cases) {
    SetUp();
    // The other fifteen bytes hold the complement, so for parts 0 to 7 reading the wrong variant's
    // byte would flip the verdict.
    for (u32 k = 0; k < 16; ++k) poke8(variant_byte(k), k == c.k ? c.byte : u8(~c.byte));
    poke32(kHit + 12, 0x41200000u);
    poke32(kHit + 16, 0x12345678u);
    g::r(g::A0, c.code);
    g::r(g::A1, kHit);
    g::r(g::A2, 0x77);
    const u32 cb = kFirstHitCallback + kHitCallbackStep * c.k;
    ASSERT_TRUE(run(cb));
    EXPECT_EQ(peek32(kHit + 12), c.marked ? 0x7FFFFFFFu : 0x41200000u) << c.k << std::hex << " " << c.code;
    // An unmarked part still changes v0: it is left with only the upper half of the far distance.
    EXPECT_EQ(g::r(g::V0), c.marked ? 0x7FFFFFFFu : 0x7FFF0000u) << c.k;
    EXPECT_EQ(g::r(g::A0), c.code & 15u);
    EXPECT_EQ(g::r(g::A1), kHit);
    EXPECT_EQ(g::r(g::A2), 0x77u);
    EXPECT_EQ(peek32(kHit + 16), 0x12345678u);
    EXPECT_EQ(spent(cb), cost(c.marked ? 11 : 9));
    TearDown();
  }
}

// Every one of the sixteen callbacks reads its own variant's byte (the
// others hold its complement), marked and not.
TEST_F(HitCallbacksTest, EveryVariantReadsItsOwnByte) {
  for (u32 k = 0; k < 16; ++k) {
    for (const bool marked : {true, false}) {
      SetUp();
      // 5 and 8 share no factor, so variants 0 to 7 test parts 0, 5, 2, 7, 4, 1, 6, 3, and
      // variants 8 to 15 repeat that order.
      const u32 part = (k * 5) % 8;
      const u8 own = marked ? u8(1u << part) : u8(~(1u << part));
      for (u32 j = 0; j < 16; ++j) poke8(variant_byte(j), j == k ? own : u8(~own));
      poke32(kHit + 12, 0x41200000u);
      g::r(g::A0, 0x8010u | part);
      g::r(g::A1, kHit);
      const u32 cb = kFirstHitCallback + kHitCallbackStep * k;
      // There is no separate run here: spent itself executes the callback, so it must come before
      // the checks of memory and registers.
      EXPECT_EQ(spent(cb), cost(marked ? 11 : 9)) << k;
      EXPECT_EQ(peek32(kHit + 12), marked ? 0x7FFFFFFFu : 0x41200000u) << k;
      EXPECT_EQ(g::r(g::V0), marked ? 0x7FFFFFFFu : 0x7FFF0000u) << k;
      EXPECT_EQ(g::r(g::A0), part) << k;
      TearDown();
    }
  }
}

TEST_F(HitCallbacksTest, EventBitSetterUsesTheLowFiveBitsOfTheBitNumber) {
  struct bit_case {
    u16 before;
    u32 bit;
    u16 after;
  };
  // The bit number wraps at 32 but the target has 16 bits: 35 becomes 3 and turns 0x0001 into
  // 0x0009, 40 becomes 8 and gives 0x0100, while 16 and 31 shift past the halfword and leave it
  // unchanged.
  const bit_case cases[] = {
      {0x0001, 3, 0x0009},  {0x0001, 35, 0x0009}, {0x0000, 0, 0x0001},  {0x0000, 15, 0x8000},
      {0x1234, 16, 0x1234}, {0x1234, 31, 0x1234}, {0x0000, 40, 0x0100},
  };
  constexpr u32 kBlock = 0x80220000u;
  for (const auto& c : cases) {
    SetUp();
    poke16(kBlock + 264, 0xAAAA);
    poke16(kBlock + 266, c.before);
    poke16(kBlock + 268, 0xBBBB);
    g::r(g::A0, kBlock);
    g::r(g::A1, c.bit);
    ASSERT_TRUE(run(kEventBitSetter));
    EXPECT_EQ(peek16(kBlock + 266), c.after) << c.bit;
    EXPECT_EQ(g::r(g::V0), 1u);
    EXPECT_EQ(g::r(g::V1), 1u << (c.bit & 31));
    EXPECT_EQ(peek16(kBlock + 264), 0xAAAA);
    EXPECT_EQ(peek16(kBlock + 268), 0xBBBB);
    TearDown();
  }
}

}  // namespace
