// The client's lobby side: player name, member list queries, READY and
// START with their resends, automatic start, the room list and room
// switches, the chat log, and the test switches SAY, ROOM and RENAME.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/log.h"
#include "net/client.h"
#include "net/clock.h"
#include "net/log_text.h"

// Carries out what the player does in the lobby and keeps what the server tells about rooms and
// chat. The calls change nc and send at once; READY and START also stay pending under their
// sequence numbers, and net_lobby_resend repeats them until the pending flags are cleared. The
// net_on_* functions take parsed messages and refill the room list or add to the chat ring. A room
// switch returns to ST_CONNECTING on the same socket with a new HELLO. Autostart and the test
// switches go through the same public calls as the player.
static int in_room() { return nc.st == ST_LOBBY || nc.st == ST_SESSION; }

static const char* prefix() {
  const char* p = net_g()->env_prefix;
  return p ? p : "ENG_NET";
}

void eng_net_set_name(const char* text) {
  net_g();
  char old[sizeof nc.my_name];
  std::memcpy(old, nc.my_name, sizeof old);
  // The name also reaches logs and the INFO of a hosted game: keep text bytes only.
  int n = text ? net_text_keep(reinterpret_cast<const u8*>(text), int(std::strlen(text)), nc.my_name,
                               int(sizeof nc.my_name) - 1)
               : 0;
  n = net_utf8_cut(nc.my_name, n);
  nc.my_name[n] = 0;
  if (n == 0) std::strcpy(nc.my_name, "PLAYER");
  // Outside a room the name is only stored. Inside one, RENAME goes out just when the stored name
  // has changed, and it is not kept for a resend.
  if (!in_room() || nc.sock == SOCK_NONE || std::strcmp(old, nc.my_name) == 0) return;
  u8 p[NET_NAME_MAX + 1];
  char name[NET_NAME_MAX + 1];
  const int k = net_wire_name(name);
  p[0] = u8(k);
  std::memcpy(p + 1, name, size_t(k));
  net_send(nc.proto, NK_RENAME, 0, p, k + 1);
}

const char* eng_net_name() { return nc.my_name; }

int eng_net_roster_count() { return nc.roster_n; }

int eng_net_roster(int index, char* name, int size, int* ready, int* is_self) {
  if (index < 0 || index >= nc.roster_n) return 0;
  const net_member& m = nc.roster[index];
  if (name && size > 0) std::snprintf(name, size_t(size), "%s", m.name);
  if (ready) *ready = m.ready != 0;
  if (is_self) *is_self = int(m.slot) == nc.my_slot;
  return 1;
}

int eng_net_roster_slot(int index) { return (index >= 0 && index < nc.roster_n) ? nc.roster[index].slot : -1; }

// Reads the member list, not ready_val, so after eng_net_set_ready the answer changes only when a
// new list has been taken. It is 0 while this client is not in the list.
int eng_net_self_ready() {
  for (int i = 0; i < nc.roster_n; ++i)
    if (int(nc.roster[i].slot) == nc.my_slot) return nc.roster[i].ready != 0;
  return 0;
}

int eng_net_all_ready() {
  if (nc.roster_n < 2) return 0;
  for (int i = 0; i < nc.roster_n; ++i)
    if (!nc.roster[i].ready) return 0;
  return 1;
}

const char* eng_net_slot_label(int slot) {
  const net_game_info* g = net_g();
  if (slot < 0 || !g->slot_label) return "";
  const char* l = g->slot_label(slot);
  return l ? l : "";
}

static void send_ready() {
  const u8 v = nc.ready_val ? 1 : 0;
  net_send(nc.proto, NK_READY, nc.ready_seq, &v, 1);
}

void eng_net_set_ready(int flag) {
  net_g();
  if (nc.st != ST_LOBBY) return;
  if (net_debug_on()) vdl_log("[NET] ready -> %d\n", flag);
  nc.ready_val = flag != 0;
  nc.pend_ready = 1;
  // Each call takes a new sequence number and net_lobby_resend reuses it, so a repeat can be told
  // from a later change of mind.
  nc.ready_seq = net_take_seq();
  send_ready();
  nc.ready_tx = net_ticks();
}

