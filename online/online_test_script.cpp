// The online test script: entries "N:command" (a session frame) or
// "tN:command" (milliseconds since the first call), separated by ";", that
// host, join, leave, restart and talk, taken from "VDL_NET_SCRIPT" or from
// "online-test.txt"; and status lines of the link, voice and lobby every 300
// session frames. The sources are read once, at the first call.
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/env.h"
#include "core/file_kind.h"
#include "core/log.h"
#include "net/net.h"
#include "online/link_chip.h"
#include "online/link_status.h"
#include "online/online_menu.h"
#include "online/online_settings.h"
#include "online/online_test_script.h"
#include "online/rooms.h"
#include "online/session.h"
#include "online/session_state.h"
#include "online/voice_chat.h"
#include "vr/front_end.h"

namespace {

constexpr const char* kTestFile = "online-test.txt";
// The sleep of "freeze" blocks the thread that runs the script, so this bounds how long one entry
// can halt it.
constexpr u32 kFreezeMax = 60000;

// Only the first `count` entries are valid. Timed entries count from `t0`, and `last_ms` is the
// elapsed time up to which they have already been handled.
struct test_state {
  bool read;
  bool status;
  test_entry entries[TEST_ENTRIES_MAX];
  int count;
  u32 t0;
  u32 last_ms;
};
test_state ts;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A whole decimal number in the int range (an optional sign, digits only).
bool parse_int(const char* text, long lo, long hi, long* out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  // strtol skips leading blanks by itself, so the first character is checked here. " 5", "5x" and
  // "" are all refused, and `*out` stays untouched.
  if (end == text || *end || errno == ERANGE || v < lo || v > hi || is_space(text[0])) return false;
  *out = v;
  return true;
}

void log_refused(const char* name, const char* value, const char* why) {
  char shown[TEST_COMMAND_MAX + 1];
  online_text_filter(shown, sizeof shown, value ? value : "");
  vdl_log("[ONLINE] test: %s=%s refused: %s\n", name, shown, why);
}

void read_sources() {
  // Set before anything is opened, so a missing or unreadable file is not tried again at every
  // call.
  ts.read = true;
  ts.status = vdl_env_set("VDL_NET_STATUS") != 0;
  const char* script = vdl_env("VDL_NET_SCRIPT");
  static test_file_settings file;
  // The struct is static and keeps its contents, so it is cleared for a second read after
  // test_script_reset().
  file = test_file_settings{};
  int err = 0;
  const char* kind = nullptr;
  std::FILE* f = vdl_open_regular(kTestFile, &err, &kind);
  if (kind)
    vdl_log("[ONLINE] %s is %s, not a regular file: ignored\n", kTestFile, kind);
  else if (!f && err != ENOENT)
    vdl_log("[ONLINE] cannot read %s (%s): ignored\n", kTestFile, std::strerror(err));
  if (f) {
    test_file_read(f, &file);
    std::fclose(f);
    // The file's script replaces the one from the environment, even when it is empty, which leaves
    // no entries. The status switch differs: the file can turn it on but not off.
    if (file.has_script) script = file.script;
    if (file.status) ts.status = true;
    if (file.voice_out[0]) vdl_voice_test_output(file.voice_out);
    char shown[TEST_FILE_SCRIPT_MAX + 1];
    online_text_filter(shown, sizeof shown, file.has_script ? file.script : "");
    vdl_log("[ONLINE] %s: script '%s'\n", kTestFile, shown);
  }
  ts.count = 0;
  if (script) {
    bool malformed = false;
    ts.count = test_script_parse(script, ts.entries, TEST_ENTRIES_MAX, &malformed);
    // Entries before the bad one stay in force. "10:host;x:leave" gives a count of 1 and reports
    // entry 2.
    if (malformed) vdl_log("[ONLINE] test script: entry %d is malformed: it and the rest are ignored\n", ts.count + 1);
  }
  ts.t0 = now_ms();
  ts.last_ms = 0;
}

// Joins the first listed game that has status 0 and is not local, and does nothing when there is
// none. The join takes the row's index, so it follows directly on the listing.
void pick_room() {
  static online_game rows[ONLINE_GAME_ROWS];
  const int n = vdl_online_games(rows, ONLINE_GAME_ROWS);
  for (int i = 0; i < n; ++i) {
    if (rows[i].status == 0 && !rows[i].local) {
      vdl_online_join_game(i);
      return;
    }
  }
}

void run_entry(const test_entry& e) {
  char name[TEST_COMMAND_MAX + 1];
  // The command is split in a copy, since the entry is const. The cut is at the first "=":
  // "joincode=ACDE" becomes "joincode" and "ACDE", and a later "=" stays in the value.
  copy_field(name, sizeof name, e.command);
  char* value = std::strchr(name, '=');
  if (value) *value++ = 0;
  char shown_name[TEST_COMMAND_MAX + 1], shown_value[TEST_COMMAND_MAX + 1];
  online_text_filter(shown_name, sizeof shown_name, name);
  online_text_filter(shown_value, sizeof shown_value, value ? value : "");
  vdl_log("[ONLINE] test frame %u: %s%s%s\n", ses.sim_frames, shown_name, value ? " " : "", shown_value);

  auto is = [&](const char* n) { return std::strcmp(name, n) == 0; };
  long number = 0;
  if (is("host")) {
    host_lan();
  } else if (is("join") && value) {
    join_address(value);
  } else if (is("discover")) {
    eng_net_discover();
    eng_net_discover_autojoin(1);
    ses.mode = SESSION_MODE_ADDRESS;
    eng_net_room_request = 0;
    // Timed like any join: when nothing is found, the join gives up.
    ses.join_started_ms = stamp_ms();
  } else if (is("quick")) {
    quick_match();
  } else if (is("hostroom")) {
    host_room();
  } else if (is("joincode") && value) {
    join_code(value);
  } else if (is("browse")) {
    browse_open();
  } else if (is("pickroom")) {
    pick_room();
  } else if (is("rejoin")) {
    vdl_online_rejoin();
  } else if (is("restart")) {
    vdl_online_restart_game();
  } else if (is("mute")) {
    vdl_online_toggle_mute();
  } else if (is("talk") && value) {
    if (parse_int(value, LONG_MIN, LONG_MAX, &number))
      ses.test_talk = number != 0;
    else
      log_refused(name, value, "no number");
  } else if (is("voice") && value) {
    if (parse_int(value, LONG_MIN, LONG_MAX, &number)) {
      // Changes the setting in memory and applies it; this branch does not call save_cfg(). Any
      // number but 0 turns voice on.
      online_cfg.cfg_voice = number != 0;
      apply_voice_cfg();
    } else {
      log_refused(name, value, "no number");
    }
  } else if (is("leave")) {
    leave();
  } else if (is("freeze") && value) {
    if (parse_int(value, 0, long(kFreezeMax), &number))
      std::this_thread::sleep_for(std::chrono::milliseconds(number));
    else
      log_refused(name, value, "no number of milliseconds from 0 to 60000");
  } else {
    // Unknown names end here, and so do commands such as "join" that came without their "=value";
    // `value` is null then.
    qhost_test(name, value);
  }
}

void status_line() {
  link_status ls;
  vdl_link_get_status(&ls);
  voice_status vs;
  vdl_voice_get_status(&vs);
  char net[96];
  eng_net_status(net, sizeof net);
  const char* link = !ls.enabled ? "off" : vdl_link_ghost() ? "stand-in" : "on";
  vdl_log(
      "[ONLINE] frame %u side P%d link %s alive %d lag %u state %u tx %u rx %u drop %u bad %u/%u game-errors %u "
      "ping %d | voice %s sent %u received %u lost %u | room %d %s | partner-state %d self %d hold %d "
      "partner-voice %d | %s\n",
      ses.sim_frames, qvdl_cabinet_side, link, int(ls.guest_link), unsigned(ls.lag), unsigned(ls.state),
      unsigned(ls.tx), unsigned(ls.rx), unsigned(ls.dropped), unsigned(ls.unframeable), unsigned(ls.bad),
      unsigned(ls.game_errors), eng_net_ping_ms(), vs.active ? "on" : "off", unsigned(vs.sent), unsigned(vs.received),
      unsigned(vs.concealed), ses.room_id, ses.room_code[0] ? ses.room_code : "-",
      int(guest_byte(prog::kPeerFrameType)), int(vdl_link_self_state()), ses.holding ? 1 : 0, int(vs.partner_has_voice),
      net);
  // The room list is added only while the session is browsing.
  if (!ses.browsing) return;
  for (int i = 0; i < vdl_rooms_count(); ++i) {
    const vdl_room_info* r = vdl_rooms_get(i);
    if (!r) continue;
    vdl_log("[ONLINE] room %d '%s' code %s %d/%d %s v%d\n", r->id, r->name, r->code[0] ? r->code : "-", r->players,
            r->max_players, r->started ? "playing" : "lobby", r->version);
  }
}

}  // namespace

