// The ROM archive search: which row of the ROM table is still missing from
// the unpacked folder, where the user's archives may stand (beside an AppImage,
// the working directory, the program's folder, and their "roms" folders), the
// two passes over them (the set's own archive names, then any archive whose
// name begins like them), and the one message that tells the user what is
// still missing and why.
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/env.h"
#include "core/log.h"
#include "rom/romzip_internal.h"

char g_why[256][240];

namespace {

constexpr int MAX_FOLDERS = 6;
constexpr int MAX_CANDIDATES = 64;
constexpr int MAX_TRIED = 24;

struct tried_archive {
  char path[1300];
  u64 size;
  s64 mtime;
};

struct search {
  char folders[MAX_FOLDERS][1024];
  int nfolders;
  tried_archive tried[MAX_TRIED];
  int ntried;
  char tried_list[600];
};

int lower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

int prefix_ieq(const char* s, const char* prefix, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (lower(u8(s[i])) != lower(u8(prefix[i]))) return 0;
  return 1;
}

void add_folder(search* s, const char* fmt, const char* part) __attribute__((format(printf, 2, 0)));
void add_folder(search* s, const char* fmt, const char* part) {
  if (s->nfolders >= MAX_FOLDERS) return;
  char* dst = s->folders[s->nfolders];
  const int n = std::snprintf(dst, sizeof s->folders[0], fmt, part);
  // A path cut short would name another folder: such a folder is not searched.
  if (n < 0 || size_t(n) >= sizeof s->folders[0]) {
    vdl_log("[ROM] folder path too long, not searched: %.80s...\n", part);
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

// Tries one candidate archive of a searched folder for the unpacked folder.
// 1 to go on, 0 when the search must stop (the message is then in msg).
int try_archive(search* s, const char* where, const char* name, const char* folder, const rom_file* chips, u32 count,
                char* msg, size_t msg_size) {
  if (s->ntried >= MAX_TRIED) return 1;
  char path[1300];
  const int n = std::snprintf(path, sizeof path, "%s/%s", where, name);
  if (n < 0 || size_t(n) >= sizeof path) return 1;
  struct stat st;
  u64 size = 0;
  if (!romzip_file_size(path, &size) || size == 0 || stat(path, &st) != 0) return 1;
  const s64 mtime = s64(st.st_mtime);
  for (int i = 0; i < s->ntried; i++)
    if (!std::strcmp(s->tried[i].path, path) && s->tried[i].size == size && s->tried[i].mtime == mtime) return 1;
  tried_archive& t = s->tried[s->ntried++];
  std::strcpy(t.path, path);
  t.size = size;
  t.mtime = mtime;
  // An entry that does not fit whole is left out of the list.
  const size_t have = std::strlen(s->tried_list), sep = have ? 2 : 0, len = size_t(n);
  if (have + sep + len < sizeof s->tried_list) {
    std::memcpy(s->tried_list + have, ", ", sep);
    std::memcpy(s->tried_list + have + sep, path, len + 1);
  }

  std::printf("Unpacking ROMs from %s into %s ...\n", path, folder);
  char emsg[512];
  emsg[0] = 0;
  if (eng_romzip_extract(path, folder, chips, count, emsg, sizeof emsg) < 0) {
    if (starts_with(emsg, "cannot write") || starts_with(emsg, "out of memory")) {
      put_msg(msg, msg_size, "%s", emsg);
      return 0;
    }
    std::printf("  (%s -- skipped)\n", emsg);
  }
  return 1;
}

}  // namespace

int name_ieq_zip(const char* name, const char* stem) {
  const size_t n = std::strlen(name), s = std::strlen(stem);
  if (n <= 3 || n < s + 4) return 0;
  return prefix_ieq(name, stem, s) && prefix_ieq(name + n - 4, ".zip", 4);
}

const rom_file* eng_romzip_missing(const char* folder, const rom_file* chips, u32 count) {
  for (u32 i = 0; i < count; i++) {
    char path[1100];
    const int n = std::snprintf(path, sizeof path, "%s/%s", folder, chips[i].name);
    u64 size = 0;
    if (n < 0 || size_t(n) >= sizeof path || !romzip_file_size(path, &size) || size != chips[i].size)
      return &chips[i];
  }
  return nullptr;
}

int eng_romzip_autosetup(const char* folder, const char* base, const char* const* zips, u64 zip_count,
                         const rom_file* chips, u32 count, char* msg, size_t msg_size) {
  static search s;
  std::memset(&s, 0, sizeof s);
  if (msg && msg_size) msg[0] = 0;

  const char* app = vdl_env("APPIMAGE");
  if (app && *app && std::strchr(app, '/')) {
    char dir[1024];
    const size_t cut = size_t(std::strrchr(app, '/') - app);
    if (cut >= sizeof dir) {
      vdl_log("[ROM] folder path too long, not searched: %.80s...\n", app);
    } else {
      std::memcpy(dir, app, cut);
      dir[cut] = 0;
      if (!cut) std::strcpy(dir, "/");
      add_folder(&s, "%s", dir);
      add_folder(&s, "%s/roms", dir);
    }
  }
  add_folder(&s, "%s", ".");
  add_folder(&s, "%s", "roms");
  if (base && *base) {
    add_folder(&s, "%s", base);
    add_folder(&s, "%s/roms", base);
  }

  std::memset(g_why, 0, sizeof g_why);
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
    return 1;
  }
  const char* first = zip_count && zips[0] ? zips[0] : "";
  const size_t row = size_t(m - chips);
  if (s.ntried > 0 && row < 256 && g_why[row][0]) {
    put_msg(msg, msg_size, "%s cannot be used: %s", m->name, g_why[row]);
  } else if (s.ntried > 0) {
    char where[300];
    if (m->alt_name)
      std::snprintf(where, sizeof where, "at %s, or anywhere else in the zip", m->alt_name);
    else
      std::snprintf(where, sizeof where, "at the top level of the zip");
    put_msg(msg, msg_size,
            "still missing %s -- no file of that name%s in %s (it belongs %s); if your ROM set keeps it in a "
            "separate zip (a split or non-merged set without devices), put that zip in the roms folder too "
            "(docs/ROM_CHECKSUMS.md lists the files this game uses)",
            m->name, m->crc ? " or checksum" : "", s.tried_list, where);
  } else {
    char looked[401] = "";
    for (int i = 0; i < s.nfolders; i++) {
      const size_t have = std::strlen(looked);
      std::snprintf(looked + have, sizeof looked - have, "%s%s", i ? ", " : "", s.folders[i]);
    }
    put_msg(msg, msg_size, "no %s found (looked in: %s)", first, looked);
  }
  return 0;
}