void eng_net_request_start() {
  net_g();
  if (nc.st != ST_LOBBY) return;
  if (!eng_net_all_ready()) {
    std::strcpy(nc.note, "waiting: everyone must be Ready");
    if (net_debug_on()) vdl_log("[NET] start refused: not everyone is Ready (%d in roster)\n", nc.roster_n);
    return;
  }
  nc.note[0] = 0;
  nc.pend_start = 1;
  nc.start_seq = net_take_seq();
  net_send(nc.proto, NK_START, nc.start_seq, nullptr, 0);
  nc.start_tx = net_ticks();
}

void eng_net_set_autostart(int count) {
  nc.autostart = count;
  nc.autostart_t0 = 0;
}

void net_lobby_resend(u32 now) {
  if (nc.pend_ready && now - nc.ready_tx >= NET_LOBBY_RESEND_MS) {
    send_ready();
    nc.ready_tx = now;
  }
  if (nc.pend_start && now - nc.start_tx >= NET_LOBBY_RESEND_MS) {
    net_send(nc.proto, NK_START, nc.start_seq, nullptr, 0);
    nc.start_tx = now;
  }
}

void net_lobby_autostart(u32 now) {
  if (nc.autostart <= 0) return;
  const int needed = nc.autostart >= 3 ? nc.autostart : 2;
  // Falling below the needed number starts the wait over, so the members must have been there for
  // NET_AUTOSTART_MS without a break.
  if (nc.roster_n < needed) {
    nc.autostart_t0 = 0;
  } else if (nc.autostart_t0 == 0) {
    nc.autostart_t0 = now;
  } else if (now - nc.autostart_t0 >= NET_AUTOSTART_MS && !nc.pend_start) {
    // Being Ready shows in the member list only later, so one call sends READY and a later one
    // START. The pend_ready test keeps the calls in between from taking a new sequence number each
    // time.
    if (!eng_net_self_ready() && !nc.pend_ready) eng_net_set_ready(1);
    if (eng_net_all_ready()) eng_net_request_start();
  }
}

// ---- Rooms ----

void net_on_rooms(const net_msg* m) {
  // The new list replaces the old one whole. The count byte is only an upper limit: the first
  // entry that cannot be read ends the list, and the entries before it stay.
  const u8* p = m->payload;
  const int count = p[0];
  nc.rooms_n = 0;
  int pos = 1;
  for (int i = 0; i < count && nc.rooms_n < NET_ROOMS_MAX; ++i) {
    net_room_raw r;
    const int next = net_read_room(p, m->len, pos, m->version, &r);
    if (next < 0) break;
    net_room_entry& e = nc.rooms[nc.rooms_n++];
    e.number = r.number;
    e.version = r.version;
    e.started = r.started;
    e.players = r.players;
    e.max_players = r.max_players;
    e.mine = r.mine;
    net_text_keep(r.name, r.name_len < 31 ? r.name_len : 31, e.name, 31);
    pos = next;
  }
  if (net_debug_on()) {
    // Room for every entry with its name fully escaped.
    char line[NET_ROOMS_MAX * (net_log_text_room(31) + 40) + 16];
    int at = std::snprintf(line, sizeof line, "[NET] rooms:");
    for (int i = 0; i < nc.rooms_n && at < int(sizeof line); ++i) {
      const net_room_entry& e = nc.rooms[i];
      char shown[net_log_text_room(31)];
      at += std::snprintf(line + at, sizeof line - size_t(at), "  #%d '%s' %d/%d %s%s", e.number,
                          net_log_text(e.name, shown, sizeof shown), e.players, e.max_players,
                          e.started ? "racing" : "lobby", e.mine ? " (mine)" : "");
    }
    vdl_log("%s\n", line);
  }
}

int eng_net_room_count() { return nc.rooms_n; }

