// The in-process LAN host. Members are known by their source address and
// header version; the host keeps no frames, it forwards each FRAME to the
// other members as it came.
//
// Traffic toward addresses is bounded so that the host cannot be used to
// flood a third party whose address a datagram pretends to come from:
// answers to addresses that are no members, when longer than the request,
// draw on a shared budget (16 answers, 8 more per second); and everything
// sent to a member draws on that member's credit, which grows with the
// bytes the member itself sends (times the number of other slots, the
// fan-out of a relay), by 512 bytes a second, and from 4 KB at joining.
#include "net/nethost.h"

#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "net/clock.h"
#include "net/log_text.h"
#include "net/net.h"

namespace {

struct host_slot {
  int used;
  int ready;
  int go_acked;
  int legacy;
  net_addr addr;
  char name[NET_NAME_MAX + 1];
  u32 last_heard;
  u32 go_sent;
  u16 go_seq;
  u32 chat_t0;
  int chat_n;
  s64 credit;  // thousandths of a byte
  u32 credit_t;
};

enum {
  STRANGER_BURST = 16,
  STRANGER_MS_PER_ANSWER = 125,
  CREDIT_JOIN = 4096,
  CREDIT_PER_SECOND = 512,
  CREDIT_CAP = 128 * 1024
};

// What one service step takes from the socket. Everything waiting is read
// in batches, but at most 64 datagrams are acted on, so that a flood cannot
// hold up the emulated frame; datagrams that no member sent and that ask for
// no lobby feature are dropped by a look at a few bytes and cost nothing of
// that bound, and lobby requests of strangers use at most 16 of it (their
// senders repeat them). A batch is never larger than what is left of the
// bound, so a member's datagram is never read and then dropped: past the
// bound it waits in the kernel for the next step. The receive buffer holds a
// few frames of a 50 Mbit/s flood, kernel overhead per datagram included
// (the system may grant less).
enum { HOST_STEP_BUDGET = 64, HOST_STRANGER_BUDGET = 16, HOST_DRAIN_MAX = 8192, HOST_RECV_BUFFER = 1 << 20 };

int sk = SOCK_NONE;
const net_game_info* G;
int nslots;
host_slot sl[NET_SLOTS];
int state;
u32 sid;
u32 rng;
u32 sess_start, last_frame;
u16 nseq = 1;
char host_name[NET_NAME_MAX + 1] = "HOST";
int bound_port;
u32 t_now;
int stranger_tokens;
u32 stranger_t;

int used_count() {
  int n = 0;
  for (int i = 0; i < nslots; ++i) n += sl[i].used;
  return n;
}

int free_slot() {
  for (int i = 0; i < nslots; ++i)
    if (!sl[i].used) return i;
  return -1;
}

int find_member(const net_addr* a) {
  for (int i = 0; i < nslots; ++i)
    if (sl[i].used && sock_same_addr(&sl[i].addr, a)) return i;
  return -1;
}

int version_of(int i) { return sl[i].legacy ? 1 : 2; }

void credit_refill(host_slot& h) {
  const u32 el = t_now - h.credit_t;
  h.credit_t = t_now;
  h.credit += s64(el) * CREDIT_PER_SECOND;
  if (h.credit > s64(CREDIT_CAP) * 1000) h.credit = s64(CREDIT_CAP) * 1000;
}

void credit_earn(int i, int bytes) {
  host_slot& h = sl[i];
  credit_refill(h);
  const int fan = nslots - 1 > 1 ? nslots - 1 : 1;
  h.credit += s64(bytes) * fan * 1000;
  if (h.credit > s64(CREDIT_CAP) * 1000) h.credit = s64(CREDIT_CAP) * 1000;
}

void member_send(int i, const u8* d, int len) {
  if (len <= 0) return;
  host_slot& h = sl[i];
  credit_refill(h);
  if (h.credit < s64(len) * 1000) return;
  h.credit -= s64(len) * 1000;
  sock_send(sk, d, len, &h.addr);
}

void stranger_send(const net_addr* to, const u8* d, int len, int request_len) {
  if (len <= 0) return;
  if (len > request_len) {
    const u32 el = t_now - stranger_t;
    if (el >= STRANGER_MS_PER_ANSWER) {
      const u32 add = el / STRANGER_MS_PER_ANSWER;
      stranger_tokens = add >= STRANGER_BURST ? STRANGER_BURST
                                              : (stranger_tokens + int(add) > STRANGER_BURST ? STRANGER_BURST
                                                                                             : stranger_tokens + int(add));
      stranger_t += add * STRANGER_MS_PER_ANSWER;
    }
    if (stranger_tokens <= 0) return;
    --stranger_tokens;
  }
  sock_send(sk, d, len, to);
}

// Wraps a payload placed at d + header length.
int finish(u8* d, int version, int kind, u16 seq, int plen) {
  return net_finish(d, version, kind, seq, 1, G->id, G->version, plen);
}

// Member entries of every used slot in slot order; returns the end, or -1.
int put_members(u8* p, int cap, int pos) {
  const int count_at = pos++;
  if (count_at >= cap) return -1;
  int k = 0;
  for (int i = 0; i < nslots && pos >= 0; ++i) {
    if (!sl[i].used) continue;
    pos = net_put_member(p, cap, pos, i, sl[i].ready, sl[i].name);
    ++k;
  }
  if (pos < 0) return -1;
  p[count_at] = u8(k);
  return pos;
}

// WELCOME: slot (255 refused), state, session id, then in version 2 the
// reason, the slot count and the frame size, then the member list (empty
// in a refusal). A refusal carries no session id: the session id is what a
// FRAME must name, and strangers have no need of it.
int build_welcome(u8* d, int version, u16 seq, int slot, int reason) {
  u8* p = d + net_hdr_len(version);
  const int cap = NET_MAX_PAYLOAD;
  const int refused = slot == 255;
  p[0] = u8(slot);
  p[1] = u8(state);
  le32_store(p + 2, refused ? 0 : sid);
  int pos = 6;
  if (version == 2) {
    p[6] = u8(reason);
    p[7] = u8(nslots);
    le16_store(p + 8, G->frame_size);
    pos = 10;
  }
  if (refused) {
    p[pos++] = 0;
  } else {
    pos = put_members(p, cap, pos);
    if (pos < 0) return 0;
  }
  return finish(d, version, NK_WELCOME, seq, pos);
}

void refuse(const net_addr* to, int version, u16 seq, int reason, int request_len) {
  u8 d[NET_MAX_DGRAM];
  const int len = build_welcome(d, version, seq, 255, reason);
  const int me = find_member(to);
  if (me >= 0 && version_of(me) == version)
    member_send(me, d, len);
  else
    stranger_send(to, d, len, request_len);
}

void send_roster_all() {
  u8 payload[NET_MAX_PAYLOAD];
  payload[0] = u8(state);
  le32_store(payload + 1, sid);
  const int plen = put_members(payload, NET_MAX_PAYLOAD, 5);
  if (plen < 0) return;
  for (int i = 0; i < nslots; ++i) {
    if (!sl[i].used) continue;
    u8 d[NET_MAX_DGRAM];
    const int v = version_of(i);
    std::memcpy(d + net_hdr_len(v), payload, size_t(plen));
    member_send(i, d, finish(d, v, NK_ROSTER, 0, plen));
  }
}

void send_go(int i, u32 now) {
  host_slot& h = sl[i];
  if (h.go_seq == 0) {
    h.go_seq = nseq++;
    if (nseq == 0) nseq = 1;
  }
  h.go_sent = now;
  u8 d[NET_MAX_DGRAM];
  const int v = version_of(i);
  u8* p = d + net_hdr_len(v);
  le32_store(p, sid);
  const int plen = put_members(p, NET_MAX_PAYLOAD, 4);
  if (plen < 0) return;
  member_send(i, d, finish(d, v, NK_GO, h.go_seq, plen));
}

u32 new_session_id() {
  do {
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
  } while (rng == 0);
  return rng;
}

void free_slot_at(int i) { std::memset(&sl[i], 0, sizeof sl[i]); }

void join(const net_addr* from, const net_msg& m, int name_len, int request_len, u32 now) {
  const int s = free_slot();
  host_slot& h = sl[s];
  std::memset(&h, 0, sizeof h);
  h.used = 1;
  h.legacy = m.version == 1;
  h.addr = *from;
  h.last_heard = now;
  h.credit = s64(CREDIT_JOIN) * 1000;
  h.credit_t = now;
  net_text_keep(m.payload + 1, name_len, h.name, NET_NAME_MAX);
  credit_earn(s, request_len);
  u8 d[NET_MAX_DGRAM];
  member_send(s, d, build_welcome(d, m.version, m.seq, s, 0));
  send_roster_all();
}

void on_hello(int me, const net_addr* from, const net_msg& m, int request_len, u32 now) {
  if (me >= 0) {
    u8 d[NET_MAX_DGRAM];
    member_send(me, d, build_welcome(d, m.version, m.seq, me, 0));
    return;
  }
  if (m.len < 1) return;
  const u8* p = m.payload;
  int n = p[0];
  if (n > NET_NAME_MAX) n = NET_NAME_MAX;
  if (n > m.len - 1) n = m.len - 1;
  if (m.version == 1) {
    if (state || free_slot() < 0) {
      refuse(from, 1, m.seq, 0, request_len);
      return;
    }
    join(from, m, n, request_len, now);
    return;
  }
  int reason = 0;
  if (m.len - 1 - n < 4)
    reason = 7;
  else if (le16_load(p + n + 3) != G->frame_size)
    reason = 4;
  else if (state)
    reason = 2;
  else if (free_slot() < 0)
    reason = 1;
  if (reason) {
    refuse(from, 2, m.seq, reason, request_len);
    return;
  }
  join(from, m, n, request_len, now);
}

void start_session(u32 now) {
  state = 1;
  sess_start = last_frame = now;
  sid = new_session_id();
  vdl_log("[NETD] race start: session %08X, %d player(s)\n", unsigned(sid), used_count());
  for (int i = 0; i < nslots; ++i) {
    if (!sl[i].used) continue;
    sl[i].go_seq = 0;
    sl[i].go_acked = 0;
    send_go(i, now);
  }
  send_roster_all();
}

void relay_frame(int from_slot, const u8* d, int n, const net_msg& m) {
  u8 other[NET_MAX_DGRAM];
  int other_len = 0;
  for (int i = 0; i < nslots; ++i) {
    if (!sl[i].used || i == from_slot) continue;
    if (sl[i].legacy == sl[from_slot].legacy) {
      member_send(i, d, n);
      continue;
    }
    if (!other_len) {
      const int v = version_of(i);
      std::memcpy(other + net_hdr_len(v), m.payload, size_t(m.len));
      other_len = finish(other, v, NK_FRAME, 0, m.len);
    }
    member_send(i, other, other_len);
  }
}

void on_chat(int me, const net_msg& m, u32 now) {
  char t[NET_CHAT_MAX + 1];
  int k = net_text_keep(m.payload, m.len, t, NET_CHAT_MAX);
  k = net_utf8_cut(t, k);
  while (k > 0 && t[k - 1] == ' ') --k;
  int start = 0;
  while (start < k && t[start] == ' ') ++start;
  if (start == k) return;
  host_slot& h = sl[me];
  if (now - h.chat_t0 >= 2000) {
    h.chat_t0 = now;
    h.chat_n = 1;
  } else if (++h.chat_n > 5) {
    return;
  }
  u8 payload[NET_CHAT_MAX + 1];
  payload[0] = u8(me);
  std::memcpy(payload + 1, t + start, size_t(k - start));
  const int plen = 1 + k - start;
  for (int i = 0; i < nslots; ++i) {
    if (!sl[i].used) continue;
    u8 d[NET_HDR + NET_CHAT_MAX + 1];
    const int v = version_of(i);
    std::memcpy(d + net_hdr_len(v), payload, size_t(plen));
    member_send(i, d, finish(d, v, NK_CHAT, 0, plen));
  }
}

void send_info(const net_addr* to, int me, int version, int request_len) {
  u8 d[NET_HDR + 32];
  u8* p = d + net_hdr_len(version);
  const int n = int(std::strlen(host_name));
  const int players = used_count();
  int plen;
  if (version == 2) {
    p[0] = u8(n);
    std::memcpy(p + 1, host_name, size_t(n));
    le16_store(p + 1 + n, u16(players));
    le16_store(p + 3 + n, 1);
    le16_store(p + 5 + n, (state == 0 && free_slot() >= 0) ? 1 : 0);
    plen = n + 7;
  } else {
    p[0] = u8(state);
    p[1] = u8(players);
    p[2] = u8(n);
    std::memcpy(p + 3, host_name, size_t(n));
    plen = n + 3;
  }
  const int len = finish(d, version, NK_INFO, 0, plen);
  if (me >= 0 && version_of(me) == version)
    member_send(me, d, len);
  else
    stranger_send(to, d, len, request_len);
}

}  // namespace

