// The online client's connection: server address, join, leave and failure,
// the poll with its receive loop and state timers, and the messages of the
// server that drive the state (WELCOME, ROSTER, GO, FRAME, PONG).
#include "net/client.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "net/clock.h"
#include "net/log_text.h"
#include "net/nethost.h"
#include "net/resolver.h"

static const net_game_info g_none = {{'z', 'z'}, 1,       2,       1,       "ENG_NET", "game", 0,
                                     nullptr,    nullptr, nullptr, nullptr, nullptr,   nullptr};

// The client's receive buffer, like the LAN host's, holds a few frames of a
// 50 Mbit/s flood; a poll reads at most NET_CLIENT_DRAIN_MAX datagrams, so
// that a server sending faster than they can be read cannot hold up the
// emulated frame.
enum { NET_CLIENT_RECV_BUFFER = 1 << 20, NET_CLIENT_DRAIN_MAX = 8192 };

static const char* const st_name[] = {"OFFLINE", "CONNECTING", "LOBBY", "SESSION"};

net_client nc;
int eng_net_room_request;
char eng_net_room_request_name[32];

static net_settings settings = {NET_PORT, "0.0.0.0", {"255.255.255.255", "127.0.0.1", "", ""}, NET_MEMBER_SHARE};
static int exit_hook_set;

// The first sequence number, drawn from the clocks as the LAN host draws
// its GO numbers. A WELCOME is taken for this client's HELLO by its number
// alone: numbers that started at 1 would let a sender that forges this
// client's address and port, and does not hear the server, have it admitted
// under another name by HELLOs numbered 1, 2, 3 in that name.
static u16 first_seq() {
  u32 x = u32(net_wall_seconds()) ^ (net_ticks() * 2654435761u) ^ 0x9E3779B9u;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  const u16 s = u16(x >> 16);
  return s ? s : 1;
}

static void init_state() {
  std::free(nc.simq);
  std::memset(&nc, 0, sizeof nc);
  nc.sock = SOCK_NONE;
  nc.dsock = SOCK_NONE;
  std::strcpy(nc.my_name, "PLAYER");
  nc.proto = 2;
  nc.next_seq = first_seq();
  nc.my_slot = -1;
  nc.ping_ms = -1;
  nc.debug = -1;
  nc.autostart = -1;
  nc.sim_loss = -1;
  nc.sim_burst = 1;
  nc.sim_rng = 12345;
  for (u32& f : nc.last_fseq) f = NET_NO_FRAME;
}
static const int state_ready = (init_state(), 1);

void eng_net_reset() {
  (void)state_ready;
  sock_close(nc.sock);
  sock_close(nc.dsock);
  init_state();
  eng_net_room_request = 0;
  eng_net_room_request_name[0] = 0;
}

net_settings* eng_net_settings() { return &settings; }

const net_game_info* net_g() {
  if (!nc.G) nc.G = &g_none;
  return nc.G;
}

int net_debug_on() { return nc.debug > 0; }

const char* net_switch(const char* suffix) {
  const net_game_info* g = net_g();
  char name[96];
  std::snprintf(name, sizeof name, "%s_%s", g->env_prefix ? g->env_prefix : "ENG_NET", suffix);
  return std::getenv(name);
}

static const char* session_word() {
  const char* w = net_g()->session_word;
  return (w && *w) ? w : "game";
}

u16 net_take_seq() { return nc.next_seq++; }

void net_enter(int state) {
  if (state == nc.st) return;
  const int old = nc.st;
  if (net_debug_on()) vdl_log("[NET] %s -> %s\n", st_name[old], st_name[state]);
  nc.st = state;
  nc.t_state = net_ticks();
  if (old == ST_SESSION && net_g()->session_end) net_g()->session_end();
}

void net_clear_pending() {
  nc.pend_ready = 0;
  nc.pend_start = 0;
}

static void clear_membership() {
  net_clear_pending();
  nc.my_slot = -1;
  nc.roster_n = 0;
  nc.session_id = 0;
  nc.my_room = 0;
}

void net_fail(int cause, const char* text) {
  if (net_debug_on()) vdl_log("[NET] fail: %s\n", text);
  std::snprintf(nc.note, sizeof nc.note, "%s", text);
  nc.end_cause = cause;
  nc.end_reason = 0;
  sock_close(nc.sock);
  nc.sock = SOCK_NONE;
  clear_membership();
  net_enter(ST_OFFLINE);
}

void net_send_room(int version, int kind, u16 seq, u16 room, const u8* payload, int plen) {
  if (nc.sock == SOCK_NONE || plen < 0 || plen > NET_MAX_PAYLOAD) return;
  const net_game_info* g = net_g();
  u8 d[NET_MAX_DGRAM];
  const int h = net_hdr_len(version);
  if (plen) std::memcpy(d + h, payload, size_t(plen));
  const int len = net_finish(d, version, kind, seq, room, g->id, g->version, plen);
  if (len) sock_send(nc.sock, d, len, &nc.srv);
}

