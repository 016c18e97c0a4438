// The room browser: asks the lobby server for its name, its player count
// and its room list without joining it, through a UDP socket of its own;
// and the 4-character room codes that the session puts at the end of the
// names of the rooms it creates.
#pragma once
#include "core/types.h"
#include "net/sock.h"

struct vdl_room_info {
  s32 id;
  s32 version;
  s32 started;
  s32 players;
  s32 max_players;
  char name[32];  // only 0x20-0x7E, at most 31 characters
  char code[8];   // the room code at the end of the name, or empty
};

// The room-code alphabet: no look-alike characters (B I O S Z 0 1 2 5 8).
extern const char vdl_room_code_chars[];

// A query's requests are sent again each VDL_ROOMS_RESEND_MS (net_ticks
// milliseconds) until the server answers, for at most VDL_ROOMS_ANSWER_MS.
enum : u32 { VDL_ROOMS_RESEND_MS = 701, VDL_ROOMS_ANSWER_MS = 3000 };

// Asks the server ("host" or "host:port") for its name, players and rooms;
// 0 when it cannot be asked. A server whose name must be looked up is asked
// once the address is in (each poll takes the lookup's answer up).
int vdl_rooms_query(const char* server, int version);
// Takes the answers in; -1 when the server's name was not found in time (on
// the poll that learned it), else 0.
int vdl_rooms_poll();
// A query is under way: its server's name is being looked up, or the
// answer is awaited (at most VDL_ROOMS_ANSWER_MS).
int vdl_rooms_busy();
// The host name of the server while it is looked up, else null.
const char* vdl_rooms_looking_up();
// Why the latest query's server could not be asked: a failure of
// resolver_lookup (below zero: the name not found or not answered, the port
// or the host unusable), 0 when none (until the next query).
int vdl_rooms_problem();
int vdl_rooms_answered();
int vdl_rooms_count();
const vdl_room_info* vdl_rooms_get(int index);
const char* vdl_rooms_server_name();
int vdl_rooms_server_players();
void vdl_rooms_close();
void vdl_rooms_reset();
// Writes 4 code characters and a zero.
void vdl_room_code_make(char* buf);
int vdl_room_code_valid(const char* text);

// One datagram as the browser's poll would take it, without the network
// (tests and fuzzers).
void vdl_rooms_rx(const u8* d, int n, const net_addr* from);
