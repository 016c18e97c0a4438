// Replacing a file whole through a temporary file renamed over it.
#include "core/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/file_kind.h"
#include "core/file_lock.h"

#ifndef _WIN32
#include <unistd.h>
#endif

file_replace_fault vdl_replace_fault;

namespace {

std::atomic<unsigned> temp_count{0};

int check_target(const char* target, char* why, size_t why_size) {
  struct stat st;
#ifndef _WIN32
  if (lstat(target, &st) != 0) return 1;  // nothing there yet
  if (S_ISLNK(st.st_mode)) {
    char to[400];
    const ssize_t n = readlink(target, to, sizeof to - 1);
    to[n > 0 ? n : 0] = 0;
    std::snprintf(why, why_size, "is a link (to %s), and links are not followed", to);
    return 0;
  }
#else
  if (stat(target, &st) != 0) return 1;
#endif
  if (!S_ISREG(st.st_mode)) {
    int err = 0;
    const char* kind = vdl_file_kind(target, &err);
    std::snprintf(why, why_size, "is %s, not a regular file", kind ? kind : "a special file");
    return 0;
  }
#ifndef _WIN32
  // No write permission for anyone counts too: the administrator may write
  // any file, but a file made read-only is meant to stay as it is.
  if ((st.st_mode & 0222) == 0 || (access(target, W_OK) != 0 && errno != ENOENT)) {
#else
  if ((st.st_mode & S_IWRITE) == 0) {
#endif
    std::snprintf(why, why_size, "is read-only");
    return 0;
  }
  return 1;
}

// Makes a new temporary file beside the path under a name that nothing
// stands at: an existing file or a link at a name is never opened, the next
// name is tried instead. Null with errno when none can be made.
std::FILE* make_temp(const char* path, char* temp, size_t temp_size) {
#ifndef _WIN32
  const long pid = long(getpid());
#else
  const long pid = 0;
#endif
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::snprintf(temp, temp_size, "%s.%ld-%u.tmp", path, pid, temp_count.fetch_add(1) + 1);
    if (vdl_replace_fault.at == REPLACE_FAULT_TEMP) {
      errno = vdl_replace_fault.err;
      return nullptr;
    }
#ifndef _WIN32
    const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
      const int e = errno;
      close(fd);
      unlink(temp);
      errno = e;
    }
    return f;
#else
    std::FILE* f = std::fopen(temp, "wbx");
    if (f || errno != EEXIST) return f;
#endif
  }
  errno = EEXIST;
  return nullptr;
}

int replace_by(const char* temp, const char* target) {
  if (std::rename(temp, target) == 0) return 0;
#ifdef _WIN32
  // This C library cannot rename over an existing file.
  std::remove(target);
  return std::rename(temp, target);
#else
  return -1;
#endif
}

int failed(file_replace_outcome* out, int code, int err) {
  out->err = err;
  std::snprintf(out->why, sizeof out->why, "%s", std::strerror(err));
  return code;
}

}  // namespace

int vdl_replace_allowed(const char* path, char* why, size_t why_size) { return check_target(path, why, why_size); }

int vdl_file_replace(const file_replace* r, file_replace_outcome* out) {
  out->why[0] = 0;
  out->err = 0;
  std::snprintf(out->temp, sizeof out->temp, "%s.tmp", r->path);
  if (!check_target(r->path, out->why, sizeof out->why)) return REPLACE_REFUSED;
  if (r->lock) {
    file_lock_outcome lock;
    const int got = vdl_file_lock(r->path, &lock);
    if (got == FILE_LOCK_IN_USE) {
      if (lock.holder)
        std::snprintf(out->why, sizeof out->why, "is in use by another copy of the program (process %ld holds %s)",
                      lock.holder, lock.lock);
      else
        std::snprintf(out->why, sizeof out->why, "is in use by another copy of the program (it holds %s)", lock.lock);
      return REPLACE_IN_USE;
    }
    // A lock that cannot be made tells nothing either way; the file is still
    // replaced as it would be without one.
  }

  std::FILE* f = make_temp(r->path, out->temp, sizeof out->temp);
  if (!f) return failed(out, REPLACE_NO_TEMP, errno);
  int err = 0;
  errno = 0;
  if (r->write(f, r->data) != 0) err = errno ? errno : EIO;
  if (vdl_replace_fault.at == REPLACE_FAULT_WRITE && !err) err = vdl_replace_fault.err;
  if (std::fflush(f) != 0 && !err) err = errno;
#ifndef _WIN32
  // On the disk before the rename makes it the file in use.
  if (!err && fsync(fileno(f)) != 0 && errno != EINVAL && errno != ENOTSUP) err = errno;
#endif
  if (std::fclose(f) != 0 && !err) err = errno;
  if (err) {
    std::remove(out->temp);
    return failed(out, REPLACE_WRITE_FAILED, err);
  }
  if (vdl_replace_fault.at == REPLACE_FAULT_RENAME || replace_by(out->temp, r->path) != 0) {
    const int rename_err = vdl_replace_fault.at == REPLACE_FAULT_RENAME ? vdl_replace_fault.err : errno;
    if (!r->keep_temp_after_failed_rename) std::remove(out->temp);
    return failed(out, REPLACE_RENAME_FAILED, rename_err);
  }
  return REPLACE_OK;
}
