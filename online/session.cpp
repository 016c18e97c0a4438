// The online session's state and its connection primitives: hosting on the
// local network, joining an address, opening or joining a lobby room, quick
// match, looking a room code up, leaving, and remembering a lobby room for a
// later rejoin. The ticks (session_ticks.cpp) drive a connection on from
// there; the menu actions call these after their own checks.
#include <cstdio>
#include <cstring>

#include "core/env.h"
#include "core/log.h"
#include "core/memory.h"
#include "net/net.h"
#include "net/resolver.h"
#include "net/sock.h"
#include "online/link_chip.h"
#include "online/link_frame.h"
#include "online/online_clock.h"
#include "online/online_settings.h"
#include "online/rooms.h"
#include "online/session.h"
#include "online/session_state.h"
#include "online/voice_chat.h"
#include "vr/front_end.h"

// Starts, cancels and remembers connections, with all progress kept in this one record that the
// ticks read and change too. A start sets the target and the client's room request first, then
// connects, and sets the mode only when the client took the connection on. If the server's name is
// still being looked up, lookup_tick later either restarts the join's clock or ends the join.
// leave and end_join clear the room fields, so remember_room has to run before them.
online_session ses;

// The values are positional and must keep the order of net_game_info's members. The function names
// are the callbacks through which the network client reports to the session; partner_frame_in is
// the one that takes the partner's frames.
const net_game_info game = {
    {'q', '7'},       1,        2,          1024, "VDL_NET", "game", 0, session_begin, session_end, frame_out,
    partner_frame_in, net_hint, slot_label,
};

namespace {

// The fields set to -1 mean "nothing seen yet". A byte of the game's memory is 0 to 255, so the
// first real reading always differs from it, and coins_tick and menu_timeout_tick draw no
// conclusion from their first sample. The coin cost of 4 holds until coins_tick has measured one.
online_session fresh_session() {
  online_session s{};
  s.p_prev = -1;
  s.coin_cost = 4;
  s.prev_held = -1;
  s.prev_countdown = -1;
  return s;
}

// The machine's own IPv4 addresses, from its network interfaces (whatever
// the host name is said to be).
int host_addresses(char out[3][20]) { return sock_own_ipv4(out, 3); }

// Replaceable through online_address_source; online_session_reset puts the machine's own source
// back.
int (*address_source)(char out[3][20]) = host_addresses;

// Connects the client to a target; the player name goes first. Where the
// target's name must be looked up first, the join goes on from lookup_tick.
bool connect_client(const char* target) {
  eng_net_set_name(online_cfg.name);
  // An empty target is refused by the client with its cause.
  if (!target) return false;
  // The server is set only when it differs from the current one; the same target goes straight on
  // to the connect.
  if (std::strcmp(eng_net_server(), target) != 0 && !eng_net_set_server(target)) return false;
  const bool connecting = eng_net_connect() != 0;
  // Set only for a connect that was accepted and still waits for an address. lookup_tick finishes
  // the join from there.
  ses.lookup_pending = connecting && eng_net_looking_up();
  return connecting;
}

// In the room request a positive number is a room to join, -1 opens a new one (host_room) and 0
// asks for neither, as in quick_match.
void clear_room_request() {
  eng_net_room_request = 0;
  eng_net_room_request_name[0] = 0;
}

}  // namespace

void online_session_reset() {
  ses = fresh_session();
  link_side_reset();
  address_source = host_addresses;
  test_script_reset();
}

// Fills the session during static initialisation, so the -1 markers are in place before a tick
// runs. It stands below ses because initialisers in one source file run in order.
static const bool session_ready = (ses = fresh_session(), true);

u32 now_ms() { return online_ms(); }
u32 stamp_ms() { return stamp_at(online_ms()); }
// A stamp of 0 means "not set" in the session's fields, so a clock reading of exactly 0 is moved
// to 1.
u32 stamp_at(u32 now) { return now ? now : 1; }

// Cuts the text to size - 1 characters and ends it with a zero; null counts as empty. With a size
// of 5, as in host_room, 4 characters are kept. The rest of the field is not cleared.
void copy_field(char* out, int size, const char* text) {
  if (size <= 0) return;
  const size_t n = text ? strnlen(text, size_t(size) - 1) : 0;
  if (n) std::memcpy(out, text, n);
  out[n] = 0;
}

