// The sound commands: the family's stop-all, local request and message with
// the delay rule and the link-send test, the command's own position, the
// random choice among up to three sounds, held-out objects, and the stop,
// music and channel-setting commands.
#include <gtest/gtest.h>

#include "guest/action_commands/action_commands.h"
#include "guest/testing/routine_test.h"

using namespace action_commands;

namespace {

constexpr u32 kCmd = 0x80200900u;
constexpr u32 kSoundSetAt = 0x80201000u;
constexpr u32 kAtObject = 0x800C85D0u, kAtCommand = 0x800C86E8u, kFixed = 0x800C8824u, kChoice = 0x800C8900u;
constexpr u32 kStopAll = 0x800A009Cu, kStop = 0x8009EF28u, kMusic = 0x800A0140u, kChannels = 0x800A01A8u;

class SoundCommandsTest : public GuestRoutineTest {
 protected:
  const u32 blk = block_of(10);
  std::vector<u8> sent;
  std::vector<u32> request_pos;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(blk + in_block(OBJ_SCRIPT_PC), kCmd);
    poke32(blk + in_block(OBJ_STATE_FLAGS), 0);
    poke32(prog::kSoundSet, kSoundSetAt);
    poke16(kSoundSetAt + 4, 1);
    // The three position words differ, so a routine that swapped x, y and z or read the wrong
    // field fails the position checks.
    poke32(blk + 0xB4, 0x01000001u);
    poke32(blk + 0xB8, 0xFFFFFFFEu);
    poke32(blk + 0xBC, 0x00000003u);
    sent.clear();
    request_pos.clear();
    // The block is copied while the call runs, since it may lie in the routine's own stack frame
    // and not outlive the call.
    stub(kLinkQueue, [this](u32) {
      for (u32 i = 0; i < 24; ++i) sent.push_back(g::rd8(g::r(g::A1) + i));
      g::r(g::V0, 0xFFFFFFFFu);  // a dropped message changes nothing
    });
    stub(kStopAll);
    // The answer is the code plus one under a junk high half: 0x0123 gives 0xABCD0124. A routine
    // that passed on its own code, or the whole answer, would fail the request check.
    stub(prog::kSoundCodePick, [](u32) { g::r(g::V0, 0xABCD0000u | ((g::r(g::A0) + 1) & 0xFFFFu)); });
    stub(prog::kSoundRequest, [this](u32) {
      for (u32 i = 0; i < 12; i += 4) request_pos.push_back(g::rd32(g::r(g::A1) + i));
    });
    for (u32 a : {kStop, kMusic, kChannels}) stub(a);
  }
  // Writes the command at kCmd, where SetUp pointed the object's script, so SetUp has to run
  // first.
  bool go(u32 routine, std::vector<u32> words) {
    for (u32 i = 0; i < words.size(); ++i) poke32(kCmd + 4 * i, words[i]);
    g::r(g::A0, blk);
    return run(routine);
  }
  // Builds the expected message in big-endian order: n at byte 0, the position words at 4, 8 and
  // 12, d at 16. The rest stays 0, including the word at 20.
  static std::vector<u8> block(u16 n, u32 x, u32 y, u32 z, u16 d) {
    std::vector<u8> b(24, 0);
    b[0] = u8(n >> 8);
    b[1] = u8(n);
    for (u32 i = 0; i < 4; ++i) {
      b[4 + i] = u8(x >> (24 - 8 * i));
      b[8 + i] = u8(y >> (24 - 8 * i));
      b[12 + i] = u8(z >> (24 - 8 * i));
    }
    b[16] = u8(d >> 8);
    b[17] = u8(d);
    return b;
  }
};

