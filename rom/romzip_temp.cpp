// The unpack's temporary files: a member is written to
// "<folder>/<row name>.unpacking-<process id>-<number>" and renamed to the
// row's name only when it was sound. The name is made here, the file is
// created here (new, never through a link or over a file already there, and
// locked by its writer until it is renamed to the row's name or removed), and
// at the next start the files of this form that an unpack cut short left
// behind are removed, but only those whose lock nobody holds: a copy of the
// program that is still unpacking into the same folder keeps its own, in
// whatever process namespace or on whatever machine it runs. The process id
// in the name keeps the names of two copies apart and decides nothing.
#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "core/file_replace.h"
#include "rom/romzip_internal.h"

namespace {

constexpr const char* kMark = ".unpacking-";

std::atomic<u32> g_seq{0};

long own_pid() {
#ifdef _WIN32
  return 0;
#else
  return long(getpid());
#endif
}

// A decimal number of 1 to 10 digits at p, ending at the character `end`
// (0: the end of the text); its value, or -1.
long long number_at(const char* p, char end, const char** after) {
  long long v = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; p++, digits++) {
    if (digits == 10) return -1;
    v = v * 10 + (*p - '0');
  }
  if (!digits || *p != end) return -1;
  *after = p;
  return v;
}

// The process id of a temporary file's name "<row name>.unpacking-PID-N" for
// one of the rows, or -1 when the name is not of that form.
long leftover_pid(const char* name, const rom_file* rows, u32 count) {
  const char* mark = std::strstr(name, kMark);
  if (!mark) return -1;
  const size_t stem = size_t(mark - name);
  int is_row = 0;
  for (u32 i = 0; i < count && !is_row; i++)
    is_row = std::strlen(rows[i].name) == stem && std::strncmp(rows[i].name, name, stem) == 0;
  if (!is_row) return -1;
  const char* p = mark + std::strlen(kMark);
  const long long pid = number_at(p, '-', &p);
  if (pid <= 0 || pid > INT_MAX || number_at(p + 1, 0, &p) < 0) return -1;
  return long(pid);
}

}  // namespace

int romzip_temp_path(const char* folder, const char* row_name, char* out, size_t size) {
  const int n =
      std::snprintf(out, size, "%s/%s%s%ld-%u", folder, row_name, kMark, own_pid(), unsigned(g_seq.fetch_add(1)));
  if (n < 0 || size_t(n) >= size) {
    if (size) out[0] = 0;
    return 0;
  }
  return 1;
}

std::FILE* romzip_temp_create(const char* path, int* err) {
  *err = 0;
  std::FILE* f = vdl_temp_make(path);
  if (!f) *err = errno ? errno : EIO;
  return f;
}

int romzip_temp_hold(std::FILE* f, int* err) {
#ifndef _WIN32
  const int fd = fcntl(fileno(f), F_DUPFD_CLOEXEC, 0);
  if (fd < 0 && !*err) *err = errno ? errno : EMFILE;
  return fd;
#else
  (void)f;
  (void)err;
  return -1;
#endif
}

void romzip_temp_release(int* fd) {
#ifndef _WIN32
  if (*fd >= 0) close(*fd);
#endif
  *fd = -1;
}

void romzip_temp_drop(const char* path, int* fd) {
  std::remove(path);
  romzip_temp_release(fd);
}

int romzip_temp_place(const char* path, const char* target, int* fd) {
  int ok = std::rename(path, target) == 0;
#ifdef _WIN32
  // Windows' rename does not replace an existing file.
  if (!ok) {
    std::remove(target);
    ok = std::rename(path, target) == 0;
  }
#endif
  if (ok) romzip_temp_release(fd);
  return ok;
}

std::FILE* romzip_temp_open(char* path, size_t size, int* err) {
  char* dash = std::strrchr(path, '-');
  for (int attempt = 0;; ++attempt) {
    std::FILE* f = romzip_temp_create(path, err);
    if (f || *err != EEXIST || !dash || attempt == 99) return f;
    const size_t at = size_t(dash + 1 - path);
    const int n = std::snprintf(dash + 1, size - at, "%u", unsigned(g_seq.fetch_add(1)));
    if (n < 0 || size_t(n) >= size - at) return nullptr;  // *err stays EEXIST
  }
}

int eng_romzip_clear_leftovers(const char* folder, const rom_file* rows, u32 count) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  int removed = 0;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const long pid = leftover_pid(name.c_str(), rows, count);
    if (pid < 0) continue;
    // Only a regular file whose lock nobody holds goes; a link or anything
    // else of that name stays.
    removed += vdl_temp_remove_leftover((std::string(folder) + "/" + name).c_str(), pid, "[ROM]", "an unpack");
  }
  return removed;
}
