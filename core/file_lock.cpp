// Locks that keep two copies of the program from sharing a file unawares.
#include "core/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "core/file_kind.h"
#include "core/log.h"

#ifndef _WIN32
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

struct held_lock {
  std::string key;   // the lock file's full path, so that a change of folder is no other lock
  std::string name;  // the lock file's own name in its folder
  int dir;  // its folder, opened when the lock was taken: looked at and removed there whatever the path's length
  int fd;
  dev_t dev;  // the lock file locked, told apart from whatever stands at its name later
  ino_t ino;
  long owner;  // the process that took it: a forked child that ends leaves it to its parent
  // Its lock file was removed or replaced under this copy: the lock is let go
  // of (fd closed, the folder kept open) until it is taken again.
  bool lost;
  // The file the lock guards (the lock file's name without ".lock") as this
  // copy last saw it: when the lock was taken, and after each of its own
  // replaces. A lock taken again after its lock file went counts only while
  // the file is still this one: another copy may have held the lock in
  // between and saved to it.
  std::string guarded;
  bool there;
  dev_t file_dev;
  ino_t file_ino;
  off_t file_size;
  struct timespec file_mtime;
  bool told_changed;  // that the file changed meanwhile is in the log
};

constexpr int kHeldMax = 16;
held_lock held[kHeldMax];
int held_n;
std::mutex held_guard;
bool exit_hook;

// The folder part and the name part of a path ("." for a name alone).
std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}
std::string name_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The lock file's full path: its folder's real path and its own name.
std::string key_of(const std::string& lock) {
#ifndef _WIN32
  if (char* real = realpath(folder_of(lock).c_str(), nullptr)) {
    std::string key = std::string(real) + "/" + name_of(lock);
    std::free(real);
    return key;
  }
#endif
  return lock;
}

int find_held(const std::string& key) {
  for (int i = 0; i < held_n; ++i)
    if (held[i].key == key) return i;
  return -1;
}

void unlock_all_at_exit() { vdl_file_unlock_all(); }

#ifndef _WIN32
// The holder's number as the lock file says it, 0 when it says none.
long holder_in(int fd) {
  char text[32] = {};
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  return end != text && pid > 0 ? pid : 0;
}

