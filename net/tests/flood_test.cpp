// Hostile senders beside a LAN session on loopback: this process hosts with
// the in-process LAN host and plays with its own client; the partner and a
// stranger are raw peers on 127.0.0.1 speaking the protocol by hand, each on
// its own port (so its own address); a flood from many addresses comes from
// a few ports with source addresses forged within 127.0.0.0/8; the test
// clock moves 16 ms a frame.
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <set>

#include "net/client.h"
#include "net/nethost.h"
#include "net/nethost_offers.h"
#include "net/nethost_strangers.h"
#include "net/tests/net_fixture.h"

using namespace nettest;

namespace {

// Sends datagrams from any of a number of source addresses: up to 16 ports
// (sockets bound to 127.0.0.1), each datagram given a source address of
// 127.1.0.0/16 through IP_PKTINFO, which the system takes for any address
// of the loopback network. Address k is port k % ports at 127.1.0.1 +
// k / ports.
struct Forger {
  std::vector<Peer*> ports;
  int addresses;
  explicit Forger(int n) : addresses(n) {
    for (int i = 0; i < (n < 16 ? n : 16); ++i) ports.push_back(new Peer());
  }
  ~Forger() {
    for (Peer* p : ports) delete p;
  }
  Forger(const Forger&) = delete;
  Forger& operator=(const Forger&) = delete;
  net_addr addr(int k) const {
    net_addr a = loopback(ports[size_t(k) % ports.size()]->port());
    sockaddr_in in;
    std::memcpy(&in, a.bytes, sizeof in);
    in.sin_addr.s_addr = htonl(0x7F010001u + u32(k) / u32(ports.size()));
    std::memcpy(a.bytes, &in, sizeof in);
    return a;
  }
  // Sends the datagrams, each from its address, in one system call per
  // port and batch.
  void send(const net_addr& to, const std::vector<std::pair<int, std::vector<u8>>>& dgrams) const {
    enum { BATCH = 64 };
    for (size_t port = 0; port < ports.size(); ++port) {
      std::vector<const std::pair<int, std::vector<u8>>*> mine;
      for (const auto& d : dgrams)
        if (size_t(d.first) % ports.size() == port) mine.push_back(&d);
      for (size_t at = 0; at < mine.size(); at += BATCH) {
        const size_t n = mine.size() - at < BATCH ? mine.size() - at : size_t(BATCH);
        mmsghdr mh[BATCH];
        iovec iov[BATCH];
        char ctl[BATCH][CMSG_SPACE(sizeof(in_pktinfo))];
        for (size_t i = 0; i < n; ++i) {
          const auto& d = *mine[at + i];
          std::memset(&mh[i], 0, sizeof mh[i]);
          std::memset(ctl[i], 0, sizeof ctl[i]);
          iov[i].iov_base = const_cast<u8*>(d.second.data());
          iov[i].iov_len = d.second.size();
          mh[i].msg_hdr.msg_name = const_cast<u8*>(to.bytes);
          mh[i].msg_hdr.msg_namelen = socklen_t(to.len);
          mh[i].msg_hdr.msg_iov = &iov[i];
          mh[i].msg_hdr.msg_iovlen = 1;
          mh[i].msg_hdr.msg_control = ctl[i];
          mh[i].msg_hdr.msg_controllen = sizeof ctl[i];
          cmsghdr* c = CMSG_FIRSTHDR(&mh[i].msg_hdr);
          c->cmsg_level = IPPROTO_IP;
          c->cmsg_type = IP_PKTINFO;
          c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
          in_pktinfo pi;
          std::memset(&pi, 0, sizeof pi);
          sockaddr_in src;
          const net_addr from = addr(d.first);
          std::memcpy(&src, from.bytes, sizeof src);
          pi.ipi_spec_dst = src.sin_addr;
          std::memcpy(CMSG_DATA(c), &pi, sizeof pi);
        }
        ASSERT_EQ(sendmmsg(ports[port]->s, mh, unsigned(n), 0), int(n));
      }
    }
    delivered();
  }
};

// A small random number generator whose sequence the test fixes.
struct Rng {
  u32 x;
  u32 next() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  }
};

// Datagrams handed to the host's socket ahead of what the system holds
// (the socket layer's receive hook), so that a flood of any size from any
// source address and port waits for a host stepped however slowly, with no
// receive buffer to overflow; and what is sent anywhere but to this test's
// own sockets (the host, the hosting copy's client, the partner) counted
// and dropped unsent (the send hook), so that the host's answers to a flood
// cost the test no system calls. A datagram may say when it arrived (at:
// the host's receive tells it as having waited since; 0: it arrived as it
// is read).
struct Waiting {
  net_addr first;
  std::vector<u8> second;
  u32 at = 0;
};
struct Injected {
  int host_port = 0;
  std::deque<Waiting> waiting;
  std::vector<net_addr> real;  // where datagrams really go
  u64 dropped_out = 0, dropped_out_bytes = 0;
  // Admitting WELCOMEs among them (offers of a slot), but those to the
  // address with this key.
  u64 admitting_out = 0, not_counted_key = 0;
};
Injected* injected = nullptr;

int injected_recv(int s, sock_dgram* d, int count) {
  if (!injected || injected->waiting.empty() || sock_local_port(s) != injected->host_port) return 0;
  int n = 0;
  for (; n < count && !injected->waiting.empty(); ++n) {
    const auto& w = injected->waiting.front();
    const int len = int(w.second.size());
    std::memcpy(d[n].buf, w.second.data(), size_t(len < d[n].cap ? len : d[n].cap));
    d[n].len = len <= d[n].cap ? len : int(SOCK_OVERSIZE);
    d[n].from = w.first;
    if (w.at) d[n].waited_ms = g_now - w.at;
    injected->waiting.pop_front();
  }
  return n;
}

// Whether the address is 127.0.0.1 (where the hosting copy's client is;
// the forged addresses are others of the loopback network, whose ports it
// may have too).
bool at_127_0_0_1(const net_addr* a) {
  if (sock_family(a) != SOCK_IPV4) return false;
  sockaddr_in in;
  std::memcpy(&in, a->bytes, sizeof in);
  return in.sin_addr.s_addr == htonl(INADDR_LOOPBACK);
}

void injected_send(int s, const u8* data, int len, const net_addr* to) {
  // The hosting copy's client, also on a socket opened since (a rejoin).
  const bool own =
      nc.sock != SOCK_NONE && at_127_0_0_1(to) && sock_port(to) == sock_local_port(nc.sock) && sock_port(to) != 0;
  if (injected)
    for (const net_addr& a : injected->real)
      if (own || sock_same_addr(&a, to)) {
        (void)sendto(s, data, size_t(len), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(to->bytes),
                     socklen_t(to->len));
        return;
      }
  if (injected) {
    ++injected->dropped_out;
    injected->dropped_out_bytes += u64(len);
    if (len > NET_HDR && data[4] == NK_WELCOME && data[NET_HDR] != 255 &&
        sock_addr_key(to) != injected->not_counted_key)
      ++injected->admitting_out;
  }
}

// 127.1.0.0/16 address k of a forged flood: port 40000 + k % 16 at
// 127.1.0.1 + k / 16.
net_addr forged(int k) {
  net_addr a = loopback(40000 + k % 16);
  sockaddr_in in;
  std::memcpy(&in, a.bytes, sizeof in);
  in.sin_addr.s_addr = htonl(0x7F010001u + u32(k) / 16u);
  std::memcpy(a.bytes, &in, sizeof in);
  return a;
}

std::vector<u8> ping_payload(u32 tick) {
  std::vector<u8> p;
  put32(p, tick);
  p.resize(NET_PING_PAYLOAD, 0);
  return p;
}

// A partner that does what the client and the session layer do: a HELLO
// every 500 ms with one sequence number until a WELCOME answers it;
// admitted, a PING answer_after ms later (on its next poll) and a PING a
// second from then on; refused, a new HELLO 500 ms later; told it is no
// member (slot 255 in the lobby), a new HELLO on its next poll.
struct ClientLike {
  u32 answer_after;
  u32 next_hello;
  enum { CONNECTING, LOBBY } st = CONNECTING;
  u16 seq = 1;
  u32 next_ping = 0;
  // Its datagrams due by now, from the address.
  void due(const Peer& p, const net_addr& from, u32 now, std::vector<Waiting>& sent) {
    for (; st == CONNECTING && next_hello <= now; next_hello += 500)
      sent.push_back({from, p.build(NK_HELLO, hello("PARTNER", 32), seq), next_hello});
    for (; st == LOBBY && next_ping <= now; next_ping += 1000)
      sent.push_back({from, p.build(NK_PING, ping_payload(next_ping)), next_ping});
  }
  // Reads the host's WELCOMEs at now; true when one told it it is no
  // member (it joins again).
  bool hear(const std::vector<Dgram>& welcomes, u32 now) {
    bool dropped = false;
    for (const Dgram& d : welcomes) {
      if (st == CONNECTING && d.m.seq == seq && d.payload()[0] != 255) {
        st = LOBBY;
        next_ping = now + answer_after;
      } else if (st == CONNECTING && d.m.seq == seq) {
        ++seq;  // refused: the session layer asks again
        next_hello = now + 500;
      } else if (st == LOBBY && d.payload()[0] == 255) {
        st = CONNECTING;
        ++seq;
        next_hello = now + 16;
        dropped = true;
      }
    }
    return dropped;
  }
};

class Flood : public ::testing::Test {
 protected:
  net_game_info game = test_game();
  int port = 0;
  net_addr host{};

