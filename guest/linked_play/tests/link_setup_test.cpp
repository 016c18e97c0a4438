/*
 * Follows link setup from both ends: the builders that write messages 1 and 2, the decoders that
 * store the peer's copy, the receive steps that pick a handler table, the decision that compares
 * both sides, and the reset. They share state in guest memory: the receive steps save the write
 * position from which a builder later starts, and the decoders fill the stamp and side that the
 * decision reads. The routines they call are stubbed, so the tests can check call order and
 * arguments.
 */
#include <vector>

#include "guest/link_codecs/tests/link_codec_test.h"
#include "guest/linked_play/linked_play.h"

namespace {

using namespace linked_play;

class LinkSetupTest : public LinkCodecTest {
 protected:
  void SetUp() override {
    LinkCodecTest::SetUp();
    for (u32 a :
         {kInterpret, kCloseFrame, kPauseSwitch, kCopyRefs, kInitQueue, kSetSendSwitch, kSelectEntry0, kPackRanking})
      stub(a);
    // A rising pattern makes a shifted or shortened copy of the block show up.
    for (u32 k = 0; k < kBlockSize; ++k) poke8(kOwnBlock + k, u8(0x30 + k));
  }
};

TEST_F(LinkSetupTest, BuildersWriteMessageEndAndClose) {
  for (u32 op : {1u, 2u}) {
    SetUp();
    // The builder has to start at the address held in kSetupPtr; kStreamPtr is where it leaves the
    // end position.
    const u32 p = kOutData + 11;
    fill(kOutData, 300, 0xEE);
    poke32(kSetupPtr, p);
    poke32(kOwnStamp, 0xA1B2C3D4u);
    poke8(kLinkSetting, 0xFD);  // bits 0-2 = 5
    poke32(kSide, 0xFFFFFFFFu);
    poke16(kMusicState, 0x8E7F);
    ASSERT_TRUE(run(op == 1 ? 0x800B2B10u : 0x800B2BBCu));
    // The sixth byte packs the side in bit 0 and the setting in bits 1-3: 5 << 1 | 1 = 0x0B. With
    // kSide all ones, using more than its low bit would spoil the byte.
    std::vector<u8> want = {u8(op), 0xA1, 0xB2, 0xC3, 0xD4, 0x0B};
    if (op == 2) want.insert(want.end(), {0x8E, 0x7F});
    for (u32 k = 0; k < kBlockSize; ++k) want.push_back(u8(0x30 + k));
    want.push_back(0);
    EXPECT_EQ(peek32(kStreamPtr), p + want.size());
    // The range takes in one byte past the message, which must still be the 0xEE filler.
    EXPECT_EQ(bytes(p, p + want.size() + 1), [&] {
      auto w = want;
      w.push_back(0xEE);
      return w;
    }());
    // The size constants count operands only, so the opcode and the closing zero add 2.
    EXPECT_EQ(want.size(), (op == 1 ? kSetup1Size : kSetup2Size) + 2);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kCloseFrame}));
    EXPECT_EQ(calls_of(kCloseFrame)[0].a[0], op);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The packed byte 0xFF unpacks to side 1 and setting 7; its upper four bits are dropped. The
// filler on both sides of kPeerBlock shows that exactly kBlockSize bytes are copied.
TEST_F(LinkSetupTest, Message2DecoderTakesPeerData) {
  std::vector<u8> ops = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xC0, 0x01};
  for (u32 k = 0; k < kBlockSize; ++k) ops.push_back(u8(0x90 + k));
  fill(kPeerBlock - 4, kBlockSize + 8, 0x77);
  EXPECT_EQ(decode(0x800B2C80u, 2, ops), s32(kSetup2Size));
  EXPECT_EQ(peek32(kPeerStamp), 0x01020304u);
  EXPECT_EQ(peek32(kPeerSide), 1u);
  EXPECT_EQ(peek32(kPeerSetting), 7u);
  EXPECT_EQ(peek16(kPeerMusicState), 0xC001u);
  for (u32 k = 0; k < kBlockSize; ++k) ASSERT_EQ(peek8(kPeerBlock + k), u8(0x90 + k)) << k;
  EXPECT_EQ(peek8(kPeerBlock - 1), 0x77);
  EXPECT_EQ(peek8(kPeerBlock + kBlockSize), 0x77);

  // Cut off by the end of the incoming stream: nothing applied, v0 = the end.
  poke32(kPeerStamp, 0x5555);
  poke8(kPeerBlock, 0x66);
  g::r(g::A0, kInEnd - 100);
  ASSERT_TRUE(run(0x800B2C80u));
  EXPECT_EQ(g::r(g::V0), kInEnd);
  EXPECT_EQ(peek32(kPeerStamp), 0x5555u);
  EXPECT_EQ(peek8(kPeerBlock), 0x66);
}

