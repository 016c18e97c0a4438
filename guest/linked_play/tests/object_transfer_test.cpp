/*
 * Covers the transfer of a whole object in messages 0x4B (344 operand bytes) and 0x4C (24 more).
 * The encoder picks the form from the state word and copies the block, plus the extra part for the
 * wide form. The decoder takes the form from the opcode, accepts the data only for a known remote
 * object, copies it, runs the binding routine and then merges the state word with the old one. The
 * object comes out with its remote bit clear, so it is local from then on.
 */
#include <vector>

#include "guest/link_codecs/tests/link_codec_test.h"
#include "guest/linked_play/linked_play.h"

namespace {

using namespace linked_play;

class ObjectTransferTest : public LinkCodecTest {
 protected:
  static constexpr u32 kSrc = 0x80620000u, kSrcExtra = 0x80620400u;
  // The operands of a message for id 0x0707 with state word `word`.
  std::vector<u8> operands(u32 word, u16 flags, bool wide) {
    std::vector<u8> v(wide ? 368 : 344);
    // Steps of 7 repeat only after 256 bytes, so a misplaced copy shows; the fields the decoder
    // interprets are overwritten below.
    for (size_t k = 0; k < v.size(); ++k) v[k] = u8(k * 7 + 1);
    for (int k = 0; k < 4; ++k) v[size_t(k)] = u8(word >> (24 - 8 * k));
    v[130] = 0x07, v[131] = 0x07;
    v[134] = 0x09, v[135] = 0x09;  // linked id
    v[140] = 0xFF, v[141] = 0xF0;  // bound id
    v[142] = 0x00, v[143] = 0x33;  // binding value
    v[258] = u8(flags >> 8), v[259] = u8(flags);
    return v;
  }
};

// State bit 0x200 selects the wide form, while 0x100 alone gives the narrow one. The lengths
// include the opcode: 1 + 344 = 345 and 1 + 344 + 24 = 369.
TEST_F(ObjectTransferTest, EncoderPicksTheFormByStateBits) {
  for (int k = 0; k < 344; ++k) poke8(kSrc + u32(k), u8(k));
  for (int k = 0; k < 24; ++k) poke8(kSrcExtra + u32(k), u8(0xA0 + k));
  for (u32 word : {0x00000100u, 0x00000200u}) {
    poke32(kSrc, word);
    poke32(kStreamPtr, kOutData);
    fill(kOutData, 400, 0xEE);
    g::r(g::A0, kSrc);
    g::r(g::A1, kSrcExtra);
    ASSERT_TRUE(run(0x800AF84Cu));
    const bool wide = word == 0x200;
    EXPECT_EQ(peek32(kStreamPtr), kOutData + (wide ? 369 : 345));
    EXPECT_EQ(peek8(kOutData), wide ? 0x4C : 0x4B);
    EXPECT_EQ(peek8(kOutData + 1 + 343), 343 & 0xFF);
    EXPECT_EQ(peek8(kOutData + 345), wide ? 0xA0 : 0xEE);
    // The last of the 24 extra bytes is 0xA0 + 23 = 0xB7.
    EXPECT_EQ(peek8(kOutData + 368), wide ? 0xB7 : 0xEE);
    EXPECT_EQ(peek8(kOutData + 369), 0xEE);
  }
  // Without room in the outgoing buffer nothing is written.
  const u32 p = link_messages::kOutLast + 1 - 300;
  poke32(kStreamPtr, p);
  poke8(p, 0xEE);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(run(0x800AF84Cu));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no room"), std::string::npos);
  EXPECT_EQ(peek32(kStreamPtr), p);
  EXPECT_EQ(peek8(p), 0xEE);
}

// Bits 26 and 6 keep their old values, bits 27 and 19 are set if either word has them, and bits 31
// and 30 end up clear. In the third case 0x88080000 and 0x80000001 give 0x08080001. In the flags,
// 0x0400 likewise survives from either side, while the low bits come from the message.
TEST_F(ObjectTransferTest, DecoderTakesOverARemoteObject) {
  struct C {
    bool wide;
    u32 old_word, new_word, want;
    u16 old_flags, new_flags, want_flags;
  };
  const std::vector<C> cases = {
      {false, 0x84000040u, 0xC0000000u, 0x04000040u, 0x0400, 0x0000, 0x0400},
      {true, 0x80000000u, 0x0C080040u, 0x08080000u, 0x0000, 0x0400, 0x0400},
      {false, 0x88080000u, 0x80000001u, 0x08080001u, 0x0001, 0x0002, 0x0002},
  };
  for (const C& c : cases) {
    SetUp();
    object(7, 0x0707, c.old_word);
    poke16(block(7) + 258, c.old_flags);
    lookups({{0x0707, 7}, {0x0909, 12}});
    stub(kBindById);
    fill(block(7) + 580, 24, 0x5C);
    const std::vector<u8> ops = operands(c.new_word, c.new_flags, c.wide);
    EXPECT_EQ(decode(0x800AF8E0u, c.wide ? 0x4C : 0x4B, ops), c.wide ? 368 : 344);
    EXPECT_EQ(peek32(block(7)), c.want) << std::hex << c.old_word << " " << c.new_word;
    EXPECT_EQ(peek16(block(7) + 258), c.want_flags);
    // The linked id 0x0909 is resolved to this machine's own record index, 12, instead of keeping
    // the index bytes received.
    EXPECT_EQ(peek16(block(7) + in_block(OBJ_BOUND_INDEX)), 12u);
    EXPECT_EQ(peek8(block(7) + 343), ops[343]);
    EXPECT_EQ(peek8(block(7) + 344), 0x5C);
    // The extra 24 bytes go to offsets 580-603, apart from the first 344; the narrow form leaves
    // them alone.
    EXPECT_EQ(peek8(block(7) + 580), c.wide ? ops[344] : 0x5C);
    EXPECT_EQ(peek8(block(7) + 603), c.wide ? ops[367] : 0x5C);
    ASSERT_EQ(count(kBindById), 1);
    EXPECT_EQ(calls_of(kBindById)[0].a[0], block(7));
    // The bound id 0xFFF0 is passed as a signed halfword.
    EXPECT_EQ(calls_of(kBindById)[0].a[1], 0xFFFFFFF0u);
    EXPECT_EQ(calls_of(kBindById)[0].a[2], 0x33u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The merge reads word +0 after the binding routine ran: bits 26 and 6 that
// the binding set are flipped back like received ones (received 0x00000001,
// old 0x80000000, after the binding 0x04000041: changed 0x84000041). The
// linked id and the binding value are passed sign-extended.
TEST_F(ObjectTransferTest, DecoderMergesTheWordAsTheBindingLeftIt) {
  object(7, 0x0707, 0x80000000u);
  lookups({{0x0707, 7}, {0xFF09, 12}});
  stub(kBindById, [](u32) { g::wr32(g::r(g::A0), g::rd32(g::r(g::A0)) | 0x04000040u); });
  std::vector<u8> ops = operands(0x00000001u, 0, false);
  ops[134] = 0xFF;  // linked id 0xFF09
  ops[142] = 0x80;  // binding value 0x8033
  EXPECT_EQ(decode(0x800AF8E0u, 0x4B, ops), 344);
  // Flipping bits 26 and 6 back turns 0x04000041 into 0x00000001.
  EXPECT_EQ(peek32(block(7)), 0x00000001u);
  EXPECT_EQ(peek16(block(7) + in_block(OBJ_BOUND_INDEX)), 12u);
  ASSERT_EQ(count(kBindById), 1);
  EXPECT_EQ(calls_of(kBindById)[0].a[1], 0xFFFFFFF0u);
  EXPECT_EQ(calls_of(kBindById)[0].a[2], 0xFFFF8033u);
}

// A skipped message still has to return its full length, 368 or 344, or the next one would be read
// from the wrong place.
TEST_F(ObjectTransferTest, DecoderSkipsLocalAndUnknownObjects) {
  object(7, 0x0707, 0x00000001u);
  lookups({{0x0707, 7}});
  stub(kBindById);
  EXPECT_EQ(decode(0x800AF8E0u, 0x4C, operands(0x80000000u, 0, true)), 368);
  EXPECT_EQ(peek32(block(7)), 1u);
  EXPECT_EQ(peek8(block(7) + 580), 0x5C);
  std::vector<u8> ops = operands(0x80000000u, 0, false);
  // The id becomes 0x0807, which has no lookup entry.
  ops[130] = 0x08;
  EXPECT_EQ(decode(0x800AF8E0u, 0x4B, ops), 344);
  EXPECT_EQ(count(kBindById), 0);
  g::r(g::A0, kInEnd - 300);
  // The decoder reads the opcode from the byte before its operands, so it has to be planted there;
  // 300 bytes are too few even for the narrow form.
  poke8(kInEnd - 301, 0x4B);
  ASSERT_TRUE(run(0x800AF8E0u));
  EXPECT_EQ(g::r(g::V0), kInEnd);
}

}  // namespace
