// What the LAN host remembers of the slots it offered to addresses that are
// no members (an admitting WELCOME to a HELLO, see net/nethost.cpp): each
// offer until the slot is taken or NETHOST_OFFER_MS after the HELLO or the
// latest answer arrived, whatever other traffic comes.
//
// The offers lie in a ring in the order they were made, all with the one
// time-out, so that the oldest is always the next to end: a new offer is
// kept only when the entry it would take is over (or was taken or
// replaced), and no offer is ever given up to make room for another; an
// answered offer that waits on is made anew at the ring's end. An
// address's offer is found through chains indexed by a hash of its key,
// keyed anew at every start so that no sender can aim its addresses at one
// chain. The ring holds what the host may offer in the time-out at its
// budget of offers (60,000 a second for 2 s), each made anew once when it
// is first answered, 48 bytes each (12 MB, and 1 MB of chain heads): a
// flood of HELLOs as fast, each answered, does not make the host forget an
// offer it made.
#pragma once
#include "core/types.h"
#include "net/wire.h"

enum { NETHOST_OFFERS = 1 << 18, NETHOST_OFFER_MS = 2000 };

struct nethost_offer {
  u64 key;   // sock_addr_key of the address; 0 for an unused entry
  u32 t;     // when it was made
  u32 next;  // the next entry of its chain, plus 1 (0: the end)
  u8 slot;
  u8 version : 7;
  // HELLOs in two names came from the address since the offer was made:
  // until the offer ends, its HELLOs get no answer but the latest one sent
  // again (see net/nethost.cpp, contested_hello).
  u8 contested : 1;
  char name[NET_NAME_MAX + 1];  // the name of the HELLO that was offered the slot
  u8 answers;                   // datagrams other than HELLO the address sent since (at most 255)
  u32 answer_t;                 // when the first of them arrived
  // The latest HELLO from the address: its sequence number and a hash of
  // its name (nethost_name_hash).
  u16 latest_seq;
  u32 latest_name_hash;
};

// A hash of a name (FNV-1a of its bytes).
u32 nethost_name_hash(const char* name);

// Forgets every offer and draws the hash key from the seed.
void nethost_offers_reset(u32 seed);
// A new offer to the address made at now, in place of any it had; its slot,
// version and name are the caller's to fill. Null when the ring has no room
// (its oldest offer is still on).
nethost_offer* nethost_offer_put(u64 key, u32 now);
// The address's offer when it is still on at now (made at most
// NETHOST_OFFER_MS before), or null.
nethost_offer* nethost_offer_find(u64 key, u32 now);
// Takes the address's offer back (it was answered); nothing when it has none.
void nethost_offer_forget(u64 key);
// The address's offer made anew at now with what it holds (an answer that
// did not yet take the slot came in at now); the offer as it was when the
// ring has no room. Null when the address has no offer.
nethost_offer* nethost_offer_renew(u64 key, u32 now);