void net_send(int version, int kind, u16 seq, const u8* payload, int plen) {
  net_send_room(version, kind, seq, nc.my_room, payload, plen);
}

void net_send_leave_twice() {
  net_send(nc.proto, NK_LEAVE, 0, nullptr, 0);
  net_send(nc.proto, NK_LEAVE, 0, nullptr, 0);
}

int net_wire_name(char* out) {
  const int n = net_name_keep(reinterpret_cast<const u8*>(nc.my_name), int(std::strlen(nc.my_name)), out);
  if (n) return n;
  std::strcpy(out, "?");
  return 1;
}

static void send_hello_version(int version) {
  const net_game_info* g = net_g();
  u8 p[NET_HELLO_PAYLOAD];
  std::memset(p, 0, sizeof p);
  char name[NET_NAME_MAX + 1];
  const int n = net_wire_name(name);
  p[0] = u8(n);
  std::memcpy(p + 1, name, size_t(n));
  const int sel = nc.hello_room_sel;
  if (version == 1) {
    int plen = n + 1;
    if (sel >= 1 && sel <= 254) p[plen++] = u8(sel);
    net_send_room(1, NK_HELLO, nc.hello_seq, 0, p, plen);
    return;
  }
  const int req = sel > 0 ? 1 : sel < 0 ? 2 : 0;
  p[n + 1] = u8(req);
  p[n + 2] = g->max_players;
  le16_store(p + n + 3, g->frame_size);
  int m = 0;
  if (req == 2)
    m = net_text_keep(reinterpret_cast<const u8*>(nc.hello_room_name), int(strnlen(nc.hello_room_name, 31)),
                      reinterpret_cast<char*>(p + n + 6), NET_ROOM_NAME_MAX);
  p[n + 6 + m] = 0;  // the text helper's terminating zero lands in the fill
  p[n + 5] = u8(m);
  net_send_room(2, NK_HELLO, nc.hello_seq, req == 1 ? u16(sel) : 0, p, NET_HELLO_PAYLOAD);
}

void net_send_hello() {
  const net_game_info* g = net_g();
  if (nc.st == ST_CONNECTING && !nc.switching && g->accept_v1 && nc.proto == 2) {
    send_hello_version(2);
    if (net_ticks() - nc.t_connect >= NET_HELLO_LEGACY_MS) send_hello_version(1);
  } else {
    send_hello_version(nc.proto);
  }
}

static void exit_leave() {
  if ((nc.st == ST_LOBBY || nc.st == ST_SESSION) && nc.sock != SOCK_NONE) net_send_leave_twice();
}

// Room numbers of requests: -1 a new room, 0 the free lobby, 1-65534 a room.
static int valid_request(int r) { return r >= -1 && r <= 65534; }

// A number of 1-65534 in text; -1 when it is none.
static int room_number(const char* v) {
  char* end = nullptr;
  errno = 0;
  const long x = std::strtol(v, &end, 10);
  if (end == v || errno || x < 1 || x > 65534) return -1;
  while (*end == ' ') ++end;
  return *end ? -1 : int(x);
}

static void hello_room_switch() {
  const char* v = net_switch("HELLO_ROOM");
  if (!v || !*v) return;
  if (std::strncmp(v, "new", 3) == 0) {
    nc.hello_room_sel = -1;
    std::snprintf(nc.hello_room_name, sizeof nc.hello_room_name, "%s", v[3] == ':' ? v + 4 : "");
    return;
  }
  const int r = room_number(v);
  if (r < 0) {
    char shown[40];
    net_text_keep(reinterpret_cast<const u8*>(v), int(strnlen(v, 39)), shown, 39);
    vdl_log("[NET] %s_HELLO_ROOM: '%s' is no room number, the room request stays\n",
            net_g()->env_prefix ? net_g()->env_prefix : "ENG_NET", shown);
    return;
  }
  nc.hello_room_sel = r;
}

void eng_net_init(const net_game_info* g) {
  nc.G = g ? g : &g_none;
  if (nc.G->frame_size > NET_MAX_FRAME)
    vdl_log("[NET] frame_size %u > %d: online play disabled\n", unsigned(nc.G->frame_size), NET_MAX_FRAME);
}

const net_game_info* eng_net_game_info() { return net_g(); }

// Takes the address of the server text as the server's.
static void take_server(const char* text, const net_addr* a) {
  nc.srv = *a;
  nc.have_srv = 1;
  if (text != nc.srv_text) std::snprintf(nc.srv_text, sizeof nc.srv_text, "%s", text);
  nc.note[0] = 0;
}

