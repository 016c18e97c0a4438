// "online.cfg", the start-up of the online layer and the toast line.
// The file is read once at start; every save writes it whole to a temporary
// file that is then renamed over it, so a crash or a full disk in the middle
// of a save leaves the previous file whole. A folder, device or read-only
// file at its name, or one that could not be read, is never replaced.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include "core/file_kind.h"
#include "core/file_lock.h"
#include "core/file_notice.h"
#include "core/file_replace.h"
#include "core/log.h"
#include "core/text_lines.h"
#include "net/resolver.h"
#include "net/wire.h"
#include "online/online_clock.h"
#include "online/online_settings.h"
#include "online/rooms.h"
#include "online/server_address.h"
#include "online/session.h"
#include "online/voice_chat.h"
#include "vr/front_end.h"

namespace {

constexpr online_settings kDefaults = {
    "PLAYER",
    ONLINE_DEFAULT_SERVER,
    {192, 168, 1, 2},
    NET_PORT,
    true,
    false,
    100,
    false,
    true,
    1,
    false,
    0,
    "",
    0,
    0,
    "",
    false,
    "",
    0,
    0,
};

}  // namespace

online_settings online_cfg = kDefaults;

namespace {

bool cfg_unread;        // the file is there but could not be read at start
bool cfg_refusal_told;  // the log said once why the file is not replaced

void copy_text(char* out, size_t size, const char* text) {
  const size_t n = strnlen(text, size - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
}

// A decimal number as atoi reads it, without its overflow: a value beyond the
// int range is clamped. False when no digits start the text.
bool read_int(const char* text, long* out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text) {
    *out = 0;
    return false;
  }
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  *out = v;
  return true;
}

// Why the latest "server=" or "join=" line was refused: the server check's
// message, or a resolver failure of the join's port (0: its address).
const char* server_refusal;
int join_refusal;

// A refused "server=" or "join=" line stays in the file as the player wrote
// it: the saves write it back after the setting's own line while the
// setting holds the value it had when the file was read (nothing set it
// since).
struct kept_line {
  char text[128];  // the line; empty when none is kept
  char server[64];
  u8 join_ip[4];
  int join_port;
};
kept_line kept_server, kept_join;

// "a.b.c.d" or "a.b.c.d:port", read whole: four numbers of decimal digits,
// each 0 to 255 (leading zeros read as such), and nothing after them but a
// port as every port is read. False with join_refusal set when refused.
bool parse_join(const char* v) {
  unsigned part[4] = {0, 0, 0, 0};
  const char* p = v;
  join_refusal = 0;
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && *p++ != '.') return false;
    if (*p < '0' || *p > '9') return false;
    for (; *p >= '0' && *p <= '9'; ++p)
      if (part[i] <= 255) part[i] = part[i] * 10 + unsigned(*p - '0');
    if (part[i] > 255) return false;
  }
  int port = NET_PORT;
  if (*p == ':') {
    const int read = resolver_read_port(p + 1, &port);
    if (read != RESOLVER_DONE) {
      join_refusal = read;
      return false;
    }
  } else if (*p) {
    return false;
  }
  for (int i = 0; i < 4; ++i) online_cfg.join_ip[i] = u8(part[i]);
  online_cfg.join_port = port;
  return true;
}

// Returns false when the line is malformed (an expired room is no error).
bool parse_rejoin(const char* v) {
  // Read wide, so that a number beyond the int range is refused, not wrapped.
  long room = 0, side = 0;
  long long when = 0;
  char code[8] = "", partner[32] = "";
  const int n = std::sscanf(v, "%ld %7s %ld %lld %31s", &room, code, &side, &when, partner);
  if (n < 4 || room <= 0 || room > INT_MAX || !vdl_room_code_valid(code) || (side != 1 && side != 2)) return false;
  const long long now = online_wall_seconds();
  if (when < now - 43199) return true;  // too old: dropped silently
  online_settings& c = online_cfg;
  c.last_room_id = int(room);
  c.last_side = int(side);
  c.last_time = when;
  copy_text(c.last_code, sizeof c.last_code, code);
  online_text_filter(c.last_partner, sizeof c.last_partner, n >= 5 ? partner : "");
  c.last_seen = false;
  return true;
}

