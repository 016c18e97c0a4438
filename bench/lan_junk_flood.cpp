// Two members of a LAN session on loopback while a stranger floods the LAN
// host's port with junk datagrams. The hosting copy (this process: the LAN
// host and its own client on one thread) and the joined partner (a forked
// copy of the same client) each run the online frame loop as the game does:
// at most 60 frames a second, each frame first waiting at the frame gate
// (1 ms steps of a paused poll, lead from the measured ping, stall of at
// most 1000 ms), then one poll that sends the frame. Four threads send
// 64-byte datagrams from four ports at the given rate: junk (second
// argument 0), which the system itself drops where it can look at a
// datagram first, or datagrams with this game's header that no stranger has
// any business sending (1: a member list), which the host reads and drops
// after a look at their first bytes.
//
// Counters: the frames each member ran per second (60 when the flood costs
// nothing); the frames each member received from the other per second and
// the share of the other's frames that never arrived (by frame number: the
// newest number seen plus one, against the frames taken); and the CPU the
// hosting copy's thread used, in percent of one core.
//
// The second benchmark floods the host with valid HELLOs at 50,000 a second
// from the given number of source addresses (up to 16 ports, the addresses
// forged within 127.1.0.0/16, each HELLO from one of them at random), or
// (0) from 127.0.0.1 with a random port per datagram (a port of a pool of
// up to 4,096 sockets), from half a second before the partner connects to
// the end, while the hosting copy and the partner step at the given rate
// (3, 10, 25 or 60 steps a second: a starved copy's frame rate and a calm
// one's) until the session begins; it reports also the partner's join time
// (from its connect, its first HELLO, to the WELCOME that admits it) and
// the CPU the hosting copy's thread used in half a second of stepping in
// the lobby before the flood, in the half second when it answers the flood
// alone, and in a second of the session after the flood ended (in percent
// of one core).
//
// The third runs the session for 4 s, then floods the host with HELLOs at
// 50,000 a second from 65,536 forged addresses for the given number of
// seconds, then runs 10 s more, and reports the CPU the hosting copy's
// thread used in each of the three stretches, with the frames it ran a
// second in each.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/bench_main.h"
#include "core/platform.h"
#include "net/client.h"
#include "net/clock.h"
#include "net/net.h"
#include "net/nethost.h"
#include "net/sock.h"

namespace {

using steady = std::chrono::steady_clock;

u32 bench_ticks() {
  static const steady::time_point t0 = steady::now();
  return u32(std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - t0).count()) + 1;
}
s64 bench_wall() { return s64(std::time(nullptr)); }
void bench_sleep(u32 ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Frames taken from the partner while measuring, and the lowest and highest
// frame numbers among them.
struct Received {
  u32 frames = 0;
  u32 first = 0, last = 0;
  bool measuring = false;
};
Received received;
int cb_out(u8* buf) {
  std::memset(buf, 0x5A, 1024);
  return 1;
}
void cb_in(int, const u8*, u32 number) {
  if (!received.measuring) return;
  if (received.frames == 0) received.first = number;
  received.last = number;
  ++received.frames;
}

// What a member reports of its run.
struct Report {
  double fps = -1;        // frames run per second
  double in_per_s = 0;    // partner frames taken per second
  double lost_share = 1;  // partner frames that never arrived
  double join_ms = -1;    // connect to joined (the partner)
};

const net_game_info game = {{'q', '7'}, 1,       2,      1024,  "VDL_BENCH_NET", "game", 0,
                            nullptr,    nullptr, cb_out, cb_in, nullptr,         nullptr};

const double kFrame = 1.0 / 60.0;
const double kMeasure = 4.0;

// Runs the frame loop for the seconds (60 frames a second at most, the gate
// first); returns the hosting thread's CPU in percent of one core, and the
// frames run a second in *fps and, with `took_s`, the seconds it ran.
double frames_for(double seconds, double* fps, double* took_s = nullptr) {
  const double c0 = plat_thread_cpu_seconds();
  const steady::time_point start = steady::now();
  steady::time_point next = start;
  u32 frames = 0;
  while (std::chrono::duration<double>(steady::now() - start).count() < seconds) {
    while (!eng_net_may_advance(eng_net_auto_lead(), 1000)) {
      eng_net_poll_paused();
      bench_sleep(1);
    }
    eng_net_poll();
    ++frames;
    next += std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(kFrame));
    const steady::time_point now = steady::now();
    if (next > now)
      std::this_thread::sleep_until(next);
    else
      next = now;
  }
  const double took = std::chrono::duration<double>(steady::now() - start).count();
  *fps = frames / took;
  if (took_s) *took_s = took;
  return (plat_thread_cpu_seconds() - c0) / took * 100.0;
}

