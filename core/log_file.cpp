// The log's lines and its file: every line goes to the error stream, which
// start-up moves onto the log file; the lines logged before that are kept and
// written into the file when it opens.
#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/file.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "core/file_kind.h"
#include "core/file_lock.h"
#include "core/file_notice.h"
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

std::atomic<bool> failure_told{false};

#ifndef _WIN32
// The standard error the program started with, kept aside (close-on-exec)
// once the log took descriptor 2 over: the console that refusals are said
// on and that a copy started anew gets as its own standard error.
int console_fd = -1;
// The log's own descriptor while it stands aside (vdl_log_step_aside), and
// its name.
int aside_fd = -1;
char aside_name[64];
#endif

#ifndef _WIN32
// A standard stream closed when the program started (`vdl 2>&-`) would hand
// its number to the next file the program opens: the log's lines would then
// go into a backup or a recording. Each closed one is held by the null
// device instead, before anything else opens a file.
bool error_stream_closed;
int closed_streams;  // bit n: standard stream n was closed at start

__attribute__((constructor(101))) void hold_closed_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
    closed_streams |= 1 << fd;
    if (fd == 2) error_stream_closed = true;
  }
}
#endif

// A log line that did not reach the log file: the log cannot say it, so the
// console does, once in the run.
void tell_failure(int err) {
  std::clearerr(stderr);
  const char* name = vdl_log_name();
  if (!name[0] || failure_told.exchange(true)) return;
  char folder[1200];
  vdl_file_folder(name, folder, sizeof folder);
  std::printf("[VDL] the log %s in the folder %s cannot be written (%s): its lines from here on are lost\n", name,
              folder, std::strerror(err));
  std::fflush(stdout);
}

}  // namespace

int vdl_std_stream_closed(int fd) {
#ifndef _WIN32
  return fd >= 0 && fd <= 2 && (closed_streams >> fd & 1);
#else
  (void)fd;
  return 0;
#endif
}

