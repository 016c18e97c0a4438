// The ROM archive search: which row of the ROM table is still missing from
// the unpacked folder, where the user's archives may stand (beside an AppImage,
// the folder the user started the program from, the program's folder, and
// their "roms" folders, each by its full path and once), the
// two passes over them (the set's own archive names, then any archive whose
// name begins like them), and the one message that tells the user what is
// still missing and why.
//
// An archive is tried once however many paths lead to it: files are told
// apart by device and inode. Each archive tried and each archive skipped as damaged
// gets a line in the log.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/env.h"
#include "core/file_kind.h"
#include "core/log.h"
#include "rom/romzip_internal.h"

char eng_romzip_start_dir[VDL_PATH_MAX];
int eng_romzip_start_err;
char g_why[256][400];
u16 g_why_name_len[256];
u64 g_why_files[256];

namespace {

constexpr int MAX_FOLDERS = 6;
constexpr int MAX_CANDIDATES = 64;
constexpr int MAX_TRIED = 24;
constexpr int MAX_EMPTY = 8;

// Which file a path leads to. Where the system reports no inode numbers the
// path string, size and modification time stand in for them.
struct file_id {
  u64 dev, ino;
  char path[VDL_PATH_MAX + 260];  // a searched folder and a file name in it
  u64 size;
  s64 mtime;
};

struct search {
  char folders[MAX_FOLDERS][VDL_PATH_MAX];
  int nfolders;
  char not_searched[MAX_FOLDERS + 1][VDL_PATH_MAX + 400];  // the folders given up on, each with why
  int n_not_searched;
  file_id tried[MAX_TRIED];
  int ntried;
  char tried_list[2 * VDL_PATH_MAX];          // every archive tried, ", " between
  char read_list[2 * VDL_PATH_MAX];           // those of them that could be read as zip archives
  char given_list[2 * VDL_PATH_MAX];          // those of them that gave files
  char skipped[600];                          // why the others were skipped, "; " between
  size_t skipped_end[MAX_TRIED + MAX_EMPTY];  // where each entry of it ends
  int nskipped;                               // entries in the text
  int skipped_total;                          // archives skipped, also those left out of the text
  file_id empty[MAX_EMPTY];                   // no archives met (empty, no regular file, unreadable): never tried
  int nempty;
};

int lower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

int prefix_ieq(const char* s, const char* prefix, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (lower(u8(s[i])) != lower(u8(prefix[i]))) return 0;
  return 1;
}

// The same folder: equal paths once links and "." and ".." are resolved as
// far as the folders exist.
int same_folder(const char* a, const char* b) {
  if (!std::strcmp(a, b)) return 1;
  std::error_code ea, eb;
  const std::filesystem::path ca = std::filesystem::weakly_canonical(a, ea);
  const std::filesystem::path cb = std::filesystem::weakly_canonical(b, eb);
  return !ea && !eb && ca == cb;
}

// Runs of "/" become one, and a "/" at the end goes (a lone "/" stays).
void tidy_path(char* p) {
  size_t w = 0;
  for (size_t r = 0; p[r]; r++)
    if (p[r] != '/' || w == 0 || p[w - 1] != '/') p[w++] = p[r];
  while (w > 1 && p[w - 1] == '/') w--;
  p[w] = 0;
}

// A folder the search gives up on: logged, and named with the reason in the
// message when files stay missing.
void give_up(search* s, const char* folder, const char* why) {
  char entry[sizeof s->not_searched[0]];
  std::snprintf(entry, sizeof entry, "%s (%s)", folder, why);
  for (int i = 0; i < s->n_not_searched; i++)
    if (!std::strcmp(s->not_searched[i], entry)) return;
  vdl_log("[ROM] %s is not searched: %s\n", folder, why);
  if (s->n_not_searched <= MAX_FOLDERS) std::memcpy(s->not_searched[s->n_not_searched++], entry, sizeof entry);
}

// Adds the folder (a full path, or one relative to the working directory,
// which is then made full) unless it is already listed. A folder whose full
// path the system does not take is given up on by name, never cut short
// into another folder's name.
void add_folder(search* s, const char* fmt, const char* part) __attribute__((format(printf, 2, 0)));
void add_folder(search* s, const char* fmt, const char* part) {
  if (s->nfolders >= MAX_FOLDERS) return;
  char* dst = s->folders[s->nfolders];
  char given[VDL_PATH_MAX + 8];
  char why[200];
  int n = std::snprintf(given, sizeof given, fmt, part);
  if (n < 0 || size_t(n) >= VDL_PATH_MAX) {
    std::snprintf(why, sizeof why, "its path is %d characters long, more than the %zu the system takes", n,
                  VDL_PATH_MAX - 1);
    give_up(s, given, why);
    return;
  }
  if (given[0] != '/') {
    char cwd[VDL_PATH_MAX];
    const bool have_cwd = getcwd(cwd, sizeof cwd) != nullptr;
    if (!have_cwd && (errno == ERANGE || errno == ENAMETOOLONG)) {
      // A working directory deeper than a path the system takes is still
      // the working directory: the folder is searched by the path it was
      // given from there.
      std::memcpy(dst, given, size_t(n) + 1);
      tidy_path(dst);
      for (int i = 0; i < s->nfolders; i++)
        if (!std::strcmp(s->folders[i], dst)) return;
      vdl_log(
          "[ROM] %s is searched by its path from the working directory, whose own path is longer than the %zu "
          "characters the system takes\n",
          dst, VDL_PATH_MAX - 1);
      s->nfolders++;
      return;
    }
    if (!have_cwd) {
      std::snprintf(why, sizeof why, "the path of the folder it stands in cannot be worked out (%s)",
                    std::strerror(errno));
      give_up(s, given, why);
      return;
    }
    const char* rest = given;
    while (rest[0] == '.' && (rest[1] == '/' || !rest[1])) rest += rest[1] ? 2 : 1;
    n = std::snprintf(dst, sizeof s->folders[0], "%s%s%s", cwd, rest[0] && std::strcmp(cwd, "/") ? "/" : "", rest);
    if (n < 0 || size_t(n) >= sizeof s->folders[0]) {
      std::snprintf(why, sizeof why, "its full path is %d characters long, more than the %zu the system takes", n,
                    VDL_PATH_MAX - 1);
      give_up(s, given, why);
      return;
    }
  } else {
    std::memcpy(dst, given, size_t(n) + 1);
  }
  tidy_path(dst);
  for (int i = 0; i < s->nfolders; i++)
    if (same_folder(s->folders[i], dst)) return;
  struct stat st;
  if (stat(dst, &st) != 0 && errno == ENAMETOOLONG) {
    give_up(s, dst, "a name in its path is longer than the system takes");
    return;
  }
  s->nfolders++;
}

void put_msg(char* msg, size_t msg_size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void put_msg(char* msg, size_t msg_size, const char* fmt, ...) {
  if (!msg || !msg_size) return;
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(msg, msg_size, fmt, ap);
  va_end(ap);
}

int starts_with(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

int same_file(const file_id& a, const file_id& b) {
  if (a.ino || b.ino) return a.dev == b.dev && a.ino == b.ino;
  return !std::strcmp(a.path, b.path) && a.size == b.size && a.mtime == b.mtime;
}

// Appends the text to the list with the separator before it unless the list
// is empty; an entry that does not fit whole is left out. 1 when appended.
int append(char* list, size_t size, const char* sep, const char* text) {
  const size_t have = std::strlen(list), s = have ? std::strlen(sep) : 0, len = std::strlen(text);
  if (have + s + len >= size) return 0;
  std::memcpy(list + have, sep, s);
  std::memcpy(list + have + s, text, len + 1);
  return 1;
}

void add_skipped(search* s, const char* why) {
  s->skipped_total++;
  if (s->nskipped < MAX_TRIED + MAX_EMPTY && append(s->skipped, sizeof s->skipped, "; ", why))
    s->skipped_end[s->nskipped++] = std::strlen(s->skipped);
}

// The reasons why archives were skipped: all of them when they fit in `size`
// bytes, else as many whole entries as fit with the count of the others.
void skipped_text(const search* s, char* out, size_t size) {
  if (!size) return;
  out[0] = 0;
  if (!s->skipped_total) return;
  if (s->nskipped == s->skipped_total && s->skipped_end[s->nskipped - 1] < size) {
    std::memcpy(out, s->skipped, s->skipped_end[s->nskipped - 1] + 1);
    return;
  }
  const size_t spare = 40;
  int n = 0;
  while (n < s->nskipped && s->skipped_end[n] + spare < size) n++;
  const size_t len = n ? s->skipped_end[n - 1] : 0;
  std::memcpy(out, s->skipped, len);
  const int more = s->skipped_total - n;
  std::snprintf(out + len, size - len, "%s%d more %s skipped", n ? "; " : "", more, more == 1 ? "archive" : "archives");
}

// Candidate archive names of one folder for the pass.
int candidates(const char* folder, int pass, const char* const* zips, u64 zip_count, char (*out)[256]) {
  int n = 0;
  if (pass == 1) {
    for (u64 i = 0; i < zip_count && n < MAX_CANDIDATES; i++) {
      if (!zips[i] || std::strchr(zips[i], '*')) continue;
      if (std::strlen(zips[i]) >= sizeof out[0]) continue;
      std::strcpy(out[n++], zips[i]);
    }
    return n;
  }
  char stem[256] = "";
  if (zip_count && zips[0]) {
    std::snprintf(stem, sizeof stem, "%s", zips[0]);
    if (char* dot = std::strrchr(stem, '.')) *dot = 0;
  }
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  for (; !ec && it != std::filesystem::directory_iterator() && n < MAX_CANDIDATES; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const char* nm = name.c_str();
    int keep = name_ieq_zip(nm, stem) || name_ieq_zip(nm, "orsek");
    for (u64 i = 0; !keep && i < zip_count; i++) {
      const char* star = zips[i] ? std::strchr(zips[i], '*') : nullptr;
      if (!star || size_t(star - zips[i]) >= sizeof stem) continue;
      char part[256];
      std::memcpy(part, zips[i], size_t(star - zips[i]));
      part[star - zips[i]] = 0;
      keep = name_ieq_zip(nm, part);
    }
    if (keep && name.size() < sizeof out[0]) std::strcpy(out[n++], nm);
  }
  return n;
}

// Notes a candidate that is no archive to try (an empty file, something
// that is no regular file, one that cannot be opened), once per file: the
// user hears of it if files stay missing.
void skip_once(search* s, const file_id& id, const char* why) {
  for (int i = 0; i < s->nempty; i++)
    if (same_file(s->empty[i], id)) return;
  if (s->nempty < MAX_EMPTY) s->empty[s->nempty++] = id;
  vdl_log("[ROM] %s -- skipped\n", why);
  add_skipped(s, why);
}

// Tries one candidate archive of a searched folder for the unpacked folder.
// 1 to go on, 0 when the search must stop (the message is then in msg).
int try_archive(search* s, const char* where, const char* name, const char* folder, const rom_file* chips, u32 count,
                char* msg, size_t msg_size) {
  if (s->ntried >= MAX_TRIED) return 1;
  file_id id{};
  const int n = std::snprintf(id.path, sizeof id.path, "%s/%s", where, name);
  if (n < 0 || size_t(n) >= sizeof id.path) return 1;
  char why[sizeof id.path + 200];
  struct stat st;
  if (stat(id.path, &st) != 0) {
    // Nothing of that name is the usual case; a link to nothing, or a folder
    // that may not be looked into, the user hears of.
    const int err = errno;
    int kind_err = 0;
    const char* kind = vdl_file_kind(id.path, &kind_err);
    if (err == ENAMETOOLONG) {
      // The folder's path and the archive's name together are more than the
      // system takes: the folder is given up on, not the archive.
      std::snprintf(why, sizeof why,
                    "with %.255s after it, its path is longer than the %zu characters the system takes", name,
                    VDL_PATH_MAX - 1);
      give_up(s, where, why);
      return 1;
    }
    if (kind)
      std::snprintf(why, sizeof why, "%s is %s", id.path, kind);
    else if (err != ENOENT && err != ENOTDIR)
      std::snprintf(why, sizeof why, "cannot open %s (%s): check the folder and the disk it is on", id.path,
                    std::strerror(err));
    else
      return 1;
    skip_once(s, id, why);
    return 1;
  }
  id.dev = u64(st.st_dev);
  id.ino = u64(st.st_ino);
  id.mtime = s64(st.st_mtime);
  id.size = S_ISREG(st.st_mode) ? u64(st.st_size) : 0;
  for (int i = 0; i < s->ntried; i++)
    if (same_file(s->tried[i], id)) return 1;
  if (!S_ISREG(st.st_mode)) {
    // Only regular files are opened: a named pipe would hold the start until
    // something wrote into it, a device would be read without end.
    int kind_err = 0;
    const char* kind = vdl_file_kind(id.path, &kind_err);
    std::snprintf(why, sizeof why, "%s is %s, not an archive file", id.path, kind ? kind : "a special file");
    skip_once(s, id, why);
    return 1;
  }
  int open_err = 0;
  const char* open_kind = nullptr;
  FILE* probe = vdl_open_regular(id.path, &open_err, &open_kind);
  if (!probe) {
    if (open_kind)
      std::snprintf(why, sizeof why, "%s is %s, not an archive file", id.path, open_kind);
    else
      std::snprintf(why, sizeof why, "cannot open %s (%s)%s", id.path, std::strerror(open_err),
                    open_err == EACCES || open_err == EPERM ? ": make the file readable for your user"
                                                            : ": check the file and the disk it is on");
    skip_once(s, id, why);
    return 1;
  }
  std::fclose(probe);
  if (id.size == 0) {
    // Not an archive to try, but most likely one whose download or copy
    // failed.
    std::snprintf(why, sizeof why, "%s is empty (an incomplete download or copy?)", id.path);
    skip_once(s, id, why);
    return 1;
  }
  s->tried[s->ntried++] = id;
  append(s->tried_list, sizeof s->tried_list, ", ", id.path);

  std::printf("Unpacking ROMs from %s into %s ...\n", id.path, folder);
  char emsg[512];
  emsg[0] = 0;
  const int r = eng_romzip_extract(id.path, folder, chips, count, emsg, sizeof emsg);
  if (r < 0) {
    if (starts_with(emsg, "cannot write") || starts_with(emsg, "out of memory")) {
      put_msg(msg, msg_size, "%s", emsg);
      return 0;
    }
    std::printf("  (%s -- skipped)\n", emsg);
    vdl_log("[ROM] %s -- skipped\n", emsg);
    add_skipped(s, emsg);
    return 1;
  }
  // Damage that did not stop the unpack: named when files stay missing, so
  // that the user mends the archive instead of looking for a file in it.
  // An archive of which not one entry could be read counts as skipped.
  if (g_damage.unread) {
    std::printf("  (%s -- skipped)\n", g_damage.text);
    vdl_log("[ROM] %s -- skipped\n", g_damage.text);
    add_skipped(s, g_damage.text);
    return 1;
  }
  vdl_log("[ROM] unpacked %d file%s from %s into %s/\n", r, r == 1 ? "" : "s", id.path, folder);
  if (g_damage.text[0]) {
    std::printf("  (%s)\n", g_damage.text);
    vdl_log("[ROM] %s\n", g_damage.text);
    add_skipped(s, g_damage.text);
  }
  append(s->read_list, sizeof s->read_list, ", ", id.path);
  if (r > 0) append(s->given_list, sizeof s->given_list, ", ", id.path);
  return 1;
}

// The row's file is absent from the folder or has another size.
int row_missing(const char* folder, const rom_file* row) {
  char path[VDL_PATH_MAX + 260];
  const int n = std::snprintf(path, sizeof path, "%s/%s", folder, row->name);
  u64 size = 0;
  return n < 0 || size_t(n) >= sizeof path || !romzip_file_size(path, &size) || size != row->size;
}

// A row's reason after the quoted member name it begins with ("" when it
// does not begin so).
const char* why_tail(u32 row) {
  const char* w = g_why[row];
  const size_t n = g_why_name_len[row];
  if (w[0] != '"' || std::strlen(w) < n + 2 || w[n + 1] != '"') return "";
  return w + n + 2;
}

// Appends an entry to the message when it fits with room to spare for the
// closing count; 1 when appended.
int add_entry(char* msg, size_t msg_size, const char* text, size_t spare) {
  const size_t have = std::strlen(msg), len = std::strlen(text);
  if (have + len + spare >= msg_size) return 0;
  std::memcpy(msg + have, text, len + 1);
  return 1;
}

void add_more(char* msg, size_t msg_size, const char* fmt, u32 more) __attribute__((format(printf, 3, 0)));
void add_more(char* msg, size_t msg_size, const char* fmt, u32 more) {
  const size_t have = std::strlen(msg);
  std::snprintf(msg + have, msg_size - have, fmt, more);
}

// The message for a row that has a reason. Every other row that is still
// missing and has a reason is named too: those whose member failed the same
// way in the same archive as one list ("all N members" when that is every
// member of the archive), the others with their own reasons.
void reasons_message(char* msg, size_t msg_size, const char* folder, const rom_file* chips, u32 count, u32 row) {
  put_msg(msg, msg_size, "%s cannot be used: %s", chips[row].name, g_why[row]);
  const char* tail = why_tail(row);
  const u32 rows = count < 256 ? count : 256;
  u32 same = 0, other = 0;
  int same_archive = 1;
  for (u32 i = 0; i < rows; i++) {
    if (i == row || !g_why[i][0] || !row_missing(folder, &chips[i])) continue;
    if (tail[0] && !std::strcmp(why_tail(i), tail)) {
      same++;
      same_archive &= g_why_files[i] == g_why_files[row];
    } else {
      other++;
    }
  }
  if (same && same_archive && same + 1 == g_why_files[row]) {
    const size_t have = std::strlen(msg);
    std::snprintf(msg + have, msg_size - have, "; the same holds for all %u members", unsigned(same + 1));
  } else if (same) {
    u32 named = 0;
    for (u32 i = 0; i < rows && named < same; i++) {
      if (i == row || !g_why[i][0] || !row_missing(folder, &chips[i]) || std::strcmp(why_tail(i), tail)) continue;
      char entry[sizeof g_why[0] + 32];
      std::snprintf(entry, sizeof entry, "%s\"%.*s\"", named ? ", " : "; the same holds for ", int(g_why_name_len[i]),
                    g_why[i] + 1);
      if (!add_entry(msg, msg_size, entry, 24)) break;
      named++;
    }
    if (named < same)
      add_more(msg, msg_size, named ? " and %u more" : "; the same holds for %u more members", same - named);
  }
  if (!other) return;
  u32 named = 0;
  for (u32 i = 0; i < rows; i++) {
    if (i == row || !g_why[i][0] || !row_missing(folder, &chips[i])) continue;
    if (tail[0] && !std::strcmp(why_tail(i), tail)) continue;
    // The reason ends within its own row; the bound says so to the compiler.
    char entry[sizeof g_why[0] + 4];
    std::snprintf(entry, sizeof entry, "; %.*s", int(sizeof g_why[0] - 1), g_why[i]);
    if (!add_entry(msg, msg_size, entry, 48)) break;
    named++;
  }
  if (named < other) add_more(msg, msg_size, "; %u more members cannot be used either", other - named);
}

}  // namespace

int name_ieq_zip(const char* name, const char* stem) {
  const size_t n = std::strlen(name), s = std::strlen(stem);
  if (n <= 3 || n < s + 4) return 0;
  return prefix_ieq(name, stem, s) && prefix_ieq(name + n - 4, ".zip", 4);
}

const rom_file* eng_romzip_missing(const char* folder, const rom_file* chips, u32 count) {
  for (u32 i = 0; i < count; i++) {
    char path[VDL_PATH_MAX + 260];
    const int n = std::snprintf(path, sizeof path, "%s/%s", folder, chips[i].name);
    u64 size = 0;
    if (n < 0 || size_t(n) >= sizeof path || !romzip_file_size(path, &size) || size != chips[i].size) return &chips[i];
  }
  return nullptr;
}

namespace {

// The last search, for eng_romzip_tried.
search last_search;

}  // namespace

int eng_romzip_tried(const char* zip_name) {
  const search& s = last_search;
  const size_t n = std::strlen(zip_name);
  for (int i = 0; i < s.ntried; i++) {
    const char* slash = std::strrchr(s.tried[i].path, '/');
    const char* name = slash ? slash + 1 : s.tried[i].path;
    if (std::strlen(name) == n && prefix_ieq(name, zip_name, n)) return 1;
  }
  return 0;
}

int eng_romzip_autosetup(const char* folder, const char* base, const char* const* zips, u64 zip_count,
                         const rom_file* chips, u32 count, char* msg, size_t msg_size) {
  search& s = last_search;
  std::memset(&s, 0, sizeof s);
  if (msg && msg_size) msg[0] = 0;

  const char* app = vdl_env("APPIMAGE");
  if (app && *app && std::strchr(app, '/')) {
    char dir[VDL_PATH_MAX];
    const size_t cut = size_t(std::strrchr(app, '/') - app);
    if (cut >= sizeof dir) {
      char why[200];
      std::snprintf(why, sizeof why, "its path is %zu characters long, more than the %zu the system takes", cut,
                    VDL_PATH_MAX - 1);
      give_up(&s, "the AppImage's folder", why);
    } else {
      std::memcpy(dir, app, cut);
      dir[cut] = 0;
      if (!cut) std::strcpy(dir, "/");
      add_folder(&s, "%s", dir);
      add_folder(&s, "%s/roms", dir);
    }
  }
  // The folder the user started the program from (the working directory when
  // no start folder was noted), then the program's own folder.
  if (eng_romzip_start_err) {
    // Start-up could not name it: the working directory is another folder
    // by now.
    char why[200];
    if (eng_romzip_start_err == ENAMETOOLONG || eng_romzip_start_err == ERANGE)
      std::snprintf(why, sizeof why, "its path is longer than the %zu characters the system takes", VDL_PATH_MAX - 1);
    else
      std::snprintf(why, sizeof why, "its path cannot be worked out (%s)", std::strerror(eng_romzip_start_err));
    give_up(&s, "the folder the program was started from", why);
  } else {
    const char* start = eng_romzip_start_dir[0] ? eng_romzip_start_dir : ".";
    add_folder(&s, "%s", start);
    add_folder(&s, "%s/roms", start);
  }
  if (base && *base) {
    add_folder(&s, "%s", base);
    add_folder(&s, "%s/roms", base);
  }

  std::memset(g_why, 0, sizeof g_why);
  std::memset(g_why_name_len, 0, sizeof g_why_name_len);
  std::memset(g_why_files, 0, sizeof g_why_files);
  static char names[MAX_CANDIDATES][256];
  for (int pass = 1; pass <= 2; pass++) {
    for (int fi = 0; fi < s.nfolders; fi++) {
      if (!eng_romzip_missing(folder, chips, count)) goto done;
      const int n = candidates(s.folders[fi], pass, zips, zip_count, names);
      for (int k = 0; k < n; k++) {
        if (!eng_romzip_missing(folder, chips, count)) goto done;
        if (!try_archive(&s, s.folders[fi], names[k], folder, chips, count, msg, msg_size)) return 0;
      }
    }
  }
done:
  const rom_file* m = eng_romzip_missing(folder, chips, count);
  if (!m) {
    std::puts("ROMs unpacked.");
    put_msg(msg, msg_size, "%s", s.given_list);
    return 1;
  }
  const char* first = zip_count && zips[0] ? zips[0] : "";
  const size_t row = size_t(m - chips);
  // What stands at the file's name, when something does: a named pipe, a
  // file that cannot be read or one of another size is no missing file.
  char head[400];
  char problem[200];
  if (romzip_file_problem(folder, m, problem, sizeof problem) == ROMZIP_FILE_PROBLEM)
    std::snprintf(head, sizeof head, "still missing %s -- %s/%s %s; ", m->name, folder, m->name, problem);
  else
    std::snprintf(head, sizeof head, "still missing %s -- ", m->name);
  const size_t head_len = std::strlen(head);
  if (s.ntried > 0 && row < 256 && g_why[row][0]) {
    reasons_message(msg, msg_size, folder, chips, count, u32(row));
  } else if (s.skipped_total && !s.read_list[0]) {
    // Every archive found was damaged or no archive at all: that is what
    // the user must mend, not where a file stands inside the zip.
    char damaged[600];
    skipped_text(&s, damaged, msg_size > head_len ? std::min(msg_size - head_len, sizeof damaged) : 0);
    put_msg(msg, msg_size, "%s%s", head, damaged);
  } else if (s.ntried > 0) {
    char where[300];
    if (m->alt_name)
      std::snprintf(where, sizeof where, "at %s, or anywhere else in the zip", m->alt_name);
    else
      std::snprintf(where, sizeof where, "at the top level of the zip");
    // The damaged archives come first: the file may well stand in one of them.
    char damaged[600] = "";
    if (s.skipped_total) {
      skipped_text(&s, damaged, std::min(msg_size / 2, sizeof damaged - 2));
      std::strcat(damaged, "; ");
    }
    put_msg(msg, msg_size,
            "%s%sno file of that name%s in %s (it belongs %s); if your ROM set keeps it in a "
            "separate zip (a split or non-merged set without devices), put that zip in the roms folder too "
            "(docs/ROM_CHECKSUMS.md lists the files this game uses)",
            head, damaged, m->crc ? " or checksum" : "", s.skipped_total ? s.read_list : s.tried_list, where);
  } else {
    // Every folder searched, by its full path; one that does not fit whole
    // is left out rather than cut into another folder's name.
    std::snprintf(head + head_len, sizeof head - head_len, "no %s found (looked in: ", first);
    const size_t used = std::strlen(head) + 2;
    static char looked[MAX_FOLDERS * VDL_PATH_MAX + sizeof s.not_searched + 32];
    looked[0] = 0;
    const size_t room = msg_size > used ? std::min(msg_size - used + 1, sizeof looked) : 1;
    for (int i = 0; i < s.nfolders; i++) append(looked, room, ", ", s.folders[i]);
    // The folders given up on, by name and reason, so that a user whose
    // archives are there knows why they were not found.
    if (s.n_not_searched) {
      // Whole entries as far as they fit, with room kept for the count of
      // the others at its longest (at most 7 of them).
      static_assert(MAX_FOLDERS + 1 < 10, "the count of the folders not searched has one digit");
      const size_t count_room = std::strlen("; 7 more folders not searched (the log names them)");
      char entry[sizeof s.not_searched[0] + 32];
      int named = 0;
      for (int i = 0; i < s.n_not_searched; i++) {
        std::snprintf(entry, sizeof entry, "%s%s",
                      named       ? "; "
                      : looked[0] ? "; not searched: "
                                  : "not searched: ",
                      s.not_searched[i]);
        if (std::strlen(looked) + std::strlen(entry) + count_room >= room) continue;
        std::strcat(looked, entry);
        named++;
      }
      if (named < s.n_not_searched) {
        const size_t have = std::strlen(looked);
        const int more = s.n_not_searched - named;
        std::snprintf(looked + have, room > have ? room - have : 0, "%s%d %sfolder%s not searched (the log names %s)",
                      have ? "; " : "", more, named ? "more " : "", more == 1 ? "" : "s", more == 1 ? "it" : "them");
      }
    }
    put_msg(msg, msg_size, "%s%s)", head, looked);
  }
  return 0;
}
