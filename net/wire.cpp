// Codec of the online wire protocol.
#include "net/wire.h"

#include <cstring>

// Checks and builds the datagrams of the wire protocol and walks the lists inside their payloads.
// On receipt net_parse passes a game's id and version 1 switch to net_parse_id, which fills a
// net_msg whose payload points into the caller's datagram, so that buffer must outlive the
// message. Sending runs the other way: the payload is placed first and net_finish writes the
// header before it. The list readers take an offset into the payload and return -1 when an entry
// would leave it. No state is kept between calls.
int net_parse_id(const u8* d, int n, const char id[2], int accept_v1, net_msg* m) {
  if (!d || n < NET_HDR_V1) return 0;
  if (std::memcmp(d, "WJT2", 4) == 0) {
    if (n < NET_HDR) return 0;
    if (d[10] != u8(id[0]) || d[11] != u8(id[1])) return 0;
    const int plen = le16_load(d + 8);
    // The length must match exactly, so surplus bytes are refused like missing ones: a payload
    // length of 24 needs n to be 40.
    if (n != NET_HDR + plen) return 0;
    m->version = 2;
    m->kind = d[4];
    m->seq = le16_load(d + 6);
    m->game_version = le16_load(d + 12);
    m->room = le16_load(d + 14);
    m->payload = d + NET_HDR;
    m->len = plen;
    return 1;
  }
  if (std::memcmp(d, "KQN1", 4) == 0 && accept_v1) {
    const int plen = le16_load(d + 8);
    if (n != NET_HDR_V1 + plen) return 0;
    m->version = 1;
    m->kind = d[4];
    m->seq = le16_load(d + 6);
    m->game_version = 0;
    m->room = 0;
    m->payload = d + NET_HDR_V1;
    m->len = plen;
    return 1;
  }
  return 0;
}

int net_parse(const u8* d, int n, const net_game_info* g, net_msg* m) {
  return net_parse_id(d, n, g->id, g->accept_v1 != 0, m);
}

int net_finish(u8* d, int version, int kind, u16 seq, u16 room, const char id[2], u16 game_version, int plen) {
  // A refused length returns before any byte of d is written.
  if (plen < 0 || plen > NET_MAX_PAYLOAD) return 0;
  if (version == 1) {
    std::memcpy(d, "KQN1", 4);
    d[4] = u8(kind);
    d[5] = 0;
    le16_store(d + 6, seq);
    le16_store(d + 8, u16(plen));
    return NET_HDR_V1 + plen;
  }
  std::memcpy(d, "WJT2", 4);
  d[4] = u8(kind);
  d[5] = 0;
  le16_store(d + 6, seq);
  le16_store(d + 8, u16(plen));
  d[10] = u8(id[0]);
  d[11] = u8(id[1]);
  le16_store(d + 12, game_version);
  le16_store(d + 14, room);
  return NET_HDR + plen;
}

int net_text_keep(const u8* src, int n, char* dst, int limit) {
  int k = 0;
  // A null src ends the loop at once and gives an empty string; stopping at k == limit leaves
  // dst[limit] for the zero.
  for (int i = 0; src && i < n && k < limit; ++i)
    if (net_is_text(src[i])) dst[k++] = char(src[i]);
  dst[k] = 0;
  return k;
}

int net_utf8_cut(const char* s, int n) {
  if (n <= 0) return 0;
  int i = n - 1;
  while (i > 0 && (u8(s[i]) & 0xC0) == 0x80) --i;
  const u8 lead = u8(s[i]);
  int need = 1;
  if (lead >= 0xF0)
    need = 4;
  else if (lead >= 0xE0)
    need = 3;
  else if (lead >= 0xC0)
    need = 2;
  // Sixteen bytes ending in 0xE2 0x82 give i = 14 and need = 3, but only 2 bytes are there, so 14
  // is returned. A last byte below 0x80 keeps need at 1 and the whole length.
  return (need > 1 && n - i < need) ? i : n;
}

int net_name_keep(const u8* src, int n, char* dst) {
  const int k = net_utf8_cut(dst, net_text_keep(src, n, dst, NET_NAME_MAX));
  dst[k] = 0;
  return k;
}

int net_read_members(const u8* p, int len, int off, net_member* out) {
  if (off < 0 || off >= len) return -1;
  const int count = p[off];
  if (count > NET_SLOTS) return -1;
  int pos = off + 1, stored = 0;
  for (int i = 0; i < count; ++i) {
    // The three fixed bytes are checked before the name length among them is read, and the name is
    // checked after that.
    if (pos + 3 > len) return -1;
    const int slot = p[pos], ready = p[pos + 1], nl = p[pos + 2];
    if (pos + 3 + nl > len) return -1;
    if (slot < NET_SLOTS) {
      net_member& m = out[stored++];
      m.slot = u8(slot);
      m.ready = u8(ready);
      net_name_keep(p + pos + 3, nl < NET_NAME_MAX ? nl : NET_NAME_MAX, m.name);
    }
    pos += 3 + nl;
  }
  return stored;
}

int net_put_member(u8* p, int cap, int pos, int slot, int ready, const char* name) {
  const int nl = int(std::strlen(name));
  if (pos < 0 || pos + 3 + nl > cap) return -1;
  p[pos] = u8(slot);
  p[pos + 1] = ready ? 1 : 0;
  p[pos + 2] = u8(nl);
  std::memcpy(p + pos + 3, name, size_t(nl));
  return pos + 3 + nl;
}

int net_read_room(const u8* p, int len, int pos, int header_version, net_room_raw* r) {
  if (header_version == 1) {
    if (pos + 5 > len) return -1;
    r->number = p[pos];
    r->version = 1;
    r->started = p[pos + 1];
    r->players = p[pos + 2];
    r->max_players = 8;
    r->mine = p[pos + 3];
    r->name_len = p[pos + 4];
    r->name = p + pos + 5;
    if (pos + 5 + r->name_len > len) return -1;
    return pos + 5 + r->name_len;
  }
  if (pos + 9 > len) return -1;
  r->number = le16_load(p + pos);
  r->version = le16_load(p + pos + 2);
  r->started = p[pos + 4];
  r->players = p[pos + 5];
  r->max_players = p[pos + 6];
  r->mine = p[pos + 7];
  r->name_len = p[pos + 8];
  // The name stays in the payload without a closing zero, so it is valid only together with
  // name_len. The fields are filled before the last length check, so after -1 the record may be
  // partly written.
  r->name = p + pos + 9;
  if (pos + 9 + r->name_len > len) return -1;
  return pos + 9 + r->name_len;
}
