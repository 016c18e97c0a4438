/*
 * Drives the script-command handlers one call at a time with the decision routines stubbed, so the
 * checks cover when a handler decides and what it passes, not the aim that follows. A command is
 * two words at kScript, either a wait that counts calls or an action that fires on one of its
 * steps. Progress between calls lives in the object's record (script position, wait counter,
 * action step, repeats), which the tests poke between runs, so each table row rebuilds the fixture
 * first.
 */
#include <string>

#include "guest/target_decisions/tests/decision_test.h"

namespace {

constexpr u32 kScript = 0x80210000u;
constexpr u32 kSpotHandler = 0x800C0D1Cu, kChanceHandler = 0x800C0EA0u, kPointHandler = 0x800C1024u,
              kPlayerHandler = 0x800C115Cu;

class DecisionCommandsTest : public DecisionTest {
 protected:
  void SetUp() override {
    DecisionTest::SetUp();
    poke32(obj + td::in_block(td::OBJ_SCRIPT_PC), kScript);
    stub_ret(td::kTargetDecision, 1);
    stub_ret(td::kSpotDecision, 1);
    stub(td::kActionRequest);
  }
  // The all-ones second word selects the wait form; the count fills the upper half of the first
  // word, so -5 gives 0xFFFB0012.
  void wait_command(u32 at, s16 count) {
    poke32(at, u32(u16(count)) << 16 | 0x0012);
    poke32(at + 4, 0xFFFFFFFFu);
  }
  void action_command(u32 at, s16 count, u16 action) {
    poke32(at, u32(u16(count)) << 16 | 0x1112);
    poke32(at + 4, 0x00000000u | action);
  }
  // Tells whether this one call reached kTargetDecision by comparing the recorded calls before and
  // after. It cannot serve handlers that end in another routine, so those tests call run
  // themselves.
  bool step(u32 handler) {
    g::r(g::A0, obj);
    const size_t before = calls_of(td::kTargetDecision).size();
    EXPECT_TRUE(run(handler));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return calls_of(td::kTargetDecision).size() > before;
  }
};

TEST_F(DecisionCommandsTest, WaitCommandDecidesOnTheCallAfterItsCount) {
  struct row {
    s16 count;
    int fire_call;
  };
  // The expected calls fit a 16-bit counter that is decremented first and then tested for below
  // zero: 3 goes 2, 1, 0, -1 and fires on call 4, and -5 fires at once. -32768 wraps to 32767 on
  // the first call and so needs 32769 calls.
  for (const row r : {row{0, 1}, row{-5, 1}, row{3, 4}, row{-32768, 32769}}) {
    SetUp();
    wait_command(kScript, r.count);
    for (int call = 1; call <= r.fire_call; ++call) {
      const bool fired = step(kPlayerHandler);
      EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_SCRIPT_CONT)), kScript + 8);
      if (call < r.fire_call) {
        ASSERT_FALSE(fired) << r.count << " call " << call;
        ASSERT_EQ(peek32(obj + td::in_block(td::OBJ_SCRIPT_PC)), kScript);
        ASSERT_EQ(peek32(obj) & td::OBJF_WAITING, td::OBJF_WAITING);
      } else {
        ASSERT_TRUE(fired) << r.count;
        EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_SCRIPT_PC)), kScript + 8);
        EXPECT_EQ(peek32(obj) & td::OBJF_WAITING, 0u);
        const auto c = calls_of(td::kTargetDecision).back();
        // An all-ones selector has bits beyond 0-1 set, which makes the decision take its players
        // from the object's own target bits.
        EXPECT_EQ(c.a[0], 0xFFFFFFFFu);
        EXPECT_EQ(c.a[1], obj);
        EXPECT_EQ(c.a[2], 0x7F00u);
      }
    }
    TearDown();
  }
  SetUp();
  // A wait already in progress counts on from the counter found.
  wait_command(kScript, 100);
  poke32(obj, td::OBJF_WAITING);
  poke16(obj + td::in_block(td::OBJ_SCRIPT_WAIT), 1);
  EXPECT_FALSE(step(kPlayerHandler));
  EXPECT_TRUE(step(kPlayerHandler));
}

