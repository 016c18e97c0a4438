// What stands at a path, and opening only regular files, for reading or writing.
#include "core/file_kind.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

const char kHardLink[] = "a second name of another file (a hard link)";

const char* kind_of(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return "a regular file";
  if (S_ISDIR(st.st_mode)) return "a folder";
#ifndef _WIN32
  if (S_ISFIFO(st.st_mode)) return "a named pipe (FIFO)";
  if (S_ISCHR(st.st_mode)) return "a character device";
  if (S_ISBLK(st.st_mode)) return "a block device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
#endif
  return "a special file";
}

}  // namespace

const char* vdl_file_kind(const char* path, int* err) {
  struct stat st;
  if (stat(path, &st) == 0) {
    *err = 0;
    return kind_of(st);
  }
  *err = errno;
#ifndef _WIN32
  if (*err == ENOENT && lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
    *err = 0;
    return "a link to a missing file";
  }
#endif
  return nullptr;
}

std::FILE* vdl_open_regular(const char* path, int* err, const char** kind) {
  *err = 0;
  *kind = nullptr;
#ifdef _WIN32
  struct stat st;
  if (stat(path, &st) != 0) {
    *err = errno;
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    *kind = kind_of(st);
    return nullptr;
  }
  std::FILE* f = std::fopen(path, "rb");
  if (!f) *err = errno;
  return f;
#else
  // Opening a named pipe for reading waits for a writer unless it is opened
  // without blocking; what is opened is then looked at before any read.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *err = errno;
    // A socket cannot be opened at all ("No such device or address"): what
    // stands there is the cause.
    struct stat st;
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
      *err = 0;
      *kind = kind_of(st);
    }
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *err = 0;
    *kind = fstat(fd, &st) == 0 ? kind_of(st) : "a special file";
    close(fd);
    return nullptr;
  }
  // Reads from a regular file do not block either way; the flag goes so that
  // nothing downstream sees it.
  const int fl = fcntl(fd, F_GETFL);
  if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  std::FILE* f = fdopen(fd, "rb");
  if (!f) {
    *err = errno;
    close(fd);
  }
  return f;
#endif
}

void vdl_open_failure(int err, const char* kind, char* why, size_t why_size) {
  if (kind == kHardLink)
    std::snprintf(why, why_size, "it is %s, which writing it would change", kind);
  else if (kind)
    std::snprintf(why, why_size, "it is %s, not a regular file", kind);
  else
    std::snprintf(why, why_size, "%s", std::strerror(err));
}

std::FILE* vdl_open_write(const char* path, int* err, const char** kind) {
  *err = 0;
  *kind = nullptr;
#ifdef _WIN32
  struct stat st;
  if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
    *kind = kind_of(st);
    return nullptr;
  }
  std::FILE* f = std::fopen(path, "wb");
  if (!f) *err = errno;
  return f;
#else
  // Not truncated in the open: what stands there is looked at first, so that
  // nothing but a regular file loses its content. Opening a named pipe for
  // writing without blocking fails when no one reads it, and is refused
  // below when someone does.
  const int fd = open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int e = errno;
    struct stat st;
    if (lstat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
      *kind = S_ISLNK(st.st_mode) ? "a link" : kind_of(st);
      return nullptr;
    }
    *err = e;
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *kind = fstat(fd, &st) == 0 ? kind_of(st) : "a special file";
    close(fd);
    return nullptr;
  }
  // Emptying a second name of a file would empty the file under its other
  // names too.
  if (st.st_nlink > 1) {
    *kind = kHardLink;
    close(fd);
    return nullptr;
  }
  const int fl = fcntl(fd, F_GETFL);
  if (ftruncate(fd, 0) != 0 || (fl >= 0 && fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)) {
    *err = errno;
    close(fd);
    return nullptr;
  }
  std::FILE* f = fdopen(fd, "wb");
  if (!f) {
    *err = errno;
    close(fd);
  }
  return f;
#endif
}
