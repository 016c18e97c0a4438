/*
 * Checks the routines that find another object by key and aim at what its first script register
 * names: a player, or a point at that object's world position. Two of them read a 12-byte script
 * command and follow an action; the timed one takes its key and parameter in registers and follows
 * a wait. They share the words at OBJ_COMMAND_WORK, in order repetitions left, timer, interval and
 * chosen player. A start call loads these, and later calls run the timer down, aim, count and
 * reload it. Player aims show up in sent, point aims as kActionRequest calls.
 */
#include <string>

#include "guest/target_decisions/tests/decision_test.h"

namespace {

constexpr u32 kScript = 0x80210000u;
constexpr u32 kRepeating = 0x800C2D7Cu, kChosen = 0x800C35DCu, kTimed = 0x800C57D4u;
// Kept apart from the chain records 10 to 14 and the players' pool indices 20 and 21, so poking
// the keyed object disturbs neither.
constexpr s32 kKeyed = 30;
constexpr u32 kKey = 0x4B455931u;

class KeyedAimCommandsTest : public DecisionTest {
 protected:
  u32 keyed = object_pool::record(kKeyed) + 24;
  // The search stub reads this at each call, so a test can change the answer after SetUp; -1
  // stands for no such object.
  s32 found = kKeyed;

  void SetUp() override {
    DecisionTest::SetUp();
    found = kKeyed;
    poke32(obj + td::in_block(td::OBJ_SCRIPT_PC), kScript);
    stub(td::kFindByKey, [this](u32) { g::r(g::V0, u32(found)); });
    stub(td::kActionRequest);
    poke32(keyed, td::OBJF_TARGETABLE);
    poke32(keyed + td::in_block(td::OBJ_SCRIPT_REGS), 0xFFFFFFFFu);
    for (u32 j = 0; j < 3; ++j) poke32(keyed + td::in_block(td::OBJ_WORLD_POS) + 4 * j, 0x300 + j);
  }
  // A 12-byte command: trigger step, interval, count, action 0x0055, the key.
  void command(s16 trigger, u8 interval, u8 count) {
    // Trigger 5 with interval 3 and count 3 gives the words 0x00050815 and 0x03030055, followed by
    // the key.
    poke32(kScript, u32(u16(trigger)) << 16 | 0x0815);
    poke32(kScript + 4, u32(interval) << 24 | u32(count) << 16 | 0x0055);
    poke32(kScript + 8, kKey);
  }
  void call(u32 routine) {
    g::r(g::A0, obj);
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  // The parameter packs interval, count and wait: 0xC8030002 is interval 0xC8, count 3, wait 2.
  // The result is 0 while waiting, 1 when the wait has run out, whether or not an aim was made,
  // and the address after the command when no player can be chosen.
  u32 timed(u32 param) {
    g::r(g::A0, obj);
    g::r(g::A1, kKey);
    g::r(g::A2, param);
    EXPECT_TRUE(run(kTimed));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
  int aims() const { return int(sent.size()) + count(td::kActionRequest); }
};

TEST_F(KeyedAimCommandsTest, RepeatsAtTheIntervalFromTheTriggerStep) {
  struct row {
    u32 routine;
    s16 trigger;
    u8 interval, count;
    s16 length;
    std::string pattern;  // calls after the start call, at steps 1, 2, ... and the last at length - 1:
                          // 'A' aimed, '.' not, 'E' ended
  };
  // Aiming opens at step trigger - 1 and stays open after it. The timer starts at 0, drops by one
  // per call and allows an aim at zero or below, so interval 3 puts the aims at steps 4, 7 and 10,
  // while intervals 0 and 1 both aim on each call until the count is used up.
  const row rows[] = {
      {kRepeating, 5, 3, 3, 40, "...A..A..A....E"},  // the first aim at step 4
      {kChosen, 5, 3, 3, 40, "...A..A..A....E"},
      {kRepeating, 1, 0, 2, 40, "AA....E"},  // interval 0: every call
      {kChosen, 0, 1, 3, 5, "AAAE"},
      {kRepeating, 1, 1, 0, 6, "....E"},  // count 0: nothing
      {kChosen, 9, 1, 3, 6, "....E"},     // trigger past the end
  };
  for (const auto& r : rows) {
    SetUp();
    command(r.trigger, r.interval, r.count);
    poke16(obj + td::in_block(td::OBJ_FRAME_COUNT), u16(r.length));
    call(r.routine);
    ASSERT_EQ(count(td::kActionHelper), 1);
    const auto h = calls_of(td::kActionHelper)[0];
    EXPECT_EQ(h.a[0], 0x55u);
    EXPECT_EQ(h.a[1], 1u);
    EXPECT_EQ(h.a[2], (u32(u16(r.trigger)) << 16) | 0x0815u);
    EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_SCRIPT_CONT)), kScript + 12);
    EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_COMMAND_WORK)), r.count);
    EXPECT_EQ(peek32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 4)), 0u);
    EXPECT_EQ(peek32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 8)), r.interval);
    // The start call itself never aims, even for triggers 0 and 1, whose step is already reached.
    EXPECT_EQ(aims(), 0);
    std::string got;
    const int calls_after = int(r.pattern.size());
    for (int i = 0; i < calls_after; ++i) {
      // The last call jumps straight to the step that ends the action, for example 39 for length
      // 40, instead of walking there.
      poke16(obj + td::in_block(td::OBJ_TRACK_FRAME), u16(i == calls_after - 1 ? r.length - 1 : i + 1));
      const int before = aims();
      call(r.routine);
      const bool ended = peek32(obj + td::in_block(td::OBJ_SCRIPT_PC)) == kScript + 12;
      got += ended ? 'E' : aims() > before ? 'A' : '.';
    }
    EXPECT_EQ(got, r.pattern) << std::hex << r.routine << std::dec << " trigger " << r.trigger;
    EXPECT_EQ(peek16(obj + td::in_block(td::OBJ_ACTION_REPEATS)), 0u);
    TearDown();
  }
}