// The mask wraps an address into the emulated RAM, which needs VDL_RAM_SIZE to be a power of two.
u8 guest_byte(u32 addr) { return vdl_ram[addr & (VDL_RAM_SIZE - 1)]; }
// The high byte comes first: 0x12 followed by 0x34 reads as 0x1234. Each byte is wrapped by
// itself, so the last address is in range too.
u16 guest_half(u32 addr) { return u16((guest_byte(addr) << 8) | guest_byte(addr + 1)); }
bool mode_select_shows() { return guest_byte(prog::kSequenceModeLow) == 1 && guest_byte(prog::kModeChoiceShown) == 1; }

bool online_episode() { return ses.episode; }

void online_net_start(const char* name, const char* server) {
  (void)session_ready;
  eng_net_init(&game);
  eng_net_set_name(name);
  eng_net_preset_server(server);
}

// Only the start handshake is forgotten. The mode and the episode stay, so an episode can outlast
// the network session it began with.
void session_end() {
  ses.ready_sent = false;
  ses.start_sent_ms = 0;
  ses.sides_agreed = false;
}

bool connected_any() {
  return eng_net_hosting() || eng_net_connected() || ses.mode != SESSION_MODE_NONE || ses.episode;
}

// Wider than connected_any by the LAN discovery, and false until the settings are loaded.
bool vdl_online_busy() {
  if (!online_cfg.inited) return false;
  return eng_net_hosting() || eng_net_connected() || ses.mode != SESSION_MODE_NONE || eng_net_discovering() ||
         ses.episode;
}

bool vdl_online_session() {
  if (!online_cfg.inited) return false;
  return eng_net_session_active() || ses.episode;
}

// The fallback is written first and replaced by the first roster entry that is readable and not
// this machine. remember_room compares with the same word to see that no name was found, so the
// two must stay alike.
void roster_partner(char out[24]) {
  std::strcpy(out, "PARTNER");
  for (int i = 0; i < eng_net_roster_count(); ++i) {
    char name[NET_NAME_MAX + 1];
    int self = 0;
    if (!eng_net_roster(i, name, sizeof name, nullptr, &self) || self) continue;
    online_text_filter(out, 24, name);
    return;
  }
}

void join_address(const char* address) {
  if (!address) address = "";
  // A length equal to the field's size leaves no place for the closing zero, hence the refusal at
  // equality.
  if (strnlen(address, sizeof ses.target) >= sizeof ses.target) {
    // Cut to its room, the address would be another one.
    say_unreached("CANNOT REACH THAT ADDRESS", RESOLVER_TOO_LONG);
    return;
  }
  copy_field(ses.target, sizeof ses.target, address);
  eng_net_room_request = 0;
  if (connect_client(ses.target)) {
    ses.mode = SESSION_MODE_ADDRESS;
    ses.join_started_ms = stamp_ms();
    char text[96];
    std::snprintf(text, sizeof text, "CONNECTING TO %s", ses.target);
    say(text, 3000);
  } else {
    say_unreached("CANNOT REACH THAT ADDRESS", eng_net_server_problem());
  }
}

// The request has to be in place before connect_client, since the connect is what carries it out.
// room_owner is false here, which keeps hosts_own_room from treating a guest as the host.
void join_room(int room_id, const char* code) {
  copy_field(ses.target, sizeof ses.target, online_cfg.server);
  eng_net_room_request = room_id;
  eng_net_room_request_name[0] = 0;
  ses.room_id = room_id;
  ses.room_owner = false;
  copy_field(ses.room_code, sizeof ses.room_code, code);
  if (connect_client(online_cfg.server)) {
    ses.mode = SESSION_MODE_ROOM;
    ses.join_started_ms = stamp_ms();
    say("JOINING THE ROOM", 3000);
  } else {
    eng_net_room_request = 0;
    say_unreached("CANNOT REACH THE SERVER", eng_net_server_problem());
  }
}

