#include <vector>

#include "guest/link_codecs/tests/link_codec_test.h"
#include "guest/linked_play/linked_play.h"
#include "guest/testing/pool_bounds.h"

namespace {

using namespace linked_play;

class LinkStepsTest : public LinkCodecTest {
 protected:
  u32 other() const { return kRecords + kRecordSize; }  // this cabinet is player 0
  void SetUp() override {
    LinkCodecTest::SetUp();
    for (u32 a : {kEmptyHook, kInterpret, kSendStep, kPlayerBlock, kEncode0x6F, kEmptyMessage, kCloseFrame, kSendStart})
      stub(a);
    stub_ret(kEmptyHook, 0xFFFFFFFFu);
    poke32(kLocalIndex, 0);
    poke32(other() + PR_FLAGS, 0xFFFFFFFFu);
    poke32(kOwnStamp, 0x1234);
    poke32(kPeerStamp, 0x1234);
  }
};

TEST_F(LinkStepsTest, ReceiveStepChoosesTableAndKeepsTimeout) {
  struct C {
    s32 state;
    u32 peer_stamp;
    u8 type;
    u8 peer_flags;
    s32 t;
    u32 table;
    s32 t_after;
  };
  const std::vector<C> cases = {
      {1, 0x1234, 4, 0, 16, 0, 0},  // not linked
      {2, 0x9999, 4, 0, 16, 0, 0},  // stamp mismatch
      {2, 0x1234, 3, 0, 5, 0, 4},   // not a play frame: count down
      {2, 0x1234, 0, 0, 1, 0, 0},
      {2, 0x1234, 0, 0, 0, 0, 0},                       // stays at 0
      {2, 0x1234, 4, 0, 3, kLinkHandlers, 16},          // refresh
      {2, 0x1234, 4, 0, 0, 0, 0},                       // timed out: not decoded
      {2, 0x1234, 4, FLAG_FORCE, 0, kLinkHandlers, 0},  // forced
      {2, 0x1234, 4, FLAG_FORCE, 9, kLinkHandlers, 0},  // forced while up: time out
      {2, 0x1234, 3, FLAG_FORCE, 9, 0, 8},              // no table: the flag does nothing
  };
  for (const C& c : cases) {
    SetUp();
    poke32(kLinkMode, u32(c.state));
    poke32(kPeerStamp, c.peer_stamp);
    poke8(kPeerType, c.type);
    poke8(kPeerFlags, c.peer_flags);
    poke32(kLinkTimeout, u32(c.t));
    ASSERT_TRUE(run(0x800B2968u));
    ASSERT_EQ(count(kInterpret), 1);
    EXPECT_EQ(calls_of(kInterpret)[0].a[0], c.table) << c.state << " " << int(c.type) << " " << c.t;
    EXPECT_EQ(peek32(kLinkTimeout), u32(c.t_after));
    EXPECT_EQ(peek32(other() + PR_FLAGS), c.t_after == 0 ? 0xBFFFDFFFu : 0xFFFFFFFFu);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kEmptyHook, kInterpret, kSendStep, kEmptyHook}));
    EXPECT_EQ(calls_of(kEmptyHook)[0].a[0], 0x008000FFu);
    EXPECT_EQ(calls_of(kEmptyHook)[1].a[0], 0xFFFFFFFFu);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(LinkStepsTest, SendStepWalksObjectsUntilTheFrameIsFull) {
  // Records 3 (remote), 5 (released), 7 (local), 2 (not an object), 9 (remote).
  object(3, 0xABCD, 0x80000000u);
  object(5, 0x1111, 0x80000000u);
  object(7, 0x2222, 0x00000010u);
  object(2, 0x3333, 0x80000000u);
  object(9, 0x0102, 0x80000001u);
  poke16(rec(3) + 8, 1);
  poke16(rec(5) + 8, 0x8001);
  poke16(rec(7) + 8, 1);
  poke16(rec(2) + 8, 0);
  poke16(rec(9) + 8, 1);
  const std::vector<std::pair<s32, s32>> chain = {{3, 5}, {5, 7}, {7, 2}, {2, 9}, {9, -1}};
  for (auto [i, n] : chain) poke16(rec(i) + 6, u16(n));
  poke16(kActiveHead, 3);
  poke32(kLinkMode, 2);
  poke32(kLinkTimeout, 4);
  poke16(kInAge, 0x0102);
  poke32(kStreamPtr, kOutData);
  fill(kOutData, 16, 0xEE);
  stub(kObjectState, [](u32) {
    const u32 p = g::rd32(kStreamPtr);
    g::wr8(p, 0x14);
    g::wr32(kStreamPtr, p + 1);
  });
  ASSERT_TRUE(run(0x800B27A8u));
  EXPECT_EQ(bytes(kOutData, peek32(kStreamPtr)), (std::vector<u8>{0x1A, 0xAB, 0xCD, 0x14, 0x1A, 0x01, 0x02}));
  EXPECT_EQ(called_addrs(),
            (std::vector<u32>{kEmptyHook, kPlayerBlock, kEncode0x6F, kObjectState, kCloseFrame, kEmptyHook}));
  EXPECT_EQ(calls_of(kObjectState)[0].a[0], block(7));
  EXPECT_EQ(calls_of(kCloseFrame)[0].a[0], 4u);
  EXPECT_EQ(calls_of(kEmptyHook)[0].a[0], 0x80u);
  EXPECT_EQ(peek32(kAgeMark), 0x0102u);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  // Unlinked and near the limit: the walk stops after the object that
  // crossed it; frame type 3; no age kept.
  SetUp();
  for (auto [i, n] : chain) {
    object(i, u16(0x100 + i), 0x80000000u);
    poke16(rec(i) + 8, 1);
    poke16(rec(i) + 6, u16(n));
  }
  poke16(kActiveHead, 3);
  poke32(kLinkMode, 1);
  poke32(kLinkTimeout, 0);
  poke16(kInAge, 7);
  poke32(kAgeMark, 0x55);
  poke32(kStreamPtr, kWalkLimit - 2);
  ASSERT_TRUE(run(0x800B27A8u));
  EXPECT_EQ(peek32(kStreamPtr), kWalkLimit + 1);
  EXPECT_EQ(count(kEmptyMessage), 1);
  EXPECT_EQ(calls_of(kCloseFrame)[0].a[0], 3u);
  EXPECT_EQ(peek32(kAgeMark), 0u);

  // A message that ends exactly on the limit has not passed it: the walk
  // goes on to the next object and stops after that one's three bytes.
  poke32(kStreamPtr, kWalkLimit - 3);
  ASSERT_TRUE(run(0x800B27A8u));
  EXPECT_EQ(peek32(kStreamPtr), kWalkLimit + 3);
  EXPECT_EQ(count(kEmptyMessage), 2);
}