int test_script_parse(const char* text, test_entry* out, int max, bool* malformed) {
  if (malformed) *malformed = false;
  if (!text || !out || max <= 0) return 0;
  const char* p = text;
  int n = 0;
  for (;;) {
    while (is_space(*p) || *p == ';') ++p;
    // Reaching `max` ends the reading without setting *malformed, so further entries are dropped
    // without a sign.
    if (!*p || n >= max) return n;
    test_entry e{};
    if (*p == 't') {
      e.timed = true;
      ++p;
    }
    u64 v = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
      v = v * 10 + u64(*p - '0');
      ++p;
      // Stopping at the eleventh digit or beyond 32 bits keeps `v` far from overflowing. The test
      // below refuses both cases, so 4294967295 is the largest number accepted and leading zeros
      // count as digits.
      if (++digits > 10 || v > 0xFFFFFFFFull) break;
    }
    if (digits == 0 || digits > 10 || v > 0xFFFFFFFFull || *p != ':') {
      if (malformed) *malformed = true;
      return n;
    }
    ++p;
    e.at = u32(v);
    // The command runs up to the next ";", so it may contain ":" itself, as in
    // "10:join=host:port".
    const size_t len = std::strcspn(p, ";");
    size_t keep = len < size_t(TEST_COMMAND_MAX) ? len : size_t(TEST_COMMAND_MAX);
    while (keep > 0 && is_space(p[keep - 1])) --keep;
    std::memcpy(e.command, p, keep);
    e.command[keep] = 0;
    // Moves past the whole command, not just the part kept, or the tail of one cut to 63
    // characters would be read as the next entry.
    p += len;
    out[n++] = e;
  }
}

