// The mirrored flash and per-frame-routine commands: the value taken from
// the command, the message for the other cabinet's selected player, the
// local start from the tables, the link-send test, refusals, and the
// receiving routines that use only the bits they own.
#include <gtest/gtest.h>

#include "guest/action_commands/action_commands.h"
#include "guest/testing/routine_test.h"

using namespace action_commands;

namespace {

// The tests run the two sending commands and their two receiving routines against a stubbed link
// queue and stubbed start routines, then compare the recorded calls. Both pairs pack a table index
// into the top two bits of a small value and a count into the bits below, so the value a command
// sends can be split the same way on arrival. A command queues its message before it starts
// anything here, and the queue's answer decides whether it goes on.
constexpr u32 kCmd = 0x80200500u;
constexpr u32 kFlashCmd = 0x800C7BD8u, kRoutineCmd = 0x800C7D64u;
constexpr u32 kFlashRecv = 0x800C7BA0u, kRoutineRecv = 0x800C7D2Cu;
constexpr u32 kFrameRoutine = 0x800A7840u;

class FlashCommandsTest : public GuestRoutineTest {
 protected:
  const u32 blk = block_of(4);
  u32 sent_word = 0;
  u32 answer = 0;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(blk + in_block(OBJ_SCRIPT_PC), kCmd);
    poke32(blk + in_block(OBJ_STATE_FLAGS), 0);
    answer = 0;
    sent_word = 0xDEADBEEFu;
    // The argument word is read during the call, while A1 still points at it. The default answer
    // of 0 counts as sent; the refusal test answers with -1.
    stub(kLinkQueue, [this](u32) {
      sent_word = g::rd32(g::r(g::A1));
      g::r(g::V0, answer);
    });
    stub(prog::kTimedFlash);
    stub(kFrameRoutine);
    // Four entries cover every value of the two-bit index, and each differs, so a wrong index
    // shows up in the first argument of the start routine.
    for (u32 i = 0; i < 4; ++i) {
      poke32(0x80240C90u + 4 * i, 0xC0000000u + i);
      poke32(0x80240CE8u + 4 * i, 0x80100000u + 0x10 * i);
    }
    // Record 0 is thus this cabinet's, which go() fills from fl, and record 1 the other's, filled
    // from fo.
    poke32(player_record::kLocalIndex, 0);
  }
  bool go(u32 routine, u32 w, u32 fl, u32 fo) {
    poke32(kCmd, w);
    poke32(player_record::record(0) + PR_FLAGS, fl);
    poke32(player_record::record(1) + PR_FLAGS, fo);
    g::r(g::A0, blk);
    return run(routine);
  }
};

TEST_F(FlashCommandsTest, CommandsSendAndAct) {
  struct c {
    u32 routine, w, flags, fl, fo;
    bool msg;
    u32 value;
    u32 target, a0, a1;
    bool local;
  };
  // The flash value is bits 16-23 of the command: 0xC1 is index 3 with count 1, while 0xC1 in the
  // top byte leaves index 0 and count 0. The routine value is the whole upper half: 0xC005 is
  // index 3 with 5 frames. Bits 8 and 9 of the command choose the selected players by 0x01000000
  // and 0x02000000 in their flags. State flags of 0x10 stop the message, but 0x00800010 lets it
  // through.
  for (const c& k : {
           c{kFlashCmd, 0x00C10317u, 0, 0x01000000u, 0x02000000u, true, 0xC1, prog::kTimedFlash, 0xC0000003u, 1, true},
           c{kFlashCmd, 0xC1000317u, 0, 0x01000000u, 0x02000000u, true, 0, prog::kTimedFlash, 0xC0000000u, 0, true},
           c{kFlashCmd, 0x00800117u, 0x10, 0x01000000u, 0x01000000u, false, 0, prog::kTimedFlash, 0xC0000002u, 0, true},
           c{kFlashCmd, 0x00800117u, 0x00800010u, 0, 0x01000000u, true, 0x80, 0, 0, 0, false},
           c{kFlashCmd, 0x00FF0017u, 0, 0x03000000u, 0x03000000u, false, 0, 0, 0, 0, false},
           c{kRoutineCmd, 0xC0050217u, 0x20, 0x02000000u, 0x02000000u, true, 0xC005, kFrameRoutine, 0x80100030u, 5,
             true},
           c{kRoutineCmd, 0x40000217u, 0x20, 0x02000000u, 0, false, 0, kFrameRoutine, 0x80100010u, 0, true},
       }) {
    SetUp();
    // This has to follow SetUp, which zeroes the state flags.
    poke32(blk + in_block(OBJ_STATE_FLAGS), k.flags);
    ASSERT_TRUE(go(k.routine, k.w, k.fl, k.fo));
    ASSERT_EQ(count(kLinkQueue), k.msg ? 1 : 0) << std::hex << k.w;
    if (k.msg) {
      const auto q = calls_of(kLinkQueue)[0];
      EXPECT_EQ(q.a[0], k.routine == kFlashCmd ? 0x800B19DCu : 0x800B1A2Cu);
      EXPECT_EQ(q.a[2], 0u);
      EXPECT_EQ(q.a[3], kAcknowledged);
      EXPECT_EQ(sent_word, k.value);
      EXPECT_EQ(calls()[0].addr, kLinkQueue);
    }
    if (k.local) {
      ASSERT_EQ(count(k.target), 1);
      const auto l = calls_of(k.target)[0];
      EXPECT_EQ(l.a[0], k.a0);
      EXPECT_EQ(l.a[1], k.a1);
    }
    EXPECT_EQ(calls().size(), size_t(k.msg) + size_t(k.local));
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 4);
    EXPECT_EQ(g::r(g::V0), kCmd + 4);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(FlashCommandsTest, RefusedMessageKeepsTheCommand) {
  for (u32 routine : {kFlashCmd, kRoutineCmd}) {
    SetUp();
    answer = 0xFFFFFFFFu;
    // Both records are selected, so an accepted message would also lead to a local start. After
    // the refusal the script position still points at this command.
    ASSERT_TRUE(go(routine, 0x00C10317u, 0x03000000u, 0x03000000u));
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kLinkQueue}));
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd);
    EXPECT_EQ(g::r(g::V0), 0xFFFFFFFFu);
    TearDown();
  }
}

TEST_F(FlashCommandsTest, ReceivingRoutinesUseTheirBits) {
  struct c {
    u32 routine, a0, target, want0, want1;
  };
  // Bits above the value are dropped: 0x1FF counts as 0xFF, giving index 3 and count 63, and
  // 0x1C005 as 0xC005.
  for (const c& k :
       {c{kFlashRecv, 0x1FF, prog::kTimedFlash, 0xC0000003u, 63},
        c{kFlashRecv, 0x41, prog::kTimedFlash, 0xC0000001u, 1}, c{kRoutineRecv, 0x1C005, kFrameRoutine, 0x80100030u, 5},
        c{kRoutineRecv, 0x3FFF, kFrameRoutine, 0x80100000u, 0x3FFF},
        // bits 14-15 = 2 (bit 16 set above them): the third routine, frames 0x123
        c{kRoutineRecv, 0x18123, kFrameRoutine, 0x80100020u, 0x123}}) {
    SetUp();
    g::r(g::A0, k.a0);
    ASSERT_TRUE(run(k.routine));
    ASSERT_EQ(called_addrs(), (std::vector<u32>{k.target}));
    EXPECT_EQ(calls()[0].a[0], k.want0);
    EXPECT_EQ(calls()[0].a[1], k.want1);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
