// The socket layer on 127.0.0.1: the filter that lets the system drop what
// is no message of the game before it takes room in the receive buffer,
// batches, the count of what the system dropped and how it is read from the
// datagram's control messages, and addresses.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "net/sock_control.h"
#include "net/tests/net_fixture.h"

using namespace nettest;

namespace {

// The lengths of the datagrams that reach a socket with the filter, in the
// order sent; -1 alone when the system has no filter.
std::vector<int> arriving(const char* id, const char* magic1, const std::vector<std::string>& sent) {
  Peer rx, tx;
  if (!sock_filter_magic(rx.s, "WJT2", 16, id, magic1)) return {-1};
  for (const std::string& d : sent) tx.send_raw(rx.addr(), std::vector<u8>(d.begin(), d.end()));
  // A last datagram that always passes shows that all before it were handled.
  const std::string mark = "WJT2markert9mark!";
  tx.send_raw(rx.addr(), std::vector<u8>(mark.begin(), mark.end()));
  std::vector<int> got;
  for (const Dgram& g : rx.take()) {
    if (std::string(g.bytes.begin(), g.bytes.end()) == mark) return got;
    got.push_back(int(g.bytes.size()));
  }
  got.push_back(-2);  // the mark never came
  return got;
}

// A socket is non-blocking and close-on-exec from its making: a program the
// copy starts (a copy started anew from the menu) holds none of them.
TEST(Sock, SocketsAreNonBlockingAndCloseOnExec) {
  int opened = 0;
  for (int family : {SOCK_IPV4, SOCK_IPV6}) {
    const int s = sock_open_udp(family);
    if (s == SOCK_NONE) continue;  // a system without IPv6
    ++opened;
    EXPECT_EQ(fcntl(s, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC) << family;
    EXPECT_EQ(fcntl(s, F_GETFL) & O_NONBLOCK, O_NONBLOCK) << family;
    sock_close(s);
  }
  EXPECT_GE(opened, 1);
}

TEST(Sock, TheSystemDropsWhatIsNoMessageBeforeItIsBuffered) {
  const std::vector<std::string> sent = {
      "WJT2xxxxxxt9xxxx",      // 16 bytes, magic and id: kept
      "WJT2xxxxxxt9xxx",       // one byte short of a header
      "WJT2xxxxxxt8xxxx",      // another game's id
      "WJT2xxxxxxu9xxxx",      // the id's first byte differs
      "WJT1xxxxxxt9xxxx",      // another magic
      "KQN1xxxxxx",            // the legacy magic, 10 bytes
      std::string(64, 'z'),    // junk
      "WJT2xxxxxxt9xxxxyyyy",  // 20 bytes: kept
      "WJT",                   // shorter than a magic
  };
  std::vector<int> got = arriving("t9", nullptr, sent);
  if (got == std::vector<int>{-1}) GTEST_SKIP() << "this system has no socket filter: the host drops junk itself";
  EXPECT_EQ(got, (std::vector<int>{16, 20}));
  // With the legacy header accepted, "KQN1" passes whatever follows.
  EXPECT_EQ(arriving("t9", "KQN1", sent), (std::vector<int>{16, 10, 20}));
  // Without an id, any game's full header passes.
  EXPECT_EQ(arriving(nullptr, nullptr, sent), (std::vector<int>{16, 16, 16, 20}));
}

// Waits until s has a datagram (at most a second).
bool waiting(int s) {
  pollfd p = {s, POLLIN, 0};
  return poll(&p, 1, 1000) == 1;
}

// A datagram of exactly the buffer's size is taken; one byte more is told as
// too long and dropped; then nothing is waiting.
TEST(Sock, ReceiveTakesItsCapacityAndTellsALongerDatagram) {
  Peer rx, tx;
  ASSERT_TRUE(rx.bound && tx.bound);
  tx.send_raw(rx.addr(), {1, 2, 3, 4, 5, 6, 7, 8});
  tx.send_raw(rx.addr(), {1, 2, 3, 4, 5, 6, 7, 8, 9});
  u8 buf[16] = {};
  net_addr from{};
  ASSERT_TRUE(waiting(rx.s));
  EXPECT_EQ(sock_recv(rx.s, buf, 8, &from), 8);
  EXPECT_EQ(buf[7], 8);
  EXPECT_EQ(sock_port(&from), tx.port());
  ASSERT_TRUE(waiting(rx.s));
  EXPECT_EQ(sock_recv(rx.s, buf, 8, &from), int(SOCK_OVERSIZE));
  EXPECT_EQ(sock_recv(rx.s, buf, 8, &from), int(SOCK_AGAIN));
}

// A batch takes at most 64 datagrams; each record tells its own length, too
// long ones as such, and its source.
TEST(Sock, BatchesTakeUpTo64WithEachLengthAndSource) {
  Peer rx, tx;
  ASSERT_TRUE(rx.bound && tx.bound);
  static u8 bufs[70][8];
  sock_dgram d[70];
  for (int i = 0; i < 70; ++i) d[i] = sock_dgram{bufs[i], 8, 0, net_addr{}, 0, 0, 0};
  EXPECT_EQ(sock_recv_batch(rx.s, d, 0), int(SOCK_AGAIN));
  EXPECT_EQ(sock_recv_batch(rx.s, d, 4), int(SOCK_AGAIN));  // nothing waiting
  tx.send_raw(rx.addr(), std::vector<u8>(8, 0xA1));
  tx.send_raw(rx.addr(), std::vector<u8>(9, 0xA2));
  tx.send_raw(rx.addr(), std::vector<u8>(7, 0xA3));
  ASSERT_TRUE(waiting(rx.s));
  ASSERT_EQ(sock_recv_batch(rx.s, d, 4), 3);
  EXPECT_EQ(d[0].len, 8);
  EXPECT_EQ(d[1].len, int(SOCK_OVERSIZE));
  EXPECT_EQ(d[2].len, 7);
  EXPECT_EQ(bufs[2][6], 0xA3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sock_port(&d[i].from), tx.port()) << i;

  for (int i = 0; i < 66; ++i) tx.send_raw(rx.addr(), {u8(i)});
  ASSERT_TRUE(waiting(rx.s));
  ASSERT_EQ(sock_recv_batch(rx.s, d, 70), 64);
  EXPECT_EQ(bufs[63][0], 63);
  ASSERT_EQ(sock_recv_batch(rx.s, d, 70), 2);
  EXPECT_EQ(bufs[1][0], 65);
}

// The system turns its arrival stamps on a moment after the first socket
// of the machine asks for them (in a thread of its own); until then it
// stamps a datagram when it is read. Waits until a datagram that waited
// 5 ms tells so; true then, with nothing left waiting on rx; false when
// that does not come within a minute.
bool stamps_live(Peer& rx, Peer& tx) {
  u8 buf[8];
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    tx.send_raw(rx.addr(), {0xCC});
    pollfd p = {rx.s, POLLIN, 0};
    if (poll(&p, 1, 1000) != 1) return false;
    usleep(5000);
    sock_dgram d = {buf, 8, 0, net_addr{}, 0, 0, 0};
    if (sock_recv_batch(rx.s, &d, 1) != 1) return false;
    if (d.waited_ms >= 5) return true;
  }
  return false;
}

// A socket whose arrivals are stamped tells how long each datagram waited
// before the receive took it: at least the 150 ms the test let pass after
// sending (the test only ever waits longer than that on a loaded machine);
// a socket without stamps tells 0.
TEST(Sock, AStampedSocketTellsHowLongEachDatagramWaited) {
  for (const bool stamped : {true, false}) {
    SCOPED_TRACE(stamped);
    Peer rx, tx;
    ASSERT_TRUE(rx.bound && tx.bound);
    if (stamped) {
      ASSERT_TRUE(sock_stamp_arrivals(rx.s));
      ASSERT_TRUE(stamps_live(rx, tx));
    }
    tx.send_raw(rx.addr(), std::vector<u8>(8, 0xB1));
    ASSERT_TRUE(waiting(rx.s));
    usleep(150000);
    u8 buf[16];
    sock_dgram d = {buf, 16, 0, net_addr{}, 0, 0, 12345};
    ASSERT_EQ(sock_recv_batch(rx.s, &d, 1), 1);
    EXPECT_EQ(d.len, 8);
    if (stamped) {
      EXPECT_GE(d.waited_ms, 150u);
      EXPECT_LE(d.waited_ms, 60000u);
    } else {
      EXPECT_EQ(d.waited_ms, 0u);
    }
  }
}

// What a socket watching for drops is told: 40 datagrams sent at once to a
// receive buffer of the system's smallest size, of which it keeps a few;
// all it kept read, a mark sent after them (again until one is read: a mark
// may meet a buffer still being filled) tells how many the system dropped
// on the socket before it: the 40 it did not keep, and the marks before
// it. A socket that does not watch is told nothing. The thread stays on
// one processor meanwhile, so that the system handles what it sends in
// order.
TEST(Sock, ASocketWatchingForDropsIsToldHowManyTheSystemDropped) {
  cpu_set_t was, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof was, &was), 0);
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  for (const bool watch : {true, false}) {
    SCOPED_TRACE(watch);
    Peer rx, tx;
    ASSERT_TRUE(rx.bound && tx.bound);
    ASSERT_GT(sock_set_recv_buffer(rx.s, 1), 0);
    if (watch) {
      ASSERT_TRUE(sock_watch_drops(rx.s));
    }
    for (int i = 0; i < 40; ++i) tx.send_raw(rx.addr(), {u8(i)});
    static u8 bufs[64][8];
    sock_dgram d[64];
    for (int i = 0; i < 64; ++i) d[i] = sock_dgram{bufs[i], 8, 0, net_addr{}, 0, 0, 0};
    int kept = 0, marks = 0, found = -1;
    u32 drops = 0;
    int told = 0;
    pollfd first = {rx.s, POLLIN, 0};
    ASSERT_EQ(poll(&first, 1, 10000), 1);
    for (int n; (n = sock_recv_batch(rx.s, d, 64)) > 0;) kept += n;
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, 40);
    while (found < 0 && marks < 50) {
      tx.send_raw(rx.addr(), {0xEE, u8(marks++)});
      pollfd p = {rx.s, POLLIN, 0};
      ASSERT_EQ(poll(&p, 1, 10000), 1);
      for (int n; found < 0 && (n = sock_recv_batch(rx.s, d, 64)) > 0;) {
        for (int i = 0; i < n && found < 0; ++i) {
          if (d[i].len == 2 && bufs[i][0] == 0xEE) {
            found = bufs[i][1];
            told = d[i].drops_told;
            drops = d[i].drops;
          } else {
            ++kept;
          }
        }
      }
    }
    ASSERT_GE(found, 0);
    EXPECT_EQ(told, watch ? 1 : 0);
    if (watch) {
      EXPECT_EQ(drops, u32(40 - kept + found));
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof was, &was), 0);
}

