// The sound sub-CPU's bring-up: the order of its writes, the answer and the
// result words, the marker's walk along the bar, the time-outs, the poll
// periods; the run-register routines and the check screen.
#include <gtest/gtest.h>

#include "guest/memory_tests/tests/self_test.h"
#include "guest/sound_start/sound_start.h"

using namespace memory_tests;
using namespace sound_start;

namespace {

// The budget left at every read of one shared-RAM word.
u32 watched = 0;
// kq_budget counts down, so an earlier entry minus a later one is the cost of the stretch between
// two reads.
std::vector<s32> budget_at_read;
// The budget is noted first, then the read goes on to the normal handler, so scripted values and
// read counts work as they do without the watch.
int watch_read(u32 addr, int size, u32* value) {
  if (addr == watched) budget_at_read.push_back(kq_budget);
  return routine_test::on_read(addr, size, value);
}

class SoundStartTest : public SelfTest {
 protected:
  // The tests that loop over cases call this again by hand for each case, so it must also undo
  // what the previous case left in the file's globals.
  void SetUp() override {
    SelfTest::SetUp();
    // A non-zero fill, so that a halfword the bring-up fails to clear shows up in the checks.
    std::memset(shared_ram, 0xEE, sizeof shared_ram);
    budget_at_read.clear();
    watched = 0;
    // With 0 as the answer the message counts as not shown and the marker stays put; tests that
    // want it moving stub the query again with 1.
    stub_ret(kMsgQuery, 0);
    stub(kMsgPlace);
  }
  // The verdict is read from V0 as signed, since a pass is -1. A run that fails is reported, but
  // the test goes on.
  s32 bring_up() {
    EXPECT_TRUE(run(kBringUp));
    return g::rs(g::V0);
  }
  // Call it after SetUp, which puts the watched address back to 0, and before the run to be
  // measured.
  void watch(u32 addr) {
    watched = addr;
    gx::io_hook.read = watch_read;
  }
  int count_calls(u32 addr) const {
    int n = 0;
    for (const auto& c : calls()) n += c.addr == addr;
    return n;
  }
};

// The 22 writes that follow an answered first request, in order: two clears, the second request,
// then the 19 parameters. The parameter table ends with two words of 0x3163, and the comparison
// holds them to that place.
std::vector<chip_write> handshake_tail() {
  std::vector<chip_write> v = {
      {shared(SH_CLEAR_A), 2, 0}, {shared(SH_CLEAR_B), 2, 0}, {shared(SH_REQUEST_2), 2, kRequest}};
  for (const auto& p : kStartParameters) v.push_back({shared(p.offset), 2, p.value});
  return v;
}

}  // namespace

