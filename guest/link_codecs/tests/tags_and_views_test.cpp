/*
 * Each test lays out guest memory, runs the encoder or decoder at a guest address, and compares
 * bytes, memory or registers with literal values, for messages 0x34 to 0x39. An encoder's result
 * begins with the opcode, while a decoder is given only the payload and must answer with the
 * number of payload bytes it consumed. Where a decoder calls another guest routine, a stub stands
 * in for it so that the arguments can be inspected.
 */
#include "guest/link_codecs/tests/link_codec_test.h"
#include "guest/testing/pool_bounds.h"

namespace {

using namespace link_codecs;

class TagsAndViewsTest : public LinkCodecTest {};

// The payload 80 01 05 is a signed 24-bit owner, so it is matched as 0xFF800105. Record 5 fails on
// the unextended owner and record 6 on its kind; record 7 gains bit 0x10000, and record 8 would
// match too but stays untouched because the walk stops at the first hit.
TEST_F(TagsAndViewsTest, TagFlagGoesToTheFirstMatchingKind12Record) {
  // Active list 5 -> 6 -> 7 -> 8.
  const std::vector<std::pair<s16, u32>> recs = {
      {12, 0x00800105u}, {3, 0xFF800105u}, {12, 0xFF800105u}, {12, 0xFF800105u}};
  for (size_t k = 0; k < recs.size(); ++k) {
    const s32 i = 5 + s32(k);
    fill(rec(i), object_pool::kRecordSize, 0);
    poke16(rec(i) + REC_KIND, u16(recs[k].first));
    poke32(rec(i) + FLIGHT_OWNER, recs[k].second);
    poke32(rec(i) + FLIGHT_STATE, 0x0000000Fu);
    poke16(rec(i) + REC_NEXT, u16(k + 1 < recs.size() ? i + 1 : -1));
  }
  poke16(kActiveHead, 5);
  EXPECT_EQ(decode(0x800ADF00u, 0x34, {0x80, 0x01, 0x05}), 3);
  EXPECT_EQ(peek32(rec(5) + FLIGHT_STATE), 0x0Fu);
  EXPECT_EQ(peek32(rec(6) + FLIGHT_STATE), 0x0Fu);
  EXPECT_EQ(peek32(rec(7) + FLIGHT_STATE), 0x1000Fu);
  EXPECT_EQ(peek32(rec(8) + FLIGHT_STATE), 0x0Fu);
  // An owner that no record holds, and then an empty list, still consume the three bytes, so the
  // next message in the stream is read from the right place.
  EXPECT_EQ(decode(0x800ADF00u, 0x34, {0x00, 0x00, 0x01}), 3);
  poke16(kActiveHead, 0xFFFF);
  EXPECT_EQ(decode(0x800ADF00u, 0x34, {0x80, 0x01, 0x05}), 3);
  poke16(kArgs, 0x8001);
  poke8(kArgs + 2, 0x05);
  EXPECT_EQ(encode(0x800ADECCu), (std::vector<u8>{0x34, 0x80, 0x01, 0x05}));
}

// The walk's head and next index on both sides of the pool's end: the pool's
// last record, a matching kind-12 record, gains the flag; an index past the
// pool, or below 0 other than -1, ends the walk as the end marker does, though
// the record past the pool would match too.
TEST_F(TagsAndViewsTest, WalkIndicesAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    for (const bool at_head : {false, true}) {
      SetUp();
      fill(rec(5), object_pool::kRecordSize, 0);
      poke16(rec(5) + REC_KIND, 3);
      // Record 5 has kind 3 and cannot match, so with the head at 5 the edge index is reached
      // through a next link rather than directly.
      poke16(rec(5) + REC_NEXT, u16(e.index));
      fill(rec(399), object_pool::kRecordSize, 0);
      poke16(rec(399) + REC_KIND, KIND_BALLISTIC);
      poke32(rec(399) + FLIGHT_OWNER, 0xFF800105u);
      poke32(rec(399) + FLIGHT_STATE, 0x0000000Fu);
      poke16(rec(399) + REC_NEXT, 0xFFFF);
      // The copy must follow all the writes to record 399, so that record 400 is a full match and
      // only the bounds check keeps it unflagged.
      pool_bounds::copy_record(399, 400);
      poke16(kActiveHead, at_head ? u16(e.index) : 5);
      EXPECT_EQ(decode(0x800ADF00u, 0x34, {0x80, 0x01, 0x05}), 3);
      EXPECT_EQ(peek32(rec(399) + FLIGHT_STATE), e.in_pool ? 0x1000Fu : 0x0Fu) << at_head;
      EXPECT_EQ(peek32(rec(400) + FLIGHT_STATE), 0x0Fu) << at_head;
      TearDown();
    }
  }
}