static void note_bad_server(const char* text) {
  char note[160];
  std::snprintf(note, sizeof note, "bad server address '%s'", text);
  std::snprintf(nc.note, sizeof nc.note, "%.63s", note);
  nc.end_cause = NET_END_OTHER;
  if (net_debug_on()) vdl_log("[NET] %s\n", nc.note);
}

// An address longer than the client keeps: said, as the resolver says its
// refusals.
static void say_too_long(const char* text) {
  char cut[41], shown[net_log_text_room(sizeof cut)];
  std::snprintf(cut, sizeof cut, "%s", text);
  vdl_log("[NET] server address '%s...' of %zu characters or more: %s\n", net_log_text(cut, shown, sizeof shown),
          sizeof nc.srv_text, resolver_cause(RESOLVER_TOO_LONG));
}

int eng_net_split_server(const char* text, char* host, int host_size, char* port, int port_size) {
  const char* colon = std::strchr(text, ':');
  int host_len = int(std::strlen(text));
  const char* port_text = nullptr;
  char own_port[12];
  if (colon && !std::strchr(colon + 1, ':')) {
    host_len = int(colon - text);
    port_text = colon + 1;
  } else {
    std::snprintf(own_port, sizeof own_port, "%d", settings.port);
    port_text = own_port;
  }
  if (host_len >= host_size || int(std::strlen(port_text)) >= port_size) {
    if (host_size > 0) host[0] = 0;
    if (port_size > 0) port[0] = 0;
    return 0;
  }
  std::memcpy(host, text, size_t(host_len));
  host[host_len] = 0;
  std::snprintf(port, size_t(port_size), "%s", port_text);
  return 1;
}

int eng_net_set_server(const char* text) {
  net_g();
  if (!text) text = "";
  char copy[sizeof nc.srv_text];
  const bool whole = strnlen(text, sizeof copy) < sizeof copy;
  std::snprintf(copy, sizeof copy, "%s", text);  // the text may be srv_text itself
  nc.srv_pending = 0;
  nc.srv_too_long = 0;
  sock_startup();
  if (nc.st != ST_OFFLINE) eng_net_disconnect();
  nc.srv_lookup = 0;
  nc.server_problem = 0;
  char host[sizeof nc.lookup_host], port[sizeof nc.lookup_port];
  net_addr a;
  // An address longer than any this client keeps is refused, never cut to
  // another one.
  const int found = whole && eng_net_split_server(copy, host, sizeof host, port, sizeof port)
                        ? resolver_lookup(host, port, &a)
                        : RESOLVER_TOO_LONG;
  if (found == RESOLVER_DONE) {
    take_server(copy, &a);
    return 1;
  }
  if (found == RESOLVER_WAITING) {
    // A connect goes on once the address is in (poll_step).
    nc.have_srv = 0;
    std::snprintf(nc.srv_text, sizeof nc.srv_text, "%s", copy);
    std::memcpy(nc.lookup_host, host, sizeof host);
    std::memcpy(nc.lookup_port, port, sizeof port);
    nc.srv_lookup = 1;
    nc.note[0] = 0;
    return 1;
  }
  if (!whole) say_too_long(text);
  note_bad_server(copy);
  nc.server_problem = found;
  return 0;
}

int eng_net_preset_server(const char* text) {
  net_g();
  if (!text) text = "";
  std::snprintf(nc.srv_text, sizeof nc.srv_text, "%s", text);
  nc.srv_too_long = strnlen(text, sizeof nc.srv_text) >= sizeof nc.srv_text;
  if (nc.srv_too_long) say_too_long(text);
  nc.have_srv = 0;
  nc.srv_lookup = 0;
  nc.server_problem = 0;
  nc.srv_pending = nc.srv_text[0] != 0;
  return nc.srv_pending;
}

const char* eng_net_looking_up() { return nc.srv_lookup ? nc.lookup_host : nullptr; }

int eng_net_server_problem() { return nc.server_problem; }

const char* eng_net_server() { return nc.srv_text; }

// The socket to the server: connected to it, so that the kernel passes on
// datagrams from the server only and anyone else's cost nothing here; bound
// to the loopback address when the server is on this machine (the hosting
// copy joining its own LAN host), so that it cannot be reached from the
// network at all.
static int open_server_socket() {
  const int s = sock_open_udp(sock_family(&nc.srv));
  if (s == SOCK_NONE) return s;
  if (sock_is_loopback(&nc.srv)) {
    net_addr local;
    if (!sock_numeric_addr("127.0.0.1", "0", &local) || !sock_bind(s, &local)) {
      sock_close(s);
      return SOCK_NONE;
    }
  }
  if (!sock_connect(s, &nc.srv)) {
    sock_close(s);
    return SOCK_NONE;
  }
  sock_set_recv_buffer(s, NET_CLIENT_RECV_BUFFER);
  // The hosting copy joining its own LAN host: the host trusts this address.
  if (sock_is_loopback(&nc.srv) && eng_nethost_running() && sock_port(&nc.srv) == eng_nethost_port()) {
    char port[12];
    std::snprintf(port, sizeof port, "%d", sock_local_port(s));
    net_addr own;
    if (sock_numeric_addr("127.0.0.1", port, &own)) eng_nethost_set_own_client(&own);
  }
  return s;
}

