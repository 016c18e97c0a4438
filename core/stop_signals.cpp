// Stop signals and the closed console pipe. The handler only records the
// signal and gives the three signals back to the system, which is all it
// may safely do; the run loop polls `vdl_signal_caught`.
#include "core/stop_signals.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstring>

#include "core/log.h"
#include "core/runtime.h"

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Written by the handler on whichever thread the signal lands on, read by
// the emulation thread: a lock-free atomic is safe in both places.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);
bool logged;

void set_action(int number, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // System calls the signal interrupts go on; the run loop notices the mark.
  action.sa_flags = SA_RESTART;
  sigaction(number, &action, nullptr);
}

void on_stop_signal(int number) {
  int none = 0;
  caught.compare_exchange_strong(none, number);
  // The orderly stop runs once: a second signal, while it runs or before the
  // loop has noticed the first, ends the process as the system would.
  for (int s : kStopSignals) ::signal(s, SIG_DFL);
}

}  // namespace

void vdl_signals_ignore_pipe() { set_action(SIGPIPE, SIG_IGN); }

void vdl_signals_catch() {
  // A parent may hand the program the signals ignored (a job started in the
  // background of a shell ignores SIGINT, `nohup` SIGHUP) or blocked: the
  // handler replaces what was inherited, and a signal held back by an
  // inherited block comes now. Threads started later take this thread's
  // mask.
  sigset_t stops;
  sigemptyset(&stops);
  for (int s : kStopSignals) {
    set_action(s, on_stop_signal);
    sigaddset(&stops, s);
  }
  pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
}

int vdl_signal_caught() { return caught.load(std::memory_order_relaxed); }

const char* vdl_signal_name(int number) {
  switch (number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "signal";
  }
}

void vdl_signal_log_stop() {
  if (logged) return;
  logged = true;
  vdl_log("[VDL] %s came at frame %u: the run stops as at a normal end\n", vdl_signal_name(vdl_signal_caught()),
          kq_frame);
}
