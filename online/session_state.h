// The online session's state and the steps its files share: the connection
// primitives (session.cpp), the ticks and the side agreement
// (session_ticks.cpp), the per-frame glue and pacing (session_frame.cpp),
// the menu actions and read-outs (online_menu_actions.cpp) and the test
// script (online_test_script.cpp). One session per process, main thread only.
#pragma once
#include "core/types.h"
#include "guest/program_addresses.h"
#include "net/wire.h"

enum : int { ONLINE_GAME_ROWS = 40 };

// The session's times (online_ms milliseconds). The lowest slot asks the
// lobby to start again each START_RESEND_MS while all are ready; a new
// session waits up to SIDE_WAIT_MS for the partner's side. A session left
// alone for PARTNER_GONE_MS has lost its partner. An episode whose link is
// lost connects again each RECONNECT_RETRY_MS and gives up after
// RECONNECT_GIVE_UP_MS. A room code is searched for in the room list for
// CODE_SEARCH_MS from the lobby's address found. While browsing, the room
// list and the LAN search are asked again each BROWSE_REFRESH_MS. The
// rejoin offer is checked each REJOIN_CHECK_MS while the ONLINE page has
// shown within the last MENU_SHOWN_MS. A lag of LAG_SPELL_MS is told, at
// most once each LAG_WARN_EVERY_MS. The link health line is logged once a
// HEALTH_LINE_MS, and at most once each HEALTH_CHANGE_MS when its counts
// change.
enum : u32 {
  START_RESEND_MS = 1500,
  SIDE_WAIT_MS = 1500,
  PARTNER_GONE_MS = 1200,
  RECONNECT_RETRY_MS = 3000,
  RECONNECT_GIVE_UP_MS = 60000,
  CODE_SEARCH_MS = 3500,
  BROWSE_REFRESH_MS = 4000,
  REJOIN_CHECK_MS = 5000,
  MENU_SHOWN_MS = 500,
  LAG_SPELL_MS = 1500,
  LAG_WARN_EVERY_MS = 8000,
  HEALTH_LINE_MS = 30000,
  HEALTH_CHANGE_MS = 2000,
};
// Frames a joining cabinet holds its start while the partner's state
// settles, unless VDL_JOIN_WAIT says otherwise.
enum : int { JOIN_WAIT_FRAMES = 1500 };
// How this machine went online (online_session.mode).
enum : int {
  SESSION_MODE_NONE = 0,
  SESSION_MODE_LAN_HOST = 1,  // hosting on the local network
  SESSION_MODE_ADDRESS = 2,   // joining an address (typed, found on the network, or discovered)
  SESSION_MODE_ROOM = 3,      // a lobby room, its own or another's
  SESSION_MODE_QUICK = 4,     // quick match
};

struct online_session {
  // Connection (how this machine went online and where it reconnects).
  int mode;         // SESSION_MODE_*
  bool episode;     // sides were agreed with a partner; kept across lost connections
  char target[64];  // where to reconnect
  char room_code[5];
  int room_id;
  bool room_owner;
  char pending_code[5];  // a room code being looked up
  u32 pending_code_ms;
  u32 join_started_ms;  // 0 = no connect attempt pending
  bool lookup_pending;  // the join waits for its server's name to be looked up
  int join_refused;     // the latest refusal of the pending join that may pass (full, playing), 0 = none
  u32 join_retry_ms;    // when the latest refusal or lost link was seen, 0 = none waiting
  bool join_let_in;     // the pending join follows a stay in the room (let in, then the link ended)
  u32 own_rejoin_ms;    // when the hosting copy's own player last joined its host again, 0 = never
  int rejoin_pref;      // side asked for by a rejoin, 0 = none
  char episode_partner[24];
  char episode_partner_host[48];  // on the LAN host: the network address the partner heard it from, "" = none
  bool partner_left;              // the episode's partner left by choice (the LAN host hosts on, waiting for it)
  u32 sim_frames;                 // +1 at the start of every online frame
  int address_count;
  char addresses[3][20];

  // Lobby, side agreement, reconnect.
  bool ready_sent;
  u32 start_sent_ms;
  bool pending_slot;  // a session start put off while SELECT GAME MODE shows
  bool sides_agreed;  // the agreement of the current session is done
  bool side_checked;  // a clash of sides was looked at in this session
  u32 side_wait_ms;
  int side_slot;
  u32 partner_gone_ms, lost_ms, retry_ms;
  u32 game_start_frame;
  int prev_game_mode;   // game-mode byte at the last stand-in tick
  bool menu_from_mode;  // the ONLINE page was opened by a shot on SELECT GAME MODE
  int mode_restart;     // frames left of the TEST press
  u32 init_frame;       // sim_frames of the latest restart request
  bool p2_init_pending;
  // The game has taken the side it links on since its latest start: it
  // takes it from the cabinet's side switch as each set-up phase begins and
  // keeps it to the next one.
  bool side_taken;
  u32 prev_top_mode;       // the game's top-level mode at the last frame
  bool link_restarted;     // this session's link restarted the cabinet once
  bool link_refused_told;  // the player was told the game took the link up in no restart

