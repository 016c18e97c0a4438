// State and internal steps of the online client, shared by its files:
// client.cpp (connection and messages), lobby.cpp (name, rooms, ready and
// start, chat, test switches), discovery.cpp (LAN discovery and hosting) and
// gate.cpp (frame gate and loss simulator).
#pragma once
#include "net/net.h"
#include "net/sock.h"

enum { ST_OFFLINE = 0, ST_CONNECTING = 1, ST_LOBBY = 2, ST_SESSION = 3 };
enum {
  NET_ROOMS_MAX = 32,
  NET_CHAT_LINES = 64,
  NET_CHAT_LINE = 155,
  NET_FOUND_MAX = 8,
  NET_SIMQ = 256,
  NET_DISCOVERY_DGRAM = 512
};
enum { NET_NO_FRAME = 0xFFFFFFFFu };
// A FRAME is taken when its number lies at most NET_FRAME_WINDOW ahead of
// the newest one taken from that slot. Any other number (repeated, older,
// or further ahead) is dropped while the slot's frames keep coming: a burst
// of such frames, forged or stray, costs nothing but themselves. Only once
// no frame of the slot was taken for NET_FRAME_QUIET_MS (the partner's
// count really moved away, say after this copy was held up for longer than
// the window, or after a forged number was taken) does a new count start:
// when NET_FRAME_RUN frames in a row each come at most NET_FRAME_RUN_STEP
// above the one before, the last of them is taken and the count goes on
// from it. 600 frames are 10 s of play; 500 ms are 30 frames, far more than
// the gaps of a working link and short against the stall limit of 1000 ms.
enum { NET_FRAME_WINDOW = 600, NET_FRAME_RUN = 8, NET_FRAME_RUN_STEP = 8, NET_FRAME_QUIET_MS = 500 };

// A PONG counts only when it echoes one of the last NET_PINGS_OUT PINGs
// sent and not yet answered, sent at most NET_PING_MAX_MS ago: a PING is
// sent each second, so eight cover any ping the pacing can use (a ping of
// 5000 ms already asks for a lead of 302 frames), and a measured ping is
// never larger. A PING's payload is its four tick bytes and zero padding up
// to NET_PING_PAYLOAD bytes: a host sends an address that has not yet shown
// that it hears the host no more bytes than it received from it, and the
// padding pays for the GO and member lists a joining client needs before
// its first GO_ACK.
enum { NET_PINGS_OUT = 8, NET_PING_MAX_MS = 5000, NET_PING_PAYLOAD = 64 };

// The client's times (net_ticks milliseconds). While connecting, the HELLO
// is sent again each NET_HELLO_RESEND_MS, a legacy HELLO beside it from
// NET_HELLO_LEGACY_MS after the connect on. In the lobby a PING goes out
// each NET_PING_EVERY_MS and a room-list request each NET_ROOMS_EVERY_MS;
// READY and START are sent again each NET_LOBBY_RESEND_MS until the server
// has them; autostart waits NET_AUTOSTART_MS with the members it needs. The
// SAY switch speaks NET_SAY_AFTER_MS after joining a room, the ROOM and
// RENAME switches act once the lobby has held for NET_SWITCHES_AFTER_MS. A
// LAN search asks again each NET_DISCOVERY_RESEND_MS and ends after
// NET_DISCOVERY_MS.
enum : u32 {
  NET_HELLO_RESEND_MS = 500,
  NET_HELLO_LEGACY_MS = 1500,
  NET_PING_EVERY_MS = 1000,
  NET_ROOMS_EVERY_MS = 2000,
  NET_LOBBY_RESEND_MS = 500,
  NET_AUTOSTART_MS = 2000,
  NET_SAY_AFTER_MS = 1500,
  NET_SWITCHES_AFTER_MS = 1500,
  NET_DISCOVERY_RESEND_MS = 1000,
  NET_DISCOVERY_MS = 4000,
};

struct net_room_entry {
  u16 number;
  u16 version;
  u8 started;
  u8 players;
  u8 max_players;
  u8 mine;
  char name[32];
};

struct net_found_host {
  net_addr addr;
  char text[72];
  char name[NET_NAME_MAX + 1];
  u8 busy;
  u16 players;
  u16 rooms;
};

struct net_sim_entry {
  s32 release;
  s32 len;
  u8 bytes[NET_MAX_DGRAM];
};