// Opens the socket to the server's address and says HELLO: the state is
// CONNECTING from here on. 0 when no socket could be had.
static int open_and_hello() {
  nc.sock = open_server_socket();
  if (nc.sock == SOCK_NONE) {
    std::strcpy(nc.note, "socket failed");
    nc.end_cause = NET_END_SOCKET;
    return 0;
  }
  net_enter(ST_CONNECTING);
  const u32 now = net_ticks();
  nc.t_connect = nc.last_rx = now;
  nc.hello_seq = net_take_seq();
  net_send_hello();
  nc.hello_tx = now;
  return 1;
}

int eng_net_connect() {
  const net_game_info* g = net_g();
  if (g->frame_size < 1 || g->frame_size > NET_MAX_FRAME) {
    std::strcpy(nc.note, "online play not available");
    nc.end_cause = NET_END_OTHER;
    return 0;
  }
  if (!nc.srv_text[0]) {
    std::strcpy(nc.note, "no server set");
    nc.end_cause = NET_END_OTHER;
    nc.server_problem = RESOLVER_NO_HOST;
    return 0;
  }
  if (nc.srv_too_long) {
    // Cut to its room, the text would name another server.
    note_bad_server(nc.srv_text);
    nc.server_problem = RESOLVER_TOO_LONG;
    return 0;
  }
  // The address is asked for at each connect, not only when the text
  // changed: the resolver keeps a name's address for RESOLVER_KEEP_MS and
  // looks the name up afresh after that, so that a name whose address
  // changed is joined where it now is.
  if (nc.st == ST_OFFLINE && !nc.srv_lookup) {
    char copy[sizeof nc.srv_text];
    std::memcpy(copy, nc.srv_text, sizeof copy);
    if (!eng_net_set_server(copy)) return 0;
  }
  if (nc.st != ST_OFFLINE) return 1;

  nc.note[0] = 0;
  nc.server_problem = 0;
  nc.ping_ms = -1;
  nc.ping_out_n = 0;
  nc.proto = 2;
  nc.my_room = 0;
  nc.hello_room_sel = valid_request(eng_net_room_request) ? eng_net_room_request : 0;
  std::snprintf(nc.hello_room_name, sizeof nc.hello_room_name, "%.31s", eng_net_room_request_name);
  nc.switching = 0;
  nc.rooms_n = 0;
  hello_room_switch();
  net_sim_empty();
  if (!exit_hook_set) {
    exit_hook_set = 1;
    std::atexit(exit_leave);
  }
  if (nc.srv_lookup) {
    // CONNECTING while the name is looked up; HELLO once the address is in.
    net_enter(ST_CONNECTING);
    nc.t_connect = nc.last_rx = net_ticks();
    return 1;
  }
  return open_and_hello();
}

// CONNECTING while the server's name is looked up: the answer taken up.
static void lookup_step() {
  net_addr a;
  const int found = resolver_lookup(nc.lookup_host, nc.lookup_port, &a);
  if (found == RESOLVER_WAITING) return;
  nc.srv_lookup = 0;
  if (found == RESOLVER_DONE) {
    take_server(nc.srv_text, &a);
    if (!open_and_hello()) net_fail(NET_END_SOCKET, "socket failed");
    return;
  }
  char text[sizeof nc.srv_text];
  std::memcpy(text, nc.srv_text, sizeof text);
  note_bad_server(text);
  char note[sizeof nc.note];
  std::memcpy(note, nc.note, sizeof note);
  net_fail(NET_END_OTHER, note);
  nc.server_problem = found;
}

void eng_net_disconnect() {
  net_g();
  if (nc.sock != SOCK_NONE) {
    if (nc.st == ST_LOBBY || nc.st == ST_SESSION) net_send_leave_twice();
    sock_close(nc.sock);
    nc.sock = SOCK_NONE;
  }
  clear_membership();
  nc.srv_lookup = 0;
  nc.dropped_session_id = 0;
  nc.ping_ms = -1;
  nc.rooms_n = 0;
  nc.switching = 0;
  nc.note[0] = 0;
  if (nc.st != ST_OFFLINE) net_enter(ST_OFFLINE);
}