bool test_path_inside(const char* path) {
  if (!path || !path[0]) return false;
  if (path[0] == '/' || path[0] == '\\') return false;
  // Refuses "C:name" as well as "C:\name", since either one names a drive.
  if (((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':') return false;
  const char* p = path;
  while (*p) {
    const size_t len = std::strcspn(p, "/\\");
    // Only a component that is exactly ".." is refused: "a/../b" fails, "a/..b" passes. Both
    // slashes separate components on every platform.
    if (len == 2 && p[0] == '.' && p[1] == '.') return false;
    p += len;
    if (*p) ++p;
  }
  for (const char* q = path; *q; ++q)
    if (static_cast<unsigned char>(*q) < 0x20 || *q == 0x7F) return false;
  return true;
}

void test_file_read(std::FILE* f, test_file_settings* out) {
  *out = test_file_settings{};
  // Room for 299 characters, "\r\n" and the closing zero.
  char buf[302];
  int line = 0;
  while (std::fgets(buf, sizeof buf, f)) {
    ++line;
    const size_t raw = std::strlen(buf);
    // The length test comes first: a line that starts with a zero byte has `raw` 0, and `buf[raw -
    // 1]` must not be read then.
    if (raw + 1 == sizeof buf && buf[raw - 1] != '\n') {
      // Longer than a line may be: the rest of it is skipped too.
      int c;
      // Without this, the tail of a long line would come back from the next fgets as a line of its
      // own and could pass for a setting.
      while ((c = std::fgetc(f)) != EOF && c != '\n') {
      }
    }
    // Still needed after the test above: 300 characters and "\n" just fill the buffer, yet are one
    // too many.
    const bool too_long = std::strcspn(buf, "\r\n") > 299;
    buf[std::strcspn(buf, "\r\n")] = 0;
    if (too_long) {
      vdl_log("[ONLINE] %s: line %d is longer than 299 characters: ignored\n", kTestFile, line);
      continue;
    }
    if (std::strncmp(buf, "script=", 7) == 0) {
      const char* s = buf + 7;
      // A line leaves up to 292 characters for the script, more than the 255 kept, so the cut can
      // fall inside an entry.
      if (std::strlen(s) > size_t(TEST_FILE_SCRIPT_MAX))
        vdl_log("[ONLINE] %s: line %d: the script is cut to %d characters\n", kTestFile, line, TEST_FILE_SCRIPT_MAX);
      copy_field(out->script, sizeof out->script, s);
      out->has_script = true;
    } else if (std::strcmp(buf, "status=1") == 0) {
      out->status = true;
    } else if (std::strncmp(buf, "voice_out=", 10) == 0) {
      if (test_path_inside(buf + 10)) {
        copy_field(out->voice_out, sizeof out->voice_out, buf + 10);
      } else {
        char shown[64];
        online_text_filter(shown, sizeof shown, buf + 10);
        vdl_log("[ONLINE] %s: line %d: voice_out '%s' refused: only a path inside the program's folder\n", kTestFile,
                line, shown);
      }
    } else {
      // Blank lines are skipped silently; other text, "status=0" included, is logged.
      const char* q = buf;
      while (is_space(*q)) ++q;
      if (*q) {
        char shown[40];
        online_text_filter(shown, sizeof shown, buf);
        vdl_log("[ONLINE] %s: line %d ignored: '%s'\n", kTestFile, line, shown);
      }
    }
  }
}

// Clears `read` too, so the next test_switches_at() reads the sources again and restarts the clock
// of the timed entries.
void test_script_reset() { ts = test_state{}; }

// One call handles one kind of entry: timed ones by the clock, or the others by the session frame.
// Entries due in the same call run in script order, not sorted by time.
void test_switches_at(bool timed) {
  if (!ts.read) read_sources();
  if (timed) {
    const u32 elapsed = now_ms() - ts.t0;
    for (int i = 0; i < ts.count; ++i) {
      const test_entry& e = ts.entries[i];
      // The window excludes its start and includes its end. With `last_ms` 1000 and `elapsed`
      // 1016, an entry at 1016 runs now and not at the next call. Since `elapsed` is taken before
      // the loop, entries that fall due during a "freeze" wait for the next call.
      if (e.timed && e.at > ts.last_ms && e.at <= elapsed) run_entry(e);
    }
    ts.last_ms = elapsed;
    return;
  }
  for (int i = 0; i < ts.count; ++i) {
    const test_entry& e = ts.entries[i];
    // The match is exact, so an entry whose frame number is never seen here does not run, and a
    // second call in the same frame would run it again.
    if (!e.timed && e.at == ses.sim_frames) run_entry(e);
  }
  if (ts.status && ses.sim_frames % 300 == 0) status_line();
}
