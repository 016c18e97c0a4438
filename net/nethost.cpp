// The in-process LAN host. Members are known by their source address and
// header version; the host keeps no frames, it forwards each FRAME to the
// other members as it came.
//
// Nothing that arrives can starve the rest: each step reads the socket
// until it is empty, drops what is no message of this game or comes from a
// stranger who asks for nothing after a look at a few bytes, and acts on a
// member's datagrams only within that member's own share, and on a
// stranger's only within the share of its address (net/nethost_strangers.h);
// a member that keeps sending beyond its share is dropped and its address
// kept out for a while. What strangers sent is told in the log in one line
// each ten seconds (net/nethost_summary.h), however many they are.
//
// A slot is not given for good to a member that has not shown it is there:
// one that has sent nothing but HELLOs since it joined, or whose answers
// (anything but a HELLO) all came within PRESENCE_MS of the first. A new
// HELLO is offered such a slot (an admitting WELCOME); the first answer to
// the offer takes a slot whose member never answered, and an answer at
// least PRESENCE_MS after the first takes one whose member answered but
// has not shown it is there; a START counts only members that have. A
// client answers its WELCOME at once (a PING, a rooms request) and again a
// second later (its next PING). Nothing in the lobby's messages echoes what
// the host sent, so a sender that does not hear the host can answer too:
// what such a sender cannot do is keep a place with the answers of one
// moment from each address. A LEAVE takes no offered slot (it ends the
// offer), and a slot taken from a member that never answered goes back to
// that member when the address that took it leaves before it has shown it
// is there: what such a sender answers and then leaves frees nothing of a
// member's. A flood of HELLOs from forged addresses, each answered once or
// with several datagrams at once, whatever they are (a PING, an INFO_REQ,
// a ROOMS_REQ, a READY, a START, a LEAVE; soon after, or after the offer's
// time-out, which counts from the HELLO's arrival), never keeps the real
// partner out, however many addresses it comes from: at worst its answers
// take the slot of a partner that has not yet answered, which is told it
// is no member on its first PING, joins again and takes the slot back with
// its second answer, a second on. Nor does a HELLO in another name from an
// address that has not yet answered name its place: that contests the
// address (see contested_hello), the partner's own included, whichever
// came first. The first message a member must echo is
// its GO: one that has not acknowledged it 5 s into the session is
// dropped. What a sender that answers twice from an address can still do
// is told in the README (its LAN section).
//
// Traffic toward addresses is bounded so that the host cannot be used to
// flood a third party whose address a datagram pretends to come from: an
// answer to an address that is no member is sent only when it is no longer
// than the request; a member that has not yet shown that it hears the host
// (by acknowledging a GO, whose number it cannot guess) receives no more
// bytes than it sent; once it has, what it receives draws on a credit that
// grows with the bytes it sends (times the number of other slots, the
// fan-out of a relay), by 512 bytes a second, and from 4 KB at that moment.
// The hosting copy's own client (on the loopback address, which no datagram
// from the network can carry) is exempt.
#include "net/nethost.h"

#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "net/clock.h"
#include "net/log_text.h"
#include "net/net.h"
#include "net/nethost_offers.h"
#include "net/nethost_strangers.h"
#include "net/nethost_summary.h"