// What one line is: a setting taken (or clamped), a key with an unusable
// value, a key of no setting, no "key=value" line at all, or blank.
enum line_result { LINE_OK, LINE_CLAMPED, LINE_BAD_VALUE, LINE_UNKNOWN, LINE_NO_SETTING, LINE_BLANK };

// The keys in the order they are matched.
const char* const kKeys[] = {"name",         "server",      "join",         "voice", "mic_muted",
                             "push_to_talk", "join_credit", "voice_volume", "rejoin"};
constexpr int kKeyCount = int(sizeof kKeys / sizeof kKeys[0]);

// Applies one line; *key is the index of the key it names, -1 for none.
line_result apply_line(const char* line, int* key) {
  online_settings& c = online_cfg;
  *key = -1;
  for (int i = 0; i < kKeyCount; ++i) {
    const size_t n = std::strlen(kKeys[i]);
    if (std::strncmp(line, kKeys[i], n) == 0 && line[n] == '=') {
      *key = i;
      break;
    }
  }
  if (*key < 0) {
    if (line[std::strspn(line, " \t")] == 0) return LINE_BLANK;
    return std::strchr(line, '=') ? LINE_UNKNOWN : LINE_NO_SETTING;
  }
  const char* v = line + std::strlen(kKeys[*key]) + 1;
  long n = 0;
  switch (*key) {
    case 0:
      online_name_filter(v, c.name);
      break;
    case 1: {
      // Checked as the ONLINE page checks it: never cut or changed into
      // another host.
      char checked[64];
      server_refusal = online_check_server(v, checked);
      if (server_refusal) return LINE_BAD_VALUE;
      copy_text(c.server, sizeof c.server, checked);
      break;
    }
    case 2:
      return parse_join(v) ? LINE_OK : LINE_BAD_VALUE;
    case 3:
      read_int(v, &n);
      c.cfg_voice = n != 0;
      break;
    case 4:
      read_int(v, &n);
      c.cfg_muted = n != 0;
      break;
    case 5:
      read_int(v, &n);
      c.cfg_ptt = n != 0;
      break;
    case 6:
      read_int(v, &n);
      c.cfg_join_credit = n != 0;
      break;
    case 7: {
      const bool ok = read_int(v, &n);
      c.cfg_volume = n < 0 ? 0 : n > 200 ? 200 : int(n);
      return ok && n >= 0 && n <= 200 ? LINE_OK : LINE_CLAMPED;
    }
    default:
      return parse_rejoin(v) ? LINE_OK : LINE_BAD_VALUE;
  }
  return LINE_OK;
}

// Says why a line is ignored or changed, or that a key is set again, by its
// line.
void note_line(line_notes* notes, int line, const char* text, line_result r, int key, int first_line) {
  char shown[48];
  vdl_line_shown(shown, sizeof shown, text, 40);
  if (r == LINE_BAD_VALUE && key == 1) {
    vdl_line_note(notes, line, "%s ignored: %s The server stays %s.", shown, server_refusal, online_cfg.server);
  } else if (r == LINE_BAD_VALUE && key == 2 && join_refusal) {
    vdl_line_note(notes, line, "%s ignored: %s (join takes a port from 1 to 65535)", shown,
                  resolver_cause(join_refusal));
  } else if (r == LINE_BAD_VALUE && key == 2) {
    vdl_line_note(notes, line, "%s ignored: join takes an address a.b.c.d (each 0 to 255), optionally with :port",
                  shown);
  } else if (r == LINE_BAD_VALUE) {
    vdl_line_note(notes, line,
                  "%s ignored: rejoin takes \"room code side time [partner]\" with a room number above 0, a room "
                  "code and the side 1 or 2",
                  shown);
  } else if (r == LINE_CLAMPED) {
    vdl_line_note(notes, line, "%s is not a number from 0 to 200: %d is used", shown, online_cfg.cfg_volume);
  } else if (r == LINE_UNKNOWN) {
    const size_t n = std::strcspn(text, "=");
    vdl_line_shown(shown, sizeof shown, text, n < 40 ? n : 40);
    vdl_line_note(notes, line, "unknown key \"%s\" ignored", shown);
  } else if (r == LINE_NO_SETTING) {
    vdl_line_note(notes, line, "\"%s\" is no setting (key=value): ignored", shown);
  } else if (first_line && (r == LINE_OK || r == LINE_CLAMPED)) {
    vdl_line_note(notes, line, "%s set again (first on line %d): this later value is used", kKeys[key], first_line);
  }
}