  void start(u8 slots) {
    sock_set_recv_hook(nullptr);
    sock_set_send_hook(nullptr);
    injected = nullptr;
    game = test_game(32, slots);
    unset_switches();
    eng_nethost_stop();
    eng_net_reset();
    use_fake_clock(50000);
    calls = Calls();
    port = free_port();
    *eng_net_settings() = net_settings{port, "127.0.0.1", {"", "", "", ""}, 0};
    eng_net_init(&game);
    eng_net_set_name("HOSTER");
    ASSERT_TRUE(eng_net_host_start());
    host = loopback(port);
    // The hosting client's HELLO, read by its host in this poll.
    delivered();
    eng_net_poll();
    delivered();
    ASSERT_TRUE(eng_net_connected());
  }
  void TearDown() override {
    sock_set_recv_hook(nullptr);
    sock_set_send_hook(nullptr);
    injected = nullptr;
    eng_net_host_stop();
    eng_net_reset();
    net_set_clock(nullptr);
  }
  // Datagrams from now on may be handed to the host ahead of the network;
  // only the host, the hosting copy's client and the given addresses are
  // really sent to.
  Injected inj;
  void inject(const std::vector<net_addr>& also_real) {
    inj = Injected();
    inj.host_port = port;
    inj.real = also_real;
    inj.real.push_back(host);
    const int own_port = sock_local_port(nc.sock);
    inj.real.push_back(loopback(own_port));
    injected = &inj;
    sock_set_recv_hook(injected_recv);
    sock_set_send_hook(injected_send);
  }
  // Whether the room holds the hosting copy's client and the partner, in
  // slot 1, and no one else.
  static bool partner_in() {
    char name[32] = "";
    return eng_net_roster_count() == 2 && eng_net_roster(1, name, sizeof name, nullptr, nullptr) &&
           std::string(name) == "PARTNER";
  }
  // Hosts with `slots` slots (start) and lets datagrams be injected, the
  // partner's really sent (inject): the partner's address.
  net_addr start_with_partner(u8 slots, const Peer& partner) {
    start(slots);
    const net_addr partner_addr = partner.addr();
    inject({partner_addr});
    return partner_addr;
  }
  // A step of the hosting copy at now (its host, then its client) that
  // reads what was sent since the last, each at its time, in the order it
  // arrived; the hosting client stays in the room.
  void step_with(u32 now, std::vector<Waiting>& sent, u32 t0) {
    std::stable_sort(sent.begin(), sent.end(), [](const Waiting& a, const Waiting& b) { return s32(a.at - b.at) < 0; });
    for (Waiting& w : sent) inj.waiting.push_back(std::move(w));
    g_now = now;
    delivered();
    eng_net_poll();
    ASSERT_TRUE(inj.waiting.empty());
    ASSERT_TRUE(eng_net_connected()) << g_now - t0;
  }
  // One frame of the hosting copy: 16 ms on, a poll that sends its frame.
  static void frame_step() {
    g_now += 16;
    delivered();
    eng_net_poll();
  }
  // A hand-driven member joins; returns its slot.
  int join(Peer& p, const std::string& name) {
    sock_set_recv_buffer(p.s, 4 << 20);
    p.send(host, NK_HELLO, hello(name, 32), 1);
    eng_net_poll_paused();
    std::vector<Dgram> w = p.take_kind(NK_WELCOME);
    EXPECT_EQ(w.size(), 1u) << name;
    // As a client does on its first poll in the lobby: a (padded) PING.
    p.send(host, NK_PING, ping_payload(g_now));
    return w.empty() ? -1 : w[0].payload()[0];
  }
  // The hosting client and the given members ready; the session starts and
  // each member acknowledges its GO. A member sends a padded PING each
  // second as a client does: until it acknowledged a GO, what the host may
  // send it is paid by what it sent. Returns the session id.
  u32 start_session(std::vector<Peer*> members) {
    for (Peer* p : members) p->send(host, NK_READY, {1}, 2);
    eng_net_set_ready(1);
    for (int i = 0; i < 3; ++i) frame_step();
    EXPECT_TRUE(eng_net_all_ready());
    eng_net_request_start();
    u32 sid = 0;
    std::vector<bool> acked(members.size(), false);
    for (int f = 0; f < 240; ++f) {
      frame_step();
      bool all = true;
      for (size_t k = 0; k < members.size(); ++k) {
        Peer* p = members[k];
        if (f % 60 == 59) p->send(host, NK_PING, ping_payload(g_now));
        std::vector<Dgram> go = p->take_kind(NK_GO);
        if (!acked[k] && !go.empty()) {
          sid = le32_load(go[0].payload().data());
          std::vector<u8> ack;
          put16(ack, go[0].m.seq);
          p->send(host, NK_GO_ACK, ack);
          acked[k] = true;
        }
        all = all && acked[k];
      }
      if (all) break;
    }
    frame_step();
    for (size_t k = 0; k < members.size(); ++k) EXPECT_TRUE(acked[k]) << k;
    EXPECT_TRUE(eng_net_session_active());
    return sid;
  }
};

std::string status_text() {
  char b[256];
  eng_net_status(b, sizeof b);
  return b;
}

// Valid datagrams of a joined member, n of them, of every kind it may send.
void member_flood(Peer& p, const net_addr& host, int n, u32 sid, int slot) {
  for (int i = 0; i < n; ++i) {
    switch (i % 5) {
      case 0:
        p.send(host, NK_READY, {u8(i & 1)}, u16(i));
        break;
      case 1:
        p.send(host, NK_PING, ping_payload(u32(i)));
        break;
      case 2:
        p.send(host, NK_RENAME, {1, u8('a' + i % 26)});
        break;
      case 3:
        p.send(host, NK_CHAT, text("spam"));
        break;
      default:
        p.send(host, NK_FRAME, frame(sid, u32(i), slot, 32));
        break;
    }
  }
}

TEST_F(Flood, AJoinedStrangerFloodingAt20kASecondLeavesTheHostingClientAlone) {
  start(2);
  Peer stranger;
  ASSERT_EQ(join(stranger, "STRANGER"), 1);
  const u32 t0 = g_now;
  testing::internal::CaptureStderr();
  // 20,000 datagrams a second: 320 a frame, for five seconds.
  for (int f = 0; f < 5000 / 16; ++f) {
    member_flood(stranger, host, 320, 0, 1);
    frame_step();
    stranger.take();
    // The hosting client hears its host every second all the while.
    ASSERT_TRUE(eng_net_connected()) << f;
    ASSERT_LE(g_now - nc.last_rx, 1100u) << f;
  }
  const std::string log = testing::internal::GetCapturedStderr();
  // Dropped after three seconds beyond its share, with a line that says so.
  const net_addr stranger_addr = stranger.addr();
  char addr_text[80];
  sock_addr_text(&stranger_addr, addr_text, sizeof addr_text);
  const size_t at = log.find("[NETD] datagrams from " + std::string(addr_text) +
                             " went beyond the share of one address in 3 seconds in a row (");
  ASSERT_NE(at, std::string::npos) << log;
  // (by then named by its own RENAMEs)
  EXPECT_NE(log.find("): slot 1 '", at), std::string::npos) << log;
  EXPECT_NE(log.find("' at that address dropped; the address is kept out for 60 s\n", at), std::string::npos) << log;
  EXPECT_GE(eng_net_ping_ms(), 0);
  EXPECT_EQ(eng_net_roster_count(), 1);
  EXPECT_LT(g_now - t0, 10000u);  // long before the client would call the connection lost
  // The real partner joins the room the stranger left.
  Peer partner;
  EXPECT_EQ(join(partner, "PARTNER"), 1);
}

TEST_F(Flood, AJoinedStrangerFloodingAt20kASecondCostsTheLinkedPairNoFrame) {
  start(3);
  Peer partner, stranger;
  const int ps = join(partner, "PARTNER");
  ASSERT_EQ(ps, 1);
  ASSERT_EQ(join(stranger, "STRANGER"), 2);
  const u32 sid = start_session({&partner, &stranger});
  partner.take();
  calls.frames_in.clear();
  const u32 own_before = calls.out_count;
  u32 partner_frames_in = 0;
  // Three seconds: the partner sends a frame and a PING a second as the
  // client does; the stranger 320 valid datagrams a frame.
  const int frames = 3000 / 16;
  for (int f = 0; f < frames; ++f) {
    partner.send(host, NK_FRAME, frame(sid, u32(f), ps, 32, 0x11));
    if (f % 60 == 0) partner.send(host, NK_PING, ping_payload(g_now));
    member_flood(stranger, host, 320, sid, 2);
    frame_step();
    for (const Dgram& d : partner.take_kind(NK_FRAME))
      if (d.payload()[8] == 0) ++partner_frames_in;
    stranger.take();
  }
  frame_step();
  for (const Dgram& d : partner.take_kind(NK_FRAME))
    if (d.payload()[8] == 0) ++partner_frames_in;
  // Every frame of the partner reached the hosting client, in order, and
  // every frame of the hosting client reached the partner.
  std::vector<u32> from_partner;
  for (const auto& f : calls.frames_in)
    if (f.first == ps) from_partner.push_back(f.second);
  ASSERT_EQ(from_partner.size(), size_t(frames));
  for (int f = 0; f < frames; ++f) EXPECT_EQ(from_partner[size_t(f)], u32(f));
  EXPECT_EQ(partner_frames_in, calls.out_count - own_before);
}

TEST_F(Flood, ForgedFramesFarAheadOrBehindNeverFreezeThePair) {
  start(2);
  Peer partner;
  const int ps = join(partner, "PARTNER");
  ASSERT_EQ(ps, 1);
  const u32 sid = start_session({&partner});
  calls.frames_in.clear();
  // The partner plays along; between its frames 100 and 101 come eight
  // frames with its slot and the session id, far behind, and at 200 eight
  // far ahead. The hosting client's gate (lead limit 4, as tight as it
  // gets) lets every frame run, and no real frame is lost.
  int refused = 0;
  for (u32 f = 0; f < 300; ++f) {
    partner.send(host, NK_FRAME, frame(sid, f, ps, 32, 0x22));
    if (f == 100)
      for (u32 k = 0; k < 8; ++k) partner.send(host, NK_FRAME, frame(sid, 5 + k, ps, 32, 0x66));
    if (f == 200)
      for (u32 k = 0; k < 8; ++k) partner.send(host, NK_FRAME, frame(sid, 100000 + k, ps, 32, 0x66));
    if (f % 60 == 0) partner.send(host, NK_PING, ping_payload(g_now));
    g_now += 16;
    eng_net_poll_paused();  // the partner's frame arrives before this copy decides
    if (!eng_net_may_advance(4, 1000)) ++refused;
    eng_net_poll();
    partner.take();
  }
  EXPECT_EQ(refused, 0);
  std::vector<u32> numbers;
  for (const auto& f : calls.frames_in) numbers.push_back(f.second);
  ASSERT_EQ(numbers.size(), 300u);
  for (u32 f = 0; f < 300; ++f) EXPECT_EQ(numbers[f], f);
}

