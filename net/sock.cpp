// POSIX side of the socket layer.
#include "net/sock.h"

#include <arpa/inet.h>
#if defined(__linux__)
#include <linux/filter.h>
#endif
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "net/clock.h"
#include "net/sock_control.h"

static sock_send_fn send_hook;
static sock_recv_fn recv_hook;

int sock_startup() { return 1; }

int sock_open_udp(int family) {
  if (family != SOCK_IPV4 && family != SOCK_IPV6) return SOCK_NONE;
    // Close-on-exec from its making where the system can: a copy of the
    // program started from another thread in between would hold it otherwise.
#ifdef SOCK_CLOEXEC
  const int s = socket(family == SOCK_IPV4 ? AF_INET : AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
#else
  const int s = socket(family == SOCK_IPV4 ? AF_INET : AF_INET6, SOCK_DGRAM, 0);
#endif
  if (s < 0) return SOCK_NONE;
  const int flags = fcntl(s, F_GETFL, 0);
  if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0 || fcntl(s, F_SETFD, FD_CLOEXEC) < 0) {
    close(s);
    return SOCK_NONE;
  }
  return s;
}

void sock_close(int s) {
  if (s >= 0) close(s);
}

int sock_bind(int s, const net_addr* a) {
  return bind(s, reinterpret_cast<const sockaddr*>(a->bytes), socklen_t(a->len)) == 0;
}

int sock_set_broadcast(int s) {
  const int on = 1;
  return setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

void sock_send(int s, const void* data, int len, const net_addr* to) {
  if (send_hook) {
    send_hook(s, static_cast<const u8*>(data), len, to);
    return;
  }
  if (s < 0 || len < 0 || to->len <= 0) return;
  (void)sendto(s, data, size_t(len), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(to->bytes), socklen_t(to->len));
}

int sock_recv(int s, void* buf, int cap, net_addr* from) {
  sockaddr_storage ss;
  socklen_t sl = sizeof ss;
  // MSG_TRUNC makes the result the datagram's real length, so that a longer
  // datagram is seen as such instead of being cut to a plausible one.
  const ssize_t n = recvfrom(s, buf, size_t(cap), MSG_TRUNC, reinterpret_cast<sockaddr*>(&ss), &sl);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return SOCK_AGAIN;
    if (errno == ECONNRESET || errno == ECONNREFUSED) return SOCK_RESET;
    return SOCK_ERROR;
  }
  if (n > cap) return SOCK_OVERSIZE;
  std::memset(from, 0, sizeof *from);
  if (sl > sizeof from->bytes) sl = sizeof from->bytes;
  std::memcpy(from->bytes, &ss, sl);
  from->len = int(sl);
  return int(n);
}

static int recv_batch_system(int s, sock_dgram* d, int count);

int sock_recv_batch(int s, sock_dgram* d, int count) {
  if (count <= 0) return SOCK_AGAIN;
  if (count > 64) count = 64;
  for (int i = 0; i < count; ++i) {
    d[i].drops_told = 0;
    d[i].waited_ms = 0;
  }
  const int given = recv_hook ? recv_hook(s, d, count) : 0;
  if (given <= 0) return recv_batch_system(s, d, count);
  if (given >= count) return count;
  const int more = recv_batch_system(s, d + given, count - given);
  return more > 0 ? given + more : given;
}