int vdl_log_line(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int n;
  if (!keeping.load()) {
    n = std::vfprintf(stderr, format, ap);
    if (n < 0) tell_failure(errno);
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

const char* vdl_log_whole() {
  const char* name = vdl_log_name();
  return name[0] && !failure_told.load() ? name : nullptr;
}

int vdl_log_file_fd(const char* name, char* why, size_t why_size) {
#ifndef _WIN32
  // A link planted under the log's name must not lead the log into another
  // file, and a named pipe must not hold the start: neither is opened.
  const int fd = open(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int e = errno;
    struct stat st;
    int kind_err = 0;
    if (lstat(name, &st) == 0 && S_ISLNK(st.st_mode))
      std::snprintf(why, why_size, "it is a link, and links are not followed");
    else if (lstat(name, &st) == 0 && !S_ISREG(st.st_mode))
      std::snprintf(why, why_size, "it is %s, not a regular file", vdl_file_kind(name, &kind_err));
    else
      std::snprintf(why, why_size, "%s", std::strerror(e));
    return -1;
  }
  struct stat st;
  int kind_err = 0;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const char* kind = vdl_file_kind(name, &kind_err);
    std::snprintf(why, why_size, "it is %s, not a regular file", kind ? kind : "a special file");
    close(fd);
    return -1;
  }
  // A second copy started with the same log would write over the first
  // one's lines: the first copy holds the log's lock for its run.
  if (vdl_fd_lock(fd) == 0) {
    std::snprintf(why, why_size, "it is in use by another copy of the program");
    close(fd);
    return -2;
  }
  const int fl = fcntl(fd, F_GETFL);
  if (ftruncate(fd, 0) != 0 || (fl >= 0 && fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)) {
    std::snprintf(why, why_size, "%s", std::strerror(errno));
    close(fd);
    return -1;
  }
  return fd;
#else
  (void)name;
  std::snprintf(why, why_size, "not on this system");
  return -1;
#endif
}

int vdl_log_open(const char* name, char* why, size_t why_size) {
  std::fflush(stderr);
#ifndef _WIN32
  // The file is made before the error stream moves to it, so that a file that
  // cannot be made leaves the console as it was.
  const int fd = vdl_log_file_fd(name, why, why_size);
  if (fd >= 0 && console_fd < 0) console_fd = fcntl(fileno(stderr), F_DUPFD_CLOEXEC, 3);
  if (fd < 0 || (fd != fileno(stderr) && dup2(fd, fileno(stderr)) < 0)) {
    const int result = fd == -2 ? LOG_OPEN_IN_USE : LOG_OPEN_FAILED;
    if (fd >= 0) {
      std::snprintf(why, why_size, "%s", std::strerror(errno));
      close(fd);
    }
    end_keeping();
    if (error_stream_closed && !failure_told.exchange(true)) {
      // The console the log's lines fall back to is closed: said where it
      // can be, once.
      std::printf(
          "[VDL] the log %s cannot be written (%s), and the error stream was closed at start: the program's "
          "messages are lost\n",
          name, why);
      std::fflush(stdout);
    }
    return result;
  }
  if (fd != fileno(stderr)) close(fd);
#else
  std::FILE* probe = std::fopen(name, "w");
  if (!probe || (std::fclose(probe), !std::freopen(name, "w", stderr))) {
    std::snprintf(why, why_size, "%s", std::strerror(errno));
    end_keeping();
    return LOG_OPEN_FAILED;
  }
  std::setvbuf(stderr, nullptr, _IONBF, 0);
#endif
  std::string lines;
  {
    std::lock_guard<std::mutex> hold(kept_lock);
    lines.assign(kept, kept_len);
  }
  end_keeping();
  failure_told.store(false);
  vdl_log_cap_open(name);
  if (!lines.empty()) {
    const int n = std::fputs(lines.c_str(), stderr) < 0 ? -1 : int(lines.size());
    if (n < 0) tell_failure(errno);
    vdl_log_count(n);
  }
  return LOG_OPEN_OK;
}

int vdl_console_fd() {
#ifndef _WIN32
  return console_fd >= 0 ? console_fd : 2;
#else
  return 2;
#endif
}

int vdl_console_say(const char* text) {
#ifndef _WIN32
  std::fflush(stderr);
  const int fd = vdl_console_fd();
  for (size_t at = 0, n = std::strlen(text); at < n;) {
    const ssize_t put = write(fd, text + at, n - at);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return 0;
    at += size_t(put);
  }
  return 1;
#else
  // The log stands on the error stream here: the console is standard output.
  const bool on_log = vdl_log_name()[0] != 0;
  std::FILE* to = on_log ? stdout : stderr;
  const bool said = std::fputs(text, to) >= 0;
  return std::fflush(to) == 0 && said;
#endif
}

int vdl_log_step_aside() {
#ifndef _WIN32
  const char* name = vdl_log_name();
  if (!name[0] || console_fd < 0 || aside_fd >= 0) return 0;
  std::fflush(stderr);
  const int fd = fcntl(fileno(stderr), F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return 0;
  if (dup2(console_fd, fileno(stderr)) < 0) {
    close(fd);
    return 0;
  }
  // Let go of while still open: a failed start takes the file up again.
  flock(fd, LOCK_UN);
  aside_fd = fd;
  std::snprintf(aside_name, sizeof aside_name, "%s", name);
  vdl_log_cap_open("");
  return 1;
#else
  return 0;
#endif
}

void vdl_log_step_back(int handed_over) {
#ifndef _WIN32
  if (aside_fd < 0) return;
  std::fflush(stderr);
  // Taken up again only while no other copy has taken it meanwhile; its
  // lines go on at the end of what this copy wrote.
  if (!handed_over && vdl_fd_lock(aside_fd) == 1 && lseek(aside_fd, 0, SEEK_END) >= 0 &&
      dup2(aside_fd, fileno(stderr)) >= 0) {
    vdl_log_cap_open(aside_name);
    struct stat st;
    if (fstat(aside_fd, &st) == 0) vdl_log_count(int(st.st_size < 0x7FFFFFFF ? st.st_size : 0x7FFFFFFF));
  }
  close(aside_fd);
  aside_fd = -1;
#else
  (void)handed_over;
#endif
}