namespace {

struct host_slot {
  int used;
  int ready;
  int go_acked;
  int legacy;
  net_addr addr;
  char name[NET_NAME_MAX + 1];
  u32 last_heard;
  u32 last_sent;  // when the host last sent it a datagram (or seated it)
  u32 go_sent;
  u16 go_seq;
  u32 chat_t0;
  int chat_n;
  s64 credit;  // thousandths of a byte
  u32 credit_t;
  int own;          // the hosting copy's own client
  int answered;     // sent something besides HELLOs since it joined (or is the own client)
  u32 answer_t;     // when the first of it arrived
  int present;      // answered again PRESENCE_MS after that (or is the own client, or proven)
  int proven;       // acknowledged a GO (or is the own client)
  int go_unheard;   // GOs sent since the member was last heard, while not proven
  int roster_owed;  // a member list waits for credit
  s64 share;        // datagrams it may still send now, in thousandths
  u32 share_t;
  u32 abuse_t0;    // start of the current second of the abuse count
  int over_n;      // datagrams beyond the share in that second
  int abuse_secs;  // seconds in a row with datagrams beyond the share
  u32 over_total;
  s64 frame_share;  // FRAMEs it may still have relayed now, in thousandths
  u32 frame_share_t;
  s64 hello_share;  // HELLOs it may still send now once it has answered, in thousandths
  u32 hello_share_t;
  int sent_frame;  // it sent a FRAME in this session, the last at frame_t
  u32 frame_t;
  // What it sent while it had not shown it is there, by the summary's kinds
  // (NETHOST_SEEN_*) and of that what went beyond its share: told with the
  // strangers' traffic when it loses its slot before it shows it is there.
  u32 unshown_n[NETHOST_SEEN_KINDS];
  u32 unshown_dropped[NETHOST_SEEN_KINDS];
  int told_away;  // the log told its slot given away (1) and given back (2): once each a member
};

enum { CREDIT_JOIN = 4096, CREDIT_PER_SECOND = 512, CREDIT_CAP = 128 * 1024 };

// A member's share of what the host acts on: NET_MEMBER_SHARE (300)
// datagrams a second unless the settings say otherwise, and up to two
// seconds of it at once. A client sends at most one FRAME per emulated frame
// (60 a second), a READY per frame while its own entry is not yet shown
// ready, and a few PINGs, GO_ACKs, STARTs and chat lines a second: about 70
// at the very most. Five times the frame rate leaves room for any of it;
// the burst covers what piles up while this copy is held up for two
// seconds. Of those datagrams, FRAMEs are relayed at FRAME_SHARE_PARTS
// fifths of the share (twice the frame rate), with the same burst: the
// FRAMEs of one member cost the others no more than two members' worth of
// play. The hosting copy's own client has no share: it is this program.
enum { SHARE_BURST_SECONDS = 2, FRAME_SHARE_PARTS = 2 };
// A member counts as playing while its last FRAME is at most this old: the
// frame gate holds a client back for at most 1000 ms.
enum { RELAY_PLAYING_MS = 2000 };
// Datagrams from a member's address beyond its share in ABUSE_SECONDS
// seconds in a row are beyond any use of the protocol: the member is
// dropped, and the address is not heard for BAN_MS. Whoever sent them (the
// address may be forged), the log names the address, once for each time it
// is kept out.
// The share is counted over ABUSE_WINDOW_MS at a time.
enum { ABUSE_SECONDS = 3, BAN_MS = 60000, ABUSE_WINDOW_MS = 1000 };
// A member that has not yet acknowledged a GO gets at most GO_UNHEARD_MAX
// GOs without a datagram from it in between (besides the byte bound above);
// one that has not acknowledged it GO_ACK_MS after the session started is
// dropped (it gets a GO each GO_RESEND_MS while it is heard).
enum { GO_UNHEARD_MAX = 3, GO_ACK_MS = 5000, GO_RESEND_MS = 500 };
// When no slot is free, a new member may take the slot of one that has not
// acknowledged a GO and is either sending beyond its share or silent for
// SILENT_SLOT_MS (a client sends a PING each second; silences are counted
// between arrivals): a HELLO in another's name does not keep the real
// partner out. A slot offered to a new HELLO (see the top) goes to it by
// its answers within the offer's time-out, counted from the HELLO's arrival
// and again from the first answer's when that leaves the offer waiting
// (net/nethost_offers.h): a client answers on its next poll and again a
// second later, well within it however slowly either copy is stepped.
enum { SILENT_SLOT_MS = 1500 };
// A member not heard from for longer than this is gone from the room (a
// client PINGs each second).
enum { MEMBER_SILENCE_MS = 5000 };
// A member that has answered has been admitted: its client sends no HELLO
// from that address any more (a client that is told it is no member joins
// again from a new socket). HELLOs from its address are thus someone
// else's, the address forged: they are acted on within a share of their
// own, HELLO_SHARE_PER_S a second (what a client asks a host for in its two
// header versions), and those beyond it are dropped without counting
// against the member. A flood of HELLOs from the partner's very address
// costs the partner neither its share nor its slot.
enum { HELLO_SHARE_PER_S = 4 };
// A member that lost its slot for any cause but the host's own client's
// choice, and had answered, may not know it yet: its client keeps sending
// from its address until it hears that it is no member, or hears nothing
// for NET_LINK_SILENCE_MS. For GONE_HOLD_MS the address stays the member's
// (across a restart of the host too): a HELLO from it in another name gets
// no place there, where the member's next PING would take it, under the
// other name; a PING from it is told it is no member, kept out or not, so
// that its client joins again at once from a new socket.
enum { GONE_HOLD_MS = NET_LINK_SILENCE_MS + 5000, GONE_KEPT = 2 * NET_SLOTS };
// An answer at least PRESENCE_MS after the first shows that a member (or an
// address offered a slot) is there, as a client is: it PINGs each second.
// An offered address's answers pass whatever the share of its address up to
// OFFER_ANSWERS_MAX (a client sends two or three on the poll that takes its
// WELCOME and one a second after).
enum { PRESENCE_MS = 500, OFFER_ANSWERS_MAX = 16 };
// Member lists go out at the end of a step, one for all the changes of the
// step, and at most ROSTERS_PER_S a second after a burst of ROSTER_BURST: a
// member toggling its ready flag as fast as its share allows cannot fill the
// others' links with lists.
enum { ROSTER_BURST = 8, ROSTERS_PER_S = 20 };

// What one service step takes from the socket: everything waiting, read in
// batches of HOST_BATCH, so that the kernel never drops a member's datagram
// because junk filled the receive buffer; under a flood faster than it can
// be read, a step reads at most HOST_DRAIN_PER_S a second of the time since
// the last (saved for at most HOST_BUDGET_HOLD_MS, and at least one batch),
// so that a host stepped 3 times a second reads as much as one stepped 60
// times. Datagrams that no member
// sent and that ask for no lobby feature are dropped after a look at a few
// bytes, as are those beyond the share of their address. The answers to
// strangers are budgeted by time, whatever the rate at which the host is
// stepped (once a game frame and between frames; fewer a second on a busy
// machine): those that give no slot (refusals, INFO) at HOST_ANSWERS_PER_S
// (their senders repeat them), offers of a slot at HOST_OFFERS_PER_S, each
// budget saving what a step leaves for at most HOST_BUDGET_HOLD_MS (the
// offers for HOST_OFFERS_HOLD_MS). A step 100 ms after the last may thus
// make 6,000 offers, as many as six steps in that time would: at any step
// rate of 3 a second or more, each HELLO of a flood of up to 60,000 a
// second from new addresses is offered the slot, the real partner's among
// them. The receive buffer is sized for the slowest step: what a flood of
// HOST_OFFERS_PER_S datagrams a second sends in a third of a second, at
// about 830 bytes each in the kernel (the cost of a small datagram there,
// overhead included; Linux grants twice the size asked for, to count that
// overhead in, and may grant less: the summary's line says what it granted
// when the system dropped datagrams).
enum {
  HOST_BATCH = 64,
  HOST_ANSWERS_PER_S = 1000,
  HOST_OFFERS_PER_S = 60000,
  HOST_BUDGET_HOLD_MS = 250,
  HOST_OFFERS_HOLD_MS = 400,
  HOST_DRAIN_PER_S = 1000000,
  HOST_RECV_BUFFER = 8 << 20
};

int sk = SOCK_NONE;
const net_game_info* G;
// Addresses of members gone lately (see GONE_HOLD_MS), kept while the host
// stops and starts again.
struct gone_member {
  u64 key;  // 0: unused
  u32 until;
  char name[NET_NAME_MAX + 1];
};
gone_member gone[GONE_KEPT];
// When the host last stopped (stopped_once: it has): a start within BAN_MS
// of it keeps what the host knew of addresses (those kept out, members
// gone lately), so that a restart lets no sender in that the host kept out.
u32 stopped_at;
int stopped_once;
int nslots;
host_slot sl[NET_SLOTS];
// The member a slot was taken from by the answer to an offer before it had
// answered (used: one is kept), while the address that took it has not
// shown it is there: when that address leaves, the slot goes back to the
// member (see take_offer).
host_slot held_before[NET_SLOTS];
int state;
u32 sid;
u32 rng;
u32 sess_start, last_frame;
u16 nseq = 1;
char host_name[NET_NAME_MAX + 1] = "HOST";
int bound_port;
u32 t_now;
// When the datagram being acted on arrived (the step's time less what it
// waited in the system): offers are timed by arrivals.
u32 t_arrived;
// The datagram being acted on was an answer to an offer that waits on (the
// slot is not yet its sender's): no refusal goes to it, and the offer stays.
int offer_waits;
// The member that lost its slot last (the hosting copy's own client aside)
// gave it up with a LEAVE.
int last_gone_left;
net_addr own_client;
int roster_pending;
s64 roster_tokens;  // thousandths of a member list
u32 roster_t;
// Answers to strangers the current step may still send (negative: no step
// runs, as when a test or fuzzer hands datagrams to eng_nethost_rx), and
// the budgets they come from, filled by time.
int courtesy_left = -1, offers_left = -1;
struct host_budget {
  s64 left;  // thousandths of an answer
  u32 t;     // when it was last filled
};
host_budget courtesy_budget, offer_budget, drain_budget;
// The datagram being acted on got an answer (the summary of stranger
// traffic counts a stranger's datagram that got none as dropped).
int stranger_answered;
// Offers of a step go out in batches of OFFER_BATCH (an offer is at most
// 10 + 1 + 16 member entries of 19 bytes after the header).
enum { OFFER_BATCH = 64, OFFER_MAX_LEN = 512 };
u8 offer_bufs[OFFER_BATCH][OFFER_MAX_LEN];
sock_out offer_out[OFFER_BATCH];
int offers_queued;

void flush_offers() {
  sock_send_batch(sk, offer_out, offers_queued);
  offers_queued = 0;
}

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

// The kind of a message as the summary of stranger traffic tells them.
int seen_kind(int kind) {
  switch (kind) {
    case NK_HELLO:
      return NETHOST_SEEN_HELLO;
    case NK_INFO_REQ:
      return NETHOST_SEEN_INFO_REQ;
    case NK_ROOMS_REQ:
      return NETHOST_SEEN_ROOMS_REQ;
    case NK_PING:
      return NETHOST_SEEN_PING;
    default:
      return NETHOST_SEEN_OTHER;
  }
}

// A datagram of the kind from the member of slot i, dropped or acted on:
// counted for the summary while the member has not shown it is there.
void note_unshown(int i, int kind, int dropped) {
  host_slot& h = sl[i];
  if (h.own || h.present) return;
  const int k = seen_kind(kind);
  ++h.unshown_n[k];
  if (dropped) ++h.unshown_dropped[k];
}

// A member that loses its slot before it has shown it is there was a
// stranger all along: what it sent since it joined goes to the summary of
// stranger traffic, in the interval it loses the slot.
void tell_as_stranger(const host_slot& h) {
  if (!h.used || h.own || h.present) return;
  for (int k = 0; k < NETHOST_SEEN_KINDS; ++k)
    nethost_summary_count_n(k, &h.addr, h.unshown_n[k], h.unshown_dropped[k]);
}

// Forgets the member kept for slot i (see held_before): it is gone.
void forget_held(int i) {
  tell_as_stranger(held_before[i]);
  std::memset(&held_before[i], 0, sizeof held_before[i]);
}

// The address is the hosting copy's own client's (see
// eng_nethost_set_own_client).
int is_own(const net_addr* a) { return own_client.len > 0 && sock_same_addr(a, &own_client); }

// Credit of a member: see the top of this file.
void credit_refill(host_slot& h) {
  const u32 el = t_now - h.credit_t;
  h.credit_t = t_now;
  if (!h.proven) return;
  h.credit += s64(el) * CREDIT_PER_SECOND;
  if (h.credit > s64(CREDIT_CAP) * 1000) h.credit = s64(CREDIT_CAP) * 1000;
}

void credit_earn(int i, int bytes) {
  host_slot& h = sl[i];
  credit_refill(h);
  const int fan = h.proven && nslots - 1 > 1 ? nslots - 1 : 1;
  h.credit += s64(bytes) * fan * 1000;
  if (h.credit > s64(CREDIT_CAP) * 1000) h.credit = s64(CREDIT_CAP) * 1000;
}

// Sends to a member when its credit pays for it; 1 when sent.
int member_send(int i, const u8* d, int len) {
  if (len <= 0) return 0;
  host_slot& h = sl[i];
  if (!h.own) {
    credit_refill(h);
    if (h.credit < s64(len) * 1000) return 0;
    h.credit -= s64(len) * 1000;
  }
  sock_send(sk, d, len, &h.addr);
  h.last_sent = t_now;
  return 1;
}

// An answer to an address that is no member: never longer than its request,
// and within the step's budget of its kind.
void stranger_send(const net_addr* to, const u8* d, int len, int request_len, int* left) {
  if (len <= 0 || len > request_len || *left == 0) return;
  if (*left > 0) --*left;
  sock_send(sk, d, len, to);
  stranger_answered = 1;
}

// Fills a budget of per_s answers a second for the time since it was last
// filled, saving at most hold_ms of it; returns the whole answers it holds.
int budget_fill(host_budget& b, s64 per_s, u32 now, int hold_ms = HOST_BUDGET_HOLD_MS) {
  const u32 el = now - b.t;
  b.t = now;
  const s64 cap = per_s * hold_ms;
  b.left = el >= u32(hold_ms) ? cap : b.left + s64(el) * per_s;
  if (b.left > cap) b.left = cap;
  return int(b.left / 1000);
}

// Datagrams a second of a member's share.
s64 share_per_s() {
  const int s = eng_net_settings()->member_share;
  return s > 0 ? s : NET_MEMBER_SHARE;
}

// Takes one datagram (per_s a second, in thousandths) from a share; 0 when
// the share is used up, and then counted against the member when `counted`.
int take_from(host_slot& h, s64& share, u32& t, s64 per_s, bool counted) {
  if (h.own) return 1;
  const u32 el = t_now - t;
  t = t_now;
  share += s64(el) * per_s;
  if (share > per_s * SHARE_BURST_SECONDS * 1000) share = per_s * SHARE_BURST_SECONDS * 1000;
  if (share >= 1000) {
    share -= 1000;
    return 1;
  }
  if (counted) {
    ++h.over_n;
    ++h.over_total;
  }
  return 0;
}

// A member's datagram of the kind within its share: a HELLO from a member
// that has answered within the share of its HELLOs, uncounted (see
// HELLO_SHARE_PER_S), any other within the member's share.
int share_take(host_slot& h, int kind) {
  if (kind == NK_HELLO && h.answered) return take_from(h, h.hello_share, h.hello_share_t, HELLO_SHARE_PER_S, false);
  return take_from(h, h.share, h.share_t, share_per_s(), true);
}

// The same for a FRAME to be relayed. A FRAME beyond this share is not
// relayed, but it is no abuse: a copy whose emulation runs faster than the
// display's rate (fast-forward) sends one FRAME for each of its frames, and
// the frame gate holds it back once its partner has fewer of them. Only the
// share of all datagrams, which every FRAME is taken from first, counts.
int frame_share_take(host_slot& h) {
  return take_from(h, h.frame_share, h.frame_share_t, share_per_s() * FRAME_SHARE_PARTS / 5, false);
}

int throttled(const host_slot& h) { return h.over_n > 0 || h.abuse_secs > 0; }

// Wraps a payload placed at d + header length.
int finish(u8* d, int version, int kind, u16 seq, int plen) {
  return net_finish(d, version, kind, seq, 1, G->id, G->version, plen);
}

// Member entries of every used slot in slot order, the slot as_slot shown
// as held by as_name (not ready) when as_slot is one; returns the end, or -1.
int put_members(u8* p, int cap, int pos, int as_slot, const char* as_name) {
  const int count_at = pos++;
  if (count_at >= cap) return -1;
  int k = 0;
  for (int i = 0; i < nslots && pos >= 0; ++i) {
    if (!sl[i].used) continue;
    if (i == as_slot)
      pos = net_put_member(p, cap, pos, i, 0, as_name);
    else
      pos = net_put_member(p, cap, pos, i, sl[i].ready, sl[i].name);
    ++k;
  }
  if (pos < 0) return -1;
  p[count_at] = u8(k);
  return pos;
}

// WELCOME: slot (255 refused), state, session id, then in version 2 the
// reason, the slot count and the frame size, then the member list (empty
// in a refusal; in an offer, the slot shown as held by the name offered
// it). A refusal carries no session id: the session id is what a FRAME
// must name, and strangers have no need of it.
int build_welcome(u8* d, int version, u16 seq, int slot, int reason, const char* offered_to) {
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
    pos = put_members(p, cap, pos, offered_to ? slot : -1, offered_to);
    if (pos < 0) return 0;
  }
  return finish(d, version, NK_WELCOME, seq, pos);
}

