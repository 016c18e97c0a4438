/*
 * Checks messages 0x1B to 0x20, which name an object by a halfword id and act on its fields.
 * Encoders get the object's block, except 0x1F, which gets an argument block; decoders find the
 * block again through the stubbed lookups. A decoder steps over its full operand length even when
 * the id is unknown or the object may not be changed, so the records behind it stay aligned.
 */
#include "guest/link_codecs/tests/link_codec_test.h"

namespace {

using namespace link_codecs;

class ObjectFieldsTest : public LinkCodecTest {
 protected:
  void SetUp() override {
    LinkCodecTest::SetUp();
    // The id has its top bit set on purpose: as a signed halfword it is negative, so a lookup
    // called with a zero-extended id would miss it.
    object(4, 0x8002, 0x80000000u);
    poke16(block(4) + in_block(OBJ_ANNOUNCE), 0xA1B2);
    poke16(block(4) + in_block(OBJ_EXTRA_ANNOUNCE), 0xC3D4);
    poke8(block(4) + in_block(OBJ_ACTION_SETUP), 0xE5);
    poke8(block(4) + in_block(OBJ_ACTION_SETUP_B), 0xF6);
    lookups({{0x8002, 4}});
  }
};

TEST_F(ObjectFieldsTest, EncodersWriteIdAndFields) {
  struct C {
    u32 addr;
    std::vector<u8> out;
  };
  const std::vector<C> cases = {
      {0x800AC918u, {0x1B, 0x80, 0x02}},
      {0x800ACAA4u, {0x1C, 0x80, 0x02, 0xA1, 0xB2}},
      {0x800AC9ACu, {0x1D, 0x80, 0x02, 0xA1, 0xB2, 0xC3, 0xD4}},
      {0x800ACB70u, {0x1E, 0x80, 0x02, 0xE5, 0xF6}},
      {0x800ACD20u, {0x20, 0x80, 0x02}},
  };
  for (const C& c : cases) EXPECT_EQ(encode(c.addr, block(4)), c.out) << std::hex << c.addr;
  // The argument block starts with a pointer to the id, not the id itself; the two bytes follow at
  // +4 and +5.
  poke32(kArgs, 0x80620000u);
  poke16(0x80620000u, 0xFEDC);
  poke8(kArgs + 4, 0x21);
  poke8(kArgs + 5, 0x43);
  EXPECT_EQ(encode(0x800ACC58u), (std::vector<u8>{0x1F, 0xFE, 0xDC, 0x21, 0x43}));
}

TEST_F(ObjectFieldsTest, AskIsAnsweredWithTheValueMessage) {
  stub_ret(kQueue, 5);
  EXPECT_EQ(decode(0x800AC940u, 0x1B, {0x80, 0x02}), 2);
  ASSERT_EQ(count(kQueue), 1);
  const auto q = calls_of(kQueue)[0];
  EXPECT_EQ(q.a[0], kEncode0x1C);
  EXPECT_EQ(q.a[1], block(4));
  EXPECT_EQ(q.a[2], 0u);
  EXPECT_EQ(q.a[3], 0x01000020u);
  // No object has id 0x8003: the operands are still consumed, but the queue count stays at 1.
  EXPECT_EQ(decode(0x800AC940u, 0x1B, {0x80, 0x03}), 2);
  EXPECT_EQ(count(kQueue), 1);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(ObjectFieldsTest, ValuesOnlyIntoRemoteCopies) {
  struct C {
    u32 addr;
    std::vector<u8> ops;
    u32 word;
    s32 length;
    u16 value, second;
  };
  // The top bit of the object word marks a remote copy. The first decoder also sets the second
  // field to 0xFFFF, while the other takes it from the message. Row three clears the bit and row
  // four names an unknown id, so both keep 0xA1B2 and 0xC3D4.
  const std::vector<C> cases = {
      {0x800ACAE4u, {0x80, 0x02, 0x12, 0x34}, 0x80000000u, 4, 0x1234, 0xFFFF},
      {0x800ACA04u, {0x80, 0x02, 0x12, 0x34, 0x56, 0x78}, 0x80000000u, 6, 0x1234, 0x5678},
      {0x800ACAE4u, {0x80, 0x02, 0x12, 0x34}, 0x00000000u, 4, 0xA1B2, 0xC3D4},
      {0x800ACA04u, {0x80, 0x09, 0x12, 0x34, 0x56, 0x78}, 0x80000000u, 6, 0xA1B2, 0xC3D4},
  };
  for (const C& c : cases) {
    SetUp();
    poke32(block(4), c.word);
    EXPECT_EQ(decode(c.addr, 0x1C, c.ops), c.length);
    EXPECT_EQ(peek16(block(4) + in_block(OBJ_ANNOUNCE)), c.value) << std::hex << c.addr;
    EXPECT_EQ(peek16(block(4) + in_block(OBJ_EXTRA_ANNOUNCE)), c.second);
    TearDown();
  }
}

TEST_F(ObjectFieldsTest, StateBytesSetTheFlagBits) {
  // With bit 16 already set, bit 15 is added; otherwise bits 16 and 17 are set. None of these
  // words has the remote bit, yet the two bytes are stored.
  for (const auto& [in, out] : std::vector<std::pair<u32, u32>>{{0x00010000u, 0x00018000u},
                                                                {0x00000000u, 0x00030000u},
                                                                {0x00020000u, 0x00030000u},
                                                                {0x00038000u, 0x00038000u}}) {
    poke32(block(4), in);
    EXPECT_EQ(decode(0x800ACBB0u, 0x1E, {0x80, 0x02, 0x11, 0x22}), 4);
    EXPECT_EQ(peek32(block(4)), out) << std::hex << in;
    EXPECT_EQ(peek8(block(4) + in_block(OBJ_ACTION_SETUP)), 0x11);
    EXPECT_EQ(peek8(block(4) + in_block(OBJ_ACTION_SETUP_B)), 0x22);
  }
}

TEST_F(ObjectFieldsTest, ResetAndRetireCallTheObjectRoutines) {
  stub(kRestartScript);
  stub(kRemoveBody);
  EXPECT_EQ(decode(0x800ACCA0u, 0x1F, {0x80, 0x02, 0x1F, 0x20}), 4);
  EXPECT_EQ(decode(0x800ACD48u, 0x20, {0x80, 0x02}), 2);
  // The unknown id 0xFFFF must not reach kRemoveBody, hence the count of one below.
  EXPECT_EQ(decode(0x800ACD48u, 0x20, {0xFF, 0xFF}), 2);
  ASSERT_EQ(count(kRestartScript), 1);
  const auto r = calls_of(kRestartScript)[0];
  EXPECT_EQ(r.a[0], block(4));
  EXPECT_EQ(r.a[1], 0x1Fu);
  EXPECT_EQ(r.a[2], 0x20u);
  ASSERT_EQ(count(kRemoveBody), 1);
  EXPECT_EQ(calls_of(kRemoveBody)[0].a[0], block(4));
  EXPECT_EQ(calls_of(kFindBody)[0].a[0], 0xFFFF8002u);
}

}  // namespace
