// Cost of the in-process LAN host relaying a two-member session on loopback:
// each member sends one FRAME of 1,024 bytes of frame data (a 1,049-byte
// datagram) per emulated frame, and the host forwards it to the other. One
// benchmark iteration is one 60 Hz frame: both FRAMEs sent, one host step,
// both relayed FRAMEs taken. The counters give the host thread's CPU time
// per relayed frame and the share of one core it needs at 60 frames per
// second (the goal is under 1%).
//
// The iterations run as fast as the machine allows, far faster than 60 a
// second, while the host relays only a member's share of its FRAMEs a
// second (made for 60 frames a second): the benchmark raises the share, as
// the tests that play faster than the display do, so that every frame
// counted is relayed. The host listens on a port the system picks, so that
// the benchmark meets no other program on the machine's network.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <poll.h>

#include <cstring>

#include "bench/bench_main.h"
#include "core/platform.h"
#include "net/clock.h"
#include "net/net.h"
#include "net/nethost.h"
#include "net/sock.h"
#include "net/wire.h"

namespace {

const net_game_info game = {{'q', '7'}, 1,       2,       1024,    "VDL_NET", "game", 0,
                            nullptr,    nullptr, nullptr, nullptr, nullptr,   nullptr};

struct Member {
  int s = SOCK_NONE;
  int slot = -1;
  u8 frame[NET_MAX_DGRAM];
  int frame_len = 0;
};

net_addr loopback(int port) {
  net_addr a;
  char p[12];
  std::snprintf(p, sizeof p, "%d", port);
  sock_resolve("127.0.0.1", p, &a);
  return a;
}

void send_msg(const Member& m, const net_addr& to, int kind, u16 seq, const u8* payload, int plen) {
  u8 d[NET_MAX_DGRAM];
  if (plen) std::memcpy(d + NET_HDR, payload, size_t(plen));
  sock_send(m.s, d, net_finish(d, 2, kind, seq, 0, game.id, game.version, plen), &to);
}

// The last datagram of the kind waiting on the member's socket; its payload
// is copied out. Returns the payload length, -1 when none came.
int take(Member& m, int kind, u8* payload, u16* seq) {
  int got = -1;
  for (;;) {
    u8 d[NET_MAX_DGRAM];
    net_addr from;
    const int n = sock_recv(m.s, d, sizeof d, &from);
    if (n < 0) break;
    net_msg msg;
    if (!net_parse(d, n, &game, &msg) || msg.kind != kind) continue;
    if (payload) std::memcpy(payload, msg.payload, size_t(msg.len));
    if (seq) *seq = msg.seq;
    got = msg.len;
  }
  return got;
}

// The host's answer of the kind to the member: the host is stepped and the
// member's socket read until it comes, waiting on the socket (not on a
// time) between tries; a bounded number of tries. Returns its payload
// length, -1 when none came.
int answer(Member& m, int kind, u8* payload, u16* seq) {
  for (int tries = 0; tries < 200; ++tries) {
    eng_nethost_poll();
    const int got = take(m, kind, payload, seq);
    if (got >= 0) return got;
    pollfd p = {m.s, POLLIN, 0};
    poll(&p, 1, 10);
  }
  return -1;
}

// The host's tick: the platform's, moved on by the benchmark (its wall
// clock and sleep stay the platform's).
u32 skip_ms = 0;
u32 moved_ticks() { return u32(SDL_GetTicks()) + skip_ms; }
// The time between a client's PINGs.
constexpr u32 kPingMs = 1000;

void stop(Member (&m)[2]) {
  for (Member& x : m) sock_close(x.s);
  eng_nethost_stop();
  net_set_clock(nullptr);
}

void BM_LanHostRelayTwoMembersAt60Hz(benchmark::State& state) {
  constexpr int kShare = 10000000;  // datagrams a second of each member
  *eng_net_settings() = net_settings{0, "127.0.0.1", {"", "", "", ""}, kShare};
  static const net_clock_fns clock = {moved_ticks, nullptr, nullptr};
  skip_ms = 0;
  net_set_clock(&clock);
  if (!eng_nethost_start(0, &game)) {
    state.SkipWithError("cannot start the LAN host");
    net_set_clock(nullptr);
    return;
  }
  const net_addr host = loopback(eng_nethost_port());
  Member m[2];
  for (Member& x : m) {
    x.s = sock_open_udp(SOCK_IPV4);
    net_addr any = loopback(0);
    sock_bind(x.s, &any);
  }
  // Join as a client does, each step on the host's answer: HELLO (WELCOME),
  // a PING at once and another one later (PONGs: the second shows the host
  // that the member is there, which a START needs), READY (the ROSTER),
  // START (the GO), and the GO acknowledged. The host's clock is moved on
  // by the time between a client's PINGs instead of waiting for it.
  for (int i = 0; i < 2; ++i) {
    u8 hello[NET_HELLO_PAYLOAD] = {1, u8('A' + i), 0, 2, 0, 4};
    send_msg(m[i], host, NK_HELLO, 1, hello, NET_HELLO_PAYLOAD);
    u8 w[NET_MAX_PAYLOAD];
    if (answer(m[i], NK_WELCOME, w, nullptr) < 11 || w[0] > 15) {
      state.SkipWithError("no WELCOME");
      return stop(m);
    }
    m[i].slot = w[0];
  }
  const u8 ping[4] = {1, 2, 3, 4};
  for (int again = 0; again < 2; ++again) {
    if (again) skip_ms += kPingMs;
    for (Member& x : m) {
      send_msg(x, host, NK_PING, 2, ping, 4);
      if (answer(x, NK_PONG, nullptr, nullptr) != 4) {
        state.SkipWithError("no PONG");
        return stop(m);
      }
    }
  }
  const u8 one = 1;
  for (Member& x : m) {
    send_msg(x, host, NK_READY, 3, &one, 1);
    if (answer(x, NK_ROSTER, nullptr, nullptr) < 0) {
      state.SkipWithError("no ROSTER after READY");
      return stop(m);
    }
  }
  send_msg(m[0], host, NK_START, 4, nullptr, 0);
  u32 sid = 0;
  for (Member& x : m) {
    u8 g[NET_MAX_PAYLOAD];
    u16 seq = 0;
    if (answer(x, NK_GO, g, &seq) < 5) {
      state.SkipWithError("no GO");
      return stop(m);
    }
    sid = le32_load(g);
    u8 ack[2];
    le16_store(ack, seq);
    send_msg(x, host, NK_GO_ACK, 0, ack, 2);
  }
  eng_nethost_poll();
  for (Member& x : m) take(x, NK_ROSTER, nullptr, nullptr);

  u32 number = 0;
  double host_cpu = 0;
  u64 relayed = 0;
  for (auto _ : state) {
    for (Member& x : m) {
      u8* p = x.frame + NET_HDR;
      le32_store(p, sid);
      le32_store(p + 4, number);
      p[8] = u8(x.slot);
      std::memset(p + 9, 0x5A, 1024);
      x.frame_len = net_finish(x.frame, 2, NK_FRAME, 0, 1, game.id, game.version, 1024 + 9);
      sock_send(x.s, x.frame, x.frame_len, &host);
    }
    ++number;
    const double t0 = plat_thread_cpu_seconds();
    eng_nethost_poll();
    host_cpu += plat_thread_cpu_seconds() - t0;
    for (Member& x : m) relayed += take(x, NK_FRAME, nullptr, nullptr) == 1024 + 9;
  }
  if (relayed != 2 * u64(state.iterations())) state.SkipWithError("a frame was not relayed");
  const double per_frame = relayed ? host_cpu / double(relayed) : 0;
  state.counters["datagram_bytes"] = double(m[0].frame_len);
  state.counters["host_cpu_us_per_relayed_frame"] = per_frame * 1e6;
  state.counters["host_core_percent_at_60Hz"] = host_cpu / double(state.iterations()) * 60 * 100;
  stop(m);
}
BENCHMARK(BM_LanHostRelayTwoMembersAt60Hz)->Unit(benchmark::kMicrosecond);

}  // namespace

VDL_BENCHMARK_MAIN()
