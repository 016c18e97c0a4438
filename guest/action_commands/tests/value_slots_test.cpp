// The value-slot commands: halfwords with a frame count and channel bytes for
// the selected sides (message with the side set, local slot setters, the
// count -1 read as 1), refusals, and the copy of one slot into the object.
#include <gtest/gtest.h>

#include "guest/action_commands/action_commands.h"
#include "guest/testing/routine_test.h"

using namespace action_commands;

namespace {

constexpr u32 kCmd = 0x80200600u;
constexpr u32 kHalfwords = 0x800C7EB4u, kChannelBytes = 0x800C8054u, kCopy = 0x800C8318u;
constexpr u32 kSetSlot1 = 0x800A1844u, kSetSlot2 = 0x800A18ACu;
// The slots lie 12 bytes apart: four halfwords at 0 to 7, three channel bytes at 8 to 10, and a
// byte at 11 that the channel command leaves alone.
constexpr u32 kSlot1 = 0x8033A750u, kSlot2 = 0x8033A75Cu;

class ValueSlotsTest : public GuestRoutineTest {
 protected:
  const u32 blk = block_of(6);
  std::vector<u8> sent;
  std::vector<std::vector<u16>> slot_args;  // halfwords seen by the slot setters
  // What the link queue returns in v0: zero or more is accepted, a negative value is a refusal.
  u32 answer = 0;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(blk + in_block(OBJ_SCRIPT_PC), kCmd);
    poke32(blk + in_block(OBJ_STATE_FLAGS), 0);
    sent.clear();
    slot_args.clear();
    answer = 0;
    // The message is built in the routine's stack frame, so its 16 bytes must be copied during the
    // call.
    stub(kLinkQueue, [this](u32) {
      for (u32 i = 0; i < 16; ++i) sent.push_back(g::rd8(g::r(g::A1) + i));
      g::r(g::V0, answer);
    });
    // These stubs record the halfwords and write no slot, so the halfword tests check the setters'
    // arguments and not slot memory.
    for (u32 a : {kSetSlot1, kSetSlot2})
      stub(a, [this](u32) {
        std::vector<u16> h;
        for (u32 i = 0; i < 4; ++i) h.push_back(g::rd16(g::r(g::A0) + 2 * i));
        slot_args.push_back(h);
      });
    // One run of 24 bytes covers both slots with distinct values, 0xA0 to 0xAB and 0xAC to 0xB7,
    // so a write to a wrong byte or slot shows.
    for (u32 i = 0; i < 24; ++i) poke8(kSlot1 + i, u8(0xA0 + i));
  }
  bool go(u32 routine, std::vector<u32> words, u32 f0, u32 f1) {
    for (u32 i = 0; i < words.size(); ++i) poke32(kCmd + 4 * i, words[i]);
    poke32(kFlags0, f0);
    poke32(kFlags1, f1);
    g::r(g::A0, blk);
    return run(routine);
  }
};