int net_take_members(const net_msg* m, int off) {
  net_member tmp[NET_SLOTS];
  const int k = net_read_members(m->payload, m->len, off, tmp);
  if (k < 0) return 0;
  std::memcpy(nc.roster, tmp, sizeof(net_member) * size_t(k));
  nc.roster_n = k;
  ++nc.n_roster;
  for (int i = 0; i < k && nc.pend_ready; ++i)
    if (int(tmp[i].slot) == nc.my_slot && (tmp[i].ready != 0) == (nc.ready_val != 0)) nc.pend_ready = 0;
  if (net_debug_on()) {
    // Room for every entry with its name fully escaped.
    char line[NET_SLOTS * (net_log_text_room(NET_NAME_MAX) + 8) + 32];
    int pos = std::snprintf(line, sizeof line, "[NET] roster %d:", k);
    for (int i = 0; i < k && pos < int(sizeof line); ++i) {
      char shown[net_log_text_room(NET_NAME_MAX)];
      pos += std::snprintf(line + pos, sizeof line - size_t(pos), "  %d:%s%s", tmp[i].slot,
                           net_log_text(tmp[i].name, shown, sizeof shown), tmp[i].ready ? "*" : "");
    }
    vdl_log("%s\n", line);
  }
  return 1;
}

static const char* refusal_text(int reason) {
  switch (reason) {
    case NET_REFUSE_ROOM_FULL:
      return "room full";
    case NET_REFUSE_PLAYING:
      return "in progress, try later";
    case NET_REFUSE_NO_ROOM:
      return "no such room";
    case NET_REFUSE_VERSION:
      return "another version of the game";
    case NET_REFUSE_ADDRESS:
      return "too many players from your address";
    case NET_REFUSE_SERVER_FULL:
      return "server full";
    case NET_REFUSE_REQUEST:
      return "the server refused the request";
    default:
      return "refused";
  }
}

// The server refused the HELLO for the reason (NET_REFUSE_*).
static void refused(int reason, const char* text) {
  net_fail(NET_END_REFUSED, text);
  nc.end_reason = reason;
}

static void on_welcome(const net_msg& m) {
  const net_game_info* g = net_g();
  const u8* p = m.payload;
  if (nc.st == ST_CONNECTING) {
    if (m.seq != nc.hello_seq || m.len < (m.version == 2 ? 10 : 6)) return;
    const int slot = p[0];
    if (slot < NET_SLOTS) {
      if (m.version == 2 && le16_load(p + 8) != g->frame_size) return;
      nc.proto = m.version;
      nc.my_room = m.version == 2 ? m.room : 0;
      nc.switching = 0;
      nc.my_slot = slot;
      net_take_members(&m, m.version == 2 ? 10 : 6);
      char where[net_log_text_room(sizeof nc.srv_text)], who[net_log_text_room(sizeof nc.my_name)];
      vdl_log("[NET] joined %s as slot %d ('%s') in room %u%s\n", net_log_text(nc.srv_text, where, sizeof where), slot,
              net_log_text(nc.my_name, who, sizeof who), unsigned(nc.my_room), m.version == 1 ? " [KQN1]" : "");
      net_enter(ST_LOBBY);
    } else if (slot == 255) {
      if (nc.switching)
        net_switch_refused(&m);
      else if (m.version == 1)
        refused(p[1] == 1 ? NET_REFUSE_PLAYING : NET_REFUSE_ROOM_FULL,
                p[1] == 1 ? "race in progress, try later" : "lobby full");
      else
        refused(p[6], refusal_text(p[6]));
    }
    return;
  }
  if ((nc.st != ST_LOBBY && nc.st != ST_SESSION) || m.len < 6 || p[0] != 255 || m.version != nc.proto) return;
  // The server no longer knows this client (it restarted or timed us out).
  const int was_session = nc.st == ST_SESSION;
  vdl_log("[NET] the server dropped us (%s): rejoining\n", was_session ? "mid race" : "in the lobby");
  nc.dropped_session_id = was_session ? nc.session_id : 0;
  sock_close(nc.sock);
  nc.sock = SOCK_NONE;
  clear_membership();
  net_enter(ST_OFFLINE);
  if (g->net_hint) {
    char text[160];
    if (was_session)
      std::snprintf(text, sizeof text, "Online: connection to the server was lost mid %s - rejoining", session_word());
    else
      std::snprintf(text, sizeof text, "Online: server restarted - rejoining");
    g->net_hint(text, 240);
  }
  eng_net_connect();
}