TEST_F(DecisionCommandsTest, ActionCommandDecidesAtItsStepAndEndsWithTheAction) {
  struct row {
    s16 count;
    s16 length;
    std::vector<s16> steps;  // action step seen by the calls after the start call
    std::string fired;       // per call, the start call first: 'D' decided, '.' not, 'E' ended
  };
  // A decision falls on each call that finds the step at count - 1, so count 3 decides twice while
  // the step stays at 2, and count 0 never matches. The end comes at step length - 1, but the
  // start call makes no end test.
  const row rows[] = {
      {3, 5, {0, 2, 2, 4}, "..DDE"},
      {1, 4, {0, 1, 3}, "DD.E"},
      {0, 4, {0, 1, 2, 3}, "....E"},
      {6, 5, {4}, ".E"},  // the end test comes first
      {1, 0, {0}, "DE"},  // an action of length 0 ends on the first call after the start
  };
  for (const auto& r : rows) {
    SetUp();
    action_command(kScript, r.count, 0x0234);
    poke16(obj + td::in_block(td::OBJ_FRAME_COUNT), u16(r.length));
    std::string got;
    for (size_t call = 0; call <= r.steps.size(); ++call) {
      if (call > 0) poke16(obj + td::in_block(td::OBJ_TRACK_FRAME), u16(r.steps[call - 1]));
      const bool fired = step(kPlayerHandler);
      const bool ended = peek32(obj + td::in_block(td::OBJ_SCRIPT_PC)) == kScript + 8;
      got += ended ? (fired ? '!' : 'E') : (fired ? 'D' : '.');
    }
    EXPECT_EQ(got, r.fired) << r.count;
    // The helper's stub sets the repeat count to 1, which marks the action as running; later calls
    // must see that and not start it again.
    ASSERT_EQ(count(td::kActionHelper), 1);
    const auto h = calls_of(td::kActionHelper)[0];
    EXPECT_EQ(h.a[0], 0x0234u);
    EXPECT_EQ(h.a[1], 1u);
    EXPECT_EQ(h.a[2], u32(u16(r.count)) << 16 | 0x1112);
    EXPECT_EQ(h.a[3], obj);
    EXPECT_EQ(peek16(obj + td::in_block(td::OBJ_ACTION_REPEATS)), 0u);
    TearDown();
  }
  SetUp();
  // An action already running: no helper call; the command follows it.
  action_command(kScript, 2, 0x0234);
  poke16(obj + td::in_block(td::OBJ_ACTION_REPEATS), 7);
  poke16(obj + td::in_block(td::OBJ_FRAME_COUNT), 9);
  poke16(obj + td::in_block(td::OBJ_TRACK_FRAME), 1);
  EXPECT_TRUE(step(kPlayerHandler));
  EXPECT_EQ(count(td::kActionHelper), 0);
}

TEST_F(DecisionCommandsTest, ChanceIndexMovesOnAfterEachFoundTarget) {
  struct row {
    s16 chances[3];
    std::vector<u32> results;       // decision results, one per call
    std::vector<u32> words_passed;  // chance word passed per call
    u8 final_index;
  };
  // A nonzero result moves the index on, unless the next word is negative or the third word is
  // reached. In the second row result 0 repeats 0x0101, result 2 moves to 0x0202, and the -1 after
  // it holds the index at 1.
  const row rows[] = {
      {{0x0101, -1, 0x0303}, {1, 1, 1}, {0x0101, 0x0101, 0x0101}, 0},
      {{0x0101, 0x0202, -1}, {0, 2, 1, 1}, {0x0101, 0x0101, 0x0202, 0x0202}, 1},
      {{0x0101, 0x0202, 0x0303}, {1, 0, 1, 1, 1}, {0x0101, 0x0202, 0x0202, 0x0303, 0x0303}, 2},
      {{0x0101, 0x0202, 0x7303}, {1, 1}, {0x0101, 0x0202}, 2},
  };
  for (u32 handler : {kChanceHandler, kSpotHandler}) {
    const u32 decision = handler == kChanceHandler ? td::kTargetDecision : td::kSpotDecision;
    for (const auto& r : rows) {
      SetUp();
      for (u32 i = 0; i < 3; ++i) poke16(obj + td::in_block(td::OBJ_CODES) + 2 * i, u16(r.chances[i]));
      stub_seq(decision, r.results);
      action_command(kScript, 1, 5);
      for (size_t i = 0; i < r.results.size(); ++i) {
        // Clearing the repeats makes each run a start call, which decides at step 0 for count 1;
        // otherwise the zero-length action would end instead.
        poke16(obj + td::in_block(td::OBJ_ACTION_REPEATS), 0);
        g::r(g::A0, obj);
        ASSERT_TRUE(run(handler));
      }
      std::vector<u32> passed;
      for (const auto& c : calls_of(decision)) {
        EXPECT_EQ(c.a[0], 0xFFFFFFFFu);
        EXPECT_EQ(c.a[1], obj);
        passed.push_back(c.a[2]);
      }
      EXPECT_EQ(passed, r.words_passed) << std::hex << handler;
      EXPECT_EQ(peek8(obj + td::in_block(td::OBJ_CODE_POS)), r.final_index);
      TearDown();
    }
  }
  SetUp();
  // A negative chance word is passed sign-extended.
  poke16(obj + td::in_block(td::OBJ_CODES), 0x8001);
  action_command(kScript, 1, 5);
  g::r(g::A0, obj);
  ASSERT_TRUE(run(kChanceHandler));
  EXPECT_EQ(calls_of(td::kTargetDecision).at(0).a[2], 0xFFFF8001u);
}

TEST_F(DecisionCommandsTest, PointCommandAimsAtTheObjectsOwnPoint) {
  wait_command(kScript, 0);
  poke16(obj + td::in_block(td::OBJ_ACTION_CODE), 0xFFFE);
  g::r(g::A0, obj);
  ASSERT_TRUE(run(kPointHandler));
  ASSERT_EQ(count(td::kActionRequest), 1);
  const auto c = calls_of(td::kActionRequest)[0];
  EXPECT_EQ(c.a[0], obj);
  EXPECT_EQ(c.a[1], obj + td::in_block(td::OBJ_ACTION_POINT));
  EXPECT_EQ(c.a[2], 0xFFFFFFFEu);
  EXPECT_EQ(c.a[3], 0u);
}

}  // namespace
