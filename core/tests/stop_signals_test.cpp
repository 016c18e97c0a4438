// Stop signals: SIGINT, SIGTERM and SIGHUP only mark the run, the next tick
// takes the normal stop with its summary and exit code 0; a repeat of the
// same request changes nothing, and a deliberate second stop, before or
// during that stop, ends the process at once with a line. SIGPIPE is
// ignored, so that a write to a closed pipe fails instead of ending the
// process; and the stop at the instruction limit does its exit work before
// the console line, which a closed console pipe could not take.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/guest.h"
#include "core/irq.h"
#include "core/stop.h"
#include "core/stop_signals.h"
#include "core/testing/guest_fixture.h"

namespace {

struct stop_signal {
  int number;
  const char* name;
};
const stop_signal kStopSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

int g_second;  // the signal the stop hook sends, once the stop has begun

void second_signal_in_the_stop(int, const char*) { raise(g_second); }

}  // namespace

class StopSignalsDeathTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    kq_runtime_reset(1000);
    ins_total = 0;
    ins_limit = ~0ull;
  }
  // Retires a whole slice of 1000 instructions through a tick.
  void run_slice() {
    kq_budget -= 1000;
    kq_tick();
  }
};

// Slices before the signal run on; the tick after it stops with the exit
// summary and code 0, as at the instruction limit.
TEST_F(StopSignalsDeathTest, EachStopSignalEndsTheRunAtTheNextTickWithTheSummary) {
  for (const stop_signal& s : kStopSignals) {
    EXPECT_EXIT(
        {
          vdl_signals_catch();
          run_slice();
          run_slice();
          raise(s.number);
          std::fprintf(stderr, "still running\n");
          run_slice();
          std::exit(9);
        },
        testing::ExitedWithCode(EXIT_OK),
        "still running\n\\[VDL\\] " + std::string(s.name) +
            " came at frame 0: the run stops as at a normal end\n\\[VDL\\] 3000 instructions, 0 frames")
        << s.name;
  }
}

// The front end's event step and the tick may both notice the signal: the
// line that tells it is written once, by whichever comes first.
TEST_F(StopSignalsDeathTest, TheSignalIsToldOnceWhenTwoStepsNoticeIt) {
  EXPECT_EXIT(
      {
        vdl_signals_catch();
        raise(SIGHUP);
        std::fprintf(stderr, "noticed\n");
        vdl_signal_log_stop();
        run_slice();
        std::exit(9);
      },
      testing::ExitedWithCode(EXIT_OK),
      "noticed\n\\[VDL\\] SIGHUP came at frame 0: the run stops as at a normal end\n\\[VDL\\] 1000 instructions, 0 "
      "frames");
}

// A repeat of the first signal, before any tick has noticed it or while the
// stop it started runs, is the same request: the stop goes on in order. The
// system's own copy (raise) and a process's copy by kill() alike.
TEST_F(StopSignalsDeathTest, ARepeatOfTheSignalIsTheSameRequest) {
  for (const stop_signal& s : kStopSignals) {
    for (const bool by_kill : {false, true}) {
      const auto send = [&] { by_kill ? kill(getpid(), s.number) : raise(s.number); };
      const std::string how = std::string(s.name) + (by_kill ? " by kill" : " by raise");
      EXPECT_EXIT(
          {
            vdl_signals_catch();
            send();
            send();
            std::fprintf(stderr, "marked %d\n", vdl_signal_caught());
            run_slice();
            std::exit(9);
          },
          testing::ExitedWithCode(EXIT_OK),
          "^marked " + std::to_string(s.number) + "\n\\[VDL\\] " + s.name +
              " came at frame 0: the run stops as at a normal end\n\\[VDL\\] 1000 instructions, 0 frames")
          << how;
      EXPECT_EXIT(
          {
            g_second = s.number;
            vdl_stop_hook = second_signal_in_the_stop;
            vdl_signals_catch();
            send();
            run_slice();
            std::exit(9);
          },
          testing::ExitedWithCode(EXIT_OK), "\\[VDL\\] 1000 instructions, 0 frames")
          << how << " in the stop";
    }
  }
}