  // Start hold and coins.
  bool holding;
  int p_prev;
  u32 p_since, p_since_ms;
  bool left_played;
  bool prev_coin;
  int coin_pending, coin_fast, coin_pulse, gap;
  int coin_cost;
  int prev_held;  // credits last frame, -1 = none yet
  u8 prev_total;  // coin counter last frame
  bool credit_given;
  int repay;
  bool repay_restart;
  bool await_trigger;
  bool trigger_pulled;
  bool prev_trigger;
  u32 keep_toast_frame;  // last "COINS KEPT" reminder, 0 = none yet
  bool pressing;
  int prev_countdown;       // SELECT GAME MODE countdown last frame, -1 = none
  u32 contact_toast_frame;  // last "FINISH YOUR GAME" toast
  bool contact_toasted;
  bool startup_skip;
  u32 last_poll_ms;

  // Pacing and link health.
  u32 hold_start_ms;
  u32 partner_frame_ms;  // when the partner's newest link frame came in, 0 = none in this session
  u32 holds, held_ms, held_max_ms;
  u32 health_line_ms;
  u32 health_sum;
  u32 lag_spell_ms, lag_warn_ms;
  bool no_mic_warned;

  // Room browser, game list, menu.
  int game_n;
  int game_room[ONLINE_GAME_ROWS];
  int game_lan[ONLINE_GAME_ROWS];
  bool browsing;
  u32 browse_ms;
  bool browse_first;  // the browser's first query is out: a server that cannot be reached is said
  bool menu_online;
  u32 menu_online_ms;
  u32 last_check_ms;
  bool check_asked;        // the rejoin check has queried the room list
  u32 partner_lost_since;  // start of status 5 on the ONLINE page, 0 = none
  bool test_talk;
};
extern online_session ses;

// This game's descriptor for the network client.
extern const net_game_info game;

// Everything back to its state at process start (tests).
void online_session_reset();

// Connection primitives (session.cpp).
bool connected_any();
void join_address(const char* address);
void join_room(int room_id, const char* code);
void host_room();
void join_code(const char* code);
void quick_match();
void host_lan();
void connect_to(const char* target);
// A join whose server's name was being looked up: once the address is in,
// its bound counts from then; when it could not be had, the join ends as
// one that could not reach its server at once.
void lookup_tick();
// The toast of a server or address that cannot be reached: the text, then
// the cause when the address could not be had (a resolver failure, below
// zero; nothing is added for 0): "CANNOT REACH THE SERVER - NAME NOT FOUND".
void say_unreached(const char* text, int cause);
// The room list's toast when the lobby cannot be asked: its cause (a
// resolver failure, below zero) in the toast, "SERVER: NAME NOT FOUND - LAN
// ONLY"; "CANNOT REACH THE SERVER - LAN ONLY" when it has none.
void say_lan_only(int cause);
// A join that did not come to a room ends: offline, its room and its
// retries forgotten.
void end_join();
void leave();
// The partner episode is over: the link off (unless the stand-in answers),
// voice off, the own side back, the reconnect timers idle.
void end_episode();
void remember_room();
void drop_rejoin_offer();
void find_addresses();
// Where find_addresses takes the machine's IPv4 addresses from (tests).
// The source fills up to 3 entries and returns the count.
void online_address_source(int (*fn)(char out[3][20]));
// The first roster member that is not this machine, or "PARTNER".
void roster_partner(char out[24]);

// Ticks and side agreement (session_ticks.cpp).
void session_begin(int slot, int members);
void lobby_tick();
void standin_tick();
void episode_tick();
void code_join_tick();
void side_tick();
// A restart of the arcade program through its TEST switch.
void request_restart();
// Notes, once a frame, whether the game has begun a set-up phase since its
// latest start (session_ticks.cpp).
void side_taken_tick();
// The game took, at the start of its set-up phase, another side than this
// cabinet now has: it cannot link until it takes the side again.
bool game_side_wrong();

// Per-frame glue (session_frame.cpp).
void restart_for_dropin();
void browse_refresh();
// The network client's hand-over of the partner's newer link frame: noted
// for the pacing, then read by the link frame.
void partner_frame_in(int slot, const u8* data, u32 frame);

// Menu side (online_menu_actions.cpp).
void browse_open();
void rejoin_check();

// Test script (online_test_script.cpp).
void test_switches_at(bool timed);
void test_script_reset();

u8 guest_byte(u32 addr);
u16 guest_half(u32 addr);
bool mode_select_shows();

// The online clock, and a tick that is never 0 (0 marks a timer as idle):
// the clock read anew, or a reading already taken (a tick that compares
// times with a reading of its own stamps with that one).
u32 now_ms();
u32 stamp_ms();
u32 stamp_at(u32 now);
// Copies text into a fixed field, cut to size - 1.
void copy_field(char* out, int size, const char* text);
