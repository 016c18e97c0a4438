// The log's lines and its file: every line goes to the error stream, which
// start-up moves onto the log file; the lines logged before that are kept and
// written into the file when it opens.
#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "core/log_cap.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// The lines logged before the log file opened. A plain buffer, ready before
// any initialiser runs: lines come from constructors that run before main
// (the DIP switches' "VDL_DSW"), in whatever order the program's parts are
// initialised.
constexpr size_t kKeepMax = 64 * 1024;
std::atomic<bool> keeping{true};
std::mutex kept_lock;
char kept[kKeepMax];
size_t kept_len;

void end_keeping() {
  std::lock_guard<std::mutex> hold(kept_lock);
  keeping.store(false);
  kept_len = 0;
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
      if (keeping.load() && text.size() <= kKeepMax - kept_len) {
        std::memcpy(kept + kept_len, text.data(), text.size());
        kept_len += text.size();
      }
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
    lines.assign(kept, kept_len);
  }
  end_keeping();
  vdl_log_cap_open(name);
  if (!lines.empty()) vdl_log_count(std::fputs(lines.c_str(), stderr) < 0 ? -1 : int(lines.size()));
  return 1;
}
