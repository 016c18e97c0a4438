// Stop signals and the closed console pipe. The handler takes each stop
// signal into one record (vdl_stop_take): the first marks the run, which the
// run loop polls through `vdl_signal_caught`; a repeat of the same request
// does nothing; a deliberate second stop writes its line to the log and ends
// the process by the signal's own default action. The handler calls only
// what a handler may: atomics, clock_gettime, poll, write, sigaction,
// pthread_sigmask and raise.
#include "core/stop_signals.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "core/log.h"
#include "core/runtime.h"

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// A repeat of the first signal within this time is the same request: a
// supervisor's copies come microseconds apart, a person's second try later.
constexpr long long kSameRequestNs = 1000000000;

// Written by the handler on whichever thread the signal lands on, read by
// the emulation thread: a lock-free atomic is safe in both places.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);
// Held while a handler takes a signal into `request`: signals landing on
// two threads at once are taken one after the other. A handler blocks the
// three stop signals on its own thread, so it never waits for itself.
std::atomic_flag taking = ATOMIC_FLAG_INIT;
vdl_stop_request request;
bool logged;

// Text pieces for a line built without the formatted output, which a
// handler may not call.
struct line_buffer {
  char text[160];
  size_t len;
};

void put_text(line_buffer* line, const char* text) {
  while (*text && line->len < sizeof line->text) line->text[line->len++] = *text++;
}

void put_number(line_buffer* line, unsigned long long n) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = char('0' + n % 10);
    n /= 10;
  } while (n);
  while (count && line->len < sizeof line->text) line->text[line->len++] = digits[--count];
}

// The line goes to the error stream, the log once it is open. A stream that
// would hold the process (a pipe nobody reads) does not get it: the
// process ends at once all the same.
void write_log_line(const line_buffer* line) {
  pollfd ready = {2, POLLOUT, 0};
  if (poll(&ready, 1, 0) != 1 || !(ready.revents & POLLOUT)) return;
  for (size_t at = 0; at < line->len;) {
    const ssize_t n = write(2, line->text + at, line->len - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    at += size_t(n);
  }
}

// A deliberate second stop: said in the log, then the signal ends the
// process as it would have without the handler.
void end_at_once(int number, const vdl_stop_request& first, long long at_ns) {
  const long long after = at_ns > first.at_ns ? at_ns - first.at_ns : 0;
  const unsigned long long tenths = (unsigned long long)(after / 100000000);
  line_buffer line{};
  put_text(&line, "[VDL] a second stop signal, ");
  put_text(&line, vdl_signal_name(number));
  put_text(&line, ", came ");
  put_number(&line, tenths / 10);
  put_text(&line, ".");
  put_number(&line, tenths % 10);
  put_text(&line, " s after ");
  put_text(&line, vdl_signal_name(first.number));
  put_text(&line, ": the program ends at once, without finishing its stop\n");
  write_log_line(&line);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, number);
  pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
  raise(number);
  _exit(128 + number);  // not reached: the default action of a stop signal ends the process
}

void on_stop_signal(int number, siginfo_t* info, void*) {
  const int saved_errno = errno;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long at_ns = (long long)now.tv_sec * 1000000000 + now.tv_nsec;
  // Only a signal sent with kill() names its sender; the system's (a
  // terminal's Ctrl+C or hang-up) and a thread's own raise() do not.
  const int sender = info && info->si_code == SI_USER ? int(info->si_pid) : 0;
  while (taking.test_and_set(std::memory_order_acquire)) {
  }
  const vdl_stop_request before = request;
  const int taken = vdl_stop_take(&request, number, at_ns, sender);
  if (taken == STOP_FIRST) caught.store(number);
  taking.clear(std::memory_order_release);
  if (taken == STOP_AGAIN) end_at_once(number, before, at_ns);
  errno = saved_errno;
}

void set_action(int number, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(number, &action, nullptr);
}

}  // namespace

int vdl_stop_take(vdl_stop_request* r, int number, long long at_ns, int sender) {
  if (!r->number) {
    *r = vdl_stop_request{.number = number, .at_ns = at_ns, .sender = sender, .copy_taken = 0};
    return STOP_FIRST;
  }
  if (number != r->number) return STOP_AGAIN;
  const bool same_sender = sender != 0 && sender == r->sender;
  // A clock read on another thread just before the first was taken gives a
  // time before it: that is within the second too.
  const bool within_a_second = at_ns - r->at_ns < kSameRequestNs;
  const bool group_copy = same_sender && !r->copy_taken;
  if (!within_a_second && !group_copy) return STOP_AGAIN;
  if (same_sender) {
    r->copy_taken = 1;
  } else {
    r->sender = sender;
    r->copy_taken = 0;
  }
  return STOP_SAME;
}

void vdl_signals_ignore_pipe() { set_action(SIGPIPE, SIG_IGN); }

void vdl_signals_catch() {
  // A parent may hand the program the signals ignored (a job started in the
  // background of a shell ignores SIGINT, `nohup` SIGHUP) or blocked: the
  // handler replaces what was inherited, and a signal held back by an
  // inherited block comes now. Threads started later take this thread's
  // mask.
  sigset_t stops;
  sigemptyset(&stops);
  for (int s : kStopSignals) sigaddset(&stops, s);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = on_stop_signal;
  // The three stop signals wait while the handler runs on a thread.
  action.sa_mask = stops;
  // System calls the signal interrupts go on; the run loop notices the mark.
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  for (int s : kStopSignals) sigaction(s, &action, nullptr);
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