void refuse(const net_addr* to, int version, u16 seq, int reason, int request_len) {
  u8 d[NET_MAX_DGRAM];
  const int len = build_welcome(d, version, seq, 255, reason, nullptr);
  const int me = find_member(to);
  if (me >= 0 && version_of(me) == version)
    member_send(me, d, len);
  else if (is_own(to))
    sock_send(sk, d, len, to);  // the hosting copy must hear it, whatever strangers cost the budget
  else
    stranger_send(to, d, len, request_len, &courtesy_left);
}

// The member list changed: it goes to every member at the end of the step.
void send_roster_all() { roster_pending = 1; }

// Sends the member list to every member it is owed to and that can pay for
// it; a new list is owed to all when one is pending and the rate allows.
void flush_rosters() {
  const u32 el = t_now - roster_t;
  roster_t = t_now;
  roster_tokens += s64(el) * ROSTERS_PER_S;
  if (roster_tokens > s64(ROSTER_BURST) * 1000) roster_tokens = s64(ROSTER_BURST) * 1000;
  if (roster_pending && roster_tokens >= 1000) {
    roster_tokens -= 1000;
    roster_pending = 0;
    for (int i = 0; i < nslots; ++i) sl[i].roster_owed = sl[i].used;
  }
  u8 payload[NET_MAX_PAYLOAD];
  int plen = -1;
  for (int i = 0; i < nslots; ++i) {
    if (!sl[i].used || !sl[i].roster_owed) continue;
    // A GO waiting for its acknowledgement goes first: it carries the
    // members too, and a member short of credit needs it more.
    if (state == 1 && !sl[i].go_acked && !sl[i].own) continue;
    if (plen < 0) {
      payload[0] = u8(state);
      le32_store(payload + 1, sid);
      plen = put_members(payload, NET_MAX_PAYLOAD, 5, -1, nullptr);
      if (plen < 0) {
        for (int k = 0; k < nslots; ++k) sl[k].roster_owed = 0;
        return;
      }
    }
    u8 d[NET_MAX_DGRAM];
    const int v = version_of(i);
    std::memcpy(d + net_hdr_len(v), payload, size_t(plen));
    if (member_send(i, d, finish(d, v, NK_ROSTER, 0, plen))) sl[i].roster_owed = 0;
  }
}

