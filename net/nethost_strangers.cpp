// The LAN host's tables of strangers and kept-out addresses: set-associative,
// indexed by a keyed hash of the address key.
#include "net/nethost_strangers.h"

#include <cstring>

#include "net/clock.h"

namespace {

struct ban_entry {
  u64 key;  // 0: unused
  u32 until;
};

nethost_stranger strangers[NETHOST_STRANGER_SETS][NETHOST_STRANGER_WAYS];
ban_entry bans[NETHOST_BAN_SETS][NETHOST_BAN_WAYS];
u64 hash_key = 0x9E3779B97F4A7C15ull;

// The sizes the header states.
static_assert(sizeof(nethost_stranger) == 16, "16 bytes an address heard lately");
static_assert(sizeof(ban_entry) == 16, "16 bytes an address kept out");
static_assert((NETHOST_STRANGER_SETS & (NETHOST_STRANGER_SETS - 1)) == 0, "a power of two");
static_assert((NETHOST_BAN_SETS & (NETHOST_BAN_SETS - 1)) == 0, "a power of two");

// The set of a key among n (a power of two).
int set_of(u64 key, int n, u64 salt) {
  u64 h = (key ^ hash_key ^ salt) * 0xD6E8FEB86659FD93ull;
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  h ^= h >> 29;
  return int(h & u64(n - 1));
}

// How far ahead of now a share may be booked: a burst's worth.
constexpr u32 burst_ms() { return u32(NETHOST_STRANGER_BURST - 1) * NETHOST_STRANGER_INTERVAL_MS; }

}  // namespace

void nethost_strangers_reset(u32 seed) {
  std::memset(strangers, 0, sizeof strangers);
  std::memset(bans, 0, sizeof bans);
  u64 k = u64(seed) * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
  k ^= k >> 31;
  hash_key = k * 0xBF58476D1CE4E5B9ull;
}

void nethost_strangers_restart(u32 seed, u32 now) {
  // Their sets move with the new hash key: taken out, then kept out anew.
  static ban_entry kept[NETHOST_BAN_SETS * NETHOST_BAN_WAYS];
  int n = 0;
  for (const auto& set : bans)
    for (const ban_entry& b : set)
      if (b.key != 0 && !net_time_reached(now, b.until)) kept[n++] = b;
  nethost_strangers_reset(seed);
  for (int i = 0; i < n; ++i) nethost_ban(kept[i].key, kept[i].until, now);
}

nethost_stranger* nethost_stranger_find(u64 key) {
  if (key == 0) return nullptr;
  nethost_stranger* set = strangers[nethost_stranger_set(key)];
  for (int w = 0; w < NETHOST_STRANGER_WAYS; ++w)
    if (set[w].key == key) return &set[w];
  return nullptr;
}

nethost_stranger* nethost_stranger_take(u64 key, u32 now) {
  if (key == 0) return nullptr;
  nethost_stranger* set = strangers[nethost_stranger_set(key)];
  nethost_stranger* room = nullptr;
  for (int w = 0; w < NETHOST_STRANGER_WAYS; ++w) {
    nethost_stranger& e = set[w];
    if (e.key == key) return &e;
    if (e.key == 0) {
      if (!room || room->key != 0) room = &e;
      continue;
    }
    if (now - e.heard < NETHOST_STRANGER_HOLD_MS) continue;
    // The one heard longest ago goes first.
    if (!room || (room->key != 0 && now - e.heard > now - room->heard)) room = &e;
  }
  if (!room) return nullptr;
  std::memset(room, 0, sizeof *room);
  room->key = key;
  room->heard = now;
  room->due = now;
  return room;
}

int nethost_stranger_share(nethost_stranger* e, u32 now) {
  // Long unheard, the share is full again (and a due time from long ago
  // can never look like one ahead).
  if (now - e->heard > 2 * burst_ms() + NETHOST_STRANGER_INTERVAL_MS) e->due = now;
  // Every datagram counts as heard: an address that keeps sending beyond
  // its share keeps its entry, and with it the share it used up.
  e->heard = now;
  if (s32(e->due - now) > s32(burst_ms())) return 0;
  e->due = (s32(e->due - now) > 0 ? e->due : now) + NETHOST_STRANGER_INTERVAL_MS;
  return 1;
}

int nethost_stranger_set(u64 key) { return set_of(key, NETHOST_STRANGER_SETS, 0); }

int nethost_ban_set(u64 key) { return set_of(key, NETHOST_BAN_SETS, 0x5BD1E995u); }

int nethost_ban(u64 key, u32 until, u32 now) {
  if (key == 0) return 0;
  ban_entry* set = bans[nethost_ban_set(key)];
  ban_entry* room = nullptr;
  for (int w = 0; w < NETHOST_BAN_WAYS; ++w) {
    ban_entry& b = set[w];
    if (b.key == key) {
      room = &b;
      break;
    }
    if (!room && (b.key == 0 || net_time_reached(now, b.until))) room = &b;
  }
  if (!room) return 0;
  room->key = key;
  room->until = until;
  return 1;
}

int nethost_banned(u64 key, u32 now) {
  if (key == 0) return 0;
  ban_entry* set = bans[nethost_ban_set(key)];
  for (int w = 0; w < NETHOST_BAN_WAYS; ++w) {
    ban_entry& b = set[w];
    if (b.key != key) continue;
    if (!net_time_reached(now, b.until)) return 1;
    b.key = 0;
    return 0;
  }
  return 0;
}
