// The online wire protocol: one message per UDP datagram, a 16-byte header
// ("WJT2", kind, sequence, payload length, game id, game version, room) or
// the legacy 10-byte one ("KQN1"), little-endian integers, and the payload
// pieces shared by the client, the LAN host and the room browser.
#pragma once
#include "core/types.h"

// One constant record per game: what the header's game fields, the frame
// size and the client's environment switches come from, and how the client
// tells the game about sessions and frames. Any callback may be null.
struct net_game_info {
  char id[2];
  u16 version;
  u8 max_players;
  u16 frame_size;
  const char* env_prefix;    // null = "ENG_NET"
  const char* session_word;  // "game"
  u32 accept_v1;
  void (*session_begin)(int slot, int members);
  void (*session_end)();
  int (*frame_out)(u8* buffer);
  void (*frame_in)(int slot, const u8* data, u32 frame);
  void (*net_hint)(const char* text, int frames);
  const char* (*slot_label)(int slot);
};

enum {
  NET_PORT = 27750,
  NET_HDR = 16,
  NET_HDR_V1 = 10,
  NET_MAX_PAYLOAD = 1097,
  NET_MAX_DGRAM = NET_HDR + NET_MAX_PAYLOAD,
  NET_MAX_FRAME = 1024,
  NET_SLOTS = 16,
  NET_NAME_MAX = 16,
  NET_ROOM_NAME_MAX = 24,
  NET_CHAT_MAX = 96,
  NET_HELLO_PAYLOAD = 128,
  // An INFO_REQ carries zero bytes up to this payload length: a host answers
  // an address that is no member with nothing longer than the request, and
  // an INFO is at most 16 + 1 + 16 + 6 = 39 bytes.
  NET_INFO_REQ_PAYLOAD = 24
};

// A client gives up a connect or a lobby link on which it has heard nothing
// for NET_LINK_SILENCE_MS; a host that sent a member nothing for longer
// knows that its client is gone.
enum { NET_LINK_SILENCE_MS = 10000 };

// The reason byte of a refusing WELCOME (slot 255).
enum {
  NET_REFUSE_ROOM_FULL = 1,
  NET_REFUSE_PLAYING = 2,  // its session runs
  NET_REFUSE_NO_ROOM = 3,
  NET_REFUSE_VERSION = 4,  // another game version or frame size
  NET_REFUSE_ADDRESS = 5,  // too many players from that address
  NET_REFUSE_SERVER_FULL = 6,
  NET_REFUSE_REQUEST = 7,    // the request could not be read (a HELLO too short)
  NET_REFUSE_NOT_MEMBER = 8  // the sender is no member (it joins again)
};

enum {
  NK_HELLO = 1,
  NK_WELCOME = 2,
  NK_ROSTER = 3,
  NK_READY = 4,
  NK_START = 5,
  NK_GO = 6,
  NK_LEAVE = 7,
  NK_FRAME = 8,
  NK_PING = 9,
  NK_PONG = 10,
  NK_GO_ACK = 11,
  NK_INFO_REQ = 12,
  NK_INFO = 13,
  NK_CHAT = 14,
  NK_ROOMS_REQ = 15,
  NK_ROOMS = 16,
  NK_RENAME = 17,
  NK_DELETE_ROOM = 18,
  NK_CHAT_HISTORY = 19
};

inline u16 le16_load(const u8* p) { return u16(p[0] | (p[1] << 8)); }
inline u32 le32_load(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }
inline void le16_store(u8* p, u16 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}
inline void le32_store(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
  p[2] = u8(v >> 16);
  p[3] = u8(v >> 24);
}

// A datagram that passed the acceptance rules.
struct net_msg {
  int version;  // 2, or 1 for the legacy header
  int kind;     // header byte 4 alone
  u16 seq;
  u16 game_version;  // 0 in version 1
  u16 room;          // 0 in version 1
  const u8* payload;
  int len;  // payload length
};

// Length, magic, game id and length rules; version 1 only when accept_v1.
int net_parse_id(const u8* d, int n, const char id[2], int accept_v1, net_msg* m);
int net_parse(const u8* d, int n, const net_game_info* g, net_msg* m);

inline int net_hdr_len(int version) { return version == 1 ? NET_HDR_V1 : NET_HDR; }
// Writes the header in front of a payload of plen bytes already placed at
// d + net_hdr_len(version). Returns the datagram length, or 0 when the
// payload is longer than a message may be.
int net_finish(u8* d, int version, int kind, u16 seq, u16 room, const char id[2], u16 game_version, int plen);

// Text bytes: everything but 0x00-0x1F and 0x7F.
inline int net_is_text(u8 b) { return b >= 0x20 && b != 0x7F; }
// Keeps the text bytes of src[0..n) until limit are kept and writes them
// with a zero to dst (room for limit + 1). Returns the count kept.
int net_text_keep(const u8* src, int n, char* dst, int limit);
// The length after the UTF-8 tail cut: a lead byte whose sequence is not
// complete at the end goes, with its continuation bytes.
int net_utf8_cut(const char* s, int n);

// A player name as it is kept and sent: the text bytes of src[0..n) up to
// 16, cut back to the start of a UTF-8 character that the 16 bytes would
// split (a name never ends in half a character). Writes dst (room for 17)
// and returns the length.
int net_name_keep(const u8* src, int n, char* dst);

// Member entry: slot, ready, name length, name.
struct net_member {
  u8 slot;
  u8 ready;
  char name[NET_NAME_MAX + 1];
};
// The member list whose count byte is at payload offset off. Entries with a
// slot above 15 are stepped over. Returns the entries stored in out (up to
// 16), or -1 when the count byte is missing or above 16 or an entry would
// run past the payload. Names keep the text bytes of their first 16 bytes,
// cut on a character boundary.
int net_read_members(const u8* p, int len, int off, net_member* out);
// Appends one member entry at pos; returns the new position, or -1 when it
// does not fit in cap.
int net_put_member(u8* p, int cap, int pos, int slot, int ready, const char* name);

// Room entry of a ROOMS list, as it stands on the wire.
struct net_room_raw {
  u16 number;
  u16 version;
  u8 started;
  u8 players;
  u8 max_players;
  u8 mine;
  const u8* name;
  int name_len;
};
// Reads the room entry at pos (version 2: 9 fixed bytes; version 1: 5, with
// version 1 and maximum 8). Returns the position after it, or -1 when it
// would run past the payload.
int net_read_room(const u8* p, int len, int pos, int header_version, net_room_raw* r);
