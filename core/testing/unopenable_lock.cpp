// A lock file this copy may not open, and the reason the program gives.
#include "core/testing/unopenable_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

const unopenable_lock_kind unopenable_lock_kinds[2] = {{"a lock file made unreadable", 0},
                                                       {"another user's copy holds it", 1}};

int unopenable_lock_shown(const unopenable_lock_kind& kind) {
  if (!kind.held || geteuid() == 0) return 1;
  std::printf("skipped \"%s\": only the administrator can start a copy of another user here\n", kind.what);
  return 0;
}

int unopenable_lock_make(const std::string& file, int held, int* fd, std::string* why) {
  const std::string lock = file + ".lock";
  *fd = open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
  // O_EXCL refuses a lock file that already exists, so an old one also ends here, with *fd
  // negative and *why untouched.
  if (*fd < 0) return 0;
  *why = geteuid() == 0 ? lock + " is a file of another user (user 0) that this user may not open"
                        : lock + " may not be opened by this user";
  *why += ": Permission denied";
  int made;
  if (held) {
    const std::string pid = std::to_string(getpid()) + "\n";
    // The lock belongs to the open file, so it lasts while *fd stays open. LOCK_NB makes a lock
    // held elsewhere fail at once instead of waiting.
    made = write(*fd, pid.data(), pid.size()) == ssize_t(pid.size()) && flock(*fd, LOCK_EX | LOCK_NB) == 0;
    *why += "; process " + std::to_string(getpid()) + " holds it";
  } else {
    // Mode 0 binds later opens only: *fd, opened before the change, stays usable.
    made = fchmod(*fd, 0) == 0;
  }
  if (!made) {
    close(*fd);
    *fd = -1;
  }
  return made;
}