TEST_F(SoundStartTest, ABringUpStopsClearsStartsRequestsAndWritesTheParameters) {
  // One scripted answer serves both reads of the word: the poll that ends the wait and the check
  // that follows it.
  script_read(shared(SH_REQUEST), {kAnswer});
  script_read(shared(SH_REQUEST_2), {0});
  script_read(shared(SH_RESULT_1), {kPass});
  script_read(shared(SH_RESULT_2), {kPass});
  EXPECT_EQ(bring_up(), VERDICT_PASS);

  // The list is compared whole, so order counts as much as values: the clear of all 0x8000
  // halfwords must fall between the stop and the restart, and the request must come after the
  // restart, or the clear would wipe it. In all 1 + 32768 + 1 + 1 + 22 = 32793 writes.
  std::vector<chip_write> want = {{kRunRegister, 2, 0}};
  for (u32 k = 0; k < kSharedHalfwords; ++k) want.push_back({shared(2 * k), 2, 0});
  want.push_back({kRunRegister, 2, 1});
  want.push_back({shared(SH_REQUEST), 2, kRequest});
  for (const auto& w : handshake_tail()) want.push_back(w);
  EXPECT_EQ(chip_writes(), want);
  EXPECT_EQ(reads_of(shared(SH_REQUEST)), 2);  // the poll and the check after it
  EXPECT_EQ(reads_of(shared(SH_REQUEST_2)), 1);
  // The message is queried only after a poll without the answer, and here the first poll has it.
  EXPECT_EQ(count_calls(kMsgQuery), 0);
  // A1 is left holding the number of polls of the second wait: 1 here, 3 when the third poll sees
  // the 0, 0x18000 when the wait runs out.
  EXPECT_EQ(g::r(g::A1), 1u);
  // The first and last byte of the 0x10000 cleared; both were 0xEE before the run.
  EXPECT_EQ(shared_ram[0x0000], 0);
  EXPECT_EQ(shared_ram[0xFFFF], 0);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// A result passes only as the full 0xFFFF, so 0x7FFF fails. The second word is read only once the
// first has passed, hence no read of it in the 0x1234 case.
TEST_F(SoundStartTest, TheVerdictComesFromTheTwoResultWords) {
  struct Case {
    u32 first, second;
    s32 verdict;
    int second_reads;
  } cases[] = {{0xFFFF, 0xFFFF, VERDICT_PASS, 1},
               {0xFFFF, 0x0000, VERDICT_RESULT_FAILED, 1},
               {0xFFFF, 0x7FFF, VERDICT_RESULT_FAILED, 1},
               {0x1234, 0xFFFF, VERDICT_RESULT_FAILED, 0}};
  for (const auto& c : cases) {
    SetUp();
    script_read(shared(SH_REQUEST), {kAnswer});
    script_read(shared(SH_REQUEST_2), {0});
    script_read(shared(SH_RESULT_1), {c.first});
    script_read(shared(SH_RESULT_2), {c.second});
    EXPECT_EQ(bring_up(), c.verdict) << std::hex << c.first << " " << c.second;
    EXPECT_EQ(reads_of(shared(SH_RESULT_1)), 1);
    EXPECT_EQ(reads_of(shared(SH_RESULT_2)), c.second_reads);
    TearDown();
  }
}

TEST_F(SoundStartTest, TheMarkerMovesOnlyWhileTheMessageShows) {
  struct Case {
    u32 shown;
    int places;
  } cases[] = {{1, 3}, {0, 0}, {2, 0}, {0xFFFFFFFFu, 0}};
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kMsgQuery, c.shown);
    // Three polls miss before the answer: an empty word, a value one below the answer, and the
    // request itself still standing. Each miss costs one query, and only a query result of exactly
    // 1 moves the marker.
    script_read(shared(SH_REQUEST), {0, 0x7600, 0x3163, kAnswer});
    script_read(shared(SH_REQUEST_2), {0});
    script_read(shared(SH_RESULT_1), {kPass});
    script_read(shared(SH_RESULT_2), {kPass});
    EXPECT_EQ(bring_up(), VERDICT_PASS);
    EXPECT_EQ(count_calls(kMsgQuery), 3);
    EXPECT_EQ(count_calls(kMsgPlace), c.places);
    for (const auto& call : calls())
      if (call.addr == kMsgPlace) {
        // The column stays at 4 because these three polls all fall within the first 3072.
        EXPECT_EQ(call.a[0], 4u);
        EXPECT_EQ(call.a[1], 27u);
        EXPECT_EQ(call.a[2], 0x8000u);
      }
    TearDown();
  }
}