TEST_F(Flood, AHelloFloodDoesNotKeepTheRealPartnerOut) {
  start(2);
  Peer flood, partner;
  // 50,000 HELLOs a second from one address: 800 a frame.
  for (int f = 0; f < 60; ++f) {
    for (int i = 0; i < 800; ++i) flood.send(host, NK_HELLO, hello("X", 32), u16(i));
    if (f == 30) partner.send(host, NK_HELLO, hello("PARTNER", 32), 1);
    frame_step();
    flood.take();
  }
  std::vector<Dgram> w = partner.take_kind(NK_WELCOME);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].payload()[0], 1);  // admitted, in slot 1
  ASSERT_EQ(eng_net_roster_count(), 2);
  char name[32];
  ASSERT_TRUE(eng_net_roster(1, name, sizeof name, nullptr, nullptr));
  EXPECT_STREQ(name, "PARTNER");
  EXPECT_TRUE(eng_net_connected());
}

// A real partner joins within 2 s (125 frames) of its first HELLO while
// valid HELLOs flood the host at 50,000 a second (800 a frame) from 1, 16,
// 256 or 65,536 source addresses, each HELLO from one of them at random;
// the flood starts 15 frames before the partner and goes on for a second
// after it joined. The partner does what the client does: a HELLO every 500
// ms (31 frames) with one sequence number until a WELCOME admits it, a PING
// in the poll that takes the WELCOME, a PING a second from then on; it is
// never refused. The hosting client hears its host all the while, and no
// address is named in more than one abuse line.
TEST_F(Flood, AHelloFloodFromAnyNumberOfAddressesDoesNotKeepTheRealPartnerOut) {
  for (const int addresses : {1, 16, 256, 65536}) {
    SCOPED_TRACE(addresses);
    start(2);
    Forger flood(addresses);
    Peer partner;
    sock_set_recv_buffer(partner.s, 1 << 20);
    Rng rng{u32(addresses) * 2654435761u + 1};
    const net_addr partner_addr = partner.addr();
    testing::internal::CaptureStderr();
    int joined_at = -1, welcomed_at = -1, refusals = 0;
    const int first_hello = 15, deadline = first_hello + 125;
    for (int f = 0; f < deadline + 62; ++f) {
      if (joined_at >= 0 && f > joined_at + 62) break;
      std::vector<std::pair<int, std::vector<u8>>> dgrams;
      for (int i = 0; i < 800; ++i) {
        const int k = int(rng.next() % u32(addresses));
        dgrams.push_back({k, partner.build(NK_HELLO, hello("X" + std::to_string(k % 10), 32), u16(rng.next()))});
      }
      // In four parts, with a paused poll after each of the first three (as
      // the frame gate polls), so that no part overfills a receive buffer of
      // the size a system grants by default (a few hundred KB); the
      // partner's datagram goes in at a random place.
      const int mid = int(rng.next() % 800);
      for (int part = 0; part < 4; ++part) {
        const int from = part * 200, to = from + 200;
        if (mid < from || mid >= to) {
          flood.send(host, std::vector<std::pair<int, std::vector<u8>>>(dgrams.begin() + from, dgrams.begin() + to));
        } else {
          flood.send(host, std::vector<std::pair<int, std::vector<u8>>>(dgrams.begin() + from, dgrams.begin() + mid));
          if (welcomed_at < 0 && f >= first_hello && (f - first_hello) % 31 == 0)
            partner.send(host, NK_HELLO, hello("PARTNER", 32), 1);
          if (welcomed_at >= 0 && (f - welcomed_at) % 62 == 0) partner.send(host, NK_PING, ping_payload(g_now));
          flood.send(host, std::vector<std::pair<int, std::vector<u8>>>(dgrams.begin() + mid, dgrams.begin() + to));
        }
        if (part < 3) eng_net_poll_paused();
      }
      frame_step();
      ASSERT_TRUE(eng_net_connected()) << f;
      ASSERT_LE(g_now - nc.last_rx, 1100u) << f;
      for (const Dgram& d : partner.take_kind(NK_WELCOME)) {
        if (d.payload()[0] == 255) {
          ++refusals;
        } else if (welcomed_at < 0 && d.m.seq == 1) {
          welcomed_at = f;
          partner.send(host, NK_PING, ping_payload(g_now));  // as the client does on the poll it joins
        }
      }
      const bool in = partner_in();
      if (joined_at < 0 && in) joined_at = f;
      if (joined_at >= 0) {
        ASSERT_TRUE(in) << f;  // and it keeps its slot
      }
    }
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_GE(joined_at, 0) << log.substr(0, 2000);
    EXPECT_LE(joined_at - first_hello, 125);
    EXPECT_EQ(refusals, 0);
    // Each address that went beyond its share is named once.
    std::map<std::string, int> named;
    for (size_t at = log.find("[NETD] datagrams from "); at != std::string::npos;
         at = log.find("[NETD] datagrams from ", at + 1)) {
      const size_t from = at + 22;
      ++named[log.substr(from, log.find(' ', from) - from)];
    }
    char partner_text[80];
    sock_addr_text(&partner_addr, partner_text, sizeof partner_text);
    EXPECT_EQ(named.count(partner_text), 0u);
    for (const auto& [addr, n] : named) EXPECT_EQ(n, 1) << addr;
    EXPECT_LE(named.size(), size_t(addresses));
    eng_net_host_stop();
  }
}

// A real partner joins within 2 s of its first HELLO while valid HELLOs
// flood the host at 50,000 a second, whatever the rate at which the host
// is stepped (3, 10, 25 or 60 steps a second: the frame rates of a starved
// copy and of a calm one), from 1, 16, 256, 4,096 or 65,536 forged source
// addresses or from 127.0.0.1 with a random port per datagram (any port but
// those of this test's sockets); each step takes the flood of the time
// since the last (all of it, however slow the step), with the partner's
// datagrams at random places in it. The flood starts 250 ms before the
// partner and goes on for a second after it joined. The partner does what
// the client does: a HELLO every 500 ms with one sequence number until a
// WELCOME admits it, a PING on its next poll, a PING a second from then
// on; it is never refused. Its next poll comes 16 ms after the WELCOME, or
// 700 ms after it (a partner copy stepped 3 times a second, whose answer
// waits for the host's next step): the offer is still on, whatever the
// flood did to the strangers' table meanwhile. The hosting client hears its
// host all the while, and what the host sends toward the flood's addresses
// is no more than the flood sent it.
TEST_F(Flood, AHelloFloodKeepsNoPartnerOutWhateverTheHostsStepRate) {
  struct Source {
    int addresses;  // 0: 127.0.0.1, a random port per datagram
  } sources[] = {{1}, {16}, {256}, {4096}, {65536}, {0}};
  for (const int steps_per_s : {3, 10, 25, 60})
    for (const u32 answer_after : {16u, 700u}) {
      for (const Source& src : sources) {
        SCOPED_TRACE("steps a second " + std::to_string(steps_per_s) + ", answer after " +
                     std::to_string(answer_after) + " ms, addresses " +
                     (src.addresses ? std::to_string(src.addresses) : std::string("127.0.0.1, random ports")));
        Peer partner;
        const net_addr partner_addr = start_with_partner(2, partner);
        const int own_port = sock_local_port(nc.sock), partner_port = partner.port();
        Rng rng{u32(steps_per_s * 100003 + src.addresses + answer_after) * 2654435761u + 1};
        const u32 t0 = g_now, first_hello = t0 + 250;
        u32 next_hello = first_hello, next_ping = 0, welcomed_at = 0, joined_at = 0;
        bool welcomed = false, joined = false;
        int refusals = 0;
        u64 flood_bytes = 0;
        for (int k = 1; !joined || g_now < joined_at + 1000; ++k) {
          const u32 prev = g_now, now = t0 + u32(u64(k) * 1000 / u32(steps_per_s));
          // The join is seen at a step: up to one step after its time.
          const u32 step_ms = 1000 / u32(steps_per_s);
          if (!joined) {
            ASSERT_LE(now, first_hello + 2000 + step_ms)
                << "no join within 2 s of the first HELLO"
                << " welcomed " << welcomed << " at " << welcomed_at - first_hello << " refusals " << refusals
                << " offer " << (nethost_offer_find(sock_addr_key(&partner_addr), prev) != nullptr);
          }
          // 50 HELLOs a millisecond.
          const int count = int(now - prev) * 50;
          std::vector<std::pair<net_addr, std::vector<u8>>> step_dgrams;
          for (int i = 0; i < count; ++i) {
            net_addr from;
            if (src.addresses) {
              from = forged(int(rng.next() % u32(src.addresses)));
            } else {
              int p;
              do p = int(1 + rng.next() % 65535u);
              while (p == port || p == own_port || p == partner_port);
              from = loopback(p);
            }
            std::vector<u8> d = partner.build(NK_HELLO, hello("X" + std::to_string(i % 10), 32), u16(rng.next()));
            flood_bytes += d.size();
            step_dgrams.push_back({from, std::move(d)});
          }
          // The partner's datagrams of the time since the last step.
          auto place = [&](std::vector<u8> d) {
            const size_t at = rng.next() % (step_dgrams.size() + 1);
            step_dgrams.insert(step_dgrams.begin() + long(at), {partner_addr, std::move(d)});
          };
          if (!welcomed && next_hello <= now) {
            place(partner.build(NK_HELLO, hello("PARTNER", 32), 1));
            next_hello += 500;
          }
          if (welcomed && next_ping <= now) {
            place(partner.build(NK_PING, ping_payload(next_ping)));
            next_ping += 1000;
          }
          for (auto& d : step_dgrams) inj.waiting.push_back({d.first, std::move(d.second)});
          g_now = now;
          eng_net_poll();  // the hosting copy's step: its host, then its client
          ASSERT_TRUE(inj.waiting.empty());
          ASSERT_TRUE(eng_net_connected()) << g_now - t0;
          ASSERT_LE(g_now - nc.last_rx, 1100u) << g_now - t0;
          // The host's WELCOMEs of the step (take: reached the partner's
          // socket).
          std::vector<Dgram> welcomes = partner.take_kind(NK_WELCOME);
          for (const Dgram& d : welcomes) {
            if (d.payload()[0] == 255) {
              ++refusals;
            } else if (!welcomed && d.m.seq == 1) {
              welcomed = true;
              welcomed_at = g_now;
              next_ping = g_now + answer_after;
            }
          }
          const bool in = partner_in();
          if (!joined && in) {
            joined = true;
            joined_at = g_now;
          }
          if (joined) {
            ASSERT_TRUE(in) << g_now - t0;  // and it keeps its slot
          }
        }
        EXPECT_LE(joined_at - first_hello, 2000u + 1000u / u32(steps_per_s));
        EXPECT_GE(welcomed_at, first_hello);
        EXPECT_EQ(refusals, 0);
        EXPECT_LE(inj.dropped_out_bytes, flood_bytes);
        eng_net_host_stop();
      }
    }
}