void send_go(int i, u32 now) {
  host_slot& h = sl[i];
  if (h.go_seq == 0) {
    h.go_seq = nseq++;
    if (nseq == 0) nseq = 1;
  }
  h.go_sent = now;
  if (!h.proven && h.go_unheard >= GO_UNHEARD_MAX) return;
  u8 d[NET_MAX_DGRAM];
  const int v = version_of(i);
  u8* p = d + net_hdr_len(v);
  le32_store(p, sid);
  const int plen = put_members(p, NET_MAX_PAYLOAD, 4, -1, nullptr);
  if (plen < 0) return;
  if (member_send(i, d, finish(d, v, NK_GO, h.go_seq, plen)) && !h.proven) ++h.go_unheard;
}

u32 new_session_id() {
  do {
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
  } while (rng == 0);
  return rng;
}

// The address of a member that loses its slot stays its own for a while
// (see GONE_HOLD_MS); the entry whose time is over, or ends first, makes
// room.
void remember_gone(const host_slot& h, u32 now) {
  if (!h.used || h.own || !h.answered) return;
  const u64 key = sock_addr_key(&h.addr);
  gone_member* room = &gone[0];
  for (gone_member& g : gone) {
    if (g.key == key) {
      room = &g;
      break;
    }
    if (room->key != 0 && (g.key == 0 || s32(g.until - room->until) < 0)) room = &g;
  }
  room->key = key;
  room->until = now + GONE_HOLD_MS;
  std::memcpy(room->name, h.name, sizeof room->name);
}

// The member gone lately from the address, or null.
const gone_member* gone_from(u64 key, u32 now) {
  for (const gone_member& g : gone)
    if (g.key == key && s32(g.until - now) > 0) return &g;
  return nullptr;
}

void free_slot_at(int i) {
  std::memset(&sl[i], 0, sizeof sl[i]);
  std::memset(&held_before[i], 0, sizeof held_before[i]);
}

// Frees the slot of a member that is gone (it left, fell silent, or the
// slot went to another), with what the summary is owed of it.
void discard_slot(int i) {
  if (sl[i].used && !sl[i].own) last_gone_left = 0;
  remember_gone(sl[i], t_now);
  tell_as_stranger(sl[i]);
  forget_held(i);
  free_slot_at(i);
}

// Seats a member in slot s (free): address and header version, last heard
// when the datagram that seats it arrived, its share full, the name; the
// member list goes to all.
void seat(int s, const net_addr* from, int version, const char* name, u32 now) {
  host_slot& h = sl[s];
  std::memset(&h, 0, sizeof h);
  h.used = 1;
  h.legacy = version == 1;
  h.addr = *from;
  h.last_heard = t_arrived;
  h.last_sent = now;
  h.own = is_own(from);
  h.proven = h.own;
  h.answered = h.own;
  h.present = h.own;
  h.credit = h.proven ? s64(CREDIT_JOIN) * 1000 : 0;
  h.credit_t = now;
  h.share = share_per_s() * SHARE_BURST_SECONDS * 1000;
  h.share_t = now;
  h.frame_share = share_per_s() * FRAME_SHARE_PARTS / 5 * SHARE_BURST_SECONDS * 1000;
  h.frame_share_t = now;
  h.hello_share = s64(HELLO_SHARE_PER_S) * SHARE_BURST_SECONDS * 1000;
  h.hello_share_t = now;
  h.abuse_t0 = now;
  std::memcpy(h.name, name, sizeof h.name);
  h.name[NET_NAME_MAX] = 0;
  send_roster_all();
}

void join(const net_addr* from, const net_msg& m, int name_len, int request_len, u32 now) {
  const int s = free_slot();
  char name[NET_NAME_MAX + 1];
  net_name_keep(m.payload + 1, name_len, name);
  seat(s, from, m.version, name, now);
  credit_earn(s, request_len);
  u8 d[NET_MAX_DGRAM];
  member_send(s, d, build_welcome(d, m.version, m.seq, s, 0, nullptr));
}

// The address as the log shows it.
struct addr_shown {
  char text[80];
};
addr_shown shown_addr(const net_addr* a) {
  addr_shown t;
  sock_addr_text(a, t.text, sizeof t.text);
  return t;
}

// The log's line for what became of the member of slot i.
void log_slot(int i, const char* what) {
  char shown[net_log_text_room(NET_NAME_MAX)];
  vdl_log("[NETD] slot %d '%s' %s\n", i, net_log_text(sl[i].name, shown, sizeof shown), what);
}

// Frees a member's slot with a log line that says why.
void give_up_slot(int i, const char* why) {
  log_slot(i, why);
  discard_slot(i);
  send_roster_all();
}

// A client gives a lobby link up once it has heard nothing on it for
// NET_LINK_SILENCE_MS: a member in the lobby that the host sent nothing for
// longer (the host was held up) is gone, whatever the datagrams it sent
// before it gave up say, which waited in the system meanwhile. Its slot is
// freed before the step acts on any of them, so that no session starts
// with it; the client, joining again, comes from a new address.
void drop_unheard_members(u32 now) {
  if (state) return;
  for (int i = 0; i < nslots; ++i) {
    const host_slot& h = sl[i];
    if (!h.used || h.own || s32(now - h.last_sent) <= s32(NET_LINK_SILENCE_MS)) continue;
    char why[112];
    std::snprintf(why, sizeof why,
                  "gone: the host sent it nothing for more than %d ms, and its client gave the link up",
                  int(NET_LINK_SILENCE_MS));
    give_up_slot(i, why);
  }
}

// The member of slot i leaves. When it took the slot by an offer from a
// member that had not answered (held_before) and has not shown it is there
// itself, the slot goes back to that member: a sender that does not hear
// the host can answer an offer and leave at once, from each of any number
// of addresses, and the slot it frees would otherwise go to its next HELLO
// before the member's own answer came. Returns 1 when the slot went back.
// The log tells a member's slot given away and back once each, however
// often that happens again before it answers.
int give_back(int i) {
  host_slot& was = held_before[i];
  if (!was.used || state || sl[i].present || find_member(&was.addr) >= 0) return 0;
  tell_as_stranger(sl[i]);
  sl[i] = was;
  std::memset(&was, 0, sizeof was);
  if (sl[i].told_away == 1) {
    log_slot(i, "given back: the address it was given to left before it showed it was there");
    sl[i].told_away = 2;
  }
  return 1;
}

// Datagrams from a member's address went beyond its share: the member is
// dropped and the address kept out, with one log line that names the
// address (and not the member: anyone may send in its name).
void drop_over_share(int i, const char* what) {
  host_slot& h = sl[i];
  char name[net_log_text_room(NET_NAME_MAX)];
  const int kept = nethost_ban(sock_addr_key(&h.addr), t_now + BAN_MS, t_now);
  char kept_text[48] = "no room is left to keep the address out";
  if (kept) std::snprintf(kept_text, sizeof kept_text, "the address is kept out for %d s", int(BAN_MS / 1000));
  char secs[32] = "";
  if (h.abuse_secs >= ABUSE_SECONDS) std::snprintf(secs, sizeof secs, " in %d seconds in a row", h.abuse_secs);
  vdl_log(
      "[NETD] datagrams from %s went beyond the share of one address%s (%u beyond it): slot %d '%s' at that "
      "address %s; %s\n",
      shown_addr(&h.addr).text, secs, unsigned(h.over_total), i, net_log_text(h.name, name, sizeof name), what,
      kept_text);
  discard_slot(i);
  send_roster_all();
}

