// The log file's size cap and its rolling into one old file.
#include "core/log_cap.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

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

// The lines logged before the log file opened.
constexpr size_t kKeepMax = 64 * 1024;
std::atomic<bool> keeping{true};
std::mutex kept_lock;
std::string kept;

void end_keeping() {
  std::lock_guard<std::mutex> hold(kept_lock);
  keeping.store(false);
  std::string().swap(kept);
}

void roll() {
  const long mb = cap / (1024 * 1024);
  std::fprintf(stderr, "[VDL] the log reached its cap of %ld MB (%ld bytes): the lines after this one are in a new %s, these stay in %s\n",
               mb, cap, log_name, old_name);
  std::fflush(stderr);
  std::remove(old_name);
  const bool moved = std::rename(log_name, old_name) == 0;
  if (std::freopen(log_name, "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
  const int n =
      moved ? std::fprintf(stderr, "[VDL] the log rolled at its cap of %ld MB: the earlier lines of this run are in %s\n",
                           mb, old_name)
            : std::fprintf(stderr, "[VDL] the log rolled at its cap of %ld MB: the earlier lines of this run were dropped (%s could not be written)\n",
                           mb, old_name);
  written_bytes.store(n > 0 ? n : 0);
  ++rolls;
}

}  // namespace

int vdl_log_line(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int n;
  if (!keeping.load()) {
    n = std::vfprintf(stderr, format, ap);
  } else {
    char small[512];
    va_list again;
    va_copy(again, ap);
    n = std::vsnprintf(small, sizeof small, format, ap);
    std::string text;
    if (n >= 0 && size_t(n) >= sizeof small) {
      text.resize(size_t(n) + 1);
      std::vsnprintf(text.data(), text.size(), format, again);
      text.resize(size_t(n));
    } else if (n >= 0) {
      text.assign(small, size_t(n));
    }
    va_end(again);
    if (n >= 0) {
      n = std::fputs(text.c_str(), stderr) < 0 ? -1 : n;
      std::lock_guard<std::mutex> hold(kept_lock);
      if (keeping.load() && kept.size() + text.size() <= kKeepMax) kept += text;
    }
  }
  va_end(ap);
  return vdl_log_count(n);
}

int vdl_log_open(const char* name, char* why, size_t why_size) {
  std::fflush(stderr);
#ifndef _WIN32
  // The file is made before the error stream moves to it, so that a file that
  // cannot be made leaves the console as it was.
  const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0 || dup2(fd, fileno(stderr)) < 0) {
    std::snprintf(why, why_size, "%s", std::strerror(errno));
    if (fd >= 0) close(fd);
    end_keeping();
    return 0;
  }
  close(fd);
#else
  std::FILE* probe = std::fopen(name, "w");
  if (!probe || (std::fclose(probe), !std::freopen(name, "w", stderr))) {
    std::snprintf(why, why_size, "%s", std::strerror(errno));
    end_keeping();
    return 0;
  }
  std::setvbuf(stderr, nullptr, _IONBF, 0);
#endif
  std::string lines;
  {
    std::lock_guard<std::mutex> hold(kept_lock);
    lines.swap(kept);
  }
  vdl_log_cap_open(name);
  if (!lines.empty()) vdl_log_count(std::fputs(lines.c_str(), stderr) < 0 ? -1 : int(lines.size()));
  return 1;
}

void vdl_log_cap_open(const char* name) {
  end_keeping();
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

void vdl_log_cap_set(long bytes) { cap = bytes > 0 ? bytes : long(VDL_LOG_CAP); }

int vdl_log_rolls() { return rolls; }