// The longest line that is judged; a longer one is ignored whole.
constexpr size_t kLineMax = 127;

void load_cfg(std::FILE* f) {
  char buf[128];
  size_t len = 0;
  int long_lines = 0, line = 0, first_long = 0;
  int seen[kKeyCount] = {};  // the first line of each key, 0 when none yet
  line_notes notes = {.tag = "[ONLINE]", .file = ONLINE_CFG_FILE, .limit = 32, .told = 0, .untold = 0};
  while (vdl_read_line(f, buf, sizeof buf, &len)) {
    ++line;
    if (len > kLineMax) {
      // Judged in pieces, the tail of a long line could pass for a setting.
      if (!long_lines++) first_long = line;
      continue;
    }
    if (std::memchr(buf, 0, len)) {
      // Read up to the zero byte, the line would say something else than
      // it holds ("name=AL" of "name=AL<0>ICE").
      char shown[48];
      vdl_line_shown(shown, sizeof shown, buf, 40);
      vdl_line_note(&notes, line, "%s... holds a zero byte: the line is ignored", shown);
      continue;
    }
    int key = -1;
    const line_result r = apply_line(buf, &key);
    note_line(&notes, line, buf, r, key, key >= 0 ? seen[key] : 0);
    if (key >= 0 && !seen[key]) seen[key] = line;
    // A later line stands for the setting: a refused one is kept, a taken
    // one is written as the setting.
    if (key == 1 || key == 2) copy_text((key == 1 ? kept_server : kept_join).text, 128, r == LINE_OK ? "" : buf);
  }
  vdl_line_notes_end(&notes);
  const online_settings& c = online_cfg;
  copy_text(kept_server.server, sizeof kept_server.server, c.server);
  std::memcpy(kept_join.join_ip, c.join_ip, sizeof kept_join.join_ip);
  kept_join.join_port = c.join_port;
  if (long_lines)
    vdl_log("[ONLINE] %s: %d line(s) longer than %zu characters ignored whole (the first is line %d)\n",
            ONLINE_CFG_FILE, long_lines, kLineMax, first_long);
}

// A word of the "rejoin=" line: no blanks or control bytes inside.
void rejoin_word(char* out, size_t size, const char* text) {
  size_t o = 0;
  for (const char* p = text; *p && o + 1 < size; ++p) out[o++] = (*p > 0x20 && *p < 0x7F) ? *p : '_';
  out[o] = 0;
}

int write_cfg(std::FILE* f, const void* data) {
  const online_settings& c = *static_cast<const online_settings*>(data);
  // The setting's own line, then a kept line after it, as the file had it:
  // read again, the refused line leaves the setting as the line before it
  // gives it (a taken line before the refused one keeps its value).
  char server[224], join[224];
  const bool keep_server = kept_server.text[0] && std::strcmp(c.server, kept_server.server) == 0;
  std::snprintf(server, sizeof server, "server=%s\n%s%s", c.server, keep_server ? kept_server.text : "",
                keep_server ? "\n" : "");
  const bool keep_join =
      kept_join.text[0] && std::memcmp(c.join_ip, kept_join.join_ip, 4) == 0 && c.join_port == kept_join.join_port;
  std::snprintf(join, sizeof join, "join=%u.%u.%u.%u:%d\n%s%s", c.join_ip[0], c.join_ip[1], c.join_ip[2], c.join_ip[3],
                c.join_port, keep_join ? kept_join.text : "", keep_join ? "\n" : "");
  bool ok = std::fprintf(f, "name=%s\n%s%svoice=%d\nmic_muted=%d\nvoice_volume=%d\npush_to_talk=%d\njoin_credit=%d\n",
                         c.name, server, join, c.cfg_voice ? 1 : 0, c.cfg_muted ? 1 : 0, c.cfg_volume,
                         c.cfg_ptt ? 1 : 0, c.cfg_join_credit ? 1 : 0) > 0;
  if (ok && c.last_room_id > 0) {
    char code[8], partner[24];
    rejoin_word(code, sizeof code, c.last_code);
    rejoin_word(partner, sizeof partner, c.last_partner);
    ok = std::fprintf(f, "rejoin=%d %s %d %lld %s\n", c.last_room_id, code, c.last_side,
                      static_cast<long long>(c.last_time), partner) > 0;
  }
  return ok ? 0 : 1;
}

}  // namespace

