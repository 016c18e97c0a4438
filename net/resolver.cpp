// Name lookups beside the frame: a small table of lookups keyed by host and
// port, each run by a detached thread of its own. The thread writes only its
// lookup's answer and then marks it answered; everything else of the table
// is the main thread's. No one ever waits for a thread: one that hangs in the
// name service keeps its place in the table until it returns, and a process
// that exits while one runs ends it with the rest.
#include "net/resolver.h"

#include <atomic>
#include <cstring>
#include <cstdio>
#include <thread>

#include "core/log.h"
#include "net/clock.h"
#include "net/log_text.h"

namespace {

enum { FREE = 0, RUNNING = 1, ANSWERED = 2 };

struct lookup {
  // FREE: the main thread's. RUNNING: host, port and fn are read by the
  // lookup's thread, which writes found and addr and then ANSWERED.
  std::atomic<int> state;
  char host[128];
  char port[16];
  resolver_fn fn;
  int found;
  net_addr addr;
  // The main thread's own.
  bool orphan;   // forgotten: dropped once answered
  bool asking;   // a round of asks is on, since asked_ms
  u32 asked_ms;  //
  bool seen;     // the answer was taken in, at seen_ms
  u32 seen_ms;
};

lookup table[RESOLVER_LOOKUPS];
resolver_fn chosen;

void run(lookup* l) {
  net_addr a;
  std::memset(&a, 0, sizeof a);
  const int found = l->fn(l->host, l->port, &a) ? 1 : 0;
  l->addr = a;
  l->found = found;
  l->state.store(ANSWERED, std::memory_order_release);
}

void start(lookup* l, const char* host, const char* port, u32 now) {
  std::snprintf(l->host, sizeof l->host, "%s", host);
  std::snprintf(l->port, sizeof l->port, "%s", port);
  l->fn = chosen ? chosen : sock_resolve;
  l->found = 0;
  l->orphan = false;
  l->asking = true;
  l->asked_ms = now;
  l->seen = false;
  l->state.store(RUNNING, std::memory_order_relaxed);
  try {
    std::thread(run, l).detach();
  } catch (...) {
    vdl_log("[NET] cannot start a thread to look a name up\n");
    l->state.store(ANSWERED, std::memory_order_relaxed);
  }
}

void say_failed(const lookup& l, const char* why) {
  char shown[net_log_text_room(sizeof l.host)];
  vdl_log("[NET] looking up '%s': %s\n", net_log_text(l.host, shown, sizeof shown), why);
}

// A port is a number: no service name is ever looked up.
bool numeric_port(const char* port) {
  int n = 0;
  for (; port[n]; ++n)
    if (port[n] < '0' || port[n] > '9' || n >= 5) return false;
  return n > 0;
}

}  // namespace

int resolver_lookup(const char* host, const char* port, net_addr* out) {
  if (!host || !port || !numeric_port(port)) return RESOLVER_FAILED;
  if (sock_numeric_addr(host, port, out)) return RESOLVER_DONE;
  if (!host[0] || strnlen(host, sizeof table[0].host) >= sizeof table[0].host) return RESOLVER_FAILED;
  const u32 now = net_ticks();
  lookup* mine = nullptr;
  lookup* spare = nullptr;
  for (lookup& l : table) {
    int st = l.state.load(std::memory_order_acquire);
    if (st == ANSWERED && l.orphan) {
      l.state.store(FREE, std::memory_order_relaxed);
      st = FREE;
    }
    if (st == FREE) {
      if (!spare) spare = &l;
    } else if (!l.orphan && std::strcmp(l.host, host) == 0 && std::strcmp(l.port, port) == 0) {
      mine = &l;
    }
  }
  if (!mine) {
    if (!spare) {
      vdl_log("[NET] %d name lookups still run: no other is started\n", int(RESOLVER_LOOKUPS));
      return RESOLVER_FAILED;
    }
    start(spare, host, port, now);
    return RESOLVER_WAITING;
  }
  lookup& l = *mine;
  if (l.state.load(std::memory_order_acquire) == RUNNING) {
    if (!l.asking) {
      l.asking = true;
      l.asked_ms = now;
    } else if (now - l.asked_ms >= RESOLVER_GIVE_UP_MS) {
      l.asking = false;
      say_failed(l, "no answer in time");
      return RESOLVER_FAILED;
    }
    return RESOLVER_WAITING;
  }
  if (!l.seen) {
    l.seen = true;
    l.seen_ms = now;
  }
  if (l.found && now - l.seen_ms < RESOLVER_KEEP_MS) {
    *out = l.addr;
    l.asking = false;
    return RESOLVER_DONE;
  }
  // A failure answers the round it came in; one that came while nobody
  // asked, or an address kept long enough, is looked up afresh.
  const bool failed_now = !l.found && l.asking;
  l.state.store(FREE, std::memory_order_relaxed);
  if (failed_now) {
    say_failed(l, "not found");
    return RESOLVER_FAILED;
  }
  start(&l, host, port, now);
  return RESOLVER_WAITING;
}

void resolver_set_lookup(resolver_fn fn) { chosen = fn; }

void resolver_reset() {
  for (lookup& l : table) {
    const int st = l.state.load(std::memory_order_acquire);
    if (st == ANSWERED)
      l.state.store(FREE, std::memory_order_relaxed);
    else if (st == RUNNING)
      l.orphan = true;
  }
}

int resolver_running() {
  int n = 0;
  for (const lookup& l : table) n += l.state.load(std::memory_order_acquire) == RUNNING;
  return n;
}
