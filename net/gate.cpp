// The frame gate (a member may run at most a given number of frames ahead
// of the slowest other member, for at most a given stall) and the loss
// simulator that drops, delays and holds back the server's datagrams when
// the SIM switch asks for it.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "net/client.h"
#include "net/clock.h"

// Holds play back while this client is too far ahead of the slowest other member, and can worsen
// the incoming link on purpose for tests. eng_net_wait polls and asks eng_net_may_advance in turn
// until the lead has shrunk or the stall limit is reached. The simulator works apart from the
// gate: net_sim_take drops or queues a datagram, and net_sim_release later passes the queued ones
// to net_handle in order.
int eng_net_lead() {
  if (nc.st != ST_SESSION || nc.roster_n == 0) return 0;
  s64 slowest = -1;
  for (int i = 0; i < nc.roster_n; ++i) {
    const int slot = nc.roster[i].slot;
    if (slot >= NET_SLOTS || slot == nc.my_slot) continue;
    // Takes the number each member would send next, 0 for one not heard yet. With last frames 41
    // and 39 from two members and frame_seq at 45, the slowest next is 40 and the lead 5.
    const s64 next = nc.last_fseq[slot] == NET_NO_FRAME ? 0 : s64(nc.last_fseq[slot]) + 1;
    if (slowest < 0 || next < slowest) slowest = next;
  }
  if (slowest < 0) return 0;
  s64 lead = s64(nc.frame_seq) - slowest;
  if (lead > INT_MAX) lead = INT_MAX;
  if (lead < -INT_MAX) lead = -INT_MAX;
  return int(lead);
}

int eng_net_may_advance(int lead_limit, u32 max_stall_ms) {
  net_g();
  const int lead = eng_net_lead();
  if (lead <= lead_limit) {
    nc.stall_t0 = 0;
    return 1;
  }
  const u32 now = net_ticks();
  // Zero means that no stall is running, so a tick of 0 is stored as 1. After the limit the mark
  // stays: further calls pass at once while the lead is still too large, and only a lead within
  // the limit lets a later stall have its full time again.
  if (nc.stall_t0 == 0) nc.stall_t0 = now ? now : 1;
  const u32 stalled = now - nc.stall_t0;
  if (stalled < max_stall_ms) {
    ++nc.n_stall;
    return 0;
  }
  if (net_debug_on() && u64(stalled) < u64(max_stall_ms) + 20) {
    char line[NET_SLOTS * 24 + 96];
    int at = std::snprintf(line, sizeof line, "[NET] stall timeout (lead %d, sent %u, from peers:", lead,
                           unsigned(nc.frame_seq));
    for (int i = 0; i < nc.roster_n; ++i) {
      const int slot = nc.roster[i].slot;
      if (slot >= NET_SLOTS || slot == nc.my_slot) continue;
      at += std::snprintf(line + at, sizeof line - size_t(at), " %d:%d", slot, int(nc.last_fseq[slot]));
    }
    vdl_log("%s): running on\n", line);
  }
  return 1;
}

int eng_net_auto_lead() {
  const s64 ping = nc.ping_ms > 0 ? nc.ping_ms : 0;
  // The ping in frames at 60 per second, rounded up, plus 2. A ping of 55 ms gives 4299 / 1000 = 4
  // and so a lead of 6; with no ping measured the lead is 2.
  const s64 lead = (ping * 60 + 999) / 1000 + 2;
  return lead > INT_MAX ? INT_MAX : int(lead);
}

u32 eng_net_stall_frames() { return nc.n_stall; }

static void resend_last_frame() {
  if (nc.st != ST_SESSION || !nc.have_last_frame || nc.sock == SOCK_NONE) return;
  const int plen = net_g()->frame_size + 9;
  net_send(nc.proto, NK_FRAME, 0, nc.last_frame, plen);
}

u32 eng_net_wait(int lead_limit, u32 max_stall_ms) {
  const u32 start = net_ticks();
  if (eng_net_may_advance(lead_limit, max_stall_ms)) return net_ticks() - start;
  u32 last_resend = start;
  for (;;) {
    eng_net_poll_paused();
    const u32 now = net_ticks();
    // If the last frame was lost, the partner may be waiting for this client while this client
    // waits for it. Repeating the frame lets both go on.
    if (now - last_resend >= 20) {
      resend_last_frame();
      last_resend = now;
    }
    net_sleep_ms(1);
    if (eng_net_may_advance(lead_limit, max_stall_ms)) return net_ticks() - start;
  }
}

// ---- Loss simulator ----

static u32 draw() {
  nc.sim_rng = nc.sim_rng * 1103515245u + 12345u;
  return nc.sim_rng >> 8;
}

// Up to max decimal numbers separated by commas; returns how many were read.
static int read_numbers(const char* s, int* out, int max) {
  int got = 0;
  while (got < max) {
    char* end = nullptr;
    errno = 0;
    long x = std::strtol(s, &end, 10);
    if (end == s) break;
    if (x > INT_MAX) x = INT_MAX;
    if (x < INT_MIN) x = INT_MIN;
    out[got++] = int(x);
    if (*end != ',') break;
    s = end + 1;
  }
  return got;
}