// Each datagram of a batch tells its own drop count and wait, not those of
// the batch's first: 40 datagrams to the smallest buffer (the first few
// kept, the rest dropped), then with room datagram A, 200 ms later 20 more
// to the smallest buffer (dropped while A and the kept ones fill it), then
// with room datagram B; all read in batches of 64. Each kept datagram is
// told the count of those sent before it that were not kept (none for the
// first few, which are told no count), and A waited at least 100 ms longer
// than B (200 ms less what a loaded machine may take to hand A over). The
// thread stays on one processor, so that the system handles what it sends
// in order.
TEST(Sock, EachDatagramOfABatchTellsItsOwnDropsAndWait) {
  cpu_set_t was, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof was, &was), 0);
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  Peer rx, tx;
  ASSERT_TRUE(rx.bound && tx.bound);
  ASSERT_TRUE(sock_stamp_arrivals(rx.s));
  ASSERT_TRUE(stamps_live(rx, tx));
  ASSERT_TRUE(sock_watch_drops(rx.s));
  // What was sent, in order: {1, i} and {2, i} of the two floods, {0xA0}
  // and {0xB0}.
  std::vector<std::vector<u8>> sent;
  auto send = [&](const std::vector<u8>& d) {
    tx.send_raw(rx.addr(), d);
    sent.push_back(d);
  };
  const int small = sock_set_recv_buffer(rx.s, 1);
  ASSERT_GT(small, 0);
  for (int i = 0; i < 40; ++i) send({1, u8(i)});
  ASSERT_GT(sock_set_recv_buffer(rx.s, 1 << 20), small);
  send({0xA0});
  usleep(200000);
  ASSERT_EQ(sock_set_recv_buffer(rx.s, 1), small);
  for (int i = 0; i < 20; ++i) send({2, u8(i)});
  ASSERT_GT(sock_set_recv_buffer(rx.s, 1 << 20), small);
  send({0xB0});

  struct taken {
    std::vector<u8> bytes;
    int drops_told;
    u32 drops;
    u32 waited_ms;
  };
  std::vector<taken> got;
  int batches = 0, largest = 0;
  static u8 bufs[64][8];
  sock_dgram d[64];
  for (int tries = 0; tries < 50 && (got.empty() || got.back().bytes != std::vector<u8>{0xB0}); ++tries) {
    pollfd p = {rx.s, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1);
    for (int i = 0; i < 64; ++i) d[i] = sock_dgram{bufs[i], 8, 0, net_addr{}, 0, 0xA5A5A5A5u, 54321};
    const int n = sock_recv_batch(rx.s, d, 64);
    ASSERT_GT(n, 0);
    ++batches;
    largest = n > largest ? n : largest;
    for (int i = 0; i < n; ++i)
      got.push_back({std::vector<u8>(bufs[i], bufs[i] + d[i].len), d[i].drops_told, d[i].drops, d[i].waited_ms});
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof was, &was), 0);
  // Each kept datagram in the order sent, with the count of those before it
  // that were not kept.
  size_t at = 0;
  u32 lost = 0;
  const taken *a = nullptr, *b = nullptr;
  for (const taken& t : got) {
    while (at < sent.size() && sent[at] != t.bytes) {
      ++at;
      ++lost;
    }
    ASSERT_LT(at, sent.size()) << "a datagram out of order or not sent, after " << lost << " lost";
    SCOPED_TRACE(std::to_string(t.bytes[0]) + (t.bytes.size() > 1 ? "," + std::to_string(t.bytes[1]) : ""));
    EXPECT_EQ(t.drops_told, lost > 0 ? 1 : 0);
    EXPECT_EQ(t.drops, lost > 0 ? lost : 0xA5A5A5A5u);
    if (t.bytes == std::vector<u8>{0xA0}) a = &t;
    if (t.bytes == std::vector<u8>{0xB0}) b = &t;
    ++at;
  }
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The first flood was partly dropped before A, the second before B.
  EXPECT_GT(a->drops, 0u);
  EXPECT_GE(b->drops, a->drops + 1);
  EXPECT_GE(a->waited_ms, b->waited_ms + 100);
  // Several datagrams came in one batch: the kept ones of the first flood
  // and A at least waited there together.
  EXPECT_GE(largest, 2) << batches << " batches";
}