// A slot a new member may take when none is free (see SILENT_SLOT_MS), or -1;
// now is when the new member's HELLO arrived (a member is silent by the
// arrivals: after the host was held up, its datagrams that wait behind the
// HELLO in the system are no silence).
int displaceable_slot(u32 now) {
  if (state) return -1;
  for (int i = 0; i < nslots; ++i) {
    const host_slot& h = sl[i];
    if (!h.used || h.proven) continue;
    if (throttled(h)) {
      drop_over_share(i, "given to a new member");
      return i;
    }
    if (s32(now - h.last_heard) > s32(SILENT_SLOT_MS)) {
      char why[96];
      std::snprintf(why, sizeof why, "given to a new member: silent for more than %d ms before acknowledging a GO",
                    int(SILENT_SLOT_MS));
      give_up_slot(i, why);
      return i;
    }
  }
  return -1;
}

// A slot whose member has not shown it is there (see the top; the one heard
// longest ago), or -1: offered to a new HELLO.
int offerable_slot(u32 now) {
  if (state) return -1;
  int best = -1;
  for (int i = 0; i < nslots; ++i) {
    const host_slot& h = sl[i];
    if (!h.used || h.present) continue;
    if (best < 0 || now - h.last_heard > now - sl[best].last_heard) best = i;
  }
  return best;
}

// Offers slot s to a HELLO from a stranger: an admitting WELCOME that shows
// the slot held by the new name, made only when it can be remembered with
// the address until it is answered or its time-out ends.
void offer(int s, const net_addr* from, const net_msg& m, int name_len, int request_len) {
  if (offers_left == 0) return;
  // A later HELLO from an address whose offer is still on comes in the
  // offer's name (see contested_hello): it is answered with that offer.
  char name[NET_NAME_MAX + 1];
  net_name_keep(m.payload + 1, name_len, name);
  u8 d[NET_MAX_DGRAM];
  const int len = build_welcome(d, m.version, m.seq, s, 0, name);
  if (len <= 0 || len > request_len) return;
  nethost_offer* o = nethost_offer_put(sock_addr_key(from), t_arrived);
  if (!o) return;
  o->slot = u8(s);
  o->version = u8(m.version);
  std::memcpy(o->name, name, sizeof o->name);
  if (offers_left < 0 || len > OFFER_MAX_LEN) {
    stranger_send(from, d, len, request_len, &offers_left);
    return;
  }
  --offers_left;
  stranger_answered = 1;
  std::memcpy(offer_bufs[offers_queued], d, size_t(len));
  offer_out[offers_queued] = sock_out{offer_bufs[offers_queued], len, *from};
  if (++offers_queued == OFFER_BATCH) flush_offers();
}

// A datagram other than HELLO from a stranger that was offered a slot (an
// answer): it takes the slot when the slot is free, or its member never
// answered, or this answer came at least PRESENCE_MS after the address's
// first and the member has not shown it is there (see the top). An answer
// too early for a member that answered makes the offer wait on
// (offer_waits); a member that has shown it is there ends the offer.
// Returns the slot, or -1.
int take_offer(const net_addr* from, const net_msg& m, u32 now) {
  const u64 key = sock_addr_key(from);
  nethost_offer* o = nethost_offer_find(key, t_arrived);
  if (!o) return -1;
  if (m.kind == NK_LEAVE) {
    // Its sender gives the offer up: a LEAVE takes no slot (it would only
    // free it, of the member that holds it).
    nethost_offer_forget(key);
    stranger_answered = 1;
    return -1;
  }
  const int s = o->slot, version = o->version;
  const host_slot& h = sl[s < nslots ? s : 0];
  if (state || s >= nslots || version != m.version || (h.used && (h.own || h.proven || h.present))) {
    nethost_offer_forget(key);
    return -1;
  }
  const u32 first = o->answers ? o->answer_t : t_arrived;
  const int again = o->answers > 0 && s32(t_arrived - o->answer_t) >= s32(PRESENCE_MS);
  if (h.used && h.answered && !again) {
    // The first answer makes the offer anew: it holds 2 s from it, for the
    // answer that shows the address is there. Later ones too early for
    // that leave it as it is (each address costs the ring two entries).
    if (o->answers < 255) ++o->answers;
    if (o->answers == 1) {
      o->answer_t = t_arrived;
      nethost_offer_renew(key, t_arrived);
    }
    offer_waits = 1;
    stranger_answered = 1;
    return -1;
  }
  char name[NET_NAME_MAX + 1];
  std::memcpy(name, o->name, sizeof name);
  nethost_offer_forget(key);
  // A member that never answered is kept aside: the slot goes back to it
  // when the address that takes it leaves before it shows it is there
  // (give_back).
  host_slot kept;
  std::memset(&kept, 0, sizeof kept);
  if (h.used && !h.answered) {
    if (!h.told_away) {
      log_slot(s, "given to an address it was offered to that answered: it had sent only HELLOs since it joined");
      sl[s].told_away = 1;
    }
    kept = sl[s];
    forget_held(s);
    free_slot_at(s);
  } else if (h.used) {
    give_up_slot(s,
                 "given to an address it was offered to that answered again half a second on: it had not yet "
                 "shown it was there");
  }
  seat(s, from, m.version, name, now);
  sl[s].answered = 1;
  sl[s].answer_t = first;
  held_before[s] = kept;
  return s;
}

// The length of the name a HELLO's payload carries, as it is taken.
int hello_name_len(const net_msg& m) {
  int n = m.payload[0];
  if (n > NET_NAME_MAX) n = NET_NAME_MAX;
  if (n > m.len - 1) n = m.len - 1;
  return n;
}

// A HELLO in another name than the one an address was given a place in
// (an offer of a slot, or a slot it has not yet answered in) before that
// address answered: two senders claim the address, one of them forged,
// and nothing tells which from the order (a client repeats its HELLO in
// one name until it is admitted). What tells is that only one of them can
// have been admitted: the address is contested for as long as an offer
// holds (an offer marked so, of the slot it was given, in the name it was
// given in), and no HELLO from it gets an answer meanwhile, so that an
// answer takes the place in the name of the HELLO that was admitted: a
// client answers only the WELCOME to its own HELLO, and a flood that does
// not hear the host answers none. Its HELLOs get no answer but for one
// that repeats the latest (its name and sequence number): a client that
// was not admitted asks again so, half a second on, and a flood's HELLOs
// do not repeat. That one ends the contest and is given a place in its
// name as any HELLO is. A slot whose member has answered keeps its name
// (a HELLO from a member names nothing), and so does the hosting copy's
// own client. Returns 1 when the HELLO gets no answer.
int contested_hello(int me, const net_addr* from, const net_msg& m) {
  if (m.len < 1 || is_own(from)) return 0;
  char name[NET_NAME_MAX + 1];
  net_name_keep(m.payload + 1, hello_name_len(m), name);
  const u32 hash = nethost_name_hash(name);
  const u64 key = sock_addr_key(from);
  nethost_offer* o = nullptr;
  if (me >= 0) {
    const host_slot& h = sl[me];
    if (h.own || h.answered || std::strcmp(h.name, name) == 0) return 0;
    char admitted[NET_NAME_MAX + 1];
    std::memcpy(admitted, h.name, sizeof admitted);
    const int version = version_of(me);
    discard_slot(me);
    send_roster_all();
    o = nethost_offer_put(key, t_arrived);
    if (!o) return 1;
    o->slot = u8(me);
    o->version = u8(version);
    std::memcpy(o->name, admitted, sizeof o->name);
  } else {
    o = nethost_offer_find(key, t_arrived);
    if (!o) return 0;
    if (!o->contested && std::strcmp(o->name, name) == 0) return 0;
    if (o->contested && o->latest_seq == m.seq && o->latest_name_hash == hash) {
      nethost_offer_forget(key);
      return 0;
    }
  }
  o->contested = 1;
  o->latest_seq = m.seq;
  o->latest_name_hash = hash;
  return 1;
}