TEST_F(LinkSetupTest, Message1DecoderTakesPeerDataWithoutMusicState) {
  std::vector<u8> ops = {0xF1, 0x02, 0x03, 0x04, 0x32};
  for (u32 k = 0; k < kBlockSize; ++k) ops.push_back(u8(0x10 + k));
  // This byte lies beyond the message: it must be neither copied nor counted in the returned size.
  ops.push_back(0x99);
  fill(kPeerBlock + kBlockSize, 4, 0x77);
  poke16(kPeerMusicState, 0x4444);
  EXPECT_EQ(decode(0x800B307Cu, 1, ops), s32(kSetup1Size));
  EXPECT_EQ(peek32(kPeerStamp), 0xF1020304u);
  EXPECT_EQ(peek32(kPeerSide), 0u);
  EXPECT_EQ(peek32(kPeerSetting), 1u);
  // Message 1 has no music state, so the earlier value has to survive.
  EXPECT_EQ(peek16(kPeerMusicState), 0x4444u);
  EXPECT_EQ(peek8(kPeerBlock), 0x10);
  EXPECT_EQ(peek8(kPeerBlock + kBlockSize - 1), u8(0x10 + kBlockSize - 1));
  EXPECT_EQ(peek8(kPeerBlock + kBlockSize), 0x77);
  // This leaves one byte less than the operands need, the tightest cut-off.
  g::r(g::A0, kInEnd - kSetup1Size + 1);
  ASSERT_TRUE(run(0x800B307Cu));
  EXPECT_EQ(g::r(g::V0), kInEnd);
}

// Type 0 counts the timeout down and stops at 0, and other types leave a running timeout alone.
// Types 1 and 2 select the setup table while time remains. Type 4 selects the play table only in
// stage 1 with the latch set; without the latch but with FLAG_BUSY, the peer state is recorded as
// 3 instead of 4.
TEST_F(LinkSetupTest, ReceiveStepsChooseTableAndTimeout) {
  struct C {
    u32 stage;
    s32 t;
    u8 type;
    u32 flag8;
    u8 peer_flags;
    u32 table;
    s32 t_after;
    u8 peer_state;
  };
  const std::vector<C> cases = {
      {1, 5, 1, 0, 0, kSetupTable, 5, 1},
      {1, 5, 2, 0, 0, kSetupTable, 5, 2},
      {1, 5, 4, 1, 0, kLinkHandlers, 5, 4},
      {1, 5, 4, 0, FLAG_BUSY, 0, 5, 3},
      {1, 5, 0, 0, 0, 0, 4, 0},
      {1, 5, 3, 0, 0, 0, 5, 3},
      {1, 0, 5, 0, 0, 0, 16, 5},  // re-armed, not decoded
      {1, 0, 0, 0, 0, 0, 0, 0},
      {2, 5, 2, 0, 0, kSetupTable, 5, 2},
      {2, 5, 4, 1, 0, 0, 5, 4},  // the second stage never uses the play table
      {2, 5, 0, 0, 0, 0, 4, 0},
      {2, 0, 1, 0, 0, 0, 0, 1},  // and never re-arms
  };
  for (const C& c : cases) {
    SetUp();
    poke32(kSetupTimeout, u32(c.t));
    poke8(kPeerType, c.type);
    poke32(kLinkedLatch, c.flag8);
    poke8(kPeerFlags, c.peer_flags);
    poke8(kGameFlags, 0xFF);
    poke32(kStreamPtr, 0x802F3920u);
    ASSERT_TRUE(run(c.stage == 1 ? 0x800B2D20u : 0x800B2E48u));
    EXPECT_EQ(calls_of(kInterpret)[0].a[0], c.table) << c.stage << " " << c.t << " " << int(c.type);
    EXPECT_EQ(peek32(kSetupTimeout), u32(c.t_after));
    EXPECT_EQ(peek8(kPeerBlock), c.peer_state);
    // The first byte of the own block announces the stage, as the first byte of the peer block
    // holds the peer's state.
    EXPECT_EQ(peek8(kOwnBlock), c.stage);
    // Only bit 1 is cleared: 0xFF becomes 0xFD.
    EXPECT_EQ(peek8(kGameFlags), 0xFD);
    // The write position is saved here so that a setup builder can start from it.
    EXPECT_EQ(peek32(kSetupPtr), 0x802F3920u);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kInterpret, kPauseSwitch}));
    TearDown();
  }
}

