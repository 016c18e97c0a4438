// LAN discovery (INFO requests to the configured targets, the answers of up
// to eight hosts, joining the first free one) and hosting through the
// in-process LAN host.
#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "net/client.h"
#include "net/clock.h"
#include "net/log_text.h"
#include "net/nethost.h"
#include "net/resolver.h"

static void send_info_requests() {
  const net_game_info* g = net_g();
  const net_settings* s = eng_net_settings();
  char port[12];
  std::snprintf(port, sizeof port, "%d", s->port);
  for (const auto& target : s->discovery) {
    if (!target[0]) continue;
    // A named target is asked for on each round and used once its
    // address is in.
    net_addr a;
    if (resolver_lookup(target, port, &a) != RESOLVER_DONE) continue;
    u8 d[NET_HDR + NET_INFO_REQ_PAYLOAD] = {};
    sock_send(nc.dsock, d, net_finish(d, 2, NK_INFO_REQ, 0, 0, g->id, g->version, NET_INFO_REQ_PAYLOAD), &a);
    if (g->accept_v1) {
      std::memset(d, 0, sizeof d);
      sock_send(nc.dsock, d, net_finish(d, 1, NK_INFO_REQ, 0, 0, g->id, g->version, NET_INFO_REQ_PAYLOAD), &a);
    }
  }
}

static void close_discovery() {
  sock_close(nc.dsock);
  nc.dsock = SOCK_NONE;
}

void net_discovery_reset() {
  close_discovery();
  nc.found_n = 0;
  nc.d_auto = 0;
}

// A second call starts the search over, closing the old socket first. The found list is emptied
// only once the new socket is ready, so a failed start keeps the earlier finds and leaves its
// cause in the note.
void eng_net_discover() {
  net_g();
  sock_startup();
  close_discovery();
  nc.dsock = sock_open_udp(SOCK_IPV4);
  if (nc.dsock == SOCK_NONE || !sock_set_broadcast(nc.dsock)) {
    close_discovery();
    std::strcpy(nc.note, "socket failed");
    nc.end_cause = NET_END_SOCKET;
    return;
  }
  nc.found_n = 0;
  nc.d_start = net_ticks();
  send_info_requests();
  nc.d_tx = nc.d_start;
}

int eng_net_discovering() { return nc.dsock != SOCK_NONE; }

void eng_net_discover_autojoin(int flag) { nc.d_auto = flag != 0; }

void eng_net_discovery_rx(const u8* d, int n, const net_addr* from, u32 now) {
  (void)now;
  const net_game_info* g = net_g();
  if (n > NET_DISCOVERY_DGRAM) return;
  net_msg m;
  if (!net_parse(d, n, g, &m) || m.kind != NK_INFO) return;
  const u8* p = m.payload;
  int nl;
  if (m.version == 2) {
    // The payload is a length byte, the name and three 16-bit counts, 7 bytes plus the name. A
    // name of 5 bytes needs 12, with the counts at offsets 6, 8 and 10. The test for one byte
    // comes first so that p[0] is read only when it exists.
    if (m.len < 1 || m.len < 7 + p[0]) return;
    nl = p[0];
  } else {
    if (m.len < 3 || m.len < 3 + p[2]) return;
    nl = p[2];
  }
  int idx = -1;
  for (int i = 0; i < nc.found_n; ++i)
    if (sock_same_addr(&nc.found[i].addr, from)) idx = i;
  // A version 2 answer replaces what a version 1 answer left for the same host, never the other
  // way round, so the order in which the two arrive does not matter.
  if (idx >= 0 && m.version == 1) return;
  if (idx < 0) {
    if (nc.found_n >= NET_FOUND_MAX) return;
    idx = nc.found_n++;
  }
  net_found_host& h = nc.found[idx];
  h.addr = *from;
  char host[64];
  if (!sock_numeric_host(from, host, sizeof host)) std::strcpy(host, "?");
  const unsigned port = sock_family(from) == SOCK_IPV4 ? unsigned(sock_port(from)) : unsigned(eng_net_settings()->port);
  std::snprintf(h.text, sizeof h.text, "%s:%u", host, port);
  if (m.version == 2) {
    net_name_keep(p + 1, nl < NET_NAME_MAX ? nl : NET_NAME_MAX, h.name);
    h.players = le16_load(p + 1 + nl);
    h.rooms = le16_load(p + 3 + nl);
    h.busy = h.rooms != 0 && le16_load(p + 5 + nl) == 0;
  } else {
    net_name_keep(p + 3, nl < NET_NAME_MAX ? nl : NET_NAME_MAX, h.name);
    h.players = p[1];
    h.rooms = 0;
    h.busy = p[0] != 0;
  }
  if (net_debug_on()) {
    char shown[net_log_text_room(NET_NAME_MAX)];
    vdl_log("[NET] found %s '%s' %d player(s)\n", h.text, net_log_text(h.name, shown, sizeof shown), h.players);
  }
}