static void on_roster(const net_msg& m) {
  const net_game_info* g = net_g();
  if (nc.st == ST_SESSION && m.payload[0] == 0) {
    nc.session_id = 0;
    net_enter(ST_LOBBY);
    char text[160];
    if (g->net_hint) {
      std::snprintf(text, sizeof text, "Online: the %s is over - back in the lobby", session_word());
      g->net_hint(text, 300);
    }
    std::snprintf(text, sizeof text, "* the %s session ended: back in the lobby", session_word());
    net_chat_notice(text);
  }
  if (nc.st == ST_LOBBY || nc.st == ST_SESSION) net_take_members(&m, 5);
}

static void on_go(const net_msg& m) {
  const net_game_info* g = net_g();
  u8 ack[2];
  le16_store(ack, m.seq);
  net_send(m.version, NK_GO_ACK, 0, ack, 2);
  const u32 sid = le32_load(m.payload);
  if (nc.st == ST_SESSION && sid == nc.session_id) return;
  if (!net_take_members(&m, 4)) return;
  int mine = 0;
  for (int i = 0; i < nc.roster_n; ++i) mine |= int(nc.roster[i].slot) == nc.my_slot;
  if (nc.roster_n == 0 || !mine) {
    net_fail(NET_END_OTHER, "not in the GO roster");
    return;
  }
  nc.session_id = sid;
  // The first frame of a session is numbered 0; back in the session it was
  // dropped from, the client goes on numbering where it left off.
  if (sid != nc.dropped_session_id) nc.frame_seq = 0;
  nc.dropped_session_id = 0;
  // A stall of the last session (one that timed out and ran on, or that
  // the session ended in) is no stall of this one: left standing, a lead
  // already beyond the limit on the new session's first gate (a limit of 0
  // and a frame sent in the poll that took the GO) would find it timed out
  // and run on without waiting for the new partner at all.
  net_gate_reset();
  nc.have_last_frame = 0;
  for (u32& f : nc.last_fseq) f = NET_NO_FRAME;
  for (int& r : nc.run_n) r = 0;
  net_clear_pending();
  if (nc.st != ST_SESSION) net_enter(ST_SESSION);
  if (g->session_begin) g->session_begin(nc.my_slot, nc.roster_n);
  vdl_log("[NET] GO: session %08X, slot %d, %d players\n", unsigned(sid), nc.my_slot, nc.roster_n);
}

// Whether a FRAME numbered f is taken from a slot that already delivered
// one (see NET_FRAME_WINDOW). Numbers wrap: "ahead" is the difference modulo
// 2^32, so old and repeated numbers lie far ahead and are dropped as well.
static int frame_number_taken(int slot, u32 f, u32 now) {
  const u32 ahead = f - nc.last_fseq[slot];
  if (ahead >= 1 && ahead <= NET_FRAME_WINDOW) return 1;
  if (now - nc.fseq_taken_ms[slot] < NET_FRAME_QUIET_MS) {
    nc.run_n[slot] = 0;
    return 0;
  }
  const u32 step = f - nc.run_fseq[slot];
  if (nc.run_n[slot] > 0 && step >= 1 && step <= NET_FRAME_RUN_STEP) {
    nc.run_fseq[slot] = f;
    return ++nc.run_n[slot] >= NET_FRAME_RUN;
  }
  nc.run_fseq[slot] = f;
  nc.run_n[slot] = 1;
  return 0;
}

static void on_frame(const net_msg& m, u32 now) {
  const net_game_info* g = net_g();
  const u8* p = m.payload;
  const u32 sid = le32_load(p), fnum = le32_load(p + 4);
  const int slot = p[8];
  if (sid != nc.session_id || slot >= NET_SLOTS || slot == nc.my_slot) return;
  if (nc.last_fseq[slot] != NET_NO_FRAME && !frame_number_taken(slot, fnum, now)) return;
  nc.last_fseq[slot] = fnum;
  nc.fseq_taken_ms[slot] = now;
  nc.run_n[slot] = 0;
  if (g->frame_in) g->frame_in(slot, p + 9, fnum);
  ++nc.n_frx;
}

static void send_ping(u32 now) {
  if (now - nc.last_ping_tx < NET_PING_EVERY_MS) return;
  u8 p[NET_PING_PAYLOAD] = {};
  le32_store(p, now);
  net_send(nc.proto, NK_PING, 0, p, NET_PING_PAYLOAD);
  nc.last_ping_tx = now;
  if (nc.ping_out_n == NET_PINGS_OUT) {
    std::memmove(nc.ping_out, nc.ping_out + 1, sizeof nc.ping_out[0] * (NET_PINGS_OUT - 1));
    --nc.ping_out_n;
  }
  nc.ping_out[nc.ping_out_n++] = now;
}