void host_room() {
  char code[8] = "";
  if (const char* v = vdl_env("VDL_NET_ROOM_CODE")) {
    if (vdl_room_code_valid(v)) {
      // A size of 5 holds the 4 code characters and the zero.
      copy_field(code, 5, v);
    } else {
      char shown[16];
      online_text_filter(shown, sizeof shown, v);
      vdl_log("[ONLINE] VDL_NET_ROOM_CODE '%s' is no room code: a fresh code is used\n", shown);
    }
  }
  if (!code[0]) vdl_room_code_make(code);
  copy_field(ses.room_code, sizeof ses.room_code, code);
  copy_field(ses.target, sizeof ses.target, online_cfg.server);
  eng_net_room_request = -1;
  // 26 + 1 + 4 gives at most 31 characters, the longest name the room browser keeps. A long player
  // name is cut so that the code at the end survives: "ANNA" with code ACDE becomes "ANNA ACDE".
  std::snprintf(eng_net_room_request_name, sizeof eng_net_room_request_name, "%.26s %.4s", online_cfg.name,
                ses.room_code);
  ses.room_id = 0;
  ses.room_owner = true;
  if (connect_client(online_cfg.server)) {
    ses.mode = SESSION_MODE_ROOM;
    ses.join_started_ms = stamp_ms();
    char text[64];
    std::snprintf(text, sizeof text, "ROOM CODE %s - OPENING ROOM", ses.room_code);
    say(text, 4000);
  } else {
    ses.room_code[0] = 0;
    clear_room_request();
    say_unreached("CANNOT REACH THE SERVER", eng_net_server_problem());
  }
}

// Joining by code takes two steps, because a connect needs a room number. The room list is asked
// for here and the code is kept with its time; no connection is made and the mode does not change
// yet.
void join_code(const char* code) {
  if (!vdl_room_code_valid(code)) {
    say("A ROOM CODE IS 4 LETTERS / DIGITS", 4000);
  } else if (vdl_rooms_query(online_cfg.server, 1)) {
    copy_field(ses.pending_code, sizeof ses.pending_code, code);
    ses.pending_code_ms = stamp_ms();
    say("LOOKING FOR THE ROOM", 3000);
  } else {
    say_unreached("CANNOT REACH THE SERVER", vdl_rooms_problem());
  }
}

void quick_match() {
  copy_field(ses.target, sizeof ses.target, online_cfg.server);
  eng_net_room_request = 0;
  if (connect_client(online_cfg.server)) {
    ses.mode = SESSION_MODE_QUICK;
    ses.join_started_ms = stamp_ms();
    say("QUICK MATCH: LOOKING FOR A PARTNER", 4000);
  } else {
    say_unreached("CANNOT REACH THE SERVER", eng_net_server_problem());
  }
}

void host_lan() {
  eng_net_set_name(online_cfg.name);
  eng_net_room_request = 0;
  if (eng_net_host_start()) {
    ses.mode = SESSION_MODE_LAN_HOST;
    find_addresses();
    say("HOSTING - WAITING FOR A PARTNER", 4000);
  } else {
    char text[48];
    std::snprintf(text, sizeof text, "CANNOT HOST: PORT %d IS IN USE", int(NET_PORT));
    say(text, 5000);
    // The toast is seen in the window only: a player (or a test) reading
    // the console learns it there too.
    std::printf("[ONLINE] %s\n", text);
    std::fflush(stdout);
  }
}

// Acts once for each lookup, on the first tick after the client has stopped looking; clearing the
// flag first ensures that.
void lookup_tick() {
  if (!ses.lookup_pending || eng_net_looking_up()) return;
  ses.lookup_pending = false;
  // The join may have been left or replaced during the lookup. Its late result must not end an
  // episode or stop LAN hosting.
  if (ses.episode || ses.mode == SESSION_MODE_NONE || ses.mode == SESSION_MODE_LAN_HOST) return;
  const int problem = eng_net_server_problem();
  if (!problem) {
    // The join's bound counts from the address found.
    ses.join_started_ms = stamp_ms();
    return;
  }
  // Read before end_join, which clears the mode that the message depends on.
  const int was_mode = ses.mode;
  end_join();
  say_unreached(was_mode == SESSION_MODE_ADDRESS ? "CANNOT REACH THAT ADDRESS" : "CANNOT REACH THE SERVER", problem);
}

// A cause below zero is a resolver failure and is added in words; with any other value the text
// stands alone.
void say_unreached(const char* text, int cause) {
  char shown[96];
  if (cause < 0)
    std::snprintf(shown, sizeof shown, "%s - %s", text, resolver_cause(cause));
  else
    std::snprintf(shown, sizeof shown, "%s", text);
  say(shown, 5000);
}

void say_lan_only(int cause) {
  if (cause >= 0) {
    say("CANNOT REACH THE SERVER - LAN ONLY", 4000);
    return;
  }
  // The cause in its toast; the longest keeps the words within the line.
  char shown[64];
  std::snprintf(shown, sizeof shown, "SERVER: %s - LAN ONLY", resolver_cause(cause));
  say(shown, 4000);
}