TEST_F(SoundStartTest, NoAnswerWalksTheMarkerAcrossTheBarAndGivesUp) {
  kq_runtime_reset(0x7FFFFFFF);  // some 1.6 billion instructions
  stub_ret(kMsgQuery, 1);
  EXPECT_EQ(bring_up(), VERDICT_NO_ANSWER);
  std::vector<u32> columns;
  for (const auto& c : calls())
    if (c.addr == kMsgPlace) columns.push_back(c.a[0]);
  // Polls 0 to 0x17FFF make 0x18000 = 98304, each placing the marker once. The column is 4 + poll
  // / 3072, so poll 3071 gives 4, poll 3072 gives 5 and poll 95232 = 31 * 3072 gives the last
  // column, 35.
  ASSERT_EQ(columns.size(), 0x18000u);
  EXPECT_EQ(columns[0], 4u);
  EXPECT_EQ(columns[3071], 4u);
  EXPECT_EQ(columns[3072], 5u);
  EXPECT_EQ(columns[6143], 5u);
  EXPECT_EQ(columns[95231], 34u);
  EXPECT_EQ(columns[95232], 35u);
  EXPECT_EQ(columns.back(), 35u);
  // The extra read is the check after the wait, made even when the wait has run out.
  EXPECT_EQ(reads_of(shared(SH_REQUEST)), 0x18000 + 1);
  // Unanswered: no second request, no parameters.
  EXPECT_EQ(chip_writes().back(), (chip_write{shared(SH_REQUEST), 2, kRequest}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(SoundStartTest, AnAnswerSeenOnlyAfterTheLimitStillWritesTheParametersButFails) {
  // Both waits run to their limit here: about 1.61 billion for the first and 98304 * 1030, about
  // 0.1 billion, for the second, which still fits the signed budget.
  kq_runtime_reset(0x7FFFFFFF);
  // One zero for each poll of the wait, so that the answer lands on the check after it.
  std::vector<u32> answers(0x18000, 0);
  answers.push_back(kAnswer);
  script_read(shared(SH_REQUEST), answers);
  script_read(shared(SH_RESULT_1), {kPass});
  script_read(shared(SH_RESULT_2), {kPass});
  // The second request is never acknowledged either: its wait runs out.
  EXPECT_EQ(bring_up(), VERDICT_NO_ANSWER);
  const auto& w = chip_writes();
  const auto tail = handshake_tail();
  // Stops the test if there are fewer writes than the tail has, since the iterator below would
  // then start before the vector.
  ASSERT_GE(w.size(), tail.size());
  EXPECT_EQ(std::vector<chip_write>(w.end() - long(tail.size()), w.end()), tail);
  // Unlike the first wait, this one has no further read after its last poll.
  EXPECT_EQ(reads_of(shared(SH_REQUEST_2)), 0x18000);
  EXPECT_EQ(g::r(g::A1), 0x18000u);
  // The passing values scripted above go unread: a second wait that runs out settles the verdict
  // before the result words are looked at.
  EXPECT_EQ(reads_of(shared(SH_RESULT_1)), 0);
}

TEST_F(SoundStartTest, PollsComeAtTheirPeriods) {
  // The message stub costs its return only; the real routine's other two
  // instructions are not spent.
  stub_ret(kMsgQuery, 0);
  script_read(shared(SH_REQUEST), {0, 0, kAnswer});
  script_read(shared(SH_REQUEST_2), {1, 1, 0});
  script_read(shared(SH_RESULT_1), {kPass});
  script_read(shared(SH_RESULT_2), {kPass});
  const s32 start = kq_budget;
  watch(shared(SH_REQUEST));
  EXPECT_EQ(bring_up(), VERDICT_PASS);
  // Three polls and the check after them. The gap from the last poll to the check is not a poll
  // period and is left out of the comparisons.
  ASSERT_EQ(budget_at_read.size(), 4u);
  // The call is charged with its return up front (4); then the way to the
  // first poll (its 43 words out of the loops, the three delays and the
  // clear), the poll's delay counter set-up and its delay.
  EXPECT_EQ(start - budget_at_read[0], 4 + 43 + 3 * 400 + 32768 * 5 + 1 + 16384);
  // A full period is 16398; the 2 taken off are the instructions of the real message query that
  // its stub does not spend.
  EXPECT_EQ(budget_at_read[0] - budget_at_read[1], 16398 - 2);
  EXPECT_EQ(budget_at_read[1] - budget_at_read[2], 16398 - 2);

  SetUp();
  stub_ret(kMsgQuery, 1);
  script_read(shared(SH_REQUEST), {0, kAnswer});
  script_read(shared(SH_REQUEST_2), {1, 1, 0});
  watch(shared(SH_REQUEST));
  bring_up();
  ASSERT_EQ(budget_at_read.size(), 3u);
  // Shown: 16,410 plus the place routine (here only its return).
  EXPECT_EQ(budget_at_read[0] - budget_at_read[1], 16410 - 2 + 2);

  // Only the second wait is timed here. The result words are not scripted and the verdict is
  // ignored.
  SetUp();
  script_read(shared(SH_REQUEST), {kAnswer});
  script_read(shared(SH_REQUEST_2), {1, 1, 0});
  watch(shared(SH_REQUEST_2));
  bring_up();
  ASSERT_EQ(budget_at_read.size(), 3u);
  EXPECT_EQ(budget_at_read[0] - budget_at_read[1], 1030);
  EXPECT_EQ(budget_at_read[1] - budget_at_read[2], 1030);
  EXPECT_EQ(g::r(g::A1), 3u);
}

TEST_F(SoundStartTest, RunRegisterStopAndStart) {
  // A value that neither routine writes to the register: it shows that the stop leaves V0 alone,
  // while the start leaves its 1 there.
  g::r(g::V0, 0x55);
  EXPECT_EQ(cost_of(kSoundHold), 4 + 2);
  EXPECT_EQ(g::r(g::V0), 0x55u);
  EXPECT_EQ(cost_of(kSoundRun), 5 + 2);
  EXPECT_EQ(g::r(g::V0), 1u);
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kRunRegister, 2, 0}, {kRunRegister, 2, 1}}));
}

