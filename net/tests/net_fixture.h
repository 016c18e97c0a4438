// Shared pieces of the online tests: a clock the test moves, a raw UDP peer
// on 127.0.0.1 that plays the lobby server or a member by hand, message
// builders, and a game descriptor whose callbacks record what they were told.
// Every socket here is bound to 127.0.0.1; nothing is sent anywhere else.
#pragma once
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "net/clock.h"
#include "net/sock.h"
#include "net/wire.h"

namespace nettest {

// ---- Clock ----
inline u32 g_now = 1000;
inline s64 g_wall = 1700000000;
inline u32 fake_ticks() { return g_now; }
inline s64 fake_wall() { return g_wall; }
inline void fake_sleep(u32 ms) { g_now += ms; }
inline void use_fake_clock(u32 start = 1000) {
  g_now = start;
  static const net_clock_fns fns = {fake_ticks, fake_wall, fake_sleep};
  net_set_clock(&fns);
}

inline net_addr loopback(int port) {
  net_addr a;
  const std::string p = std::to_string(port);
  EXPECT_TRUE(sock_resolve("127.0.0.1", p.c_str(), &a));
  return a;
}

// A UDP port on 127.0.0.1 that was free a moment ago.
inline int free_port() {
  const int s = sock_open_udp(SOCK_IPV4);
  net_addr a = loopback(0);
  EXPECT_TRUE(sock_bind(s, &a));
  const int port = sock_local_port(s);
  sock_close(s);
  return port;
}

// ---- Delivery ----
// A datagram sent on the loopback network waits in a queue of arrivals of
// the processor that sent it, and reaches its socket when the system works
// through that queue: as a rule before the send returns, but on a busy
// machine a thread of the system may do it later, after the sender has read
// its own socket or stepped the host. So the test's thread (and what it
// starts) keeps to one processor from the start, which puts all it sends
// in one queue, in order; and after each send, and before each read, a
// marker goes to a socket of the test's own, and the test waits until it
// has come: everything sent before it has then reached its socket. The
// wait is on that event; its bound (a minute) only ends a test whose
// marker never comes.
inline bool keep_to_one_processor() {
  const int cpu = sched_getcpu();
  if (cpu < 0) return false;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  return sched_setaffinity(0, sizeof one, &one) == 0;
}
inline const bool g_kept_to_one = keep_to_one_processor();

inline void delivered() {
  static const int s = [] {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? fd : -1;
  }();
  ASSERT_TRUE(g_kept_to_one) << "the test's thread cannot keep to one processor";
  ASSERT_GE(s, 0) << "no socket for the delivery marker";
  sockaddr_in own{};
  socklen_t n = sizeof own;
  ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&own), &n), 0);
  ASSERT_EQ(sendto(s, "", 0, 0, reinterpret_cast<const sockaddr*>(&own), n), 0);
  pollfd p = {s, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 60000), 1) << "the delivery marker never came";
  char c;
  while (recv(s, &c, 1, 0) >= 0) {
  }
}

// Runs `step` until `done` holds (an event of another thread, a datagram
// the step reads); false when it does not within a minute, a bound that
// only ends a test whose event never comes.
template <class Step, class Done>
inline bool step_until(Step step, Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    step();
    if (!done()) sched_yield();
  }
  return true;
}

struct Dgram {
  std::vector<u8> bytes;
  net_addr from;
  net_msg m;  // valid when parsed; its payload pointer only inside the vector that parsed it
  int ok = 0;
  int kind() const { return ok ? m.kind : -1; }
  std::vector<u8> payload() const {
    if (!ok) return std::vector<u8>();
    const size_t h = size_t(net_hdr_len(m.version));
    return std::vector<u8>(bytes.begin() + long(h), bytes.end());
  }
};

// A raw UDP socket on 127.0.0.1 speaking the wire protocol by hand.
struct Peer {
  int s = SOCK_NONE;
  char id[2] = {'t', '9'};
  u16 game_version = 3;
  int accept_v1 = 1;

