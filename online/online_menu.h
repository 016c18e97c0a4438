// What the menu uses of the online layer: the view of the session it shows,
// the game list of the room browser, and the actions of the ONLINE tab. All
// run on the main thread; while the online layer is not initialised the
// actions do nothing.
#pragma once
#include <cstddef>

#include "core/types.h"

// The page the ONLINE tab shows for the session (online_view.state).
enum : s32 {
  ONLINE_VIEW_NONE = 0,     // offline
  ONLINE_VIEW_JOINING = 1,  // joining an address, a room, a code or a quick match
  ONLINE_VIEW_ROOM = 2,     // own lobby room open, waiting for a partner
  ONLINE_VIEW_HOSTING = 3,  // hosting on the local network
  ONLINE_VIEW_LINKED = 4,
  ONLINE_VIEW_DROPPED = 5,  // the partner dropped: reconnecting
  ONLINE_VIEW_LEFT = 6,     // the partner left the LAN host, which hosts on and waits for it
};

// The session as the menu shows it; filled by vdl_online_get_view (zeroed
// first). The byte offsets are fixed.
struct online_view {
  s32 state;         // ONLINE_VIEW_*
  s32 side;          // current side, 1 or 2
  s32 own_side;      // own side from the options
  char name[16];     // player name
  char server[64];   // lobby server address
  char room[5];      // room code
  char joining[64];  // name of what is being joined
  u8 room_opening;   // own room still opening
  char partner[24];  // partner name ("PARTNER" when there is none)
  s32 ping;          // ms, -1 when none was measured
  u8 link_up;
  u8 link_lagging;
  s32 drop_seconds;       // since the partner dropped
  char slot_name[2][24];  // members of slot 0 (P1) and slot 1 (P2)
  u8 slot_is_me[2];
  char addr[3][20];  // own IPv4 addresses (hosting only)
  u8 addr_vpn[3];    // the address lies in 100.64.0.0/10
  s32 addr_count;
  u8 voice_on;
  u8 mic_muted;
  u8 no_mic;           // no microphone permission
  u8 partner_heard;    // partner's voice heard lately
  s32 mic_level;       // 0-8
  s32 partner_level;   // 0-8
  s32 partner_volume;  // percent
  u8 push_to_talk;
  u8 talking;
  u8 join_credit;
  u8 rejoin_offered;
  char rejoin_room[5];
  char rejoin_partner[24];
  s32 rejoin_side;
  char join_addr[24];  // local join address, four dotted numbers
  u8 server_answered;  // the lobby server answered the room query
  u8 query_busy;
  u8 local_search;          // local-network search running
  char server_name[64];     // server display name
  s32 room_count;           // lobby rooms
  s32 players_online;       // on the server
  char looking_up[64];      // the host name being looked up (joining or the room query), empty when none
  char server_problem[40];  // why the room query's server could not be asked ("name not found"), else empty
};
static_assert(offsetof(online_view, partner) == 162 && offsetof(online_view, ping) == 188 &&
                  offsetof(online_view, drop_seconds) == 196 && offsetof(online_view, addr) == 250 &&
                  offsetof(online_view, addr_count) == 316 && offsetof(online_view, rejoin_side) == 372 &&
                  offsetof(online_view, server_answered) == 400 && offsetof(online_view, room_count) == 468 &&
                  sizeof(online_view) == 580,
              "online_view layout");

// One row of the game list.
struct online_game {
  char name[24];
  char text[40];  // room code, "no code", "another version", or a local host's address
  s32 players;
  s32 max_players;
  s32 status;  // 0 open, 1 playing, 2 full, 3 another version
  u8 local;    // found on the local network
};
static_assert(sizeof(online_game) == 80 && offsetof(online_game, status) == 72, "online_game layout");

void vdl_online_get_view(online_view* view);
// Up to min(maximum, 40) rows: lobby rooms, then up to six local hosts.
int vdl_online_games(online_game* rows, int maximum);
void vdl_online_menu_shown(int shown);

void vdl_online_browse(int open);
void vdl_online_refresh();
void vdl_online_join_game(int row);
void vdl_online_host_room();
void vdl_online_quick();
void vdl_online_host_lan();
void vdl_online_join_code(const char* code);
void vdl_online_join_ip();
void vdl_online_rejoin();
void vdl_online_leave();
void vdl_online_set_name(const char* text);
// False when the text is no address (with a toast) or online.cfg could not be
// saved; the address in use is changed either way once the text is valid.
bool vdl_online_set_join_ip(const char* text);
// The message of the first failed check, or null when the server was saved.
const char* vdl_online_set_server(const char* text);
const char* vdl_online_default_server();
void vdl_online_set_join_credit(int on);
void vdl_online_set_voice(int on);
void vdl_online_set_push_to_talk(int on);
void vdl_online_toggle_mute();
void vdl_online_set_volume(int percent);
