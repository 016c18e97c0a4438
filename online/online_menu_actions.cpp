// What the menu drives the online session with: the actions behind the
// ONLINE page's buttons and keyboards, the voice, name, join-address and
// lobby-server settings, the view record the page draws from, the game list
// that merges lobby rooms and LAN hosts, and the check that a remembered room
// still exists while the page shows.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "net/net.h"
#include "net/resolver.h"
#include "online/link_chip.h"
#include "online/link_status.h"
#include "online/online_menu.h"
#include "online/online_settings.h"
#include "online/rooms.h"
#include "online/server_address.h"
#include "online/session.h"
#include "online/session_state.h"
#include "online/voice_chat.h"
#include "vr/front_end.h"

namespace {

// Gate for the host, quick-match, join-code, join-address and rejoin actions. Each tests it before
// drop_rejoin_offer(), so a press that is refused leaves the remembered room on offer.
bool idle() { return online_cfg.inited && !connected_any(); }

// One number as a formatted read of "%u" or "%d" takes it: white space
// skipped, an optional sign, decimal digits. The value stops growing past any
// bound instead of wrapping, so a number written too large stays too large.
// False when no digit follows.
bool scan_number(const char*& p, long long* out) {
  // Works on a copy: p moves and *out is written only on success, so after a failed read the
  // caller still has its old position and value. parse_join_ip relies on this for the default
  // port.
  const char* q = p;
  while (*q == ' ' || (*q >= '\t' && *q <= '\r')) ++q;
  bool negative = false;
  if (*q == '+' || *q == '-') negative = *q++ == '-';
  if (*q < '0' || *q > '9') return false;
  long long v = 0;
  // Digits past the bound are still consumed but no longer added, so the value ends below
  // 10000000. "4294967297" stops at 4294967, which the range checks refuse; wrapped to 32 bits it
  // would have read as 1.
  for (; *q >= '0' && *q <= '9'; ++q)
    if (v < 1000000) v = v * 10 + (*q - '0');
  p = q;
  *out = negative ? -v : v;
  return true;
}

// The join address read as "%u.%u.%u.%u:%d%c" reads it: four numbers with
// dots between, then, after a ":", an optional port, after which nothing may
// follow; after the fourth number without a ":", the rest is not read, and a
// ":" without a number leaves the default port. Kept refusals: a part over 255
// (also one written negative, which the unsigned read wraps) and a port outside
// 1-65535, both as written, never after a wrap.
bool parse_join_ip(const char* text, u8 ip[4], int* port) {
  const char* p = text;
  long long part[4];
  for (int i = 0; i < 4; ++i) {
    // The dot must follow the previous digits directly, while scan_number skips blanks after it:
    // "10. 0" reads on, "10 .0" is refused.
    if (i > 0) {
      if (*p != '.') return false;
      ++p;
    }
    if (!scan_number(p, &part[i])) return false;
  }
  long long pt = NET_PORT;
  if (*p == ':') {
    ++p;
    // When no number follows the colon, scan_number fails without touching pt, and the && skips
    // the test for trailing text. So ":abc" is accepted with NET_PORT, while ":80x" is refused
    // because a number was read and text remains.
    if (scan_number(p, &pt) && *p) return false;
  }
  for (int i = 0; i < 4; ++i)
    if (part[i] < 0 || part[i] > 255) return false;
  if (pt < 1 || pt > 65535) return false;
  // The outputs are written only after every part and the port have passed, so a refused text
  // changes nothing at the caller.
  for (int i = 0; i < 4; ++i) ip[i] = u8(part[i]);
  *port = int(pt);
  return true;
}

// Turns a voice level into the 0 to 8 bars of the view, one bar per 350: 349 gives 0, 350 gives 1,
// and 2800 or more gives 8. Negative input gives 0.
int level8(int value) {
  const int l = value / 350;
  return l < 0 ? 0 : l > 8 ? 8 : l;
}

}  // namespace