int eng_net_room(int index, int* number, int* started, int* players, int* mine, char* name, int size) {
  if (index < 0 || index >= nc.rooms_n) return 0;
  const net_room_entry& e = nc.rooms[index];
  if (number) *number = e.number;
  if (started) *started = e.started;
  if (players) *players = e.players;
  if (mine) *mine = e.mine;
  if (name && size > 0) std::snprintf(name, size_t(size), "%s", e.name);
  return 1;
}

int eng_net_room_max(int index) { return (index >= 0 && index < nc.rooms_n) ? nc.rooms[index].max_players : 0; }

int eng_net_room_compatible(int index) {
  if (index < 0 || index >= nc.rooms_n) return 0;
  const int want = nc.proto == 1 ? 1 : net_g()->version;
  return nc.rooms[index].version == want;
}

void eng_net_switch_room(int room) {
  net_g();
  if (nc.st != ST_LOBBY || nc.sock == SOCK_NONE) return;
  if (room != -1 && (room < 1 || room > 65534)) return;
  // Protocol 1 has one byte for the room, in which 255 stands for -1, the wish for a new room. So
  // 255 cannot name a room there, and higher numbers are refused.
  if (nc.proto == 1) {
    if (room > 255) return;
    if (room == 255) room = -1;
  }
  // The leave must go out before my_room is cleared below, because a message carries my_room in
  // its header unless another room is given. Slot, member list and session belong to the room
  // being left and go with it.
  net_send_leave_twice();
  net_clear_pending();
  nc.my_slot = -1;
  nc.roster_n = 0;
  nc.session_id = 0;
  const u32 now = net_ticks();
  nc.hello_room_sel = room;
  nc.switching = 1;
  nc.hello_seq = net_take_seq();
  nc.last_rx = now;
  net_chat_reset();
  nc.my_room = 0;
  net_enter(ST_CONNECTING);
  net_send_hello();
  nc.hello_tx = now;
}

void eng_net_new_room(const char* name) {
  net_g();
  if (nc.st != ST_LOBBY || nc.sock == SOCK_NONE) return;
  // Stored before the switch because the HELLO is sent inside it. The state is tested here too, so
  // that a call that cannot switch leaves the stored name alone.
  std::snprintf(nc.hello_room_name, sizeof nc.hello_room_name, "%s", name ? name : "");
  eng_net_switch_room(-1);
}

void eng_net_delete_room(int room) {
  net_g();
  if (room < 1 || room > 65534 || !in_room() || nc.sock == SOCK_NONE) return;
  // Protocol 1 carries the number as a payload byte under room 0, protocol 2 in the header's room
  // without a payload.
  if (nc.proto == 1) {
    if (room > 254) return;
    const u8 b = u8(room);
    net_send_room(1, NK_DELETE_ROOM, 0, 0, &b, 1);
  } else {
    net_send_room(2, NK_DELETE_ROOM, 0, u16(room), nullptr, 0);
  }
  nc.rooms_tx = 0;
}

int eng_net_switching() { return nc.st == ST_CONNECTING && nc.switching; }

void net_switch_refused(const net_msg* m) {
  const u8* p = m->payload;
  const char* why;
  if (m->version == 1) {
    why = p[1] == 1 ? "is busy" : "is full or gone";
  } else {
    const int r = p[6];
    why = r == 2 ? "is busy" : r == 4 ? "runs another version" : "is full or gone";
  }
  // The old room was already left, so there is no way back to it: the state stays ST_CONNECTING,
  // and a HELLO without a chosen room goes out at once under a new sequence number.
  nc.switching = 0;
  nc.hello_room_sel = 0;
  nc.hello_seq = net_take_seq();
  char text[160];
  std::snprintf(text, sizeof text, "* that room %s: you are in a free lobby instead", why);
  net_chat_notice(text);
  net_send_hello();
  nc.hello_tx = net_ticks();
}

// ---- Chat ----