void online_settings_reset() {
  online_cfg = kDefaults;
  kept_server = kept_line{};
  kept_join = kept_line{};
  cfg_unread = false;
  cfg_refusal_told = false;
}

void online_name_filter(const char* text, char out[13]) {
  int n = 0;
  for (const char* p = text; *p && n < 12; ++p) {
    const int ch = std::toupper(static_cast<unsigned char>(*p));
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ' || ch == '-' || ch == '_')
      out[n++] = char(ch);
  }
  while (n > 0 && out[n - 1] == ' ') --n;
  out[n] = 0;
  if (n == 0) std::strcpy(out, "PLAYER");
}

void online_text_filter(char* out, int size, const char* text) {
  if (size <= 0) return;
  int o = 0;
  for (const char* p = text; p && *p && o < size - 1; ++p) {
    const unsigned char ch = static_cast<unsigned char>(*p);
    out[o++] = (ch >= 0x20 && ch < 0x7F) ? char(ch) : '?';
  }
  out[o] = 0;
}

bool save_cfg() {
  // A file that is there but could not be read at start holds settings never
  // seen: it is not replaced by these.
  if (cfg_unread) return false;
  const file_replace step = {
      .path = ONLINE_CFG_FILE,
      .write = write_cfg,
      .data = &online_cfg,
      .keep_temp_after_failed_rename = 0,
      .lock = 1,
  };
  file_replace_outcome out;
  const int r = vdl_file_replace(&step, &out);
  if (r == REPLACE_REFUSED && !cfg_refusal_told) {
    cfg_refusal_told = true;
    vdl_log(
        "[ONLINE] %s %s: it is not replaced, and the online settings changed now last only until the program "
        "ends\n",
        ONLINE_CFG_FILE, out.why);
  } else if (r != REPLACE_OK && r != REPLACE_REFUSED) {
    char folder[1200];
    vdl_file_folder(ONLINE_CFG_FILE, folder, sizeof folder);
    if (r == REPLACE_IN_USE)
      // Saving over the other copy's file would undo its changes.
      vdl_file_notice(ONLINE_CFG_FILE,
                      "[ONLINE] %s in the folder %s %s: this copy does not save to it, and the online settings "
                      "changed now last only until the program ends\n",
                      ONLINE_CFG_FILE, folder, out.why);
    else
      vdl_file_notice(ONLINE_CFG_FILE,
                      "[ONLINE] saving %s in the folder %s failed (%s): the online settings changed now are not "
                      "saved\n",
                      ONLINE_CFG_FILE, folder, out.why);
  }
  return r == REPLACE_OK;
}

void apply_voice_cfg() {
  vdl_voice_set_enabled(online_cfg.cfg_voice);
  vdl_voice_set_muted(online_cfg.cfg_muted);
  vdl_voice_set_volume(online_cfg.cfg_volume);
  vdl_voice_set_push_to_talk(online_cfg.cfg_ptt);
}