// Drops a join that has not become a game. Unlike leave it touches neither an episode, nor LAN
// hosting, nor a pending room code.
void end_join() {
  ses.mode = SESSION_MODE_NONE;
  ses.join_started_ms = 0;
  ses.join_refused = 0;
  ses.join_retry_ms = 0;
  ses.join_let_in = false;
  eng_net_disconnect();
  clear_room_request();
  ses.room_code[0] = 0;
  ses.room_id = 0;
  ses.room_owner = false;
  ses.rejoin_pref = 0;
}

// Connects without changing the session's mode or its lookup flag, and says nothing to the player
// on failure.
void connect_to(const char* target) {
  eng_net_set_name(online_cfg.name);
  if (!target || !target[0]) return;
  if (std::strcmp(eng_net_server(), target) != 0 && !eng_net_set_server(target)) return;
  eng_net_connect();
}

void leave() {
  // Both facts are read before the calls below clear them; the last message is chosen by them, the
  // episode before the hosting.
  const bool was_episode = ses.episode;
  const bool was_hosting = eng_net_hosting() != 0;
  if (was_hosting)
    eng_net_host_stop();
  else
    eng_net_disconnect();
  // A discovery started with automatic join would otherwise connect later.
  eng_net_discover_autojoin(0);
  ses.mode = SESSION_MODE_NONE;
  ses.ready_sent = false;
  ses.start_sent_ms = 0;
  ses.join_started_ms = 0;
  ses.pending_code[0] = 0;
  ses.room_code[0] = 0;
  ses.room_id = 0;
  ses.room_owner = false;
  ses.rejoin_pref = 0;
  ses.partner_left = false;
  vdl_side.side_pending = false;
  clear_room_request();
  end_episode();
  say(was_episode ? "LEFT THE ONLINE GAME - SINGLE PLAYER" : was_hosting ? "STOPPED HOSTING" : "OFFLINE", 3500);
}

// Turns the link off unless it is in its ghost state, and gives the cabinet its home side back.
// Callers that need the side played, such as remember_room, must read it before this.
void end_episode() {
  if (vdl_link_enabled() && !vdl_link_ghost()) vdl_link_set_enabled(false);
  vdl_voice_set_active(false);
  qvdl_cabinet_side = online_cfg.home_side;
  ses.episode = false;
  ses.sides_agreed = false;
  ses.retry_ms = ses.lost_ms = ses.partner_gone_ms = 0;
}

// Keeps a room only when an episode was played in a lobby room whose number and code are known;
// otherwise an earlier offer stays as it is.
void remember_room() {
  if (!ses.episode || ses.mode != SESSION_MODE_ROOM || ses.room_id <= 0 || !ses.room_code[0]) return;
  online_settings& c = online_cfg;
  c.last_room_id = ses.room_id;
  c.last_side = qvdl_cabinet_side;
  copy_field(c.last_code, sizeof c.last_code, ses.room_code);
  char partner[24];
  roster_partner(partner);
  // The roster may have lost the partner already, so the name noted for the episode takes its
  // place.
  if (std::strcmp(partner, "PARTNER") == 0) copy_field(partner, sizeof partner, ses.episode_partner);
  online_text_filter(c.last_partner, sizeof c.last_partner, partner);
  // Spaces become underscores to make the stored name a single word: "BIG AL" is kept as "BIG_AL".
  for (char* p = c.last_partner; *p; ++p)
    if (*p == ' ') *p = '_';
  c.last_time = online_wall_seconds();
  c.last_seen = true;
  save_cfg();
  vdl_log("[ONLINE] left room %d (%s) as P%d: REJOIN offered while it is open\n", c.last_room_id, c.last_code,
          c.last_side);
}

void drop_rejoin_offer() {
  online_settings& c = online_cfg;
  // The settings file is written only when there was an offer to remove.
  const bool had = c.last_room_id > 0;
  c.last_room_id = 0;
  c.last_code[0] = 0;
  c.last_partner[0] = 0;
  ses.rejoin_pref = 0;
  if (had) save_cfg();
}

void online_address_source(int (*fn)(char out[3][20])) { address_source = fn ? fn : host_addresses; }

void find_addresses() {
  ses.address_count = 0;
  char found[3][20] = {};
  int n = address_source(found);
  // The source can be replaced, so its count is held to 0..3, the room in the arrays.
  if (n < 0) n = 0;
  if (n > 3) n = 3;
  for (int i = 0; i < n; ++i) copy_field(ses.addresses[i], 20, found[i]);
  ses.address_count = n;
}