TEST_F(ValueSlotsTest, HalfwordsForTheSelectedSides) {
  struct c {
    u32 w0, f0, f1, flags;
    bool msg;
    u8 side_code;
    std::vector<u32> setters;
    u32 n;
  };
  // Bits 8 and 9 of w0 select players 1 and 2, and bit 1 of a player's flag word puts him on the
  // second side. In the first row player 1 is on side one and player 2 on side two, giving set 3,
  // sent as 2. Only -1 is replaced as a count: 0xFFFF becomes 1, but 0xFFFE stays -2. Flag 0x10
  // drops the message and keeps the local setter. The last row selects nobody and only steps over
  // its three words.
  for (const c& k : {
           c{0xFFFF0317u, 0x01000000u, 0x02000002u, 0, true, 2, {kSetSlot1, kSetSlot2}, 1},
           c{0x012C0117u, 0x01000002u, 0x01000002u, 0, true, 1, {kSetSlot2}, 300},
           c{0xFFFE0217u, 0x02000000u, 0x01000002u, 0x10, false, 0, {kSetSlot1}, 0xFFFFFFFEu},
           c{0x00050017u, 0x03000000u, 0x03000002u, 0, false, 0, {}, 0},
       }) {
    SetUp();
    poke32(blk + in_block(OBJ_STATE_FLAGS), k.flags);
    ASSERT_TRUE(go(kHalfwords, {k.w0, 0x11112222u, 0x33334444u}, k.f0, k.f1));
    ASSERT_EQ(count(kLinkQueue), k.msg ? 1 : 0);
    if (k.msg) {
      EXPECT_EQ(calls_of(kLinkQueue)[0].a[0], 0x800B1A94u);
      EXPECT_EQ(calls_of(kLinkQueue)[0].a[3], kAcknowledged);
      EXPECT_EQ(sent, (std::vector<u8>{0, 0, 0, k.side_code, 0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x44, 0x44,
                                       u8(k.n >> 24), u8(k.n >> 16), u8(k.n >> 8), u8(k.n)}));
    }
    std::vector<u32> setters;
    for (const auto& cl : calls())
      if (cl.addr != kLinkQueue) {
        setters.push_back(cl.addr);
        EXPECT_EQ(cl.a[1], k.n);
      }
    EXPECT_EQ(setters, k.setters);
    for (const auto& h : slot_args) EXPECT_EQ(h, (std::vector<u16>{0x1111, 0x2222, 0x3333, 0x4444}));
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 12);
    EXPECT_EQ(g::r(g::V0), kCmd + 12);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ValueSlotsTest, ChannelBytesForTheSelectedSides) {
  struct c {
    u32 f0, f1;
    bool s1, s2;
    u8 side_code;
  };
  // Both flag words may carry player 1's bit, so selecting him alone can still reach both sides:
  // the first row gives set 3, sent as 2. The top byte 0xEE of the second word is dropped.
  for (const c& k : {c{0x01000000u, 0x01000002u, true, true, 2}, c{0x01000002u, 0x01000002u, false, true, 1},
                     c{0x01000000u, 0, true, false, 0}}) {
    SetUp();
    ASSERT_TRUE(go(kChannelBytes, {0x00000117u, 0xEE123456u}, k.f0, k.f1));
    ASSERT_EQ(count(kLinkQueue), 1);
    EXPECT_EQ(calls_of(kLinkQueue)[0].a[0], 0x800B1BFCu);
    // Only seven bytes are compared because the routine writes no more than the side word and
    // three channel bytes into its block.
    EXPECT_EQ(std::vector<u8>(sent.begin(), sent.begin() + 7),
              (std::vector<u8>{0, 0, 0, k.side_code, 0x12, 0x34, 0x56}));
    for (u32 i = 0; i < 3; ++i) {
      EXPECT_EQ(g::rd8(kSlot1 + 8 + i), k.s1 ? u8(0x12 + 0x22 * i) : u8(0xA8 + i));
      EXPECT_EQ(g::rd8(kSlot2 + 8 + i), k.s2 ? u8(0x12 + 0x22 * i) : u8(0xB4 + i));
    }
    EXPECT_EQ(g::rd8(kSlot1 + 11), 0xAB);
    EXPECT_EQ(g::rd8(kSlot2 + 11), 0xB7);
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 8);
    TearDown();
  }
}

TEST_F(ValueSlotsTest, RefusedMessageTouchesNoSlot) {
  for (u32 routine : {kHalfwords, kChannelBytes}) {
    SetUp();
    // This has to follow SetUp, which puts the answer back to 0.
    answer = 0xFFFFFFFFu;
    // Both sides are selected, so without the refusal both slots would change. The script pointer
    // stays on the command, which therefore remains current.
    ASSERT_TRUE(go(routine, {0x00050317u, 0x11112222u, 0x33334444u}, 0x01000000u, 0x02000002u));
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kLinkQueue}));
    for (u32 i = 0; i < 24; ++i) EXPECT_EQ(g::rd8(kSlot1 + i), u8(0xA0 + i));
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd);
    EXPECT_EQ(g::r(g::V0), 0xFFFFFFFFu);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ValueSlotsTest, CopiesTheChosenSidesSlot) {
  struct c {
    u32 w0, f0, f1;
    u32 slot;
  };
  // Bit 8 alone decides the player: 0x0317 has both bits and still takes player 1, and 0x0017 has
  // neither and takes player 2. If the first flag word lacks that player's bit, the second is used
  // unchecked, as in the second row, where 0x00000002 leads to slot 2.
  for (const c& k : {c{0x00000117u, 0x01000000u, 0x01000002u, kSlot1}, c{0x00000117u, 0x02000000u, 0x00000002u, kSlot2},
                     c{0x00000317u, 0x01000000u, 0x02000002u, kSlot1}, c{0x00000017u, 0x02000002u, 0, kSlot2}}) {
    SetUp();
    // All ones beforehand show that the whole word is replaced, top byte included: slot 1 gives
    // 0x00A8A9AA.
    poke32(blk + in_block(OBJ_CHANNELS), 0xFFFFFFFFu);
    poke16(blk + 0xE4, 0x5A5A);  // the roll is cleared, not left as it was
    ASSERT_TRUE(go(kCopy, {k.w0}, k.f0, k.f1));
    EXPECT_EQ(g::rd16(blk + in_block(OBJ_TRACK_SELECT)), g::rd16(k.slot));
    EXPECT_EQ(g::rd16(blk + in_block(OBJ_TRACK_FRAME)), g::rd16(k.slot + 2));
    EXPECT_EQ(g::rd16(blk + 0xE0), g::rd16(k.slot + 4));
    EXPECT_EQ(g::rd16(blk + 0xE2), g::rd16(k.slot + 6));
    EXPECT_EQ(g::rd16(blk + 0xE4), 0);
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_CHANNELS)), g::rd32(k.slot + 8) >> 8);
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 4);
    EXPECT_EQ(g::r(g::V0), kCmd + 4);
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

}  // namespace
