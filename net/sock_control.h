// What the system tells with a received datagram beside its bytes (Linux
// control messages): the count of datagrams the socket dropped and when the
// datagram arrived.
#pragma once
#include "net/sock.h"

#if defined(__linux__)
#include <sys/socket.h>

// Fills the record's drop count (drops_told 1 where the system told one) and
// how long the datagram waited (its arrival stamp against `read_us`, the
// real-time clock in microseconds when the batch was read; none when it is
// negative) from the control messages of its message header; what it does
// not tell stays as it was.
void sock_read_control(msghdr* m, s64 read_us, sock_dgram* d);
#endif