static void add_line(const char* text, s64 stamp, int history, u32 age) {
  char line[NET_CHAT_LINE];
  const time_t t = time_t(stamp);
  tm lt;
  if (localtime_r(&t, &lt)) {
    // Beyond 20 hours (72000 s) a time of day alone would mislead, so the date takes its place: an
    // age of 3600 gives a stamp like [14:05], one of 90000 a stamp like [Mar 02].
    if (history && age > 72000) {
      char date[32];
      if (!std::strftime(date, sizeof date, "%b %d", &lt)) date[0] = 0;
      std::snprintf(line, sizeof line, "[%s] %s", date, text);
    } else {
      std::snprintf(line, sizeof line, "[%02d:%02d] %s", lt.tm_hour, lt.tm_min, text);
    }
  } else {
    std::snprintf(line, sizeof line, "%s", text);
  }
  if (history)
    for (int i = 0; i < nc.chat_n; ++i)
      if (std::strcmp(nc.chat_buf[(nc.chat_head + i) % NET_CHAT_LINES], line) == 0) return;
  // chat_head is the oldest line. With 64 lines held and the head at 5, the new line overwrites
  // place 5 and the head moves to 6; before that, lines are added behind the last one.
  if (nc.chat_n == NET_CHAT_LINES) {
    std::memcpy(nc.chat_buf[nc.chat_head], line, sizeof line);
    nc.chat_head = (nc.chat_head + 1) % NET_CHAT_LINES;
  } else {
    std::memcpy(nc.chat_buf[(nc.chat_head + nc.chat_n) % NET_CHAT_LINES], line, sizeof line);
    ++nc.chat_n;
  }
  // Counts on through net_chat_reset, so a reader notices a new line even when chat_n stays at 64.
  // A history line already held returned above and leaves it unchanged.
  ++nc.chat_serial;
}

void net_chat_notice(const char* text) {
  char line[160];
  std::snprintf(line, sizeof line, "%s", text);
  add_line(line, net_wall_seconds(), 0, 0);
}

void net_chat_reset() {
  nc.chat_n = 0;
  nc.chat_head = 0;
}

int eng_net_chat_send(const char* text) {
  net_g();
  if (!text || !in_room() || !*text) return 0;
  char t[NET_CHAT_MAX + 1];
  int n = net_text_keep(reinterpret_cast<const u8*>(text), int(strnlen(text, 4096)), t, NET_CHAT_MAX);
  n = net_utf8_cut(t, n);
  while (n > 0 && t[n - 1] == ' ') --n;
  // Text that was empty or only spaces after filtering sends nothing. Sending adds no line to the
  // local log either.
  if (n == 0) return 0;
  net_send(nc.proto, NK_CHAT, 0, reinterpret_cast<const u8*>(t), n);
  return 1;
}

void net_on_chat(const net_msg* m) {
  const net_game_info* g = net_g();
  const u8* p = m->payload;
  const int slot = p[0];
  char name[NET_NAME_MAX + 8];
  std::snprintf(name, sizeof name, "P%d", slot);
  for (int i = 0; i < nc.roster_n; ++i)
    if (nc.roster[i].slot == slot) std::snprintf(name, sizeof name, "%s", nc.roster[i].name);
  char text[NET_CHAT_MAX + 1];
  const int rest = m->len - 1;
  net_text_keep(p + 1, rest < NET_CHAT_MAX ? rest : NET_CHAT_MAX, text, NET_CHAT_MAX);
  const char* label = g->slot_label ? g->slot_label(slot) : nullptr;
  // Sized to fit the log with its stamp: 146 characters, 8 for a stamp like [14:05] and its space,
  // and the end mark make the 155 of NET_CHAT_LINE.
  char line[147];
  if (label && *label)
    std::snprintf(line, sizeof line, "%s [%s]: %s", name, label, text);
  else
    std::snprintf(line, sizeof line, "%s: %s", name, text);
  add_line(line, net_wall_seconds(), 0, 0);
  if (net_debug_on()) {
    char shown[net_log_text_room(sizeof line)];
    vdl_log("[NET] chat: %s\n", net_log_text(line, shown, sizeof shown));
  }
}