// 1 while the lock file at the held lock's name is the one it locked.
int still_at_name(const held_lock& h) {
  struct stat now;
  return fstatat(h.dir, h.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == h.dev && now.st_ino == h.ino;
}

// Records the guarded file as it stands now.
void see_guarded(held_lock* h) {
  struct stat st;
  h->there = fstatat(h->dir, h->guarded.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  h->file_dev = h->there ? st.st_dev : 0;
  h->file_ino = h->there ? st.st_ino : 0;
  h->file_size = h->there ? st.st_size : 0;
  h->file_mtime = h->there ? st.st_mtim : timespec{};
}

// 1 when a file stands at the guarded name that is not the one this copy
// last saw: written or replaced by someone else since. Nothing there is no
// change that a save could undo.
int guarded_changed(const held_lock& h) {
  struct stat st;
  if (fstatat(h.dir, h.guarded.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  return !h.there || st.st_dev != h.file_dev || st.st_ino != h.file_ino || st.st_size != h.file_size ||
         st.st_mtim.tv_sec != h.file_mtime.tv_sec || st.st_mtim.tv_nsec != h.file_mtime.tv_nsec;
}

// Lets go of a held lock; its lock file is removed only while it is the one
// this process locked, so that a lock file another copy made at the name
// since stays.
void let_go(held_lock* h) {
  if (!h->lost) {
    if (h->owner == long(getpid()) && still_at_name(*h)) unlinkat(h->dir, h->name.c_str(), 0);
    close(h->fd);
  }
  close(h->dir);
}

// The process that holds the lock file now at the name in the folder, 0
// when it tells no number, -1 when nobody holds it (or it cannot be read).
long holder_at(int dir, const char* name) {
  const int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  long holder = -1;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    holder = holder_in(fd);
  close(fd);
  return holder;
}

// A lock file this copy may not open: the system's reason, whose file it is
// when another user's, and the copy that holds it when it can be read.
int tell_denied(int dir, const char* lock, const char* name, const struct stat& st, int err, file_lock_outcome* out) {
  out->err = err;
  const long holder = holder_at(dir, name);
  char held[64] = "";
  if (holder > 0)
    std::snprintf(held, sizeof held, "; process %ld holds it", holder);
  else if (holder == 0)
    std::snprintf(held, sizeof held, "; another copy holds it");
  out->holder = holder > 0 ? holder : 0;
  if (st.st_uid != geteuid())
    std::snprintf(out->why, sizeof out->why, "%s is a file of another user (user %u) that this user may not open: %s%s",
                  lock, unsigned(st.st_uid), std::strerror(err), held);
  else
    std::snprintf(out->why, sizeof out->why, "%s may not be opened by this user: %s%s", lock, std::strerror(err), held);
  return FILE_LOCK_DENIED;
}

// Takes the lock of the lock file at the name in the folder: opens it (made
// when it is not there) and locks it without waiting. FILE_LOCK_TAKEN with
// the open lock file in *fd and its identity in *st, or another code with
// the outcome filled in. The folder stays open either way.
int take_at(int dir, const std::string& name, file_lock_outcome* out, int* fd_out, struct stat* st_out) {
  // A holder that ends removes its lock file while it still holds the lock;
  // a copy that opened that file before it went then holds a lock on a file
  // that no longer stands at the name, and must open the name again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = openat(dir, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int e = errno;
      int kind_err = 0;
      struct stat st;
      const bool there = fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
      if (there && !S_ISREG(st.st_mode)) {
        const char* kind = S_ISLNK(st.st_mode) ? "a link" : vdl_file_kind(out->lock, &kind_err);
        std::snprintf(out->why, sizeof out->why, "%s is %s, not a lock file", out->lock, kind ? kind : "no file");
      } else if (there && (e == EACCES || e == EPERM)) {
        // Another user's lock file, or one made unreadable: a copy of that
        // user may hold it, unseen by this one. (With no lock file there, a
        // folder this copy may not write refuses the temporary file of every
        // replace too, which says so itself.)
        return tell_denied(dir, out->lock, name.c_str(), st, e, out);
      } else {
        out->err = e;
        std::snprintf(out->why, sizeof out->why, "%s", std::strerror(e));
      }
      return FILE_LOCK_FAILED;
    }
    struct stat st;
    // A second name of another file (a hard link) is never written into.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1) {
      std::snprintf(out->why, sizeof out->why, "%s is not a lock file of its own", out->lock);
      close(fd);
      return FILE_LOCK_FAILED;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int e = errno;
      if (e == EWOULDBLOCK) {
        out->holder = holder_in(fd);
        close(fd);
        return FILE_LOCK_IN_USE;
      }
      out->err = e;
      std::snprintf(out->why, sizeof out->why, "%s", std::strerror(e));
      close(fd);
      return FILE_LOCK_FAILED;
    }
    // What was locked must be the file at the name: one removed or replaced
    // between the open and the lock locks nothing.
    struct stat now;
    if (fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != st.st_dev ||
        now.st_ino != st.st_ino) {
      close(fd);
      continue;
    }
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%ld\n", long(getpid()));
    if (ftruncate(fd, 0) != 0 || pwrite(fd, text, size_t(n), 0) != n) {
      // The lock holds without the number; another copy is told without it.
    }
    *fd_out = fd;
    *st_out = st;
    return FILE_LOCK_TAKEN;
  }
  std::snprintf(out->why, sizeof out->why, "%s keeps being replaced", out->lock);
  return FILE_LOCK_FAILED;
}

// A held lock whose lock file was removed or replaced: let go of (the lock
// file at the name, another's now or nobody's, stays), told once in the log.
void notice_lost(held_lock* h, file_lock_outcome* out) {
  if (h->lost) return;
  vdl_log("[VDL] the lock file %s was removed or replaced while this copy held it\n", out->lock);
  close(h->fd);
  h->fd = -1;
  h->lost = true;
}

// Why a lock that went is not taken again: the file it guards (the lock
// file's path without ".lock") changed meanwhile.
void tell_changed(file_lock_outcome* out) {
  out->changed = 1;
  const int length = int(std::strlen(out->lock)) - 5;
  std::snprintf(out->why, sizeof out->why,
                "the lock file %s was removed or replaced while this copy held it, and %.*s changed since this copy "
                "last saw it",
                out->lock, length, out->lock);
}

// Takes a lost lock again at the next use: the lock file at the name now
// (made anew when it went) is locked as a first take locks it. Another copy
// that holds it keeps it (FILE_LOCK_IN_USE). Taken, it counts as this copy's
// only while the guarded file is still the one this copy last saw: when it
// is not, another copy held the lock in between and may have saved, so it
// is let go of again (FILE_LOCK_FAILED) and the file left to that copy.
int take_again(held_lock* h, file_lock_outcome* out) {
  out->lost = 1;
  int fd = -1;
  struct stat st;
  const int got = take_at(h->dir, h->name, out, &fd, &st);
  if (got != FILE_LOCK_TAKEN) {
    if (got == FILE_LOCK_IN_USE || (got == FILE_LOCK_FAILED && !out->why[0]))
      std::snprintf(out->why, sizeof out->why, "the lock file %s was removed or replaced while this copy held it",
                    out->lock);
    return got;
  }
  if (guarded_changed(*h)) {
    unlinkat(h->dir, h->name.c_str(), 0);
    close(fd);
    tell_changed(out);
    if (!h->told_changed) vdl_log("[VDL] %s\n", out->why);
    h->told_changed = true;
    return FILE_LOCK_FAILED;
  }
  h->fd = fd;
  h->dev = st.st_dev;
  h->ino = st.st_ino;
  h->owner = long(getpid());
  h->lost = false;
  vdl_log("[VDL] this copy has taken the lock %s again\n", out->lock);
  return FILE_LOCK_TAKEN;
}

#endif

}  // namespace