// The control messages of one datagram as the system lays them out: the
// drop count, then the arrival stamp.
struct control {
  alignas(cmsghdr) char bytes[CMSG_SPACE(sizeof(u32)) + CMSG_SPACE(sizeof(timeval))] = {};
  msghdr m{};
  control(u32 drops, timeval arrived) {
    m.msg_control = bytes;
    m.msg_controllen = sizeof bytes;
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SO_RXQ_OVFL;
    c->cmsg_len = CMSG_LEN(sizeof drops);
    std::memcpy(CMSG_DATA(c), &drops, sizeof drops);
    c = CMSG_NXTHDR(&m, c);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_TIMESTAMP;
    c->cmsg_len = CMSG_LEN(sizeof arrived);
    std::memcpy(CMSG_DATA(c), &arrived, sizeof arrived);
  }
};

// The system's drop count is a 32-bit count that wraps: told past 65,535 it
// is read whole, in place of what the record held.
TEST(Sock, TheDropCountIsReadWhole) {
  for (const u32 drops : {0u, 1u, 65535u, 65536u, 70000u, 0x12345678u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(drops);
    control c(drops, timeval{1000, 0});
    sock_dgram d = {nullptr, 0, 0, net_addr{}, 0, 0xA5A5A5A5u, 0};
    sock_read_control(&c.m, s64(1000) * 1000000, &d);
    EXPECT_EQ(d.drops_told, 1);
    EXPECT_EQ(d.drops, drops);
  }
}

// The wait since the arrival stamp, in whole milliseconds: none for a clock
// set back, at most a minute for one set forward.
TEST(Sock, TheWaitSinceTheStampIsWholeMillisecondsUpToAMinute) {
  const struct {
    s64 waited_us;
    u32 ms;
  } cases[] = {
      {-1, 0}, {0, 0}, {999, 0}, {1000, 1}, {1234567, 1234}, {59999999, 59999}, {60000000, 60000}, {3600000000, 60000},
  };
  const timeval arrived = {1000, 250000};
  const s64 arrived_us = s64(1000) * 1000000 + 250000;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.waited_us);
    control c(7, arrived);
    sock_dgram d = {nullptr, 0, 0, net_addr{}, 0, 0, 12345};
    sock_read_control(&c.m, arrived_us + k.waited_us, &d);
    EXPECT_EQ(d.waited_ms, k.ms);
    EXPECT_EQ(d.drops, 7u);
  }
}