int eng_nethost_start(int port, const net_game_info* g) {
  if (sk != SOCK_NONE) return 1;
  if (!g || g->frame_size < 1 || g->frame_size > NET_MAX_FRAME) return 0;
  G = g;
  nslots = g->max_players < 2 ? 2 : g->max_players > NET_SLOTS ? int(NET_SLOTS) : int(g->max_players);
  sock_startup();
  char ps[12];
  std::snprintf(ps, sizeof ps, "%d", port);
  net_addr a;
  if (port < 0 || port > 65535 || !sock_resolve(eng_net_settings()->host_bind, ps, &a)) return 0;
  const int s = sock_open_udp(SOCK_IPV4);
  if (s == SOCK_NONE) return 0;
  if (!sock_bind(s, &a)) {
    sock_close(s);
    return 0;
  }
  sock_set_recv_buffer(s, HOST_RECV_BUFFER);
  sk = s;
  bound_port = sock_local_port(s);
  for (int i = 0; i < NET_SLOTS; ++i) free_slot_at(i);
  state = 0;
  sid = 0;
  rng = u32(net_wall_seconds()) ^ (net_ticks() * 2654435761u) ^ 2654435769u;
  if (rng == 0) rng = 1;
  stranger_tokens = STRANGER_BURST;
  stranger_t = net_ticks();
  vdl_log("[NETD] hosting on UDP port %d (%c%c, %d players)\n", bound_port, G->id[0], G->id[1], nslots);
  return 1;
}