// A HELLO in another name from the address of a member gone lately (see
// GONE_HOLD_MS): it gets no answer, and no place the member's next
// datagram could take under that name.
int hello_from_gone_address(int me, const net_addr* from, const net_msg& m) {
  if (me >= 0 || m.len < 1 || is_own(from)) return 0;
  const gone_member* g = gone_from(sock_addr_key(from), t_now);
  if (!g) return 0;
  char name[NET_NAME_MAX + 1];
  net_name_keep(m.payload + 1, hello_name_len(m), name);
  return std::strcmp(g->name, name) != 0;
}

void on_hello(int me, const net_addr* from, const net_msg& m, int request_len, u32 now) {
  if (hello_from_gone_address(me, from, m) || contested_hello(me, from, m)) return;
  if (me >= 0) {
    u8 d[NET_MAX_DGRAM];
    member_send(me, d, build_welcome(d, m.version, m.seq, me, 0, nullptr));
    return;
  }
  if (m.len < 1) return;
  const u8* p = m.payload;
  const int n = hello_name_len(m);
  int reason = 0;
  if (m.version == 2) {
    if (m.len - 1 - n < 4)
      reason = NET_REFUSE_REQUEST;
    else if (le16_load(p + n + 3) != G->frame_size)
      reason = NET_REFUSE_VERSION;
  }
  // The hosting copy's own client is always taken back (after a LEAVE in
  // its name, say): into the running session too, whose GO then goes to it
  // as to the others (no stranger joins while it runs, so the slot it left
  // is free), and into a full room in the slot of a member that has sent
  // only HELLOs since it joined.
  const int own = is_own(from);
  if (!reason && state && !own) reason = NET_REFUSE_PLAYING;
  if (!reason && own && free_slot() < 0) {
    const int s = offerable_slot(now);
    if (s >= 0) give_up_slot(s, "given to the hosting copy's own client");
  }
  if (!reason && free_slot() < 0 && displaceable_slot(t_arrived) < 0) {
    const int s = offerable_slot(now);
    if (s >= 0) {
      offer(s, from, m, n, request_len);
      return;
    }
    reason = NET_REFUSE_ROOM_FULL;
  }
  if (reason) {
    // Version 1 has no reason: the state byte tells a running session.
    refuse(from, m.version, m.seq, m.version == 2 ? reason : 0, request_len);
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
    sl[i].sent_frame = 0;
    sl[i].go_acked = 0;
    send_go(i, now);
  }
  send_roster_all();
}

// Sends a relayed FRAME: none to a member whose GO is not acknowledged (it
// is not in the session yet, and the GO needs its credit first); free for a
// member that plays (it acknowledged its GO and sent a FRAME of its own
// within RELAY_PLAYING_MS), so that another member's traffic can never use
// up the credit its partner's frames need; drawn on the credit otherwise.
void relay_send(int i, const u8* d, int len) {
  host_slot& h = sl[i];
  if (!h.go_acked && !h.own) return;
  if (h.proven && h.sent_frame && t_now - h.frame_t <= RELAY_PLAYING_MS) {
    sock_send(sk, d, len, &h.addr);
    h.last_sent = t_now;
  } else {
    member_send(i, d, len);
  }
}

void relay_frame(int from_slot, const u8* d, int n, const net_msg& m) {
  u8 other[NET_MAX_DGRAM];
  int other_len = 0;
  for (int i = 0; i < nslots; ++i) {
    if (!sl[i].used || i == from_slot) continue;
    if (sl[i].legacy == sl[from_slot].legacy) {
      relay_send(i, d, n);
      continue;
    }
    if (!other_len) {
      const int v = version_of(i);
      std::memcpy(other + net_hdr_len(v), m.payload, size_t(m.len));
      other_len = finish(other, v, NK_FRAME, 0, m.len);
    }
    relay_send(i, other, other_len);
  }
}

// A member's chat lines pass CHAT_LINES_MAX in each CHAT_WINDOW_MS.
enum { CHAT_WINDOW_MS = 2000, CHAT_LINES_MAX = 5 };

