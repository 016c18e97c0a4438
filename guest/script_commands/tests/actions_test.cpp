// The action command through start, window and end; the timed wait; the
// list draws and the draw among the command's own numbers.
#include "guest/script_commands/tests/script_test.h"

using namespace script_commands;

namespace {

// Guest addresses of the routines under test. The three commands here are run through go(), while
// kDrawTable is run directly with its arguments in registers.
constexpr u32 kActionCmd = 0x800BB91Cu, kTimedWait = 0x800BBA98u;
constexpr u32 kDrawTable = 0x800BBB50u, kDrawEvent = 0x800BBC38u, kDrawEventTimer = 0x800BBD48u, kPick = 0x800BBE84u;
constexpr u32 kList = 0x80240000u, kTables = 0x80241000u;

// Every case builds on these stubs: a random byte of 0 takes the first usable choice of a draw,
// and the 0x1234 from kCountA is wider than a byte, so the timer case can see that only 0x34 is
// stored.
class ActionsTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The helper takes the block as its fourth argument, so the stub finds the object through A3.
    stub(kActionHelper, [](u32) { g::wr16(g::r(g::A3) + in_block(OBJ_ACTION_REPEATS), 1); });
    stub_ret(prog::kRandomByte, 0);
    stub_ret(kCountA, 0x1234);
  }
  // Writes exactly four words, so `e` must hold at least four entries; the index is not checked.
  void list(std::vector<u32> e, u32 at = kList) {
    for (u32 i = 0; i < 4; ++i) g::wr32(at + 4 * i, e[i]);
  }
  u16 selected() { return g::rd16(self + in_block(OBJ_SELECTED_ACTION)); }
};

