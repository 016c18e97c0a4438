// Replacing a file whole through a temporary file renamed over it.
#include "core/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include "core/file_kind.h"
#include "core/file_lock.h"
#include "core/log.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#ifndef NAME_MAX
#define NAME_MAX 255
#endif

file_replace_fault vdl_replace_fault;
void (*vdl_replace_before_rename)(const char* temp);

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
    const int n = std::snprintf(temp, temp_size, "%s.%ld-%u.tmp", path, pid, temp_count.fetch_add(1) + 1);
    if (n < 0 || size_t(n) >= temp_size) {
      errno = ENAMETOOLONG;
      return nullptr;
    }
    if (vdl_replace_fault.at == REPLACE_FAULT_TEMP) {
      errno = vdl_replace_fault.err;
      return nullptr;
    }
    std::FILE* f = vdl_temp_make(temp);
    if (f || errno != EEXIST) return f;
  }
  errno = EEXIST;
  return nullptr;
}

// Why the system refused the temporary file's name, which is the file's
// name and ".<process>-<n>.tmp": the whole name, or its last part, is longer
// than the system takes.
void temp_too_long(const char* temp, char* why, size_t why_size) {
  const size_t length = std::strlen(temp);
  const char* slash = std::strrchr(temp, '/');
  const size_t last = std::strlen(slash ? slash + 1 : temp);
  if (length > VDL_PATH_MAX - 1)
    std::snprintf(why, why_size,
                  "its temporary file, the same name with \".<process>-<n>.tmp\" after it, would be a name of %zu "
                  "characters, more than the %zu the system takes in a path",
                  length, VDL_PATH_MAX - 1);
  else if (last > NAME_MAX)
    std::snprintf(why, why_size,
                  "its temporary file, the same name with \".<process>-<n>.tmp\" after it, would have a last part "
                  "of %zu characters, more than the %d the system takes in a name",
                  last, NAME_MAX);
  else
    std::snprintf(why, why_size, "the name of its temporary file is too long for the system");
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

enum : int { TEMP_THERE = 0, TEMP_GONE = 1, TEMP_REPLACED = 2 };

// What the temporary name leads to now: the file this stream made (the open
// file itself while it is open, fstat against lstat), nothing, or another
// file put under the name.
int temp_state(const file_stream* s) {
  struct stat now;
#ifndef _WIN32
  if (lstat(s->temp, &now) != 0) return TEMP_GONE;
#else
  if (stat(s->temp, &now) != 0) return TEMP_GONE;
#endif
  unsigned long long dev = s->temp_dev, ino = s->temp_ino;
  struct stat mine;
  if (s->f && fstat(fileno(s->f), &mine) == 0) {
    dev = (unsigned long long)mine.st_dev;
    ino = (unsigned long long)mine.st_ino;
  }
  const bool same =
      S_ISREG(now.st_mode) && (unsigned long long)now.st_dev == dev && (unsigned long long)now.st_ino == ino;
  return same ? TEMP_THERE : TEMP_REPLACED;
}

// Removes the stream's temporary file, only while the name still leads to
// it: another file put under the name stays.
void remove_own_temp(const file_stream* s) {
  if (temp_state(s) == TEMP_THERE) std::remove(s->temp);
}

void tell_temp_state(file_replace_outcome* out, int state) {
  out->temp_gone = state != TEMP_THERE;
  out->temp_replaced = state == TEMP_REPLACED;
}

// The locks of temporary files that failed finishes kept, held for the rest
// of the run (on a second descriptor of the same open file), so that another
// copy never takes them for leftovers while this one runs.
struct kept_lock {
  std::string name;
  int fd;
};
constexpr int kKeptMax = 32;
kept_lock kept_locks[kKeptMax];
int kept_n;
std::mutex kept_guard;

// Keeps the descriptor of a kept file (and so its lock) under its name: 1
// when there was a place for it.
int hold_fd(const char* temp, int fd) {
  std::lock_guard<std::mutex> hold(kept_guard);
  // A file held under the name before is gone from it: its place is taken.
  for (int i = 0; i < kept_n; ++i)
    if (kept_locks[i].name == temp) {
      close(kept_locks[i].fd);
      kept_locks[i].fd = fd;
      return 1;
    }
  if (kept_n == kKeptMax) return 0;
  kept_locks[kept_n++] = kept_lock{.name = temp, .fd = fd};
  return 1;
}

void hold_kept(const file_stream* s) {
#ifndef _WIN32
  if (!s->f) return;
  const int fd = fcntl(fileno(s->f), F_DUPFD_CLOEXEC, 0);
  // Without a place it is let go of with the file: it stays, unguarded.
  if (fd >= 0 && !hold_fd(s->temp, fd)) close(fd);
#else
  (void)s;
#endif
}

// The kept lock of the temporary file at the name, taken out of the table:
// its descriptor, -1 when none is held.
int take_kept(const char* temp) {
  std::lock_guard<std::mutex> hold(kept_guard);
  for (int i = 0; i < kept_n; ++i)
    if (kept_locks[i].name == temp) {
      const int fd = kept_locks[i].fd;
      kept_locks[i] = kept_locks[--kept_n];
      kept_locks[kept_n] = kept_lock{};
      return fd;
    }
  return -1;
}

int failed(file_replace_outcome* out, int code, int err) {
  out->err = err;
  std::snprintf(out->why, sizeof out->why, "%s", std::strerror(err));
  return code;
}

// The process number in a name "<base>.<process>-<n>.tmp", each number 1 to
// 10 decimal digits; -1 when the name is not of that form.
long leftover_pid(const std::string& name, const std::string& base) {
  if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.') return -1;
  const char* p = name.c_str() + base.size() + 1;
  long long numbers[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
      if (digits == 10) return -1;
      numbers[k] = numbers[k] * 10 + (*p - '0');
    }
    if (!digits || *p != (k == 0 ? '-' : '.')) return -1;
    ++p;
  }
  if (std::strcmp(p, "tmp") != 0 || numbers[0] <= 0 || numbers[0] > INT_MAX) return -1;
  return long(numbers[0]);
}

}  // namespace