int vdl_file_lock(const char* path, file_lock_outcome* out) {
  out->holder = 0;
  out->lost = 0;
  out->changed = 0;
  out->why[0] = 0;
  out->err = 0;
  const int length = std::snprintf(out->lock, sizeof out->lock, "%s.lock", path);
  if (length < 0 || size_t(length) >= sizeof out->lock) {
    out->lock[0] = 0;
    out->err = ENAMETOOLONG;
    std::snprintf(out->why, sizeof out->why,
                  "its lock file's name would be %d characters long, more than the %zu the system takes", length,
                  VDL_PATH_MAX - 1);
    return FILE_LOCK_FAILED;
  }
  const std::string key = key_of(out->lock);
  std::lock_guard<std::mutex> hold(held_guard);
  const int have = find_held(key);
#ifdef _WIN32
  (void)have;
  return FILE_LOCK_TAKEN;
#else
  if (have >= 0) {
    held_lock& h = held[have];
    if (!h.lost && still_at_name(h)) return FILE_LOCK_TAKEN;
    // Removed or replaced under this copy: another copy may have taken the
    // lock of the file that stands there now. It is taken again when nobody
    // holds it and the guarded file is as this copy left it; once the file
    // changed meanwhile, it stays another copy's for the rest of the run.
    notice_lost(&h, out);
    if (h.told_changed) {
      out->lost = 1;
      tell_changed(out);
      return FILE_LOCK_FAILED;
    }
    return take_again(&h, out);
  }
  if (held_n == kHeldMax) {
    out->err = ENOLCK;
    std::snprintf(out->why, sizeof out->why, "this copy holds %d locks already", kHeldMax);
    return FILE_LOCK_FAILED;
  }
  const std::string name = name_of(out->lock);
  const int dir = open(folder_of(out->lock).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    out->err = errno;
    std::snprintf(out->why, sizeof out->why, "%s", std::strerror(out->err));
    return FILE_LOCK_FAILED;
  }
  int fd = -1;
  struct stat st;
  const int got = take_at(dir, name, out, &fd, &st);
  if (got != FILE_LOCK_TAKEN) {
    close(dir);
    return got;
  }
  held_lock& h = held[held_n++];
  h = held_lock{.key = key,
                .name = name,
                .dir = dir,
                .fd = fd,
                .dev = st.st_dev,
                .ino = st.st_ino,
                .owner = long(getpid()),
                .lost = false,
                .guarded = name.substr(0, name.size() - 5),
                .there = false,
                .file_dev = 0,
                .file_ino = 0,
                .file_size = 0,
                .file_mtime = {},
                .told_changed = false};
  see_guarded(&h);
  if (!exit_hook) {
    exit_hook = true;
    std::atexit(unlock_all_at_exit);
  }
  return FILE_LOCK_TAKEN;
#endif
}