void on_chat(int me, const net_msg& m, u32 now) {
  char t[NET_CHAT_MAX + 1];
  int k = net_text_keep(m.payload, m.len, t, NET_CHAT_MAX);
  k = net_utf8_cut(t, k);
  while (k > 0 && t[k - 1] == ' ') --k;
  int start = 0;
  while (start < k && t[start] == ' ') ++start;
  if (start == k) return;
  host_slot& h = sl[me];
  if (now - h.chat_t0 >= CHAT_WINDOW_MS) {
    h.chat_t0 = now;
    h.chat_n = 1;
  } else if (++h.chat_n > CHAT_LINES_MAX) {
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
    stranger_send(to, d, len, request_len, &courtesy_left);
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
  if (port < 0 || port > 65535 || !sock_numeric_addr(eng_net_settings()->host_bind, ps, &a)) return 0;
  const int s = sock_open_udp(SOCK_IPV4);
  if (s == SOCK_NONE) return 0;
  if (!sock_bind(s, &a)) {
    sock_close(s);
    return 0;
  }
  const int granted = sock_set_recv_buffer(s, HOST_RECV_BUFFER);
  sock_watch_drops(s);
  sock_stamp_arrivals(s);
  // Junk never reaches the receive buffer where the system can look first.
  sock_filter_magic(s, "WJT2", NET_HDR, G->id, G->accept_v1 ? "KQN1" : nullptr);
  sk = s;
  bound_port = sock_local_port(s);
  for (int i = 0; i < NET_SLOTS; ++i) free_slot_at(i);
  state = 0;
  sid = 0;
  last_gone_left = 0;
  rng = u32(net_wall_seconds()) ^ (net_ticks() * 2654435761u) ^ 2654435769u;
  if (rng == 0) rng = 1;
  // GO numbers start anywhere: a GO_ACK then shows that its sender heard
  // the GO, since it could not guess the number.
  nseq = u16(new_session_id() >> 16);
  if (nseq == 0) nseq = 1;
  roster_pending = 0;
  roster_tokens = s64(ROSTER_BURST) * 1000;
  roster_t = net_ticks();
  const u32 now = net_ticks();
  if (stopped_once && s32(now - stopped_at) >= 0 && s32(now - stopped_at) <= s32(BAN_MS)) {
    nethost_strangers_restart(new_session_id(), now);
  } else {
    nethost_strangers_reset(new_session_id());
    std::memset(gone, 0, sizeof gone);
  }
  nethost_offers_reset(new_session_id());
  nethost_summary_reset(new_session_id(), now);
  nethost_summary_receive_buffer(granted);
  courtesy_budget = host_budget{s64(HOST_ANSWERS_PER_S) * HOST_BUDGET_HOLD_MS, now};
  offer_budget = host_budget{s64(HOST_OFFERS_PER_S) * HOST_OFFERS_HOLD_MS, now};
  drain_budget = host_budget{s64(HOST_DRAIN_PER_S) * HOST_BUDGET_HOLD_MS, now};
  vdl_log("[NETD] hosting on UDP port %d (%c%c, %d players)\n", bound_port, G->id[0], G->id[1], nslots);
  return 1;
}

void eng_nethost_set_own_client(const net_addr* a) {
  // The own client joins again from a new socket: the slot of the old one
  // is free for it (it no longer hears the old address).
  for (int i = 0; i < nslots; ++i)
    if (a && sl[i].used && sl[i].own && !sock_same_addr(&sl[i].addr, a)) {
      log_slot(i, "left: the hosting copy's own client joins again from another socket");
      discard_slot(i);
      send_roster_all();
    }
  if (a)
    own_client = *a;
  else
    std::memset(&own_client, 0, sizeof own_client);
}

void eng_nethost_stop() {
  if (sk == SOCK_NONE) return;
  sock_close(sk);
  sk = SOCK_NONE;
  // Its members are dropped: their clients learn it from their next PING.
  const u32 now = net_ticks();
  for (int i = 0; i < nslots; ++i) remember_gone(sl[i], now);
  stopped_at = now;
  stopped_once = 1;
  for (int i = 0; i < NET_SLOTS; ++i) free_slot_at(i);
  state = 0;
  sid = 0;
  bound_port = 0;
  std::memset(&own_client, 0, sizeof own_client);
  vdl_log("[NETD] stopped\n");
}

int eng_nethost_running() { return sk != SOCK_NONE; }

int eng_nethost_port() { return bound_port; }

int eng_nethost_last_gone_left() { return last_gone_left; }

int eng_nethost_member_heard_at(int slot, net_addr* a) {
  if (sk == SOCK_NONE || slot < 0 || slot >= nslots) return 0;
  const host_slot& h = sl[slot];
  if (!h.used || h.own || !h.go_acked) return 0;
  if (a) *a = h.addr;
  return 1;
}

void eng_nethost_set_name(const char* text) {
  const int n =
      text ? net_text_keep(reinterpret_cast<const u8*>(text), int(strnlen(text, 256)), host_name, NET_NAME_MAX) : 0;
  if (n == 0) std::strcpy(host_name, "HOST");
}

void eng_nethost_rx(const u8* d, int n, const net_addr* from, u32 now) { eng_nethost_rx_at(d, n, from, now, now); }

void eng_nethost_rx_at(const u8* d, int n, const net_addr* from, u32 now, u32 arrived) {
  if (sk == SOCK_NONE || !G) return;
  t_now = now;
  t_arrived = arrived;
  offer_waits = 0;
  net_msg m;
  if (!net_parse(d, n, G, &m)) return;
  if (m.version == 2 && m.game_version != G->version) {
    if (m.kind == NK_HELLO) {
      refuse(from, 2, m.seq, NET_REFUSE_VERSION, n);
      return;
    }
    if (m.kind != NK_INFO_REQ && m.kind != NK_ROOMS_REQ) return;
  }
  int me = find_member(from);
  if (me >= 0 && version_of(me) != m.version) return;
  if (me < 0 && m.kind != NK_HELLO) me = take_offer(from, m, now);
  if (me >= 0) {
    host_slot& h = sl[me];
    if (m.kind != NK_HELLO && !h.answered) {
      h.answered = 1;
      h.answer_t = arrived;
    } else if (m.kind != NK_HELLO && !h.present && s32(arrived - h.answer_t) >= s32(PRESENCE_MS)) {
      h.present = 1;
    }
    // Shown there, the member keeps its slot if it leaves: the one it took
    // it from is gone.
    if (h.present && held_before[me].used) forget_held(me);
    sl[me].last_heard = arrived;
    sl[me].go_unheard = 0;
    credit_earn(me, n);
  }
  const u8* p = m.payload;
  switch (m.kind) {
    case NK_HELLO:
      on_hello(me, from, m, n, now);
      break;
    case NK_READY:
      if (me >= 0 && m.len >= 1 && state == 0) {
        sl[me].ready = p[0] != 0;
        send_roster_all();
      }
      break;
    case NK_START:
      if (me >= 0 && state == 0 && used_count() >= 2) {
        // A member that has not shown it is there does not count as ready
        // (see the top): a READY is no answer a sender needs to hear the
        // host for.
        int all = 1;
        for (int i = 0; i < nslots; ++i)
          if (sl[i].used && (!sl[i].ready || !sl[i].present)) all = 0;
        if (all) start_session(now);
      }
      break;
    case NK_LEAVE:
      if (me >= 0) {
        const int member = !sl[me].own;
        if (!give_back(me)) {
          discard_slot(me);
          last_gone_left = member;
        }
        send_roster_all();
      }
      break;
    case NK_FRAME:
      if (me >= 0 && state == 1 && m.len == G->frame_size + 9 && le32_load(p) == sid && p[8] == me &&
          frame_share_take(sl[me])) {
        last_frame = now;
        sl[me].sent_frame = 1;
        sl[me].frame_t = now;
        relay_frame(me, d, n, m);
      }
      break;
    case NK_PING:
      if (m.len < 4) break;
      if (me >= 0) {
        u8 r[NET_HDR + 4];
        std::memcpy(r + net_hdr_len(m.version), p, 4);
        member_send(me, r, finish(r, m.version, NK_PONG, 0, 4));
      } else if (!offer_waits) {
        // Not a member (any more): tell it, so that it joins again.
        refuse(from, m.version, 0, NET_REFUSE_NOT_MEMBER, n);
      }
      break;
    case NK_GO_ACK:
      if (me >= 0 && m.len >= 2 && sl[me].go_seq != 0 && le16_load(p) == sl[me].go_seq) {
        host_slot& h = sl[me];
        h.go_acked = 1;
        if (!h.proven) {
          // It heard the GO: from now on the open credit applies.
          credit_refill(h);
          h.proven = 1;
          h.present = 1;
          h.credit += s64(CREDIT_JOIN) * 1000;
        }
      }
      break;
    case NK_INFO_REQ:
      send_info(from, me, m.version, n);
      break;
    case NK_CHAT:
      if (me >= 0 && m.len >= 1) on_chat(me, m, now);
      break;
    case NK_RENAME:
      if (me >= 0 && m.len >= 1) {
        int k = p[0];
        if (k > NET_NAME_MAX) k = NET_NAME_MAX;
        if (k > m.len - 1) k = m.len - 1;
        net_name_keep(p + 1, k, sl[me].name);
        send_roster_all();
      }
      break;
    default:
      break;
  }
}

void eng_nethost_tick(u32 now) {
  if (sk == SOCK_NONE) return;
  t_now = now;
  for (int i = 0; i < nslots; ++i) {
    host_slot& h = sl[i];
    if (!h.used || now - h.abuse_t0 < ABUSE_WINDOW_MS) continue;
    h.abuse_secs = h.over_n > 0 ? h.abuse_secs + 1 : 0;
    h.over_n = 0;
    h.abuse_t0 = now;
    if (h.abuse_secs >= ABUSE_SECONDS) drop_over_share(i, "dropped");
  }
  // A member silent for MEMBER_SILENCE_MS is gone. The hosting copy's own
  // client is not: it runs in this program, so a silence of it is this
  // program held up, the host with it (it leaves the room by a LEAVE, or
  // when it joins again from another socket).
  int changed = 0;
  for (int i = 0; i < nslots; ++i) {
    if (!sl[i].used || sl[i].own || s32(now - sl[i].last_heard) <= s32(MEMBER_SILENCE_MS)) continue;
    char shown[net_log_text_room(NET_NAME_MAX)];
    vdl_log("[NETD] timeout slot %d '%s'\n", i, net_log_text(sl[i].name, shown, sizeof shown));
    discard_slot(i);
    changed = 1;
  }
  if (changed) send_roster_all();
  if (state != 1) {
    flush_rosters();
    return;
  }
  // A member that has not acknowledged its GO GO_ACK_MS into the session
  // does not hear the host (a client answers each GO it receives): it is
  // dropped, and a session that leaves to the hosting copy's own client
  // alone ends (no partner of it ever heard the GO).
  int deaf = 0;
  for (int i = 0; i < nslots; ++i) {
    if (!sl[i].used || sl[i].go_acked || sl[i].own || s32(now - sess_start) <= s32(GO_ACK_MS)) continue;
    char text[96];
    std::snprintf(text, sizeof text, "dropped from the session: no acknowledgement of its GO in %d ms", int(GO_ACK_MS));
    give_up_slot(i, text);
    deaf = 1;
  }
  int others = 0;
  for (int i = 0; i < nslots; ++i) others += sl[i].used && !sl[i].own;
  const char* why = nullptr;
  if (used_count() == 0)
    why = "everyone left";
  else if (deaf && others == 0)
    why = "no partner heard its GO";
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
      sl[i].sent_frame = 0;
    }
    send_roster_all();
    flush_rosters();
    return;
  }
  for (int i = 0; i < nslots; ++i)
    if (sl[i].used && !sl[i].go_acked && now - sl[i].go_sent >= GO_RESEND_MS) send_go(i, now);
  flush_rosters();
}

