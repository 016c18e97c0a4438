// The colour commands: the depth-table transition (message with the side
// set, side byte pairs, local start with the colour table), the four fades
// (message only for the other cabinet's selected player and an object that
// passes the link-send test, local fade for this cabinet's), and refusals.
#include <gtest/gtest.h>

#include <map>

#include "guest/action_commands/action_commands.h"
#include "guest/testing/routine_test.h"

using namespace action_commands;

namespace {

constexpr u32 kCmd = 0x80200400u;
constexpr u32 kDepth = 0x800C70E4u;

class ColourCommandsTest : public GuestRoutineTest {
 protected:
  const u32 blk = block_of(9);
  std::vector<u8> sent;  // argument block bytes at the queue call
  u32 answer = 1;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(blk + in_block(OBJ_SCRIPT_PC), kCmd);
    poke32(blk + in_block(OBJ_STATE_FLAGS), 0x20);
    sent.clear();
    answer = 1;
    stub(kLinkQueue, [this](u32) {
      for (u32 i = 0; i < 8; ++i) sent.push_back(g::rd8(g::r(g::A1) + i));
      g::r(g::V0, answer);
    });
    for (u32 a : {prog::kDepthFade, prog::kFadeDown, prog::kFadeUp, 0x800917E0u, 0x8009186Cu}) stub(a);
    for (u32 i = 0; i < 16; ++i) poke32(0x80240CA4u + 4 * i, 0x00101010u * i + 1);
    poke32(0x8033A764u, 0xA5A5A5A5u);  // canary before the side pairs
  }
  // local: this cabinet's index; fl/fo: flag words of this and the other record.
  bool go(u32 routine, u32 w0, u32 w1, u32 local, u32 fl, u32 fo) {
    poke32(kCmd, w0);
    poke32(kCmd + 4, w1);
    poke32(player_record::kLocalIndex, local);
    poke32(player_record::record(local) + PR_FLAGS, fl);
    poke32(player_record::record(1 - local) + PR_FLAGS, fo);
    g::r(g::A0, blk);
    return run(routine);
  }
};

TEST_F(ColourCommandsTest, DepthTransition) {
  struct c {
    u32 w0, fl, fo;
    bool msg;
    u8 side_code;
    bool local;
    u32 pair1, pair2;
  };
  const u32 unset = 0xA5A5A5A5u;
  for (const c& k : {
           c{0x00050017u, 0x01000000u, 0x01000002u, false, 0, false, unset, unset},
           c{0x00050117u, 0x01000000u, 0x02000002u, true, 0, true, 0x3720A5A5u, unset},
           c{0x00050117u, 0x02000000u, 0x01000002u, true, 1, false, unset, 0x3720A5A5u},
           c{0x00050317u, 0x02000000u, 0x01000002u, true, 2, true, 0x3720A5A5u, 0x3720A5A5u},
       }) {
    SetUp();
    poke32(0x8033A768u, 0xA5A5A5A5u);
    ASSERT_TRUE(go(kDepth, k.w0, 0x00200037u, 1, k.fl, k.fo));
    ASSERT_EQ(count(kLinkQueue), k.msg ? 1 : 0);
    if (k.msg) {
      EXPECT_EQ(calls_of(kLinkQueue)[0].a[0], 0x800B20C0u);
      EXPECT_EQ(calls_of(kLinkQueue)[0].a[2], 0u);
      EXPECT_EQ(calls_of(kLinkQueue)[0].a[3], kAcknowledged);
      EXPECT_EQ(sent, (std::vector<u8>{0, 0, 0, k.side_code, 0x37, 0x20, 0x05, sent[7]}));
    }
    const u32 p1 = (u32(g::rd8(0x8033A768u)) << 24) | (u32(g::rd8(0x8033A769u)) << 16) | 0xA5A5u;
    const u32 p2 = (u32(g::rd8(0x8033A76Au)) << 24) | (u32(g::rd8(0x8033A76Bu)) << 16) | 0xA5A5u;
    EXPECT_EQ(p1, k.pair1);
    EXPECT_EQ(p2, k.pair2);
    ASSERT_EQ(count(prog::kDepthFade), k.local ? 1 : 0);
    if (k.local) {
      const auto d = calls_of(prog::kDepthFade)[0];
      EXPECT_EQ(d.a[0], 7u);
      EXPECT_EQ(d.a[1], 0x20u);
      EXPECT_EQ(d.a[2], 0x00303031u);
      EXPECT_EQ(d.a[3], 5u);
    }
    EXPECT_EQ(g::rd32(0x8033A764u), 0xA5A5A5A5u);
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 8);
    EXPECT_EQ(g::r(g::V0), kCmd + 8);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// W1 = 0x7FC500E9: curve 9, colour index 0xE (table word 14 x 0x00101010 + 1
// = 0x00E0E0E1), entry count 0xC5; its top byte reaches nothing. W0 frames
// 0xFA. Index and frames with their top bits set, so all of each field shows.
TEST_F(ColourCommandsTest, DepthTransitionReadsWholeFields) {
  poke32(0x8033A768u, 0xA5A5A5A5u);
  ASSERT_TRUE(go(kDepth, 0x00FA0117u, 0x7FC500E9u, 1, 0x01000000u, 0x02000002u));
  ASSERT_EQ(count(kLinkQueue), 1);
  EXPECT_EQ(sent, (std::vector<u8>{0, 0, 0, 0, 0xE9, 0xC5, 0xFA, sent[7]}));
  EXPECT_EQ(g::rd8(0x8033A768u), 0xE9);
  EXPECT_EQ(g::rd8(0x8033A769u), 0xC5);
  ASSERT_EQ(count(prog::kDepthFade), 1);
  const auto d = calls_of(prog::kDepthFade)[0];
  EXPECT_EQ(d.a[0], 9u);
  EXPECT_EQ(d.a[1], 0xC5u);
  EXPECT_EQ(d.a[2], 0x00E0E0E1u);
  EXPECT_EQ(d.a[3], 0xFAu);
  EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 8);
}

