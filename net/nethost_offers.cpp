// The LAN host's offers of a slot: a ring in the order they were made and
// hash chains through it.
#include "net/nethost_offers.h"

#include <cstring>

namespace {

nethost_offer ring[NETHOST_OFFERS];
u32 heads[NETHOST_OFFERS];  // the first entry of each chain, plus 1 (0: none)
u32 next_at;                // the ring entry the next offer takes
u64 hash_key = 0x9E3779B97F4A7C15ull;

static_assert((NETHOST_OFFERS & (NETHOST_OFFERS - 1)) == 0, "a power of two");
static_assert(sizeof(nethost_offer) == 48, "48 bytes an offer");

u32 chain_of(u64 key) {
  u64 h = (key ^ hash_key) * 0xD6E8FEB86659FD93ull;
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  h ^= h >> 29;
  return u32(h & (NETHOST_OFFERS - 1));
}

// Times are arrival times, which need not come in order: one before the
// offer's counts as within it.
int on_at(const nethost_offer& o, u32 now) { return o.key != 0 && s32(now - o.t) <= s32(NETHOST_OFFER_MS); }

// Takes ring entry i out of its chain and empties it.
void unlink_entry(u32 i) {
  u32* link = &heads[chain_of(ring[i].key)];
  while (*link && *link != i + 1) link = &ring[*link - 1].next;
  if (*link) *link = ring[i].next;
  std::memset(&ring[i], 0, sizeof ring[i]);
}

// The ring entry of the address's offer, on or not, plus 1 (0: none).
u32 entry_of(u64 key) {
  if (key == 0) return 0;
  for (u32 at = heads[chain_of(key)]; at; at = ring[at - 1].next)
    if (ring[at - 1].key == key) return at;
  return 0;
}

}  // namespace

void nethost_offers_reset(u32 seed) {
  std::memset(ring, 0, sizeof ring);
  std::memset(heads, 0, sizeof heads);
  next_at = 0;
  u64 k = u64(seed) * 0xD1B54A32D192ED03ull + 0x8CB92BA72F3D8DD7ull;
  k ^= k >> 29;
  hash_key = k * 0xBF58476D1CE4E5B9ull;
}

nethost_offer* nethost_offer_put(u64 key, u32 now) {
  if (key == 0) return nullptr;
  nethost_offer& room = ring[next_at];
  if (on_at(room, now)) return nullptr;
  const u32 old = entry_of(key);
  if (old) unlink_entry(old - 1);
  if (room.key != 0) unlink_entry(next_at);
  room.key = key;
  room.t = now;
  const u32 c = chain_of(key);
  room.next = heads[c];
  heads[c] = next_at + 1;
  nethost_offer* o = &room;
  next_at = (next_at + 1) & (NETHOST_OFFERS - 1);
  return o;
}

u32 nethost_name_hash(const char* name) {
  u32 h = 2166136261u;
  for (const char* p = name; *p; ++p) h = (h ^ u8(*p)) * 16777619u;
  return h;
}

nethost_offer* nethost_offer_find(u64 key, u32 now) {
  const u32 at = entry_of(key);
  return at && on_at(ring[at - 1], now) ? &ring[at - 1] : nullptr;
}

void nethost_offer_forget(u64 key) {
  const u32 at = entry_of(key);
  if (at) unlink_entry(at - 1);
}

nethost_offer* nethost_offer_renew(u64 key, u32 now) {
  const u32 at = entry_of(key);
  if (!at) return nullptr;
  const nethost_offer was = ring[at - 1];
  nethost_offer* o = nethost_offer_put(key, now);
  if (!o) return &ring[at - 1];
  o->slot = was.slot;
  o->version = was.version;
  std::memcpy(o->name, was.name, sizeof o->name);
  o->answers = was.answers;
  o->answer_t = was.answer_t;
  o->contested = was.contested;
  o->latest_seq = was.latest_seq;
  o->latest_name_hash = was.latest_name_hash;
  return o;
}