// A flood from 127.0.0.1 names no slot for the partner, also when it comes
// from the partner's own address and port: 20 runs, each with its own
// random sequence, of valid HELLOs at 50,000 a second from random ports of
// 127.0.0.1 (any port but the host's and the hosting client's, the
// partner's included), each in a random name, and one more a second from
// the partner's own address and port, at a random moment; the host steps
// 60 times a second. The flood starts 250 ms before the partner and goes
// on for a second after it is in. The partner does what the client does: a
// HELLO every 500 ms with one sequence number until a WELCOME admits it, a
// PING on its next poll (16 ms after the WELCOME, or 700 ms after it in
// every other run: a partner copy stepped 3 times a second) and then each
// second; refused, a new HELLO 500 ms later; told it is no member, a new
// HELLO on its next poll, from a new socket. Each run has the partner in
// within 10 s, listed by the hosting client under its own name for as long
// as it is a member (its PINGs answered); a member never listed so, or
// listed in another name later, was renamed.
TEST_F(Flood, AFloodFromThePartnersOwnAddressNamesNoSlotForIt) {
  int renamed_runs = 0;
  u64 from_partners_address = 0;
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    auto partner = std::make_unique<Peer>();
    net_addr partner_addr = start_with_partner(2, *partner);
    const int own_port = sock_local_port(nc.sock);
    Rng rng{u32(run + 1) * 2654435761u};
    const u32 t0 = g_now, first_hello = t0 + 250;
    ClientLike client{run % 2 ? 700u : 16u, first_hello};
    bool in = false, renamed = false;
    u32 in_at = 0, last_pong = 0;
    for (int k = 1; (!in || g_now < in_at + 1000) && !renamed && g_now < first_hello + 10000; ++k) {
      const u32 prev = g_now, now = t0 + u32(k) * 16;
      std::vector<Waiting> sent;
      // 50 HELLOs a millisecond, and one a second from the partner's address.
      const int count = int(now - prev) * 50;
      for (int i = 0; i < count; ++i) {
        int port_k;
        do port_k = int(1 + rng.next() % 65535u);
        while (port_k == port || port_k == own_port);
        const net_addr from = port_k == partner->port() ? partner_addr : loopback(port_k);
        from_partners_address += port_k == partner->port();
        char name[8];
        std::snprintf(name, sizeof name, "R%04X", unsigned(rng.next() & 0xFFFF));
        sent.push_back({from, partner->build(NK_HELLO, hello(name, 32), u16(rng.next())), prev + u32(i) / 50});
      }
      if (rng.next() % 1000u < 16u) {
        sent.push_back(
            {partner_addr, partner->build(NK_HELLO, hello("R0452B", 32), u16(rng.next())), prev + rng.next() % 16u});
        ++from_partners_address;
      }
      client.due(*partner, partner_addr, now, sent);
      step_with(now, sent, t0);
      const std::vector<Dgram> heard = partner->take();
      std::vector<Dgram> welcomes;
      int pongs = 0;
      for (const Dgram& d : heard) {
        if (d.kind() == NK_WELCOME) welcomes.push_back(d);
        pongs += d.kind() == NK_PONG;
      }
      if (client.hear(welcomes, now)) {
        // Joins again from a new socket, as the client does.
        partner = std::make_unique<Peer>();
        partner_addr = partner->addr();
        inj.real.push_back(partner_addr);
      }
      if (pongs > 0 && client.st == ClientLike::LOBBY) {
        last_pong = now;
        // A member listed in its own name stays so.
        if (in && !partner_in()) renamed = true;
      }
      if (!in && partner_in() && client.st == ClientLike::LOBBY) {
        in = true;
        in_at = now;
      }
    }
    // A member (its PINGs answered) never listed in its own name.
    if (!in && last_pong && g_now - last_pong <= 1100) renamed = true;
    renamed_runs += renamed;
    EXPECT_FALSE(renamed);
    EXPECT_TRUE(in || renamed) << "not in within 10 s";
    std::printf("[flood] run %d: %s at %u ms\n", run, renamed ? "renamed" : in ? "in" : "out", in_at - first_hello);
    eng_net_host_stop();
  }
  EXPECT_EQ(renamed_runs, 0);
  // The flood came from the partner's own address in every run.
  EXPECT_GE(from_partners_address, 20u);
  std::printf("[flood] 20 runs: %d renamed; %llu HELLOs in another name from the partner's own address\n", renamed_runs,
              static_cast<unsigned long long>(from_partners_address));
}

// Where a flood beside a partner in the room comes from: the partner's own
// socket (its very address, as a forger gives it), other ports of the
// partner's host, or other addresses (127.1.0.0/16).
enum FloodFrom { FROM_PARTNERS_SOCKET, FROM_PARTNERS_HOST, FROM_OTHER_ADDRESSES };

// The names the room lists are the hosting copy's and the partner's only.
bool roster_names_are_ours() {
  for (int i = 0; i < eng_net_roster_count(); ++i) {
    char name[32] = "";
    if (!eng_net_roster(i, name, sizeof name, nullptr, nullptr)) return false;
    if (std::string(name) != "HOSTER" && std::string(name) != "PARTNER") return false;
  }
  return true;
}

// A partner in the room (it answered, and PINGs each second as the client
// does; told it is no member, it joins again at once from a new socket)
// while a flood of HELLOs in other names (random names and sequence
// numbers), or of PINGs, comes for eight seconds at 50 to 5,000 a second
// from its own socket, from other ports of its host or from 256 other
// addresses; then three seconds without it. The room never lists another
// name for the partner. A flood of HELLOs costs the partner nothing: it is
// never out of the room, and no address is told as beyond its share. A
// flood of PINGs from its very address, at 470 or 5,000 a second, is
// beyond any use of the protocol: the partner is dropped with it, and back
// in the room within two seconds of the drop, long before the flood ends;
// so it is when the host starts again at the drop, as the session does
// when its partner is gone, while HELLOs in other names go on coming from
// the partner's old address among the PINGs (kind 0).
TEST_F(Flood, NoFloodFromAnyAddressRenamesThePartnerOrKeepsItOutPastTheFlood) {
  struct Case {
    FloodFrom from;
    int per_s;
    int kind;
    bool drops;
    bool restart = false;
  } cases[] = {
      {FROM_PARTNERS_SOCKET, 50, NK_HELLO, false},   {FROM_PARTNERS_SOCKET, 470, NK_HELLO, false},
      {FROM_PARTNERS_SOCKET, 5000, NK_HELLO, false}, {FROM_PARTNERS_HOST, 50, NK_HELLO, false},
      {FROM_PARTNERS_HOST, 470, NK_HELLO, false},    {FROM_PARTNERS_HOST, 5000, NK_HELLO, false},
      {FROM_OTHER_ADDRESSES, 50, NK_HELLO, false},   {FROM_OTHER_ADDRESSES, 470, NK_HELLO, false},
      {FROM_OTHER_ADDRESSES, 5000, NK_HELLO, false}, {FROM_PARTNERS_SOCKET, 470, NK_PING, true},
      {FROM_PARTNERS_SOCKET, 5000, NK_PING, true},   {FROM_PARTNERS_SOCKET, 5000, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " at " + std::to_string(c.per_s) + "/s, kind " + std::to_string(c.kind));
    start(2);
    auto partner = std::make_unique<Peer>();
    ASSERT_EQ(join(*partner, "PARTNER"), 1);
    ASSERT_TRUE(partner_in());
    // The partner's first socket: the flood's source when it comes from
    // the partner's address, kept when the partner joins again elsewhere.
    std::unique_ptr<Peer> first_socket;
    std::vector<std::unique_ptr<Peer>> other_ports;
    for (int i = 0; i < 4; ++i) other_ports.push_back(std::make_unique<Peer>());
    Forger others(256);
    Rng rng{u32(c.per_s) * 2654435761u + u32(c.from) + u32(c.kind)};
    testing::internal::CaptureStderr();
    const u32 t0 = g_now, flood_end = t0 + 8000, run_end = flood_end + 3000;
    u32 next_ping = g_now + 1000, out_since = 0, longest_out = 0, dropped_at = 0;
    u16 seq = 1;
    bool lobby = true, renamed = false, restarted = false;
    int sent = 0, rejoins = 0;
    while (g_now < run_end) {
      // The flood's datagrams due by now.
      const int due = g_now < flood_end ? int(u64(g_now - t0) * u64(c.per_s) / 1000u) : sent;
      std::vector<std::pair<int, std::vector<u8>>> forged_dgrams;
      for (; sent < due; ++sent) {
        char name[8];
        std::snprintf(name, sizeof name, "X%04X", unsigned(rng.next() & 0xFFFF));
        const bool a_hello = c.kind == NK_HELLO || (c.kind == 0 && sent % 2 == 0);
        const std::vector<u8> d = a_hello ? partner->build(NK_HELLO, hello(name, 32), u16(rng.next()))
                                          : partner->build(NK_PING, ping_payload(rng.next()));
        if (c.from == FROM_PARTNERS_SOCKET)
          (first_socket ? *first_socket : *partner).send_raw(host, d);
        else if (c.from == FROM_PARTNERS_HOST)
          other_ports[size_t(sent) % other_ports.size()]->send_raw(host, d);
        else
          forged_dgrams.push_back({int(rng.next() % 256u), d});
      }
      if (!forged_dgrams.empty()) others.send(host, forged_dgrams);
      if (lobby && g_now >= next_ping) {
        partner->send(host, NK_PING, ping_payload(g_now));
        next_ping = g_now + 1000;
      }
      frame_step();
      for (const Dgram& d : partner->take_kind(NK_WELCOME)) {
        if (lobby && d.payload()[0] == 255) {
          // Told it is no member: a new socket and a new HELLO, as the
          // client does.
          lobby = false;
          ++rejoins;
          if (!first_socket) first_socket = std::move(partner);
          partner = std::make_unique<Peer>();
          sock_set_recv_buffer(partner->s, 4 << 20);
          partner->send(host, NK_HELLO, hello("PARTNER", 32), ++seq);
          break;
        }
        if (!lobby && d.m.seq == seq && d.payload()[0] != 255) {
          lobby = true;
          partner->send(host, NK_PING, ping_payload(g_now));
          next_ping = g_now + 1000;
        }
      }
      if (first_socket) first_socket->take();
      for (auto& p : other_ports) p->take();
      for (Peer* p : others.ports) p->take();
      if (!roster_names_are_ours()) renamed = true;
      if (!partner_in()) {
        if (!out_since) out_since = g_now;
        if (!dropped_at) dropped_at = g_now;
        if (c.restart && !restarted) {
          restarted = true;
          eng_net_host_stop();
          ASSERT_TRUE(eng_net_host_start());
          delivered();
          eng_net_poll();
          delivered();
          ASSERT_TRUE(eng_net_connected());
        }
      } else if (out_since) {
        longest_out = std::max(longest_out, g_now - out_since);
        out_since = 0;
      }
    }
    const std::string log = testing::internal::GetCapturedStderr();
    const bool told_beyond = log.find("went beyond the share of one address") != std::string::npos;
    EXPECT_FALSE(renamed);
    EXPECT_EQ(restarted, c.restart);
    EXPECT_TRUE(partner_in()) << log;
    EXPECT_TRUE(eng_net_connected());
    if (!c.drops) {
      EXPECT_EQ(dropped_at, 0u) << "out at " << dropped_at - t0 << " ms";
      EXPECT_EQ(rejoins, 0);
      EXPECT_FALSE(told_beyond) << log;
    } else {
      // Dropped with the flood, and back within two seconds.
      EXPECT_TRUE(told_beyond) << log;
      ASSERT_NE(dropped_at, 0u);
      EXPECT_EQ(rejoins, 1);
      EXPECT_EQ(out_since, 0u);
      EXPECT_LE(longest_out, 2000u);
      EXPECT_LT(dropped_at + longest_out, flood_end);
    }
    std::printf("[flood beside a member] from %d at %d/s, kind %d: %d sent, out %u ms%s\n", int(c.from), c.per_s,
                c.kind, sent, unsigned(longest_out), renamed ? ", RENAMED" : "");
    eng_net_host_stop();
  }
}