void vdl_file_lock_saw(const char* path) {
#ifndef _WIN32
  const std::string key = key_of(std::string(path) + ".lock");
  std::lock_guard<std::mutex> hold(held_guard);
  const int i = find_held(key);
  if (i >= 0) see_guarded(&held[i]);
#else
  (void)path;
#endif
}

void vdl_file_unlock(const char* path) {
  const std::string key = key_of(std::string(path) + ".lock");
  std::lock_guard<std::mutex> hold(held_guard);
  const int i = find_held(key);
  if (i < 0) return;
#ifndef _WIN32
  // Removed while still held, so that no other copy takes a lock on a file
  // that is about to go.
  let_go(&held[i]);
#endif
  held[i] = held[--held_n];
  held[held_n] = held_lock{};
}

void vdl_file_unlock_all() {
  std::lock_guard<std::mutex> hold(held_guard);
  for (int i = 0; i < held_n; ++i) {
#ifndef _WIN32
    let_go(&held[i]);
#endif
    held[i] = held_lock{};
  }
  held_n = 0;
}

int vdl_fd_lock(int fd) {
#ifdef _WIN32
  (void)fd;
  return 1;
#else
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 1;
  return errno == EWOULDBLOCK ? 0 : -1;
#endif
}

int vdl_file_in_use(const char* path) {
#ifdef _WIN32
  (void)path;
  return 0;
#else
  const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st;
  int busy = 0;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) busy = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return busy;
#endif
}

int vdl_file_rotate(const char* path, const char* previous) {
#ifdef _WIN32
  if (vdl_file_in_use(path)) return 0;
  std::remove(previous);
  return std::rename(path, previous) == 0;
#else
  const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st, now;
  int moved = 0;
  // An empty log was made just now by a copy that starts beside this one
  // and has not locked it yet; nothing of a run is in it. A non-empty log is
  // locked by its copy before its first line is written.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      lstat(path, &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
    moved = std::rename(path, previous) == 0;
  close(fd);
  return moved;
#endif
}

int vdl_temp_lock(int fd, int exclusive) {
#ifdef _WIN32
  (void)fd;
  (void)exclusive;
  return 1;
#else
#ifdef F_OFD_SETLK
  struct flock whole = {};
  whole.l_type = short(exclusive ? F_WRLCK : F_RDLCK);
  whole.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &whole) == 0) return 1;
  if (errno == EAGAIN || errno == EACCES) return 0;
  // A kernel older than open-file locks says EINVAL: flock, as elsewhere.
  if (errno != EINVAL) return -1;
#endif
  if (flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return 1;
  return errno == EWOULDBLOCK ? 0 : -1;
#endif
}
