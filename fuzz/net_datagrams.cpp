// Fuzzes every receiver of network datagrams: the online client (connecting,
// in the lobby, in a session, with and without the loss simulator), the LAN
// host, LAN discovery and the room browser, through their byte entry points.
// Nothing goes on the network: every send is caught and checked to go only
// to an address that took part in the exchange, and every text the receivers
// keep must be free of control bytes.
//
// Input: byte 0 picks the receiver and options; then records of
// [control][time step][length low][length high][bytes]. The control byte's
// low bits pick the source address; unless its raw bit is set, the harness
// wraps the record in a well-formed header so that the fuzzer spends its
// time on the payloads: [kind][sequence, 0 = the one awaited][header
// flags: version 1, another game version][room][payload...].
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/client.h"
#include "net/clock.h"
#include "net/nethost.h"
#include "online/rooms.h"

namespace {

u32 now_ms;
u32 ticks() { return now_ms; }
s64 wall() { return 1700000000; }
void nap(u32 ms) { now_ms += ms; }

enum { N_SOURCES = 4 };
net_addr sources[N_SOURCES];  // [0] is the server the client and browser talk to
int allowed[N_SOURCES];

void check_send(int, const u8* d, int len, const net_addr* to) {
  if (!d || len <= 0 || len > NET_MAX_DGRAM) std::abort();
  for (int i = 0; i < N_SOURCES; ++i)
    if (allowed[i] && sock_same_addr(to, &sources[i])) return;
  std::abort();  // a datagram toward an address that never spoke
}

void check_text(const char* s, size_t cap) {
  const size_t n = strnlen(s, cap);
  if (n == cap) std::abort();
  for (size_t i = 0; i < n; ++i)
    if (!net_is_text(u8(s[i]))) std::abort();
}

int frame_size = 64;
void on_frame(int slot, const u8* data, u32) {
  if (slot < 0 || slot > 15) std::abort();
  volatile u8 sum = 0;
  for (int i = 0; i < frame_size; ++i) sum = u8(sum + data[i]);
}
int out_frame(u8* buf) {
  std::memset(buf, 0x55, size_t(frame_size));
  return 1;
}
void on_hint(const char* t, int) { check_text(t, 200); }
const char* label(int slot) { return slot == 1 ? "P2" : nullptr; }

net_game_info game_v2 = {{'q', '7'}, 1,       2,         64,       "FUZZNET", "game", 0,
                         nullptr,    nullptr, out_frame, on_frame, on_hint,   label};
net_game_info game_v1 = {{'q', '7'}, 1,       4,         64,       "FUZZNET", "game", 1,
                         nullptr,    nullptr, out_frame, on_frame, on_hint,   label};

void setup_once() {
  static int done;
  if (done) return;
  done = 1;
  static const net_clock_fns fns = {ticks, wall, nap};
  net_set_clock(&fns);
  sock_set_send_hook(check_send);
  const char* ports[N_SOURCES] = {"27750", "40001", "40002", "40003"};
  for (int i = 0; i < N_SOURCES; ++i) sock_resolve("127.0.0.1", ports[i], &sources[i]);
  *eng_net_settings() = net_settings{27750, "127.0.0.1", {"", "", "", ""}, 0};
}

void read_client_texts() {
  char b[256];
  eng_net_status(b, sizeof b);
  for (int i = 0; i < eng_net_roster_count(); ++i) {
    eng_net_roster(i, b, sizeof b, nullptr, nullptr);
    check_text(b, sizeof b);
  }
  for (int i = 0; i < eng_net_room_count(); ++i) {
    eng_net_room(i, nullptr, nullptr, nullptr, nullptr, b, sizeof b);
    check_text(b, sizeof b);
  }
  for (int i = 0; i < eng_net_chat_count(); ++i) {
    eng_net_chat_line(i, b, sizeof b);
    check_text(b, sizeof b);
  }
  for (int i = 0; i < eng_net_found_count(); ++i) {
    eng_net_found(i, b, sizeof b, nullptr, 0);
    check_text(b, sizeof b);
  }
}

}  // namespace

