// The log file's size cap and its rolling into one old file.
#include "core/log_cap.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

char log_name[64];
char old_name[80];
std::atomic<long> written_bytes{0};
std::atomic<bool> rolling{false};
long cap = VDL_LOG_CAP;
int rolls;

void roll() {
  const long mb = cap / (1024 * 1024);
  std::fprintf(stderr,
               "[VDL] the log reached its cap of %ld MB (%ld bytes): the lines after this one are in a new %s, these "
               "stay in %s\n",
               mb, cap, log_name, old_name);
  std::fflush(stderr);
  std::remove(old_name);
  const bool moved = std::rename(log_name, old_name) == 0;
#ifndef _WIN32
  // The fresh file is made as start-up makes the log: never through a link.
  // Where it cannot be made, the lines go on in the old file.
  // Where the old file could not take the lines, they are dropped in place.
  char why[200];
  const int fd = moved ? vdl_log_file_fd(log_name, why, sizeof why) : -1;
  if (fd >= 0) {
    dup2(fd, fileno(stderr));
    close(fd);
  } else if (!moved && ftruncate(fileno(stderr), 0) == 0) {
    lseek(fileno(stderr), 0, SEEK_SET);
  }
#else
  if (std::freopen(log_name, "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
#endif
  const int n =
      moved
          ? std::fprintf(stderr, "[VDL] the log rolled at its cap of %ld MB: the earlier lines of this run are in %s\n",
                         mb, old_name)
          : std::fprintf(stderr,
                         "[VDL] the log rolled at its cap of %ld MB: the earlier lines of this run were dropped (%s "
                         "could not be written)\n",
                         mb, old_name);
  written_bytes.store(n > 0 ? n : 0);
  ++rolls;
}

}  // namespace

void vdl_log_cap_open(const char* name) {
  std::snprintf(log_name, sizeof log_name, "%s", name ? name : "");
  const size_t n = std::strlen(log_name);
  const size_t stem = n >= 4 && std::strcmp(log_name + n - 4, ".log") == 0 ? n - 4 : n;
  std::snprintf(old_name, sizeof old_name, "%.*s-rolled.log", int(stem), log_name);
  written_bytes.store(0);
}

int vdl_log_count(int written) {
  if (written <= 0) return written;
  const long total = written_bytes.fetch_add(written) + written;
  if (total >= cap && log_name[0] && !rolling.exchange(true)) {
    if (written_bytes.load() >= cap) roll();
    rolling.store(false);
  }
  return written;
}

const char* vdl_log_name() { return log_name; }

void vdl_log_cap_set(long bytes) { cap = bytes > 0 ? bytes : long(VDL_LOG_CAP); }

int vdl_log_rolls() { return rolls; }