// A partner that joins (a HELLO each 500 ms with one sequence number, drawn
// as the client draws its first, until a WELCOME admits it, then a PING at
// once and each second, as the client does) while HELLOs in other names
// come from its own socket at 50 to 5,000 a second for four seconds, from
// 250 ms before its first HELLO: random names, numbered half at random and
// half 1 to 16 (what a client's first HELLOs would carry if it counted from
// 1); its address is contested while they come.
// It is in the room in its own name within 2.5 s of the flood's end (an
// offer's time-out and a HELLO more) and stays so; while it takes itself
// for a member (its PINGs answered), the room never lists another name.
TEST_F(Flood, AJoinContestedByAFloodFromItsOwnSocketIsInSoonAfterTheFlood) {
  const u16 kSeq = 0xB7E1;
  for (const int per_s : {50, 470, 5000}) {
    SCOPED_TRACE(std::to_string(per_s) + " a second");
    start(2);
    Peer partner;
    sock_set_recv_buffer(partner.s, 4 << 20);
    Rng rng{u32(per_s) * 2654435761u};
    const u32 t0 = g_now, first_hello = t0 + 250, flood_end = t0 + 4000, run_end = flood_end + 4000;
    u32 next_hello = first_hello, next_ping = 0, in_at = 0;
    bool lobby = false, renamed = false;
    int sent = 0;
    while (g_now < run_end) {
      const int due = g_now < flood_end ? int(u64(g_now - t0) * u64(per_s) / 1000u) : sent;
      for (; sent < due; ++sent) {
        char name[8];
        std::snprintf(name, sizeof name, "X%04X", unsigned(rng.next() & 0xFFFF));
        u16 seq = u16(1 + rng.next() % 16);
        if (sent % 2) do
            seq = u16(rng.next());
          while (seq == kSeq);
        partner.send_raw(host, partner.build(NK_HELLO, hello(name, 32), seq));
      }
      if (!lobby && g_now >= next_hello) {
        partner.send(host, NK_HELLO, hello("PARTNER", 32), kSeq);
        next_hello = g_now + 500;
      }
      if (lobby && g_now >= next_ping) {
        partner.send(host, NK_PING, ping_payload(g_now));
        next_ping = g_now + 1000;
      }
      frame_step();
      int pongs = 0;
      for (const Dgram& d : partner.take()) {
        pongs += d.kind() == NK_PONG;
        if (!lobby && d.kind() == NK_WELCOME && d.m.seq == kSeq && d.payload()[0] != 255) {
          lobby = true;
          partner.send(host, NK_PING, ping_payload(g_now));
          next_ping = g_now + 1000;
        }
      }
      if (lobby && pongs > 0 && !partner_in()) renamed = true;
      if (lobby && partner_in() && !in_at) in_at = g_now;
      if (in_at && !partner_in()) renamed = true;
    }
    EXPECT_FALSE(renamed);
    ASSERT_NE(in_at, 0u) << "never in";
    EXPECT_LE(s32(in_at - flood_end), 2500);
    EXPECT_TRUE(partner_in());
    std::printf("[contested join] %d a second: in %d ms after the flood's end\n", per_s, int(s32(in_at - flood_end)));
    eng_net_host_stop();
  }
}

// An offer made is kept until it is answered or its time-out ends,
// whatever the strangers' table does meanwhile: slot 1 is held by an
// address that sent only a HELLO; the partner's HELLO is offered it; 300 ms
// later eight new addresses whose entries fall in the partner's set of the
// table send HELLOs (the partner's entry, unheard for 200 ms, gives way, and
// the set is full of entries too new to give way), and the partner's PING,
// 700 ms after the offer, still takes the slot; 2,000 ms after the offer it
// still does, 2,001 ms after it no more.
TEST_F(Flood, AnOfferOutlivesTheStrangersEntryOfItsAddress) {
  struct Case {
    u32 answer_after;
    bool taken;
  } cases[] = {{700, true}, {2000, true}, {2001, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer_after);
    Peer partner;
    const net_addr partner_addr = start_with_partner(2, partner);
    const int set = nethost_stranger_set(sock_addr_key(&partner_addr));
    std::vector<net_addr> same_set;
    for (int k = 1; same_set.size() < NETHOST_STRANGER_WAYS; ++k) {
      const net_addr a = forged(k);
      if (nethost_stranger_set(sock_addr_key(&a)) == set) same_set.push_back(a);
    }
    inj.waiting.push_back({forged(0), partner.build(NK_HELLO, hello("HOLD", 32), 1)});
    frame_step();
    ASSERT_EQ(eng_net_roster_count(), 2);
    inj.waiting.push_back({partner_addr, partner.build(NK_HELLO, hello("PARTNER", 32), 1)});
    frame_step();
    const u32 offered = g_now;
    std::vector<Dgram> w = partner.take_kind(NK_WELCOME);
    ASSERT_EQ(w.size(), 1u);
    ASSERT_EQ(w[0].payload()[0], 1);  // offered slot 1
    g_now = offered + 300;
    for (const net_addr& a : same_set) inj.waiting.push_back({a, partner.build(NK_HELLO, hello("X", 32), 1)});
    eng_net_poll();
    ASSERT_TRUE(inj.waiting.empty());
    EXPECT_EQ(nethost_stranger_find(sock_addr_key(&partner_addr)), nullptr);  // its entry gave way
    // The host's own client stays heard meanwhile.
    for (u32 t = offered + 316; t < offered + c.answer_after; t += 16) {
      g_now = t;
      eng_net_poll();
    }
    g_now = offered + c.answer_after;
    inj.waiting.push_back({partner_addr, partner.build(NK_PING, ping_payload(g_now))});
    eng_net_poll();
    partner.take();
    const bool in = partner_in();
    EXPECT_EQ(in, c.taken);
  }
}

// An offer's two seconds count from when its HELLO arrived, not from when
// the host read it: slot 1 is held by an address heard only in a HELLO; the
// partner's HELLO arrives while the host is held up and waits 1,500 ms in
// the system before the host reads it and offers the slot; the partner's
// PING 2,000 ms after its HELLO arrived takes the slot, one 2,001 ms after
// it does not (the offer is over, though the host made it only 501 ms
// before).
TEST_F(Flood, AnOfferIsTimedFromItsHellosArrival) {
  struct Case {
    u32 answer_after;
    bool taken;
  } cases[] = {{2000, true}, {2001, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer_after);
    Peer partner;
    const net_addr partner_addr = start_with_partner(2, partner);
    inj.waiting.push_back({forged(0), partner.build(NK_HELLO, hello("HOLD", 32), 1)});
    frame_step();
    ASSERT_EQ(eng_net_roster_count(), 2);
    const u32 arrived = g_now + 16;
    inj.waiting.push_back({partner_addr, partner.build(NK_HELLO, hello("PARTNER", 32), 1), arrived});
    g_now = arrived + 1500;
    // The holder's HELLOs go on meanwhile (it is not silent).
    inj.waiting.push_front({forged(0), partner.build(NK_HELLO, hello("HOLD", 32), 1), g_now});
    eng_net_poll();
    std::vector<Dgram> w = partner.take_kind(NK_WELCOME);
    ASSERT_EQ(w.size(), 1u);
    ASSERT_EQ(w[0].payload()[0], 1);  // offered slot 1
    while (g_now + 16 < arrived + c.answer_after) {
      if ((g_now / 16) % 25 == 0) inj.waiting.push_back({forged(0), partner.build(NK_HELLO, hello("HOLD", 32), 1)});
      frame_step();
    }
    g_now = arrived + c.answer_after;
    inj.waiting.push_back({partner_addr, partner.build(NK_PING, ping_payload(g_now))});
    eng_net_poll();
    const bool in = partner_in();
    EXPECT_EQ(in, c.taken);
  }
}