// Runs the frame loop until the session is on (polling each step_ms
// until then), then for kMeasure seconds; fps stays -1 when no session came
// about.
Report run_member(bool hosting, double* cpu_percent, void (*on_session)() = nullptr, double step_ms = 2) {
  Report r;
  const steady::time_point t0 = steady::now();
  const steady::time_point give_up = t0 + std::chrono::seconds(10);
  steady::time_point next_step = t0;
  while (!eng_net_session_active()) {
    next_step += std::chrono::duration_cast<steady::duration>(std::chrono::duration<double, std::milli>(step_ms));
    eng_net_poll_paused();
    if (r.join_ms < 0 && eng_net_connected())
      r.join_ms = std::chrono::duration<double, std::milli>(steady::now() - t0).count();
    if (eng_net_connected() && eng_net_roster_count() == 2 && !eng_net_self_ready()) eng_net_set_ready(1);
    if (hosting && eng_net_all_ready()) eng_net_request_start();
    if (steady::now() > give_up) return r;
    // A step that came late makes no burst of steps after it.
    if (next_step < steady::now()) next_step = steady::now();
    std::this_thread::sleep_until(next_step);
  }
  if (on_session) on_session();
  received = Received();
  received.measuring = true;
  double seconds = 0;
  const double cpu = frames_for(kMeasure, &r.fps, &seconds);
  received.measuring = false;
  if (cpu_percent) *cpu_percent = cpu;
  r.in_per_s = received.frames / seconds;
  const double sent = received.frames ? double(received.last - received.first) + 1 : 0;
  r.lost_share = sent > 0 ? 1.0 - received.frames / sent : 1.0;
  return r;
}

// Forks the partner: a fresh client of its own that joins the host at
// `port`, writes its report into the pipe and stays in the session until
// the host is done measuring. Returns the child's pid; the parent keeps the
// pipe's read end only.
pid_t start_partner(int port, const int pipe_fd[2], double step_ms = 2, int stay_s = 3) {
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fd[0]);
    eng_nethost_stop();
    eng_net_reset();
    eng_net_init(&game);
    eng_net_set_name("PARTNER");
    char server[32];
    std::snprintf(server, sizeof server, "127.0.0.1:%d", port);
    eng_net_set_server(server);
    eng_net_connect();
    const Report rep = run_member(false, nullptr, nullptr, step_ms);
    if (write(pipe_fd[1], &rep, sizeof rep) != sizeof rep) _exit(2);
    const steady::time_point end = steady::now() + std::chrono::seconds(stay_s);
    while (steady::now() < end) {
      eng_net_poll();
      bench_sleep(16);
    }
    _exit(0);
  }
  close(pipe_fd[1]);
  return child;
}

std::atomic<bool> flood_go;
void start_flood() { flood_go.store(true); }