// Starts, or restarts, the search behind the game list. It serves both opening the browser and the
// refresh button.
void browse_open() {
  ses.browsing = true;
  ses.browse_ms = stamp_ms();
  // A server whose name is looked up first is said unreachable by
  // browse_refresh if the lookup fails.
  ses.browse_first = vdl_rooms_query(online_cfg.server, 1) != 0;
  if (!ses.browse_first) say_lan_only(vdl_rooms_problem());
  // Runs whether or not the lobby query could be started, so hosts on the local network are looked
  // for even without a server.
  eng_net_discover();
}

// Works over repeated calls: one call sends the room query and returns, later ones poll until the
// answer is in, then confirm or drop the remembered room. It stays out of the way while browsing,
// since browse_open uses the same room query.
void rejoin_check() {
  const online_settings& c = online_cfg;
  if (c.last_room_id <= 0 || eng_net_hosting() || eng_net_connected() || ses.mode != SESSION_MODE_NONE || ses.episode ||
      !ses.menu_online || now_ms() - ses.menu_online_ms > MENU_SHOWN_MS || ses.browsing || ses.pending_code[0])
    return;
  const u32 now = now_ms();
  // The flag is needed beside the time: shortly after tick zero, a last_check_ms of 0 would look
  // like a recent check. The unsigned difference stays right when the tick wraps.
  if (!ses.check_asked || now - ses.last_check_ms > REJOIN_CHECK_MS) {
    ses.check_asked = true;
    ses.last_check_ms = now;
    vdl_rooms_query(c.server, 1);
    return;
  }
  vdl_rooms_poll();
  // Without an answer the offer is left as it is; only an answered list that lacks the room may
  // drop it.
  if (!vdl_rooms_answered()) return;
  for (int i = 0; i < vdl_rooms_count(); ++i) {
    const vdl_room_info* r = vdl_rooms_get(i);
    if (r && r->id == c.last_room_id && std::strcmp(r->code, c.last_code) == 0) {
      // vdl_online_get_view offers REJOIN only once this is set, so a room merely read from
      // online.cfg is not offered before the server has listed it.
      online_cfg.last_seen = true;
      return;
    }
  }
  // Logged before the drop, while last_code still names the room.
  vdl_log("[ONLINE] room %s is gone: no REJOIN\n", c.last_code);
  drop_rejoin_offer();
}

void vdl_online_host_lan() {
  if (!idle()) return;
  drop_rejoin_offer();
  host_lan();
}

void vdl_online_host_room() {
  if (!idle()) return;
  drop_rejoin_offer();
  host_room();
}

void vdl_online_quick() {
  if (!idle()) return;
  drop_rejoin_offer();
  quick_match();
}

void vdl_online_join_code(const char* code) {
  if (!idle()) return;
  drop_rejoin_offer();
  join_code(code);
}

void vdl_online_join_ip() {
  if (!idle()) return;
  const online_settings& c = online_cfg;
  // The longest text, four parts of 255 and a port of five digits, takes 21 characters and the
  // terminator.
  char address[32];
  std::snprintf(address, sizeof address, "%u.%u.%u.%u:%d", c.join_ip[0], c.join_ip[1], c.join_ip[2], c.join_ip[3],
                c.join_port);
  drop_rejoin_offer();
  join_address(address);
}

void vdl_online_rejoin() {
  if (!online_cfg.inited || online_cfg.last_room_id <= 0 || !idle()) return;
  // The room's id, side and code are copied out first, because drop_rejoin_offer() gives up the
  // remembered room they come from.
  const int id = online_cfg.last_room_id;
  const int side = online_cfg.last_side;
  char code[5];
  copy_field(code, sizeof code, online_cfg.last_code);
  drop_rejoin_offer();
  vdl_log("[ONLINE] rejoining room %d (%s), asking for P%d\n", id, code, side);
  join_room(id, code);
  // Set after join_room(), so that nothing done at the start of the join can replace the wanted
  // side.
  ses.rejoin_pref = side;
}

void vdl_online_leave() {
  if (!online_cfg.inited || !connected_any()) return;
  // The room is remembered before leaving, while the session still holds its details; this is what
  // a later REJOIN starts from.
  remember_room();
  leave();
}

