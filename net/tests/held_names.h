// A name service of the test's own for the resolver's lookup threads: every
// lookup waits until the test lets one go (or the test ends), then finds the
// names that begin with "found" at 10.1.2.3 and no other. It counts the
// lookups it was asked for. The threads wait on a pipe; ending closes its
// writing end, so that every lookup still waiting returns (finding nothing)
// and none waits past the test.
#pragma once
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "net/resolver.h"

namespace heldnames {

inline std::atomic<int> g_calls{0};
inline std::atomic<int> g_read_fd{-1};
inline int g_write_fd = -1;

inline int held_lookup(const char* host, const char* port, net_addr* out) {
  g_calls.fetch_add(1);
  char byte;
  if (read(g_read_fd.load(), &byte, 1) != 1 || std::strncmp(host, "found", 5) != 0) return 0;
  return sock_numeric_addr("10.1.2.3", port, out);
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
  resolver_reset();
  resolver_set_lookup(held_lookup);
}

// Lets one waiting lookup answer.
inline void answer_one() { ASSERT_EQ(write(g_write_fd, "x", 1), 1); }

// Until the lookups' threads have been asked for n lookups (false when
// they never are).
inline bool calls_reach(int n) {
  for (int i = 0; i < 1000000 && g_calls.load() < n; ++i) sched_yield();
  return g_calls.load() >= n;
}

// Lets every lookup go, waits until each has answered, and puts the
// system's lookup back.
inline void end() {
  if (g_write_fd >= 0) close(g_write_fd);
  g_write_fd = -1;
  for (int i = 0; i < 1000000 && resolver_running() > 0; ++i) sched_yield();
  EXPECT_EQ(resolver_running(), 0);
  resolver_set_lookup(nullptr);
  resolver_reset();
}

}  // namespace heldnames
