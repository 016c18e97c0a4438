// The test commands: object by key, the player selection and hit family,
// the other cabinet's player, and the flag, parameter-block and link tests.
#include "guest/script_commands/tests/script_test.h"

using namespace script_commands;

namespace {

constexpr u32 kKeyOrDeaf = 0x800BAAB0u, kKeyAbsent = 0x800BAB58u;
constexpr u32 kHit40 = 0x800BAEACu, kHitNot40 = 0x800BAFF0u, kHit100 = 0x800BB134u;
constexpr u32 kBoth9000 = 0x800BB278u, kParams = 0x800BB2D0u, kLinkOne = 0x800BB324u, kOtherSide = 0x800BB35Cu;

// Each test sets up player records, object fields or link state, runs a test command and reads the
// condition byte it leaves: 4 when the test holds, 0 when it doesn't. The command pointer must
// move on in both cases.
class WorldTestsTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // 0xEE is neither 0 nor 4, so a handler that never writes the condition fails whichever result
    // is expected.
    g::wr8(self + in_block(OBJ_SCRIPT_CC), 0xEE);
    // An index of -1 means no bound player has to match; HitFamily overwrites it for the case that
    // needs one.
    g::wr16(self + in_block(OBJ_BOUND_INDEX), 0xFFFF);
  }
  void players(u32 f0, u32 f1) {
    g::wr32(player_record::record(0) + PR_FLAGS, f0);
    g::wr32(player_record::record(1) + PR_FLAGS, f1);
  }
  u8 cond() { return g::rd8(self + in_block(OBJ_SCRIPT_CC)); }
};