std::FILE* vdl_temp_make(const char* temp) {
#ifndef _WIN32
  const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  // Locked before anything is written to it, for as long as it is open.
  // Made and not yet locked, it may be taken for a leftover by a copy that
  // clears them: that copy holds its lock now and removes it, or has
  // removed it already, so the name counts as taken. A file system without
  // locks (-1) writes it all the same.
  const int locked = vdl_temp_lock(fd, 1);
  struct stat made, now;
  if (locked == 0 || (locked == 1 && (fstat(fd, &made) != 0 || lstat(temp, &now) != 0 || made.st_dev != now.st_dev ||
                                      made.st_ino != now.st_ino))) {
    close(fd);
    errno = EEXIST;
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
  return std::fopen(temp, "wbx");
#endif
}

namespace {

int remove_leftover(const char* path, long pid, const char* tag, const char* what, const replace_keep* keep) {
#ifndef _WIN32
  struct stat st;
  if (lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT)
      vdl_log("%s leaves %s as it is: whether a copy of the program still writes it cannot be told (%s)\n", tag, path,
              std::strerror(errno));
    return 0;
  }
  int removed = 0;
  struct stat locked, now;
  if (fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode)) {
    const int got = vdl_temp_lock(fd, 0);
    if (got < 0)
      vdl_log("%s leaves %s as it is: whether a copy of the program still writes it cannot be told (%s)\n", tag, path,
              std::strerror(errno));
    if (got == 1 && keep && keep->whole(fd, locked, path, keep->ctx)) {
      // Whole: the caller's to keep.
    } else if (got == 1 && lstat(path, &now) == 0 && now.st_dev == locked.st_dev && now.st_ino == locked.st_ino) {
      if (unlink(path) == 0) {
        removed = 1;
        if (pid > 0)
          vdl_log(
              "%s removed %s (%lld bytes), left by %s that was cut short (process %ld that wrote it holds its "
              "lock no more)\n",
              tag, path, (long long)locked.st_size, what, pid);
        else
          vdl_log("%s removed %s (%lld bytes), left by %s of an earlier version that was cut short\n", tag, path,
                  (long long)locked.st_size, what);
      } else if (errno != ENOENT) {  // ENOENT: another copy that clears them was first
        vdl_log("%s cannot remove %s, left by %s that was cut short (%s)\n", tag, path, what, std::strerror(errno));
      }
    }
  }
  close(fd);
  return removed;
#else
  // Nothing here tells a file another copy writes from a leftover.
  (void)path;
  (void)pid;
  (void)tag;
  (void)what;
  (void)keep;
  return 0;
#endif
}

}  // namespace

