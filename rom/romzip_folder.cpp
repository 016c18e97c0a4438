// The unpacked folder's files that are not the game's: what is wrong with the
// file that stands at a row's name (a named pipe, a file that cannot be read,
// one of another size), and moving such a file aside under a name of its own
// before the game's file takes its place, so that nothing the user put there
// is lost.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "core/file_kind.h"
#include "rom/romzip_internal.h"

namespace {

constexpr int kMaxKept = 999;

// Renames `from` to `to` unless something stands at `to`: 0 done, else the
// system's error code (EEXIST when the name is taken).
int rename_new(const char* from, const char* to) {
#ifdef _WIN32
  // This C library's rename never replaces a file.
  return std::rename(from, to) == 0 ? 0 : errno;
#else
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  const int err = errno;
  if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return err;
  // A file system without that kind of rename: a second link under the new
  // name (which fails when the name is taken), then the old name goes.
  if (link(from, to) != 0) return errno;
  if (unlink(from) != 0) {
    const int unlink_err = errno;
    unlink(to);
    return unlink_err;
  }
  return 0;
#endif
}

}  // namespace

int romzip_file_problem(const char* folder, const rom_file* row, char* out, size_t size) {
  if (size) out[0] = 0;
  char path[1100];
  const int n = std::snprintf(path, sizeof path, "%s/%s", folder, row->name);
  if (n < 0 || size_t(n) >= sizeof path) {
    std::snprintf(out, size, "has a path too long to be read");
    return ROMZIP_FILE_PROBLEM;
  }
  int err = 0;
  const char* kind = nullptr;
  std::FILE* f = vdl_open_regular(path, &err, &kind);
  if (!f) {
    if (kind) {
      std::snprintf(out, size, "is %s", kind);
      return ROMZIP_FILE_PROBLEM;
    }
    // A link that leads nowhere is something the user put there; a file
    // that is there but may not be read says the system's reason.
    int kind_err = 0;
    const char* what = err == ENOENT ? vdl_file_kind(path, &kind_err) : nullptr;
    if (what) {
      std::snprintf(out, size, "is %s", what);
      return ROMZIP_FILE_PROBLEM;
    }
    if (err == ENOENT) return ROMZIP_FILE_ABSENT;
    std::snprintf(out, size, "cannot be read: %s", std::strerror(err));
    return ROMZIP_FILE_PROBLEM;
  }
  struct stat st;
  const int sized = fstat(fileno(f), &st) == 0;
  std::fclose(f);
  if (!sized) {
    std::snprintf(out, size, "cannot be read: %s", std::strerror(errno));
    return ROMZIP_FILE_PROBLEM;
  }
  if (u64(st.st_size) == row->size) return ROMZIP_FILE_GOOD;
  std::snprintf(out, size, "is %llu bytes, %llu expected", (unsigned long long)st.st_size,
                (unsigned long long)row->size);
  return ROMZIP_FILE_PROBLEM;
}

int romzip_keep_aside(const char* path, char* kept, size_t kept_size) {
  for (int i = 1; i <= kMaxKept; i++) {
    const int n = std::snprintf(kept, kept_size, "%s.kept-%d", path, i);
    if (n < 0 || size_t(n) >= kept_size) return ENAMETOOLONG;
    const int err = rename_new(path, kept);
    if (err != EEXIST) return err;
  }
  return EEXIST;
}

int eng_romzip_describe(const char* folder, const rom_file* row, char* out, size_t size) {
  return romzip_file_problem(folder, row, out, size) == ROMZIP_FILE_PROBLEM;
}