TEST_F(SoundStartTest, TheCheckScreenShowsStatusAndVerdict) {
  struct Case {
    s32 verdict;
    std::vector<std::string> end;
  } cases[] = {
      {VERDICT_PASS, {"print 30,15 4000 OK"}},
      {VERDICT_NO_ANSWER, {"print 30,15 2000 NG", "print 7,16 2000 NO ANSWER"}},
      {VERDICT_RESULT_FAILED,
       {"print 30,15 2000 NG", "print 3,16 0000 CODE", "hex 28,16 2000 FFFF0000", "print 11,29 0000 LAST"}},
  };
  for (const auto& c : cases) {
    SetUp();
    system_stubs();
    const s32 verdict = c.verdict;
    // The stub writes into the same log as the print calls, so the comparison also proves that the
    // attempt number is on screen before the bring-up runs and the status only after it.
    stub(kBringUp, [this, verdict](u32) {
      note("bring up");
      g::r(g::V0, u32(verdict));
    });
    str("FIRST", kTextFirst);
    str("SECOND", kTextSecond);
    str("ATTEMPT", kTextAttempt);
    str("STATUS", kTextStatus);
    str("OK", kTextPass);
    str("NG", kTextFail);
    str("NO ANSWER", kTextNoAnswer);
    str("CODE", kTextCode);
    str("LAST", kTextLast);
    poke16(shared(SH_STATUS), 0x1A2B);
    // The two words are shown as one number, the first in the upper half: 0xFFFF and 0x0000 give
    // FFFF0000. Only the failed-result case prints it, though the words are set in each case.
    poke16(shared(SH_RESULT_1), 0xFFFF);
    poke16(shared(SH_RESULT_2), 0x0000);
    ASSERT_TRUE(run(kCheckScreen));
    std::vector<std::string> want = {
        "print 9,14 0000 FIRST",  "print 9,15 0000 SECOND", "print 9,19 0000 ATTEMPT", "dec 21,19 4000 00", "bring up",
        "print 8,18 0000 STATUS", "hex 28,18 0000 1A2B"};
    // The lines that depend on the verdict come between the status and the final clear, which is
    // expected for every verdict.
    want.insert(want.end(), c.end.begin(), c.end.end());
    want.push_back("clear");
    EXPECT_EQ(log, want) << c.verdict;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
