/*
 * Checks the short messages 0x09 to 0x13: encoders are compared byte for byte, decoders by the
 * flag bits they change or the stubbed routines they call. Most flag decoders work on the first
 * player record, while 0x0E and the two watchers use the second. The watchers arm the notice
 * counts that the player block encoder sends from. The last cases place operands at the end of the
 * incoming stream, where a record that doesn't fit must have no effect and return kInEnd.
 */
#include "guest/link_codecs/tests/link_codec_test.h"

namespace {

using namespace link_codecs;

class ShortMessagesTest : public LinkCodecTest {};

TEST_F(ShortMessagesTest, OneByteEncodersAppendTheirOpcode) {
  const std::vector<std::pair<u32, u8>> cases = {
      {0x800AB5ACu, 0x09}, {0x800AB5C8u, 0x0A}, {0x800AB5E4u, 0x0B}, {0x800AB600u, 0x0C}, {0x800AB688u, 0x0E}};
  for (const auto& [addr, op] : cases) {
    EXPECT_EQ(encode_at_stream(addr), std::vector<u8>{op}) << std::hex << addr;
    // Just one byte may be written; the fill behind it has to be intact.
    EXPECT_EQ(peek8(kPayload + 1), 0xEE);
  }
}

TEST_F(ShortMessagesTest, PlayerStateDecodersChangeTheFirstRecordUnlessRemote) {
  struct C {
    u32 addr;
    u32 in, out;
  };
  // Bits 20 to 22 and bit 12 are cleared together before new ones are set. 0x00500000 loses bits
  // 20 and 22 and gains 21 and 12, giving 0x00201000; 0x80301001 loses 20, 21 and 12 and gains 22,
  // giving 0x80400001. The rows with 0x40000000 are remote records, which come back unchanged.
  const std::vector<C> cases = {
      {0x800AB6A4u, 0x00701FFFu, 0x00000FFFu}, {0x800AB6D8u, 0x00500000u, 0x00201000u},
      {0x800AB6D8u, 0x40500000u, 0x40500000u}, {0x800AB718u, 0x80301001u, 0x80400001u},
      {0x800AB754u, 0x80301001u, 0x80400001u}, {0x800AB754u, 0x40301001u, 0x40301001u},
  };
  for (const C& c : cases) {
    poke32(kRecords + PR_FLAGS, c.in);
    // Any value will do here, as long as it comes back unchanged: these messages must not touch
    // the second record.
    poke32(kRecord1 + PR_FLAGS, 0x12345678u);
    EXPECT_EQ(decode(c.addr, 0, {}), 0);
    EXPECT_EQ(peek32(kRecords + PR_FLAGS), c.out) << std::hex << c.addr << " " << c.in;
    EXPECT_EQ(peek32(kRecord1 + PR_FLAGS), 0x12345678u);
  }
}

TEST_F(ShortMessagesTest, ValueDecodersCompareSignedWithTheFirstRecord) {
  struct C {
    u32 addr;
    u32 flags;
    s16 value;
    std::vector<u8> ops;
    u32 flags_after;
    u16 notice_after;
  };
  // The first decoder sets bit 19 when the operand equals the record's node id, and the second
  // sets bit 27 and keeps the operand when it differs. FF FE is -2 and matches, while 00 FE is 254
  // and doesn't. Remote records are left alone by both.
  const std::vector<C> cases = {
      {0x800AB790u, 0x1u, -2, {0xFF, 0xFE}, 0x00080001u, 0x7777},
      {0x800AB790u, 0x1u, -2, {0x00, 0xFE}, 0x1u, 0x7777},
      {0x800AB790u, 0x40000000u, 5, {0x00, 0x05}, 0x40000000u, 0x7777},
      {0x800AB7E8u, 0x1u, 5, {0x00, 0x05}, 0x1u, 0x7777},
      {0x800AB7E8u, 0x1u, 5, {0x80, 0x01}, 0x08000001u, 0x8001},
      {0x800AB7E8u, 0x40000000u, 5, {0x80, 0x01}, 0x40000000u, 0x7777},
  };
  for (const C& c : cases) {
    poke32(kRecords + PR_FLAGS, c.flags);
    poke16(kRecords + PR_NODE_ID, u16(c.value));
    poke16(kRecords + PR_JUMP_ID, 0x7777);
    EXPECT_EQ(decode(c.addr, 0x0D, c.ops), 2);
    EXPECT_EQ(peek32(kRecords + PR_FLAGS), c.flags_after) << std::hex << c.addr;
    EXPECT_EQ(peek16(kRecords + PR_JUMP_ID), c.notice_after);
  }
}

TEST_F(ShortMessagesTest, Decoder0ENeedsBothBitsOfTheSecondRecord) {
  // Bits 26 and 16 must both be set before bit 19 is added. The remote bit makes no difference
  // here: 0x44010000 still becomes 0x44090000.
  for (const auto& [in, out] : std::vector<std::pair<u32, u32>>{{0x04010000u, 0x04090000u},
                                                                {0x00010000u, 0x00010000u},
                                                                {0x44000000u, 0x44000000u},
                                                                {0x44010000u, 0x44090000u}}) {
    poke32(kRecord1 + PR_FLAGS, in);
    EXPECT_EQ(decode(0x800AB844u, 0x0E, {}), 0);
    EXPECT_EQ(peek32(kRecord1 + PR_FLAGS), out) << std::hex << in;
  }
}

TEST_F(ShortMessagesTest, WatchersArmTheNotices) {
  // 0x0D watcher: differs -> copies the pointed halfword and arms 32.
  poke16(kRecord1 + PR_NODE_ID, 0x0010);
  poke32(kRecord1 + PR_NODE, 0x80620000u);
  poke16(0x80620000u, 0xBEEF);
  // The notice is compared with the node id 0x0010, but what gets copied is the halfword behind
  // the node pointer, so the two need not agree afterwards.
  poke16(kNotice0D, 0x0011);
  poke32(kCount0D, 3);
  ASSERT_TRUE(run(0x800AB61Cu));
  EXPECT_EQ(peek16(kNotice0D), 0xBEEF);
  EXPECT_EQ(peek32(kCount0D), 32u);
  // Now the notice equals the node id, so the running count of 3 must not be restarted.
  poke16(kNotice0D, 0x0010);
  poke32(kCount0D, 3);
  ASSERT_TRUE(run(0x800AB61Cu));
  EXPECT_EQ(peek32(kCount0D), 3u);
  // 0x0F watcher: +860 differs from +864 -> notice, 32 frames, 0x0D stops.
  poke16(kRecord1 + PR_JUMP_ID, 0xFFF0);
  poke32(kCount0D, 9);
  ASSERT_TRUE(run(0x800AB650u));
  EXPECT_EQ(peek16(kNotice0F), 0xFFF0);
  EXPECT_EQ(peek32(kCount0F), 32u);
  EXPECT_EQ(peek32(kCount0D), 0u);
  // With both ids equal nothing is armed, and the 0x0D count of 9 keeps running.
  poke16(kRecord1 + PR_JUMP_ID, 0x0010);
  poke32(kCount0F, 4);
  poke32(kCount0D, 9);
  ASSERT_TRUE(run(0x800AB650u));
  EXPECT_EQ(peek32(kCount0F), 4u);
  EXPECT_EQ(peek32(kCount0D), 9u);
}

TEST_F(ShortMessagesTest, Message10MarksBothPlayers) {
  stub(kReloadRequest);
  EXPECT_EQ(encode(0x800AB874u, 0), std::vector<u8>{0x10});
  EXPECT_EQ(decode(0x800AB884u, 0x10, {}), 0);
  ASSERT_EQ(calls().size(), 2u);
  // One message makes two calls, the first record before the second.
  EXPECT_EQ(calls()[0].a[0], kRecords);
  EXPECT_EQ(calls()[1].a[0], kRecord1);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(ShortMessagesTest, EntryMessagesCarryValueIdAndSelector) {
  poke16(kArgs, 18);
  // The entry id is reached through this pointer, not held in the argument block.
  poke32(kArgs + 4, 0x80620000u);
  poke16(0x80620000u, 5);
  // Only the low byte of this word is sent, so 0xFFFFFF09 goes out as 0x09.
  poke32(kArgs + 8, 0xFFFFFF09u);
  EXPECT_EQ(encode(0x800AB8CCu), (std::vector<u8>{0x11, 0x00, 0x12, 0x00, 0x05, 0x09}));
  EXPECT_EQ(encode(0x800AB920u), (std::vector<u8>{0x12, 0x00, 0x12, 0x00, 0x05, 0x09}));
  EXPECT_EQ(encode(0x800ABA8Cu), (std::vector<u8>{0x13, 0x00, 0x05}));
}

TEST_F(ShortMessagesTest, EntryDecodersCreateTheOtherCopy) {
  struct C {
    u32 addr;
    std::vector<u8> ops;
    s32 length;
    u32 a0, entry_id, a2, a3;
    u32 create;
  };
  // The halfwords are sign-extended, FF FE becoming 0xFFFFFFFE, but the selector byte is not: 0xF0
  // stays 0xF0. Messages 0x11 and 0x12 differ in the last argument, 0 or 1. Message 0x13 carries
  // just the entry id, so its decoder passes -1 as the first argument to the local setup.
  const std::vector<C> cases = {
      {0x800AB974u, {0x00, 0x12, 0x00, 0x05, 0x09}, 5, 18, 5, 9, 0, kSetupLinked},
      {0x800ABA00u, {0xFF, 0xFE, 0x80, 0x01, 0xF0}, 5, 0xFFFFFFFEu, 0xFFFF8001u, 0xF0, 1, kSetupLinked},
      {0x800ABABCu, {0x80, 0x01}, 2, 0xFFFFFFFFu, 0xFFFF8001u, 0, 0, kSetupLocal},
  };
  for (const C& c : cases) {
    SetUp();
    // The descriptor is looked up first, and the returned address must be handed on as the second
    // argument of the setup call.
    stub_ret(kDescriptorOf, 0x80631234u);
    stub(kSetupLinked);
    stub(kSetupLocal);
    EXPECT_EQ(decode(c.addr, 0x11, c.ops), c.length);
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0].addr, kDescriptorOf);
    EXPECT_EQ(calls()[0].a[0], c.entry_id);
    EXPECT_EQ(calls()[1].addr, c.create);
    EXPECT_EQ(calls()[1].a[0], c.a0);
    EXPECT_EQ(calls()[1].a[1], 0x80631234u);
    // a2 and a3 are compared for the linked setup alone; the zeros in the last row are only
    // placeholders.
    if (c.create == kSetupLinked) {
      EXPECT_EQ(calls()[1].a[2], c.a2);
      EXPECT_EQ(calls()[1].a[3], c.a3);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// A record cut off by the end of the incoming stream is not applied and
// ends the walk at the stream's end.
TEST_F(ShortMessagesTest, CutOffRecordsAreNotApplied) {
  stub(kDescriptorOf);
  stub(kSetupLinked);
  poke32(kRecords + PR_FLAGS, 1);
  poke16(kRecords + PR_NODE_ID, 0);
  for (u32 addr : {0x800AB790u, 0x800AB7E8u, 0x800AB974u, 0x800ABABCu}) {
    // One byte is left, while the shortest of these records needs two.
    g::r(g::A0, kInEnd - 1);
    ASSERT_TRUE(run(addr));
    EXPECT_EQ(g::r(g::V0), kInEnd) << std::hex << addr;
  }
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(peek32(kRecords + PR_FLAGS), 1u);
}

// The value decoders' cut-off: a 2-byte operand that ends on the stream's end
// is applied, one with 1 or 0 bytes left before the end is not (v0 = the
// stream's end). The operand bytes are laid at a0 and a0 + 1 in every case, so
// a decoder that read them past the end would apply them.
TEST_F(ShortMessagesTest, ValueDecodersCutOffBelowTwoBytes) {
  struct C {
    u32 addr;
    u8 hi, lo;
    u32 flags_after;
    u16 notice_after;
  };
  const std::vector<C> decoders = {
      {0x800AB790u, 0x12, 0x34, 0x00080001u, 0x7777},  // equals +860: bit 19
      {0x800AB7E8u, 0x56, 0x78, 0x08000001u, 0x5678},  // differs: bit 27, kept in +864
  };
  for (const C& c : decoders) {
    // With 3 bytes left the record ends before the stream's end, with 2 exactly on it; 1 and 0
    // must be refused.
    for (const u32 left : {3u, 2u, 1u, 0u}) {
      SetUp();
      poke32(kRecords + PR_FLAGS, 1);
      poke16(kRecords + PR_NODE_ID, 0x1234);
      poke16(kRecords + PR_JUMP_ID, 0x7777);
      const u32 a0 = kInEnd - left;
      // Written after SetUp, whose fill would otherwise cover them, and possibly beyond kInEnd.
      poke8(a0, c.hi);
      poke8(a0 + 1, c.lo);
      g::r(g::A0, a0);
      ASSERT_TRUE(run(c.addr));
      const bool applied = left >= 2;
      EXPECT_EQ(g::r(g::V0), applied ? a0 + 2 : kInEnd) << std::hex << c.addr << " " << left;
      EXPECT_EQ(peek32(kRecords + PR_FLAGS), applied ? c.flags_after : 1u) << std::hex << c.addr << " " << left;
      EXPECT_EQ(peek16(kRecords + PR_JUMP_ID), applied ? c.notice_after : 0x7777) << std::hex << c.addr << " " << left;
      TearDown();
    }
  }
}

// The cut-off bound: a record one byte short of the stream's end is cut off,
// one that ends on the stream's end is applied.
TEST_F(ShortMessagesTest, CutOffBoundIsTheRecordsLength) {
  struct C {
    u32 addr, length;
  };
  const std::vector<C> cases = {{0x800AB974u, 5}, {0x800ABA00u, 5}, {0x800ABABCu, 2}};
  for (const C& c : cases) {
    for (const bool fits : {false, true}) {
      SetUp();
      stub_ret(kDescriptorOf, 0x80631234u);
      stub(kSetupLinked);
      stub(kSetupLocal);
      // For the 5-byte records this is kInEnd - 5 when they fit and kInEnd - 4 when they are one
      // byte short.
      const u32 a0 = kInEnd - c.length + (fits ? 0 : 1);
      g::r(g::A0, a0);
      ASSERT_TRUE(run(c.addr));
      EXPECT_EQ(g::r(g::V0), fits ? a0 + c.length : kInEnd) << std::hex << c.addr;
      // A record that fits gives two calls, descriptor and setup; a cut-off one must not even look
      // up the descriptor.
      EXPECT_EQ(calls().size(), fits ? 2u : 0u) << std::hex << c.addr << " " << fits;
      TearDown();
    }
  }
}

}  // namespace