void net_on_history(const net_msg* m) {
  const u8* p = m->payload;
  const u32 age = le32_load(p);
  const int n = p[4];
  // Four bytes of age and a length byte come before the name, and the text takes the rest. With a
  // name of 3 bytes the text starts at 8, so a payload of 8 bytes has no text and is dropped.
  if (m->len <= 5 + n) return;
  char name[NET_NAME_MAX + 1], text[NET_CHAT_MAX + 1];
  net_name_keep(p + 5, n < NET_NAME_MAX ? n : NET_NAME_MAX, name);
  net_text_keep(p + 5 + n, m->len - 5 - n, text, NET_CHAT_MAX);
  char line[123];
  std::snprintf(line, sizeof line, "%s: %s", name[0] ? name : "?", text);
  // The message gives an age and not a time, so the stamp follows this machine's clock and needs
  // no agreement with the sender's.
  add_line(line, net_wall_seconds() - s64(age), 1, age);
  if (net_debug_on()) {
    char shown[net_log_text_room(sizeof line)];
    vdl_log("[NET] chat history (%u s ago): %s\n", unsigned(age), net_log_text(line, shown, sizeof shown));
  }
}

int eng_net_chat_count() { return nc.chat_n; }
u32 eng_net_chat_serial() { return nc.chat_serial; }

int eng_net_chat_line(int index, char* buf, int size) {
  if (index < 0 || index >= nc.chat_n) return 0;
  if (buf && size > 0) std::snprintf(buf, size_t(size), "%s", nc.chat_buf[(nc.chat_head + index) % NET_CHAT_LINES]);
  return 1;
}

void eng_net_chat_clear() { net_chat_reset(); }

// ---- Test switches ----

static void copy_switch(const char* suffix, char* out, size_t size) {
  const char* v = net_switch(suffix);
  std::snprintf(out, size, "%s", v ? v : "");
}

void net_lobby_switches(u32 now) {
  if (!nc.switches_read) {
    nc.switches_read = 1;
    copy_switch("SAY", nc.say, sizeof nc.say);
    copy_switch("ROOM", nc.room_switch, sizeof nc.room_switch);
    copy_switch("RENAME", nc.rename, sizeof nc.rename);
    nc.say_t = now;
  }
  if (nc.say[0]) {
    if (!in_room()) {
      // Kept at the present while outside a room, so the wait counts from joining. Going from
      // lobby to session does not restart it, and the session line may follow at once.
      nc.say_t = now;
    } else if (now - nc.say_t > NET_SAY_AFTER_MS) {
      if (nc.st == ST_LOBBY && !nc.say_lobby_done) {
        nc.say_lobby_done = 1;
        eng_net_chat_send(nc.say);
      } else if (nc.st == ST_SESSION && !nc.say_session_done) {
        nc.say_session_done = 1;
        eng_net_chat_send(nc.say);
      }
    }
  }
  // Counts from entering the lobby state. RENAME waits behind ROOM: it is reached only in a later
  // call, and after a switch only once the lobby has held long enough again.
  if (nc.st != ST_LOBBY || now - nc.t_state <= NET_SWITCHES_AFTER_MS) return;
  if (nc.room_switch[0] && !nc.room_done) {
    // Set before the value is looked at, so a bad value is logged once and not at each call.
    nc.room_done = 1;
    const char* v = nc.room_switch;
    if (std::strncmp(v, "new", 3) == 0) {
      eng_net_new_room(v[3] == ':' ? v + 4 : nullptr);
      return;
    }
    char* end = nullptr;
    errno = 0;
    const long x = std::strtol(v, &end, 10);
    if (end == v || *end || errno || x < 1 || x > 65534) {
      char shown[40];
      net_text_keep(reinterpret_cast<const u8*>(v), int(std::strlen(v)), shown, 39);
      vdl_log("[NET] %s_ROOM: '%s' is no room number of 1-65534, no switch\n", prefix(), shown);
      return;
    }
    eng_net_switch_room(int(x));
  } else if (nc.rename[0] && !nc.rename_done) {
    nc.rename_done = 1;
    eng_net_set_name(nc.rename);
  }
}