// A PONG echoing the tick t: the ping when t is an outstanding PING of ours
// sent at most NET_PING_MAX_MS ago; that PING and the older ones are then
// no longer outstanding. Anything else changes nothing.
static void on_pong(u32 t, u32 now) {
  for (int i = 0; i < nc.ping_out_n; ++i) {
    if (nc.ping_out[i] != t) continue;
    const int rest = nc.ping_out_n - (i + 1);
    std::memmove(nc.ping_out, nc.ping_out + i + 1, sizeof nc.ping_out[0] * size_t(rest));
    nc.ping_out_n = rest;
    if (now - t <= NET_PING_MAX_MS) nc.ping_ms = int(now - t);
    return;
  }
}

void net_handle(const u8* d, int n, u32 now) {
  const net_game_info* g = net_g();
  net_msg m;
  if (!net_parse(d, n, g, &m)) return;
  nc.last_rx = now;
  const int joined = m.version == nc.proto;
  const int in_room = nc.st == ST_LOBBY || nc.st == ST_SESSION;
  switch (m.kind) {
    case NK_WELCOME:
      on_welcome(m);
      break;
    case NK_ROSTER:
      if (joined && m.len >= 5) on_roster(m);
      break;
    case NK_GO:
      if (joined && m.len >= 5 && in_room) on_go(m);
      break;
    case NK_FRAME:
      if (joined && nc.st == ST_SESSION && m.len == g->frame_size + 9) on_frame(m, now);
      break;
    case NK_PONG:
      if (joined && m.len >= 4) on_pong(le32_load(m.payload), now);
      break;
    case NK_CHAT:
      if (joined && m.len >= 2 && in_room) net_on_chat(&m);
      break;
    case NK_ROOMS:
      if (joined && m.len >= 1 && in_room) net_on_rooms(&m);
      break;
    case NK_CHAT_HISTORY:
      if (joined && m.len >= 6 && in_room) net_on_history(&m);
      break;
    default:
      break;
  }
}

void eng_net_rx(const u8* d, int n, const net_addr* from, u32 now) {
  net_g();
  if (!nc.have_srv || !sock_same_addr(from, &nc.srv)) return;
  if (net_sim_take(d, n, now)) return;
  net_handle(d, n, now);
}

static void send_frame() {
  const net_game_info* g = net_g();
  u8* d = nc.frame_dgram;
  u8* p = d + net_hdr_len(nc.proto);
  if (!g->frame_out(p + 9)) return;
  le32_store(p, nc.session_id);
  le32_store(p + 4, nc.frame_seq++);
  p[8] = u8(nc.my_slot);
  const int plen = g->frame_size + 9;
  const int len = net_finish(d, nc.proto, NK_FRAME, 0, nc.my_room, g->id, g->version, plen);
  if (nc.sock != SOCK_NONE && len) sock_send(nc.sock, d, len, &nc.srv);
  std::memcpy(nc.last_frame, p, size_t(plen));
  nc.have_last_frame = 1;
  ++nc.n_ftx;
}

static void read_first_switches() {
  if (nc.debug < 0) {
    const char* v = net_switch("DEBUG");
    nc.debug = (v && v[0] == '1') ? 1 : 0;
  }
  if (nc.autostart < 0) {
    const char* v = net_switch("AUTOSTART");
    nc.autostart = 0;
    if (v && *v) {
      char* end = nullptr;
      errno = 0;
      const long x = std::strtol(v, &end, 10);
      if (end == v || *end || errno || x < 0 || x > NET_SLOTS) {
        char shown[40];
        net_text_keep(reinterpret_cast<const u8*>(v), int(strnlen(v, 39)), shown, 39);
        vdl_log("[NET] %s_AUTOSTART: '%s' is no member count of 0-16, automatic start stays off\n",
                net_g()->env_prefix ? net_g()->env_prefix : "ENG_NET", shown);
      } else {
        nc.autostart = int(x);
      }
    }
  }
}

enum { NET_CLIENT_BATCH = 32 };
static u8 rx_bufs[NET_CLIENT_BATCH][NET_MAX_DGRAM];
static sock_dgram rx[NET_CLIENT_BATCH];