// One command is run four times on the same object: the start, then one run for each frame. State
// carries over between the runs, so their order matters.
TEST_F(ActionsTest, ActionCommandStartsWaitsAndFinishes) {
  // S = 0x1000, window 2; action selected 0x21 with the variant bit.
  cmd_words({0x10000266u});
  g::wr16(self + in_block(OBJ_SELECTED_ACTION), 0x21);
  set_flags(self, 0x20 | 0x8 | 0x400);
  g::wr16(self + in_block(OBJ_FRAME_COUNT), 4);
  g::r(g::S1, 0x5151);
  ASSERT_TRUE(go(kActionCmd));
  // The options word 0x1000 goes with flag 0x8, the variant bit; the edge cases below leave that
  // flag clear and expect options 0.
  const auto a = calls_of(kActionHelper).at(0);
  EXPECT_EQ((std::vector<u32>{a.a[0], a.a[1], a.a[2], a.a[3]}), (std::vector<u32>{0x21, 1, 0x1000, self}));
  EXPECT_EQ(g::rd32(self + in_block(OBJ_REACTION)), kReactionScript);
  // The start swaps flag 0x400 for 0x800 and adds 0x40000. The latter goes with SF_LINKED (0x20):
  // the edge case that has 0x400 without 0x20 ends with 0x800 alone.
  EXPECT_EQ(flags(self), 0x20u | 0x8 | 0x800 | 0x40000);
  EXPECT_EQ((std::vector<u16>{g::rd16(self + 312), g::rd16(self + 314), g::rd16(self + 316)}),
            (std::vector<u16>{0x1000, 0x2000, 0x1000}));
  // The continuation already points past the command while the command pointer still holds it, so
  // the script stays here until the action is done.
  EXPECT_EQ(g::rd32(self + in_block(OBJ_SCRIPT_CONT)), kCmd + 4);
  EXPECT_EQ(cmd_ptr(), kCmd);
  // Frames 1, 2 (window closes), 3 = count - 1 (finishes).
  const u32 frames[] = {1, 2, 3};
  // With a frame count of 4 and a window of 2, frame 1 changes nothing, frame 2 sets the reaction
  // to 0xFFFFFFFF and raises draw flag 0x1000, and frame 3 moves the pointer on by 4.
  for (u32 f : frames) {
    g::wr16(self + in_block(OBJ_TRACK_FRAME), u16(f));
    ASSERT_TRUE(go(kActionCmd));
    EXPECT_EQ(g::rd32(self + in_block(OBJ_REACTION)), f >= 2 ? 0xFFFFFFFFu : kReactionScript) << f;
    EXPECT_EQ((g::rd16(self + in_block(OBJ_DRAW_FLAGS)) & 0x1000) != 0, f >= 2) << f;
    EXPECT_EQ(cmd_ptr(), kCmd + (f == 3 ? 4 : 0)) << f;
  }
  // Finishing clears 0x800 but leaves 0x40000 set.
  EXPECT_EQ(flags(self), 0x20u | 0x8 | 0x40000);
  // Still one call after four runs: the waiting runs must not start the action again.
  EXPECT_EQ(calls_of(kActionHelper).size(), 1u);
  EXPECT_EQ(g::r(g::S1), 0x5151u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(ActionsTest, ActionCommandEdges) {
  struct c_t {
    u32 w0;
    u32 flags;
    u8 timer;
    u16 s;
    u32 flags_after;
    u32 advance;
    bool closed;
  };
  // The command word holds S in its high half and the window in bits 8-15. For example 0x0005FF66
  // gives S = 5 and window 0xFF, which counts as -1 and closes at the start; S = -1 is replaced by
  // 0x2000.
  const c_t cases[] = {
      {0xFFFF0066u, 0, 0, 0x2000, 0, 0, true},          // S = -1, window 0
      {0x20000166u, 0, 1, 0x2000, 0, 4, false},         // timer 1: done at once
      {0x0005FF66u, 0x400, 3, 0x0005, 0x800, 0, true},  // negative window
  };
  for (const auto& c : cases) {
    // A fresh set-up for each case also drops the recorded calls, so at(0) below is this case's
    // own call.
    SetUp();
    cmd_words({c.w0});
    set_flags(self, c.flags);
    g::wr8(self + in_block(OBJ_ACTION_TIMER), c.timer);
    ASSERT_TRUE(go(kActionCmd));
    EXPECT_EQ(g::rd16(self + 312), c.s);
    EXPECT_EQ(flags(self), c.flags_after) << std::hex << c.w0;
    EXPECT_EQ(cmd_ptr(), kCmd + c.advance);
    EXPECT_EQ(g::rd32(self + in_block(OBJ_REACTION)), c.closed ? 0xFFFFFFFFu : kReactionScript);
    EXPECT_EQ(calls_of(kActionHelper).at(0).a[2], 0u);
  }
  // On a remote object the command does nothing at all: no helper call, no pointer step, and the
  // continuation word keeps its earlier value.
  SetUp();
  set_flags(self, 0x80000000u);
  cmd_words({0x10000266u});
  ASSERT_TRUE(go(kActionCmd));
  EXPECT_TRUE(called_addrs().empty());
  EXPECT_EQ(cmd_ptr(), kCmd);
  EXPECT_EQ(g::rd32(self + in_block(OBJ_SCRIPT_CONT)), 0xC0C0C0C0u);
}

// The count N is the signed high half of the command word. The first run only sets the wait up, so
// N = 5 takes 6 runs; zero and negative counts behave like 1 and take 2, but close the reaction
// window at once.
TEST_F(ActionsTest, TimedWait) {
  struct c_t {
    s16 n;
    int runs;
    bool open;
  };
  for (const auto& c : {c_t{1, 2, true}, c_t{5, 6, true}, c_t{0, 2, false}, c_t{-3, 2, false}}) {
    SetUp();
    cmd_words({(u32(u16(c.n)) << 16) | 0x67});
    set_flags(self, 0x20);
    // A leftover timer of 9 shows that the first run clears it.
    g::wr8(self + in_block(OBJ_ACTION_TIMER), 9);
    ASSERT_TRUE(go(kTimedWait));
    EXPECT_EQ(g::rd32(self + in_block(OBJ_REACTION)), c.open ? kReactionScript : 0xFFFFFFFFu);
    EXPECT_EQ(flags(self), 0x20u | 0x100 | 0x40000);
    EXPECT_EQ(g::rd8(self + in_block(OBJ_ACTION_TIMER)), 0);
    int runs = 1;
    // The limit of 100 turns a command that never advances into a failed run count instead of an
    // endless loop.
    while (cmd_ptr() == kCmd && runs < 100) {
      ASSERT_TRUE(go(kTimedWait));
      ++runs;
    }
    EXPECT_EQ(runs, c.runs) << c.n;
    EXPECT_EQ(flags(self), 0x20u | 0x40000);
    EXPECT_EQ(g::rd32(self + in_block(OBJ_REACTION)), 0xFFFFFFFFu);
    EXPECT_NE(g::rd16(self + in_block(OBJ_DRAW_FLAGS)) & 0x1000, 0);
  }
}

TEST_F(ActionsTest, ListDraws) {
  struct c_t {
    std::vector<u32> e;
    u32 random;
    u16 sel;
    bool variant;
    bool drew;
  };
  // The low byte of the random value splits the usable entries evenly: with four of them 0x40
  // picks the second, 0x80 the third, and 0x1FF acts as 0xFF and picks the fourth. An end marker
  // shortens the list, so 0xFF on a single entry still picks that one, and a leading zero entry is
  // passed over.
  const c_t cases[] = {
      {{5, 0xFFFFFFFFu, 7, 7}, 0xFF, 5, false, true},
      {{0, 7, 0, 0}, 0, 7, true, true},
      {{3, 4, 5, 6}, 0x00, 3, false, true},
      {{3, 4, 5, 6}, 0x40, 4, true, true},
      {{3, 4, 5, 6}, 0x80, 5, false, true},
      {{3, 4, 5, 6}, 0x1FF, 6, true, true},
      {{3, 0xFFFEFFFFu, 5, 6}, 0xFF, 3, false, true},  // entry 1 turns into the end marker
      {{0x00010009u, 0, 0, 0}, 0, 9, true, true},
      {{0xFFFF0000u, 0, 0, 0}, 0, 0, false, false},  // empty: no draw, flags untouched
  };
  for (const auto& c : cases) {
    SetUp();
    stub_ret(prog::kRandomByte, c.random);
    list(c.e);
    // Index 2 in A2 selects the table word at +8.
    g::wr32(kTables + 8, kList);
    // The variant bit 0x8 starts as the opposite of the expected result, so both setting and
    // clearing it are seen. The empty list starts from 5 to show that no flag moves.
    set_flags(self, c.drew ? (c.variant ? 0 : 8) : 0x5);
    g::wr16(self + in_block(OBJ_SELECTED_ACTION), 0xEEEE);
    g::r(g::A0, self);
    g::r(g::A1, kTables);
    g::r(g::A2, 2);
    ASSERT_TRUE(run(kDrawTable));
    EXPECT_EQ(selected(), c.sel) << std::hex << c.e[0] << " " << c.e[1] << " r " << c.random;
    EXPECT_EQ(flags(self), c.drew ? (c.variant ? 8u : 0u) : 5u);
    EXPECT_EQ(calls_of(prog::kRandomByte).size(), c.drew ? 1u : 0u);
    EXPECT_EQ(cmd_ptr(), kCmd);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(ActionsTest, EventDrawsAndTheTimer) {
  // Set-up byte 0x35: the table at command + 16, its entry 5.
  struct c_t {
    u32 routine;
    u8 setup;
    u8 timer;
    u8 timer_after;
    bool track;
  };
  // The low four bits of the set-up byte index the table. The timer is loaded only by
  // kDrawEventTimer, and only when those bits are 0 and the timer is 0: 7 stays 7, and set-up 0x31
  // leaves 0.
  const c_t cases[] = {
      {kDrawEvent, 0x35, 0, 0, false},
      {kDrawEventTimer, 0x30, 0, 0x34, true},
      {kDrawEventTimer, 0x30, 7, 7, false},
      {kDrawEventTimer, 0x31, 0, 0, false},
  };
  for (const auto& c : cases) {
    SetUp();
    cmd_words({0x68, 0, 0, 0, kTables});
    g::wr32(kTables + 4 * (c.setup & 0xF), kList);
    list({0x0042, 0, 0, 0});
    g::wr8(self + in_block(OBJ_ACTION_SETUP), c.setup);
    g::wr8(self + in_block(OBJ_ACTION_TIMER), c.timer);
    ASSERT_TRUE(go(c.routine));
    EXPECT_EQ(selected(), 0x42);
    EXPECT_EQ(g::rd8(self + in_block(OBJ_ACTION_TIMER)), c.timer_after);
    EXPECT_EQ(calls_of(kCountA).size(), c.track ? 1u : 0u);
    if (c.track) {
      EXPECT_EQ(calls_of(kCountA)[0].a[0], 0x42u);
    }
    // Five words: the table address at +16 is the command's last one.
    EXPECT_EQ(cmd_ptr(), kCmd + 20);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(ActionsTest, PickAmongTheCommandsNumbers) {
  struct c_t {
    u32 w0, w1;
    u32 random;
    u16 sel;
    bool drew;
  };
  // The numbers are taken in the order high half of w0, high half of w1, low half of w1, and
  // 0xFFFF ends them. With three numbers the byte splits at 85/86, and 0x1AB counts as 0xAB = 171,
  // which picks the third. A single number is stored without a draw, and none leaves the old
  // selection.
  const c_t cases[] = {
      {0xFFFF0069u, 0x00010002u, 0, 0xEEEE, false}, {0x00040069u, 0xFFFF0002u, 0, 4, false},
      {0x00040069u, 0x0009FFFFu, 0x7F, 4, true},    {0x00040069u, 0x0009FFFFu, 0x80, 9, true},
      {0x00040069u, 0x0009000Bu, 85, 4, true},      {0x00040069u, 0x0009000Bu, 86, 9, true},
      {0x00040069u, 0x0009000Bu, 0x1AB, 11, true},
  };
  for (const auto& c : cases) {
    SetUp();
    stub_ret(prog::kRandomByte, c.random);
    g::wr16(self + in_block(OBJ_SELECTED_ACTION), 0xEEEE);
    set_flags(self, 0x8);
    cmd_words({c.w0, c.w1});
    ASSERT_TRUE(go(kPick));
    EXPECT_EQ(selected(), c.sel) << std::hex << c.w0 << " " << c.w1 << " " << c.random;
    EXPECT_EQ(calls_of(prog::kRandomByte).size(), c.drew ? 1u : 0u);
    // Unlike the list draws, this command leaves the variant bit alone.
    EXPECT_EQ(flags(self), 8u);
    EXPECT_EQ(cmd_ptr(), kCmd + 8);
  }
}

}  // namespace
