/*
 * Runs the frame header's writer and reader on prepared memory and checks the bytes and words they
 * leave. The writer goes through encode_at_stream, the reader takes bytes laid at kInData, and the
 * last case hands one's output to the other. A header is three bytes long, or eight when flag bit
 * 4 announces a stamp. The table cases rebuild the fixture for each row, so no row sees words
 * changed by the one before.
 */
#include "guest/link_codecs/tests/link_codec_test.h"

namespace {

using namespace link_codecs;

class FrameHeaderTest : public LinkCodecTest {
 protected:
  void SetUp() override {
    LinkCodecTest::SetUp();
    poke8(kGameFlags, 0xA1);
    poke8(kPeerStatus, 0xB2);
    poke32(kOwnStamp, 0x12345678u);
    poke8(kLinkSetting, 0xFD);  // setting 5
    // Setting and side share the header's last byte: 5 * 2 + 1 gives the 0x0B in the writer's last
    // row.
    poke32(kSide, 3);           // side bit 1
  }
};

TEST_F(FrameHeaderTest, WriterFlagsFollowPressesPauseAndStampState) {
  struct C {
    u16 p2new, sysnew, dip, pause, repeat;
    u32 peer_stamp, wanted;
    std::vector<u8> out;
  };
  // Flag bit 1 comes from 0x100 in p2new, or from 0x200 in sysnew while dip bit 0x80 is clear; row
  // five sets that dip bit and the same press sends nothing. A zero peer stamp raises bit 3, and a
  // wanted value of 8 adds bit 4 and five more bytes.
  const std::vector<C> cases = {
      {0, 0, 0, 0, 0, 0, 0, {0x08, 0xA1, 0xB2}},
      {0x100, 0, 0x80, 0, 0, 7, 0, {0x02, 0xA1, 0xB2}},
      {0x100, 0, 0x80, 0xFFFF, 0, 7, 0, {0x03, 0xA1, 0xB2}},
      {0, 0x200, 0x00, 0, 0, 7, 0, {0x02, 0xA1, 0xB2}},
      {0, 0x200, 0x80, 1, 0, 7, 0, {0x00, 0xA1, 0xB2}},
      {0, 0xFDFF, 0x00, 1, 0x200, 7, 0, {0x04, 0xA1, 0xB2}},
      {0, 0, 0, 0, 0, 0, 8, {0x18, 0xA1, 0xB2, 0x12, 0x34, 0x56, 0x78, 0x0B}},
  };
  for (const C& c : cases) {
    SetUp();
    poke16(kP2New, c.p2new);
    poke16(kSwitchNew, c.sysnew);
    script_read(kDipSwitches, {c.dip});
    poke16(kPause, c.pause);
    poke16(kP2Repeat, c.repeat);
    poke32(kPeerStamp, c.peer_stamp);
    poke32(kStampWanted, c.wanted);
    EXPECT_EQ(encode_at_stream(kWriteHeader), c.out) << c.p2new << " " << c.sysnew << " " << c.dip;
    // The 0xEE laid by SetUp must survive just past the header, which shows that nothing was
    // written beyond the stream pointer.
    EXPECT_EQ(peek8(kPayload + c.out.size()), 0xEE);
    TearDown();
  }
}

TEST_F(FrameHeaderTest, ReaderTakesStatusPauseAndStamp) {
  struct C {
    u8 flags;
    s32 timeout;
    u16 pause;
    u16 pause_after;
    u32 game_flags_after;
    u32 wanted_after;
    s32 length;
  };
  const std::vector<C> cases = {
      {0x03, 16, 0, 1, 0x00000001u, 0, 3},  // toggle to paused
      {0x03, 0, 0, 0, 0x00000001u, 0, 3},   // not linked: pause kept
      {0x06, 16, 1, 0, 0x00000001u, 0, 3},  // toggle to running; resume has no effect
      {0x04, 16, 1, 1, 0x00000101u, 0, 3},  // resume while paused
      {0x04, -1, 1, 1, 0x00000001u, 0, 3},  // not linked
      {0x0B, 0, 0, 0, 0x00000001u, 8, 3},   // stamp asked for even while not linked
      {0xF0, 16, 0, 0, 0x00000001u, 0, 8},  // stamp follows; bits 5-7 ignored
  };
  for (const C& c : cases) {
    SetUp();
    poke32(kLinkTimeout, u32(c.timeout));
    poke16(kPause, c.pause);
    poke32(kFlowFlags, 1);
    // No row expects 0x55, so the reader has to rewrite this word to 0 or 8 from flag bit 3.
    poke32(kStampWanted, 0x55);
    poke32(kPeerStamp, 0);
    poke32(kPeerSide, 0xFFFFFFFFu);
    poke32(kPeerSetting, 0xFFFFFFFFu);
    poke_bytes(kInData, {c.flags, 0x31, 0x42, 0xCA, 0xFE, 0xBA, 0xBE, 0x0D});
    g::r(g::A0, kInData);
    ASSERT_TRUE(run(kReadHeader));
    EXPECT_EQ(g::r(g::V0), kInData + u32(c.length)) << int(c.flags);
    EXPECT_EQ(peek16(kPause), c.pause_after) << int(c.flags);
    EXPECT_EQ(peek32(kFlowFlags), c.game_flags_after) << int(c.flags);
    EXPECT_EQ(peek32(kStampWanted), c.wanted_after) << int(c.flags);
    // The 0xB2 from SetUp has to be moved here before the incoming 0x31 replaces it.
    EXPECT_EQ(peek8(kPeerStatus2), 0xB2);
    EXPECT_EQ(peek8(kPeerStatus), 0x31);
    EXPECT_EQ(peek8(kEcho), 0x42);
    if (c.length == 8) {
      EXPECT_EQ(peek32(kPeerStamp), 0xCAFEBABEu);
      // The last byte 0x0D splits into side 1 (bit 0) and setting 6 (the bits above it).
      EXPECT_EQ(peek32(kPeerSide), 1u);
      EXPECT_EQ(peek32(kPeerSetting), 6u);
    } else {
      EXPECT_EQ(peek32(kPeerStamp), 0u);
      EXPECT_EQ(peek32(kPeerSide), 0xFFFFFFFFu);
    }
    TearDown();
  }
}

// One cabinet's header read by the other, as in the stamp exchange.
TEST_F(FrameHeaderTest, WrittenHeaderReadsBack) {
  poke32(kStampWanted, 8);
  poke32(kPeerStamp, 0);
  poke32(kStreamPtr, kInData);
  ASSERT_TRUE(run(kWriteHeader));
  EXPECT_EQ(peek32(kStreamPtr), kInData + 8);
  g::r(g::A0, kInData);
  ASSERT_TRUE(run(kReadHeader));
  EXPECT_EQ(g::r(g::V0), kInData + 8);
  EXPECT_EQ(peek32(kPeerStamp), 0x12345678u);
  EXPECT_EQ(peek32(kPeerSide), 1u);
  EXPECT_EQ(peek32(kPeerSetting), 5u);
  EXPECT_EQ(peek32(kStampWanted), 8u);
}

}  // namespace
