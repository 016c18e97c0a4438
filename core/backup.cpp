// The backup-RAM file. Bank 0 of video RAM is the board's battery-backed RAM;
// it is loaded from a "VDLBKUP1" file at power-on and written back whole, only
// when it changed, through a temporary file that is renamed over the old one.
// Nothing the player had is lost: a file of our name that is unusable is
// moved aside under a name of its own before a save could replace it, and a
// folder, pipe, device or read-only file under the name is never replaced
// (the backup RAM then lives in memory only for the run). A file longer than
// a backup file still loads its backup RAM, and the whole of it is kept
// aside before the first save replaces it. A copy of the program holds the
// file's lock for its run: a second copy that shares the file reads it but
// never saves to it. A copy whose lock file was removed under it while
// another copy took the lock tries the lock again at each later save, and
// saves once the other copy let go, as long as the file is as this copy last
// saw it; once it is not (the other copy saved to it), or when the other
// copy still holds it at the end of the run, the file stays the other's and
// this copy's backup RAM is kept whole beside it ("<path>.kept-N", a backup
// file of its own that the player can put in the file's place). A save that
// fails is told on the console once, and the backup RAM stays in memory for
// the next save to try again. A save whose
// rename fails stays whole in its temporary file: the next start loads it
// when it is the newest bank, and it goes only once a newer save took the
// file's place or was kept.
//
// File layout (65,548 bytes): "VDLBKUP1", the 65,536 bank bytes in guest
// order, then the sum of those bytes as a big-endian u32.
#include "core/backup.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/descriptor.h"
#include "core/env.h"
#include "core/file_kind.h"
#include "core/file_lock.h"
#include "core/file_notice.h"
#include "core/file_replace.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/startup.h"
#include "online/online_settings.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

const char kMagic[8] = {'V', 'D', 'L', 'B', 'K', 'U', 'P', '1'};

// The longest path the system takes; a longer one names no file.
constexpr size_t kPathMax = VDL_PATH_MAX - 1;
constexpr size_t kDefaultMax = 63;

char path_buf[kPathMax + 1];
const char* backup_path;  // null: the backup file is off
u8 backup_on;             // 1 while saving is allowed
u8 backup_saved[BACKUP_DATA];
char notice[64];      // what a window shows the player about the file
long long long_size;  // the size of a loaded file longer than a backup file, until it is kept aside
char kept_temp[sizeof file_replace_outcome::
                   temp];  // a finished temporary file that a failed rename left, until a later save succeeds
u8 must_save;              // 1: the bank loaded is not in the file at the path yet (it came from a kept save)
u8 window_on;              // 1: the run has a window, whose player reads a toast
// The whole file of this copy's own beside the file ("<path>.kept-N") that
// its saves go to once the file is another copy's; "" until one is made.
char own_path[kPathMax + 32];
u8 told_waiting;  // the toast that the file is in use was shown in this run

u8* bank0() { return vram_mem; }

u32 bank_sum(const u8* data) {
  u32 sum = 0;
  for (u32 i = 0; i < BACKUP_DATA; ++i) sum += data[i];
  return sum;
}

// Reads up to one whole file image; returns the byte count.
size_t read_image(std::FILE* f, u8* image) { return std::fread(image, 1, BACKUP_FILE, f); }

// Writes the bank as a whole file image; 0 when every write was whole.
int write_image(std::FILE* f, const void* bank) {
  const u8* data = static_cast<const u8*>(bank);
  u8 sum[4];
  be32_store(sum, bank_sum(data));
  int bad = 0;
  if (std::fwrite(kMagic, 1, sizeof kMagic, f) != sizeof kMagic) bad = 1;
  if (std::fwrite(data, 1, BACKUP_DATA, f) != BACKUP_DATA) bad = 1;
  if (std::fwrite(sum, 1, sizeof sum, f) != sizeof sum) bad = 1;
  return bad;
}

// The part of a path after its last "/" or "\".
const char* base_name(const char* path) {
  const char* b = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') b = p + 1;
  return b;
}

// The notice: "<a><middle><b>", cut to what a toast holds.
void set_notice(const char* a, const char* middle, const char* b) {
  std::string text = std::string(a) + middle + b;
  const size_t n = std::min(text.size(), sizeof notice - 1);
  std::memcpy(notice, text.data(), n);
  notice[n] = 0;
}