void eng_nethost_stop() {
  if (sk == SOCK_NONE) return;
  sock_close(sk);
  sk = SOCK_NONE;
  for (int i = 0; i < NET_SLOTS; ++i) free_slot_at(i);
  state = 0;
  sid = 0;
  bound_port = 0;
  vdl_log("[NETD] stopped\n");
}

int eng_nethost_running() { return sk != SOCK_NONE; }

int eng_nethost_port() { return bound_port; }

void eng_nethost_set_name(const char* text) {
  const int n = text ? net_text_keep(reinterpret_cast<const u8*>(text), int(strnlen(text, 256)), host_name,
                                     NET_NAME_MAX)
                     : 0;
  if (n == 0) std::strcpy(host_name, "HOST");
}

void eng_nethost_rx(const u8* d, int n, const net_addr* from, u32 now) {
  if (sk == SOCK_NONE || !G) return;
  t_now = now;
  net_msg m;
  if (!net_parse(d, n, G, &m)) return;
  if (m.version == 2 && m.game_version != G->version) {
    if (m.kind == NK_HELLO) {
      refuse(from, 2, m.seq, 4, n);
      return;
    }
    if (m.kind != NK_INFO_REQ && m.kind != NK_ROOMS_REQ) return;
  }
  const int me = find_member(from);
  if (me >= 0 && version_of(me) != m.version) return;
  if (me >= 0) {
    sl[me].last_heard = now;
    credit_earn(me, n);
  }
  const u8* p = m.payload;
  switch (m.kind) {
    case NK_HELLO: on_hello(me, from, m, n, now); break;
    case NK_READY:
      if (me >= 0 && m.len >= 1 && state == 0) {
        sl[me].ready = p[0] != 0;
        send_roster_all();
      }
      break;
    case NK_START:
      if (me >= 0 && state == 0 && used_count() >= 2) {
        int all = 1;
        for (int i = 0; i < nslots; ++i)
          if (sl[i].used && !sl[i].ready) all = 0;
        if (all) start_session(now);
      }
      break;
    case NK_LEAVE:
      if (me >= 0) {
        free_slot_at(me);
        send_roster_all();
      }
      break;
    case NK_FRAME:
      if (me >= 0 && state == 1 && m.len == G->frame_size + 9 && le32_load(p) == sid && p[8] == me) {
        last_frame = now;
        relay_frame(me, d, n, m);
      }
      break;
    case NK_PING:
      if (m.len < 4) break;
      if (me >= 0) {
        u8 r[NET_HDR + 4];
        std::memcpy(r + net_hdr_len(m.version), p, 4);
        member_send(me, r, finish(r, m.version, NK_PONG, 0, 4));
      } else {
        // Not a member (any more): tell it, so that it joins again.
        refuse(from, m.version, 0, 8, n);
      }
      break;
    case NK_GO_ACK:
      if (me >= 0 && m.len >= 2 && sl[me].go_seq != 0 && le16_load(p) == sl[me].go_seq) sl[me].go_acked = 1;
      break;
    case NK_INFO_REQ: send_info(from, me, m.version, n); break;
    case NK_CHAT:
      if (me >= 0 && m.len >= 1) on_chat(me, m, now);
      break;
    case NK_RENAME:
      if (me >= 0 && m.len >= 1) {
        int k = p[0];
        if (k > NET_NAME_MAX) k = NET_NAME_MAX;
        if (k > m.len - 1) k = m.len - 1;
        net_text_keep(p + 1, k, sl[me].name, NET_NAME_MAX);
        send_roster_all();
      }
      break;
    default: break;
  }
}