TEST_F(TagsAndViewsTest, CreationMessageRoundTrip) {
  poke8(kArgs + 1, 0x2A);
  poke32(kArgs + 4, 0x007FFFFFu);
  poke32(kArgs + 8, 0x00800000u);
  // Only the low 24 bits travel: this word arrives as 5, and 0x00800000 comes back sign-extended
  // as 0xFF800000. The halfword at +20 is not sent, and the decoder passes 0 in its place.
  poke32(kArgs + 12, 0x01000005u);
  poke16(kArgs + 16, 0x1111);
  poke16(kArgs + 18, 0x2222);
  poke16(kArgs + 20, 0x3333);
  poke16(kArgs + 22, 0xFFFF);
  const std::vector<u8> msg = encode(0x800ADFDCu);
  EXPECT_EQ(msg, (std::vector<u8>{0x35, 0x2A, 0x7F, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00, 0x05, 0x11, 0x11, 0x22,
                                  0x22, 0xFF, 0xFF}));
  std::vector<u32> seen;
  stub(kCreateByType, [&seen](u32) {
    // The words and halfwords are read during the call because they lie in the decoder's stack
    // frame, at +16 and +32 from its stack pointer.
    seen = {g::r(g::A0),
            g::rd32(g::r(g::A1)),
            g::rd32(g::r(g::A1) + 4),
            g::rd32(g::r(g::A1) + 8),
            g::rd16(g::r(g::A2)),
            g::rd16(g::r(g::A2) + 2),
            g::rd16(g::r(g::A2) + 4),
            g::r(g::A3),
            g::r(g::A1) - g::r(g::SP),
            g::r(g::A2) - g::r(g::SP)};
    // A result of -1 from the creation routine must not change the consumed count of 16.
    g::r(g::V0, 0xFFFFFFFFu);
  });
  EXPECT_EQ(decode(0x800AE0A0u, 0x35, std::vector<u8>(msg.begin() + 1, msg.end())), 16);
  EXPECT_EQ(seen, (std::vector<u32>{0x2A, 0x007FFFFFu, 0xFF800000u, 5, 0x1111, 0x2222, 0, 0xFFFFFFFFu, 16, 32}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(TagsAndViewsTest, EmptyMessagesConsumeTheirOperands) {
  EXPECT_EQ(encode(0x800AE1F4u), std::vector<u8>{0x36});
  EXPECT_EQ(decode(0x800AE204u, 0x36, {}), 0);
  poke8(kArgs, 0x9A);
  poke16(kArgs + 2, 0xBCDE);
  EXPECT_EQ(encode(0x800AE20Cu), (std::vector<u8>{0x37, 0x9A, 0xBC, 0xDE}));
  EXPECT_EQ(decode(0x800AE240u, 0x37, {1, 2, 3}), 3);
}

TEST_F(TagsAndViewsTest, ViewParametersTravel) {
  poke8(kArgs, 0x80);
  poke32(kArgs + 4, 0x12345678u);
  const std::vector<u8> msg = encode(0x800AE248u);
  EXPECT_EQ(msg, (std::vector<u8>{0x38, 0x80, 0x12, 0x34, 0x56, 0x78}));
  stub(kStatusSetMode);
  EXPECT_EQ(decode(0x800AE28Cu, 0x38, std::vector<u8>(msg.begin() + 1, msg.end())), 5);
  ASSERT_EQ(count(kStatusSetMode), 1);
  EXPECT_EQ(calls_of(kStatusSetMode)[0].a[0], 0x80u);
  EXPECT_EQ(calls_of(kStatusSetMode)[0].a[1], 0x12345678u);
}

TEST_F(TagsAndViewsTest, ViewFloatsAreScaledAndTruncated) {
  pokef(kViewScale, 256.0f);
  struct C {
    float a, b;
    std::vector<u8> out;
    u32 fpe;
  };  // fpe: products out of range, reported
  // 1.5 * 256 is 384, or 0x180, and -2.75 * 256 is -704, or 0xFFFFFD40. In the second case 1e30 is
  // out of range and gives 0x80000000 with one report, while -0.256 truncates towards zero to 0,
  // not to -1.
  const std::vector<C> cases = {
      {1.5f, -2.75f, {0x39, 0x00, 0x00, 0x01, 0x80, 0xFF, 0xFF, 0xFD, 0x40}, 0},
      {1e30f, -0.001f, {0x39, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 1},
  };
  for (const C& c : cases) {
    expect_reports(0, 0, c.fpe);
    pokef(kViewFloatA, c.a);
    pokef(kViewFloatB, c.b);
    EXPECT_EQ(encode_at_stream(0x800AE2ECu), c.out) << c.a;
    // V0 is the write position after the opcode and two words, nine bytes in all.
    EXPECT_EQ(g::r(g::V0), kPayload + 9);
  }
}

}  // namespace