TEST_F(WorldTestsTest, ObjectByKey) {
  struct c_t {
    u32 routine;
    u32 v0;
    u16 target_flags;
    u8 cond;
  };
  // The lookup result is judged by its low halfword as a signed number: 0x00018000 is positive as
  // a word but counts as not found. For an object that is found, kKeyOrDeaf holds only with bit
  // 0x0400 set; 0xFBFF, every other bit, gives 0.
  const c_t cases[] = {
      {kKeyAbsent, 0xFFFFFFFFu, 0, 4}, {kKeyAbsent, 5, 0, 0},      {kKeyAbsent, 0x00018000u, 0, 4},
      {kKeyOrDeaf, 0xFFFFFFFFu, 0, 4}, {kKeyOrDeaf, 5, 0xFBFF, 0}, {kKeyOrDeaf, 5, 0x0400, 4},
  };
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kFindByKey, c.v0);
    // Record 5 is the index the stub returns in the cases that find an object.
    g::wr16(block_of(5) + in_block(OBJ_DRAW_FLAGS), c.target_flags);
    cmd_words({0x50, 0x80123456u});
    // A marker in S0, which the handler must hand back unchanged although it makes a call.
    g::r(g::S0, 0x5150);
    ASSERT_TRUE(go(c.routine));
    EXPECT_EQ(cond(), c.cond) << std::hex << c.routine << " " << c.v0;
    EXPECT_EQ(calls_of(kFindByKey).at(0).a[0], 0x80123456u);
    EXPECT_EQ(cmd_ptr(), kCmd + 8);
    EXPECT_EQ(g::r(g::S0), 0x5150u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(WorldTestsTest, HitFamily) {
  const u32 in = kPlayerBit, s1 = 0x1000000, s2 = 0x2000000;
  struct c_t {
    u32 nibble;
    u16 obj_flags;
    u32 f0, f1;
    s16 linked;
    s16 bound0, bound1;
    u8 h40, hnot40, h100;
  };
  // The nibble selects by the players' selection bits, not by record number: 2 finds record 0 when
  // that one carries 0x2000000. One matching player is enough, so with 3 selected both the 0x40
  // test and its counterpart can hold at once. Nibble 0xC takes the selection from bits 2-3 of the
  // object's flags: 0x8 means 2.
  const c_t cases[] = {
      {0x0, 0, in | s1 | 0x140, in | s2 | 0x140, -1, 0, 0, 0, 0, 0},  // nothing selected
      {0x1, 0, in | s1 | 0x40, in | s2, -1, 0, 0, 4, 0, 0},
      {0x2, 0, in | s1 | 0x40, in | s2, -1, 0, 0, 0, 4, 0},
      {0x3, 0, in | s1 | 0x40, in | s2, -1, 0, 0, 4, 4, 0},           // one with, one without
      {0x1, 0, s1 | 0x140, 0, -1, 0, 0, 0, 0, 0},                     // not in play
      {0x2, 0, in | s2 | 0x100, 0, -1, 0, 0, 0, 4, 4},                // bit 25 on record 0
      {0xD, 0x4, in | s2 | 0x40, in | s1 | 0x40, -1, 0, 0, 4, 0, 0},  // from the object flags
      {0xC, 0x8, in | s2, in | s1 | 0x40, -1, 0, 0, 0, 4, 0},
      {0x3, 0, in | s1 | 0x40, in | s2, 7, 6, 7, 0, 4, 0},  // bound to the linked index
  };
  for (const auto& c : cases) {
    for (u32 r : {kHit40, kHitNot40, kHit100}) {
      SetUp();
      players(c.f0, c.f1);
      g::wr16(player_record::record(0) + 872, u16(c.bound0));
      g::wr16(player_record::record(1) + 872, u16(c.bound1));
      // With an index of 7, only a player whose halfword at +872 is also 7 counts. In the last
      // case that leaves record 1, which lacks 0x40, so only kHitNot40 holds.
      g::wr16(self + in_block(OBJ_BOUND_INDEX), u16(c.linked));
      g::wr16(self + in_block(OBJ_DRAW_FLAGS), c.obj_flags);
      cmd_words({0x11220033u | (c.nibble << 8)});
      ASSERT_TRUE(go(r));
      const u8 want = r == kHit40 ? c.h40 : r == kHitNot40 ? c.hnot40 : c.h100;
      EXPECT_EQ(cond(), want) << std::hex << r << " nibble " << c.nibble << " " << c.f0 << " " << c.f1;
      EXPECT_EQ(cmd_ptr(), kCmd + 4);
    }
  }
}

TEST_F(WorldTestsTest, OtherCabinetsPlayer) {
  const u32 in = kPlayerBit, s1 = 0x1000000;
  struct c_t {
    u32 local;
    u32 f0;
    u8 cond;
    // Defaults to 0, a record not in play, so the shorter cases depend on record 0 alone.
    u32 f1 = 0;
  };
  // A player counts when bit 31 of its flags differs from the local index: set for local 0, clear
  // for local 1. It must also be in play and selected, and in the second case bit 30 rules it out.
  const c_t cases[] = {
      {0, in | s1 | 0x80000000u, 4},
      {0, in | s1 | 0xC0000000u, 0},
      {0, in | s1, 0},
      {1, in | s1, 4},
      {1, in | s1 | 0x80000000u, 0},
      {0, s1 | 0x80000000u, 0},
      // Record 0 of this cabinet's side: record 1 is looked at too.
      {0, in | s1, 4, in | s1 | 0x80000000u},
      {1, in | s1 | 0x80000000u, 4, in | s1},
      {0, in | s1, 0, in | 0x2000000u | 0x80000000u},  // record 1 not selected
  };
  for (const auto& c : cases) {
    SetUp();
    g::wr32(player_record::kLocalIndex, c.local);
    players(c.f0, c.f1);
    cmd_words({0x0133u});
    ASSERT_TRUE(go(kOtherSide));
    EXPECT_EQ(cond(), c.cond) << c.local << std::hex << " " << c.f0;
    EXPECT_EQ(cmd_ptr(), kCmd + 4);
  }
}

TEST_F(WorldTestsTest, FlagsParamsAndLink) {
  struct c_t {
    u32 f0, f1;
    u8 cond;
  };
  // Bits 0x8000 and 0x1000 must be set in the same record; split across the two they give 0.
  // Further bits, as in 0xF000, do no harm.
  for (const auto& c : {c_t{0x9000, 0, 4}, c_t{0, 0xF000, 4}, c_t{0x8000, 0x1000, 0}}) {
    SetUp();
    players(c.f0, c.f1);
    ASSERT_TRUE(go(kBoth9000));
    EXPECT_EQ(cond(), c.cond);
    EXPECT_EQ(cmd_ptr(), kCmd + 4);
  }
  // The operand may equal the node of either player; the third value matches neither.
  for (u32 v : {0x80300000u, 0x80300100u, 0x80300200u}) {
    SetUp();
    g::wr32(player_record::record(0) + PR_NODE, 0x80300000u);
    g::wr32(player_record::record(1) + PR_NODE, 0x80300100u);
    cmd_words({0x51, v});
    ASSERT_TRUE(go(kParams));
    EXPECT_EQ(cond(), v == 0x80300200u ? 0 : 4);
    EXPECT_EQ(cmd_ptr(), kCmd + 8);
  }
  // Mode 2 gives 0, so the test is for exactly 1, not for any nonzero mode.
  for (u32 mode : {0u, 1u, 2u}) {
    SetUp();
    g::wr32(prog::kLinkMode, mode);
    ASSERT_TRUE(go(kLinkOne));
    EXPECT_EQ(cond(), mode == 1 ? 4 : 0);
    EXPECT_EQ(cmd_ptr(), kCmd + 4);
  }
}

}  // namespace