void eng_nethost_tick(u32 now) {
  if (sk == SOCK_NONE) return;
  t_now = now;
  int changed = 0;
  for (int i = 0; i < nslots; ++i) {
    if (!sl[i].used || now - sl[i].last_heard <= 5000) continue;
    char shown[net_log_text_room(NET_NAME_MAX)];
    vdl_log("[NETD] timeout slot %d '%s'\n", i, net_log_text(sl[i].name, shown, sizeof shown));
    free_slot_at(i);
    changed = 1;
  }
  if (changed) send_roster_all();
  if (state != 1) return;
  const char* why = nullptr;
  if (used_count() == 0)
    why = "everyone left";
  else if (now - sess_start > 900000)
    why = "time limit";
  else if (now - last_frame > 90000)
    why = "no traffic";
  if (why) {
    vdl_log("[NETD] session over (%s); back to lobby\n", why);
    state = 0;
    sid = 0;
    for (int i = 0; i < NET_SLOTS; ++i) {
      sl[i].ready = 0;
      sl[i].go_acked = 0;
      sl[i].go_seq = 0;
    }
    send_roster_all();
    return;
  }
  for (int i = 0; i < nslots; ++i)
    if (sl[i].used && !sl[i].go_acked && now - sl[i].go_sent >= 500) send_go(i, now);
}