static int recv_batch_system(int s, sock_dgram* d, int count) {
#if defined(__linux__)
  // One system call for the whole batch; the source addresses land straight
  // in the records.
  mmsghdr mh[64];
  iovec iov[64];
  // Room for the drop count and the arrival stamp the system adds where it
  // was asked to.
  alignas(cmsghdr) char ctl[64][CMSG_SPACE(sizeof(u32)) + CMSG_SPACE(sizeof(timeval))];
  for (int i = 0; i < count; ++i) {
    iov[i].iov_base = d[i].buf;
    iov[i].iov_len = size_t(d[i].cap);
    std::memset(&mh[i], 0, sizeof mh[i]);
    mh[i].msg_hdr.msg_name = d[i].from.bytes;
    mh[i].msg_hdr.msg_namelen = sizeof d[i].from.bytes;
    mh[i].msg_hdr.msg_iov = &iov[i];
    mh[i].msg_hdr.msg_iovlen = 1;
    mh[i].msg_hdr.msg_control = ctl[i];
    mh[i].msg_hdr.msg_controllen = sizeof ctl[i];
  }
  const int n = recvmmsg(s, mh, unsigned(count), MSG_DONTWAIT, nullptr);
  if (n <= 0) {
    if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return SOCK_AGAIN;
    if (errno == ECONNRESET || errno == ECONNREFUSED) return SOCK_RESET;
    return SOCK_ERROR;
  }
  // The stamps are of the system's real-time clock: read once for the batch.
  // Against a tick of a test's own they tell nothing (a datagram that waited
  // while the test's thread was held up would have come before it was
  // sent): then no wait is told.
  s64 read_us = -1;
  if (net_clock_is_platform()) {
    timespec read_at;
    clock_gettime(CLOCK_REALTIME, &read_at);
    read_us = s64(read_at.tv_sec) * 1000000 + read_at.tv_nsec / 1000;
  }
  for (int i = 0; i < n; ++i) {
    d[i].from.len = int(mh[i].msg_hdr.msg_namelen);
    d[i].len = (mh[i].msg_hdr.msg_flags & MSG_TRUNC) ? int(SOCK_OVERSIZE) : int(mh[i].msg_len);
    sock_read_control(&mh[i].msg_hdr, read_us, &d[i]);
  }
  return n;
#else
  int n = 0;
  for (; n < count; ++n) {
    const int r = sock_recv(s, d[n].buf, d[n].cap, &d[n].from);
    if (r == SOCK_OVERSIZE) {
      d[n].len = r;
      continue;
    }
    if (r < 0) return n > 0 ? n : r;
    d[n].len = r;
  }
  return n;
#endif
}

void sock_send_batch(int s, const sock_out* d, int count) {
#if defined(__linux__)
  if (!send_hook && s >= 0) {
    enum { MAX = 64 };
    for (int at = 0; at < count; at += MAX) {
      mmsghdr mh[MAX];
      iovec iov[MAX];
      int n = 0;
      for (int i = at; i < count && i < at + MAX; ++i) {
        if (d[i].len < 0 || d[i].to.len <= 0) continue;
        iov[n].iov_base = const_cast<u8*>(d[i].buf);
        iov[n].iov_len = size_t(d[i].len);
        std::memset(&mh[n], 0, sizeof mh[n]);
        mh[n].msg_hdr.msg_name = const_cast<u8*>(d[i].to.bytes);
        mh[n].msg_hdr.msg_namelen = socklen_t(d[i].to.len);
        mh[n].msg_hdr.msg_iov = &iov[n];
        mh[n].msg_hdr.msg_iovlen = 1;
        ++n;
      }
      // A datagram the system refuses ends a call; the rest go in the next.
      for (int done = 0; done < n;) {
        const int k = sendmmsg(s, mh + done, unsigned(n - done), MSG_NOSIGNAL);
        done += k > 0 ? k : 1;
      }
    }
    return;
  }
#endif
  for (int i = 0; i < count; ++i) sock_send(s, d[i].buf, d[i].len, &d[i].to);
}

int sock_connect(int s, const net_addr* peer) {
  if (s < 0 || peer->len <= 0) return 0;
  return connect(s, reinterpret_cast<const sockaddr*>(peer->bytes), socklen_t(peer->len)) == 0;
}

int sock_set_recv_buffer(int s, int bytes) {
  if (s < 0 || bytes <= 0) return 0;
#if defined(__linux__)
  // A privileged process is granted the size past the system's cap for
  // others; anyone else gets what the cap allows.
  if (setsockopt(s, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
#endif
    (void)setsockopt(s, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  int got = 0;
  socklen_t gl = sizeof got;
  if (getsockopt(s, SOL_SOCKET, SO_RCVBUF, &got, &gl) != 0) return 0;
  return got;
}

int sock_watch_drops(int s) {
#if defined(__linux__)
  const int on = 1;
  return s >= 0 && setsockopt(s, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on) == 0;
#else
  (void)s;
  return 0;
#endif
}

int sock_stamp_arrivals(int s) {
#if defined(__linux__)
  const int on = 1;
  return s >= 0 && setsockopt(s, SOL_SOCKET, SO_TIMESTAMP, &on, sizeof on) == 0;
#else
  (void)s;
  return 0;
#endif
}

int sock_filter_magic(int s, const char magic2[4], int min2, const char* id, const char* magic1) {
#if defined(__linux__)
  if (s < 0) return 0;
  auto word = [](const char* m) {
    return u32(u8(m[0])) << 24 | u32(u8(m[1])) << 16 | u32(u8(m[2])) << 8 | u32(u8(m[3]));
  };
  // A datagram socket's filter sees the UDP header (8 bytes) and then the
  // payload; a load past the end drops the datagram.
  enum { UDP = 8 };
  const u32 keep = 0xFFFFFFFFu;
  sock_filter prog[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, UDP + 0),                                           // 0: the first four bytes
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, word(magic2), 0, 5),                               // 1: not magic2: to 7
      BPF_STMT(BPF_LD | BPF_W | BPF_LEN, 0),                                                 // 2: the length
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, u32(UDP + min2), 0, 5),                            // 3: too short: drop
      BPF_STMT(BPF_LD | BPF_H | BPF_ABS, UDP + 10),                                          // 4: bytes 10 and 11
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, id ? u32(u8(id[0])) << 8 | u8(id[1]) : 0u, 2, 0),  // 5: id: keep
      BPF_JUMP(BPF_JMP | BPF_JA, id ? 2u : 1u, 0, 0),                                        // 6: another id: drop
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, magic1 ? word(magic1) : 0u, u8(magic1 ? 0 : 1), 1),  // 7
      BPF_STMT(BPF_RET | BPF_K, keep),                                                         // 8: keep
      BPF_STMT(BPF_RET | BPF_K, 0),                                                            // 9: drop
  };
  sock_fprog fp = {u16(sizeof prog / sizeof prog[0]), prog};
  return setsockopt(s, SOL_SOCKET, SO_ATTACH_FILTER, &fp, sizeof fp) == 0;
