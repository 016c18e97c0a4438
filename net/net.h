// The game-independent online client: one UDP socket to one lobby server or
// LAN host, the connection states OFFLINE, CONNECTING, LOBBY and SESSION,
// member lists, rooms, ready and start, chat, LAN discovery, hosting through
// the in-process LAN host, the per-frame payload exchange and the frame gate.
// One client per process; everything runs on the caller's thread inside
// eng_net_poll. Boolean results are 1 or 0.
//
// No call that can block runs in a frame. A name lookup runs beside it
// (net/resolver.h) and its answer is taken up on a later frame, a numeric
// address is read as it is and never looked up, and sockets never wait.
#pragma once
#include "core/types.h"
#include "net/wire.h"

// Where the online code binds, listens and looks for hosts. Defaults: port
// 27750 (server default, LAN host port, discovery target port, room browser
// default), the LAN host bound to 0.0.0.0 (a numeric address only),
// discovery sent to 255.255.255.255 and 127.0.0.1. Tests point these at
// loopback and free ports.
// The LAN host acts on at most member_share datagrams a second of each
// member (0: NET_MEMBER_SHARE, made for a game of 60 frames a second; tests
// that play faster than that raise it).
enum { NET_DISCOVERY_TARGETS = 4, NET_MEMBER_SHARE = 300 };
struct net_settings {
  int port;
  char host_bind[64];
  char discovery[NET_DISCOVERY_TARGETS][64];  // empty = unused
  int member_share;
};
net_settings* eng_net_settings();

// Room request of the next connect, written by the online session: -1 a new
// room named by eng_net_room_request_name, 0 the free lobby, above 0 that room.
extern int eng_net_room_request;
extern char eng_net_room_request_name[32];

// Connection. Setting a server whose name must be looked up starts the
// lookup and says 1; a connect then goes on (CONNECTING) once the address
// is in, or fails when it was not found in time. 0 when the text can be no
// address, or its name was just found to be none.
void eng_net_init(const net_game_info* g);
const net_game_info* eng_net_game_info();
int eng_net_set_server(const char* text);
int eng_net_preset_server(const char* text);
// A server text "host" or "host:port" split into its host and port as
// written (the settings' port when it names none; a text with two colons or
// more, an IPv6 address, is all host; one that begins with ':' has an empty
// host). 1 when both fit their room; 0, with both empty, when one does not:
// nothing is ever cut.
int eng_net_split_server(const char* text, char* host, int host_size, char* port, int port_size);
const char* eng_net_server();
// The server's host name while it is looked up, else null.
const char* eng_net_looking_up();
// Why the latest server text could not be used, at once or when its name
// was looked up: a failure of resolver_lookup (below zero, its cause in
// resolver_cause), 0 when none (until the next server is set or connect
// made).
int eng_net_server_problem();
int eng_net_connect();
void eng_net_disconnect();
void eng_net_poll();
void eng_net_poll_paused();
void eng_net_status(char* buf, int size);
// What ended the latest connection, while the client is offline with the
// cause noted (its status tells it): NET_END_NONE while connecting or
// connected, after a disconnect, and once a new connect began.
enum {
  NET_END_NONE = 0,
  NET_END_REFUSED,     // the server refused the HELLO: eng_net_end_reason says why
  NET_END_LOST,        // the server fell silent in the lobby
  NET_END_UNANSWERED,  // no answer to the HELLOs
  NET_END_SOCKET,      // no socket, or it failed
  NET_END_OTHER        // anything else: no address, no server set, not in the GO list, ...
};
int eng_net_end_cause();
// The reason of the server's refusal (NET_REFUSE_*) when the latest
// connection ended refused, else 0.
int eng_net_end_reason();
int eng_net_connected();
int eng_net_session_active();
int eng_net_slot();
int eng_net_ping_ms();
int eng_net_my_room();

// Name, members, ready and start.
void eng_net_set_name(const char* text);
const char* eng_net_name();
int eng_net_roster_count();
int eng_net_roster(int index, char* name, int size, int* ready, int* is_self);
int eng_net_roster_slot(int index);
int eng_net_self_ready();
int eng_net_all_ready();
const char* eng_net_slot_label(int slot);
void eng_net_set_ready(int flag);
void eng_net_request_start();
void eng_net_set_autostart(int count);

// Rooms.
int eng_net_room_count();
int eng_net_room(int index, int* number, int* started, int* players, int* mine, char* name, int size);
int eng_net_room_max(int index);
int eng_net_room_compatible(int index);
void eng_net_switch_room(int room);
void eng_net_new_room(const char* name);
void eng_net_delete_room(int room);
int eng_net_switching();

// Chat log.
int eng_net_chat_send(const char* text);
int eng_net_chat_count();
u32 eng_net_chat_serial();
int eng_net_chat_line(int index, char* buf, int size);
void eng_net_chat_clear();

// LAN discovery and hosting.
void eng_net_discover();
int eng_net_discovering();
void eng_net_discover_autojoin(int flag);
int eng_net_found_count();
int eng_net_found(int index, char* label, int label_size, char* addr, int addr_size);
int eng_net_host_start();
void eng_net_host_stop();
int eng_net_hosting();

// Frame gate.
int eng_net_may_advance(int lead_limit, u32 max_stall_ms);
int eng_net_auto_lead();
int eng_net_lead();
u32 eng_net_stall_frames();
u32 eng_net_wait(int lead_limit, u32 max_stall_ms);
