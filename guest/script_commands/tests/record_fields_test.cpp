// Field-setting commands: wrap-around of positions and angles, the action
// number with its toggle bit, the follow-up pair and the player selection.
#include "guest/script_commands/tests/script_test.h"

using namespace script_commands;

namespace {

// Entry addresses of the handlers. go() puts the running block in A0 and runs the routine at the
// address it is given.
constexpr u32 kSetPos = 0x800BA46Cu, kAddPos = 0x800BA4A0u, kSetAng = 0x800BA4ECu, kAddAng = 0x800BA51Cu;
constexpr u32 kAction = 0x800BA564u, kActionWord = 0x800BA5A0u, kFollow = 0x800BA72Cu, kSelect = 0x800BA760u;

// Each test writes a command at kCmd, sets start values in the block of record 0, runs a handler
// with go() and reads guest memory back. A handler moves the command pointer on, so a second run
// on the same command needs the pointer put back to kCmd first.
class RecordFieldsTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // PlayerSelection replaces this answer for each case, and has to do so after its own SetUp()
    // call, which would install this one again.
    stub_ret(prog::kRandomByte, 0x17F);
  }
  // Coordinates are raw 32-bit words, so a negative start value is passed as u32(-5) and results
  // compare bit for bit.
  void pos(u32 x, u32 y, u32 z) {
    g::wr32(self + in_block(OBJ_LOCAL_POS), x);
    g::wr32(self + in_block(OBJ_LOCAL_POS) + 4, y);
    g::wr32(self + in_block(OBJ_LOCAL_POS) + 8, z);
  }
  std::vector<u32> pos() {
    return {g::rd32(self + in_block(OBJ_LOCAL_POS)), g::rd32(self + in_block(OBJ_LOCAL_POS) + 4),
            g::rd32(self + in_block(OBJ_LOCAL_POS) + 8)};
  }
  // The angles are three packed halfwords, six bytes in all; the halfword at +6 is the first one
  // past them.
  std::vector<u16> ang() {
    return {g::rd16(self + in_block(OBJ_LOCAL_ANGLES)), g::rd16(self + in_block(OBJ_LOCAL_ANGLES) + 2),
            g::rd16(self + in_block(OBJ_LOCAL_ANGLES) + 4)};
  }
};

TEST_F(RecordFieldsTest, PositionAndAnglesSetOrAddWithWrapAround) {
  g::wr32(self + in_block(OBJ_LOCAL_POS) + 12, 0xCAFEF00Du);  // canary after z
  // Word 0 is the command, words 1 to 3 are x, y and z. The sums wrap at 32 bits: 1 + 0x7FFFFFFF =
  // 0x80000000, 1 + 0xFFFFFFFF = 0 and -5 + 5 = 0.
  cmd_words({0x00000012u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x00000005u});
  pos(1, 1, u32(-5));
  ASSERT_TRUE(go(kAddPos));
  EXPECT_EQ(pos(), (std::vector<u32>{0x80000000u, 0, 0}));
  EXPECT_EQ(cmd_ptr(), kCmd + 16);
  g::wr32(self + in_block(OBJ_SCRIPT_PC), kCmd);
  ASSERT_TRUE(go(kSetPos));
  // Here x tells setting from adding: the add left 0x80000000 there, so a second add would give
  // 0xFFFFFFFF instead of 0x7FFFFFFF.
  EXPECT_EQ(pos(), (std::vector<u32>{0x7FFFFFFFu, 0xFFFFFFFFu, 5}));
  EXPECT_EQ(cmd_ptr(), kCmd + 16);
  EXPECT_EQ(g::rd32(self + in_block(OBJ_LOCAL_POS) + 12), 0xCAFEF00Du);

  // Angles from halfwords +0, +4, +6 (bytes 2-3 are the opcode).
  g::wr16(self + in_block(OBJ_LOCAL_ANGLES) + 6, 0xBEEF);
  // Big-endian halfwords 0x0001, 0x1234, 0xFFFF, 0x8000: the second is passed over, the others are
  // the angles. With the start values below, each sum is 0x10000 and must drop its carry instead
  // of passing it to a neighbour.
  cmd_words({0x00011234u, 0xFFFF8000u});
  g::wr16(self + in_block(OBJ_LOCAL_ANGLES), 0xFFFF);
  g::wr16(self + in_block(OBJ_LOCAL_ANGLES) + 2, 0x0001);
  g::wr16(self + in_block(OBJ_LOCAL_ANGLES) + 4, 0x8000);
  g::wr32(self + in_block(OBJ_SCRIPT_PC), kCmd);
  ASSERT_TRUE(go(kAddAng));
  EXPECT_EQ(ang(), (std::vector<u16>{0, 0, 0}));
  EXPECT_EQ(cmd_ptr(), kCmd + 8);
  g::wr32(self + in_block(OBJ_SCRIPT_PC), kCmd);
  ASSERT_TRUE(go(kSetAng));
  EXPECT_EQ(ang(), (std::vector<u16>{1, 0xFFFF, 0x8000}));
  EXPECT_EQ(g::rd16(self + in_block(OBJ_LOCAL_ANGLES) + 6), 0xBEEF);
}