void vdl_online_init() {
  online_settings& c = online_cfg;
  if (c.inited) return;
  c.inited = true;
  c.home_side = qvdl_cabinet_side;
  // Temporary files of saves cut short that no copy holds, and the older
  // versions' single temporary name while no other copy can be using the
  // file: this copy takes the file's lock first (its saves keep it).
  file_lock_outcome lock;
  const int locked = vdl_file_lock(ONLINE_CFG_FILE, &lock);
  const bool own = locked == FILE_LOCK_TAKEN;
  vdl_replace_clear_leftovers(ONLINE_CFG_FILE, own ? 1 : 0, "[ONLINE]");
  // A second copy that shares the file reads it, and its saves would undo
  // the first copy's: it saves nothing, and says so now rather than at its
  // first change. So does a copy that finds something else at the lock
  // file's name, or a lock file it may not open (another user's), which
  // could not tell a second copy apart.
  if (locked == FILE_LOCK_IN_USE || locked == FILE_LOCK_DENIED || (locked == FILE_LOCK_FAILED && lock.err == 0)) {
    char folder[1200];
    vdl_file_folder(ONLINE_CFG_FILE, folder, sizeof folder);
    char holder[48] = "";
    if (lock.holder) std::snprintf(holder, sizeof holder, " (process %ld)", lock.holder);
    if (locked == FILE_LOCK_IN_USE)
      vdl_file_notice(ONLINE_CFG_FILE,
                      "[ONLINE] %s in the folder %s is in use by another copy of the program%s: this copy reads it "
                      "but does not save to it, and the online settings changed in this run last only until the "
                      "program ends\n",
                      ONLINE_CFG_FILE, folder, holder);
    else if (locked == FILE_LOCK_DENIED)
      vdl_file_notice(ONLINE_CFG_FILE,
                      "[ONLINE] %s in the folder %s cannot be locked (%s): this copy cannot tell whether another copy "
                      "of the program uses it, so it reads it but does not save to it, and the online settings "
                      "changed in this run last only until the program ends\n",
                      ONLINE_CFG_FILE, folder, lock.why);
    else
      vdl_file_notice(ONLINE_CFG_FILE,
                      "[ONLINE] %s in the folder %s cannot be locked (%s): a second copy of the program that shares "
                      "it would not be noticed, so this copy does not save to it, and the online settings changed in "
                      "this run last only until the program ends (remove what stands at %s)\n",
                      ONLINE_CFG_FILE, folder, lock.why, lock.lock);
  }
  int err = 0;
  const char* kind = nullptr;
  if (std::FILE* f = vdl_open_regular(ONLINE_CFG_FILE, &err, &kind)) {
    load_cfg(f);
    std::fclose(f);
  } else {
    std::snprintf(c.name, sizeof c.name, "PLAYER%02u", unsigned(online_perf() % 100));
    if (kind) {
      vdl_log("[ONLINE] %s is %s, not a settings file: the defaults stand, and it is not replaced\n", ONLINE_CFG_FILE,
              kind);
      cfg_refusal_told = true;
    } else if (err != ENOENT) {
      vdl_log("[ONLINE] cannot read %s (%s): the defaults stand, and the file is not replaced in this run\n",
              ONLINE_CFG_FILE, std::strerror(err));
      cfg_unread = true;
    }
    save_cfg();
  }
  vdl_voice_init();
  apply_voice_cfg();
  online_net_start(c.name, c.server);
  vdl_log("[ONLINE] ready: name %s, server %s, link version %d, voice %s\n", c.name, c.server, 1,
          c.cfg_voice ? "on" : "off");
}

void say(const char* text, u32 ms) {
  online_settings& c = online_cfg;
  online_text_filter(c.toast, sizeof c.toast, text);
  for (char* p = c.toast; *p; ++p) *p = char(std::toupper(static_cast<unsigned char>(*p)));
  c.toast_until = online_ms() + ms;
  c.toast_serial += 1;
  vdl_log("[ONLINE] %s\n", c.toast);
}

bool vdl_online_toast(char* buffer, int size, u32* serial) {
  const online_settings& c = online_cfg;
  if (!c.toast[0] || s32(online_ms() - c.toast_until) > 0 || size <= 0) return false;
  copy_text(buffer, size_t(size), c.toast);
  if (serial) *serial = c.toast_serial;
  return true;
}

const char* slot_label(int slot) {
  if (slot == 0) return "Left / Red (Malden)";
  if (slot == 1) return "Right / Blue (Orvel)";
  return "";
}

void net_hint(const char* text, int frames) {
  if (online_episode()) {
    char safe[128];
    online_text_filter(safe, sizeof safe, text);
    vdl_log("[ONLINE] (net) %s\n", safe);
    return;
  }
  say(text, frames > 0 ? u32(frames) * 17u : 4000u);
}
