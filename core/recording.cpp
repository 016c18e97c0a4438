// Input recording and replay of the game inputs that the front end hands to
// the I/O board: the switch word, the gun position and its off-picture flag.
#include "core/recording.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/descriptor.h"
#include "core/env.h"
#include "core/file_kind.h"
#include "core/file_lock.h"
#include "core/file_notice.h"
#include "core/inputs.h"
#include "core/log.h"
#include "core/scan_text.h"
#include "core/startup.h"

namespace {

enum : size_t { LINE_SIZE = 128 };

// Where replay lines come from: a file, or a buffer in memory.
struct line_source {
  FILE* file;
  const u8* mem;
  size_t len, pos;
};

bool set_up;
FILE* out;
bool replaying;
line_source src;
char line[LINE_SIZE];
bool pending;  // `line` holds a line that is not used yet

// The last written values; the start values differ from any real input so
// that the first frame is always written.
u16 last_inputs = 0xFFFF;
u16 last_x, last_y;
int last_off = -1;

int src_getc(line_source* s) {
  if (s->file) return std::getc(s->file);
  if (s->mem && s->pos < s->len) return s->mem[s->pos++];
  return EOF;
}

// Reads one line with its "\n" into buf; a line longer than the buffer keeps
// its start and loses the rest, so a line's tail is never taken for a line of
// its own. 0 at the end of the data.
int read_line(line_source* s, char* buf, size_t size) {
  size_t n = 0;
  int any = 0;
  for (int c; (c = src_getc(s)) != EOF;) {
    any = 1;
    if (n + 1 < size) buf[n++] = char(c);
    if (c == '\n') break;
  }
  buf[n] = 0;
  return any;
}

void replay_close() {
  if (src.file) std::fclose(src.file);
  src = line_source{};
  replaying = false;
  pending = false;
}

void replay_step(u32 frame) {
  for (;;) {
    if (!pending) {
      if (!read_line(&src, line, sizeof line)) {
        replay_close();
        vdl_log("[REC] replay ends at frame %u\n", frame);
        return;
      }
      pending = true;
    }
    rec_line r;
    if (!rec_parse_line(line, &r)) {
      pending = false;
      continue;
    }
    if (r.frame > frame) return;  // kept for a later frame
    vdl_inputs = r.inputs;
    g_pz31_gun_x = r.gun_x;
    g_pz31_gun_y = r.gun_y;
    g_pz31_gun_off = r.off;
    pending = false;
  }
}

std::string out_path;  // the recording being written

// A recording that cannot be written is said on the console once, with its
// folder and the system's reason; the session goes on without it.
void tell_not_recorded(const char* path, const char* why, const char* what) {
  char folder[1200];
  vdl_file_folder(path, folder, sizeof folder);
  vdl_file_notice(path, "[REC] cannot write the input recording %s in the folder %s (%s): %s\n", path, folder, why,
                  what);
}

void record_step(u32 frame) {
  const int off = g_pz31_gun_off;
  if (vdl_inputs == last_inputs && g_pz31_gun_x == last_x && g_pz31_gun_y == last_y && off == last_off) return;
  errno = 0;
  const bool written = std::fprintf(out, "F %u %04X %u %u %d\n", frame, unsigned(vdl_inputs), unsigned(g_pz31_gun_x),
                                    unsigned(g_pz31_gun_y), off ? 1 : 0) > 0;
  if (std::fflush(out) != 0 || !written) {
    const int err = errno ? errno : EIO;
    char what[80];
    std::snprintf(what, sizeof what, "the recording ends before frame %u", frame);
    tell_not_recorded(out_path.c_str(), std::strerror(err), what);
    std::fclose(out);
    out = nullptr;
    return;
  }
  last_inputs = vdl_inputs;
  last_x = g_pz31_gun_x;
  last_y = g_pz31_gun_y;
  last_off = off;
}

}  // namespace