// Another stop signal, before any tick has noticed the first or while the
// stop it started runs, is a deliberate second stop: the process ends at
// once by that signal, with a line in the log.
TEST_F(StopSignalsDeathTest, AnotherStopSignalEndsTheProcessAtOnceWithALine) {
  for (const stop_signal& first : kStopSignals) {
    for (const stop_signal& second : kStopSignals) {
      if (first.number == second.number) continue;
      const std::string line = std::string("\\[VDL\\] a second stop signal, ") + second.name +
                               ", came [0-9]+\\.[0-9] s after " + first.name +
                               ": the program ends at once, without finishing its stop\n$";
      EXPECT_EXIT(
          {
            vdl_signals_catch();
            raise(first.number);
            std::fprintf(stderr, "marked %d\n", vdl_signal_caught());
            raise(second.number);
            std::exit(9);
          },
          testing::KilledBySignal(second.number), "^marked " + std::to_string(first.number) + "\n" + line)
          << first.name << " then " << second.name;
      EXPECT_EXIT(
          {
            g_second = second.number;
            vdl_stop_hook = second_signal_in_the_stop;
            vdl_signals_catch();
            raise(first.number);
            run_slice();
            std::exit(9);
          },
          testing::KilledBySignal(second.number), "^" + line)
          << first.name << " then " << second.name << " in the stop";
    }
  }
}

