/*
 * Checks how an object's state is sent and taken over. The encoder picks one of the messages 0x14
 * to 0x19 from the object word and the repeat count, or sends nothing. Object 3 is the sender; its
 * bytes, or operands laid by hand, are then decoded into object 7, which the stubbed lookups find
 * by id. Decoders change an object only where its word has the remote bit 31, and they return the
 * position after the record either way. A record that runs past kInEnd is dropped whole.
 */
#include "guest/link_codecs/tests/link_codec_test.h"

namespace {

using namespace link_codecs;

class ObjectStateTest : public LinkCodecTest {
 protected:
  static constexpr u32 kEncode = 0x800ABB10u;
  // Object 3 with distinct field values.
  void sender(u32 word) {
    // This has to come first, because object() fills the whole record with 0x5C and would wipe the
    // fields set below.
    object(3, 0x0123, word);
    const u32 r = rec(3);
    poke16(r + OBJ_COUNT16, 0x4567);
    poke8(r + OBJ_COUNT8, 0x89);
    poke32(r + OBJ_STATE_SLOT_A, 0xA0A1A2A3u);
    poke32(r + OBJ_STATE_SLOT_B, 0xB0B1B2B3u);
    poke32(r + OBJ_STATE_SLOT_BYTES, 0xC0C1C2C3u);
    // The upper halfword of this word is also the repeat count; 0xD0D1 is negative when read as
    // signed.
    poke32(r + OBJ_STATE_REPEATS, 0xD0D1D2D3u);
    poke16(r + OBJ_PARENT_ID, 0xE0E1);
    poke16(r + OBJ_PARENT_PART_NO, 0x1234);
    poke16(r + REC_ID, 0x0123);
    poke16(r + OBJ_TRACK_SELECT, 0x0F01);
    poke16(r + OBJ_TRACK_FRAME, 0x0F02);
    // Positions travel as their low 24 bits, so the leading 0x01 here is lost on the way:
    // 0x01234567 is sent as 23 45 67 and arrives as 0x00234567.
    poke32(r + OBJ_LOCAL_POS, 0x01234567u);
    poke32(r + (OBJ_LOCAL_POS + 4), 0x00876543u);
    poke32(r + (OBJ_LOCAL_POS + 8), 0xFFFFFFFFu);
    poke16(r + OBJ_LOCAL_ANGLES, 0x1A1B);
    poke16(r + OBJ_LOCAL_ANGLES + 2, 0x2A2B);
    poke16(r + OBJ_LOCAL_ANGLES + 4, 0x3A3B);
    poke16(r + OBJ_DRAW_FLAGS, 0x4A4B);
  }
  // The 26 bytes shared by messages 0x17, 0x18 and 0x19: id, track select and frame (6), three
  // 24-bit positions (9), three angles (6), the two counts (3) and the draw flags (2).
  static std::vector<u8> body() {
    return {0x01, 0x23, 0x0F, 0x01, 0x0F, 0x02, 0x23, 0x45, 0x67, 0x87, 0x65, 0x43, 0xFF,
            0xFF, 0xFF, 0x1A, 0x1B, 0x2A, 0x2B, 0x3A, 0x3B, 0x45, 0x67, 0x89, 0x4A, 0x4B};
  }
  static std::vector<u8> cat(std::vector<u8> a, const std::vector<u8>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

TEST_F(ObjectStateTest, EncoderChoosesTheMessageFromTheObjectWord) {
  const std::vector<u8> short14 = {0x14, 0x01, 0x23, 0x45, 0x67, 0x89};
  struct C {
    u32 word;
    std::vector<u8> out;
  };
  // With 0x10 set, something is sent only if 0x20 or 0x00800000 is set too, so 0x10 and 0x50 alone
  // give an empty message. Adding 0x40 turns the short 0x16 into a form with the full body.
  // Message 0x18 puts the repeat word before the body; 0x19 puts the parent id and the low byte of
  // the part number there, so 0x1234 goes out as 0x34.
  const std::vector<C> cases = {
      {0x00000030u, {0x16, 0x01, 0x23, 0x45, 0x67, 0x89}},
      {0x00800010u, {0x16, 0x01, 0x23, 0x45, 0x67, 0x89}},
      {0x00000010u, {}},
      {0x00000050u, {}},
      {0x00000070u, cat({0x17}, body())},
      {0x00900070u, cat({0x18, 0xD0, 0xD1, 0xD2, 0xD3}, body())},
      {0x00800050u, cat({0x19, 0xE0, 0xE1, 0x34}, body())},
  };
  for (const C& c : cases) {
    SetUp();
    sender(c.word);
    EXPECT_EQ(encode_at_stream(kEncode, block(3)), c.out) << std::hex << c.word;
    TearDown();
  }
}

TEST_F(ObjectStateTest, RepeatCountSendsTheLongFormThenTheShort) {
  sender(0);
  // Each long form uses up one repeat: 2 gives long, 1 gives long, and 0 gives the short form.
  poke16(rec(3) + OBJ_STATE_REPEATS, 2);
  const std::vector<u8> long15 = {0x15, 0xA0, 0xA1, 0xA2, 0xA3, 0xB0, 0xB1, 0xB2, 0xB3,
                                  0xC0, 0xC1, 0xC2, 0xC3, 0x01, 0x23, 0x45, 0x67, 0x89};
  const std::vector<u8> short14 = {0x14, 0x01, 0x23, 0x45, 0x67, 0x89};
  EXPECT_EQ(encode_at_stream(kEncode, block(3)), long15);
  EXPECT_EQ(peek16(rec(3) + OBJ_STATE_REPEATS), 1);
  EXPECT_EQ(encode_at_stream(kEncode, block(3)), long15);
  EXPECT_EQ(encode_at_stream(kEncode, block(3)), short14);
  EXPECT_EQ(peek16(rec(3) + OBJ_STATE_REPEATS), 0);
  // The count is tested as signed: a negative one sends the short form and is not counted down
  // further.
  poke16(rec(3) + OBJ_STATE_REPEATS, u16(-5));
  EXPECT_EQ(encode_at_stream(kEncode, block(3)), short14);
  EXPECT_EQ(s16(peek16(rec(3) + OBJ_STATE_REPEATS)), -5);
  EXPECT_EQ(encode_at_stream(0x800ABDF0u, block(3)), (std::vector<u8>{0x1A, 0x01, 0x23}));
}

// Encoded by one cabinet, decoded into the other cabinet's copy.
TEST_F(ObjectStateTest, LongFormsArriveInTheRemoteCopy) {
  struct C {
    u32 word, copy_word;
    u32 decoder;
    s32 length;
    u32 word_after;
    u16 action_after;
    u32 repeat_after;
    u16 binding_after;
  };
  // A remote copy gets bit 28 in every row. Bit 1 and the new track select need 0x40 in the copy's
  // own word, as the second row shows by keeping 0x7777. The repeat word of message 0x18 is
  // likewise stored only where the copy has 0x00100000; without it the operand is skipped, and the
  // length stays 30.
  const std::vector<C> cases = {
      {0x00000070u, 0x80000040u, 0x800AC0E8u, 26, 0x90000042u, 0x0F01, 0x77777777u, 0x7777},
      {0x00000070u, 0x80000000u, 0x800AC0E8u, 26, 0x90000000u, 0x7777, 0x77777777u, 0x7777},
      {0x00900070u, 0x80100040u, 0x800AC360u, 30, 0x90100042u, 0x0F01, 0xD0D1D2D3u, 0x7777},
      {0x00900070u, 0x80000040u, 0x800AC360u, 30, 0x90000042u, 0x0F01, 0x77777777u, 0x7777},
      {0x00800050u, 0x80000040u, 0x800AC620u, 29, 0x90000042u, 0x0F01, 0x77777777u, 0x0034},
  };
  for (const C& c : cases) {
    SetUp();
    sender(c.word);
    const std::vector<u8> msg = encode_at_stream(kEncode, block(3));
    object(7, 0x0123, c.copy_word);
    const u32 r = rec(7);
    // Laid after object(), so that fields in this range which a message leaves alone read 0x77
    // instead of 0x5C.
    fill(r + 160, 140, 0x77);
    poke8(r + OBJ_COUNTDOWNS, 0xE7);
    lookups({{0x0123, 7}});
    EXPECT_EQ(decode(c.decoder, msg[0], std::vector<u8>(msg.begin() + 1, msg.end())), c.length);
    EXPECT_EQ(peek32(r + OBJ_STATE_FLAGS), c.word_after) << std::hex << c.word << " " << c.copy_word;
    EXPECT_EQ(peek16(r + OBJ_TRACK_SELECT), c.action_after);
    EXPECT_EQ(peek32(r + OBJ_STATE_REPEATS), c.repeat_after);
    EXPECT_EQ(peek16(r + OBJ_PARENT_PART_NO), c.binding_after);
    // The decoder clears the low bits of this byte and keeps the high digit, 0xE7 becoming 0xE0.
    EXPECT_EQ(peek8(r + OBJ_COUNTDOWNS), 0xE0);
    EXPECT_EQ(peek16(r + OBJ_TRACK_FRAME), 0x0F02);
    EXPECT_EQ(peek32(r + OBJ_LOCAL_POS), 0x00234567u);
    // The 24-bit value is sign-extended: 0x876543 has its top bit set and becomes 0xFF876543,
    // while 0x234567 stays positive.
    EXPECT_EQ(peek32(r + (OBJ_LOCAL_POS + 4)), 0xFF876543u);
    EXPECT_EQ(peek32(r + (OBJ_LOCAL_POS + 8)), 0xFFFFFFFFu);
    EXPECT_EQ(peek16(r + OBJ_LOCAL_ANGLES + 4), 0x3A3B);
    EXPECT_EQ(peek16(r + OBJ_COUNT16), 0x4567);
    EXPECT_EQ(peek8(r + OBJ_COUNT8), 0x89);
    // The count is stored as a single byte; a wider store would overwrite the 0x5C next to it.
    EXPECT_EQ(peek8(r + OBJ_COUNT8 + 1), 0x5C);
    EXPECT_EQ(peek16(r + OBJ_DRAW_FLAGS), 0x4A4B);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ObjectStateTest, ActionBitOnlyForAChangeInTheLowTenBits) {
  sender(0x70);
  const std::vector<u8> msg = encode_at_stream(kEncode, block(3));
  object(7, 0x0123, 0x80000040u);
  // 0xFF01 and 0x0F01 both give 0x301 in their low ten bits, so bit 1 stays clear below, yet the
  // whole halfword is replaced.
  poke16(rec(7) + OBJ_TRACK_SELECT, 0xFF01);  // same action number, other flags
  lookups({{0x0123, 7}});
  decode(0x800AC0E8u, 0x17, std::vector<u8>(msg.begin() + 1, msg.end()));
  EXPECT_EQ(peek32(rec(7) + OBJ_STATE_FLAGS), 0x90000040u);
  EXPECT_EQ(peek16(rec(7) + OBJ_TRACK_SELECT), 0x0F01);
}

TEST_F(ObjectStateTest, ShortFormsApplyOnlyToRemoteCopies) {
  const std::vector<u8> ops15 = {0xA0, 0xA1, 0xA2, 0xA3, 0xB0, 0xB1, 0xB2, 0xB3, 0xC0,
                                 0xC1, 0xC2, 0xC3, 0x01, 0x23, 0x45, 0x67, 0x89};
  struct C {
    u32 decoder;
    std::vector<u8> ops;
    u32 word;
    u16 id;
    s32 length;
    bool applied;
  };
  // The third row sets every bit except the remote one. In the fourth the only known id is 0x0124,
  // so the message's 0x0123 finds nothing. Both must leave the record as it was and still return
  // the full length.
  const std::vector<C> cases = {
      {0x800ABE24u, {0x01, 0x23, 0x45, 0x67, 0x89}, 0x80000000u, 0x0123, 5, true},
      {0x800AC044u, {0x01, 0x23, 0x45, 0x67, 0x89}, 0x80000000u, 0x0123, 5, true},
      {0x800ABE24u, {0x01, 0x23, 0x45, 0x67, 0x89}, 0x7FFFFFFFu, 0x0123, 5, false},
      {0x800ABE24u, {0x01, 0x23, 0x45, 0x67, 0x89}, 0x80000000u, 0x0124, 5, false},
      {0x800ABEC8u, ops15, 0x80000000u, 0x0123, 17, true},
  };
  for (const C& c : cases) {
    SetUp();
    object(7, c.id, c.word);
    poke8(rec(7) + OBJ_COUNTDOWNS, 0xE7);
    lookups({{c.id, 7}});
    EXPECT_EQ(decode(c.decoder, 0x14, c.ops), c.length);
    // Unlike the long forms, which set bit 28, the short ones leave the object word untouched.
    EXPECT_EQ(peek32(rec(7) + OBJ_STATE_FLAGS), c.word);
    EXPECT_EQ(peek16(rec(7) + OBJ_COUNT16), c.applied ? 0x4567 : 0x5C5C);
    EXPECT_EQ(peek8(rec(7) + OBJ_COUNT8), c.applied ? 0x89 : 0x5C);
    EXPECT_EQ(peek8(rec(7) + OBJ_COUNTDOWNS), c.applied ? 0xE0 : 0xE7);
    if (c.length == 17) {
      EXPECT_EQ(peek32(rec(7) + OBJ_STATE_SLOT_A), 0xA0A1A2A3u);
      EXPECT_EQ(peek32(rec(7) + OBJ_STATE_SLOT_B), 0xB0B1B2B3u);
      EXPECT_EQ(peek32(rec(7) + OBJ_STATE_SLOT_BYTES), 0xC0C1C2C3u);
    }
    TearDown();
  }
}

TEST_F(ObjectStateTest, IdMessageNotesTheIdSignExtended) {
  stub(kHandoverRequest);
  EXPECT_EQ(decode(0x800AC8D0u, 0x1A, {0xFF, 0xFF}), 2);
  ASSERT_EQ(count(kHandoverRequest), 1);
  EXPECT_EQ(calls_of(kHandoverRequest)[0].a[0], 0xFFFFFFFFu);
}

TEST_F(ObjectStateTest, CutOffBodyEndsTheWalk) {
  lookups({});
  // Only 20 of the 26 operand bytes lie before the stream's end.
  g::r(g::A0, kInEnd - 20);
  ASSERT_TRUE(run(0x800AC0E8u));
  EXPECT_EQ(g::r(g::V0), kInEnd);
  EXPECT_TRUE(calls().empty());
}

// The incoming frame comes from the other cabinet: a record whose operands
// would run past the end of the incoming stream is not applied (no lookup,
// nothing written) and ends the walk at the stream's end; one that ends on
// the stream's end is read and applied as any other. (Read as the program
// reads it, such a record would take its last operands from the bytes past
// the stream.)
TEST_F(ObjectStateTest, RecordsRunningPastTheStreamAreNotApplied) {
  struct C {
    u32 addr, length;
  };
  const std::vector<C> cases = {{0x800ABE24u, 5},  {0x800AC044u, 5},  {0x800ABEC8u, 17}, {0x800AC0E8u, 26},
                                {0x800AC360u, 30}, {0x800AC620u, 29}, {0x800AC8D0u, 2}};
  for (const C& c : cases) {
    for (const bool fits : {false, true}) {
      SetUp();
      lookups({});
      // The decoder at 0x800AC8D0 makes this call instead of a lookup, so it needs its own stub
      // for the call check below.
      stub(kHandoverRequest);
      // For a length of 26 this is kInEnd - 26 when the record fits and kInEnd - 25 when its last
      // byte falls outside.
      const u32 a0 = kInEnd - c.length + (fits ? 0 : 1);
      poke8(a0 - 1, 0x14);
      g::r(g::A0, a0);
      ASSERT_TRUE(run(c.addr));
      EXPECT_EQ(g::r(g::V0), fits ? a0 + c.length : kInEnd) << std::hex << c.addr << " " << fits;
      // The lookups know no id, but the attempt itself is recorded, which is enough to tell a
      // record that was read from one that was dropped.
      EXPECT_EQ(calls().empty(), !fits) << std::hex << c.addr << " " << fits;
      TearDown();
    }
  }
}

}  // namespace