TEST_F(RecordFieldsTest, ActionNumberTogglesBitNineAndKeepsTheHighBits) {
  // The old value has bits 10 to 15 set, bit 9 clear and 0x055 as the number in the low nine bits.
  g::wr16(self + in_block(OBJ_TRACK_SELECT), 0xFC00 | 0x055);
  set_flags(self, 0x40);
  // The operand 0x3FF gives only its low nine bits, 0x1FF. Bit 9 is flipped from the old value,
  // not copied from the operand: the first run gives 0xFFFF, the second, with the same command,
  // 0xFDFF.
  cmd_words({0x03FF0044u});
  ASSERT_TRUE(go(kAction));
  EXPECT_EQ(g::rd16(self + in_block(OBJ_TRACK_SELECT)), 0xFC00 | 0x200 | 0x1FF);
  EXPECT_EQ(flags(self), 0x42u);
  EXPECT_EQ(cmd_ptr(), kCmd + 4);
  g::wr32(self + in_block(OBJ_SCRIPT_PC), kCmd);
  ASSERT_TRUE(go(kAction));
  EXPECT_EQ(g::rd16(self + in_block(OBJ_TRACK_SELECT)), 0xFC00 | 0x1FF);

  // With the extra word: +152 only while bit 0x100000 allows it.
  for (u32 f : {0u, u32(SF_STATE_WORD)}) {
    // Starts over from a cleared field, which the 0x207 expected below relies on: bit 9 flips from
    // 0 to 1 and the number is 7.
    SetUp();
    set_flags(self, f);
    g::wr32(self + in_block(OBJ_STATE_REPEATS), 0x11112222u);
    cmd_words({0x00070045u, 0xAAAABBBBu});
    ASSERT_TRUE(go(kActionWord));
    // Without the flag the extra word is dropped, yet the pointer still moves past both words.
    EXPECT_EQ(g::rd32(self + in_block(OBJ_STATE_REPEATS)), f ? 0xAAAABBBBu : 0x11112222u);
    EXPECT_EQ(g::rd16(self + in_block(OBJ_TRACK_SELECT)), 0x207);
    EXPECT_EQ(flags(self), f | 2u);
    EXPECT_EQ(cmd_ptr(), kCmd + 8);
  }
}

TEST_F(RecordFieldsTest, FollowUpPair) {
  cmd_words({0x46, 0x80201000u, 0x80202000u});
  ASSERT_TRUE(go(kFollow));
  EXPECT_EQ(g::rd32(self + in_block(OBJ_FOLLOW_UP_A)), 0x80201000u);
  EXPECT_EQ(g::rd32(self + in_block(OBJ_FOLLOW_UP_B)), 0x80202000u);
  EXPECT_EQ(cmd_ptr(), kCmd + 12);
  // A second word of 0xFFFFFFFF is not stored as it is: the first address goes into both fields.
  cmd_words({0x46, 0x80203000u, 0xFFFFFFFFu});
  g::wr32(self + in_block(OBJ_SCRIPT_PC), kCmd);
  ASSERT_TRUE(go(kFollow));
  EXPECT_EQ(g::rd32(self + in_block(OBJ_FOLLOW_UP_B)), 0x80203000u);
}

TEST_F(RecordFieldsTest, PlayerSelection) {
  struct c_t {
    u32 k;
    u32 f0, f1;
    u32 random;
    u32 block_flags;
    u16 after;
    bool drew;
  };
  const u32 in = kPlayerBit;
  // The result sits in bits 2-3 of the draw flags: 0xFFF3 is selection 0, 0xFFF7 is 1, 0xFFFB is
  // 2. A k of 3 takes it from the selection bits of the players in play; if both bits turn up, on
  // one record or across two, a random byte decides, below 0x80 for 1, otherwise 2. 0x17F gives 1,
  // so the bits above the low byte don't count.
  const c_t cases[] = {
      {0, 0, 0, 0, 0, 0xFFF3, false},
      {1, 0, 0, 0, 0, 0xFFF7, false},
      {2, 0, 0, 0, 0, 0xFFFB, false},
      {3, 0x3000000, 0x3000000, 0, 0, 0xFFF3, false},  // nobody in play
      {3, in, in, 0, 0, 0xFFF3, false},                // in play, no selection bits
      {3, in | 0x1000000, 0, 0, 0, 0xFFF7, false},
      {3, 0x1000000, in | 0x2000000, 0, 0, 0xFFFB, false},
      {3, in | 0x1000000, in | 0x2000000, 0x17F, 0, 0xFFF7, true},  // low byte 0x7F
      {3, in | 0x3000000, 0, 0x080, 0, 0xFFFB, true},
      {3, in | 0x3000000, 0, 0x080, 0x80000000u, 0xFFFF, false},  // a remote object: no change
  };
  for (const auto& c : cases) {
    SetUp();
    stub_ret(prog::kRandomByte, c.random);
    g::wr32(player_record::record(0) + PR_FLAGS, c.f0);
    g::wr32(player_record::record(1) + PR_FLAGS, c.f1);
    set_flags(self, c.block_flags);
    // All ones, so that cleared bits show, a change outside bits 2-3 fails the comparison, and the
    // remote case can be seen to leave the halfword alone.
    g::wr16(self + in_block(OBJ_DRAW_FLAGS), 0xFFFF);
    cmd_words({0xFC000047u | (c.k << 8)});
    ASSERT_TRUE(go(kSelect));
    EXPECT_EQ(g::rd16(self + in_block(OBJ_DRAW_FLAGS)), c.after) << c.k << std::hex << " " << c.f0 << " " << c.f1;
    EXPECT_EQ(calls_of(prog::kRandomByte).size(), c.drew ? 1u : 0u);
    EXPECT_EQ(cmd_ptr(), kCmd + 4);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

}  // namespace