TEST_F(SoundCommandsTest, FamilyRequestsAndSends) {
  struct c {
    u32 routine;
    std::vector<u32> words;
    u32 flags;
    u16 sound_on;
    bool stop;
    u16 n;
    u16 d;
    bool local, msg;
    u32 size;
  };
  // The high halfword is the sound and bits 8-15 the delay, with 0xFF read as 0: 0x0123FF17 gives
  // sound 0x0123 and delay 0, 0xFFFF0517 gives delay 5. A sound with bit 15 set also stops all.
  // Flag 0x10 holds back the message but not the local request; the fixed row shows 0x00800000
  // letting the message through again. A zero halfword in the sound set holds back only the
  // request. The fixed command plays 0x22 whatever its halfword says, so 0xFFFF there causes no
  // stop.
  for (const c& k : {
           c{kAtObject, {0x0123FF17u}, 0, 1, false, 0x0123, 0, true, true, 4},
           c{kAtObject, {0xFFFF0517u}, 0, 1, true, 0xFFFF, 5, true, true, 4},
           c{kAtObject, {0x01230517u}, 0x10, 1, false, 0x0123, 5, true, false, 4},
           c{kAtObject, {0x01230517u}, 0, 0, false, 0x0123, 5, false, true, 4},
           c{kFixed, {0xFFFFFF17u}, 0x00800010u, 1, false, 0x22, 0, true, true, 4},
           c{kAtCommand, {0x80010717u, 0x11111111u, 0x22222222u, 0x33333333u}, 0, 1, true, 0x8001, 7, true, true, 16},
       }) {
    SetUp();
    poke32(blk + in_block(OBJ_STATE_FLAGS), k.flags);
    poke16(kSoundSetAt + 4, k.sound_on);
    fill(kStackTop - 64, 64, 0xA5);  // the message block's word +20 must be written as 0
    ASSERT_TRUE(go(k.routine, k.words));
    EXPECT_EQ(count(kStopAll), k.stop ? 1 : 0);
    if (k.stop) {
      // The stop has to be the very first call, ahead of the pick, the request and the message.
      EXPECT_EQ(calls()[0].addr, kStopAll);
    }
    const bool at_cmd = k.routine == kAtCommand;
    const u32 x = at_cmd ? 0x11111111u : 0x01000001u, y = at_cmd ? 0x22222222u : 0xFFFFFFFEu,
              z = at_cmd ? 0x33333333u : 3u;
    ASSERT_EQ(count(prog::kSoundRequest), k.local ? 1 : 0);
    if (k.local) {
      const auto pick = calls_of(prog::kSoundCodePick)[0];
      EXPECT_EQ(pick.a[0], u32(s32(s16(k.n))));
      const auto req = calls_of(prog::kSoundRequest)[0];
      // Only the low half of the pick's answer counts, sign-extended again: sound 0x8001 is
      // answered with 0xABCD8002 and requested as 0xFFFF8002.
      EXPECT_EQ(req.a[0], u32(s32(s16(u16(k.n + 1)))));
      if (!at_cmd) {
        // The object's position is passed as the address of its own fields; for a position in the
        // command only the three words are compared.
        EXPECT_EQ(req.a[1], blk + 0xB4);
      }
      EXPECT_EQ(req.a[2], u32(k.d));
      EXPECT_EQ(req.a[3], 0u);
      EXPECT_EQ(request_pos, (std::vector<u32>{x, y, z}));
    }
    ASSERT_EQ(count(kLinkQueue), k.msg ? 1 : 0);
    if (k.msg) {
      const auto q = calls_of(kLinkQueue)[0];
      EXPECT_EQ(q.a[0], 0x800AE46Cu);
      EXPECT_EQ(q.a[2], 0u);
      EXPECT_EQ(q.a[3], 0x00030003u);
      EXPECT_EQ(calls().back().addr, kLinkQueue);
      auto s = sent;
      for (u32 i : {2u, 3u, 18u, 19u}) s[i] = 0;  // padding is not read
      EXPECT_EQ(s, block(k.n, x, y, z, k.d));
    }
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + k.size);
    EXPECT_EQ(g::r(g::V0), kCmd + k.size);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(SoundCommandsTest, ChoiceAmongSounds) {
  struct c {
    u32 w0, w1;
    int random;
    u16 want;
  };  // random < 0: none drawn; want 0: nothing played
  // The sounds are the high half of w0, then the high and low halves of w1, and 0xFFFF ends the
  // list: an empty first plays nothing even with 2 and 3 behind it, an empty second plays the
  // first without a draw. With two sounds, low bytes up to 127 take the first. With three, up to
  // 85 takes the first, 86 to 170 the second, and 171 upward the third. 0xFFFE is a real sound and
  // not an end mark.
  for (const c& k : {
           c{0xFFFF0017u, 0x00020003u, -1, 0},
           c{0x00010017u, 0xFFFF0003u, -1, 1},
           c{0x00010017u, 0x0002FFFFu, 127, 1},
           c{0x00010017u, 0x0002FFFFu, 0x180, 2},
           c{0x00010017u, 0x0002FFFFu, 0x17F, 1},  // bit 8 set: only the low byte counts
           c{0x00010017u, 0x00020003u, 85, 1},
           c{0x00010017u, 0x00020003u, 86, 2},
           c{0x00010017u, 0x00020003u, 0x155, 1},
           c{0x00010017u, 0x00020003u, 0x1AA, 2},
           c{0x00010017u, 0x00020003u, 170, 2},
           c{0x00010017u, 0x00020003u, 171, 3},
           c{0x00010017u, 0x0002FFFEu, 255, 0xFFFE},
       }) {
    SetUp();
    if (k.random >= 0) stub_ret(prog::kRandomByte, u32(k.random));
    ASSERT_TRUE(go(kChoice, {k.w0, k.w1}));
    EXPECT_EQ(count(prog::kRandomByte), k.random >= 0 ? 1 : 0);
    if (k.want == 0) {
      EXPECT_TRUE(calls().empty());
    } else {
      ASSERT_EQ(count(prog::kSoundCodePick), 1);
      EXPECT_EQ(calls_of(prog::kSoundCodePick)[0].a[0], u32(s32(s16(k.want))));
      // The stop rule looks at the sound that was chosen, so 0xFFFE stops all while the other
      // sounds here do not.
      EXPECT_EQ(count(kStopAll), k.want & 0x8000 ? 1 : 0);
    }
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 8);
    TearDown();
  }
}

