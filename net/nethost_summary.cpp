// The LAN host's summary of stranger traffic: per kind and in all, the
// datagrams seen and dropped and the distinct addresses behind each count,
// and the heaviest senders, for one line an interval.
//
// Distinct addresses: each count keeps the first NETHOST_SUMMARY_EXACT keys
// themselves (so that a flood from a few addresses is told exactly) and
// feeds every key to a HyperLogLog estimate of 1,024 registers (a standard
// error of about 3 %), which takes over once more keys came. The heaviest
// senders: the Space-Saving count over NETHOST_SUMMARY_HEAVY candidates; a
// new address takes the place of the candidate with the smallest count and
// inherits that count as its possible error, so that a count less its error
// is what the address is known to have sent.
#include "net/nethost_summary.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

enum { REGISTER_BITS = 10, REGISTERS = 1 << REGISTER_BITS, EXACT_ROOM = 2 * NETHOST_SUMMARY_EXACT };

struct distinct {
  u64 exact[EXACT_ROOM];  // open addressing by hash; 0: empty
  int exact_n;            // keys in exact
  int over;               // a key came that exact had no room for
  u8 reg[REGISTERS];
};

struct kind_count {
  u64 seen, dropped;
  distinct seen_from, dropped_from;
};

struct heavy {
  u64 key;  // 0: unused
  net_addr addr;
  u64 count, error, dropped;  // dropped: since it took the place
};

kind_count kinds[NETHOST_SEEN_KINDS];
kind_count all;
heavy heavies[NETHOST_SUMMARY_HEAVY];
u32 interval_t0;
// The system's drop count as last told, and as it was when the interval
// began.
u32 drops_now, drops_t0;
int buffer_bytes;
u64 hash_key = 0x9E3779B97F4A7C15ull;

const char* const kind_names[NETHOST_SEEN_KINDS] = {"HELLO", "INFO_REQ", "ROOMS_REQ", "PING", "other", "junk"};

u64 hash_of(u64 key) {
  u64 h = (key ^ hash_key) * 0xD6E8FEB86659FD93ull;
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  h ^= h >> 29;
  return h;
}

void distinct_add(distinct& d, u64 key, u64 h) {
  const u64 rest = h >> REGISTER_BITS;
  const u8 rank = u8(rest ? __builtin_ctzll(rest) + 1 : 64 - REGISTER_BITS + 1);
  u8& r = d.reg[h & (REGISTERS - 1)];
  if (rank > r) r = rank;
  if (d.over) return;
  for (u64 i = h >> 32;; ++i) {
    u64& slot = d.exact[i & (EXACT_ROOM - 1)];
    if (slot == key) return;
    if (slot == 0) {
      if (d.exact_n == NETHOST_SUMMARY_EXACT) {
        d.over = 1;
        return;
      }
      slot = key;
      ++d.exact_n;
      return;
    }
  }
}

// The count of a distinct set: exact while it held every key, else the
// estimate (linear counting over the empty registers where it is the better
// one, as the estimate's authors give).
u64 distinct_count(const distinct& d, int* estimated) {
  *estimated = d.over;
  if (!d.over) return u64(d.exact_n);
  double sum = 0;
  int empty = 0;
  for (int i = 0; i < REGISTERS; ++i) {
    sum += std::ldexp(1.0, -int(d.reg[i]));
    empty += d.reg[i] == 0;
  }
  const double m = REGISTERS;
  double e = 0.7213 / (1 + 1.079 / m) * m * m / sum;
  if (e <= 2.5 * m && empty > 0) e = m * std::log(m / empty);
  // It came from more than the exact keys: never shown as fewer.
  const u64 n = u64(std::llround(e));
  return n > u64(NETHOST_SUMMARY_EXACT) ? n : u64(NETHOST_SUMMARY_EXACT) + 1;
}

void heavy_add(const net_addr* from, u64 key, u64 n, u64 dropped) {
  heavy* least = &heavies[0];
  for (heavy& h : heavies) {
    if (h.key == key) {
      h.count += n;
      h.dropped += dropped;
      return;
    }
    if (h.key == 0) {
      if (least->key != 0) least = &h;
    } else if (least->key != 0 && h.count < least->count) {
      least = &h;
    }
  }
  const u64 inherited = least->key ? least->count : 0;
  least->key = key;
  least->addr = *from;
  least->error = inherited;
  least->count = inherited + n;
  least->dropped = dropped;
}