// The notice, shown at once to a player at the window.
void show_notice(const char* a, const char* middle, const char* b) {
  set_notice(a, middle, b);
  if (window_on) say(notice, 8000);
}

void keep_in_memory(const char* path, const char* why) {
  vdl_log("[NV] %s %s: it is left as it is, and the backup RAM is kept in memory only in this run\n", path, why);
  backup_on = 0;
}

// Finds a name of its own for a second place of the file `from`
// ("<path>.<suffix>-N", one that no earlier start used) and makes that place
// with `keep`: 0, or the system's error code (EEXIST: the name was taken
// meanwhile, the next one is tried). 1 with the name in aside; 0 with the
// system's error code in *err, or -1 when no name is free.
int place_under_own_name(const char* from, const char* path, const char* suffix,
                         int (*keep)(const char* from, const char* to), char* aside, size_t size, int* err) {
  for (int i = 1; i <= 99; ++i) {
    std::snprintf(aside, size, "%s.%s-%d", path, suffix, i);
    struct stat st;
    if (lstat(aside, &st) == 0) continue;  // an earlier start's: never replaced
    *err = errno != ENOENT ? errno : keep(from, aside);
    if (*err == EEXIST) continue;
    return *err == 0;
  }
  *err = -1;
  return 0;
}

// Gives the file at the path a second place under a name of its own that
// says so and that no earlier start used ("<path>.damaged-N"), so that the
// next save cannot replace what it held. 1 with the name in aside; 0 when
// the file stays where it is, and the backup RAM is then kept in memory only
// (logged).
int keep_under_own_name(const char* path, int (*keep)(const char* from, const char* to), char* aside, size_t size) {
  int err = 0;
  if (place_under_own_name(path, path, "damaged", keep, aside, size, &err)) return 1;
  if (err > 0)
    vdl_log(
        "[NV] cannot keep %s aside as %s (%s): it is left as it is, and the backup RAM is kept in memory only "
        "in this run\n",
        path, aside, std::strerror(err));
  else
    vdl_log(
        "[NV] no free name to keep %s aside (%s.damaged-1 to -99 are taken): it is left as it is, and the backup "
        "RAM is kept in memory only in this run\n",
        path, path);
  backup_on = 0;
  return 0;
}

int move_to(const char* from, const char* to) { return std::rename(from, to) == 0 ? 0 : errno; }

// Moves an unusable file of our own name aside. 0 when it stays where it is.
int keep_aside(const char* path) {
  char aside[kPathMax + 32];
  if (!keep_under_own_name(path, move_to, aside, sizeof aside)) return 0;
  vdl_log("[NV] the unusable %s is kept as %s; the next save writes a new %s\n", path, aside, path);
  set_notice(base_name(path), " IS UNUSABLE: KEPT AS ", base_name(aside));
  return 1;
}

// Copies the whole file at the path to a new file, byte for byte; 0 with
// errno when it could not.
int copy_whole(const char* from, const char* to) {
  int err = 0;
  const char* kind = nullptr;
  std::FILE* in = vdl_open_regular(from, &err, &kind);
  if (!in) {
    errno = err ? err : EINVAL;
    return 0;
  }
#ifndef _WIN32
  const int fd = open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  std::FILE* o = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!o && fd >= 0) close(fd);
#else
  std::FILE* o = std::fopen(to, "wbx");