// Mode 2 links (state 2, timeout 16) when the stamps match and the sides differ; otherwise it
// falls back to state 1 with timeout 0. Mode 1 gives state 2 with timeout 0.
TEST_F(LinkSetupTest, DecisionNeedsEqualStampsAndDifferentSides) {
  struct C {
    u32 mode;
    u32 peer_stamp;
    u32 side, peer_side;
    s32 state, timeout;
    u8 flags;
  };
  const std::vector<C> cases = {
      {2, 0x42, 0, 1, 2, 16, 0x7D},          {1, 0x42, 1, 0, 2, 0, 0xFD},
      {0, 0x42, 1, 0, 1, 0, 0xFD},           {2, 0x43, 0, 1, 1, 0, 0xFD},  // stamps differ
      {2, 0x42, 0, 0xFFFFFFFFu, 1, 0, 0xFD},                               // nothing received yet
      {2, 0x42, 1, 1, 1, 0, 0xFD},                                         // same side
      {3, 0x42, 0, 1, 9, 7, 0x7D},                                         // unknown mode: only bit 1 cleared
  };
  for (const C& c : cases) {
    // The cases share one SetUp, so every input and output is written again for each of them.
    poke32(kOwnStamp, 0x42);
    poke32(kPeerStamp, c.peer_stamp);
    poke32(kSide, c.side);
    poke32(kPeerSide, c.peer_side);
    // 9 and 7 are values the handled modes do not produce, so an untouched field can be
    // recognised.
    poke32(kLinkMode, 9);
    poke32(kLinkTimeout, 7);
    // Bit 7 starts clear and bit 1 set, so both changes can be seen: 0x7F with bit 7 set and bit 1
    // cleared is 0xFD, with only bit 1 cleared 0x7D.
    poke8(kGameFlags, 0x7F);
    g::r(g::A0, c.mode);
    ASSERT_TRUE(run(0x800B2F20u));
    EXPECT_EQ(peek32(kLinkMode), u32(c.state)) << c.mode << " " << c.peer_stamp;
    EXPECT_EQ(peek32(kLinkTimeout), u32(c.timeout));
    EXPECT_EQ(peek8(kGameFlags), c.flags);
  }
}

TEST_F(LinkSetupTest, ResetClearsLinkStateAndRestartsQueue) {
  poke32(kLinkMode, 2);
  poke8(kSideSetting, 0x81);
  poke32(kLinkTimeout, 16);
  for (u32 a : {kGameFlags, kPeerFlags, kPeerStatus2, kEcho}) poke8(a, 0xAA);
  for (u32 a : kStateFlags) poke32(a, 5);
  poke32(kFlowFlags, 0x100);
  poke32(kSetupTimeout, 3);
  ASSERT_TRUE(run(0x800B2FF4u));
  EXPECT_EQ(peek32(kLinkMode), 0u);
  // The side is reloaded from the setting byte without sign extension, so 0x81 does not become
  // 0xFFFFFF81.
  EXPECT_EQ(peek32(kSide), 0x81u);
  EXPECT_EQ(peek32(kLinkTimeout), 0u);
  EXPECT_EQ(peek8(kGameFlags), 0);
  EXPECT_EQ(peek8(kPeerFlags), 0);
  EXPECT_EQ(peek8(kEcho), 0);
  // This byte is not part of the reset and keeps its value.
  EXPECT_EQ(peek8(kPeerStatus2), 0xAA);
  for (u32 a : kStateFlags) EXPECT_EQ(peek32(a), 0u);
  EXPECT_EQ(peek32(kFlowFlags), 0u);
  EXPECT_EQ(peek32(kSetupTimeout), 0u);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kCopyRefs, kInitQueue, kSetSendSwitch, kSelectEntry0, kPackRanking}));
  EXPECT_EQ(calls_of(kSetSendSwitch)[0].a[0], 0u);
  EXPECT_EQ(calls_of(kPackRanking)[0].a[0], 0x802F4990u);
  EXPECT_EQ(calls_of(kPackRanking)[0].a[1], 0x8033B214u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

}  // namespace