TEST_F(KeyedAimCommandsTest, TargetCodeChoosesPlayerOrPoint) {
  struct row {
    u32 routine;
    u32 local, code, chosen;
    int player;      // player aimed at, -1 none
    u32 index, aim;  // the point aim's arguments
  };
  // Code -1 means the local player and -2 the other one, whatever player was chosen at the start.
  // The test is on the whole word: 0x0001FFFF is a point although its low half is -1. A point's
  // index is the low half sign-extended, and its aim argument is 0 for the repeating command, else
  // 5 plus the chosen player.
  const row rows[] = {
      {kRepeating, 1, 0xFFFFFFFFu, 0, 1, 0, 0},
      {kRepeating, 0, 0xFFFFFFFEu, 0, 1, 0, 0},
      {kRepeating, 1, 0xFFFFFFFEu, 0, 0, 0, 0},
      {kRepeating, 0, 0x00010003u, 0, -1, 3, 0},
      {kRepeating, 0, 0xFFFFFFFDu, 0, -1, 0xFFFFFFFDu, 0},
      {kChosen, 0, 0x00010003u, 1, -1, 3, 6},
      {kChosen, 0, 0x7FFFu, 0, -1, 0x7FFF, 5},
      {kChosen, 0, 0xFFFFFFFFu, 1, 0, 0, 0},
      {kTimed, 1, 0x00012345u, 0, -1, 0x2345, 5},
      {kTimed, 0, 0x0001FFFFu, 1, -1, 0xFFFFFFFFu, 6},
      {kTimed, 1, 0xFFFFFFFEu, 1, 0, 0, 0},
  };
  for (const auto& r : rows) {
    SetUp();
    poke32(player_record::kLocalIndex, r.local);
    poke32(keyed + td::in_block(td::OBJ_SCRIPT_REGS), r.code);
    poke32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 12), r.chosen);
    // The record is set up as already running, by the waiting flag here and by the repeat count
    // below, so that the call does not start afresh and overwrite the chosen player poked above.
    if (r.routine == kTimed) {
      poke32(obj, td::OBJF_WAITING);
      poke16(obj + td::in_block(td::OBJ_SCRIPT_WAIT), 0);
      poke32(obj + td::in_block(td::OBJ_COMMAND_WORK), 1);
      poke32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 8), 7);
      EXPECT_EQ(timed(0), 1u);
    } else {
      command(0, 7, 1);
      poke16(obj + td::in_block(td::OBJ_ACTION_REPEATS), 1);
      poke16(obj + td::in_block(td::OBJ_FRAME_COUNT), 10);
      poke32(obj + td::in_block(td::OBJ_COMMAND_WORK), 1);
      poke32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 8), 7);
      call(r.routine);
    }
    EXPECT_EQ(calls_of(td::kFindByKey).at(0).a[0], kKey);
    if (r.player >= 0) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(peek32(rcv + td::PART_ORDER_CODE), 3u + u32(r.player));
      EXPECT_EQ(block_point(sent[0]), position_of(u32(r.player)));
      EXPECT_EQ(count(td::kActionRequest), 0);
    } else {
      EXPECT_TRUE(sent.empty());
      ASSERT_EQ(count(td::kActionRequest), 1);
      const auto c = calls_of(td::kActionRequest)[0];
      EXPECT_EQ(c.a[0], obj);
      EXPECT_EQ(c.a[1], keyed + td::in_block(td::OBJ_WORLD_POS));
      EXPECT_EQ(c.a[2], r.index);
      EXPECT_EQ(c.a[3], r.aim);
    }
    EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_COMMAND_WORK)), 0u);        // counted
    EXPECT_EQ(peek32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 4)), 7u);  // reloaded
    TearDown();
  }
}