// A forger that does not hear the host sends a HELLO from a new forged
// address and a PING from the same address some time later, without having
// seen the host's offer: one pair every 2 s, every 500 ms or 20,000 a
// second, the PING 30 ms or 2,100 ms after its HELLO; in the last case the
// host is once held up for 1,500 ms while the partner joins, so that the
// HELLOs of that time wait in the system and are read late. The forger
// starts 2.5 s before the partner. The partner does what the client and the
// session layer do: a HELLO every 500 ms with one sequence number until a
// WELCOME answers it; admitted, a PING on its next poll and a PING a second
// from then on; refused, a new HELLO 500 ms later; told it is no member
// (slot 255 in the lobby), a new HELLO at once. It is in the room within
// the 8 s a join is given (in fact within 2.5 s) and keeps its slot for
// the 4 s the test goes on.
TEST_F(Flood, ABlindForgerKeepsNoPartnerOut) {
  struct Case {
    u32 period_us;  // between the forger's HELLOs
    u32 ping_after;
    bool held_up;
  } cases[] = {{2000000, 30, false}, {500000, 30, false}, {50, 30, false}, {50, 2100, false}, {50, 2100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("a HELLO each " + std::to_string(c.period_us) + " us, its PING " + std::to_string(c.ping_after) +
                 " ms later" + (c.held_up ? ", the host held up once" : ""));
    Peer partner;
    const net_addr partner_addr = start_with_partner(2, partner);
    const u32 t0 = g_now, first_hello = t0 + 2500, held_at = first_hello + 300;
    // The forger's next HELLO (its address k and time in microseconds since
    // t0) and its PINGs to come.
    u64 next_us = 0;
    int k = 0;
    std::deque<std::pair<int, u32>> pings;
    ClientLike client{16, first_hello};
    u32 joined_at = 0;
    bool joined = false;
    while (!joined || g_now < joined_at + 4000) {
      const u32 prev = g_now;
      const u32 now = c.held_up && prev < held_at && prev + 16 >= held_at ? held_at + 1500 : prev + 16;
      // What the forger and the partner sent since the last step, each at
      // its time, in the order they arrived.
      std::vector<Waiting> sent;
      for (; t0 + u32(next_us / 1000) <= now; next_us += c.period_us, ++k) {
        const u32 at = t0 + u32(next_us / 1000);
        sent.push_back({forged(k), partner.build(NK_HELLO, hello("X", 32), u16(k)), at});
        pings.push_back({k, at + c.ping_after});
      }
      while (!pings.empty() && pings.front().second <= now) {
        sent.push_back({forged(pings.front().first), partner.build(NK_PING, ping_payload(pings.front().second)),
                        pings.front().second});
        pings.pop_front();
      }
      client.due(partner, partner_addr, now, sent);
      ASSERT_NO_FATAL_FAILURE(step_with(now, sent, t0));
      client.hear(partner.take_kind(NK_WELCOME), g_now);
      const bool in = partner_in();
      if (!joined && in) {
        joined = true;
        joined_at = g_now;
      }
      if (joined) {
        ASSERT_TRUE(in) << g_now - joined_at << " ms after it joined";
      } else {
        ASSERT_LE(g_now, first_hello + 8000) << "never seated";
      }
    }
    EXPECT_LE(joined_at - first_hello, 2500u);
    eng_net_host_stop();
  }
}

// A forger that does not hear the host sends from a new forged address each
// time a HELLO and, arriving with it, what a client sends besides: a LEAVE,
// a PING, an INFO_REQ, a ROOMS_REQ, a READY, a START or several of them
// (or a PING, and a LEAVE 30 ms later); 10 or 1,000 such groups a second,
// from 2.5 s before the partner's first HELLO on. The partner does what
// the client and the session layer do (as above), answering its WELCOME
// 16 ms after it (its next poll) or 700 ms after it (a copy stepped three
// times a second) and a second after that, and joins again from a new
// address (the client opens a new socket). Its last stay in the room
// begins within 2 s of its first HELLO (well within the 8 s a join is
// given: its second answer takes the slot at the latest) and lasts the 4 s
// the test goes on; the log tells the slot given to a forger and given
// back at most once each.
TEST_F(Flood, ABlindForgerKeepsNoPartnerOutWhateverItAnswers) {
  struct Case {
    const char* what;
    std::vector<int> kinds;  // sent with each HELLO, in this order
    u32 last_after = 0;      // ms from the HELLO to the last of them
  } cases[] = {{"LEAVE", {NK_LEAVE}},
               {"PING LEAVE", {NK_PING, NK_LEAVE}},
               {"LEAVE PING", {NK_LEAVE, NK_PING}},
               {"PING", {NK_PING}},
               {"INFO_REQ", {NK_INFO_REQ}},
               {"ROOMS_REQ", {NK_ROOMS_REQ}},
               {"READY", {NK_READY}},
               {"START", {NK_START}},
               {"READY START LEAVE", {NK_READY, NK_START, NK_LEAVE}},
               {"all", {NK_PING, NK_INFO_REQ, NK_ROOMS_REQ, NK_READY, NK_START, NK_LEAVE}},
               {"PING, LEAVE 30 ms on", {NK_PING, NK_LEAVE}, 30}};
  auto datagram = [](const Peer& b, int kind, u32 at, u16 seq) {
    switch (kind) {
      case NK_PING:
        return b.build(NK_PING, ping_payload(at));
      case NK_INFO_REQ:
        return b.build(NK_INFO_REQ, std::vector<u8>(NET_INFO_REQ_PAYLOAD, 0));
      case NK_READY:
        return b.build(NK_READY, {1}, seq);
      default:
        return b.build(kind, {}, seq);
    }
  };
  auto lines_with = [](const std::string& log, const std::string& what) {
    int n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  };
  for (const Case& c : cases)
    for (const u32 period_ms : {100u, 1u})
      for (const u32 answer_after : {16u, 700u}) {
        SCOPED_TRACE(std::string(c.what) + ", a group each " + std::to_string(period_ms) + " ms, answers after " +
                     std::to_string(answer_after) + " ms");
        start(2);
        inject({});
        std::vector<std::unique_ptr<Peer>> partners;
        auto new_partner = [&] {
          partners.push_back(std::make_unique<Peer>());
          inj.real.push_back(partners.back()->addr());
        };
        new_partner();
        const u32 t0 = g_now, first_hello = t0 + 2500, end = first_hello + 2500 + 4000;
        u32 next_group = t0;
        int k = 0;
        std::vector<Waiting> later;  // the groups' last datagrams that come later
        ClientLike client{answer_after, first_hello};
        u32 seated_since = 0;
        testing::internal::CaptureStderr();
        while (g_now < end) {
          const u32 now = g_now + 16;
          std::vector<Waiting> sent;
          for (; next_group <= now; next_group += period_ms, ++k) {
            const Peer& b = *partners.front();
            sent.push_back({forged(k), b.build(NK_HELLO, hello("X", 32), u16(k)), next_group});
            for (size_t i = 0; i < c.kinds.size(); ++i) {
              const u32 at = next_group + (i + 1 == c.kinds.size() ? c.last_after : 0);
              (at <= now ? sent : later).push_back({forged(k), datagram(b, c.kinds[i], at, u16(k)), at});
            }
          }
          for (auto w = later.begin(); w != later.end();)
            if (w->at <= now) {
              sent.push_back(std::move(*w));
              w = later.erase(w);
            } else {
              ++w;
            }
          Peer& partner = *partners.back();
          client.due(partner, partner.addr(), now, sent);
          ASSERT_NO_FATAL_FAILURE(step_with(now, sent, t0));
          // Told it is no member, the client joins again on a new socket.
          if (client.hear(partner.take_kind(NK_WELCOME), g_now)) new_partner();
          if (!partner_in())
            seated_since = 0;
          else if (!seated_since)
            seated_since = g_now;
        }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(seated_since, 0u) << "not in the room at the end";
        EXPECT_LE(seated_since - first_hello, 2000u) << partners.size() << " addresses";
        EXPECT_LE(lines_with(log, "given to an address it was offered to that answered: it had sent only HELLOs"), 1);
        EXPECT_LE(lines_with(log, "given back"), 1);
        eng_net_host_stop();
      }
}

// A LEAVE in the name of the hosting copy's own client (which only this
// machine can send) frees its slot; the own client is taken back all the
// same, with strangers quiet or flooding the host with PINGs or HELLOs
// (2,000 a frame from 65,536 forged addresses, spending the host's budget
// of answers to strangers and, in the lobby, taking the slot it left):
// within 3 s of the LEAVE it is in the lobby beside the partner, or back in
// the session the partner still plays (its GO names the same id), where
// the partner's FRAMEs reach it again; the FRAMEs it sends the partner go
// on numbering from where they were (the host heard none of those it sent
// between the LEAVE and learning it was no member; a number from 0 again
// would be an old frame to the partner's filter and hold the partner's
// gate).
TEST_F(Flood, TheHostingCopysOwnClientIsAlwaysTakenBack) {
  enum { QUIET, PINGS, HELLOS };
  struct Case {
    bool session;
    int strangers;
  } cases[] = {{false, QUIET}, {false, PINGS}, {false, HELLOS}, {true, QUIET}, {true, HELLOS}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.session ? "session" : "lobby") + ", strangers " + std::to_string(c.strangers));
    start(2);
    Peer partner;
    ASSERT_EQ(join(partner, "PARTNER"), 1);
    const u32 sid = c.session ? start_session({&partner}) : 0;
    u32 fnum = 1000;
    std::vector<u32> own_numbers;  // of the FRAMEs the partner received from slot 0
    // Half a second of play before the LEAVE.
    for (int f = 0; c.session && f < 30; ++f) {
      partner.send(host, NK_FRAME, frame(sid, fnum++, 1, 32));
      frame_step();
      for (const Dgram& d : partner.take())
        if (d.kind() == NK_FRAME && d.payload()[8] == 0) own_numbers.push_back(le32_load(d.payload().data() + 4));
    }
    inject({partner.addr()});
    const net_addr own = loopback(sock_local_port(nc.sock));
    inj.waiting.push_back({own, partner.build(NK_LEAVE, {})});
    Rng rng{c.session ? 77u : 78u};
    bool left = false, back = false;
    int back_frames = 0;
    for (int f = 0; f < 190 && back_frames < 10; ++f) {
      for (int i = 0; c.strangers != QUIET && i < 2000; ++i) {
        const net_addr from = forged(int(rng.next() % 65536u));
        inj.waiting.push_back({from, c.strangers == PINGS ? partner.build(NK_PING, ping_payload(u32(i)))
                                                          : partner.build(NK_HELLO, hello("X", 32), u16(i))});
      }
      if (f % 60 == 0) partner.send(host, NK_PING, ping_payload(g_now));
      if (c.session) partner.send(host, NK_FRAME, frame(sid, fnum++, 1, 32));
      frame_step();
      for (const Dgram& d : partner.take())
        if (d.kind() == NK_FRAME && d.payload()[8] == 0) own_numbers.push_back(le32_load(d.payload().data() + 4));
      if (back) ++back_frames;
      if (!c.session && back) break;
      if (!left && (c.session ? !eng_net_session_active() : !eng_net_connected())) {
        left = true;
        calls.frames_in.clear();
      }
      if (!left) continue;
      if (c.session)
        back = eng_net_session_active() && nc.session_id == sid && !calls.frames_in.empty();
      else
        back = eng_net_connected() && eng_net_slot() == 0 && eng_net_roster_count() == 2;
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(back) << status_text();
    if (c.session) {
      ASSERT_GE(own_numbers.size(), 40u);
      for (size_t i = 1; i < own_numbers.size(); ++i)
        EXPECT_GT(own_numbers[i], own_numbers[i - 1]) << i << " of " << own_numbers.size();
    }
  }
}