// The send step's walk with a next index on both sides of the pool's end:
// the pool's last record, a remote object, is sent; an index past the pool,
// or below 0 other than -1, ends the walk as the end marker does, though the
// record past the pool is a remote object too.
TEST_F(LinkStepsTest, SendWalkEndsAtAnIndexOutsideThePool) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    object(3, 0xABCD, 0x80000000u);
    object(399, 0x0102, 0x80000000u);
    poke16(rec(3) + 8, 1);
    poke16(rec(399) + 8, 1);
    poke16(rec(3) + 6, u16(e.index));
    poke16(rec(399) + 6, 0xFFFF);
    pool_bounds::copy_record(399, 400);
    poke16(kActiveHead, 3);
    poke32(kLinkMode, 2);
    poke32(kLinkTimeout, 4);
    poke16(kInAge, 0x0102);
    poke32(kStreamPtr, kOutData);
    fill(kOutData, 16, 0xEE);
    stub(kObjectState);
    ASSERT_TRUE(run(0x800B27A8u));
    EXPECT_EQ(bytes(kOutData, peek32(kStreamPtr)),
              e.in_pool ? (std::vector<u8>{0x1A, 0xAB, 0xCD, 0x1A, 0x01, 0x02}) : (std::vector<u8>{0x1A, 0xAB, 0xCD}));
    TearDown();
  }
}

TEST_F(LinkStepsTest, ChangeTrackingResetThenTransferStart) {
  poke32(kCount0D, 5);
  poke32(kCount0F, 6);
  poke16(kNotice0D, 1);
  poke16(kNotice0F, 2);
  poke32(kAgeMark, 9);
  ASSERT_TRUE(run(0x800B2770u));
  EXPECT_EQ(peek32(kCount0D), 0u);
  EXPECT_EQ(peek32(kCount0F), 0u);
  EXPECT_EQ(peek16(kNotice0D), 0xFFFFu);
  EXPECT_EQ(peek16(kNotice0F), 0xFFFFu);
  EXPECT_EQ(peek32(kAgeMark), 0u);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kSendStart}));
}

TEST_F(LinkStepsTest, ObjectTimerAbsorbsLateness) {
  struct C {
    s32 t;
    u16 age;
    u16 timer;
    u16 after;
    u32 v0;
  };
  const std::vector<C> cases = {
      {0, 9, 1, 1, 0},  {0, 9, 0, 1, 0},   {0, 9, 0x8001, 1, 0}, {0, 9, 0x8000, 0x7FFF, 0},
      {0, 9, 10, 9, 0}, {3, 5, 10, 14, 5}, {3, 0, 1, 1, 0},      {3, 2, 0x7FFF, 1, 2},
  };
  for (const C& c : cases) {
    poke32(kLinkTimeout, u32(c.t));
    poke16(kInAge, c.age);
    poke16(kArgs + in_block(OBJ_TRACK_FRAME), c.timer);
    g::r(g::A0, kArgs);
    ASSERT_TRUE(run(0x800B2AC4u));
    EXPECT_EQ(peek16(kArgs + in_block(OBJ_TRACK_FRAME)), c.after) << c.t << " " << c.timer;
    EXPECT_EQ(g::r(g::V0), c.v0);
  }
}

}  // namespace