struct net_client {
  const net_game_info* G;
  int st;
  u32 t_state;
  int sock;
  net_addr srv;
  int have_srv;
  char srv_text[128];
  int srv_pending;
  int srv_too_long;  // the text preset was longer than srv_text: refused at connect
  // The server's name is being looked up (host and port as asked): the
  // state is CONNECTING without a socket until the address is in.
  // server_problem: why the latest server text could not be used (a
  // resolver failure, below zero; 0 none).
  int srv_lookup;
  char lookup_host[128], lookup_port[128];
  int server_problem;
  char note[64];
  // What ended the latest connection, while the note tells it (NET_END_*),
  // and a refusal's reason (NET_REFUSE_*).
  int end_cause, end_reason;
  char my_name[24];
  int proto;
  u16 next_seq;
  int my_slot;
  u16 my_room;
  int ping_ms;
  int hello_room_sel;
  char hello_room_name[32];
  int switching;
  u32 t_connect, last_rx;
  u16 hello_seq;
  u32 hello_tx;
  int roster_n;
  net_member roster[NET_SLOTS];
  u32 session_id;
  u32 frame_seq;
  // The session the server dropped this client from mid-session (0: none):
  // taken back into it by a GO with its id, the client numbers its frames
  // on from where it left off, so that the other members' duplicate filters
  // and frame gates see them as the newer frames they are.
  u32 dropped_session_id;
  u32 last_fseq[NET_SLOTS];
  // Per slot, frames numbered outside the window around last_fseq: the
  // newest of a run rising in small steps and the run's length.
  u32 run_fseq[NET_SLOTS];
  int run_n[NET_SLOTS];
  u32 fseq_taken_ms[NET_SLOTS];  // when the newest frame of the slot was taken
  u8 last_frame[NET_MAX_FRAME + 9];
  int have_last_frame;
  u32 last_ping_tx, rooms_tx;
  u32 ping_out[NET_PINGS_OUT];  // ticks of the PINGs not yet answered
  int ping_out_n;
  int poll_paused;
  int debug, autostart;
  u32 n_poll, n_ftx, n_frx, n_roster;

  // Lobby features.
  int rooms_n;
  net_room_entry rooms[NET_ROOMS_MAX];
  int pend_ready, ready_val;
  u16 ready_seq;
  u32 ready_tx;
  int pend_start;
  u16 start_seq;
  u32 start_tx;
  u32 autostart_t0;
  char chat_buf[NET_CHAT_LINES][NET_CHAT_LINE];
  int chat_n, chat_head;
  u32 chat_serial;

  // Test switches, read once per process.
  int switches_read;
  char say[NET_CHAT_MAX * 2];
  char room_switch[40];
  char rename[24];
  u32 say_t;
  int say_lobby_done, say_session_done, room_done, rename_done;

  // LAN discovery.
  int dsock;
  int found_n;
  net_found_host found[NET_FOUND_MAX];
  u32 d_start, d_tx;
  int d_auto;

  // Frame gate and loss simulator.
  u32 stall_t0, n_stall;
  int sim_loss, sim_jit, sim_burst, sim_delay, sim_djit;
  u32 sim_rng;
  int sim_left;
  u32 sim_hold_until, sim_last, sim_at_last;
  net_sim_entry* simq;
  int simq_head, simq_n;

  // Outgoing FRAME, built in place.
  u8 frame_dgram[NET_MAX_DGRAM];
};

extern net_client nc;

// The active descriptor; a null one is replaced by the fallback first.
const net_game_info* net_g();
int net_debug_on();
// The client's environment switch "<prefix>_<suffix>", or null.
const char* net_switch(const char* suffix);
u16 net_take_seq();
void net_enter(int state);
// Ends the connection for the cause (NET_END_*), the text shown as its note.
void net_fail(int cause, const char* text);
// Sends one message to the server in the given header version when the
// socket is open. The header's room is my_room unless given.
void net_send(int version, int kind, u16 seq, const u8* payload, int plen);
void net_send_room(int version, int kind, u16 seq, u16 room, const u8* payload, int plen);
void net_send_hello();
// The player name as it goes on the wire: its first 16 text bytes, cut on a
// character boundary, "?" when it has none. Writes out (room for 17) and
// returns the length.
int net_wire_name(char* out);
void net_send_leave_twice();
// Clears the pending READY and START.
void net_clear_pending();
// Takes the member list at payload offset off; 1 when taken.
int net_take_members(const net_msg* m, int off);
// One accepted datagram from the server.
void net_handle(const u8* d, int n, u32 now);

// lobby.cpp
void net_on_rooms(const net_msg* m);
void net_on_chat(const net_msg* m);
void net_on_history(const net_msg* m);
void net_lobby_resend(u32 now);
void net_lobby_autostart(u32 now);
void net_lobby_switches(u32 now);
void net_switch_refused(const net_msg* m);
void net_chat_notice(const char* text);
void net_chat_reset();

// discovery.cpp
void net_discovery_service();
void net_discovery_reset();

// gate.cpp
void net_sim_empty();
int net_sim_take(const u8* d, int n, u32 now);
void net_sim_release(u32 now);
void net_gate_reset();

// Entry points without the network, for tests and fuzzers: one datagram as
// the client's receive step, or the discovery socket, would take it.
void eng_net_rx(const u8* d, int n, const net_addr* from, u32 now);
void eng_net_discovery_rx(const u8* d, int n, const net_addr* from, u32 now);
// Puts the whole client back to its state at process start (sockets closed).
void eng_net_reset();