static void sim_configure() {
  // Replaces the -1 first, so that a missing switch or a failed allocation is not tried again at
  // each datagram.
  nc.sim_loss = 0;
  const char* v = net_switch("SIM");
  if (!v || !*v) return;
  const char* prefix = net_g()->env_prefix ? net_g()->env_prefix : "ENG_NET";
  int f[5] = {0, nc.sim_jit, 1, nc.sim_delay, nc.sim_djit};
  if (read_numbers(v, f, 5) < 1) f[0] = 0;
  const char* seed = net_switch("SIM_SEED");
  if (seed) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long x = std::strtoull(seed, &end, 0);
    if (end == seed || *end || errno) {
      char shown[40];
      net_text_keep(reinterpret_cast<const u8*>(seed), int(strnlen(seed, 39)), shown, 39);
      vdl_log("[NET] %s_SIM_SEED: '%s' is no number, seed %u kept\n", prefix, shown, unsigned(nc.sim_rng));
    } else {
      nc.sim_rng = u32(x);
    }
  }
  nc.simq = static_cast<net_sim_entry*>(std::malloc(sizeof(net_sim_entry) * NET_SIMQ));
  if (!nc.simq) return;
  nc.sim_loss = f[0] < 0 ? 0 : f[0];  // below 0 drops nothing, as 0 does; -1 would read as not configured
  nc.sim_jit = f[1];
  nc.sim_burst = f[2] <= 0 ? 1 : f[2];
  nc.sim_delay = f[3] < 0 ? 0 : f[3];
  nc.sim_djit = f[4] < 0 ? 0 : f[4];
  nc.simq_head = nc.simq_n = 0;
  vdl_log("[NET] %s_SIM: loss %d%%, stalls of %d ms (~1 per 2 s), burst %d, delay %d+0..%d ms\n", prefix, nc.sim_loss,
          nc.sim_jit, nc.sim_burst, nc.sim_delay, nc.sim_djit);
}

static int sim_active() {
  return nc.simq && (nc.sim_loss > 0 || nc.sim_jit > 0 || nc.sim_delay > 0 || nc.sim_djit > 0);
}

// t is strictly after ref on the wrapping tick scale.
static int after(u32 t, u32 ref) { return s32(t - ref) > 0; }

int net_sim_take(const u8* d, int n, u32 now) {
  // -1 is "not configured yet"; a loss the switch sets below 0 is a value like any other.
  if (nc.sim_loss == -1) sim_configure();
  if (!sim_active()) return 0;
  if (nc.sim_left > 0) {
    --nc.sim_left;
    return 1;
  }
  if (s64(draw() % 100) < nc.sim_loss) {
    nc.sim_left = nc.sim_burst - 1;
    return 1;
  }
  if (nc.sim_jit > 0 && net_time_reached(now, nc.sim_hold_until) && now != nc.sim_last) {
    const u32 since = now - nc.sim_last;
    // The chance grows with the time since the last datagram, which for gaps up to 100 ms gives
    // about one hold per 2000 ms at any datagram rate: 16 ms apart, each has 16 chances in 2000. A
    // sim_jit of 200 then holds for 100 to 200 ms.
    if (draw() % 2000 < (since < 100 ? since : 100)) {
      const u32 half = u32(nc.sim_jit) / 2;
      nc.sim_hold_until = now + half + draw() % (half + 1);
    }
  }
  nc.sim_last = now;
  if (nc.simq_n >= NET_SIMQ || n < 0 || n > NET_MAX_DGRAM) return 1;
  u32 release = after(nc.sim_hold_until, now) ? nc.sim_hold_until : now;
  if (nc.sim_delay || nc.sim_djit) {
    const u32 extra = nc.sim_djit > 0 ? draw() % (u32(nc.sim_djit) + 1) : 0;
    const u32 t = now + u32(nc.sim_delay) + extra;
    if (after(t, release)) release = t;
    // net_sim_release looks only at the head, so release times must not fall along the queue. With
    // a delay of 100 and a spread of 50, a datagram at tick 0 may get 140 and the next, at 10,
    // only 115; it is raised to 140.
    if (nc.simq_n > 0 && after(nc.sim_at_last, release)) release = nc.sim_at_last;
  }
  nc.sim_at_last = release;
  net_sim_entry& e = nc.simq[(nc.simq_head + nc.simq_n) % NET_SIMQ];
  e.release = s32(release);
  e.len = n;
  std::memcpy(e.bytes, d, size_t(n));
  ++nc.simq_n;
  return 1;
}

void net_sim_release(u32 now) {
  while (nc.simq_n > 0 && nc.sock != SOCK_NONE && net_time_reached(now, u32(nc.simq[nc.simq_head].release))) {
    u8 bytes[NET_MAX_DGRAM];
    const net_sim_entry& e = nc.simq[nc.simq_head];
    const int n = e.len;
    // Copied out and taken off the queue before it is handled, so that handling may empty the
    // queue or close the socket; the loop tests both again.
    std::memcpy(bytes, e.bytes, size_t(n));
    nc.simq_head = (nc.simq_head + 1) % NET_SIMQ;
    --nc.simq_n;
    net_handle(bytes, n, now);
  }
}

void net_sim_empty() {
  nc.simq_head = 0;
  nc.simq_n = 0;
  nc.sim_left = 0;
}

void net_gate_reset() { nc.stall_t0 = 0; }
