// Name lookups beside the frame: a table of lookups keyed by host and
// port, each run by a detached thread of its own. The thread writes only its
// lookup's answer and then marks it answered; everything else of the table
// is the main thread's. No one ever waits for a thread: one that hangs in the
// name service keeps its place in the table until it returns, and a process
// that exits while one runs ends it with the rest. An answer asked for
// within RESOLVER_GIVE_UP_MS keeps its place (the table grows to hold it),
// so that any number of askers, each coming back on a later frame, finds
// its own answer. Of the other answers the RESOLVER_LOOKUPS latest are
// kept, so only lookups still running bound how many names can be asked.
#include "net/resolver.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>

#include "core/log.h"
#include "net/clock.h"
#include "net/log_text.h"

namespace {

enum { FREE = 0, RUNNING = 1, ANSWERED = 2 };

struct lookup {
  // FREE: the main thread's. RUNNING: host, port and fn are read by the
  // lookup's thread, which writes answer and addr and then ANSWERED.
  std::atomic<int> state;
  char host[128];
  char port[8];
  resolver_fn fn;
  int answer;  // RESOLVER_DONE, RESOLVER_NOT_FOUND or RESOLVER_NO_ANSWER
  net_addr addr;
  // The main thread's own.
  bool orphan;   // forgotten: dropped once answered
  bool asking;   // a round of asks is on, since asked_ms
  u32 asked_ms;  //
  bool taken;    // the answer was taken in, at answered_ms
  u32 answered_ms;
  u32 last_ask_ms;  // the latest ask of this name
};

// The places, made as they are needed and never moved (a lookup's thread
// holds its own) nor destroyed (a thread may still answer at exit).
std::deque<lookup>& places() {
  static std::deque<lookup>* made = new std::deque<lookup>();
  return *made;
}
resolver_fn chosen;
constexpr size_t kHostRoom = sizeof(lookup::host);

void run(lookup* l) {
  net_addr a;
  std::memset(&a, 0, sizeof a);
  const int got = l->fn(l->host, l->port, &a);
  l->addr = a;
  l->answer = got == SOCK_NAME_FOUND       ? RESOLVER_DONE
              : got == SOCK_NAME_NO_ANSWER ? RESOLVER_NO_ANSWER
                                           : RESOLVER_NOT_FOUND;
  l->state.store(ANSWERED, std::memory_order_release);
}

void start(lookup* l, const char* host, const char* port, u32 now) {
  std::snprintf(l->host, sizeof l->host, "%s", host);
  std::snprintf(l->port, sizeof l->port, "%s", port);
  l->fn = chosen ? chosen : sock_lookup_name;
  l->answer = RESOLVER_NOT_FOUND;
  l->orphan = false;
  l->asking = true;
  l->asked_ms = now;
  l->last_ask_ms = now;
  l->taken = false;
  l->state.store(RUNNING, std::memory_order_relaxed);
  try {
    std::thread(run, l).detach();
  } catch (...) {
    vdl_log("[NET] cannot start a thread to look a name up\n");
    l->answer = RESOLVER_NO_ANSWER;
    l->state.store(ANSWERED, std::memory_order_relaxed);
  }
}

void say_failed(const char* host, const char* port, int result) {
  char shown[net_log_text_room(kHostRoom)];
  char port_shown[net_log_text_room(16)];
  char cut[17];
  std::snprintf(cut, sizeof cut, "%s", port ? port : "");
  vdl_log("[NET] looking up '%s' port '%s': %s\n", net_log_text(host ? host : "", shown, sizeof shown),
          net_log_text(cut, port_shown, sizeof port_shown), resolver_cause(result));
}

// RESOLVER_LOOKUPS lookups run: the name is not looked up (logged).
int say_busy(const char* host) {
  char shown[net_log_text_room(kHostRoom)];
  vdl_log("[NET] %d name lookups still run: '%s' is not looked up\n", int(RESOLVER_LOOKUPS),
          net_log_text(host, shown, sizeof shown));
  return RESOLVER_BUSY;
}

// The port's plain form, without leading zeros.
int read_port(const char* port, char plain[8]) {
  int value = 0;
  const int read = resolver_read_port(port, &value);
  if (read == RESOLVER_DONE) std::snprintf(plain, 8, "%d", value);
  return read;
}

// An answer that came is taken in: kept from now.
void take(lookup& l, u32 now) {
  if (l.taken) return;
  l.taken = true;
  l.answered_ms = now;
}

// An answer asked for within RESOLVER_GIVE_UP_MS: its asker is taken to
// come back for it (and again), so its place is never given away.
bool waited_for(const lookup& l, u32 now) { return now - l.last_ask_ms < RESOLVER_GIVE_UP_MS; }

// Counts the answers that are not waited for (spare), and gives the oldest
// of them; null when none is spare.
lookup* oldest_spare(u32 now, int* spare) {
  lookup* oldest = nullptr;
  *spare = 0;
  for (lookup& l : places()) {
    // A forgotten one that answered since is freed by the next take.
    if (l.state.load(std::memory_order_acquire) != ANSWERED || l.orphan) continue;
    take(l, now);
    if (waited_for(l, now)) continue;
    *spare += 1;
    if (!oldest || now - l.answered_ms > now - oldest->answered_ms) oldest = &l;
  }
  return oldest;
}

// Takes in the answers that came. Forgotten lookups that answered free
// their places, and so do the oldest spare answers past RESOLVER_LOOKUPS.
void take_answers(u32 now) {
  for (lookup& l : places()) {
    if (l.state.load(std::memory_order_acquire) != ANSWERED) continue;
    if (l.orphan)
      l.state.store(FREE, std::memory_order_relaxed);
    else
      take(l, now);
  }
  for (;;) {
    int spare = 0;
    lookup* oldest = oldest_spare(now, &spare);
    if (!oldest || spare <= RESOLVER_LOOKUPS) return;
    oldest->state.store(FREE, std::memory_order_relaxed);
  }
}

// The place for a new name: null while RESOLVER_LOOKUPS lookups run; else a
// free place, or a new one (the spare answer it leaves no room for goes at
// the next take).
lookup* place_for_new() {
  if (resolver_running() >= RESOLVER_LOOKUPS) return nullptr;
  for (lookup& l : places())
    if (l.state.load(std::memory_order_acquire) == FREE) return &l;
  places().emplace_back();
  lookup& made = places().back();
  made.state.store(FREE, std::memory_order_relaxed);
  return &made;
}

}  // namespace

