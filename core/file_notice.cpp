// Lines about files that cannot be written: on the console once per file,
// in the log each time.
#include "core/file_notice.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "core/log.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

std::mutex told_guard;
std::set<std::string> told;
std::atomic<bool> log_on_console{false};

// The text, or where it does not fit, as much of it as fits with "..." at
// the end, so that a folder cut short is never taken for another one.
void put_whole_or_marked(char* out, size_t size, const char* text) {
  const int n = std::snprintf(out, size, "%s", text);
  if (n >= 0 && size_t(n) >= size && size > 4) std::memcpy(out + size - 4, "...", 4);
}

}  // namespace

void vdl_file_folder(const char* path, char* out, size_t size) {
  const char* slash = std::strrchr(path, '/');
  const std::string folder = !slash ? std::string(".") : slash == path ? std::string("/") : std::string(path, slash);
#ifndef _WIN32
  if (char* real = realpath(folder.c_str(), nullptr)) {
    put_whole_or_marked(out, size, real);
    std::free(real);
    return;
  }
#endif
  put_whole_or_marked(out, size, folder.c_str());
}

namespace {

// The formatted line, and 1 when it is the first told for the file.
int tell(const char* path, std::string* text, const char* format, va_list ap) {
  char small[1024];
  va_list again;
  va_copy(again, ap);
  const int n = std::vsnprintf(small, sizeof small, format, ap);
  if (n >= 0 && size_t(n) >= sizeof small) {
    text->resize(size_t(n) + 1);
    std::vsnprintf(text->data(), text->size(), format, again);
    text->resize(size_t(n));
  } else if (n >= 0) {
    text->assign(small, size_t(n));
  }
  va_end(again);
  char folder[1200];
  vdl_file_folder(path, folder, sizeof folder);
  const char* slash = std::strrchr(path, '/');
  const std::string key = std::string(folder) + "/" + (slash ? slash + 1 : path);
  bool first;
  {
    std::lock_guard<std::mutex> hold(told_guard);
    first = told.insert(key).second;
  }
  if (first) {
    std::fputs(text->c_str(), stdout);
    std::fflush(stdout);
  }
  return first ? 1 : 0;
}

}  // namespace

int vdl_file_notice(const char* path, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text;
  const int first = tell(path, &text, format, ap);
  va_end(ap);
  // While the log is the console (its file could not be opened), the line
  // just said there is the log's.
  if (!first || !log_on_console) vdl_log("%s", text.c_str());
  return first;
}

int vdl_file_console_once(const char* path, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text;
  const int first = tell(path, &text, format, ap);
  va_end(ap);
  return first;
}

void vdl_file_notice_log_on_console(int on) { log_on_console.store(on != 0); }

void vdl_file_notice_reset() {
  std::lock_guard<std::mutex> hold(told_guard);
  told.clear();
}