// The row counts in the list vdl_online_games built last: game_lan holds the index of a local
// host, or -1 for a lobby room, whose index is then in game_room. A row outside that list is
// ignored.
void vdl_online_join_game(int row) {
  if (!online_cfg.inited || row < 0 || row >= ses.game_n) return;
  if (ses.game_lan[row] >= 0) {
    char address[72];
    if (!eng_net_found(ses.game_lan[row], nullptr, 0, address, sizeof address)) return;
    drop_rejoin_offer();
    ses.browsing = false;
    join_address(address);
    return;
  }
  const vdl_room_info* r = vdl_rooms_get(ses.game_room[row]);
  if (!r) return;
  if (r->version != 1) {
    say("THAT ROOM RUNS ANOTHER VERSION", 4000);
  } else if (r->started) {
    say("THAT ROOM IS ALREADY PLAYING", 4000);
  } else if (r->players >= r->max_players) {
    say("THAT ROOM IS FULL", 4000);
  } else {
    // The id and code are copied before vdl_rooms_close(), because r points at an entry of the
    // room list being closed.
    const int id = r->id;
    char code[8];
    copy_field(code, sizeof code, r->code);
    ses.browsing = false;
    vdl_rooms_close();
    drop_rejoin_offer();
    join_room(id, code);
  }
}

void vdl_online_browse(int open) {
  if (!online_cfg.inited) return;
  if (open) {
    // Closing does nothing unless the browser was open, so a query that rejoin_check has running
    // is not cut off by it.
    browse_open();
  } else if (ses.browsing) {
    ses.browsing = false;
    vdl_rooms_close();
  }
}

void vdl_online_refresh() {
  if (online_cfg.inited) browse_open();
}

void vdl_online_set_voice(int on) {
  if (!online_cfg.inited) return;
  online_cfg.cfg_voice = on != 0;
  apply_voice_cfg();
  save_cfg();
  say(on ? "VOICE CHAT ON" : "VOICE CHAT OFF", 2000);
}

void vdl_online_set_push_to_talk(int on) {
  if (!online_cfg.inited) return;
  online_cfg.cfg_ptt = on != 0;
  apply_voice_cfg();
  save_cfg();
}

void vdl_online_toggle_mute() {
  if (!online_cfg.inited) return;
  online_cfg.cfg_muted = !online_cfg.cfg_muted;
  vdl_voice_set_muted(online_cfg.cfg_muted);
  save_cfg();
  say(online_cfg.cfg_muted ? "MICROPHONE MUTED" : "MICROPHONE ON", 2000);
}

void vdl_online_set_volume(int percent) {
  if (!online_cfg.inited) return;
  // The same range as the loader of online.cfg applies, so a saved volume reads back unchanged and
  // without a note in the log.
  const int v = percent < 0 ? 0 : percent > 200 ? 200 : percent;
  online_cfg.cfg_volume = v;
  vdl_voice_set_volume(v);
  save_cfg();
}

void vdl_online_set_join_credit(int on) {
  if (!online_cfg.inited) return;
  online_cfg.cfg_join_credit = on != 0;
  save_cfg();
}

void vdl_online_set_name(const char* text) {
  if (!online_cfg.inited) return;
  char cut[32];
  // Null is taken as an empty text, which online_name_filter turns into "PLAYER". Only the first
  // 31 characters are considered, of which the filter keeps up to 12 allowed ones.
  copy_field(cut, sizeof cut, text ? text : "");
  online_name_filter(cut, online_cfg.name);
  save_cfg();
  eng_net_set_name(online_cfg.name);
}

bool vdl_online_set_join_ip(const char* text) {
  u8 ip[4];
  int port = NET_PORT;
  if (!text || !parse_join_ip(text, ip, &port)) {
    say("THAT ADDRESS IS NOT VALID", 4000);
    return false;
  }
  std::memcpy(online_cfg.join_ip, ip, 4);
  online_cfg.join_port = port;
  return save_cfg();
}