// No service name is ever looked up: a port is a number.
int resolver_read_port(const char* port, int* value) {
  if (!port || !port[0]) return RESOLVER_PORT_NOT_NUMBER;
  u32 v = 0;
  for (const char* p = port; *p; ++p) {
    if (*p < '0' || *p > '9') return RESOLVER_PORT_NOT_NUMBER;
    v = v * 10 + u32(*p - '0');
    if (v > 65535) v = 65536;  // stays out of range, however long
  }
  if (v < 1 || v > 65535) return RESOLVER_PORT_OUT_OF_RANGE;
  *value = int(v);
  return RESOLVER_DONE;
}

const char* resolver_cause(int result) {
  switch (result) {
    case RESOLVER_NOT_FOUND:
      return "name not found";
    case RESOLVER_NO_ANSWER:
      return "name service does not answer";
    case RESOLVER_PORT_NOT_NUMBER:
      return "port is no number";
    case RESOLVER_PORT_OUT_OF_RANGE:
      return "port not 1-65535";
    case RESOLVER_IPV6:
      return "IPv6 not supported";
    case RESOLVER_NO_HOST:
      return "no host name";
    case RESOLVER_BUSY:
      return "too many name lookups";
    case RESOLVER_TOO_LONG:
      return "name too long";
    default:
      return "";
  }
}

void resolver_tick() { take_answers(net_ticks()); }

int resolver_lookup(const char* host, const char* port, net_addr* out) {
  char plain[8];
  const int port_read = read_port(port, plain);
  if (port_read != RESOLVER_DONE) {
    say_failed(host, port, port_read);
    return port_read;
  }
  if (host && sock_numeric_addr(host, plain, out)) return RESOLVER_DONE;
  const int unusable = !host || !host[0]                       ? RESOLVER_NO_HOST
                       : strnlen(host, kHostRoom) >= kHostRoom ? RESOLVER_TOO_LONG
                       : sock_ipv6_literal(host)               ? RESOLVER_IPV6
                                                               : RESOLVER_DONE;
  if (unusable != RESOLVER_DONE) {
    say_failed(host, port, unusable);
    return unusable;
  }
  const u32 now = net_ticks();
  take_answers(now);
  lookup* mine = nullptr;
  for (lookup& l : places())
    if (l.state.load(std::memory_order_acquire) != FREE && !l.orphan && std::strcmp(l.host, host) == 0 &&
        std::strcmp(l.port, plain) == 0)
      mine = &l;
  if (!mine) {
    lookup* place = place_for_new();
    if (!place) return say_busy(host);
    start(place, host, plain, now);
    return RESOLVER_WAITING;
  }
  lookup& l = *mine;
  l.last_ask_ms = now;
  if (l.state.load(std::memory_order_acquire) == RUNNING) {
    if (!l.asking) {
      l.asking = true;
      l.asked_ms = now;
    } else if (now - l.asked_ms >= RESOLVER_GIVE_UP_MS) {
      l.asking = false;
      say_failed(host, port, RESOLVER_NO_ANSWER);
      return RESOLVER_NO_ANSWER;
    }
    return RESOLVER_WAITING;
  }
  // It may have come since the answers were taken in above.
  take(l, now);
  if (l.answer == RESOLVER_DONE && now - l.answered_ms < RESOLVER_KEEP_MS) {
    *out = l.addr;
    l.asking = false;
    return RESOLVER_DONE;
  }
  // A failure answers the round it came in; one that came while nobody
  // asked, or an address kept long enough, is looked up afresh.
  const int failed = l.answer != RESOLVER_DONE && l.asking ? l.answer : RESOLVER_DONE;
  if (failed != RESOLVER_DONE) {
    l.state.store(FREE, std::memory_order_relaxed);
    say_failed(host, port, failed);
    return failed;
  }
  if (resolver_running() >= RESOLVER_LOOKUPS) return say_busy(host);
  start(&l, host, plain, now);
  return RESOLVER_WAITING;
}

void resolver_set_lookup(resolver_fn fn) { chosen = fn; }

void resolver_reset() {
  for (lookup& l : places()) {
    const int st = l.state.load(std::memory_order_acquire);
    if (st == ANSWERED)
      l.state.store(FREE, std::memory_order_relaxed);
    else if (st == RUNNING)
      l.orphan = true;
  }
}

int resolver_running() {
  int n = 0;
  for (const lookup& l : places()) n += l.state.load(std::memory_order_acquire) == RUNNING;
  return n;
}

int resolver_places() {
  int n = 0;
  for (const lookup& l : places()) n += l.state.load(std::memory_order_acquire) != FREE;
  return n;
}
