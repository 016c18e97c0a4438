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
// address is kept for RESOLVER_KEEP_MS from its answer for the asks after
// it. At most RESOLVER_LOOKUPS lookups run at once: an ask past them fails
// at once. An answer whose name was asked for within RESOLVER_GIVE_UP_MS
// is kept, however many names are asked (the table grows to hold it); of
// the other answers the RESOLVER_LOOKUPS latest are kept.
enum : u32 { RESOLVER_GIVE_UP_MS = 5000, RESOLVER_KEEP_MS = 60000 };
enum { RESOLVER_LOOKUPS = 8 };

// Results of resolver_lookup: done, waiting, or a failure with its cause.
enum {
  RESOLVER_DONE = 1,
  RESOLVER_WAITING = 0,
  RESOLVER_NOT_FOUND = -1,          // the name service knows no IPv4 address for the name
  RESOLVER_NO_ANSWER = -2,          // the name service did not answer in time, or failed
  RESOLVER_PORT_NOT_NUMBER = -3,    // the port is empty or holds a character other than a digit
  RESOLVER_PORT_OUT_OF_RANGE = -4,  // the port is a number outside 1-65535
  RESOLVER_IPV6 = -5,               // the host is an IPv6 address: only IPv4 is spoken
  RESOLVER_NO_HOST = -6,            // the host is empty
  RESOLVER_BUSY = -7,               // RESOLVER_LOOKUPS lookups still run: the name was never asked
  RESOLVER_TOO_LONG = -8,           // the host (or the whole address) is longer than any name
};

// The IPv4 datagram address of host and port, never waiting: RESOLVER_DONE
// with *out (a numeric host at once), RESOLVER_WAITING while the lookup
// runs (the first ask starts it; ask again on a later frame), or a failure
// (below zero): the port or the host that cannot be used (at once), the
// name not found, or RESOLVER_NO_ANSWER when the name service failed, the
// asks have waited RESOLVER_GIVE_UP_MS for it; RESOLVER_BUSY when
// RESOLVER_LOOKUPS lookups still run (a new name then fails at once, never
// asked). Each failure is logged
// with its cause. The ask after a failure starts a new round of waiting (and a
// new lookup where the old one has ended).
int resolver_lookup(const char* host, const char* port, net_addr* out);

// A port as typed: decimal digits only, leading zeros read whole however
// many ("0000027760" is 27760), a value of 1-65535. RESOLVER_DONE with
// *value, RESOLVER_PORT_NOT_NUMBER (empty, or any other character) or
// RESOLVER_PORT_OUT_OF_RANGE. Nothing is logged.
int resolver_read_port(const char* port, int* value);

// The cause of a failure of resolver_lookup in a few lower-case words
// ("name not found"); empty for a result that is no failure.
const char* resolver_cause(int result);

// Takes in the answers that came since the last ask, so that each is kept
// from when it came: called once a frame (the client's poll).
void resolver_tick();

// What the lookup threads run: sock_lookup_name unless a test has put its
// own in (null restores it); it gives back SOCK_NAME_FOUND with *out, or
// SOCK_NAME_UNKNOWN or SOCK_NAME_NO_ANSWER. A lookup already running keeps
// the one it began with.
typedef int (*resolver_fn)(const char* host, const char* port, net_addr* out);
void resolver_set_lookup(resolver_fn fn);
// Forgets every lookup (tests): the answers of those still running are
// dropped when they come.
void resolver_reset();
// Lookups whose threads have not yet answered (tests).
int resolver_running();
// Places that hold a lookup or an answer (tests).
int resolver_places();