// The lines of the host's summary of stranger traffic in a log.
std::vector<std::string> summary_lines(const std::string& log) {
  std::vector<std::string> out;
  const std::string tag = "[NETD] strangers in the last ";
  for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1))
    out.push_back(log.substr(at, log.find('\n', at) + 1 - at));
  return out;
}

// What strangers sent is told once each ten seconds, in one line. One
// address sends 100 PINGs a step, a step each 100 ms, for the first 99 steps
// of the host's first interval (9,900 in all); its share lets 8 through at
// once and then one each 250 ms, 47 by the last of these steps, and each of
// those gets its answer (WELCOME, slot 255): 9,853 are dropped. The line
// comes with the first step 10,000 ms after the host started, not a
// millisecond before, and none comes for the next interval, which has no
// such traffic.
TEST_F(Flood, StrangerTrafficIsSummedUpInOneLineEachTenSeconds) {
  start(2);
  inject({});
  const u32 t0 = g_now;
  testing::internal::CaptureStderr();
  for (u32 k = 1; k <= 99; ++k) {
    for (int i = 0; i < 100; ++i) inj.waiting.push_back({forged(0), Peer().build(NK_PING, ping_payload(k))});
    g_now = t0 + 100 * k;
    eng_net_poll();
  }
  g_now = t0 + 9999;
  eng_net_poll();
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(summary_lines(log).empty()) << log;
  testing::internal::CaptureStderr();
  g_now = t0 + 10000;
  eng_net_poll();
  log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(summary_lines(log),
            (std::vector<std::string>{"[NETD] strangers in the last 10 s: 9900 datagrams from 1 address, 9853 dropped "
                                      "from 1 address; PING 9900 from 1 address, 9853 dropped from 1; top: "
                                      "127.1.0.1:40000 9900 (9853 dropped)\n"}));
  testing::internal::CaptureStderr();
  for (u32 k = 101; k <= 200; ++k) {
    g_now = t0 + 100 * k;
    eng_net_poll();
  }
  log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(summary_lines(log).empty()) << log;
  EXPECT_TRUE(eng_net_connected());
}

// Each kind is told apart: 16 addresses send 5 datagrams each a step (a
// step each 100 ms, 99 steps: 495 from each, 7,920 in all) of one kind.
// Each address's share lets 47 of them through; a request the host answers
// strangers (INFO_REQ, PING) is then answered, 7,168 are dropped; what a
// stranger has no business sending (ROOMS_REQ, another kind, junk) is
// dropped whole. The top three are the three lowest addresses, all having
// sent the same, each known exactly (16 addresses: no more than the
// candidates kept).
TEST_F(Flood, TheSummaryTellsTheKindsApartAndNamesTheTopAddresses) {
  struct Case {
    const char* kind;
    int nk;  // 0: junk
    std::vector<u8> payload;
    int dropped_each;
  } cases[] = {
      {"INFO_REQ", NK_INFO_REQ, std::vector<u8>(NET_INFO_REQ_PAYLOAD, 0), 448},
      {"PING", NK_PING, ping_payload(7), 448},
      {"ROOMS_REQ", NK_ROOMS_REQ, {}, 495},
      {"other", NK_READY, {1}, 495},
      {"junk", 0, std::vector<u8>(64, 0x5A), 495},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    start(2);
    inject({});
    const u32 t0 = g_now;
    testing::internal::CaptureStderr();
    for (u32 k = 1; k <= 100; ++k) {
      if (k < 100)
        for (int i = 0; i < 5; ++i)
          for (int a = 0; a < 16; ++a)
            inj.waiting.push_back({forged(a), c.nk ? Peer().build(c.nk, c.payload) : c.payload});
      g_now = t0 + 100 * k;
      eng_net_poll();
    }
    const std::string log = testing::internal::GetCapturedStderr();
    const int dropped = 16 * c.dropped_each;
    const std::string d = std::to_string(dropped), each = std::to_string(c.dropped_each);
    EXPECT_EQ(summary_lines(log),
              (std::vector<std::string>{"[NETD] strangers in the last 10 s: 7920 datagrams from 16 addresses, " + d +
                                        " dropped from 16 addresses; " + c.kind + " 7920 from 16 addresses, " + d +
                                        " dropped from 16; top: 127.1.0.1:40000 495 (" + each +
                                        " dropped), 127.1.0.1:40001 495 (" + each + " dropped), 127.1.0.1:40002 495 (" +
                                        each + " dropped)\n"}));
    eng_net_host_stop();
  }
}

