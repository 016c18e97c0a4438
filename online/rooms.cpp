// Room browser and room codes.
#include "online/rooms.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "net/clock.h"
#include "net/net.h"
#include "net/resolver.h"
#include "net/wire.h"

const char vdl_room_code_chars[] = "ACDEFGHJKLMNPQRTUVWXY34679";

namespace {

const char game_id[2] = {'q', '7'};

int sock = SOCK_NONE;
net_addr addr;
char resolved_for[64];
// The server text whose name is being looked up (empty: none), as host and
// port; the query goes out once its address is in.
char lookup_for[64];
char lookup_host[64], lookup_port[64];
// Why the latest query could not be sent: a resolver failure (below zero),
// 0 when none.
int problem;
u16 version;
int answered;
u32 sent_ms, last_send_ms;
char server_name[24];
int server_players;
int room_count;
vdl_room_info rooms[32];

void send_requests() {
  u8 d[NET_HDR + 400] = {};
  sock_send(sock, d, net_finish(d, 2, NK_INFO_REQ, 0, 0, game_id, version, NET_INFO_REQ_PAYLOAD), &addr);
  // The browser is no member: its room-list request carries 400 zero bytes.
  std::memset(d + NET_HDR, 0, 400);
  sock_send(sock, d, net_finish(d, 2, NK_ROOMS_REQ, 0, 0, game_id, version, 400), &addr);
  last_send_ms = net_ticks();
}

// The first up to max bytes of src, keeping only 0x20-0x7E.
void keep_printable(const u8* src, int n, int max, char* dst) {
  int k = 0;
  for (int i = 0; i < n && i < max; ++i)
    if (src[i] >= 0x20 && src[i] <= 0x7E) dst[k++] = char(src[i]);
  dst[k] = 0;
}

// Asks the resolver for the address of the server being looked up: taken
// as the server's once it is in.
int take_address() {
  net_addr a;
  const int found = resolver_lookup(lookup_host, lookup_port, &a);
  if (found == RESOLVER_WAITING) return found;
  if (found == RESOLVER_DONE) {
    addr = a;
    std::memcpy(resolved_for, lookup_for, sizeof resolved_for);
  } else {
    problem = found;
  }
  lookup_for[0] = 0;
  return found;
}

// Sends the requests to the server's address; 0 when no socket could be had.
int send_query() {
  if (sock == SOCK_NONE) {
    sock = sock_open_udp(SOCK_IPV4);
    if (sock == SOCK_NONE) return 0;
  }
  // Connected to the server asked, so that the kernel passes on its answers
  // only (the source check below stays for systems where this fails).
  sock_connect(sock, &addr);
  answered = 0;
  sent_ms = net_ticks();
  send_requests();
  return 1;
}

}  // namespace

int vdl_rooms_query(const char* server, int game_version) {
  sock_startup();
  version = u16(game_version);
  if (!server) server = "";
  problem = 0;
  if (strnlen(server, sizeof lookup_for) >= sizeof lookup_for) {
    // Cut to its room, the text would name another server.
    resolved_for[0] = 0;
    lookup_for[0] = 0;
    answered = 0;
    problem = RESOLVER_TOO_LONG;
    return 0;
  }
  // Answers of a server asked before count no more.
  if (std::strcmp(server, resolved_for) != 0) {
    resolved_for[0] = 0;
    answered = 0;
  }
  // The address is asked for at each query: the resolver keeps a name's
  // address for RESOLVER_KEEP_MS and looks the name up afresh after that.
  if (!lookup_for[0] || std::strcmp(server, lookup_for) != 0) {
    eng_net_split_server(server, lookup_host, sizeof lookup_host, lookup_port, sizeof lookup_port);
    std::snprintf(lookup_for, sizeof lookup_for, "%s", server);
  }
  const int found = take_address();
  if (found < 0) return 0;
  if (found == RESOLVER_WAITING) return 1;
  return send_query();
}