int vdl_temp_remove_leftover(const char* path, long pid, const char* tag, const char* what) {
  return remove_leftover(path, pid, tag, what, nullptr);
}

namespace {

int clear_leftovers(const char* path, int old_name, const char* tag, const char* what, const replace_keep* keep) {
  namespace fs = std::filesystem;
  const std::string whole = path;
  const size_t slash = whole.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : whole.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? whole : whole.substr(slash + 1);
  if (base.empty()) return 0;  // a folder's name: no file's leftovers
  int removed = 0;
  if (old_name) removed += remove_leftover((whole + ".tmp").c_str(), 0, tag, what, keep);
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const long pid = leftover_pid(name, base);
    if (pid > 0) removed += remove_leftover((folder + name).c_str(), pid, tag, what, keep);
  }
  return removed;
}

}  // namespace

int vdl_replace_clear_leftovers(const char* path, int old_name, const char* tag) {
  return clear_leftovers(path, old_name, tag, "a save", nullptr);
}

int vdl_replace_clear_leftovers_keeping(const char* path, int old_name, const char* tag, const replace_keep* keep) {
  return clear_leftovers(path, old_name, tag, "a save", keep);
}

int vdl_stream_clear_leftovers(const char* path, const char* tag) {
  return clear_leftovers(path, 0, tag, "a capture", nullptr);
}