// Sends junk datagrams from one port at the rate (per second) until told
// to stop; four of these run at a quarter of the rate each.
void flood(int port, int rate, int with_header, const std::atomic<bool>* stop, std::atomic<u64>* sent) {
  char ps[12];
  std::snprintf(ps, sizeof ps, "%d", port);
  net_addr to;
  sock_resolve("127.0.0.1", ps, &to);
  const int s = sock_open_udp(SOCK_IPV4);
  net_addr any;
  sock_resolve("127.0.0.1", "0", &any);
  sock_bind(s, &any);
  u8 junk[64];
  for (int i = 0; i < 64; ++i) junk[i] = u8(i * 37 + 11);
  if (with_header) net_finish(junk, 2, NK_ROSTER, 0, 1, game.id, game.version, 64 - NET_HDR);
  while (!flood_go.load() && !stop->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const steady::time_point start = steady::now();
  u64 n = 0;
  while (!stop->load()) {
    const double t = std::chrono::duration<double>(steady::now() - start).count();
    const u64 due = u64(t * rate);
    while (n < due) {
      junk[with_header ? 20 : 0] = u8(n);
      sock_send(s, junk, sizeof junk, &to);
      ++n;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  *sent += n;
  sock_close(s);
}

// A UDP port on 127.0.0.1 that was free a moment ago.
int free_port() {
  const int s = sock_open_udp(SOCK_IPV4);
  net_addr a;
  sock_resolve("127.0.0.1", "0", &a);
  sock_bind(s, &a);
  const int port = sock_local_port(s);
  sock_close(s);
  return port;
}

// A fresh host on a free port of loopback, named HOST; false when it could
// not start.
bool start_host() {
  eng_net_reset();
  *eng_net_settings() = net_settings{free_port(), "127.0.0.1", {"", "", "", ""}, 0};
  eng_net_init(&game);
  eng_net_set_name("HOST");
  return eng_net_host_start() != 0;
}

void BM_LanSessionUnderJunkFlood(benchmark::State& state) {
  const int rate = int(state.range(0));
  const int with_header = int(state.range(1));
  static const net_clock_fns clock = {bench_ticks, bench_wall, bench_sleep};
  net_set_clock(&clock);
  for (auto _ : state) {
    if (!start_host()) {
      state.SkipWithError("cannot host");
      return;
    }
    const int port = eng_nethost_port();
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    const pid_t child = start_partner(port, pipe_fd);
    std::atomic<bool> stop{false};
    std::atomic<u64> sent{0};
    flood_go.store(false);
    std::thread junk[4];
    for (std::thread& t : junk) t = std::thread(flood, port, rate / 4, with_header, &stop, &sent);
    double cpu = 0;
    const Report host = run_member(true, &cpu, start_flood);
    Report partner;
    if (read(pipe_fd[0], &partner, sizeof partner) != sizeof partner) partner.fps = -1;
    stop.store(true);
    for (std::thread& t : junk) t.join();
    close(pipe_fd[0]);
    int status = 0;
    waitpid(child, &status, 0);
    eng_net_host_stop();
    if (host.fps < 0 || partner.fps < 0) {
      state.SkipWithError("no session");
      return;
    }
    state.counters["host_fps"] = host.fps;
    state.counters["partner_fps"] = partner.fps;
    state.counters["host_frames_in_per_s"] = host.in_per_s;
    state.counters["host_lost_percent"] = host.lost_share * 100.0;
    state.counters["partner_frames_in_per_s"] = partner.in_per_s;
    state.counters["partner_lost_percent"] = partner.lost_share * 100.0;
    state.counters["host_thread_cpu_percent"] = cpu;
    state.counters["junk_sent_per_second"] = double(sent.load()) / kMeasure;
  }
  net_set_clock(nullptr);
}
BENCHMARK(BM_LanSessionUnderJunkFlood)
    ->Args({0, 0})
    ->Args({10000, 0})
    ->Args({50000, 0})
    ->Args({200000, 0})
    ->Args({50000, 1})
    ->Args({200000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Sends valid HELLOs at the rate (per second) from the addresses until told
// to stop: address k is port k % ports (sockets bound to 127.0.0.1) at
// 127.1.0.1 + k / ports, its source address given through IP_PKTINFO.
void hello_flood(int port, int rate, int addresses, const std::atomic<bool>* stop, std::atomic<u64>* sent) {
  char ps[12];
  std::snprintf(ps, sizeof ps, "%d", port);
  net_addr to;
  sock_resolve("127.0.0.1", ps, &to);
  // From 127.0.0.1, a port each datagram: a pool of sockets as large as the
  // descriptors allow (up to 4,096), one datagram a system call.
  const bool random_port = addresses == 0;
  int pool = 16;
  if (random_port) {
    rlimit lim;
    const u64 open_max = getrlimit(RLIMIT_NOFILE, &lim) == 0 ? u64(lim.rlim_cur) : 0;
    pool = open_max >= 4096 + 256 ? 4096 : open_max > 512 ? int(open_max) - 256 : 256;
  }
  const int nports = random_port ? pool : addresses < 16 ? addresses : 16;
  std::vector<int> socks(size_t(nports), SOCK_NONE);
  for (int i = 0; i < nports; ++i) {
    socks[i] = sock_open_udp(SOCK_IPV4);
    net_addr any;
    sock_resolve("127.0.0.1", "0", &any);
    sock_bind(socks[i], &any);
  }
  u8 hello[NET_HDR + NET_HELLO_PAYLOAD] = {};
  u8* p = hello + NET_HDR;
  p[0] = 1;
  p[1] = 'X';
  p[3] = 2;
  le16_store(p + 4, game.frame_size);
  const int len = net_finish(hello, 2, NK_HELLO, 1, 0, game.id, game.version, NET_HELLO_PAYLOAD);
  enum { BATCH = 64 };
  mmsghdr mh[BATCH];
  iovec iov[BATCH];
  char ctl[BATCH][CMSG_SPACE(sizeof(in_pktinfo))];
  u32 x = u32(addresses) * 2654435761u + 7;
  const steady::time_point start = steady::now();
  u64 n = 0;
  while (!stop->load()) {
    const double t = std::chrono::duration<double>(steady::now() - start).count();
    const u64 due = u64(t * rate);
    while (random_port && n < due) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      sock_send(socks[x % u32(nports)], hello, len, &to);
      ++n;
    }
    while (n < due) {
      // Each batch from one port at random, each HELLO of it from one of
      // that port's addresses at random.
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      const int sock_i = int(x % u32(nports));
      const int count = due - n < BATCH ? int(due - n) : int(BATCH);
      for (int i = 0; i < count; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const u32 ip = 0x7F010001u + (x % u32(addresses)) / u32(nports);
        std::memset(&mh[i], 0, sizeof mh[i]);
        std::memset(ctl[i], 0, sizeof ctl[i]);
        iov[i].iov_base = hello;
        iov[i].iov_len = size_t(len);
        mh[i].msg_hdr.msg_name = to.bytes;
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
        pi.ipi_spec_dst.s_addr = htonl(ip);
        std::memcpy(CMSG_DATA(c), &pi, sizeof pi);
      }
      const int k = sendmmsg(socks[sock_i], mh, unsigned(count), 0);
      n += u64(k > 0 ? k : count);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  *sent += n;
  for (int i = 0; i < nports; ++i) sock_close(socks[i]);
}

void BM_LanJoinUnderHelloFlood(benchmark::State& state) {
  const int addresses = int(state.range(0));
  const double step_ms = 1000.0 / double(state.range(1));
  const int rate = 50000;
  static const net_clock_fns clock = {bench_ticks, bench_wall, bench_sleep};
  net_set_clock(&clock);
  for (auto _ : state) {
    if (!start_host()) {
      state.SkipWithError("cannot host");
      return;
    }
    const int port = eng_nethost_port();
    // Half a second of the lobby before the flood.
    const steady::time_point quiet_start = steady::now();
    const double quiet_c0 = plat_thread_cpu_seconds();
    for (steady::time_point next = quiet_start; steady::now() - quiet_start < std::chrono::milliseconds(500);) {
      eng_net_poll_paused();
      next += std::chrono::duration_cast<steady::duration>(std::chrono::duration<double, std::milli>(step_ms));
      if (next < steady::now()) next = steady::now();
      std::this_thread::sleep_until(next);
    }
    const double quiet_cpu = (plat_thread_cpu_seconds() - quiet_c0) /
                             std::chrono::duration<double>(steady::now() - quiet_start).count() * 100.0;
    std::atomic<bool> stop{false};
    std::atomic<u64> sent{0};
    std::thread flooder(hello_flood, port, rate, addresses, &stop, &sent);
    // The flood takes hold (the hosting copy serving it) before the partner comes.
    const steady::time_point flood_start = steady::now();
    const double lobby_c0 = plat_thread_cpu_seconds();
    for (steady::time_point next = flood_start; steady::now() - flood_start < std::chrono::milliseconds(500);) {
      eng_net_poll_paused();
      next += std::chrono::duration_cast<steady::duration>(std::chrono::duration<double, std::milli>(step_ms));
      if (next < steady::now()) next = steady::now();
      std::this_thread::sleep_until(next);
    }
    const double lobby_cpu = (plat_thread_cpu_seconds() - lobby_c0) /
                             std::chrono::duration<double>(steady::now() - flood_start).count() * 100.0;
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0) {
      stop.store(true);
      flooder.join();
      state.SkipWithError("no pipe");
      return;
    }
    const pid_t child = start_partner(port, pipe_fd, step_ms);
    double cpu = 0;
    const Report host = run_member(true, &cpu, nullptr, step_ms);
    Report partner;
    if (read(pipe_fd[0], &partner, sizeof partner) != sizeof partner) partner.fps = -1;
    const double flood_s = std::chrono::duration<double>(steady::now() - flood_start).count();
    stop.store(true);
    flooder.join();
    // A second of the session after the flood (the partner stays in it for
    // three): the frame loop at 60 frames a second.
    const steady::time_point after_start = steady::now();
    const double after_c0 = plat_thread_cpu_seconds();
    for (steady::time_point next = after_start; steady::now() - after_start < std::chrono::seconds(1);) {
      eng_net_poll();
      next += std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(kFrame));
      if (next < steady::now()) next = steady::now();
      std::this_thread::sleep_until(next);
    }
    const double after_cpu = (plat_thread_cpu_seconds() - after_c0) /
                             std::chrono::duration<double>(steady::now() - after_start).count() * 100.0;
    close(pipe_fd[0]);
    int status = 0;
    waitpid(child, &status, 0);
    eng_net_host_stop();
    state.counters["partner_join_ms"] = partner.join_ms;
    state.counters["hello_sent_per_second"] = double(sent.load()) / flood_s;
    state.counters["host_quiet_cpu_percent"] = quiet_cpu;
    state.counters["host_lobby_cpu_percent"] = lobby_cpu;
    state.counters["host_after_flood_cpu_percent"] = after_cpu;
    if (host.fps < 0 || partner.fps < 0) {
      state.SkipWithError("no session");
      return;
    }
    state.counters["host_fps"] = host.fps;
    state.counters["partner_fps"] = partner.fps;
    state.counters["host_lost_percent"] = host.lost_share * 100.0;
    state.counters["partner_lost_percent"] = partner.lost_share * 100.0;
    state.counters["host_thread_cpu_percent"] = cpu;
  }
  net_set_clock(nullptr);
}
BENCHMARK(BM_LanJoinUnderHelloFlood)
    ->ArgsProduct({{1, 16, 256, 4096, 65536, 0}, {3, 10, 25, 60}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void BM_LanHostAfterALongHelloFlood(benchmark::State& state) {
  const int flood_s = int(state.range(0));
  static const net_clock_fns clock = {bench_ticks, bench_wall, bench_sleep};
  net_set_clock(&clock);
  for (auto _ : state) {
    if (!start_host()) {
      state.SkipWithError("cannot host");
      return;
    }
    const int port = eng_nethost_port();
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    const pid_t child = start_partner(port, pipe_fd, 2, flood_s + 20);
    const Report host = run_member(true, nullptr);
    Report partner;
    if (read(pipe_fd[0], &partner, sizeof partner) != sizeof partner) partner.fps = -1;
    close(pipe_fd[0]);
    double fps_before = 0, fps_during = 0, fps_after = 0;
    const double before = frames_for(4, &fps_before);
    std::atomic<bool> stop{false};
    std::atomic<u64> sent{0};
    std::thread flooder(hello_flood, port, 50000, 65536, &stop, &sent);
    const double during = frames_for(flood_s, &fps_during);
    stop.store(true);
    flooder.join();
    const double after = frames_for(10, &fps_after);
    int status = 0;
    waitpid(child, &status, 0);
    eng_net_host_stop();
    if (host.fps < 0 || partner.fps < 0) {
      state.SkipWithError("no session");
      return;
    }
    state.counters["cpu_before_percent"] = before;
    state.counters["cpu_during_percent"] = during;
    state.counters["cpu_after_percent"] = after;
    state.counters["fps_before"] = fps_before;
    state.counters["fps_during"] = fps_during;
    state.counters["fps_after"] = fps_after;
    state.counters["hello_sent_per_second"] = double(sent.load()) / flood_s;
  }
  net_set_clock(nullptr);
}
BENCHMARK(BM_LanHostAfterALongHelloFlood)->Arg(60)->Arg(600)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

VDL_BENCHMARK_MAIN()