static void poll_step() {
  const net_game_info* g = net_g();
  resolver_tick();
  read_first_switches();
  if (eng_nethost_running()) eng_nethost_poll();
  if (nc.dsock != SOCK_NONE) net_discovery_service();
  if (nc.st == ST_OFFLINE) return;
  const u32 now = net_ticks();
  net_lobby_switches(now);

  // Everything waiting is read, in batches, so that nothing the server sent
  // is lost to a full receive buffer; the socket is connected to the
  // server, so nothing else reaches it.
  int drained = 0;
  while (drained < NET_CLIENT_DRAIN_MAX && nc.sock != SOCK_NONE) {
    for (int i = 0; i < NET_CLIENT_BATCH; ++i) {
      rx[i].buf = rx_bufs[i];
      rx[i].cap = NET_MAX_DGRAM;
    }
    const int s = nc.sock;
    const int n = sock_recv_batch(s, rx, NET_CLIENT_BATCH);
    if (n < 0) {
      if (n == SOCK_ERROR && nc.st != ST_SESSION) net_fail(NET_END_SOCKET, "socket error");
      break;
    }
    drained += n;
    // A datagram may end the connection or start a new one (a rejoin opens a
    // new socket): the rest of the batch belonged to the old one.
    for (int i = 0; i < n && nc.sock == s; ++i) {
      if (rx[i].len < 0) continue;  // longer than any message: dropped like other bad datagrams
      if (!nc.have_srv || !sock_same_addr(&rx[i].from, &nc.srv)) continue;
      eng_net_rx(rx[i].buf, rx[i].len, &rx[i].from, now);
    }
    if (n < NET_CLIENT_BATCH) break;  // the socket is empty
  }
  net_sim_release(now);

  // The state's limits are measured against the clock read after the
  // receive: what came before may have reset them later than the poll's
  // start (a rejoin, a room switch), and a time from before such a reset
  // lies far ahead of it on the wrapping scale.
  const u32 t = net_ticks();

  switch (nc.st) {
    case ST_CONNECTING:
      if (nc.srv_lookup) {
        lookup_step();
        break;
      }
      if (t - nc.hello_tx >= NET_HELLO_RESEND_MS) {
        net_send_hello();
        nc.hello_tx = t;
      }
      if (t - nc.last_rx > NET_LINK_SILENCE_MS) net_fail(NET_END_UNANSWERED, "no response from server");
      break;
    case ST_LOBBY:
      net_lobby_resend(t);
      send_ping(t);
      if (t - nc.rooms_tx >= NET_ROOMS_EVERY_MS) {
        net_send(nc.proto, NK_ROOMS_REQ, 0, nullptr, 0);
        nc.rooms_tx = t;
      }
      if (t - nc.last_rx > NET_LINK_SILENCE_MS)
        net_fail(NET_END_LOST, "connection lost");
      else
        net_lobby_autostart(t);
      break;
    case ST_SESSION:
      if (!nc.poll_paused && g->frame_out) send_frame();
      send_ping(t);
      break;
    default:
      break;
  }

  ++nc.n_poll;
  if (net_debug_on() && nc.n_poll % 60 == 0) {
    char stalled[32] = "";
    if (nc.n_stall) std::snprintf(stalled, sizeof stalled, "  stalled %u", unsigned(nc.n_stall));
    vdl_log("[NET] %s slot %d  frames tx %u rx %u  roster %u  ping %d ms%s\n", st_name[nc.st], nc.my_slot,
            unsigned(nc.n_ftx), unsigned(nc.n_frx), unsigned(nc.n_roster), nc.ping_ms, stalled);
  }
}

void eng_net_poll() {
  nc.poll_paused = 0;
  poll_step();
}

void eng_net_poll_paused() {
  nc.poll_paused = 1;
  poll_step();
  nc.poll_paused = 0;
}

void eng_net_status(char* buf, int size) {
  if (!buf || size <= 0) return;
  const size_t n = size_t(size);
  switch (nc.st) {
    case ST_CONNECTING:
      if (nc.srv_lookup)
        std::snprintf(buf, n, "Looking up %s ...", nc.lookup_host);
      else
        std::snprintf(buf, n, "Connecting to %s ...", nc.srv_text);
      break;
    case ST_LOBBY:
      std::snprintf(buf, n, "%sLobby slot %d, %d player(s), ping %d ms%s%s", eng_nethost_running() ? "Hosting: " : "",
                    nc.my_slot, nc.roster_n, nc.ping_ms, nc.note[0] ? " - " : "", nc.note);
      break;
    case ST_SESSION: {
      const char* w = session_word();
      std::snprintf(buf, n, "%c%s armed (session %08X), slot %d", std::toupper(u8(w[0])), w + 1,
                    unsigned(nc.session_id), nc.my_slot);
      break;
    }
    default:
      if (nc.note[0])
        std::snprintf(buf, n, "Offline (%s)", nc.note);
      else
        std::snprintf(buf, n, "Offline");
      break;
  }
}

int eng_net_end_cause() { return nc.st == ST_OFFLINE && nc.note[0] ? nc.end_cause : int(NET_END_NONE); }
int eng_net_end_reason() { return eng_net_end_cause() == NET_END_REFUSED ? nc.end_reason : 0; }

int eng_net_connected() { return nc.st == ST_LOBBY || nc.st == ST_SESSION; }
int eng_net_session_active() { return nc.st == ST_SESSION; }
int eng_net_slot() { return nc.my_slot; }
int eng_net_ping_ms() { return nc.ping_ms; }
int eng_net_my_room() { return eng_net_connected() ? nc.my_room : 0; }