const char* vdl_online_set_server(const char* text) {
  if (!online_cfg.inited) return "Online settings are not ready yet.";
  if (connected_any() || ses.pending_code[0]) return "Leave the online game or cancel joining first.";
  char server[64];
  if (const char* problem = online_check_server(text, server)) return problem;
  online_settings& c = online_cfg;
  // Choosing the server already in use counts as success but saves nothing and keeps the REJOIN
  // offer and the room list.
  if (std::strcmp(server, c.server) == 0) return nullptr;
  char old_server[64];
  copy_field(old_server, sizeof old_server, c.server);
  const int old_room = c.last_room_id;
  copy_field(c.server, sizeof c.server, server);
  // A room id means something only on the server that gave it. It is cleared before the save
  // because write_cfg writes the "rejoin=" line whenever the id is above 0.
  c.last_room_id = 0;
  if (!save_cfg()) {
    // The two fields changed so far are put back, so the settings in use match the file again. The
    // rest is cleared only after a successful save, which keeps this undo short.
    copy_field(c.server, sizeof c.server, old_server);
    c.last_room_id = old_room;
    return "Could not save online.cfg. Check that it is writable.";
  }
  c.last_seen = false;
  c.last_partner[0] = 0;
  c.last_code[0] = 0;
  c.last_side = 0;
  c.last_time = 0;
  ses.rejoin_pref = 0;
  ses.last_check_ms = 0;
  ses.check_asked = false;
  ses.browsing = false;
  ses.browse_ms = 0;
  // Empties the row table, so a row still on screen from the old server can no longer be joined.
  ses.game_n = 0;
  ses.pending_code[0] = 0;
  ses.room_id = 0;
  ses.room_code[0] = 0;
  ses.room_owner = false;
  eng_net_room_request = 0;
  eng_net_room_request_name[0] = 0;
  ses.target[0] = 0;
  vdl_rooms_reset();
  eng_net_preset_server(c.server);
  say("SERVER SAVED", 2000);
  return nullptr;
}

const char* vdl_online_default_server() { return ONLINE_DEFAULT_SERVER; }

bool vdl_online_push_to_talk() { return online_cfg.inited && online_cfg.cfg_voice && online_cfg.cfg_ptt; }

void vdl_online_talk_key(bool held) {
  if (!online_cfg.inited) return;
  // ses.test_talk counts as a held key. With push-to-talk off, the voice chat is told the key is
  // up whatever the key does.
  vdl_voice_talk_key((held || ses.test_talk) && online_cfg.cfg_ptt);
}

void vdl_online_menu_shown(int shown) {
  if (shown) {
    ses.menu_online = true;
    // Each call with shown set renews the time; rejoin_check treats the page as closed once the
    // stamp is older than MENU_SHOWN_MS, so the page has to keep calling this.
    ses.menu_online_ms = now_ms();
  } else {
    ses.menu_online = false;
  }
}