#else
  (void)s, (void)magic2, (void)min2, (void)id, (void)magic1;
  return 0;
#endif
}

int sock_is_loopback(const net_addr* a) {
  if (sock_family(a) != SOCK_IPV4) return 0;
  sockaddr_in in;
  std::memcpy(&in, a->bytes, sizeof in);
  return (ntohl(in.sin_addr.s_addr) >> 24) == 127;
}

// The first IPv4 datagram address that getaddrinfo gives for host and port
// with these flags: SOCK_NAME_FOUND, or why there is none.
static int first_ipv4(const char* host, const char* port, int flags, net_addr* out) {
  if (!host || !port) return SOCK_NAME_UNKNOWN;
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = flags;
  addrinfo* res = nullptr;
  const int got = getaddrinfo(host, port, &hints, &res);
  // EAI_AGAIN: the name service did not answer in time or answered with a
  // failure of its own (SERVFAIL); EAI_FAIL: it failed for good. Every
  // other code says the name has no IPv4 address.
  if (got == EAI_AGAIN || got == EAI_FAIL) return SOCK_NAME_NO_ANSWER;
  if (got != 0 || !res) return SOCK_NAME_UNKNOWN;
  int found = SOCK_NAME_UNKNOWN;
  if (res->ai_addrlen <= sizeof out->bytes) {
    std::memset(out, 0, sizeof *out);
    std::memcpy(out->bytes, res->ai_addr, res->ai_addrlen);
    out->len = int(res->ai_addrlen);
    found = SOCK_NAME_FOUND;
  }
  freeaddrinfo(res);
  return found;
}

int sock_lookup_name(const char* host, const char* port, net_addr* out) { return first_ipv4(host, port, 0, out); }

int sock_resolve(const char* host, const char* port, net_addr* out) {
  return first_ipv4(host, port, 0, out) == SOCK_NAME_FOUND;
}

int sock_numeric_addr(const char* host, const char* port, net_addr* out) {
  return first_ipv4(host, port, AI_NUMERICHOST | AI_NUMERICSERV, out) == SOCK_NAME_FOUND;
}

int sock_ipv6_literal(const char* host) {
  if (!host) return 0;
  char bare[64];
  const size_t n = strnlen(host, sizeof bare);
  if (n >= sizeof bare) return 0;
  // "[::1]" or "[::1]:27750" as in a URL, "::1" as it stands.
  const char* close = host[0] == '[' ? std::strchr(host, ']') : nullptr;
  if (close) {
    std::memcpy(bare, host + 1, size_t(close - host - 1));
    bare[close - host - 1] = 0;
  } else {
    std::memcpy(bare, host, n + 1);
  }
  // A link-local address names its interface after a '%' ("fe80::1%eth0"):
  // the address stands before it.
  if (char* zone = std::strchr(bare, '%')) *zone = 0;
  in6_addr a;
  return inet_pton(AF_INET6, bare, &a) == 1;
}

// 10.0.0.0/8, 172.16.0.0/12 and 192.168.0.0/16.
static bool lan_address(u32 a) { return (a >> 24) == 10 || (a >> 20) == 0xAC1 || (a >> 16) == 0xC0A8; }