// A member that loses its slot before it has shown it is there is told as
// the stranger it was, with all it sent since it joined. Into the free slot
// 1, one after another each 100 ms: 40 addresses that each send a HELLO and
// at once a LEAVE (the line has every datagram, none dropped, from 40
// addresses, none of which sent more than one in seventeen); 40 that send a
// HELLO, a PING and a LEAVE; one that sends only a HELLO and times out 5 s
// later (named, with all the line's datagrams); one that sends a HELLO, a
// PING, and 499 ms later another PING and a LEAVE. One whose second PING
// and LEAVE come 500 ms after the first has shown it is there: there is no
// line.
TEST_F(Flood, AMemberThatLeavesBeforeItShowedItWasThereIsToldAsAStranger) {
  struct Case {
    std::vector<std::pair<u32, int>> sent;  // ms after the address's first datagram, kind
    int addresses;
    std::string line;  // "" for none
  } cases[] = {
      {{{0, NK_HELLO}, {0, NK_LEAVE}},
       40,
       "[NETD] strangers in the last 10 s: 80 datagrams from 40 addresses, none dropped; HELLO 40 from 40 addresses, "
       "none dropped; other 40 from 40 addresses, none dropped\n"},
      {{{0, NK_HELLO}, {0, NK_PING}, {0, NK_LEAVE}},
       40,
       "[NETD] strangers in the last 10 s: 120 datagrams from 40 addresses, none dropped; HELLO 40 from 40 addresses, "
       "none dropped; PING 40 from 40 addresses, none dropped; other 40 from 40 addresses, none dropped\n"},
      {{{0, NK_HELLO}},
       1,
       "[NETD] strangers in the last 10 s: 1 datagram from 1 address, none dropped; HELLO 1 from 1 address, none "
       "dropped; top: 127.1.0.1:40000 1 (0 dropped)\n"},
      {{{0, NK_HELLO}, {0, NK_PING}, {499, NK_PING}, {499, NK_LEAVE}},
       1,
       "[NETD] strangers in the last 10 s: 4 datagrams from 1 address, none dropped; HELLO 1 from 1 address, none "
       "dropped; PING 2 from 1 address, none dropped; other 1 from 1 address, none dropped; top: 127.1.0.1:40000 4 (0 "
       "dropped)\n"},
      {{{0, NK_HELLO}, {0, NK_PING}, {500, NK_PING}, {500, NK_LEAVE}}, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    start(2);
    inject({});
    const u32 t0 = g_now;
    Peer builder;
    testing::internal::CaptureStderr();
    // A step each 16 ms takes what was sent since the last.
    for (u32 t = 16; t <= 10000; t += 16) {
      for (int k = 0; k < c.addresses; ++k)
        for (const auto& [after, kind] : c.sent) {
          const u32 at = t0 + 16 + 100 * u32(k) + after;
          if (s32(at - (t0 + t - 16)) <= 0 || s32(at - (t0 + t)) > 0) continue;
          inj.waiting.push_back(
              {forged(k), kind == NK_PING ? builder.build(kind, ping_payload(at)) : builder.build(kind, hello("X", 32)),
               at});
        }
      g_now = t0 + t;
      eng_net_poll();
      ASSERT_TRUE(eng_net_connected());
    }
    const std::vector<std::string> lines = summary_lines(testing::internal::GetCapturedStderr());
    EXPECT_EQ(lines, c.line.empty() ? std::vector<std::string>() : std::vector<std::string>{c.line});
    eng_net_host_stop();
  }
}

// Every kind in one interval, each with its own count from its own
// address, into a full room (the HELLO is refused): the totals are their
// sums, the dropped ones those the host neither acts on nor answers
// (ROOMS_REQ, another kind, junk: 14 from 3 addresses), and the top is the
// three that sent most, each above one in seventeen of the 21 datagrams
// (the HELLO's address, with one, is not).
TEST_F(Flood, EachKindIsCountedOnItsOwnAndTheTotalsAreTheirSums) {
  start(2);
  Peer partner;
  ASSERT_EQ(join(partner, "PARTNER"), 1);
  inject({partner.addr()});
  const u32 t0 = g_now;
  struct Sent {
    int nk;  // 0: junk
    std::vector<u8> payload;
    int n;
  } sent[] = {{NK_HELLO, hello("X", 32), 1},
              {NK_INFO_REQ, std::vector<u8>(NET_INFO_REQ_PAYLOAD, 0), 2},
              {NK_ROOMS_REQ, {}, 3},
              {NK_PING, ping_payload(1), 4},
              {NK_READY, {1}, 5},
              {0, std::vector<u8>(64, 0x5A), 6}};
  for (int a = 0; a < 6; ++a)
    for (int i = 0; i < sent[a].n; ++i)
      inj.waiting.push_back({forged(a), sent[a].nk ? partner.build(sent[a].nk, sent[a].payload, 1) : sent[a].payload});
  testing::internal::CaptureStderr();
  for (u32 k = 1; k <= 10; ++k) {
    partner.send(host, NK_PING, ping_payload(g_now));
    g_now = t0 + 1000 * k;
    eng_net_poll();
    partner.take();
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(summary_lines(log),
            (std::vector<std::string>{
                "[NETD] strangers in the last 10 s: 21 datagrams from 6 addresses, 14 dropped from 3 addresses; "
                "HELLO 1 from 1 address, none dropped; INFO_REQ 2 from 1 address, none dropped; ROOMS_REQ 3 from 1 "
                "address, 3 dropped from 1; PING 4 from 1 address, none dropped; other 5 from 1 address, 5 dropped "
                "from 1; junk 6 from 1 address, 6 dropped from 1; top: 127.1.0.1:40005 6 (6 dropped), "
                "127.1.0.1:40004 5 (5 dropped), 127.1.0.1:40003 4 (0 dropped)\n"}));
  EXPECT_EQ(eng_net_roster_count(), 2);
}

// Offers of a slot are budgeted by time: 60,000 a second, of which up to
// 400 ms' worth (24,000) is saved. Address 0 takes the free slot with its
// first HELLO and sends only HELLOs since, so that its slot is offered to
// every other HELLO; each address sends 8 at once (its share). After a
// quiet second, 3,499 addresses' 27,992 HELLOs get 24,000 offers; 10 ms
// later 250 new addresses' 2,000 get 600; 400 ms after that, 2,000 more
// get an offer each.
TEST_F(Flood, OffersOfASlotAreBudgetedByTime) {
  start(2);
  inject({});
  const net_addr first = forged(0);
  inj.not_counted_key = sock_addr_key(&first);
  Peer builder;
  auto hellos = [&](int from, int to) {
    for (int k = from; k < to; ++k)
      for (int i = 0; i < NETHOST_STRANGER_BURST; ++i)
        inj.waiting.push_back({forged(k), builder.build(NK_HELLO, hello("X", 32), u16(i + 1))});
  };
  struct Step {
    u32 after_ms;
    int from, to;
    u64 offers;
  } steps[] = {{1000, 0, 3500, 24000}, {10, 3500, 3750, 600}, {400, 3750, 4000, 2000}};
  for (const Step& st : steps) {
    hellos(st.from, st.to);
    inj.admitting_out = 0;
    g_now += st.after_ms;
    delivered();
    eng_net_poll();
    ASSERT_TRUE(inj.waiting.empty());
    EXPECT_EQ(inj.admitting_out, st.offers) << st.after_ms;
  }
  EXPECT_TRUE(eng_net_connected());
}

// What a step reads is budgeted by time: 1,000,000 datagrams a second, of
// which up to 250 ms' worth is saved, and at least one batch of 64 however
// short the time (what a batch takes beyond the budget is paid from the
// next). 260,000 datagrams wait (junk, dropped after a look): after a
// quiet second a step reads 250,000, 4 ms later 4,000, at once after that
// 64, and 1 ms later 936.
TEST_F(Flood, WhatAStepReadsIsBudgetedByTime) {
  start(2);
  inject({});
  const std::vector<u8> junk = text("JUNKJUNKJUNKJUNK");
  for (int i = 0; i < 260000; ++i) inj.waiting.push_back({forged(i % 4096), junk});
  struct Step {
    u32 after_ms;
    size_t left;
  } steps[] = {{1000, 10000}, {4, 6000}, {0, 5936}, {1, 5000}};
  for (const Step& st : steps) {
    g_now += st.after_ms;
    eng_net_poll();
    EXPECT_EQ(inj.waiting.size(), st.left) << st.after_ms;
  }
  EXPECT_TRUE(eng_net_connected());
}

// Addresses are counted exactly up to 64 of them and estimated beyond: a
// junk datagram each from 64 addresses, and from 65.
TEST_F(Flood, AddressesAreCountedExactlyUpToSixtyFour) {
  for (const int n : {64, 65}) {
    SCOPED_TRACE(n);
    start(2);
    inject({});
    const u32 t0 = g_now;
    for (int k = 0; k < n; ++k) inj.waiting.push_back({forged(k), std::vector<u8>(64, 0x5A)});
    testing::internal::CaptureStderr();
    g_now = t0 + 100;
    eng_net_poll();
    g_now = t0 + 10000;
    eng_net_poll();
    const std::vector<std::string> lines = summary_lines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(lines.size(), 1u);
    const std::string ns = std::to_string(n);
    if (n == 64) {
      EXPECT_EQ(lines[0],
                "[NETD] strangers in the last 10 s: 64 datagrams from 64 addresses, 64 dropped from 64 "
                "addresses; junk 64 from 64 addresses, 64 dropped from 64\n");
    } else {
      unsigned long long seen = 0, from = 0;
      ASSERT_EQ(std::sscanf(lines[0].c_str(), "[NETD] strangers in the last 10 s: %llu datagrams from about %llu",
                            &seen, &from),
                2)
          << lines[0];
      EXPECT_EQ(seen, 65u);
      EXPECT_GE(from, 65u);
      EXPECT_LE(from, 68u);
    }
    eng_net_host_stop();
  }
}

// One address sends half of a flood whose other half comes from 5,000
// addresses, one datagram each, in turns: it alone is named, and known
// exactly, for it never gave up its place among the candidates.
TEST_F(Flood, AHeavySenderAmongManyIsNamedWithWhatItSent) {
  start(2);
  inject({});
  const u32 t0 = g_now;
  for (int k = 1; k <= 5000; ++k) {
    inj.waiting.push_back({forged(0), std::vector<u8>(64, 0x5A)});
    inj.waiting.push_back({forged(k), std::vector<u8>(64, 0x5A)});
  }
  testing::internal::CaptureStderr();
  g_now = t0 + 100;
  eng_net_poll();
  g_now = t0 + 10000;
  eng_net_poll();
  const std::vector<std::string> lines = summary_lines(testing::internal::GetCapturedStderr());
  ASSERT_EQ(lines.size(), 1u);
  const std::string tail = "; top: 127.1.0.1:40000 5000 (5000 dropped)\n";
  ASSERT_GE(lines[0].size(), tail.size());
  EXPECT_EQ(lines[0].substr(lines[0].size() - tail.size()), tail) << lines[0];
}

// From 65,536 addresses (HELLOs at random among them, 500 a step, a step
// each 100 ms, from the sixth step on, 47,000 in all) into a full room (the
// partner's PING of the fifth step, half a second after its first, shows
// it is there): still one line, its addresses estimated within 5 %, no
// address named (none sent more than one in seventeen of the datagrams),
// and the refusals as the budget of answers to strangers allows: 250 saved
// at the first step of the flood, then 100 a step (1,000 a second), 9,550
// in all; the other 37,450 are dropped.
TEST_F(Flood, AFloodFromManyAddressesIsOneLineWithTheAddressesEstimated) {
  start(2);
  Peer partner;
  ASSERT_EQ(join(partner, "PARTNER"), 1);
  inject({partner.addr()});
  eng_net_poll();
  partner.take();
  const u32 t0 = g_now;
  Rng rng{12345};
  std::set<u64> seen, dropped;
  testing::internal::CaptureStderr();
  for (u32 k = 1; k <= 100; ++k) {
    if (k >= 6 && k < 100) {
      const int answered = k == 6 ? 250 : 100;
      for (int i = 0; i < 500; ++i) {
        const net_addr a = forged(int(rng.next() % 65536u));
        seen.insert(sock_addr_key(&a));
        if (i >= answered) dropped.insert(sock_addr_key(&a));
        inj.waiting.push_back({a, partner.build(NK_HELLO, hello("X", 32), 1)});
      }
    }
    if (k % 10 == 0 || k == 5) partner.send(host, NK_PING, ping_payload(g_now));
    g_now = t0 + 100 * k;
    eng_net_poll();
    partner.take();
  }
  const std::string log = testing::internal::GetCapturedStderr();
  const std::vector<std::string> lines = summary_lines(log);
  ASSERT_EQ(lines.size(), 1u) << log;
  unsigned long long n_seen = 0, n_from = 0, n_dropped = 0, n_dropped_from = 0;
  ASSERT_EQ(std::sscanf(lines[0].c_str(),
                        "[NETD] strangers in the last 10 s: %llu datagrams from about %llu addresses, %llu dropped "
                        "from about %llu addresses; HELLO",
                        &n_seen, &n_from, &n_dropped, &n_dropped_from),
            4)
      << lines[0];
  EXPECT_EQ(n_seen, 47000u);
  EXPECT_EQ(n_dropped, 37450u);
  EXPECT_NEAR(double(n_from), double(seen.size()), 0.05 * double(seen.size()));
  EXPECT_NEAR(double(n_dropped_from), double(dropped.size()), 0.05 * double(dropped.size()));
  EXPECT_EQ(lines[0].find("; top:"), std::string::npos) << lines[0];
  EXPECT_EQ(eng_net_roster_count(), 2);
}

// A valid flood with the partner's own address drops the partner (anyone
// may send in its name: the link is not authenticated), and the log says
// what was seen: datagrams from that address beyond its share. It says so
// once while the address is kept out: 60 s later the flood, still going,
// joins, is dropped and is named again.
TEST_F(Flood, AFloodInThePartnersNameNamesItsAddressOncePerTimeItIsKeptOut) {
  start(2);
  Peer partner;
  ASSERT_EQ(join(partner, "PARTNER"), 1);
  const net_addr partner_addr = partner.addr();
  char addr_text[80];
  sock_addr_text(&partner_addr, addr_text, sizeof addr_text);
  testing::internal::CaptureStderr();
  // 20,000 datagrams a second in the partner's name for four seconds, then
  // 800 a second (HELLOs and READYs) for 70 s in steps of 250 ms.
  for (int f = 0; f < 4000 / 16; ++f) {
    member_flood(partner, host, 320, 0, 1);
    frame_step();
    partner.take();
  }
  std::vector<u32> lines_at;
  std::string log = testing::internal::GetCapturedStderr();
  if (log.find("[NETD] datagrams from ") != std::string::npos) lines_at.push_back(g_now);
  testing::internal::CaptureStderr();
  for (int k = 0; k < 280; ++k) {
    for (int i = 0; i < 100; ++i) {
      partner.send(host, NK_HELLO, hello("PARTNER", 32), u16(i));
      partner.send(host, NK_READY, {1}, u16(i));
    }
    g_now += 250;
    eng_net_poll();
    partner.take();
    const std::string more = testing::internal::GetCapturedStderr();
    if (more.find("[NETD] datagrams from ") != std::string::npos) lines_at.push_back(g_now);
    log += more;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(eng_net_connected());
  }
  log += testing::internal::GetCapturedStderr();
  const std::string first = "[NETD] datagrams from " + std::string(addr_text) +
                            " went beyond the share of one address in 3 seconds in a row (";
  ASSERT_NE(log.find(first), std::string::npos) << log;
  EXPECT_NE(log.find("): slot 1 'PARTNER' at that address dropped; the address is kept out for 60 s\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("'PARTNER' kept"), std::string::npos) << log;
  ASSERT_EQ(lines_at.size(), 2u) << log;
  EXPECT_GE(lines_at[1] - lines_at[0], 60000u) << log;
  size_t n = 0;
  for (size_t at = log.find(first); at != std::string::npos; at = log.find(first, at + 1)) ++n;
  EXPECT_EQ(n, 2u) << log;
}

}  // namespace