void vdl_online_get_view(online_view* v) {
  std::memset(v, 0, sizeof *v);
  const online_settings& c = online_cfg;
  v->side = qvdl_cabinet_side;
  v->own_side = c.home_side;
  // Set by hand because the zero left by the memset would read as a measured ping of 0 ms.
  v->ping = -1;
  v->partner_volume = c.cfg_volume;
  v->voice_on = c.cfg_voice;
  // Under push-to-talk the mute setting is not shown, as the key decides when the player talks.
  v->mic_muted = c.cfg_muted && !c.cfg_ptt;
  v->push_to_talk = c.cfg_ptt;
  v->join_credit = c.cfg_join_credit;
  copy_field(v->name, sizeof v->name, c.name);
  copy_field(v->server, sizeof v->server, c.server);
  std::snprintf(v->join_addr, sizeof v->join_addr, "%u.%u.%u.%u", c.join_ip[0], c.join_ip[1], c.join_ip[2],
                c.join_ip[3]);
  // Before initialisation the view holds the settings alone, with the state left at
  // ONLINE_VIEW_NONE.
  if (!c.inited) return;

  voice_status vs;
  vdl_voice_get_status(&vs);
  v->no_mic = vs.no_microphone;
  v->partner_heard = vs.partner_has_voice;
  v->mic_level = v->mic_muted ? 0 : level8(vs.level);
  // The partner's level is tripled before scaling: 400 becomes 1200 and shows 3 bars, where
  // unscaled it would show 1.
  v->partner_level = level8(3 * vs.partner_level);
  v->talking = vs.talking;

  int status = ONLINE_VIEW_NONE;
  // The order decides: a running episode hides everything else, then a pending code, then the
  // session mode. The last branch catches any other activity, such as LAN host mode before hosting
  // has begun.
  if (ses.episode) {
    status = eng_net_session_active()                                               ? ONLINE_VIEW_LINKED
             : ses.partner_left && eng_net_hosting() && eng_net_roster_count() <= 1 ? ONLINE_VIEW_LEFT
                                                                                    : ONLINE_VIEW_DROPPED;
  } else if (ses.pending_code[0]) {
    status = ONLINE_VIEW_JOINING;
    copy_field(v->joining, sizeof v->joining, ses.pending_code);
    copy_field(v->room, sizeof v->room, ses.pending_code);
  } else if (ses.mode == SESSION_MODE_LAN_HOST && eng_net_hosting()) {
    status = ONLINE_VIEW_HOSTING;
  } else if (ses.mode == SESSION_MODE_ROOM && ses.room_owner) {
    status = ONLINE_VIEW_ROOM;
    v->room_opening = eng_net_my_room() <= 0;
  } else if (ses.mode == SESSION_MODE_ROOM) {
    status = ONLINE_VIEW_JOINING;
    copy_field(v->joining, sizeof v->joining, ses.room_code[0] ? ses.room_code : "THE ROOM");
  } else if (ses.mode == SESSION_MODE_QUICK) {
    status = ONLINE_VIEW_JOINING;
    copy_field(v->joining, sizeof v->joining, "QUICK MATCH");
  } else if (ses.mode != SESSION_MODE_NONE || eng_net_connected() || eng_net_hosting()) {
    status = ONLINE_VIEW_JOINING;
    char target[64];
    online_text_filter(target, sizeof target, ses.target[0] ? ses.target : "A GAME");
    copy_field(v->joining, sizeof v->joining, target);
  }
  v->state = status;
  // The room code is left out in two cases: joining outside room mode, where there is none to
  // show, and a pending code, which was already copied into the field above.
  if (!(status == ONLINE_VIEW_JOINING && ses.mode != SESSION_MODE_ROOM) &&
      !(status == ONLINE_VIEW_JOINING && ses.pending_code[0]))
    copy_field(v->room, sizeof v->room, ses.room_code);

  // A partner that left or dropped is gone from the member list: the page
  // names it by the name it was linked under.
  roster_partner(v->partner);
  if ((status == ONLINE_VIEW_LEFT || status == ONLINE_VIEW_DROPPED) && ses.episode_partner[0])
    copy_field(v->partner, sizeof v->partner, ses.episode_partner);
  v->ping = eng_net_ping_ms();
  link_status ls;
  vdl_link_get_status(&ls);
  v->link_up = ls.guest_link;
  v->link_lagging = ls.guest_link && ls.lag >= 7;

  if (status == ONLINE_VIEW_DROPPED) {
    // Zero means the count is not running. The first view in the dropped state starts it if
    // nothing has yet, and a view in another state resets it, so a second drop counts from 0
    // again.
    if (ses.partner_lost_since == 0) ses.partner_lost_since = stamp_ms();
    v->drop_seconds = s32((now_ms() - ses.partner_lost_since) / 1000);
  } else {
    ses.partner_lost_since = 0;
  }

  for (int i = 0; i < eng_net_roster_count(); ++i) {
    char name[NET_NAME_MAX + 1];
    int self = 0;
    if (!eng_net_roster(i, name, sizeof name, nullptr, &self)) continue;
    // Any slot other than 1 is shown as slot 0, which keeps the index inside the two-entry arrays.
    const int k = eng_net_roster_slot(i) == 1 ? 1 : 0;
    online_text_filter(v->slot_name[k], sizeof v->slot_name[k], name);
    v->slot_is_me[k] = self != 0;
  }

  if (status == ONLINE_VIEW_HOSTING || status == ONLINE_VIEW_LEFT) {
    // Looked up only while none are known; later views reuse the stored addresses.
    if (ses.address_count == 0) find_addresses();
    for (int i = 0; i < ses.address_count && i < 3; ++i) {
      copy_field(v->addr[i], sizeof v->addr[i], ses.addresses[i]);
      unsigned a = 0, b = 0;
      if (std::sscanf(ses.addresses[i], "%u.%u", &a, &b) == 2) v->addr_vpn[i] = a == 100 && b >= 64 && b <= 127;
    }
    v->addr_count = ses.address_count;
  }

  if (c.last_room_id > 0 && c.last_seen && status == ONLINE_VIEW_NONE) {
    v->rejoin_offered = 1;
    copy_field(v->rejoin_room, sizeof v->rejoin_room, c.last_code);
    copy_field(v->rejoin_partner, sizeof v->rejoin_partner, c.last_partner);
    v->rejoin_side = c.last_side;
  }

  v->server_answered = vdl_rooms_answered() != 0;
  v->query_busy = vdl_rooms_busy() != 0;
  v->local_search = eng_net_discovering() != 0;
  const char* looked_up = eng_net_looking_up();
  // A lookup by the session itself takes precedence over one made for the room query.
  if (!looked_up) looked_up = vdl_rooms_looking_up();
  if (looked_up) online_text_filter(v->looking_up, sizeof v->looking_up, looked_up);
  copy_field(v->server_problem, sizeof v->server_problem, resolver_cause(vdl_rooms_problem()));
  online_text_filter(v->server_name, sizeof v->server_name, vdl_rooms_server_name());
  v->room_count = vdl_rooms_count();
  v->players_online = vdl_rooms_server_players();
}

