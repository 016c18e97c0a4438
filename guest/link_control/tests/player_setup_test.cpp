/*
 * Checks the set-up message, opcode 0x55, which carries one entry for each of the two player
 * records plus a single pair of 24-bit counters. The encoder builds it from two 28-byte entries at
 * kArgs. The decoder crosses the entries over, entry A to record 1 and entry B to record 0, and
 * for each looks up the key, runs the record set-up and then writes message values over what the
 * set-up left. The three routines it calls are stubbed, so the tests can check their order and
 * arguments.
 */
#include "guest/link_codecs/tests/link_codec_test.h"
#include "guest/link_control/link_control.h"

namespace {

using namespace link_control;

constexpr u32 kEncode = 0x800B03C4u, kDecode = 0x800B058Cu;
constexpr u32 kRec[2] = {kRecords, kRecord1};

class PlayerSetupTest : public LinkCodecTest {
 protected:
  void SetUp() override {
    LinkCodecTest::SetUp();
    for (u32 r : kRec) fill(r, player_record::kRecordSize, 0x77);
    // Guard bytes just past record 1, which show a write that runs over its end.
    fill(kRecord1 + player_record::kRecordSize, 16, 0xC5);
    // The key table answers key + 0x1000; the set-up routine leaves what a
    // fresh set-up leaves in the fields the message writes afterwards.
    stub(kKeyEntry, [](u32) { g::r(g::V0, g::r(g::A0) + 0x1000); });
    stub(kRecordInit, [](u32) {
      const u32 r = kRecords + player_record::kRecordSize * g::r(g::A0);
      // These values differ from the 0x77 fill, so a test can tell a field the set-up wrote from
      // one nobody touched and from one the message wrote later.
      g::wr16(r + PR_MARK_A, 0xFFFF);
      g::wr16(r + PR_MARK_B, 0xFFFF);
      g::wr32(r + PR_TIME_A, 0xFFFFFFFFu);
      g::wr32(r + PR_TIME_B, 0xFFFFFFFFu);
      g::wr32(r + PR_SEG_FRAMES, 0);
      g::wr8(r + PR_PROGRESS, 0x00);
    });
    stub(kSegmentOpen);
  }
};

// Entry 0 takes 22 bytes and entry 1 takes 16, because only entry 0 carries the two counters; with
// the opcode that makes 39. The 0xAB and 0xEE top bytes must not appear, since those words are
// sent as 24 bits.
TEST_F(PlayerSetupTest, EncoderSendsBothEntriesAndOwnCountersOnce) {
  for (u32 k = 0; k < 2; ++k) {
    const u32 e = kArgs + 28 * k, t = 0x10 * k;
    poke16(e + 0, u16(0x8101 + t));
    poke16(e + 2, u16(0x8202 + t));
    poke32(e + 4, 0xAB030405u + t);
    poke16(e + 8, u16(0x0607 + t));
    poke16(e + 10, u16(0x0809 + t));
    poke16(e + 12, u16(0x0A0B + t));
    poke8(e + 14, u8(0x0C + t));
    poke32(e + 16, 0xEE0D0E0Fu + t);
    poke32(e + 20, 0xEE111213u + t);
    poke16(e + 24, u16(0x1415 + t));
  }
  EXPECT_EQ(encode(kEncode),
            (std::vector<u8>{0x55, 0x81, 0x01, 0x82, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                             0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x11, 0x12, 0x13, 0x14, 0x15, 0x81, 0x11, 0x82,
                             0x12, 0x03, 0x04, 0x15, 0x06, 0x17, 0x08, 0x19, 0x0A, 0x1B, 0x1C, 0x14, 0x25}));
  EXPECT_EQ(g::r(g::V0), kPayload + 39);
}

struct Entry {
  u16 key, start;
  u32 state24;
  u16 track, a, b;
  u8 setup;
  u16 code;
};
// Builds one entry's operand bytes, big-endian. The counters go before the code, and only the
// first entry has them: 22 bytes with, 16 without.
std::vector<u8> wire(const Entry& e, bool with_xy, u32 x, u32 y) {
  std::vector<u8> v = {u8(e.key >> 8),
                       u8(e.key),
                       u8(e.start >> 8),
                       u8(e.start),
                       u8(e.state24 >> 16),
                       u8(e.state24 >> 8),
                       u8(e.state24),
                       u8(e.track >> 8),
                       u8(e.track),
                       u8(e.a >> 8),
                       u8(e.a),
                       u8(e.b >> 8),
                       u8(e.b),
                       e.setup};
  if (with_xy)
    for (u32 w : {x, y}) v.insert(v.end(), {u8(w >> 16), u8(w >> 8), u8(w)});
  v.insert(v.end(), {u8(e.code >> 8), u8(e.code)});
  return v;
}

TEST_F(PlayerSetupTest, DecoderCrossesEntriesOverAndKeepsTheMessageValues) {
  struct C {
    Entry a, b;
    u32 x, y;
    s32 x_word, y_word;
  };
  const std::vector<C> cases = {
      // Keys agree, plain track positions, small counters and codes.
      {{0x0102, 0x0102, 0x123456, 0x0033, 0x1111, 0x2222, 0x5A, 0x7FFF},
       {0x8304, 0x8304, 0xFEDCBA, 0xFFFF, 0x3333, 0x4444, 0xA5, 0x8000},
       0x7FFFFF,
       0x000001,
       0x007FFFFF,
       1},
      // Keys differ from their start keys, sign bits in the counters, the
      // track marker on both entries.
      {{0x0102, 0x0103, 0x800000, 0xFFFE, 0x1111, 0x2222, 0x01, 0x0001},
       {0x8304, 0x0304, 0x000000, 0x8000, 0x3333, 0x4444, 0x02, 0x1234},
       0x800000,
       0xFFFFFF,
       s32(0xFF800000u),
       -1},
  };
  for (const C& c : cases) {
    SetUp();
    std::vector<u8> ops = wire(c.a, true, c.x, c.y);
    const std::vector<u8> b = wire(c.b, false, 0, 0);
    ops.insert(ops.end(), b.begin(), b.end());
    ASSERT_EQ(ops.size(), 38u);
    EXPECT_EQ(decode(kDecode, 0x55, ops), 38);
    // Entry A goes to record 1, entry B to record 0.
    const Entry* e[2] = {&c.b, &c.a};
    std::vector<u32> want;
    for (int k : {1, 0}) {
      const Entry& s = *e[k];
      want.push_back(kKeyEntry);
      want.push_back(kRecordInit);
      // A track value below -1 as a signed number is a marker: 0xFFFE (-2) and 0x8000 open a
      // segment, while 0xFFFF (-1) is stored as a plain position.
      if (s16(s.track) < -1) want.push_back(kSegmentOpen);
    }
    EXPECT_EQ(called_addrs(), want);
    const auto setups = calls_of(kRecordInit);
    ASSERT_EQ(setups.size(), 2u);
    for (int n = 0; n < 2; ++n) {
      // Record 1 is set up first, so call 0 belongs to record 1.
      const u32 k = 1 - n;
      const Entry& s = *e[k];
      const u32 r = kRec[k];
      SCOPED_TRACE(k);
      EXPECT_EQ(setups[n].a[0], k);
      // The key is sign-extended before the lookup: 0x8304 is passed as 0xFFFF8304, and the stub
      // answers 0xFFFF9304.
      EXPECT_EQ(setups[n].a[1], u32(s32(s16(s.key))) + 0x1000);
      // Bit 30 is set for both records and bit 31 for record 1 only, above the 24 bits from the
      // message.
      EXPECT_EQ(setups[n].a[2], (k == 1 ? 0xC0000000u : 0x40000000u) | s.state24);
      EXPECT_EQ(setups[n].a[3], s.key == s.start ? 1u : 0u);
      // The set-up byte is stored before the set-up call (which clears it
      // here): the message's byte must not survive.
      EXPECT_EQ(peek8(r + PR_PROGRESS), 0x00);
      // Both records get the same counter pair, sign-extended from 24 bits: 0x800000 becomes
      // 0xFF800000.
      EXPECT_EQ(peek32(r + PR_TIME_A), u32(c.x_word));
      EXPECT_EQ(peek32(r + PR_TIME_B), u32(c.y_word));
      EXPECT_EQ(peek32(r + PR_SEG_FRAMES), u32(s32(s16(s.code))));
      // With the marker the decoder leaves the position alone, so the 0x7777 fill is still there.
      EXPECT_EQ(peek16(r + PR_TRACK_POS), s16(s.track) < -1 ? 0x7777 : s.track);
      // The message's marks are applied only when key and start key agree; otherwise the 0xFFFF
      // left by the set-up stays.
      EXPECT_EQ(peek16(r + PR_MARK_A), s.key == s.start ? s.a : 0xFFFF);
      EXPECT_EQ(peek16(r + PR_MARK_B), s.key == s.start ? s.b : 0xFFFF);
    }
    for (const auto& st : calls_of(kSegmentOpen)) EXPECT_TRUE(st.a[0] == kRecords || st.a[0] == kRecord1);
    EXPECT_EQ(peek8(kRecord1 + player_record::kRecordSize), 0xC5);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PlayerSetupTest, SetupByteIsWrittenBeforeTheSetUpCall) {
  u32 seen = 0;
  // Replaces the fixture's stub and shifts in the byte found at each call. Record 1 comes first
  // with 0x5A, then record 0 with 0xA5, giving 0x5AA5.
  stub(kRecordInit,
       [&seen](u32) { seen = seen << 8 | g::rd8(kRecords + player_record::kRecordSize * g::r(g::A0) + PR_PROGRESS); });
  std::vector<u8> ops = wire({1, 1, 0, 0, 0, 0, 0x5A, 0}, true, 0, 0);
  const std::vector<u8> b = wire({1, 1, 0, 0, 0, 0, 0xA5, 0}, false, 0, 0);
  ops.insert(ops.end(), b.begin(), b.end());
  EXPECT_EQ(decode(kDecode, 0x55, ops), 38);
  EXPECT_EQ(seen, 0x5AA5u);
}

// Only 20 of the 38 bytes fit before the end of the incoming data. The decoder consumes those 20
// but makes no call and leaves the record's fill in place, so no half-read entry is applied.
TEST_F(PlayerSetupTest, MessageCutOffByTheFrameEndIsNotApplied) {
  const u32 at = kInEnd - 20;
  EXPECT_EQ(decode(kDecode, 0x55, std::vector<u8>(20, 0x11), at), s32(kInEnd - at));
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(peek8(kRecord1 + PR_PROGRESS), 0x77);
}

}  // namespace