TEST(Sock, LoopbackIsAll127AndAddressesCompareByPortAndAddress) {
  struct Case {
    const char* host;
    int loopback;
  } cases[] = {{"127.0.0.1", 1}, {"127.255.255.254", 1}, {"126.255.255.255", 0}, {"128.0.0.1", 0}, {"0.0.0.0", 0}};
  for (const Case& c : cases) {
    net_addr a{};
    ASSERT_TRUE(sock_resolve(c.host, "27750", &a)) << c.host;
    EXPECT_EQ(sock_is_loopback(&a), c.loopback) << c.host;
    EXPECT_EQ(sock_family(&a), int(SOCK_IPV4));
    EXPECT_EQ(sock_port(&a), 27750);
    char text[64];
    ASSERT_TRUE(sock_numeric_host(&a, text, sizeof text));
    EXPECT_STREQ(text, c.host);
  }
  net_addr a{}, same{}, port{}, host{};
  ASSERT_TRUE(sock_resolve("127.0.0.1", "4000", &a));
  ASSERT_TRUE(sock_resolve("127.0.0.1", "4000", &same));
  ASSERT_TRUE(sock_resolve("127.0.0.1", "4001", &port));
  ASSERT_TRUE(sock_resolve("127.0.0.2", "4000", &host));
  EXPECT_TRUE(sock_same_addr(&a, &same));
  EXPECT_FALSE(sock_same_addr(&a, &port));
  EXPECT_FALSE(sock_same_addr(&a, &host));
  // An address one byte shorter than its family's form has no family, port
  // or match.
  net_addr cut = a;
  cut.len = int(sizeof(sockaddr_in)) - 1;
  EXPECT_EQ(sock_family(&cut), 0);
  EXPECT_EQ(sock_port(&cut), 0);
  EXPECT_FALSE(sock_same_addr(&cut, &a));
  EXPECT_FALSE(sock_same_addr(&a, &cut));
  EXPECT_FALSE(sock_is_loopback(&cut));
}

}  // namespace