int rec_parse_line(const char* text, rec_line* r) {
  if (text[0] != 'F') return 0;
  const char* p = text + 1;
  u32 frame, inputs, x, y, off;
  if (!scan_u32(&p, 10, &frame) || !scan_u32(&p, 16, &inputs) || !scan_u32(&p, 10, &x) || !scan_u32(&p, 10, &y) ||
      !scan_u32(&p, 10, &off))
    return 0;
  r->frame = frame;
  r->inputs = u16(inputs);
  r->gun_x = u16(x);
  r->gun_y = u16(y);
  r->off = off != 0;
  return 1;
}

namespace {

// The header line of a recording as this version writes it; a header that
// begins the same way but says something else is another version's.
constexpr char kHeaderStart[] = "# VDL session";
constexpr char kHeaderLine[] = "# VDL session: F frame inputs gunx guny off";

// The line without its line end and without blanks at its end: an editor
// that leaves blanks there changes nothing the line says.
std::string line_text(const char* text) {
  std::string t = text;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' ' || t.back() == '\t')) t.pop_back();
  return t;
}

// The start of a line as a message may show it.
std::string shown(const std::string& text) {
  std::string out;
  for (char c : text.substr(0, 60)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  if (text.size() > 60) out += "...";
  return out;
}

bool blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

int rec_check_file(const char* path, char* why, size_t size) {
  int err = 0;
  const char* kind = nullptr;
  FILE* f = vdl_open_regular(path, &err, &kind);
  if (!f) {
    if (kind && std::strcmp(kind, "a folder") == 0)
      std::snprintf(why, size, "it is a folder, not a recording");
    else
      vdl_open_failure(err, kind, why, size);
    return 0;
  }
  line_source s{};
  s.file = f;
  char first[LINE_SIZE];
  const int any = read_line(&s, first, sizeof first);
  // A recording made by this program has its first frame line right after
  // the header; one with a header and only other lines would replay nothing.
  const bool header = std::strncmp(first, kHeaderStart, sizeof kHeaderStart - 1) == 0;
  int lines = 1, others = 0, first_other = 0;
  std::string other_text;
  bool frame = false;
  rec_line r;
  if (any && header && line_text(first) == kHeaderLine) {
    char next[LINE_SIZE];
    while (!frame && read_line(&s, next, sizeof next)) {
      ++lines;
      frame = rec_parse_line(next, &r) != 0;
      if (frame || blank(line_text(next))) continue;
      if (!others++) {
        first_other = lines;
        other_text = line_text(next);
      }
    }
  }
  const bool failed = std::ferror(f) != 0;
  const int read_errno = errno;
  std::fclose(f);
  if (failed) {
    std::snprintf(why, size, "%s", std::strerror(read_errno));
    return 0;
  }
  if (!any) {
    std::snprintf(why, size, "it is empty, not a recording");
    return 0;
  }
  if (header && line_text(first) != kHeaderLine) {
    std::snprintf(why, size,
                  "it is a recording of another version: its header is \"%s\", where this version reads \"%s\"",
                  shown(line_text(first)).c_str(), kHeaderLine);
    return 0;
  }
  if (!header && !rec_parse_line(first, &r)) {
    std::snprintf(why, size,
                  "it is not an input recording (a recording begins with the line \"%s\" or a frame line "
                  "\"F frame inputs gunx guny off\")",
                  kHeaderStart);
    return 0;
  }
  if (header && !frame && others) {
    std::snprintf(why, size,
                  "it holds no frame line: none of its %d line(s) after the header is a frame line \"F frame inputs "
                  "gunx guny off\" (line %d is \"%s\")",
                  others, first_other, shown(other_text).c_str());
    return 0;
  }
  return 1;
}

int rec_start_recording(const char* last, const char* prev) {
  // The copy that records into the file holds its lock while it runs. A
  // second copy started with the same copy number leaves both files alone:
  // moving the recording in use aside would put it in the place of the
  // last session's, which would be lost.
  const char* in_use =
      "this session is not recorded, and that copy's recording and the last session's stay as they are (a further "
      "copy started with --instance N records under names of its own)";
  if (vdl_file_in_use(last)) {
    tell_not_recorded(last, "it is in use by another copy of the program", in_use);
    return 0;
  }
  // Keep the previous session's recording: it moves only while no copy
  // holds it and it holds something, so a second copy that starts at the
  // same moment never moves the first one's new recording over it. Where a
  // rename cannot replace an existing file, drop the older one, but only
  // once there is one to move.
  struct stat st;
  if (!vdl_file_rotate(last, prev) && lstat(last, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      !vdl_file_in_use(last)) {
    std::remove(prev);
    std::rename(last, prev);
  }
  // A last session's recording that could not be moved (a folder or
  // another obstacle at the previous name) is never emptied for this one.
  if (lstat(last, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    if (vdl_file_in_use(last)) {
      tell_not_recorded(last, "it is in use by another copy of the program", in_use);
      return 0;
    }
    int err = 0;
    const char* kind = vdl_file_kind(prev, &err);
    char why[400];
    if (kind && std::strcmp(kind, "a regular file") != 0)
      std::snprintf(why, sizeof why, "the last session's recording in it cannot be moved to %s: %s is %s", prev, prev,
                    kind);
    else
      std::snprintf(why, sizeof why, "the last session's recording in it cannot be moved to %s", prev);
    tell_not_recorded(last, why, "this session is not recorded, and the last session's stays as it is");
    return 0;
  }
  // Written in place like the log: locked for this copy before anything in
  // it is emptied, never through a link planted under the name, and never
  // into a named pipe.
  char why[200];
  const int fd = vdl_log_file_fd(last, why, sizeof why);
  if (fd == -2) {
    tell_not_recorded(last, why, in_use);
    return 0;
  }
  out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!out) {
    if (fd >= 0) {
      std::snprintf(why, sizeof why, "%s", std::strerror(errno));
      close(fd);
    }
    tell_not_recorded(last, why, "this session is not recorded");
    return 0;
  }
  out_path = last;
  errno = 0;
  const bool written = std::fputs("# VDL session: F frame inputs gunx guny off\n", out) >= 0;
  if (std::fflush(out) != 0 || !written) {
    tell_not_recorded(last, std::strerror(errno ? errno : EIO), "this session is not recorded");
    std::fclose(out);
    out = nullptr;
    return 0;
  }
  vdl_log("[REC] recording the inputs to %s\n", last);
  return 1;
}

int rec_start_replay(const char* path) {
  replay_close();
  int err = 0;
  const char* kind = nullptr;
  FILE* f = vdl_open_regular(path, &err, &kind);
  if (!f) {
    if (kind)
      vdl_log("[REC] %s is %s, not a regular file: nothing is replayed\n", path, kind);
    else
      vdl_log("[REC] cannot read %s\n", path);
    return 0;
  }
  vdl_log("[REC] replaying %s\n", path);
  src.file = f;
  replaying = true;
  return 1;
}

void rec_replay_mem(const u8* data, size_t len) {
  replay_close();
  set_up = true;
  src.mem = data;
  src.len = len;
  replaying = true;
}

int rec_replaying() { return replaying; }

void rec_frame(u32 frame, int window) {
  if (!set_up) {
    set_up = true;
    if (const char* path = vdl_env("VDL_REPLAY")) {
      rec_start_replay(path);
    } else if (window) {
      const std::string base = std::string(vdl_game.prefix) + vdl_instance();
      rec_start_recording((base + "_last.rec").c_str(), (base + "_prev.rec").c_str());
    }
  }
  if (replaying)
    replay_step(frame);
  else if (out)
    record_step(frame);
}

void rec_end() {
  set_up = true;
  if (out) std::fclose(out);
  out = nullptr;
}

void rec_reset() {
  replay_close();
  if (out) std::fclose(out);
  out = nullptr;
  set_up = false;
  last_inputs = 0xFFFF;
  last_x = last_y = 0;
  last_off = -1;
}