#endif
  if (!o) {
    err = errno;
    std::fclose(in);
    errno = err;
    return 0;
  }
  static u8 chunk[64 * 1024];
  err = 0;
  for (size_t n; !err && (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
    if (std::fwrite(chunk, 1, n, o) != n) err = errno ? errno : EIO;
  if (!err && std::ferror(in)) err = errno ? errno : EIO;
  std::fclose(in);
  if (std::fflush(o) != 0 && !err) err = errno;
#ifndef _WIN32
  if (!err && fsync(fileno(o)) != 0 && errno != EINVAL && errno != ENOTSUP) err = errno;
#endif
  if (std::fclose(o) != 0 && !err) err = errno;
  if (err) {
    std::remove(to);
    errno = err;
    return 0;
  }
  return 1;
}

// A second name for the file, or where the file system has none, a copy.
int link_or_copy(const char* from, const char* to) {
#ifndef _WIN32
  if (link(from, to) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
#endif
  return copy_whole(from, to) ? 0 : errno;
}

// A file longer than a backup file keeps what lies past the backup RAM: the
// whole file gets a second name of its own (or a copy) before a save
// replaces it. 0 when it could not, and the file then stays as it is.
int keep_long_file(const char* path) {
  char aside[kPathMax + 32];
  if (!keep_under_own_name(path, link_or_copy, aside, sizeof aside)) return 0;
  vdl_log("[NV] the whole %s (%lld bytes) is kept as %s; the save replaces %s with a backup file of %u bytes\n", path,
          long_size, aside, path, unsigned(BACKUP_FILE));
  long_size = 0;
  return 1;
}

// A save to the file at the path that did not reach the disk: on the
// console once, in the log each time. `again` 1: the next save tries again;
// 0: saving is off for the run.
void tell_not_saved(const char* path, const char* what, const char* why, int again) {
  char folder[1200];
  vdl_file_folder(path, folder, sizeof folder);
  vdl_file_console_once(
      path, "[NV] the backup RAM cannot be saved to %s in the folder %s (%s%s): %s\n", path, folder, what, why,
      again ? "it stays in memory, and the next save tries again" : "it is kept in memory only in this run");
}

// Makes a new empty file at the name, where nothing stood, so that the name
// is this copy's: 0, or the system's error code (EEXIST: taken meanwhile).
int claim_new(const char*, const char* to) {
#ifndef _WIN32
  const int fd = open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  close(fd);
#else
  std::FILE* f = std::fopen(to, "wbx");
  if (!f) return errno;
  std::fclose(f);
#endif
  return 0;
}

// Removes the empty file that claimed the name, while it is still empty: a
// file with something in it is no longer this copy's claim.
void drop_claim(const char* name) {
  struct stat st;
  if (lstat(name, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) unlink(name);
}

// The file is another copy's (it changed since this copy last saw it, or
// another copy still holds it at the end of the run): the bank goes to a
// whole backup file of this copy's own beside it, made under a name of its
// own at the first of these saves ("<path>.kept-N"), and the file is left
// as it is. `why` says why the file is not saved to ("is in use by ..."),
// `toast` what a window's player reads between the two names. A bank that
// cannot be kept there stays in memory for the next save. Said on the
// console once and in the log.
void save_own(const u8* bank, const char* why, const char* toast, int at_exit) {
  char folder[1200];
  vdl_file_folder(backup_path, folder, sizeof folder);
  const bool first = !own_path[0];
  // What failed: the name tried ("" when none was free) and the reason.
  char tried[sizeof own_path] = "";
  char reason[sizeof file_replace_outcome::why + 200];
  int err = 0;
  if (first && !place_under_own_name(backup_path, backup_path, "kept", claim_new, own_path, sizeof own_path, &err)) {
    if (err > 0) {
      std::snprintf(tried, sizeof tried, "%s", own_path);
      std::snprintf(reason, sizeof reason, "%s", std::strerror(err));
    } else {
      std::snprintf(reason, sizeof reason, "no free name: %s.kept-1 to -99 are taken", backup_path);
    }
    own_path[0] = 0;
  } else {
    const file_replace step = {
        .path = own_path,
        .write = write_image,
        .data = bank,
        .keep_temp_after_failed_rename = 0,
        .lock = 0,
    };
    file_replace_outcome out;
    const int r = vdl_file_replace(&step, &out);
    if (r == REPLACE_OK) {
      std::memcpy(backup_saved, bank, BACKUP_DATA);
      must_save = 0;
      // A kept save of an earlier failed rename holds an older bank.
      if (kept_temp[0]) {
        vdl_replace_drop_kept(kept_temp);
        kept_temp[0] = 0;
      }
      if (!first) {
        vdl_log("[NV] backup RAM saved to %s\n", own_path);
        return;
      }
      vdl_file_notice(own_path,
                      "[NV] %s %s: it is left as it is, and this copy's backup RAM is kept whole as %s in the folder "
                      "%s%s\n",
                      backup_path, why, own_path, folder, at_exit ? "" : ", where its later saves go too");
      if (at_exit)
        set_notice(base_name(backup_path), toast, base_name(own_path));
      else
        show_notice(base_name(backup_path), toast, base_name(own_path));
      return;
    }
    std::snprintf(tried, sizeof tried, "%s", own_path);
    vdl_replace_failure(r, &out, reason, sizeof reason);
    // A first one that could not be written, or one that cannot be replaced
    // any more (made read-only, a link or a folder put there): the next save
    // makes a new one, and that one stays as it is.
    if (first) drop_claim(own_path);
    if (first || r == REPLACE_REFUSED) own_path[0] = 0;
  }
  const std::string key = std::string(backup_path) + ".kept";
  vdl_file_notice(
      key.c_str(),
      "[NV] %s %s, and this copy's backup RAM cannot be kept whole beside it in the folder %s (%s%s%s): %s\n",
      backup_path, why, folder, tried, tried[0] ? ": " : "", reason,
      at_exit ? "it is lost at the end of this run" : "it stays in memory, and the next save tries again");
}

// Another copy holds the file now: it is left as it is, the bank stays in
// memory, and each later save tries the lock again. In the log each time, on
// the console once, and once to a player at the window.
void wait_for_lock(const char* why) {
  vdl_log("[NV] %s %s: it is left as it is, the backup RAM stays in memory, and the next save tries again\n",
          backup_path, why);
  tell_not_saved(backup_path, "it ", why, 1);
  if (told_waiting) return;
  told_waiting = 1;
  show_notice(base_name(backup_path), " IS IN USE: SAVED ONCE IT IS FREE", "");
}

// Another copy of the program holds the file, or its lock file cannot be
// used or opened: this one never saves to it.
void refuse_shared(const file_lock_outcome& lock, int locked) {
  char folder[1200];
  vdl_file_folder(backup_path, folder, sizeof folder);
  if (locked == FILE_LOCK_DENIED) {
    vdl_file_notice(backup_path,
                    "[NV] %s in the folder %s cannot be locked (%s): this copy cannot tell whether another copy of "
                    "the program uses it, so it does not save to it, and its backup RAM is kept in memory only in "
                    "this run\n",
                    backup_path, folder, lock.why);
    set_notice(base_name(lock.lock), " CANNOT BE OPENED: ", "BACKUP RAM NOT SAVED");
    backup_on = 0;
    return;
  }
  if (locked == FILE_LOCK_FAILED) {
    vdl_file_notice(backup_path,
                    "[NV] %s in the folder %s cannot be locked (%s): a second copy of the program that shares it "
                    "would not be noticed, so this copy does not save to it, and its backup RAM is kept in memory "
                    "only in this run (remove what stands at %s)\n",
                    backup_path, folder, lock.why, lock.lock);
    set_notice(base_name(lock.lock), " IS NOT A LOCK FILE: ", "BACKUP RAM NOT SAVED");
    backup_on = 0;
    return;
  }
  char holder[48] = "";
  if (lock.holder) std::snprintf(holder, sizeof holder, " (process %ld)", lock.holder);
  vdl_file_notice(backup_path,
                  "[NV] %s in the folder %s is in use by another copy of the program%s: this copy does not save to "
                  "it, and its backup RAM is kept in memory only in this run (give each copy a file of its own with "
                  "--instance N or VDL_BACKUP)\n",
                  backup_path, folder, holder);
  set_notice(base_name(backup_path), " IS IN USE: ", "BACKUP RAM NOT SAVED");
  backup_on = 0;
}

// A whole save kept beside the file by a run whose rename failed (or that
// was cut short between the write and the rename): found at the start, it
// is no leftover. The newest bank of them and the file is the one loaded.
// Every one found is read, however many there are; only the newest keeps
// its bank in memory, and the others are read again once the bank is
// loaded.
struct kept_save {
  std::string name;
  dev_t dev;
  ino_t ino;
  struct timespec mtime;
  std::vector<u8> data;  // the bank, of the newest only
};

struct kept_saves {
  std::vector<kept_save> found;
  size_t newest = SIZE_MAX;  // index into found; SIZE_MAX when none
};

bool later(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// The bank of a whole backup file open at fd whose status is st, in
// *data (into image); 0 when the file is not exactly a backup file with its
// magic and sum, as the file itself is checked.
int read_whole(int fd, const struct stat& st, u8* image, const u8** data) {
  if (st.st_size != (off_t)BACKUP_FILE) return 0;
  size_t got = 0;
  while (got < BACKUP_FILE) {
    const ssize_t n = pread(fd, image + got, BACKUP_FILE - got, off_t(got));
    if (n <= 0) break;
    got += size_t(n);
  }
  return vdl_backup_parse(image, got, data);
}

// A leftover of a save that nobody holds: whole when it is exactly a backup
// file with its magic and sum, as the file itself is checked.
int kept_whole(int fd, const struct stat& st, const char* name, void* ctx) {
  kept_saves* saves = static_cast<kept_saves*>(ctx);
  static u8 image[BACKUP_FILE];
  const u8* data = nullptr;
  if (!read_whole(fd, st, image, &data)) return 0;
  saves->found.push_back(kept_save{.name = name, .dev = st.st_dev, .ino = st.st_ino, .mtime = st.st_mtim, .data = {}});
  const size_t i = saves->found.size() - 1;
  if (saves->newest != SIZE_MAX && !later(saves->found[i].mtime, saves->found[saves->newest].mtime)) return 1;
  if (saves->newest != SIZE_MAX) std::vector<u8>().swap(saves->found[saves->newest].data);
  saves->found[i].data.assign(data, data + BACKUP_DATA);
  saves->newest = i;
  return 1;
}

// 1 while the name still leads to the kept save found.
bool still_there(const kept_save& k) {
  struct stat now;
  return lstat(k.name.c_str(), &now) == 0 && now.st_dev == k.dev && now.st_ino == k.ino;
}

// 1 when the kept save found, read again, is still whole and holds the
// bank loaded.
bool holds_bank_loaded(const kept_save& k) {
  const int fd = open(k.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  static u8 image[BACKUP_FILE];
  struct stat st;
  const u8* data = nullptr;
  const bool same = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == k.dev && st.st_ino == k.ino &&
                    read_whole(fd, st, image, &data) && std::memcmp(data, bank0(), BACKUP_DATA) == 0;
  close(fd);
  return same;
}

// The kept saves that are not loaded, once the bank is: one that holds the
// bank loaded goes (its bytes are in the file or in the save loaded); any
// other is set aside as "<path>.older-N", said on the console and in the
// log, and never removed: which of two files is newer the start tells only
// from their times.
void settle_kept(const kept_saves& saves, size_t loaded, const char* from) {
  for (size_t i = 0; i < saves.found.size(); ++i) {
    if (i == loaded) continue;
    const kept_save& k = saves.found[i];
    if (!still_there(k)) continue;
    // One that cannot be read again is set aside like any other bank.
    if (holds_bank_loaded(k)) {
      if (unlink(k.name.c_str()) == 0)
        vdl_log("[NV] removed %s, a whole save that holds the same backup RAM as %s\n", k.name.c_str(), from);
      continue;
    }
    char aside[kPathMax + 32];
    int err = 0;
    if (place_under_own_name(k.name.c_str(), backup_path, "older", move_to, aside, sizeof aside, &err))
      vdl_file_notice(k.name.c_str(),
                      "[NV] %s is a whole save no newer than the backup RAM loaded from %s: it is kept as %s\n",
                      k.name.c_str(), from, aside);
    else
      vdl_file_notice(k.name.c_str(),
                      "[NV] %s is a whole save no newer than the backup RAM loaded from %s, and cannot be kept "
                      "aside (%s): it stays where it is\n",
                      k.name.c_str(), from, err > 0 ? std::strerror(err) : "no free name");
  }
}

// Loads the newest kept save, newer than the file at the path (`file_state`
// says how that file stands). A copy that saves to the file holds it for its
// run and puts it in the file's place at the next save, which then goes on
// even when the bank did not change; one that does not leaves it where it
// is. Said on the console and in the log.
void load_kept(const kept_save& k, const char* file_state, bool saves) {
  std::memcpy(bank0(), k.data.data(), BACKUP_DATA);
  if (saves) {
    if (!vdl_replace_hold_kept(k.name.c_str()))
      vdl_log("[NV] %s cannot be locked by this copy; it stays as it is all the same\n", k.name.c_str());
    std::snprintf(kept_temp, sizeof kept_temp, "%s", k.name.c_str());
    must_save = 1;
  }
  vdl_file_notice(k.name.c_str(),
                  "[NV] backup RAM loaded from %s, a whole save that did not take the place of %s (%s): %s\n",
                  k.name.c_str(), backup_path, file_state,
                  saves ? "the next save puts it there" : "it stays where it is, since this copy does not save to it");
}

}  // namespace

int vdl_backup_parse(const u8* bytes, size_t len, const u8** data) {
  if (!bytes || len < BACKUP_FILE) return 0;
  if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return 0;
  const u8* body = bytes + sizeof kMagic;
  if (bank_sum(body) != be32_load(body + BACKUP_DATA)) return 0;
  if (data) *data = body;
  return 1;
}

void vdl_backup_reset() {
  if (backup_path) vdl_file_unlock(backup_path);
  path_buf[0] = 0;
  long_size = 0;
  kept_temp[0] = 0;
  must_save = 0;
  window_on = 0;
  own_path[0] = 0;
  told_waiting = 0;
  backup_path = nullptr;
  backup_on = 0;
  notice[0] = 0;
  std::memset(backup_saved, 0, sizeof backup_saved);
}

const char* vdl_backup_path() { return backup_path; }

const char* vdl_backup_notice() { return notice[0] ? notice : nullptr; }

void vdl_backup_load(int window) {
  backup_path = nullptr;
  backup_on = 0;
  notice[0] = 0;
  long_size = 0;
  kept_temp[0] = 0;
  must_save = 0;
  window_on = window == 1;
  own_path[0] = 0;
  told_waiting = 0;
  std::memcpy(backup_saved, bank0(), BACKUP_DATA);

  const char* env = vdl_env("VDL_BACKUP");
  if (env && env[0]) {
    const size_t n = std::strlen(env);
    if (n > kPathMax) {
      // A cut-down name would be another file: refuse rather than guess.
      vdl_file_notice(env,
                      "[NV] VDL_BACKUP is %zu characters long, more than the %zu the system takes in a path: the "
                      "backup file is off, and the backup RAM is kept in memory only in this run\n",
                      n, kPathMax);
      return;
    }
    std::memcpy(path_buf, env, n + 1);
  } else if (window == 1) {
    const int n = std::snprintf(path_buf, sizeof path_buf, "%s%s_backup.nv", vdl_game.prefix, vdl_instance());
    if (n < 0 || size_t(n) > kDefaultMax) {
      vdl_log("[NV] the backup file name is too long: the backup file is off\n");
      return;
    }
  } else {
    return;
  }
  backup_path = path_buf;
  backup_on = 1;

  const char* from = backup_path;
  int open_err = 0;
  const char* kind = nullptr;
  std::FILE* f = vdl_open_regular(backup_path, &open_err, &kind);
  if (!f && kind) {
    // A folder, a pipe or a device under the name: neither read nor replaced.
    char why[96];
    std::snprintf(why, sizeof why, "is %s, not a backup file", kind);
    keep_in_memory(backup_path, why);
    set_notice(base_name(backup_path), " IS NOT A FILE: ", "BACKUP RAM NOT SAVED");
    return;
  }
  // A read-only file is read, but never replaced: the player made it so. A
  // link is read too, and never replaced.
  char read_only[200] = "";
  if (f && vdl_replace_allowed(backup_path, read_only, sizeof read_only)) read_only[0] = 0;
  // A second copy of the program that shares the file may read it, but
  // saving to it would undo the first copy's saves, and the first copy's
  // would undo this one's. A read-only file is locked too, so that a copy
  // that holds it (another user's, whose file this user may not write) is
  // named rather than taken for the file's mode.
  file_lock_outcome lock;
  const int locked = vdl_file_lock(backup_path, &lock);
  // Something else standing at the lock file's name tells nothing either,
  // nor does a lock file this copy may not open: this copy cannot know
  // whether it is the only one, and saves nothing.
  const bool unlockable = (locked == FILE_LOCK_FAILED && lock.err == 0) || locked == FILE_LOCK_DENIED;
  const bool in_use = locked == FILE_LOCK_IN_USE || unlockable;
  if (locked == FILE_LOCK_FAILED && lock.err == ENAMETOOLONG) {
    // Read, but never saved: a save could not tell a second copy apart.
    char folder[1200];
    vdl_file_folder(backup_path, folder, sizeof folder);
    vdl_file_notice(backup_path,
                    "[NV] %s in the folder %s cannot be saved to: %s, so the backup RAM is kept in memory only in "
                    "this run\n",
                    backup_path, folder, lock.why);
    backup_on = 0;
  } else if (locked == FILE_LOCK_FAILED && !unlockable && lock.err != ENOENT && lock.err != EACCES &&
             lock.err != EROFS && lock.err != EPERM) {
    // Not for a folder that is missing, that this copy may not write, or on
    // a read-only file system (no lock file there): no save can make its
    // temporary file there either, and the first save says so.
    vdl_log("[NV] cannot take the lock %s (%s): a second copy of the program that uses %s is not noticed\n", lock.lock,
            lock.why, backup_path);
  }
  // Temporary files of saves cut short that no copy holds; the older
  // versions' single temporary name only while no other copy can be using
  // the file. A whole one is a save kept on purpose, and stays.
  kept_saves kept;
  const replace_keep keep = {.whole = kept_whole, .ctx = &kept};
  vdl_replace_clear_leftovers_keeping(backup_path, locked == FILE_LOCK_TAKEN && !read_only[0], "[NV]", &keep);
  char first[kDefaultMax + 1];
  if (!f && open_err == ENOENT && !env && vdl_instance()[0]) {
    // A further copy without a file of its own starts from the first copy's
    // file; it still saves to its own.
    const int n = std::snprintf(first, sizeof first, "%s_backup.nv", vdl_game.prefix);
    int first_err = 0;
    const char* first_kind = nullptr;
    if (n > 0 && size_t(n) <= kDefaultMax && (f = vdl_open_regular(first, &first_err, &first_kind)) != nullptr) {
      vdl_log("[NV] no %s yet: starting from %s\n", backup_path, first);
      from = first;
    }
  }
  if (!f) {
    if (open_err != ENOENT) {
      // The file is there but unreadable: saving would replace data never
      // seen, so it stays as it is for this run.
      vdl_file_notice(backup_path,
                      "[NV] cannot open %s (%s): the backup RAM starts blank and is not saved in this run\n",
                      backup_path, std::strerror(open_err));
      backup_on = 0;
      return;
    }
    if (kept.newest != SIZE_MAX) {
      const bool saves = backup_on == 1 && !in_use;
      load_kept(kept.found[kept.newest], "it is not there", saves);
      if (saves) settle_kept(kept, kept.newest, kept.found[kept.newest].name.c_str());
    } else {
      vdl_log("[NV] no %s yet: the backup RAM starts blank (the game sets its defaults)\n", backup_path);
    }
    if (in_use) refuse_shared(lock, locked);
    return;
  }

  static u8 image[BACKUP_FILE];
  const size_t got = read_image(f, image);
  struct stat st;
  const bool stat_ok = fstat(fileno(f), &st) == 0;
  const long long size = stat_ok ? (long long)st.st_size : (long long)got;
  std::fclose(f);
  const u8* data = nullptr;
  const bool whole = vdl_backup_parse(image, got, &data);
  // A kept save of this copy's own file is newer than the file when its
  // time is later and it holds another bank, or when the file is another
  // copy's or unusable; on equal times the file is loaded, and the kept save
  // set aside.
  const bool kept_newer =
      kept.newest != SIZE_MAX && (!whole || from != backup_path || !stat_ok ||
                                  (later(kept.found[kept.newest].mtime, st.st_mtim) &&
                                   std::memcmp(kept.found[kept.newest].data.data(), data, BACKUP_DATA) != 0));
  if (whole) {
    if (!kept_newer) {
      std::memcpy(bank0(), data, BACKUP_DATA);
      vdl_log("[NV] backup RAM loaded from %s\n", from);
    }
    std::memcpy(backup_saved, data, BACKUP_DATA);
    if (size > (long long)BACKUP_FILE && from == backup_path && !read_only[0] && !in_use) {
      long_size = size;
      vdl_log(
          "[NV] %s holds %lld bytes, %lld more than a backup file: the whole file is kept aside before a save "
          "replaces it\n",
          backup_path, size, size - (long long)BACKUP_FILE);
    }
  } else {
    vdl_log(kept_newer ? "[NV] %s is damaged or not ours: ignored\n"
                       : "[NV] %s is damaged or not ours: ignored (the backup RAM starts blank)\n",
            from);
    // The first copy's file is that copy's to keep; this copy never saves to
    // it, and neither does a copy that finds the file in use.
    if (from == backup_path && !read_only[0] && !in_use) keep_aside(backup_path);
  }
  // What loads and what is set aside only a copy that saves to the file
  // changes.
  const bool saves = backup_on == 1 && !in_use && !read_only[0];
  if (kept_newer) {
    const char* state = from != backup_path ? "it is not there" : whole ? "it is older" : "it is damaged or not ours";
    load_kept(kept.found[kept.newest], state, saves);
    if (saves) settle_kept(kept, kept.newest, kept.found[kept.newest].name.c_str());
  } else if (saves) {
    settle_kept(kept, SIZE_MAX, from);
  }
  if (in_use) {
    refuse_shared(lock, locked);
    return;
  }
  if (read_only[0] && from == backup_path) {
    keep_in_memory(backup_path, read_only);
    // A link under the name is not replaced either: a save through it could
    // land in any file.
    set_notice(
        base_name(backup_path),
        std::strncmp(read_only, "is a link", 9) == 0 ? " IS A LINK: " : " IS READ-ONLY: ", "BACKUP RAM NOT SAVED");
  }
}

void vdl_backup_save(int at_exit) {
  if (backup_on != 1 || !backup_path || vdl_crashing) return;
  const u8* bank = bank0();
  if (!must_save && std::memcmp(bank, backup_saved, BACKUP_DATA) == 0) return;
  // Once the file is another copy's, this copy's saves go to its own.
  if (own_path[0]) {
    save_own(bank, "is another copy's", "", at_exit);
    return;
  }
  // The lock is tried at each save: one that went from under this copy is
  // taken again once nobody holds it, unless the file changed meanwhile.
  file_lock_outcome lock;
  const int locked = vdl_file_lock(backup_path, &lock);
  const bool changed = locked == FILE_LOCK_FAILED && lock.changed;
  if (long_size && locked != FILE_LOCK_IN_USE && !changed && !keep_long_file(backup_path)) return;

  const file_replace step = {
      .path = backup_path,
      .write = write_image,
      .data = bank,
      .keep_temp_after_failed_rename = 1,
      .lock = 1,
  };
  file_replace_outcome out;
  const int r = vdl_file_replace(&step, &out);
  // A finished temporary file of an earlier failed rename (or a kept save
  // loaded at the start) holds an older bank: it goes once a newer one is
  // saved or kept, and never before.
  if ((r == REPLACE_OK || out.temp_kept) && kept_temp[0] && std::strcmp(kept_temp, out.temp) != 0) {
    vdl_replace_drop_kept(kept_temp);
    kept_temp[0] = 0;
  }
  switch (r) {
    case REPLACE_OK:
      std::memcpy(backup_saved, bank, BACKUP_DATA);
      must_save = 0;
      vdl_log("[NV] backup RAM saved to %s\n", backup_path);
      return;
    case REPLACE_REFUSED:
      // Its kind or its mode changed since the load: found at the rename,
      // the save's finished temporary file stays, for the next start.
      keep_in_memory(backup_path, out.why);
      if (out.temp_kept) {
        std::snprintf(kept_temp, sizeof kept_temp, "%s", out.temp);
        vdl_log("[NV] the backup RAM of this save stays in %s\n", out.temp);
      }
      return;
    case REPLACE_IN_USE:
      // A file that changed meanwhile (another copy may have saved to it)
      // is never replaced again in this run, nor is one that another copy
      // still holds at the end: the bank goes to a file of this copy's own.
      // Otherwise the next save tries the lock again.
      if (changed || at_exit)
        save_own(bank, out.why, changed ? " CHANGED: BACKUP RAM KEPT AS " : " IS IN USE: BACKUP RAM KEPT AS ", at_exit);
      else
        wait_for_lock(out.why);
      return;
    case REPLACE_NO_TEMP: {
      // A full disk may have room again at the next save; a folder that
      // cannot be written will not.
      const int again = out.err == ENOSPC || out.err == EDQUOT;
      vdl_log("[NV] cannot write %s\n[NV] (%s): %s\n", out.temp, out.why,
              again ? "the next save tries again" : "the backup RAM is kept in memory only in this run");
      tell_not_saved(backup_path, "", out.why, again);
      if (!again) backup_on = 0;
      return;
    }
    case REPLACE_WRITE_FAILED:
      vdl_log("[NV] writing %s failed\n[NV] (%s): the next save tries again\n", out.temp, out.why);
      tell_not_saved(backup_path, "", out.why, 1);
      return;
    default:
      if (!out.temp_kept) {
        // The finished temporary file was removed meanwhile (its folder
        // with it, perhaps), or another file stands at its name: the bank
        // is in memory only, and the next save writes a new one.
        vdl_log("[NV] cannot replace %s\n[NV] (%s): the backup RAM stays in memory, and the next save tries again\n",
                backup_path, out.why);
        tell_not_saved(backup_path, "", out.why, 1);
        return;
      }
      std::snprintf(kept_temp, sizeof kept_temp, "%s", out.temp);
      vdl_log("[NV] cannot replace %s\n[NV] (%s): the next save tries again; until then the backup RAM is also in %s\n",
              backup_path, out.why, out.temp);
      tell_not_saved(backup_path, "", out.why, 1);
      return;
  }
}