void vdl_rooms_rx(const u8* d, int n, const net_addr* from) {
  // Answers count only from the server that was asked.
  if (!resolved_for[0] || !sock_same_addr(from, &addr)) return;
  net_msg m;
  if (!net_parse_id(d, n, game_id, 0, &m)) return;
  const u8* p = m.payload;
  if (m.kind == NK_INFO && m.len > 0) {
    const int nl = p[0];
    if (m.len < nl + 3) return;
    keep_printable(p + 1, nl, 23, server_name);
    server_players = le16_load(p + 1 + nl);
  } else if (m.kind == NK_ROOMS && m.len > 0) {
    room_count = 0;
    int pos = 1;
    for (int i = 0; i < p[0] && room_count < 32; ++i) {
      net_room_raw r;
      const int next = net_read_room(p, m.len, pos, 2, &r);
      if (next < 0) break;
      vdl_room_info& e = rooms[room_count++];
      std::memset(&e, 0, sizeof e);
      e.id = r.number;
      e.version = r.version;
      e.started = r.started;
      e.players = r.players;
      e.max_players = r.max_players;
      keep_printable(r.name, r.name_len, 31, e.name);
      const char* blank = std::strrchr(e.name, ' ');
      if (blank && vdl_room_code_valid(blank + 1)) std::memcpy(e.code, blank + 1, 5);
      pos = next;
    }
    answered = 1;
  }
}

int vdl_rooms_poll() {
  if (lookup_for[0]) {
    const int found = take_address();
    if (found == RESOLVER_WAITING) return 0;
    if (found < 0 || !send_query()) return -1;
  }
  if (sock == SOCK_NONE) return 0;
  u8 buf[1500];
  for (int i = 0; i < 16; ++i) {
    net_addr from;
    const int n = sock_recv(sock, buf, sizeof buf, &from);
    if (n == SOCK_OVERSIZE) continue;
    if (n < NET_HDR) break;
    vdl_rooms_rx(buf, n, &from);
  }
  const u32 now = net_ticks();
  if (!answered && now - last_send_ms >= VDL_ROOMS_RESEND_MS && now - sent_ms < VDL_ROOMS_ANSWER_MS) send_requests();
  return 0;
}

int vdl_rooms_busy() {
  return lookup_for[0] || (sock != SOCK_NONE && !answered && net_ticks() - sent_ms < VDL_ROOMS_ANSWER_MS);
}
const char* vdl_rooms_looking_up() { return lookup_for[0] ? lookup_host : nullptr; }
int vdl_rooms_problem() { return problem; }
int vdl_rooms_answered() { return answered; }
int vdl_rooms_count() { return room_count; }
const vdl_room_info* vdl_rooms_get(int index) { return (index >= 0 && index < room_count) ? &rooms[index] : nullptr; }
const char* vdl_rooms_server_name() { return server_name; }
int vdl_rooms_server_players() { return server_players; }

void vdl_rooms_close() {
  sock_close(sock);
  sock = SOCK_NONE;
  answered = 0;
  lookup_for[0] = 0;
}

void vdl_rooms_reset() {
  vdl_rooms_close();
  resolved_for[0] = 0;
  problem = 0;
  room_count = 0;
  server_name[0] = 0;
  server_players = 0;
  sent_ms = last_send_ms = 0;
}

void vdl_room_code_make(char* buf) {
  u64 s = u64(SDL_GetPerformanceCounter()) ^ (u64(net_ticks()) << 32);
  for (int i = 0; i < 4; ++i) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    buf[i] = vdl_room_code_chars[(s >> 33) % 26];
  }
  buf[4] = 0;
}

int vdl_room_code_valid(const char* text) {
  if (!text || strnlen(text, 5) != 4) return 0;
  for (int i = 0; i < 4; ++i)
    if (!std::strchr(vdl_room_code_chars, text[i])) return 0;
  return 1;
}