TEST_F(ColourCommandsTest, FadesSendForTheOtherCabinetAndActHere) {
  struct c {
    u32 routine, w1, flags, fl, fo;
    std::vector<u8> msg;  // empty: none
    u32 encoder, fade, a0, a1, a2;
    bool local;
  };
  const std::vector<u8> none;
  // Frames 0x8C (W0 bits 23-16, top bit set), W0's top byte 0xFF reaching nothing.
  for (const c& k : {
           c{0x800C7610u,
             0x02000000u,
             0x20,
             0x01000000u,
             0x01000000u,
             {0x02, 0, 0, 0, 0x8C},
             0x800B1DA0u,
             prog::kFadeDown,
             0x02000000u,
             0x8C,
             0,
             true},
           c{0x800C7764u, 0x00123456u, 0x10, 0x01000000u, 0x01000000u, none, 0, prog::kFadeUp, 0x00123456u, 0x8C, 0,
             true},
           c{0x800C7764u,
             0x00123456u,
             0x00800010u,
             0,
             0x01000000u,
             {0, 0x12, 0x34, 0x56, 0x8C},
             0x800B1E5Cu,
             0,
             0,
             0,
             0,
             false},
           c{0x800C78B8u,
             0x80FF8000u,
             0x20,
             0x01000002u,
             0x01000000u,
             {0, 0xFF, 0x80, 0x00, 0x80, 0x8C},
             0x800B1F18u,
             0x800917E0u,
             0x00FF8000u,
             0x8C,
             0x80,
             true},
           c{0x800C7A2Cu, 0x7F000001u, 0x20, 0x01000000u, 0, none, 0, 0x8009186Cu, 1, 0x8C, 0x7F, true},
           // A limit of 0 (W1's top byte clear) is still passed as the third argument.
           c{0x800C78B8u,
             0x00A1B2C3u,
             0x20,
             0x01000002u,
             0x01000000u,
             {0, 0xA1, 0xB2, 0xC3, 0x00, 0x8C},
             0x800B1F18u,
             0x800917E0u,
             0x00A1B2C3u,
             0x8C,
             0,
             true},
           c{0x800C7A2Cu, 0x00123456u, 0x20, 0x01000000u, 0, none, 0, 0x8009186Cu, 0x00123456u, 0x8C, 0, true},
       }) {
    SetUp();
    poke32(blk + in_block(OBJ_STATE_FLAGS), k.flags);
    g::r(g::A2, 0x5A5A5A5Au);  // a leftover: the command reads no register but a0
    ASSERT_TRUE(go(k.routine, 0xFF8C0117u, k.w1, 0, k.fl, k.fo));
    ASSERT_EQ(count(kLinkQueue), k.msg.empty() ? 0 : 1) << std::hex << k.routine;
    if (!k.msg.empty()) {
      EXPECT_EQ(calls_of(kLinkQueue)[0].a[0], k.encoder);
      EXPECT_EQ(std::vector<u8>(sent.begin(), sent.begin() + long(k.msg.size())), k.msg);
      EXPECT_EQ(calls()[0].addr, kLinkQueue);  // the message goes out first
    }
    if (k.local) {
      ASSERT_EQ(count(k.fade), 1) << std::hex << k.routine << " " << k.fade;
      const auto f = calls_of(k.fade)[0];
      EXPECT_EQ(f.a[0], k.a0);
      EXPECT_EQ(f.a[1], k.a1);
      // The limited fades take the strength limit as a2; the others take two arguments.
      if (k.fade == 0x800917E0u || k.fade == 0x8009186Cu) {
        EXPECT_EQ(f.a[2], k.a2) << std::hex << k.routine << " " << k.w1;
      }
    } else {
      EXPECT_EQ(calls().size(), 1u);
    }
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 8);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The queue answers the message's id byte, which may be 0: only a negative
// answer is a refusal, so an answer of 0 goes on as a sent message.
TEST_F(ColourCommandsTest, AnswerZeroIsASentMessage) {
  for (u32 routine : {kDepth, 0x800C7610u, 0x800C78B8u}) {
    SetUp();
    answer = 0;
    poke32(0x8033A768u, 0xA5A5A5A5u);
    ASSERT_TRUE(go(routine, 0x00050317u, 0x00200037u, 0, 0x03000000u, 0x03000002u));
    ASSERT_EQ(count(kLinkQueue), 1) << std::hex << routine;
    EXPECT_EQ(calls().size(), 2u) << std::hex << routine;  // then the start here
    if (routine == kDepth) {
      EXPECT_EQ(g::rd8(0x8033A768u), 0x37);
      EXPECT_EQ(g::rd8(0x8033A76Au), 0x37);
    }
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 8);
    EXPECT_EQ(g::r(g::V0), kCmd + 8);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ColourCommandsTest, RefusedMessageDoesNothing) {
  for (u32 routine : {kDepth, 0x800C7610u, 0x800C78B8u}) {
    SetUp();
    answer = 0xFFFFFFFFu;
    poke32(0x8033A768u, 0xA5A5A5A5u);
    ASSERT_TRUE(go(routine, 0x00050317u, 0x00200037u, 0, 0x03000000u, 0x03000002u));
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kLinkQueue}));
    EXPECT_EQ(g::rd32(0x8033A768u), 0xA5A5A5A5u);
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd);
    EXPECT_EQ(g::r(g::V0), 0xFFFFFFFFu);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