// A bounded writer into the line.
struct line_out {
  char* p;
  int size, len;
};
void put(line_out& o, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void put(line_out& o, const char* fmt, ...) {
  if (o.len >= o.size - 1) return;
  va_list ap;
  va_start(ap, fmt);
  const int n = std::vsnprintf(o.p + o.len, size_t(o.size - o.len), fmt, ap);
  va_end(ap);
  if (n > 0) o.len = o.len + n < o.size - 1 ? o.len + n : o.size - 1;
}

// "1 address", "16 addresses", "about 65400 addresses" (the noun left out
// when bare), at most most of them: an estimate may run past the datagrams
// whose senders it counts.
void put_addresses(line_out& o, const distinct& d, u64 most, int bare) {
  int estimated = 0;
  u64 n = distinct_count(d, &estimated);
  if (n > most) n = most;
  put(o, "%s%llu", estimated ? "about " : "", static_cast<unsigned long long>(n));
  if (!bare) put(o, n == 1 && !estimated ? " address" : " addresses");
}

// "1 datagram from ...", "2 datagrams from ..." for all of them (named 1);
// a kind's count goes without the noun, "1 from ...".
void put_count(line_out& o, const kind_count& k, int named) {
  put(o, "%llu%s from ", static_cast<unsigned long long>(k.seen),
      !named        ? ""
      : k.seen == 1 ? " datagram"
                    : " datagrams");
  int estimated = 0;
  u64 senders = distinct_count(k.seen_from, &estimated);
  if (senders > k.seen) senders = k.seen;
  put_addresses(o, k.seen_from, k.seen, 0);
  if (k.dropped == 0) {
    put(o, ", none dropped");
    return;
  }
  put(o, ", %llu dropped from ", static_cast<unsigned long long>(k.dropped));
  put_addresses(o, k.dropped_from, k.dropped < senders ? k.dropped : senders, !named);
}

// The top addresses: those known to have sent more than one in
// NETHOST_SUMMARY_HEAVY + 1 of the interval's datagrams, most first (a
// flood spread evenly over more addresses than there are candidates names
// none: no address of it stands out).
void put_heavies(line_out& o) {
  const heavy* shown[NETHOST_SUMMARY_TOP];
  int n = 0;
  for (int t = 0; t < NETHOST_SUMMARY_TOP; ++t) {
    const heavy* best = nullptr;
    for (const heavy& h : heavies) {
      if (h.key == 0 || (h.count - h.error) * (NETHOST_SUMMARY_HEAVY + 1) <= all.seen) continue;
      int taken = 0;
      for (int i = 0; i < n; ++i) taken |= shown[i] == &h;
      if (taken) continue;
      const u64 known = h.count - h.error;
      if (!best || known > best->count - best->error || (known == best->count - best->error && h.key < best->key))
        best = &h;
    }
    if (!best) break;
    shown[n++] = best;
  }
  for (int i = 0; i < n; ++i) {
    const heavy& h = *shown[i];
    char text[80];
    sock_addr_text(&h.addr, text, sizeof text);
    put(o, "%s%s %s%llu (%llu dropped)", i ? ", " : "; top: ", text, h.error ? "at least " : "",
        static_cast<unsigned long long>(h.count - h.error), static_cast<unsigned long long>(h.dropped));
  }
}

void clear_counts() {
  std::memset(kinds, 0, sizeof kinds);
  std::memset(&all, 0, sizeof all);
  std::memset(heavies, 0, sizeof heavies);
}

}  // namespace

void nethost_summary_reset(u32 seed, u32 now) {
  clear_counts();
  interval_t0 = now;
  drops_now = drops_t0 = 0;
  u64 k = u64(seed) * 0xBF58476D1CE4E5B9ull + 0x94D049BB133111EBull;
  k ^= k >> 31;
  hash_key = k * 0x9E3779B97F4A7C15ull;
}

void nethost_summary_count(int kind, const net_addr* from, int dropped) {
  nethost_summary_count_n(kind, from, 1, dropped != 0 ? 1 : 0);
}

void nethost_summary_count_n(int kind, const net_addr* from, u64 n, u64 dropped) {
  if (kind < 0 || kind >= NETHOST_SEEN_KINDS || n == 0) return;
  if (dropped > n) dropped = n;
  kind_count& k = kinds[kind];
  k.seen += n;
  all.seen += n;
  k.dropped += dropped;
  all.dropped += dropped;
  const u64 key = sock_addr_key(from);
  if (key == 0) return;
  const u64 h = hash_of(key);
  distinct_add(k.seen_from, key, h);
  distinct_add(all.seen_from, key, h);
  if (dropped) {
    distinct_add(k.dropped_from, key, h);
    distinct_add(all.dropped_from, key, h);
  }
  heavy_add(from, key, n, dropped);
}

void nethost_summary_receive_buffer(int bytes) { buffer_bytes = bytes; }

void nethost_summary_system_drops(u32 total) { drops_now = total; }

int nethost_summary_take(u32 now, char* line, int size) {
  const u32 span = now - interval_t0;
  if (span < NETHOST_SUMMARY_MS) return 0;
  interval_t0 = now;
  const u32 system_dropped = drops_now - drops_t0;
  drops_t0 = drops_now;
  if ((all.seen == 0 && system_dropped == 0) || size <= 1) {
    clear_counts();
    return 0;
  }
  line_out o = {line, size, 0};
  line[0] = 0;
  put(o, "[NETD] strangers in the last %u s: ", unsigned((span + 500) / 1000));
  put_count(o, all, 1);
  for (int i = 0; i < NETHOST_SEEN_KINDS; ++i) {
    if (kinds[i].seen == 0) continue;
    put(o, "; %s ", kind_names[i]);
    put_count(o, kinds[i], 0);
  }
  put_heavies(o);
  if (system_dropped) {
    put(o, "; %u more dropped by the system before the host read them", unsigned(system_dropped));
    if (buffer_bytes > 0) put(o, " (receive buffer %d KB)", buffer_bytes / 1024);
  }
  put(o, "\n");
  clear_counts();
  return o.len;
}
