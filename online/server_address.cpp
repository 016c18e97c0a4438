// The lobby server's address as the player writes it, checked and written
// in its plain form: a host name or IPv4 address, optionally ":port".
#include "online/server_address.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "online/session_state.h"

// Works on a private copy of the host and writes out only after the last check passes, so a
// refused text leaves the caller's buffer as it was. The text is split at the first colon. The
// port is read as a number, and the host is walked once to lower its case, check its labels and
// learn whether it is an IPv4 address. "Example.COM:0080" becomes "example.com:80". The messages
// are string literals, so the caller frees nothing.
const char* online_check_server(const char* text, char out[64]) {
  if (!text || !text[0]) return "Enter a hostname or IPv4 address.";
  if (strnlen(text, 64) >= 64) return "The server address must be at most 63 characters.";
  char host[64];
  const char* colon = std::strchr(text, ':');
  unsigned port = 0;
  bool has_port = false;
  if (colon) {
    const char* q = colon + 1;
    if (!*q) return "Enter a port from 1 to 65535 after the colon.";
    for (const char* r = q; *r; ++r)
      if (*r < '0' || *r > '9') return "Use host:port, without https:// or a path.";
    for (; *q; ++q) {
      port = port * 10 + unsigned(*q - '0');
      // Checked after each digit, so port stays small enough for the next multiplication however
      // many digits follow.
      if (port > 65535) return "The port must be from 1 to 65535.";
    }
    if (port == 0) return "The port must be from 1 to 65535.";
    has_port = true;
    std::memcpy(host, text, size_t(colon - text));
    host[colon - text] = 0;
  } else {
    copy_field(host, sizeof host, text);
  }
  if (!host[0]) return "Enter a hostname or IPv4 address.";
  bool label_start = true;
  char prev = 0;
  bool numeric = true;
  for (char* h = host; *h; ++h) {
    *h = char(std::tolower(static_cast<unsigned char>(*h)));
    const char c = *h;
    if (c == '.') {
      // Refuses an empty label, as in "a..b", and a label ending in a hyphen. One dot at the very
      // end of a name passes.
      if (label_start || prev == '-') return "Use a valid hostname or IPv4 address.";
      label_start = true;
    } else {
      const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
      if (!ok || (c == '-' && label_start)) return "Use letters, digits, dots and hyphens for the host.";
      // Stays true for digits and dots only, so "1.2.3" is refused as an incomplete IPv4 address,
      // not taken for a name.
      if (!(c >= '0' && c <= '9')) numeric = false;
      label_start = false;
    }
    prev = c;
  }
  if (prev == '-') return "A hostname cannot end with a hyphen.";
  char result[64];
  if (numeric) {
    unsigned part[4] = {0, 0, 0, 0};
    int count = 0, digits = 0;
    const char* h = host;
    // The closing zero is visited too, so the last number is counted as one before a dot is.
    for (;; ++h) {
      if (*h >= '0' && *h <= '9') {
        if (count >= 4) return "Enter a complete IPv4 address, such as 192.168.1.20.";
        if (++digits > 3) return "IPv4 addresses need four numbers from 0 to 255.";
        part[count] = part[count] * 10 + unsigned(*h - '0');
        if (part[count] > 255) return "IPv4 addresses need four numbers from 0 to 255.";
        continue;
      }
      if (digits == 0) return "Enter a complete IPv4 address, such as 192.168.1.20.";
      ++count;
      digits = 0;
      if (!*h) break;
    }
    if (count != 4) return "Enter a complete IPv4 address, such as 192.168.1.20.";
    std::snprintf(result, sizeof result, "%u.%u.%u.%u", part[0], part[1], part[2], part[3]);
  } else {
    copy_field(result, sizeof result, host);
  }
  if (has_port) {
    char with_port[80];
    // The plain form is never longer than the text that came in, so it fits 64 bytes again.
    std::snprintf(with_port, sizeof with_port, "%s:%u", result, port);
    copy_field(result, sizeof result, with_port);
  }
  copy_field(out, 64, result);
  return nullptr;
}
