// What the LAN host remembers of addresses that are no members: each one's
// share of the datagrams the host acts on, and the addresses kept out for a
// while (the slots it offered are kept apart, net/nethost_offers.h). Both tables are fixed: a flood from any
// number of addresses costs no more memory than they take, and a lookup
// reads one small set of entries, whatever the number of addresses.
//
// Addresses are spread over the sets by a keyed hash whose key is drawn
// anew at every start, so that no sender can aim its addresses at the set
// of another.
#pragma once
#include "core/types.h"

// STRANGER_SETS x STRANGER_WAYS addresses heard lately (16 bytes each, 512
// KB in all). An entry is given to a new address only when it has not been
// heard for STRANGER_HOLD_MS: under a flood from more addresses than the
// table holds, the new addresses it can take in, about 160,000 a second,
// are those whose set has such an entry; how many datagrams an address
// sends does not change its chance. A host stepped 3 times a second reads
// a third of a second of a flood in one step, all of it at one time, so
// that no entry made in the step can give way to another: the table holds
// the distinct addresses of such a step (about 15,000 of a 50,000-a-second
// flood from 65,536 addresses) in under half of each set's entries on
// average, so that a real client's HELLO seldom finds its set full.
// An address's share: one datagram each STRANGER_INTERVAL_MS, and up to
// STRANGER_BURST at once. A client asks a host for at most a HELLO in each
// header version every 500 ms, an INFO_REQ in each version per search and a
// PING a second.
enum {
  NETHOST_STRANGER_SETS = 4096,
  NETHOST_STRANGER_WAYS = 8,
  NETHOST_STRANGER_HOLD_MS = 200,
  NETHOST_STRANGER_INTERVAL_MS = 250,
  NETHOST_STRANGER_BURST = 8,
};
// BAN_SETS x BAN_WAYS addresses kept out (16 bytes each, 64 KB): an
// address is kept out only where its set has an entry whose time is over,
// and no entry is taken back before its time.
enum { NETHOST_BAN_SETS = 512, NETHOST_BAN_WAYS = 8 };

struct nethost_stranger {
  u64 key;    // sock_addr_key of the address; 0 for an unused entry
  u32 heard;  // when it last sent a datagram
  u32 due;    // its share: when its next datagram is due
};

// Empties both tables and draws the hash key from the seed.
void nethost_strangers_reset(u32 seed);
// The same, but the addresses kept out at now stay kept out until their
// time (the host starts again).
void nethost_strangers_restart(u32 seed, u32 now);
// The entry of an address, or null.
nethost_stranger* nethost_stranger_find(u64 key);
// The entry of an address, made (its share full) when its set has room;
// null when it has none.
nethost_stranger* nethost_stranger_take(u64 key, u32 now);
// Takes one datagram from the entry's share: 1 when it was within it.
int nethost_stranger_share(nethost_stranger* e, u32 now);

// The set of each table an address's key falls in (tests pick keys that
// share one).
int nethost_stranger_set(u64 key);
int nethost_ban_set(u64 key);

// Keeps the address out until the time; 1 when there was room for it.
int nethost_ban(u64 key, u32 until, u32 now);
// The address is kept out now.
int nethost_banned(u64 key, u32 now);