namespace {

// 0 drop, 1 from a member, 2 a stranger's lobby request (HELLO, INFO_REQ, PING).
int host_admits(const u8* d, int n, const net_addr* from) {
  if (n < NET_HDR_V1) return 0;
  const int v2 = d[0] == 'W' && d[1] == 'J' && d[2] == 'T' && d[3] == '2';
  const int v1 = G->accept_v1 && d[0] == 'K' && d[1] == 'Q' && d[2] == 'N' && d[3] == '1';
  if (!v2 && !v1) return 0;
  if (find_member(from) >= 0) return 1;
  const int kind = d[4];
  return kind == NK_HELLO || kind == NK_INFO_REQ || kind == NK_PING ? 2 : 0;
}

u8 rx_bufs[HOST_STEP_BUDGET][NET_MAX_DGRAM];
sock_dgram rx[HOST_STEP_BUDGET];

}  // namespace

void eng_nethost_poll() {
  if (sk == SOCK_NONE) return;
  const u32 now = net_ticks();
  int budget = HOST_STEP_BUDGET, strangers = HOST_STRANGER_BUDGET, drained = 0;
  while (budget > 0 && drained < HOST_DRAIN_MAX && sk != SOCK_NONE) {
    for (int i = 0; i < budget; ++i) {
      rx[i].buf = rx_bufs[i];
      rx[i].cap = NET_MAX_DGRAM;
    }
    const int n = sock_recv_batch(sk, rx, budget);
    if (n <= 0) break;
    drained += n;
    for (int i = 0; i < n && sk != SOCK_NONE; ++i) {
      if (rx[i].len < 0) continue;
      const int who = host_admits(rx[i].buf, rx[i].len, &rx[i].from);
      if (who == 0 || (who == 2 && strangers == 0)) continue;
      if (who == 2) --strangers;
      --budget;
      eng_nethost_rx(rx[i].buf, rx[i].len, &rx[i].from, now);
    }
  }
  eng_nethost_tick(now);
}