TEST_F(SoundCommandsTest, HeldOutObjectOnlyMovesOn) {
  struct c {
    u32 routine, size;
  };
  // Bit 31 alone must silence these commands: SetUp leaves sound on and flag 0x10 clear, so
  // nothing else would hold the calls back. The script still moves on by the command's full
  // length, past its operand words.
  for (const c& k : {c{kAtObject, 4}, c{kAtCommand, 16}, c{kFixed, 4}, c{kChoice, 8}, c{0x800C8B4Cu, 4}}) {
    SetUp();
    poke32(blk + in_block(OBJ_STATE_FLAGS), 0x80000000u);
    ASSERT_TRUE(go(k.routine, {0x00010017u, 0x00020003u, 0, 0}));
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + k.size);
    EXPECT_EQ(g::r(g::V0), kCmd + k.size);
    TearDown();
  }
}

TEST_F(SoundCommandsTest, StopMusicAndChannelSetting) {
  ASSERT_TRUE(go(0x800C8B0Cu, {0x8005FF17u}));
  ASSERT_EQ(called_addrs(), (std::vector<u32>{kStop}));
  EXPECT_EQ(calls()[0].a[0], 0xFFFF8005u);
  // The second argument is 0 although bits 8-15 of the command word hold 0xFF.
  EXPECT_EQ(calls()[0].a[1], 0u);
  EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 4);

  struct c {
    u32 flags;
    u16 sound_on;
    std::vector<u32> want;
  };
  // The local setting needs sound on and the message needs flag 0x10 clear, each without regard to
  // the other; when both happen, the local call comes first. The last row has nothing to call, yet
  // its script moves on.
  for (const c& k :
       {c{0, 1, {kChannels, kLinkQueue}}, c{0, 0, {kLinkQueue}}, c{0x10, 1, {kChannels}}, c{0x80000010u, 0, {}}}) {
    SetUp();
    poke32(blk + in_block(OBJ_STATE_FLAGS), k.flags);
    poke16(kSoundSetAt + 4, k.sound_on);
    ASSERT_TRUE(go(0x800C8BA0u, {0x9234FF17u}));
    EXPECT_EQ(called_addrs(), k.want);
    for (const auto& cl : calls()) {
      if (cl.addr == kChannels) {
        EXPECT_EQ(cl.a[0], 0xFFFF9234u);
      } else {
        EXPECT_EQ(cl.a[0], 0x800B2250u);
        EXPECT_EQ(cl.a[3], 0x00010008u);
        // The message starts with the raw halfword, high byte first, while the local call gets it
        // sign-extended.
        EXPECT_EQ(sent[0], 0x92);
        EXPECT_EQ(sent[1], 0x34);
      }
    }
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 4);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }

  // The last row ended with TearDown, so the music command needs a fresh object; SetUp also clears
  // bit 31, which would suppress the call.
  SetUp();
  ASSERT_TRUE(go(0x800C8B4Cu, {0xFFF0FF17u}));
  ASSERT_EQ(called_addrs(), (std::vector<u32>{kMusic}));
  EXPECT_EQ(calls()[0].a[0], 0xFFFFFFF0u);
  EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 4);
}

}  // namespace
