// Environment settings.
#include "core/env.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Reads and sets environment variables, turns their text into numbers and checks that a path's
// folder can be written. The strict parsers share one digit check and leave the output untouched
// on failure, while the automatic one accepts whatever strtoull does.
const char* vdl_env(const char* name) { return std::getenv(name); }

int vdl_env_set(const char* name) { return std::getenv(name) != nullptr; }

void vdl_setenv(const char* name, const char* value) { setenv(name, value, 1); }

u64 vdl_parse_auto(const char* text) {
  if (!text) return 0;
  return std::strtoull(text, nullptr, 0);
}

namespace {

// The whole text as digits of the base, within the u64 range.
int parse_digits(const char* text, int base, u64* out) {
  const char* p = text;
  for (; *p; ++p) {
    const char c = *p;
    // Checked by hand because strtoull would also accept leading spaces, a sign or trailing text.
    const bool digit = (c >= '0' && c <= '9') || (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    if (!digit) return 0;
  }
  if (p == text) return 0;
  // strtoull sets errno only on failure, so an old ERANGE would refuse a good number;
  // 18446744073709551615 passes, one more does not.
  errno = 0;
  const unsigned long long v = std::strtoull(text, nullptr, base);
  if (errno == ERANGE) return 0;
  *out = u64(v);
  return 1;
}

}  // namespace

int vdl_parse_decimal(const char* text, u64* out) { return text ? parse_digits(text, 10, out) : 0; }

int vdl_parse_hex(const char* text, u64* out) { return text ? parse_digits(text, 16, out) : 0; }

int vdl_parse_whole(const char* text, u64* out) {
  if (!text) return 0;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return parse_digits(text + 2, 16, out);
  return parse_digits(text, 10, out);
}

int vdl_path_writable(const char* path, char* why, size_t size) {
  const char* slash = std::strrchr(path, '/');
  // "a.log" gives ".", "/a.log" gives "/" and "/tmp/a.log" gives "/tmp".
  const std::string folder = !slash ? std::string(".") : slash == path ? std::string("/") : std::string(path, slash);
  if (access(folder.c_str(), W_OK | X_OK) == 0) return 1;
  std::snprintf(why, size, "%s: %s", folder.c_str(), std::strerror(errno));
  return 0;
}