int sock_own_ipv4(char out[][20], int max) {
  ifaddrs* list = nullptr;
  if (max <= 0 || getifaddrs(&list) != 0) return 0;
  int n = 0;
  for (int lan = 1; lan >= 0; --lan) {
    for (const ifaddrs* i = list; i && n < max; i = i->ifa_next) {
      if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
      if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
      sockaddr_in in;
      std::memcpy(&in, i->ifa_addr, sizeof in);
      const u32 a = ntohl(in.sin_addr.s_addr);
      if (a == 0 || (a >> 24) == 127 || (a >> 16) == 0xA9FE || lan_address(a) != (lan == 1)) continue;
      std::snprintf(out[n++], 20, "%u.%u.%u.%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255);
    }
  }
  freeifaddrs(list);
  return n;
}

int sock_numeric_host(const net_addr* a, char* buf, int size) {
  if (a->len <= 0 || size <= 0) return 0;
  return getnameinfo(reinterpret_cast<const sockaddr*>(a->bytes), socklen_t(a->len), buf, socklen_t(size), nullptr, 0,
                     NI_NUMERICHOST) == 0;
}

int sock_family(const net_addr* a) {
  if (a->len < int(sizeof(sa_family_t))) return 0;
  sa_family_t f;
  std::memcpy(&f, a->bytes + offsetof(sockaddr, sa_family), sizeof f);
  if (f == AF_INET && a->len >= int(sizeof(sockaddr_in))) return SOCK_IPV4;
  if (f == AF_INET6 && a->len >= int(sizeof(sockaddr_in6))) return SOCK_IPV6;
  return 0;
}

int sock_port(const net_addr* a) {
  const int f = sock_family(a);
  if (f == SOCK_IPV4) {
    sockaddr_in in;
    std::memcpy(&in, a->bytes, sizeof in);
    return ntohs(in.sin_port);
  }
  if (f == SOCK_IPV6) {
    sockaddr_in6 in6;
    std::memcpy(&in6, a->bytes, sizeof in6);
    return ntohs(in6.sin6_port);
  }
  return 0;
}

int sock_same_addr(const net_addr* a, const net_addr* b) {
  const int f = sock_family(a);
  if (f == 0 || f != sock_family(b)) return 0;
  if (f == SOCK_IPV4) {
    sockaddr_in x, y;
    std::memcpy(&x, a->bytes, sizeof x);
    std::memcpy(&y, b->bytes, sizeof y);
    return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
  }
  sockaddr_in6 x, y;
  std::memcpy(&x, a->bytes, sizeof x);
  std::memcpy(&y, b->bytes, sizeof y);
  return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, 16) == 0;
}

u64 sock_addr_key(const net_addr* a) {
  const int f = sock_family(a);
  if (f == SOCK_IPV4) {
    sockaddr_in in;
    std::memcpy(&in, a->bytes, sizeof in);
    return u64(1) << 63 | u64(ntohl(in.sin_addr.s_addr)) << 16 | ntohs(in.sin_port);
  }
  if (f != SOCK_IPV6) return 0;
  sockaddr_in6 in6;
  std::memcpy(&in6, a->bytes, sizeof in6);
  // Port and the 16 address bytes folded into 63 bits (the top bit marks
  // IPv4): two IPv6 addresses may share a key, where a table then takes one
  // for the other.
  u64 h = 0x9E3779B97F4A7C15ull ^ ntohs(in6.sin6_port);
  for (int i = 0; i < 16; ++i) {
    h ^= in6.sin6_addr.s6_addr[i];
    h *= 0x100000001B3ull;
  }
  h ^= h >> 29;
  return (h & ~(u64(1) << 63)) | 1;
}

void sock_addr_text(const net_addr* a, char* buf, int size) {
  if (size <= 0) return;
  char host[64];
  if (!sock_numeric_host(a, host, sizeof host)) {
    std::snprintf(buf, size_t(size), "?");
    return;
  }
  if (sock_family(a) == SOCK_IPV6)
    std::snprintf(buf, size_t(size), "[%s]:%d", host, sock_port(a));
  else
    std::snprintf(buf, size_t(size), "%s:%d", host, sock_port(a));
}

int sock_local_port(int s) {
  sockaddr_storage ss;
  socklen_t sl = sizeof ss;
  if (s < 0 || getsockname(s, reinterpret_cast<sockaddr*>(&ss), &sl) != 0) return 0;
  net_addr a;
  std::memset(&a, 0, sizeof a);
  std::memcpy(a.bytes, &ss, sl < sizeof a.bytes ? sl : sizeof a.bytes);
  a.len = int(sl);
  return sock_port(&a);
}

void sock_set_send_hook(sock_send_fn fn) { send_hook = fn; }

void sock_set_recv_hook(sock_recv_fn fn) { recv_hook = fn; }
