// The unpack's temporary files: a member is written to
// "<folder>/<row name>.unpacking-<process id>-<number>" and renamed to the
// row's name only when it was sound. The name is made here, the file is
// created here (new, never through a link or over a file already there), and
// at the next start the files of this form that an unpack cut short left
// behind are removed, but only those whose process is gone: a copy of the
// program that is still unpacking into the same folder keeps its own.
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

#include "core/file_lock.h"
#include "core/log.h"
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

// 1 when no process of that id runs. A process of another user that may not
// be signalled is alive; this process itself was not unpacking yet, so a
// file with its id is from an earlier process that had the same id.
int process_gone(long pid) {
#ifdef _WIN32
  (void)pid;
  return 0;
#else
  return pid == own_pid() || vdl_process_gone(pid);
#endif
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
#ifdef _WIN32
  std::FILE* f = std::fopen(path, "wbx");
  if (!f) *err = errno ? errno : EIO;
  return f;
#else
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    *err = errno ? errno : EIO;
    return nullptr;
  }
  std::FILE* f = fdopen(fd, "wb");
  if (!f) {
    *err = errno ? errno : EIO;
    close(fd);
    unlink(path);
  }
  return f;
#endif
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
    if (pid < 0 || !process_gone(pid)) continue;
    // Only a regular file is the program's own: a link or anything else of
    // that name stays.
    std::error_code kind_ec, size_ec;
    if (!fs::is_regular_file(it->symlink_status(kind_ec)) || kind_ec) continue;
    const std::string path = std::string(folder) + "/" + name;
    const unsigned long long bytes = it->file_size(size_ec);
    if (std::remove(path.c_str()) != 0) {
      vdl_log("[ROM] cannot remove %s, left by an unpack that was cut short (%s)\n", path.c_str(),
              std::strerror(errno));
      continue;
    }
    vdl_log("[ROM] removed %s (%llu bytes), left by an unpack that was cut short (process %ld is gone)\n", path.c_str(),
            size_ec ? 0ull : bytes, pid);
    removed++;
  }
  return removed;
}