int vdl_replace_hold_kept(const char* temp) {
#ifndef _WIN32
  const int fd = open(temp, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat mine, now;
  if (fstat(fd, &mine) != 0 || !S_ISREG(mine.st_mode) || vdl_temp_lock(fd, 1) != 1 || lstat(temp, &now) != 0 ||
      now.st_dev != mine.st_dev || now.st_ino != mine.st_ino || !hold_fd(temp, fd)) {
    close(fd);
    return 0;
  }
  return 1;
#else
  (void)temp;
  return 0;
#endif
}

int vdl_replace_allowed(const char* path, char* why, size_t why_size) { return check_target(path, why, why_size); }

int vdl_stream_begin(file_stream* s, const char* path, int lock, file_replace_outcome* out) {
  s->f = nullptr;
  s->placed = 0;
  s->locked = lock;
  out->why[0] = 0;
  out->err = 0;
  out->temp_gone = 0;
  out->temp_replaced = 0;
  out->temp_kept = 0;
  const int length = std::snprintf(s->path, sizeof s->path, "%s", path);
  std::snprintf(out->temp, sizeof out->temp, "%s.tmp", path);
  s->temp[0] = 0;
  if (length < 0 || size_t(length) >= sizeof s->path) {
    // A name cut short would be another file's: refused by its length.
    s->path[0] = 0;
    out->err = ENAMETOOLONG;
    std::snprintf(out->why, sizeof out->why, "is a name of %d characters, more than the %zu the system takes", length,
                  VDL_PATH_MAX - 1);
    return REPLACE_REFUSED;
  }
  if (!check_target(path, out->why, sizeof out->why)) return REPLACE_REFUSED;
  if (lock) {
    file_lock_outcome held;
    const int got = vdl_file_lock(path, &held);
    const char* lost = held.lost ? ", made after the lock file this copy held was removed or replaced under it" : "";
    if (got == FILE_LOCK_IN_USE) {
      if (held.holder)
        std::snprintf(out->why, sizeof out->why, "is in use by another copy of the program (process %ld holds %s%s)",
                      held.holder, held.lock, lost);
      else
        std::snprintf(out->why, sizeof out->why, "is in use by another copy of the program (it holds %s%s)", held.lock,
                      lost);
      return REPLACE_IN_USE;
    }
    if (got == FILE_LOCK_FAILED && held.lost) {
      // The lock this copy held went, and the file changed since, or the
      // lock cannot be taken again: another copy may have saved to it, and
      // a save now would undo its saves.
      std::snprintf(out->why, sizeof out->why,
                    "is no longer locked by this copy (%s), so another copy of the program may have saved to it since",
                    held.why);
      return REPLACE_IN_USE;
    }
    if (got == FILE_LOCK_FAILED && held.err == 0) {
      // Something else stands at the lock file's name: a second copy that
      // shares the file could not be noticed, and the two would undo each
      // other's saves.
      std::snprintf(out->why, sizeof out->why,
                    "cannot be locked (%s), so a second copy of the program that shares it would not be noticed",
                    held.why);
      return REPLACE_IN_USE;
    }
    if (got == FILE_LOCK_DENIED) {
      // Another user's copy may hold it, unseen: saving could undo its saves.
      std::snprintf(out->why, sizeof out->why,
                    "cannot be locked (%s), so this copy cannot tell whether another copy of the program uses it",
                    held.why);
      out->err = held.err;
      return REPLACE_IN_USE;
    }
    if (got == FILE_LOCK_FAILED && held.err == ENAMETOOLONG) {
      std::snprintf(out->why, sizeof out->why, "cannot be locked: %s", held.why);
      out->err = ENAMETOOLONG;
      return REPLACE_REFUSED;
    }
    // A lock the system cannot give (a file system without locks) tells
    // nothing either way; the file is still replaced as it would be without
    // one.
  }
  s->f = make_temp(path, s->temp, sizeof s->temp);
  std::snprintf(out->temp, sizeof out->temp, "%s", s->temp);
  struct stat made;
  s->temp_dev = s->temp_ino = 0;
  if (s->f && fstat(fileno(s->f), &made) == 0) {
    s->temp_dev = (unsigned long long)made.st_dev;
    s->temp_ino = (unsigned long long)made.st_ino;
  }
  if (!s->f) {
    const int code = failed(out, REPLACE_NO_TEMP, errno);
    // Every name tried stands taken: the names say why, not the system.
    if (out->err == EEXIST)
      std::snprintf(out->why, sizeof out->why, "the temporary name %s is taken, and so are the 99 before it",
                    out->temp);
    // The path itself is taken, its temporary file's longer name is not.
    if (out->err == ENAMETOOLONG) temp_too_long(out->temp, out->why, sizeof out->why);
    s->temp[0] = 0;
    return code;
  }
  return REPLACE_OK;
}

namespace {

// The file written so far on the disk: 0, or the system's error code.
int to_disk(std::FILE* f) {
  int err = std::ferror(f) ? (errno ? errno : EIO) : 0;
  if (vdl_replace_fault.at == REPLACE_FAULT_WRITE && !err) err = vdl_replace_fault.err;
  if (std::fflush(f) != 0 && !err) err = errno;
#ifndef _WIN32
  // On the disk before the rename makes it the file in use.
  if (!err && fsync(fileno(f)) != 0 && errno != EINVAL && errno != ENOTSUP) err = errno;
#endif
  return err;
}

// Renames the finished temporary file over the path, after looking again at
// what stands there (it may have changed while the file was written), and
// only while the temporary name still leads to the file this copy wrote:
// another file put under that name is no capture or save of this copy, and
// never takes the file's place. A finished temporary file that is to stay
// may have gone meanwhile: the outcome says so, so that no message names a
// file that is not there, or another file.
int put_in_place(file_stream* s, int keep_temp, file_replace_outcome* out) {
  if (vdl_replace_before_rename) vdl_replace_before_rename(s->temp);
  const int state = temp_state(s);
  if (!check_target(s->path, out->why, sizeof out->why)) {
    if (!keep_temp) remove_own_temp(s);
    tell_temp_state(out, state);
    return REPLACE_REFUSED;
  }
  tell_temp_state(out, state);
  if (state == TEMP_GONE) return failed(out, REPLACE_RENAME_FAILED, ENOENT);
  if (state == TEMP_REPLACED) {
    std::snprintf(out->why, sizeof out->why,
                  "another file now stands at the name of its temporary file, and is not put in its place: %s stays "
                  "as it was",
                  s->path);
    return REPLACE_RENAME_FAILED;
  }
  if (vdl_replace_fault.at == REPLACE_FAULT_RENAME || replace_by(s->temp, s->path) != 0) {
    const int rename_err = vdl_replace_fault.at == REPLACE_FAULT_RENAME ? vdl_replace_fault.err : errno;
    const int after = temp_state(s);
    if (!keep_temp) remove_own_temp(s);
    tell_temp_state(out, after);
    return failed(out, REPLACE_RENAME_FAILED, rename_err);
  }
  if (s->locked) vdl_file_lock_saw(s->path);
  return REPLACE_OK;
}

}  // namespace

int vdl_stream_finish(file_stream* s, int keep_temp_after_failed_rename, file_replace_outcome* out) {
  out->why[0] = 0;
  out->err = 0;
  out->temp_gone = 0;
  out->temp_replaced = 0;
  out->temp_kept = 0;
  std::snprintf(out->temp, sizeof out->temp, "%s", s->temp);
  if (!s->f) return failed(out, REPLACE_WRITE_FAILED, EBADF);
  int err = to_disk(s->f);
#ifdef _WIN32
  // This system renames no file that is open.
  if (std::fclose(s->f) != 0 && !err) err = errno;
  s->f = nullptr;
#else
  // A file in its place already is done with its close.
  if (!err && s->placed) {
    std::FILE* f = s->f;
    s->f = nullptr;
    if (std::fclose(f) != 0) err = errno;
  }
#endif
  if (err) {
    if (s->f) {
      std::fclose(s->f);
      s->f = nullptr;
    }
    if (!s->placed) remove_own_temp(s);
    return failed(out, REPLACE_WRITE_FAILED, err);
  }
  if (s->placed) return REPLACE_OK;
  // Renamed while still open (on the disk already), so that its lock is
  // held through the rename and no copy that clears leftovers takes it in
  // between.
  const int r = put_in_place(s, keep_temp_after_failed_rename, out);
  if (r != REPLACE_OK && keep_temp_after_failed_rename && !out->temp_gone) {
    hold_kept(s);
    out->temp_kept = 1;
  }
  if (s->f) {
    std::fclose(s->f);
    s->f = nullptr;
  }
  return r;
}

int vdl_stream_place(file_stream* s, file_replace_outcome* out) {
  out->why[0] = 0;
  out->err = 0;
  out->temp_gone = 0;
  out->temp_replaced = 0;
  out->temp_kept = 0;
  std::snprintf(out->temp, sizeof out->temp, "%s", s->temp);
  if (!s->f) return failed(out, REPLACE_WRITE_FAILED, EBADF);
  if (s->placed) {
    // In its place already: what was added goes to the file, no wait for
    // the disk.
    if (std::ferror(s->f) || std::fflush(s->f) != 0) return failed(out, REPLACE_WRITE_FAILED, errno ? errno : EIO);
    return REPLACE_OK;
  }
  const int err = to_disk(s->f);
  if (err) return failed(out, REPLACE_WRITE_FAILED, err);
  const int r = put_in_place(s, 1, out);
  if (r == REPLACE_OK)
    s->placed = 1;
  else if (!out->temp_gone) {
    hold_kept(s);
    out->temp_kept = 1;
  }
  return r;
}

void vdl_stream_drop(file_stream* s) {
  if (!s->f) return;
  if (!s->placed) remove_own_temp(s);
  std::fclose(s->f);
  s->f = nullptr;
#ifndef _WIN32
  const int kept = take_kept(s->temp);
  if (kept >= 0) close(kept);
#endif
}

void vdl_replace_drop_kept(const char* temp) {
  const int fd = take_kept(temp);
  if (fd < 0) {
    std::remove(temp);
    return;
  }
#ifndef _WIN32
  struct stat mine, now;
  if (fstat(fd, &mine) == 0 && lstat(temp, &now) == 0 && mine.st_dev == now.st_dev && mine.st_ino == now.st_ino)
    unlink(temp);
  close(fd);
#endif
}

int vdl_file_replace(const file_replace* r, file_replace_outcome* out) {
  file_stream s;
  const int begun = vdl_stream_begin(&s, r->path, r->lock, out);
  if (begun != REPLACE_OK) return begun;
  errno = 0;
  if (r->write(s.f, r->data) != 0) {
    const int err = errno ? errno : EIO;
    vdl_stream_drop(&s);
    return failed(out, REPLACE_WRITE_FAILED, err);
  }
  return vdl_stream_finish(&s, r->keep_temp_after_failed_rename, out);
}

void vdl_replace_failure(int code, const file_replace_outcome* out, char* why, size_t why_size) {
  if (code == REPLACE_REFUSED || code == REPLACE_IN_USE)
    std::snprintf(why, why_size, "it %s", out->why);
  else
    std::snprintf(why, why_size, "%s", out->why);
}

void vdl_replace_kept(const file_replace_outcome* out, char* text, size_t size) {
  if (!out->temp_gone) {
    std::snprintf(text, size, "stays in %s", out->temp);
    return;
  }
  const std::string temp = out->temp;
  const size_t slash = temp.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : temp.substr(0, slash ? slash : 1);
  struct stat st;
  const bool folder_gone = !folder.empty() && stat(folder.c_str(), &st) != 0 && errno == ENOENT;
  if (out->temp_replaced)
    std::snprintf(text, size, "is lost: its temporary file %s was replaced by another file during the run", out->temp);
  else
    std::snprintf(text, size, "is lost: its temporary file %s was removed during the run%s%s", out->temp,
                  folder_gone ? ", with the folder " : "", folder_gone ? folder.c_str() : "");
}

int vdl_file_replace_told(const file_replace* r, char* why, size_t why_size) {
  file_replace_outcome out;
  const int code = vdl_file_replace(r, &out);
  if (code != REPLACE_OK) vdl_replace_failure(code, &out, why, why_size);
  return code == REPLACE_OK;
}

namespace {

struct bytes_to_write {
  const void* data;
  size_t size;
};

int write_bytes(std::FILE* f, const void* data) {
  const bytes_to_write* b = static_cast<const bytes_to_write*>(data);
  return b->size && std::fwrite(b->data, 1, b->size, f) != b->size;
}

}  // namespace

int vdl_file_write_whole(const char* path, const void* data, size_t size, char* why, size_t why_size) {
  const bytes_to_write bytes = {.data = data, .size = size};
  const file_replace step = {
      .path = path,
      .write = write_bytes,
      .data = &bytes,
      .keep_temp_after_failed_rename = 0,
      .lock = 0,
  };
  return vdl_file_replace_told(&step, why, why_size);
}