  explicit Peer(int port = 0) {
    s = sock_open_udp(SOCK_IPV4);
    net_addr a = loopback(port);
    bound = sock_bind(s, &a);
  }
  ~Peer() { sock_close(s); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  int bound = 0;
  int port() const { return sock_local_port(s); }
  net_addr addr() const { return loopback(port()); }

  // Sends the datagram; it has reached its socket when this returns.
  void send_raw(const net_addr& to, const std::vector<u8>& d) const {
    sock_send(s, d.data(), int(d.size()), &to);
    delivered();
  }
  void send(const net_addr& to, int kind, const std::vector<u8>& payload, u16 seq = 0, u16 room = 0,
            int version = 2) const {
    send_raw(to, build(kind, payload, seq, room, version));
  }
  std::vector<u8> build(int kind, const std::vector<u8>& payload, u16 seq = 0, u16 room = 0, int version = 2) const {
    std::vector<u8> d(size_t(net_hdr_len(version)) + payload.size());
    if (!payload.empty()) std::memcpy(d.data() + net_hdr_len(version), payload.data(), payload.size());
    const int len = net_finish(d.data(), version, kind, seq, room, id, game_version, int(payload.size()));
    d.resize(size_t(len));
    return d;
  }

  // Every datagram sent to it so far (what this thread sent, the host's
  // answers in its steps); with kAwait also those that come until one of
  // the kind has (sent by another thread: a lookup's, a session's), the
  // others of them dropped.
  std::vector<Dgram> take(bool await = false) { return take_of(-1, await); }
  std::vector<Dgram> take_kind(int kind, bool await = false) { return take_of(kind, await); }

 private:
  // kind -1: any kind.
  std::vector<Dgram> take_of(int kind, bool await) {
    std::vector<Dgram> out;
    delivered();
    for (int round = 0;; ++round) {
      for (;;) {
        u8 buf[2048];
        Dgram g;
        const int n = sock_recv(s, buf, sizeof buf, &g.from);
        if (n < 0) break;
        g.bytes.assign(buf, buf + n);
        g.ok = net_parse_id(g.bytes.data(), int(g.bytes.size()), id, accept_v1, &g.m);
        if (kind < 0 || g.kind() == kind) out.push_back(g);
      }
      if (!await || !out.empty()) break;
      // A bound that only ends a test whose datagram never comes.
      pollfd p = {s, POLLIN, 0};
      if (round == kAwaitRounds || poll(&p, 1, 1000) < 0) break;
    }
    // The payload pointers into the copies' own bytes.
    for (Dgram& g : out) g.ok = net_parse_id(g.bytes.data(), int(g.bytes.size()), id, accept_v1, &g.m);
    return out;
  }
  enum { kAwaitRounds = 60 };
};
// Peer::take's and take_kind's `await`.
constexpr bool kAwait = true;

// ---- Payload builders ----
inline void append(std::vector<u8>& p, const std::string& s) {
  for (char c : s) p.push_back(u8(c));
}
struct Member {
  int slot;
  int ready;
  std::string name;
};
inline void put_members(std::vector<u8>& p, const std::vector<Member>& ms) {
  p.push_back(u8(ms.size()));
  for (const Member& m : ms) {
    p.push_back(u8(m.slot));
    p.push_back(u8(m.ready));
    p.push_back(u8(m.name.size()));
    append(p, m.name);
  }
}
inline void put16(std::vector<u8>& p, u16 v) {
  p.push_back(u8(v));
  p.push_back(u8(v >> 8));
}
inline void put32(std::vector<u8>& p, u32 v) {
  for (int i = 0; i < 4; ++i) p.push_back(u8(v >> (8 * i)));
}
inline std::vector<u8> welcome(int slot, const std::vector<Member>& ms, int frame_size, int reason = 0, int started = 0,
                               u32 sid = 0, int max_players = 2) {
  std::vector<u8> p = {u8(slot), u8(started)};
  put32(p, sid);
  p.push_back(u8(reason));
  p.push_back(u8(max_players));
  put16(p, u16(frame_size));
  put_members(p, ms);
  return p;
}
inline std::vector<u8> roster(int started, u32 sid, const std::vector<Member>& ms) {
  std::vector<u8> p = {u8(started)};
  put32(p, sid);
  put_members(p, ms);
  return p;
}
inline std::vector<u8> go(u32 sid, const std::vector<Member>& ms) {
  std::vector<u8> p;
  put32(p, sid);
  put_members(p, ms);
  return p;
}
inline std::vector<u8> frame(u32 sid, u32 number, int slot, int frame_size, u8 fill = 0) {
  std::vector<u8> p;
  put32(p, sid);
  put32(p, number);
  p.push_back(u8(slot));
  p.insert(p.end(), size_t(frame_size), fill);
  return p;
}
inline std::vector<u8> hello(const std::string& name, int frame_size, int request = 0, int max_players = 2) {
  std::vector<u8> p = {u8(name.size())};
  append(p, name);
  p.push_back(u8(request));
  p.push_back(u8(max_players));
  put16(p, u16(frame_size));
  p.push_back(0);
  p.resize(NET_HELLO_PAYLOAD, 0);
  return p;
}
inline std::vector<u8> text(const std::string& s) { return std::vector<u8>(s.begin(), s.end()); }

// ---- A game descriptor that records its callbacks ----
struct Calls {
  std::vector<std::string> events;  // "begin 0 2", "end", "hint <text> 240"
  std::vector<std::pair<int, u32>> frames_in;
  std::vector<std::vector<u8>> frame_data;
  int send_frames = 1;
  u32 out_count = 0;
};
inline Calls calls;
inline void cb_begin(int slot, int members) {
  calls.events.push_back("begin " + std::to_string(slot) + " " + std::to_string(members));
}
inline void cb_end() { calls.events.push_back("end"); }
inline int cb_frame_size = 32;
inline int cb_out(u8* buf) {
  if (!calls.send_frames) return 0;
  std::memset(buf, int(0xA0 + (calls.out_count & 0x0F)), size_t(cb_frame_size));
  ++calls.out_count;
  return 1;
}
inline void cb_in(int slot, const u8* data, u32 number) {
  calls.frames_in.push_back({slot, number});
  calls.frame_data.push_back(std::vector<u8>(data, data + cb_frame_size));
}
inline void cb_hint(const char* t, int frames) {
  calls.events.push_back(std::string("hint ") + t + " " + std::to_string(frames));
}
inline const char* cb_label(int slot) { return slot == 1 ? "P2" : ""; }

inline net_game_info test_game(u16 frame_size = 32, u8 max_players = 2, u32 accept_v1 = 0) {
  net_game_info g = {{'t', '9'}, 3,      max_players, frame_size, "TNET",  "match", accept_v1,
                     cb_begin,   cb_end, cb_out,      cb_in,      cb_hint, cb_label};
  return g;
}

inline void unset_switches() {
  for (const char* n : {"TNET_DEBUG", "TNET_HELLO_ROOM", "TNET_AUTOSTART", "TNET_SAY", "TNET_ROOM", "TNET_RENAME",
                        "TNET_SIM", "TNET_SIM_SEED"})
    unsetenv(n);
}

inline std::string str(const std::vector<u8>& v, size_t from, size_t n) {
  return std::string(v.begin() + long(from), v.begin() + long(from + n));
}

}  // namespace nettest
