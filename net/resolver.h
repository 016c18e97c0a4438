// Name lookups beside the frame. Looking a host name up may wait on the
// name service for seconds, or for ever where it never answers, so no
// lookup runs on the caller's thread: each runs on a thread of its own, and
// the caller asks again on later frames until the answer is in. A numeric
// host ("192.168.1.20") is parsed at once and never looked up. Asked from
// the main thread only.
#pragma once
#include "core/types.h"
#include "net/sock.h"

// How long an asker waits on a lookup before it gives up on it (net_ticks
// milliseconds); the lookup itself is left to end on its own. A found
// address is kept for RESOLVER_KEEP_MS for the asks after it. At most
// RESOLVER_LOOKUPS lookups run at once: an ask past them fails at once.
enum : u32 { RESOLVER_GIVE_UP_MS = 5000, RESOLVER_KEEP_MS = 60000 };
enum { RESOLVER_LOOKUPS = 8 };

// Results of resolver_lookup.
enum { RESOLVER_FAILED = -1, RESOLVER_WAITING = 0, RESOLVER_DONE = 1 };

// The IPv4 datagram address of host and port, never waiting: RESOLVER_DONE
// with *out (a numeric host at once), RESOLVER_WAITING while the lookup
// runs (the first ask starts it; ask again on a later frame), or
// RESOLVER_FAILED when the name was not found, or when the asks have waited
// RESOLVER_GIVE_UP_MS for it. The ask after a failure starts a new round of
// waiting (and a new lookup where the old one has ended).
int resolver_lookup(const char* host, const char* port, net_addr* out);

// What the lookup threads run: sock_resolve unless a test has put its own
// in (null restores it). A lookup already running keeps the one it began
// with.
typedef int (*resolver_fn)(const char* host, const char* port, net_addr* out);
void resolver_set_lookup(resolver_fn fn);
// Forgets every lookup (tests): the answers of those still running are
// dropped when they come.
void resolver_reset();
// Lookups whose threads have not yet answered (tests).
int resolver_running();
