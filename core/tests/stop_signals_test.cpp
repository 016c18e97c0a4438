// Stop signals: SIGINT, SIGTERM and SIGHUP only mark the run, the next tick
// takes the normal stop with its summary and exit code 0, and a second
// signal, before or during that stop, ends the process at once. SIGPIPE is
// ignored, so that a write to a closed pipe fails instead of ending the
// process; and the stop at the instruction limit does its exit work before
// the console line, which a closed console pipe could not take.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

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

// Before any tick has noticed the first signal, and while the stop it
// started runs, a second signal ends the process as the system does.
TEST_F(StopSignalsDeathTest, ASecondSignalEndsTheProcessAtOnce) {
  for (const stop_signal& first : kStopSignals) {
    for (const stop_signal& second : kStopSignals) {
      EXPECT_EXIT(
          {
            vdl_signals_catch();
            raise(first.number);
            std::fprintf(stderr, "marked %d\n", vdl_signal_caught());
            raise(second.number);
            std::exit(9);
          },
          testing::KilledBySignal(second.number), "marked " + std::to_string(first.number) + "\n")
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
          testing::KilledBySignal(second.number), "")
          << first.name << " then " << second.name << " in the stop";
    }
  }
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