namespace {
void sleep_a_second_and_more() {
  timespec left = {1, 100000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
}  // namespace

// The same signal more than a second after the first is a deliberate second
// stop, unless it is the copy to the process group of the process that sent
// the one before (kill() names it), which may come late on a loaded
// machine. A signal of the system (here raise) names no sender.
TEST_F(StopSignalsDeathTest, TheSameSignalMoreThanASecondLaterEndsTheProcessButASendersCopy) {
  EXPECT_EXIT(
      {
        vdl_signals_catch();
        raise(SIGTERM);
        sleep_a_second_and_more();
        raise(SIGTERM);
        std::exit(9);
      },
      testing::KilledBySignal(SIGTERM),
      "^\\[VDL\\] a second stop signal, SIGTERM, came [1-9]\\.[0-9] s after SIGTERM: the program ends at once");
  EXPECT_EXIT(
      {
        vdl_signals_catch();
        kill(getpid(), SIGTERM);
        sleep_a_second_and_more();
        kill(getpid(), SIGTERM);
        std::fprintf(stderr, "still running\n");
        run_slice();
        std::exit(9);
      },
      testing::ExitedWithCode(EXIT_OK),
      "^still running\n\\[VDL\\] SIGTERM came at frame 0: the run stops as at a normal end\n\\[VDL\\] 1000 "
      "instructions");
}

// A log that would hold the process (a pipe nobody reads, full) does not
// keep a deliberate second stop from ending it.
TEST_F(StopSignalsDeathTest, ASecondStopEndsTheProcessWhenTheLogWouldHoldIt) {
  EXPECT_EXIT(
      {
        int fds[2];
        if (pipe(fds) != 0) std::exit(8);
        fcntl(fds[1], F_SETFL, O_NONBLOCK);
        const char fill[4096] = {};
        while (write(fds[1], fill, sizeof fill) > 0) {
        }
        fcntl(fds[1], F_SETFL, 0);
        const int console = dup(2);
        dup2(fds[1], 2);
        vdl_signals_catch();
        raise(SIGHUP);
        raise(SIGINT);
        dup2(console, 2);
        std::fprintf(stderr, "went on\n");
        std::exit(9);
      },
      testing::KilledBySignal(SIGINT), "^$");
}

// Without the handlers (a test of the runtime, or before start-up arms
// them) nothing is marked and a stop signal ends the process as usual.
TEST_F(StopSignalsDeathTest, BeforeTheyAreCaughtStopSignalsEndTheProcess) {
  EXPECT_EXIT(
      {
        std::fprintf(stderr, "marked %d\n", vdl_signal_caught());
        raise(SIGTERM);
        std::exit(9);
      },
      testing::KilledBySignal(SIGTERM), "marked 0\n");
}

TEST_F(StopSignalsDeathTest, AWriteToAClosedPipeFailsAndTheProcessGoesOn) {
  EXPECT_EXIT(
      {
        vdl_signals_ignore_pipe();
        int fds[2];
        if (pipe(fds) != 0) std::exit(8);
        close(fds[0]);
        const ssize_t n = write(fds[1], "x", 1);
        std::fprintf(stderr, "write %d %s\n", int(n), n < 0 && errno == EPIPE ? "EPIPE" : "?");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "write -1 EPIPE\n");
}

namespace {
void exit_work() { std::fprintf(stderr, "exit work\n"); }
void console_note() { std::fprintf(stderr, "limit note\n"); }
void lend_stop_actions() {
  vdl_stop = vdl_stop_actions{
      .on_exit = exit_work,
      .limit_note = console_note,
      .crash_box = nullptr,
      .normal_end = nullptr,
  };
}
}  // namespace

// The exit work (the backup RAM's save among it) and the summary come before
// the console line.
TEST_F(StopSignalsDeathTest, AtTheLimitTheExitWorkComesBeforeTheConsoleLine) {
  EXPECT_EXIT(
      {
        lend_stop_actions();
        ins_limit = 2000;
        for (int i = 0; i < 5; ++i) run_slice();
        std::exit(9);
      },
      testing::ExitedWithCode(EXIT_OK), "exit work\n\\[VDL\\] 2000 instructions, 0 frames.*\nlimit note\n");
}

namespace {
constexpr long long kSecond = 1000000000;
struct arrival {
  int number;
  long long at_ns;
  int sender;  // 0: the system's or a thread's own
  int taken;   // what it is taken as
};
struct arrivals {
  const char* name;
  std::vector<arrival> steps;
};
}  // namespace

// Each signal as it comes, taken by which signal it is, when and from whom:
// the bound of a second on both sides (from a first that came at a time
// other than zero), another signal, the copy of the process that sent the
// one before (once, however late), and a clock read on another thread just
// before the first's.
TEST(StopTake, EachSignalIsTakenByWhichWhenAndFromWhom) {
  const arrivals cases[] = {
      {"the same signal just under a second later",
       {{SIGTERM, 5 * kSecond, 0, STOP_FIRST}, {SIGTERM, 6 * kSecond - 1, 0, STOP_SAME}}},
      {"the same signal a second later",
       {{SIGTERM, 5 * kSecond, 0, STOP_FIRST}, {SIGTERM, 6 * kSecond, 0, STOP_AGAIN}}},
      {"repeats within the second, then one after it",
       {{SIGINT, 0, 0, STOP_FIRST},
        {SIGINT, 1, 0, STOP_SAME},
        {SIGINT, kSecond / 2, 0, STOP_SAME},
        {SIGINT, kSecond + 1, 0, STOP_AGAIN}}},
      {"another signal at once", {{SIGTERM, 0, 0, STOP_FIRST}, {SIGINT, 1, 0, STOP_AGAIN}}},
      {"another signal from the same sender", {{SIGHUP, 0, 700, STOP_FIRST}, {SIGTERM, 1000, 700, STOP_AGAIN}}},
      {"a sender's copy, late, and its next",
       {{SIGTERM, 0, 700, STOP_FIRST},
        {SIGTERM, 5 * kSecond, 700, STOP_SAME},
        {SIGTERM, 6 * kSecond, 700, STOP_AGAIN}}},
      {"a sender's copy at once, and its next later",
       {{SIGTERM, 0, 700, STOP_FIRST}, {SIGTERM, 1000, 700, STOP_SAME}, {SIGTERM, 5 * kSecond, 700, STOP_AGAIN}}},
      {"a group signal, then the copies of the process it reached",
       {{SIGTERM, 0, 700, STOP_FIRST},
        {SIGTERM, kSecond / 2, 800, STOP_SAME},
        {SIGTERM, 5 * kSecond, 800, STOP_SAME},
        {SIGTERM, 6 * kSecond, 800, STOP_AGAIN}}},
      {"a copy only right after the sender's own",
       {{SIGTERM, 0, 700, STOP_FIRST},
        {SIGTERM, kSecond / 2, 800, STOP_SAME},
        {SIGTERM, 5 * kSecond, 700, STOP_AGAIN}}},
      {"the system's signals name no sender", {{SIGINT, 0, 0, STOP_FIRST}, {SIGINT, 5 * kSecond, 0, STOP_AGAIN}}},
      {"a clock read before the first's",
       {{SIGTERM, 5 * kSecond, 0, STOP_FIRST}, {SIGTERM, 5 * kSecond - 1000, 0, STOP_SAME}}},
  };
  int compared = 0;
  for (const arrivals& c : cases) {
    vdl_stop_request request{};
    int step = 0;
    for (const arrival& a : c.steps) {
      EXPECT_EQ(vdl_stop_take(&request, a.number, a.at_ns, a.sender), a.taken) << c.name << ", step " << step;
      ++step;
      ++compared;
    }
    // The record keeps the first signal whatever came after it.
    EXPECT_EQ(request.number, c.steps[0].number) << c.name;
    EXPECT_EQ(request.at_ns, c.steps[0].at_ns) << c.name;
  }
  EXPECT_EQ(compared, 29);
}
