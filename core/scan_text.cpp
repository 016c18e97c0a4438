// Overflow-safe field readers with the formatted-input rules of the C library.
#include "core/scan_text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

int scan_u32(const char** p, int base, u32* out) {
  const char* s = *p;
  char* end = nullptr;
  // The library sets errno on overflow but doesn't clear it on success, so a stale ERANGE would
  // turn a good number into 0xFFFFFFFF.
  errno = 0;
  const unsigned long long v = std::strtoull(s, &end, base);
  if (end == s) return 0;
  // Negative texts and numbers past 32 bits saturate instead of wrapping.
  *out = (errno == ERANGE || v > 0xFFFFFFFFull) ? 0xFFFFFFFFu : u32(v);
  *p = end;
  return 1;
}

int scan_s32(const char** p, s32* out) {
  const char* s = *p;
  char* end = nullptr;
  errno = 0;
  // Beyond 64 bits strtoll returns its own limit, which the clamp below narrows too, so errno
  // needs no test.
  const long long v = std::strtoll(s, &end, 10);
  if (end == s) return 0;
  *out = v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : s32(v);
  *p = end;
  return 1;
}

int scan_f32(const char** p, float* out) {
  const char* s = *p;
  char* end = nullptr;
  const float v = std::strtof(s, &end);
  if (end == s) return 0;
  *out = v;
  *p = end;
  return 1;
}

// Skips no blanks, unlike the number readers.
int scan_lit(const char** p, char c) {
  if (**p != c) return 0;
  ++*p;
  return 1;
}

int scan_atoi(const char* text) {
  if (!text) return 0;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text) return 0;
  return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : int(v);
}

static int is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

int scan_decimal(const char* text, u64* out) {
  if (!text) return 0;
  const char* s = text;
  while (is_blank(*s)) ++s;
  // Refuses a sign as well as an empty text.
  if (*s < '0' || *s > '9') return 0;
  u64 v = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    const u64 d = u64(*s - '0');
    // Tested before multiplying: at v = 1844674407370955161 a digit 5 still fits, 6 saturates.
    // Once at the maximum, v stays there.
    v = v > (UINT64_MAX - d) / 10 ? UINT64_MAX : v * 10 + d;
  }
  while (is_blank(*s)) ++s;
  // Anything left over, as in "12a", fails with *out untouched.
  if (*s) return 0;
  *out = v;
  return 1;
}