int vdl_online_games(online_game* rows, int maximum) {
  if (maximum > ONLINE_GAME_ROWS) maximum = ONLINE_GAME_ROWS;
  ses.game_n = 0;
  // game_n is already 0 here, so after a call without room for rows vdl_online_join_game refuses
  // every row.
  if (!rows || maximum <= 0) return 0;
  for (int i = 0; i < vdl_rooms_count() && ses.game_n < maximum; ++i) {
    const vdl_room_info* r = vdl_rooms_get(i);
    if (!r) continue;
    online_game& g = rows[ses.game_n];
    std::memset(&g, 0, sizeof g);
    online_text_filter(g.name, sizeof g.name, r->name);
    copy_field(g.text, sizeof g.text, r->code[0] ? r->code : "no code");
    g.players = r->players;
    g.max_players = r->max_players;
    if (r->version != 1) {
      g.status = 3;
      copy_field(g.text, sizeof g.text, "another version");
    } else {
      // Playing outranks full: a started room with 2 of 2 players gets status 1, not 2.
      g.status = r->started ? 1 : r->players >= r->max_players ? 2 : 0;
    }
    ses.game_room[ses.game_n] = i;
    ses.game_lan[ses.game_n] = -1;
    // Raised only once the row is filled, so skipped entries leave no gaps and the row number
    // matches game_room and game_lan.
    ses.game_n += 1;
  }
  for (int i = 0; i < eng_net_found_count() && i < 6 && ses.game_n < maximum; ++i) {
    char label[160], address[72];
    if (!eng_net_found(i, label, sizeof label, address, sizeof address)) continue;
    online_game& g = rows[ses.game_n];
    std::memset(&g, 0, sizeof g);
    // Only the label's first word is kept as the name. Without a blank, strcspn gives the full
    // length and the next line just rewrites the terminator.
    const size_t word = std::strcspn(label, " ");
    label[word] = 0;
    online_text_filter(g.name, sizeof g.name, label);
    online_text_filter(g.text, sizeof g.text, address);
    g.players = 1;
    g.max_players = 2;
    g.status = 0;
    g.local = 1;
    ses.game_room[ses.game_n] = -1;
    ses.game_lan[ses.game_n] = i;
    ses.game_n += 1;
  }
  return ses.game_n;
}