TEST_F(KeyedAimCommandsTest, UnusableKeyedObjectIsTriedAgainWithoutCounting) {
  for (int c = 0; c < 3; ++c) {
    for (u32 routine : {kRepeating, kChosen}) {
      SetUp();
      // Three ways to be unusable: no object found, the targetable flag clear, or a target code of
      // 0.
      if (c == 0) found = -1;
      if (c == 1) poke32(keyed, 0);
      if (c == 2) poke32(keyed + td::in_block(td::OBJ_SCRIPT_REGS), 0);
      command(0, 9, 2);
      poke16(obj + td::in_block(td::OBJ_ACTION_REPEATS), 1);
      poke16(obj + td::in_block(td::OBJ_FRAME_COUNT), 10);
      poke32(obj + td::in_block(td::OBJ_COMMAND_WORK), 2);
      poke32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 8), 9);
      call(routine);
      call(routine);
      EXPECT_EQ(count(td::kFindByKey), 2);
      EXPECT_EQ(aims(), 0);
      EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_COMMAND_WORK)), 2u);
      // The timer keeps falling from 0 to -2 because a failed try neither reloads it nor uses up a
      // repetition. That is why the next usable call aims without a further delay.
      EXPECT_EQ(peek32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 4)), 0xFFFFFFFEu);
      // Usable again: aims at once.
      found = kKeyed;
      poke32(keyed, td::OBJF_TARGETABLE);
      poke32(keyed + td::in_block(td::OBJ_SCRIPT_REGS), 0xFFFFFFFFu);
      call(routine);
      EXPECT_EQ(aims(), 1);
      EXPECT_EQ(peek32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 4)), 9u);
      TearDown();
    }
  }
}

TEST_F(KeyedAimCommandsTest, DisabledObjects) {
  // The repeating command skips itself; nothing starts.
  command(0, 1, 1);
  poke32(obj, 0x80000000u);
  call(kRepeating);
  EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_SCRIPT_PC)), kScript + 12);
  EXPECT_TRUE(calls().empty());

  // The other two count a player aim that they may not make.
  for (u32 routine : {kChosen, kTimed}) {
    TearDown();
    SetUp();
    // Without the waiting flag the timed routine would take this as a start call and load its
    // counters from parameter 0.
    poke32(obj, 0x80000000u | (routine == kTimed ? td::OBJF_WAITING : 0u));
    command(0, 4, 2);
    poke16(obj + td::in_block(td::OBJ_ACTION_REPEATS), 1);
    poke16(obj + td::in_block(td::OBJ_FRAME_COUNT), 10);
    poke32(obj + td::in_block(td::OBJ_COMMAND_WORK), 2);
    poke32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 8), 4);
    if (routine == kTimed) {
      EXPECT_EQ(timed(0), 1u);
    } else {
      call(routine);
    }
    EXPECT_EQ(aims(), 0);
    EXPECT_EQ(peek16(rcv + td::PART_REQUESTS), 0u);
    EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_COMMAND_WORK)), 1u);
    EXPECT_EQ(peek32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 4)), 4u);
  }
}

