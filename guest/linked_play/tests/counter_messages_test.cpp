/*
 * Runs the decoders and encoders of messages 0x47 to 0x4A against stubbed counter routines. Each
 * decoder case plants object 7, feeds operand bytes and checks which counter got the object's
 * block, then repeats with an unknown id and a cut-off stream. The encoder test goes the other
 * way, from an argument word to message bytes.
 */
#include <vector>

#include "guest/link_codecs/tests/link_codec_test.h"
#include "guest/linked_play/linked_play.h"

namespace {

using namespace linked_play;

class CounterMessagesTest : public LinkCodecTest {};

TEST_F(CounterMessagesTest, DecodersCountTheFoundObject) {
  struct C {
    u32 addr;
    u8 op;
    std::vector<u8> ops;
    u32 counter;
    u32 sel;
    u32 amount;
  };
  const std::vector<C> cases = {
      {0x800AF63Cu, 0x47, {0x07, 0x07}, 0x800B80B4u, 0, 0},
      {0x800AF69Cu, 0x48, {0x07, 0x07}, 0x800B80B4u, 1, 0},
      {0x800AF764u, 0x49, {0x07, 0x07, 0xFF}, 0x800B80ECu, 0, 0xFFFFFFFFu},
      {0x800AF7D8u, 0x4A, {0x07, 0x07, 0x7F}, 0x800B80ECu, 1, 0x7F},
  };
  for (const C& c : cases) {
    SetUp();
    object(7, 0x0707, 0);
    lookups({{0x0707, 7}});
    stub(0x800B80B4u);
    stub(0x800B80ECu);
    // S0 must hold the same value after the decoder returns.
    g::r(g::S0, 0x5050);
    EXPECT_EQ(decode(c.addr, c.op, c.ops), s32(c.ops.size()));
    ASSERT_EQ(count(c.counter), 1) << std::hex << c.addr;
    EXPECT_EQ(calls_of(c.counter)[0].a[0], block(7));
    // The third operand arrives sign-extended: 0xFF is passed as 0xFFFFFFFF, 0x7F as 0x7F.
    EXPECT_EQ(calls_of(c.counter)[0].a[1], c.sel);
    if (c.ops.size() == 3) {
      EXPECT_EQ(calls_of(c.counter)[0].a[2], c.amount);
    }
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    // An unknown id: nothing counted, the operands consumed.
    std::vector<u8> unknown = c.ops;
    unknown[1] = 0x08;
    EXPECT_EQ(decode(c.addr, c.op, unknown), s32(c.ops.size()));
    EXPECT_EQ(count(c.counter), 1);
    // One byte is left, less than the id alone needs.
    g::r(g::A0, kInEnd - 1);
    ASSERT_TRUE(run(c.addr));
    EXPECT_EQ(g::r(g::V0), kInEnd);
    TearDown();
  }
}

TEST_F(CounterMessagesTest, Encoders) {
  poke32(kArgs, 0x0A0B8C00u);
  EXPECT_EQ(encode(0x800AF5ECu), (std::vector<u8>{0x47, 0x0A, 0x0B}));
  EXPECT_EQ(encode(0x800AF614u), (std::vector<u8>{0x48, 0x0A, 0x0B}));
  EXPECT_EQ(encode(0x800AF6FCu), (std::vector<u8>{0x49, 0x0A, 0x0B, 0x8C}));
  EXPECT_EQ(encode(0x800AF730u), (std::vector<u8>{0x4A, 0x0A, 0x0B, 0x8C}));
}

}  // namespace
