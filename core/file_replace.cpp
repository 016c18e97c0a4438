// Replacing a file whole through a temporary file renamed over it.
#include "core/file_replace.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/file_kind.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// The file that a save of the path really replaces: the path itself, or the
// file a link leads to. 0 when the link leads nowhere.
int target_of(const char* path, std::string* target) {
  *target = path;
#ifndef _WIN32
  struct stat st;
  if (lstat(path, &st) != 0 || !S_ISLNK(st.st_mode)) return 1;
  char* real = realpath(path, nullptr);
  if (!real) return 0;
  *target = real;
  std::free(real);
#endif
  return 1;
}

int check_target(const char* target, char* why, size_t why_size) {
  struct stat st;
  if (stat(target, &st) != 0) return 1;  // nothing there yet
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

}  // namespace

int vdl_replace_allowed(const char* path, char* why, size_t why_size) {
  std::string target;
  if (!target_of(path, &target)) {
    std::snprintf(why, why_size, "is a link to a missing file");
    return 0;
  }
  return check_target(target.c_str(), why, why_size);
}

int vdl_file_replace(const file_replace* r, file_replace_outcome* out) {
  out->why[0] = 0;
  std::string target;
  if (!target_of(r->path, &target)) {
    std::snprintf(out->temp, sizeof out->temp, "%s.tmp", r->path);
    std::snprintf(out->why, sizeof out->why, "is a link to a missing file");
    return REPLACE_REFUSED;
  }
  const std::string temp = target + ".tmp";
  std::snprintf(out->temp, sizeof out->temp, "%s", temp.c_str());
  if (!check_target(target.c_str(), out->why, sizeof out->why)) return REPLACE_REFUSED;

  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    std::snprintf(out->why, sizeof out->why, "%s", std::strerror(errno));
    return REPLACE_NO_TEMP;
  }
  int err = 0;
  errno = 0;
  if (r->write(f, r->data) != 0) err = errno ? errno : EIO;
  if (std::fflush(f) != 0 && !err) err = errno;
#ifndef _WIN32
  // On the disk before the rename makes it the file in use.
  if (!err && fsync(fileno(f)) != 0 && errno != EINVAL && errno != ENOTSUP) err = errno;
#endif
  if (std::fclose(f) != 0 && !err) err = errno;
  if (err) {
    std::remove(temp.c_str());
    std::snprintf(out->why, sizeof out->why, "%s", std::strerror(err));
    return REPLACE_WRITE_FAILED;
  }
  if (replace_by(temp.c_str(), target.c_str()) != 0) {
    const int rename_err = errno;
    std::snprintf(out->why, sizeof out->why, "%s", std::strerror(rename_err));
    if (!r->keep_temp_after_failed_rename) std::remove(temp.c_str());
    return REPLACE_RENAME_FAILED;
  }
  return REPLACE_OK;
}