// The receivers log every join, host start and time-out, many times a
// second here: those lines go to /dev/null, while the sanitizers' reports
// keep the original error stream.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const int keep = dup(2);
  const int null = open("/dev/null", O_WRONLY);
  if (keep >= 0 && null >= 0) {
    __sanitizer_set_report_fd(reinterpret_cast<void*>(intptr_t(keep)));
    dup2(null, 2);
  }
  if (null >= 0) close(null);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* bytes, size_t len) {
  setup_once();
  if (len < 1) return 0;
  const int mode = bytes[0] & 3;
  const net_game_info* g = (bytes[0] & 4) ? &game_v1 : &game_v2;
  if (bytes[0] & 8)
    setenv("FUZZNET_SIM", "20,60,2,5,10", 1);
  else
    unsetenv("FUZZNET_SIM");
  now_ms = 100000;
  for (int& a : allowed) a = 0;

  eng_nethost_stop();
  eng_net_reset();
  eng_net_init(g);
  vdl_rooms_reset();
  if (mode == 0) {
    allowed[0] = 1;
    eng_net_set_server("127.0.0.1:27750");
    eng_net_connect();
  } else if (mode == 1) {
    eng_nethost_start(0, g);
  } else if (mode == 3) {
    allowed[0] = 1;
    vdl_rooms_query("127.0.0.1:27750", 1);
  }

  size_t pos = 1;
  u8 wrapped[NET_MAX_DGRAM + 64];
  while (pos + 4 <= len) {
    const int src = bytes[pos] % N_SOURCES;
    const int raw = (bytes[pos] >> 2) & 1;
    const int flags = bytes[pos] >> 3;
    now_ms += bytes[pos + 1] * 8u;
    size_t n = size_t(bytes[pos + 2] | (bytes[pos + 3] << 8));
    pos += 4;
    if (n > len - pos) n = len - pos;
    const u8* d = bytes + pos;
    pos += n;
    if (!raw && n >= 4 && n - 4 <= NET_MAX_PAYLOAD) {
      const int version = (d[2] & 1) ? 1 : 2;
      const u16 seq = d[1] ? d[1] : (mode == 0 ? nc.hello_seq : 1);
      const u16 gv = u16((d[2] & 2) ? g->version + 1 : g->version);
      const int plen = int(n - 4);
      std::memcpy(wrapped + net_hdr_len(version), d + 4, size_t(plen));
      const int wl = net_finish(wrapped, version, d[0], seq, d[3], g->id, gv, plen);
      d = wrapped;
      n = size_t(wl);
    }
    switch (mode) {
      case 0:
        eng_net_rx(d, int(n), &sources[src], now_ms);
        if (flags & 1) eng_net_poll();
        if (flags & 2) eng_net_poll_paused();
        if (flags & 4) eng_net_may_advance(2, 1000);
        if (flags & 8) eng_net_chat_send("hi");
        if (flags & 16) {
          eng_net_set_ready(1);
          eng_net_request_start();
          eng_net_switch_room(flags & 1 ? -1 : 3);
        }
        break;
      case 1:
        allowed[src] = 1;  // the host may answer whoever spoke to it
        eng_nethost_rx(d, int(n), &sources[src], now_ms);
        if (flags & 1) eng_nethost_tick(now_ms);
        break;
      case 2:
        eng_net_discovery_rx(d, int(n), &sources[src], now_ms);
        break;
      default:
        vdl_rooms_rx(d, int(n), &sources[src]);
        break;
    }
  }
  read_client_texts();
  for (int i = 0; i < vdl_rooms_count(); ++i) {
    const vdl_room_info* r = vdl_rooms_get(i);
    check_text(r->name, sizeof r->name);
    if (r->code[0] && !vdl_room_code_valid(r->code)) std::abort();
  }
  check_text(vdl_rooms_server_name(), 24);
  eng_net_disconnect();
  return 0;
}