TEST_F(KeyedAimCommandsTest, TargetPlayerChosenAtTheStart) {
  struct row {
    u32 routine;
    u32 state0, state1, coin;
    int chosen;  // -1: none, the command is skipped
  };
  const u32 A = state_of(0), B = state_of(1);
  // With both players admitted an odd random byte chooses player 0 and an even one player 1; the
  // extra bit 0x40000000 in a state does not exclude a player.
  const row rows[] = {
      {kChosen, A, B, 1, 0},  {kChosen, A, B, 2, 1}, {kChosen, A, B | 0x40000000u, 2, 1},
      {kChosen, B, A, 1, -1}, {kTimed, A, B, 3, 0},  {kTimed, A, B, 0, 1},
      {kTimed, B, A, 0, -1},
  };
  for (const auto& r : rows) {
    SetUp();
    // A row with A and B swapped stands for no admitted player: each state is then replaced by the
    // bare player bit, without a selection bit.
    poke32(player(0) + td::PR_FLAGS, r.state0 == B ? td::kPlayerBit : r.state0);
    poke32(player(1) + td::PR_FLAGS, r.state1 == A ? td::kPlayerBit : r.state1);
    seeded = {r.coin};
    // A marker that must survive when nobody can be chosen, showing that the chosen-player word is
    // written only on success.
    poke32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 12), 0xDDDD);
    if (r.routine == kChosen) {
      command(3, 0x11, 0x22);
      call(kChosen);
      EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_COMMAND_WORK)), 0x22u);
      EXPECT_EQ(peek32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 8)), 0x11u);
      EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_SCRIPT_PC)), r.chosen < 0 ? kScript + 12 : kScript);
      EXPECT_EQ(peek16(obj + td::in_block(td::OBJ_ACTION_REPEATS)), 1u);
    } else {
      const u32 v = timed(0xC8030002u);
      EXPECT_EQ(v, r.chosen < 0 ? kScript + 12 : 0u);
      EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_COMMAND_WORK)), 3u);
      EXPECT_EQ(peek32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 8)), 0xC8u);
      // The wait is loaded in either case, but the start call counts it down from 2 to 1 only when
      // a player was chosen.
      EXPECT_EQ(peek16(obj + td::in_block(td::OBJ_SCRIPT_WAIT)), r.chosen < 0 ? 2u : 1u);
      EXPECT_EQ(peek32(obj) & td::OBJF_WAITING, td::OBJF_WAITING);
    }
    EXPECT_EQ(peek32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 4)), 0u);
    EXPECT_EQ(peek32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 12)), r.chosen < 0 ? 0xDDDDu : u32(r.chosen));
    EXPECT_EQ(count(td::kEmptyDecision), r.chosen < 0 ? 1 : 0);
    if (r.chosen < 0) {
      EXPECT_EQ(calls_of(td::kEmptyDecision)[0].a[0], td::kNoTargetText);
    }
    EXPECT_TRUE(sent.empty());
    TearDown();
  }
}

TEST_F(KeyedAimCommandsTest, TimedAimWaitsThenAimsOnce) {
  // Wait 5, count 1, interval 0: five calls return 0, the sixth aims.
  std::vector<u32> results;
  // The wait goes 4, 3, 2, 1, 0 and falls below zero on the sixth call, which aims and clears the
  // waiting flag. The seventh call therefore reads the parameter anew and returns 0.
  for (int i = 0; i < 7; ++i) results.push_back(timed(0x00010005u));
  EXPECT_EQ(results, (std::vector<u32>{0, 0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_EQ(peek32(rcv + td::PART_ORDER_CODE), 3u);
  EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_COMMAND_WORK)), 1u);  // re-armed by the seventh call

  TearDown();
  SetUp();
  // Parameter 0: runs out at once with no repetition and no look-up.
  EXPECT_EQ(timed(0), 1u);
  EXPECT_EQ(count(td::kFindByKey), 0);
  EXPECT_EQ(peek32(obj) & td::OBJF_WAITING, 0u);

  TearDown();
  SetUp();
  // An expiry with the timer at 2 leaves it at 1 without a look-up.
  poke32(obj, td::OBJF_WAITING);
  poke32(obj + td::in_block(td::OBJ_COMMAND_WORK), 1);
  // The timer is tested after one decrement, so 2 becomes 1 and is still too high to aim, yet the
  // result is 1 because the wait itself is over.
  poke32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 4), 2);
  EXPECT_EQ(timed(0), 1u);
  EXPECT_EQ(peek32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 4)), 1u);
  EXPECT_EQ(count(td::kFindByKey), 0);
}

}  // namespace