namespace {

// What a look at the first bytes says of a datagram: HOST_DROP, HOST_STRANGER
// (from an address that is no member: a HELLO, INFO_REQ or PING within the
// share of its address, or anything but a HELLO from an address with an
// offer of a slot that is still on, whatever its share and whether or not
// the strangers' table has room for it, up to OFFER_ANSWERS_MAX: the
// answers to an offer are never lost to a flood, and one that does not
// keep the offer waiting takes it back) or
// the slot of the member that sent it; *seen is its kind for the summary of
// stranger traffic (NETHOST_SEEN_JUNK for what is no message of the game),
// or -1 for a member's.
enum { HOST_DROP = -1, HOST_STRANGER = -2 };
int host_admits(const u8* d, int n, const net_addr* from, int* seen) {
  *seen = NETHOST_SEEN_JUNK;
  if (n < NET_HDR_V1) return HOST_DROP;
  const int v2 = d[0] == 'W' && d[1] == 'J' && d[2] == 'T' && d[3] == '2';
  const int v1 = G->accept_v1 && d[0] == 'K' && d[1] == 'Q' && d[2] == 'N' && d[3] == '1';
  if (!v2 && !v1) return HOST_DROP;
  if (v2 && (n < NET_HDR || d[10] != u8(G->id[0]) || d[11] != u8(G->id[1]))) return HOST_DROP;
  const int me = find_member(from);
  *seen = me >= 0 ? -1 : seen_kind(d[4]);
  if (me >= 0) return me;
  // The hosting copy's own client is this program: it has no share.
  if (is_own(from)) return HOST_STRANGER;
  const u64 key = sock_addr_key(from);
  const int kind = d[4];
  const nethost_offer* o = kind != NK_HELLO ? nethost_offer_find(key, t_arrived) : nullptr;
  if (o && o->answers < OFFER_ANSWERS_MAX) return nethost_banned(key, t_now) ? HOST_DROP : HOST_STRANGER;
  if (kind != NK_HELLO && kind != NK_INFO_REQ && kind != NK_PING) return HOST_DROP;
  // A PING from the address of a member gone lately is told it is no
  // member, kept out or not (see GONE_HOLD_MS).
  if (nethost_banned(key, t_now) && !(kind == NK_PING && gone_from(key, t_now))) return HOST_DROP;
  nethost_stranger* e = nethost_stranger_take(key, t_now);
  return e && nethost_stranger_share(e, t_now) ? HOST_STRANGER : HOST_DROP;
}

u8 rx_bufs[HOST_BATCH][NET_MAX_DGRAM];
sock_dgram rx[HOST_BATCH];

}  // namespace

void eng_nethost_poll() {
  if (sk == SOCK_NONE) return;
  const u32 now = net_ticks();
  t_now = now;
  char summary[1536];
  if (nethost_summary_take(now, summary, sizeof summary) > 0) vdl_log("%s", summary);
  courtesy_left = budget_fill(courtesy_budget, HOST_ANSWERS_PER_S, now);
  offers_left = budget_fill(offer_budget, HOST_OFFERS_PER_S, now, HOST_OFFERS_HOLD_MS);
  const int courtesy_given = courtesy_left, offers_given = offers_left;
  int drain_left = budget_fill(drain_budget, HOST_DRAIN_PER_S, now);
  if (drain_left < HOST_BATCH) drain_left = HOST_BATCH;
  const int drain_given = drain_left;
  drop_unheard_members(now);
  while (drain_left > 0 && sk != SOCK_NONE) {
    for (int i = 0; i < HOST_BATCH; ++i) {
      rx[i].buf = rx_bufs[i];
      rx[i].cap = NET_MAX_DGRAM;
    }
    const int n = sock_recv_batch(sk, rx, drain_left < HOST_BATCH ? drain_left : HOST_BATCH);
    if (n <= 0) break;
    drain_left -= n;
    for (int i = 0; i < n && sk != SOCK_NONE; ++i) {
      if (rx[i].drops_told) nethost_summary_system_drops(rx[i].drops);
      int seen = NETHOST_SEEN_JUNK;
      t_arrived = now - rx[i].waited_ms;
      const int who = rx[i].len < 0 ? HOST_DROP : host_admits(rx[i].buf, rx[i].len, &rx[i].from, &seen);
      if (who == HOST_DROP) {
        if (seen >= 0) nethost_summary_count(seen, &rx[i].from, 1);
        continue;
      }
      if (who != HOST_STRANGER) {
        const int taken = share_take(sl[who], rx[i].buf[4]);
        note_unshown(who, rx[i].buf[4], !taken);
        if (taken) eng_nethost_rx_at(rx[i].buf, rx[i].len, &rx[i].from, now, t_arrived);
        continue;
      }
      // A stranger's datagram that made its sender a member (a HELLO that
      // joined, the answer to an offer) is a member's, told with the
      // strangers' traffic only when the member loses its slot before it
      // has shown it is there: the rest count as dropped unless they were
      // answered.
      stranger_answered = 0;
      eng_nethost_rx_at(rx[i].buf, rx[i].len, &rx[i].from, now, t_arrived);
      if (sk == SOCK_NONE) continue;
      const int joined = find_member(&rx[i].from);
      if (joined >= 0) {
        note_unshown(joined, rx[i].buf[4], 0);
        continue;
      }
      nethost_summary_count(seen, &rx[i].from, !stranger_answered);
      // An answer to an offer that neither took the slot nor waits on (one
      // the host could not read, or another kind than asked for) ends it.
      if (seen != NETHOST_SEEN_HELLO && !offer_waits) nethost_offer_forget(sock_addr_key(&rx[i].from));
    }
    if (n < HOST_BATCH) break;  // the socket is empty (or the budget spent)
  }
  drain_budget.left -= s64(drain_given - drain_left) * 1000;
  if (sk != SOCK_NONE) flush_offers();
  offers_queued = 0;
  courtesy_budget.left -= s64(courtesy_given - courtesy_left) * 1000;
  offer_budget.left -= s64(offers_given - offers_left) * 1000;
  courtesy_left = offers_left = -1;
  eng_nethost_tick(now);
}
