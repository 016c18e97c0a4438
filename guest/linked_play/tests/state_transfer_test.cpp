#include <vector>

#include "guest/link_codecs/tests/link_codec_test.h"
#include "guest/linked_play/linked_play.h"

namespace {

using namespace linked_play;

class StateTransferTest : public LinkCodecTest {
 protected:
  void SetUp() override {
    LinkCodecTest::SetUp();
    stub(kDescriptorOf, [](u32) { g::r(g::V0, 0x80700000u + (g::r(g::A0) & 0xFFFF)); });
    stub(kBindById);
    fill(block(9), 672, 0x5C);
  }
};

TEST_F(StateTransferTest, ObjectEncoders) {
  poke32(kArgs, 0x00200000u);
  poke16(kArgs + in_block(REC_ID), 0x0102);
  poke16(kArgs + in_block(OBJ_BOUND_ID), 0x0304);
  poke16(kArgs + in_block(OBJ_PARTNER_ID), 0x0506);
  poke16(kArgs + in_block(OBJ_ANNOUNCE), 0x0708);
  poke16(kArgs + in_block(OBJ_PARENT_ID), 0x090A);
  poke16(kArgs + in_block(OBJ_PARENT_PART_NO), 0xEE0B);
  poke8(kArgs + (in_block(OBJ_DRAW_FLAGS) + 1), 0xFE);
  poke32(kArgs + in_block(OBJ_ALT_HEIGHT), 0x7F8D8E8Fu);
  poke16(kArgs + in_block(OBJ_TURN), 0x1112);
  poke16(kArgs + in_block(OBJ_TARGET_ID), 0x1314);
  poke32(kArgs + in_block(OBJ_STATE_SLOT_A), 0x21222324u);
  poke32(kArgs + in_block(OBJ_STATE_SLOT_B), 0x25262728u);
  poke32(kArgs + in_block(OBJ_STATE_SLOT_BYTES), 0x292A2B2Cu);
  EXPECT_EQ(encode(0x800AFAD8u), (std::vector<u8>{0x4D, 0x01, 0x02, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,
                                                  0x29, 0x2A, 0x2B, 0x2C}));
  EXPECT_EQ(encode(0x800AFCDCu), (std::vector<u8>{0x4E, 0x01, 0x02, 0x03, 0x04, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x02,
                                                  0x8D, 0x8E, 0x8F, 0x11, 0x12, 0x13, 0x14}));
  const std::vector<u8> tail = {0x01, 0x02, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                                0x0B, 0x00, 0x8D, 0x8E, 0x8F, 0x13, 0x14};
  std::vector<u8> want = {0x50};
  for (const u8 b : tail) want.push_back(b);
  EXPECT_EQ(encode(0x800AFF60u), want);
  poke32(kArgs, 0);
  want[0] = 0x4F;
  EXPECT_EQ(encode(0x800AFF60u), want);
  // The tail alone rewrites bytes 13-15 over what stands.
  poke_bytes(kPayload + 13, {0, 0, 0});
  EXPECT_EQ(encode(0x800B0008u), want);
  EXPECT_EQ(encode(0x800B01CCu), (std::vector<u8>{0x51, 0x01, 0x02}));
  // The last three bytes alone: bytes 0-12 as they stood, the end at a0 + 16.
  fill(kPayload, 16, 0xA5);
  std::vector<u8> last3(13, 0xA5);
  for (const u8 b : {0x8F, 0x13, 0x14}) last3.push_back(b);
  EXPECT_EQ(encode(0x800B0008u), last3);
}

TEST_F(StateTransferTest, ObjectDecodersCreateAndFill) {
  stub_ret(kKeyedCreate, 0xFFFF0009u);  // index 9 (low 16 bits)
  EXPECT_EQ(decode(0x800AFB78u, 0x4D, {0x81, 0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 14);
  EXPECT_EQ(calls_of(kDescriptorOf)[0].a[0], 0xFFFF8102u);
  EXPECT_EQ(calls_of(kKeyedCreate)[0].a[0], 0x80708102u);
  EXPECT_EQ(peek32(block(9) + in_block(OBJ_STATE_SLOT_A)), 0x01020304u);
  EXPECT_EQ(peek32(block(9) + in_block(OBJ_STATE_SLOT_B)), 0x05060708u);
  EXPECT_EQ(peek32(block(9) + in_block(OBJ_STATE_SLOT_BYTES)), 0x090A0B0Cu);

  stub_ret(kSetupLinked, 9);
  EXPECT_EQ(
      decode(0x800AFDB8u, 0x4E,
             {0x01, 0x02, 0xFF, 0xF0, 0x07, 0x08, 0x09, 0x0A, 0xCB, 0x02, 0x80, 0x00, 0x01, 0x11, 0x12, 0x13, 0x14}),
      17);
  const auto cl = calls_of(kSetupLinked)[0];
  EXPECT_EQ((std::vector<u32>{cl.a[0], cl.a[1], cl.a[2], cl.a[3]}), (std::vector<u32>{0xFFFFFFF0u, 0x80700102u, 2, 1}));
  EXPECT_EQ(peek16(block(9) + in_block(OBJ_ANNOUNCE)), 0x0708u);
  EXPECT_EQ(calls_of(kBindById)[0].a[0], block(9));
  EXPECT_EQ(calls_of(kBindById)[0].a[1], 0x090Au);
  EXPECT_EQ(calls_of(kBindById)[0].a[2], 0xCBu);
  EXPECT_EQ(peek32(block(9) + in_block(OBJ_ALT_HEIGHT)), 0xFF800001u);
  EXPECT_EQ(peek16(block(9) + in_block(OBJ_TURN)), 0x1112u);
  EXPECT_EQ(peek16(block(9) + in_block(OBJ_TARGET_ID)), 0x1314u);

  stub_ret(kCreateCopy, 9);
  for (u8 op : {0x4F, 0x50}) {
    EXPECT_EQ(decode(0x800B0030u, op,
                     {0x01, 0x02, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x00, 0x7F, 0xFF, 0xFF, 0x13, 0x14}),
              15);
    const auto cs = calls_of(kCreateCopy).back();
    EXPECT_EQ((std::vector<u32>{cs.a[0], cs.a[1], cs.a[2]}), (std::vector<u32>{0x80700102u, 0, op - 0x4Fu}));
    // The binding: the new block, the bound id (bytes 6-7), the binding
    // byte (byte 8).
    const auto cb = calls_of(kBindById).back();
    EXPECT_EQ((std::vector<u32>{cb.a[0], cb.a[1], cb.a[2]}), (std::vector<u32>{block(9), 0x090Au, 0x0Bu}));
  }
  EXPECT_EQ(calls_of(kBindById).size(), 3u);
  EXPECT_EQ(peek16(block(9) + in_block(OBJ_PARTNER_ID)), 0x0506u);
  EXPECT_EQ(peek16(block(9) + in_block(OBJ_PARTNER_SPARE)), 0u);
  EXPECT_EQ(peek32(block(9) + in_block(OBJ_ALT_HEIGHT)), 0x007FFFFFu);

  stub(kSetupLocal);
  EXPECT_EQ(decode(0x800B01F4u, 0x51, {0x01, 0x02}), 2);
  EXPECT_EQ(calls_of(kSetupLocal)[0].a[0], 0xFFFFFFFFu);
  EXPECT_EQ(calls_of(kSetupLocal)[0].a[1], 0x80700102u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // Without a decision it runs its 21 words, up to the encoder of 0x52,
  // with its two calls.
  g::r(g::A0, kOps);
  EXPECT_EQ(spent(0x800B01F4u), cost(21, 2));
}

// The copy that the decoder of 0x4F/0x50 makes, whatever its descriptor,
// holds the descriptor as its key word, and the creation of 0x51 makes
// nothing for a key a live object holds. An id whose high byte has no
// block in the id table gives the descriptor 0, which both creations take
// like any other: with the copy standing, the 0x51s of such ids that
// follow in the transfer make nothing; without it the first one makes a
// local object of key 0, whose script pointer is its descriptor, 0. The
// script machine runs such an object's script once the common frame script
// hands the pointer back, from address 0 on (main RAM from 0x80000000), so
// that its commands are whatever words lie there. The creations, the pool
// and the key search are the program's own here.
TEST_F(StateTransferTest, ACopyHoldsItsKeyAgainstTheTransfersLaterCreations) {
  constexpr u32 kKeyWord = 32;  // record +32: the descriptor the object was created from
  const std::vector<u8> copy_ops = {0x0F, 0x51, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                                    0x0B, 0x00, 0x7F, 0xFF, 0xFF, 0x13, 0x14};
  const auto active = [this] {
    std::vector<s32> v;
    for (s32 i = s16(peek16(object_pool::kActiveHead)); i >= 0 && v.size() <= 400;
         i = s16(peek16(rec(i) + object_pool::REC_NEXT)))
      v.push_back(i);
    return v;
  };
  // The copy's descriptor (none: no 0x4F before the 0x51), the 0x51's is 0.
  struct C {
    bool copied;
    u32 copy_desc;
    bool made;
  };
  const std::vector<C> cases = {{true, 0, false}, {true, 0x80700100u, true}, {false, 0, true}};
  for (const C& c : cases) {
    SetUp();
    stub_seq(kDescriptorOf, c.copied ? std::vector<u32>{c.copy_desc, 0} : std::vector<u32>{0});
    ASSERT_TRUE(run(object_pool::kInit));
    std::vector<s32> before;
    if (c.copied) {
      ASSERT_EQ(decode(0x800B0030u, 0x4F, copy_ops), 15);
      before = active();
      ASSERT_EQ(before.size(), 1u);
      EXPECT_EQ(peek32(rec(before[0]) + kKeyWord), c.copy_desc);
      EXPECT_EQ(peek32(rec(before[0]) + OBJ_STATE_FLAGS), 0x80800010u);
      EXPECT_EQ(peek16(block(before[0]) + in_block(OBJ_TARGET_ID)), 0x1314u);
    }
    EXPECT_EQ(decode(0x800B01F4u, 0x51, {0x01, 0xF4}), 2);
    const std::vector<s32> now = active();
    ASSERT_EQ(now.size(), before.size() + (c.made ? 1u : 0u)) << c.copied << " " << std::hex << c.copy_desc;
    if (c.made) {
      const u32 r = rec(now.back());
      EXPECT_EQ(peek32(r + kKeyWord), 0u);
      EXPECT_EQ(peek32(r + OBJ_STATE_FLAGS), 0x00000010u) << "a local object: its script runs";
      EXPECT_EQ(peek32(r + OBJ_SCRIPT_PC), 0u);
    }
    TearDown();
  }
}

TEST_F(StateTransferTest, RefusedCreationWritesNothing) {
  stub_ret(kKeyedCreate, 0xFFFFFFFFu);
  stub_ret(kSetupLinked, 0xFFFFFFFFu);
  EXPECT_EQ(decode(0x800AFB78u, 0x4D, {0x01, 0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 14);
  EXPECT_EQ(decode(0x800AFDB8u, 0x4E, std::vector<u8>(17, 0x01)), 17);
  EXPECT_EQ(count(kBindById), 0);
  EXPECT_EQ(peek32(block(9) + in_block(OBJ_STATE_SLOT_A)), 0x5C5C5C5Cu);
  g::r(g::A0, kInEnd - 10);
  ASSERT_TRUE(run(0x800AFB78u));
  EXPECT_EQ(g::r(g::V0), kInEnd);
}

TEST_F(StateTransferTest, BlocksCopyAndApply) {
  struct C {
    u32 enc, dec;
    u8 op;
    u32 at, n, apply;
  };
  const std::vector<C> cases = {{0x800B0248u, 0x800B0280u, 0x52, kStateBlock52, 32, 0},
                                {0x800B02ACu, 0x800B02E4u, 0x53, kStateBlock53, 52, kAfterGameBlock},
                                {0x800B0338u, 0x800B0370u, 0x54, kStateBlock54, 60, kAfterViewBlock}};
  for (const C& c : cases) {
    SetUp();
    stub(kAfterGameBlock);
    stub(kAfterViewBlock);
    fill(c.at - 1, c.n + 2, 0x77);
    for (u32 k = 0; k < c.n; ++k) poke8(c.at + k, u8(k + 1));
    const std::vector<u8> msg = encode(c.enc);
    ASSERT_EQ(msg.size(), c.n + 1);
    EXPECT_EQ(msg[0], c.op);
    EXPECT_EQ(msg[c.n], u8(c.n));
    std::vector<u8> ops(msg.begin() + 1, msg.end());
    for (u8& b : ops) b = u8(b ^ 0xA5);
    EXPECT_EQ(decode(c.dec, c.op, ops), s32(c.n));
    EXPECT_EQ(peek8(c.at), 0x01 ^ 0xA5);
    EXPECT_EQ(peek8(c.at + c.n - 1), u8(c.n) ^ 0xA5);
    EXPECT_EQ(peek8(c.at - 1), 0x77);
    EXPECT_EQ(peek8(c.at + c.n), 0x77);
    if (c.apply) {
      EXPECT_EQ(called_addrs(), std::vector<u32>{c.apply});
    } else {
      EXPECT_TRUE(calls().empty());
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