void net_discovery_service() {
  const u32 now = net_ticks();
  u8 buf[NET_DISCOVERY_DGRAM];
  for (int i = 0; i < 16 && nc.dsock != SOCK_NONE; ++i) {
    net_addr from;
    const int n = sock_recv(nc.dsock, buf, sizeof buf, &from);
    if (n == SOCK_OVERSIZE) continue;
    if (n < 0) break;
    eng_net_discovery_rx(buf, n, &from, now);
  }
  if (nc.dsock != SOCK_NONE) {
    // When polled often enough, a search asks at 0, 1000, 2000 and 3000 ms and closes its socket
    // at 4000. The unsigned differences stay right when the tick wraps.
    if (now - nc.d_tx >= NET_DISCOVERY_RESEND_MS && now - nc.d_start < NET_DISCOVERY_MS) {
      send_info_requests();
      nc.d_tx = now;
    }
    if (now - nc.d_start >= NET_DISCOVERY_MS) close_discovery();
  }
  if (nc.d_auto && nc.found_n > 0 && nc.st == ST_OFFLINE && !nc.found[0].busy) {
    // Cleared before connecting, so one request to join leads to one attempt, even when that
    // attempt fails.
    nc.d_auto = 0;
    char text[sizeof nc.found[0].text];
    std::memcpy(text, nc.found[0].text, sizeof text);
    if (eng_net_set_server(text)) eng_net_connect();
  }
}

int eng_net_found_count() { return nc.found_n; }

int eng_net_found(int index, char* label, int label_size, char* addr, int addr_size) {
  if (index < 0 || index >= nc.found_n) return 0;
  const net_found_host& h = nc.found[index];
  if (label && label_size > 0)
    std::snprintf(label, size_t(label_size), "%s  %s  %d player(s)%s", h.name, h.text, h.players,
                  h.busy ? "  [race running]" : "");
  if (addr && addr_size > 0) std::snprintf(addr, size_t(addr_size), "%s", h.text);
  return 1;
}

int eng_net_host_start() {
  const net_game_info* g = net_g();
  if (eng_nethost_running()) return 1;
  if (nc.st != ST_OFFLINE) eng_net_disconnect();
  const int port = eng_net_settings()->port;
  if (!eng_nethost_start(port, g)) {
    std::snprintf(nc.note, sizeof nc.note, "cannot host: port %d is busy", port);
    nc.end_cause = NET_END_OTHER;
    return 0;
  }
  eng_nethost_set_name(nc.my_name);
  if (!eng_net_set_server("127.0.0.1")) {
    eng_nethost_stop();
    return 0;
  }
  return eng_net_connect();
}

void eng_net_host_stop() {
  eng_net_disconnect();
  eng_nethost_stop();
}

int eng_net_hosting() { return eng_nethost_running(); }
