// A name service of the test's own for the resolver's lookup threads: every
// lookup waits until the test lets one go (an answer as late as the test
// likes; one never let go never answers until the test ends), then finds
// the names that begin with "found" at g_found_at (10.1.2.3 unless the test
// moves it), answers those that begin with "servfail" as a name server that
// fails (SERVFAIL), and knows no other. It counts the lookups it was asked
// for. The threads wait on a pipe; ending closes its writing end, so that
// every lookup still waiting returns (finding nothing) and none waits past
// the test.
#pragma once
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include "net/resolver.h"

namespace heldnames {

inline std::atomic<int> g_calls{0};
inline std::atomic<int> g_read_fd{-1};
inline int g_write_fd = -1;
// Told each lookup that begins and each that returns.
inline std::mutex g_guard;
inline std::condition_variable g_changed;
inline std::atomic<int> g_returned{0};
// Where the "found" names are; set before the lookups start.
inline const char* g_found_at = "10.1.2.3";

inline void tell(std::atomic<int>& count) {
  {
    std::lock_guard<std::mutex> hold(g_guard);
    count.fetch_add(1);
  }
  g_changed.notify_all();
}

// Waits until `done` holds, told by the lookups' threads; false when it
// does not within a minute (a bound in time, for a machine however busy).
template <class Done>
inline bool wait_until(Done done) {
  std::unique_lock<std::mutex> hold(g_guard);
  return g_changed.wait_for(hold, std::chrono::seconds(60), done);
}

// Asks `done` again and again until it holds (the resolver's own marks
// tell nobody); false when it does not within a minute.
template <class Done>
inline bool ask_until(Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    sched_yield();
  }
  return true;
}

// The latest name asked for, as the lookup was given it.
inline std::string g_last_host;
inline std::string last_host() {
  std::lock_guard<std::mutex> hold(g_guard);
  return g_last_host;
}

inline int held_lookup(const char* host, const char* port, net_addr* out) {
  {
    std::lock_guard<std::mutex> hold(g_guard);
    g_last_host = host;
  }
  tell(g_calls);
  char byte;
  const bool answers = read(g_read_fd.load(), &byte, 1) == 1;
  int got = SOCK_NAME_UNKNOWN;
  if (answers && std::strncmp(host, "found", 5) == 0)
    got = sock_numeric_addr(g_found_at, port, out) ? SOCK_NAME_FOUND : SOCK_NAME_UNKNOWN;
  else if (answers && std::strncmp(host, "servfail", 8) == 0)
    got = SOCK_NAME_NO_ANSWER;
  tell(g_returned);
  return got;
}

// Swaps the held name service in.
inline void begin() {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The reading end is left open: a thread of an earlier test may still be
  // about to read it.
  g_read_fd = fds[0];
  g_write_fd = fds[1];
  g_calls = 0;
  g_returned = 0;
  {
    std::lock_guard<std::mutex> hold(g_guard);
    g_last_host.clear();
  }
  g_found_at = "10.1.2.3";
  resolver_reset();
  resolver_set_lookup(held_lookup);
}

// Lets one waiting lookup answer.
inline void answer_one() { ASSERT_EQ(write(g_write_fd, "x", 1), 1); }

// Until n lookups have returned and the resolver has none left running
// (false when they never do).
inline bool answered_all(int n) {
  return wait_until([n] { return g_returned.load() >= n; }) && ask_until([] { return resolver_running() == 0; });
}

// Until the lookups' threads have been asked for n lookups (false when
// they never are).
inline bool calls_reach(int n) {
  return wait_until([n] { return g_calls.load() >= n; });
}

// Lets every lookup go, waits until each has answered, and puts the
// system's lookup back.
inline void end() {
  if (g_write_fd >= 0) close(g_write_fd);
  g_write_fd = -1;
  // Each lookup still held returns now; the resolver marks it answered
  // right after its lookup returns.
  const int asked = g_calls.load();
  EXPECT_TRUE(wait_until([asked] { return g_returned.load() >= asked; }));
  EXPECT_TRUE(ask_until([] { return resolver_running() == 0; }));
  resolver_set_lookup(nullptr);
  resolver_reset();
}

}  // namespace heldnames
