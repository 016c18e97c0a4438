// The control messages of a received datagram: the drop count and the wait
// since its arrival stamp.
#include "net/sock_control.h"

#if defined(__linux__)
#include <sys/time.h>

#include <cstring>

void sock_read_control(msghdr* m, s64 read_us, sock_dgram* d) {
  for (cmsghdr* c = CMSG_FIRSTHDR(m); c; c = CMSG_NXTHDR(m, c)) {
    if (c->cmsg_level != SOL_SOCKET) continue;
    if (c->cmsg_type == SO_RXQ_OVFL && c->cmsg_len >= CMSG_LEN(sizeof(u32))) {
      std::memcpy(&d->drops, CMSG_DATA(c), sizeof(u32));
      d->drops_told = 1;
    } else if (read_us >= 0 && c->cmsg_type == SCM_TIMESTAMP && c->cmsg_len >= CMSG_LEN(sizeof(timeval))) {
      timeval tv;
      std::memcpy(&tv, CMSG_DATA(c), sizeof tv);
      const s64 waited_us = read_us - (s64(tv.tv_sec) * 1000000 + tv.tv_usec);
      // A clock set back meanwhile reads as no wait; one set forward, as
      // a wait of at most a minute.
      d->waited_ms = waited_us <= 0 ? 0 : waited_us >= 60000000 ? 60000u : u32(waited_us / 1000);
    }
  }
}
#endif
