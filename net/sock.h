// The small layer over the operating system's datagram sockets: non-blocking
// UDP, name resolution and address comparison. The rest of the online code
// never touches the socket interface directly, so that another system only
// swaps sock.cpp.
#pragma once
#include "core/types.h"

// An address as received, with room for any family (like the system's
// largest socket address), and its length.
struct net_addr {
  u8 bytes[128];
  int len;
};

enum { SOCK_NONE = -1 };

// Address families as this layer names them.
enum { SOCK_IPV4 = 1, SOCK_IPV6 = 2 };

// Results of sock_recv besides a length.
enum {
  SOCK_AGAIN = -1,    // nothing waiting
  SOCK_RESET = -2,    // the network reported an unreachable peer
  SOCK_ERROR = -3,    // any other failure
  SOCK_OVERSIZE = -4  // a datagram longer than the buffer arrived and was dropped
};

// Starts the socket library once per process; 1 on success.
int sock_startup();
// A non-blocking datagram socket of the family (SOCK_IPV4, SOCK_IPV6), or SOCK_NONE.
int sock_open_udp(int family);
void sock_close(int s);
// Binds to the address; 1 on success.
int sock_bind(int s, const net_addr* a);
// Allows sending to broadcast addresses; 1 on success.
int sock_set_broadcast(int s);
// Sends one datagram; the result is not looked at by the callers.
void sock_send(int s, const void* data, int len, const net_addr* to);
// Receives one datagram of at most cap bytes: its length, or a SOCK_* code.
int sock_recv(int s, void* buf, int cap, net_addr* from);

// One datagram of a batch: the caller's buffer and its size; the receive
// fills in the length (SOCK_OVERSIZE for a longer datagram, which is
// dropped) and the source.
struct sock_dgram {
  u8* buf;
  int cap;
  int len;
  net_addr from;
  // Where the socket watches for drops (sock_watch_drops) and the system
  // told it with this datagram: the datagrams it dropped on the socket
  // before this one was queued, counted since the watch began (wrapping).
  int drops_told;
  u32 drops;
  // How long the datagram waited in the system before this receive, in
  // milliseconds, where the socket has its arrivals stamped
  // (sock_stamp_arrivals) and the platform's tick is in force
  // (net_clock_is_platform); 0 otherwise.
  u32 waited_ms;
};
// Receives up to count waiting datagrams in as few system calls as the
// system allows: the number received (1 or more), or a SOCK_* code when not
// even the first could be had. Records the system tells no drops with have
// drops_told 0.
int sock_recv_batch(int s, sock_dgram* d, int count);
// One datagram to send: its bytes and where to.
struct sock_out {
  const u8* buf;
  int len;
  net_addr to;
};
// Sends the datagrams in as few system calls as the system allows (the
// send hook, when set, sees each one); results are not looked at.
void sock_send_batch(int s, const sock_out* d, int count);
// Takes datagrams from this peer only and sends to it by default; 1 on success.
int sock_connect(int s, const net_addr* peer);
// Asks for a kernel receive buffer of the size in bytes; the system may
// grant less (a privileged process gets it past the system's usual cap). Returns the size granted as the system reports it, 0 on failure.
int sock_set_recv_buffer(int s, int bytes);
// Asks the system to tell with the datagrams received how many it dropped
// on the socket before they came (for want of room in the receive buffer,
// or by the socket's filter); 1 where it can.
int sock_watch_drops(int s);
// Asks the system to stamp each datagram with the time it arrived, so that
// sock_recv_batch can tell how long it waited (sock_dgram.waited_ms); 1
// where it can.
int sock_stamp_arrivals(int s);
// Lets the system itself drop every datagram that is no message of the
// game: one whose first four bytes are not magic2, or that is shorter than
// min2 bytes, or whose bytes 10 and 11 are not id (when id is given), unless
// magic1 is given and its first four bytes are that. Such datagrams then
// never take room in the receive buffer, however fast they come. 1 when the
// system took the filter; 0 where it has none (the reader drops them then).
int sock_filter_magic(int s, const char magic2[4], int min2, const char* id, const char* magic1);
// The address is an IPv4 loopback address (127.0.0.0/8).
int sock_is_loopback(const net_addr* a);

// Looks host and port up for IPv4 datagram sockets, first result only. This
// may wait on the name service for seconds: it runs only beside the frame
// (net/resolver.h). sock_lookup_name tells why nothing was found:
// SOCK_NAME_UNKNOWN when the name service knows no IPv4 address for the
// name, SOCK_NAME_NO_ANSWER when it did not answer or failed; sock_resolve
// is 1 when an address was found, else 0.
enum { SOCK_NAME_FOUND = 1, SOCK_NAME_UNKNOWN = 0, SOCK_NAME_NO_ANSWER = -1 };
int sock_lookup_name(const char* host, const char* port, net_addr* out);
int sock_resolve(const char* host, const char* port, net_addr* out);
// The IPv4 datagram address of a numeric host ("192.168.1.20") and a
// numeric port, read without any lookup; 0 when either is no number.
int sock_numeric_addr(const char* host, const char* port, net_addr* out);
// The host is an IPv6 address ("::1", or in brackets "[::1]", also with a
// port after them: "[::1]:27750"), also with its interface after a '%'
// ("fe80::1%lo").
int sock_ipv6_literal(const char* host);
// The machine's own IPv4 addresses, from its network interfaces: those of
// interfaces that are up, no loopback (127.0.0.0/8) and no link-local
// address (169.254.0.0/16). The local-network ones (10.0.0.0/8,
// 172.16.0.0/12, 192.168.0.0/16) come first, then the others, each in the
// system's order; at most max, as dotted text. Returns the count.
int sock_own_ipv4(char out[][20], int max);
// The numeric host text of an address; 0 when it cannot be had.
int sock_numeric_host(const net_addr* a, char* buf, int size);
// Family of an address (SOCK_IPV4, SOCK_IPV6), 0 when unknown.
int sock_family(const net_addr* a);
// Port of an IPv4 or IPv6 address, 0 otherwise.
int sock_port(const net_addr* a);
// Same family, port and address (IPv6: port and the 16 address bytes).
int sock_same_addr(const net_addr* a, const net_addr* b);
// A 64-bit key of an address, for tables of addresses: IPv4 address and
// port as they are (two IPv4 addresses share a key exactly when
// sock_same_addr holds for them), IPv6 port and address folded into one
// number (two IPv6 addresses may share one); 0 for no known family.
u64 sock_addr_key(const net_addr* a);
// "address:port" of an IPv4 or IPv6 address ("?" when it cannot be had).
void sock_addr_text(const net_addr* a, char* buf, int size);
// The local port a socket is bound to, 0 when unknown.
int sock_local_port(int s);

// Tests and fuzzers route every sock_send through this hook instead of the
// network when it is set (null restores the network).
typedef void (*sock_send_fn)(int s, const u8* data, int len, const net_addr* to);
void sock_set_send_hook(sock_send_fn fn);
// Tests hand a socket datagrams of their own through this hook when it is
// set: sock_recv_batch fills records from the hook first (up to count; the
// hook returns how many it filled, 0 when it has none for that socket), as
// if they were waiting ahead of what the system holds, and the rest from
// the system.
typedef int (*sock_recv_fn)(int s, sock_dgram* d, int count);
void sock_set_recv_hook(sock_recv_fn fn);
