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
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/bench_main.h"
#include "core/platform.h"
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

void BM_LanHostRelayTwoMembersAt60Hz(benchmark::State& state) {
  constexpr int kShare = 10000000;  // datagrams a second of each member
  *eng_net_settings() = net_settings{0, "127.0.0.1", {"", "", "", ""}, kShare};
  if (!eng_nethost_start(0, &game)) {
    state.SkipWithError("cannot start the LAN host");
    return;
  }
  const net_addr host = loopback(eng_nethost_port());
  Member m[2];
  for (Member& x : m) {
    x.s = sock_open_udp(SOCK_IPV4);
    net_addr any = loopback(0);
    sock_bind(x.s, &any);
  }
  // Join, ready, start, acknowledge the GO.
  for (int i = 0; i < 2; ++i) {
    u8 hello[NET_HELLO_PAYLOAD] = {1, u8('A' + i), 0, 2, 0, 4};
    send_msg(m[i], host, NK_HELLO, 1, hello, NET_HELLO_PAYLOAD);
    eng_nethost_poll();
    u8 w[NET_MAX_PAYLOAD];
    if (take(m[i], NK_WELCOME, w, nullptr) < 11 || w[0] > 15) {
      state.SkipWithError("no WELCOME");
      return;
    }
    m[i].slot = w[0];
  }
  const u8 one = 1;
  for (Member& x : m) send_msg(x, host, NK_READY, 2, &one, 1);
  eng_nethost_poll();
  send_msg(m[0], host, NK_START, 3, nullptr, 0);
  eng_nethost_poll();
  u32 sid = 0;
  for (Member& x : m) {
    u8 g[NET_MAX_PAYLOAD];
    u16 seq = 0;
    if (take(x, NK_GO, g, &seq) < 5) {
      state.SkipWithError("no GO");
      return;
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
  for (Member& x : m) sock_close(x.s);
  eng_nethost_stop();
}
BENCHMARK(BM_LanHostRelayTwoMembersAt60Hz)->Unit(benchmark::kMicrosecond);

}  // namespace

VDL_BENCHMARK_MAIN()
