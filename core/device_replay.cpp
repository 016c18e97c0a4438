// Device-read replay ("VDL_ENV"): device reads that nobody models (and
// shared-RAM reads) are answered from a recording, in recorded order, with a
// short look-ahead so that small reorderings still match.
#include "core/device_replay.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "core/board.h"
#include "core/env.h"
#include "core/file_kind.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/screen.h"

namespace {

constexpr size_t ENV_FIRST_ROOM = 4096;
constexpr size_t ENV_WINDOW = 16;

struct env_entry {
  u32 addr;
  u32 value;
  u32 extra;  // the record's last number, kept but not used
  u32 taken;
};

env_entry* env;
size_t env_n, env_cap, env_pos;
int env_loaded;

// ---- the record parser ----------------------------------------------------------
// It reads a record the way "%7s %x %x %x %x" scans one, from a memory buffer
// or from a file read block by block.

struct env_reader {
  const u8* at;
  const u8* end;
  FILE* file;  // refills the block when set
};

u8 env_block[65536];

int rd_peek(env_reader& r) {
  if (r.at == r.end) {
    if (!r.file) return -1;
    const size_t got = std::fread(env_block, 1, sizeof env_block, r.file);
    if (got == 0) return -1;
    r.at = env_block;
    r.end = env_block + got;
  }
  return *r.at;
}

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void skip_space(env_reader& r) {
  int c;
  while ((c = rd_peek(r)) >= 0 && is_space(c)) ++r.at;
}

int hex_digit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The tag: 1 to 7 characters that are not white space (a longer word goes on
// as the next field).
int read_tag(env_reader& r) {
  skip_space(r);
  int n = 0, c;
  while (n < 7 && (c = rd_peek(r)) >= 0 && !is_space(c)) {
    ++r.at;
    ++n;
  }
  return n > 0;
}

// A hexadecimal number: optional sign, optional "0x", digits. Values beyond
// 64 bits saturate; the low 32 bits are kept.
int read_hex(env_reader& r, u32* out) {
  skip_space(r);
  int c = rd_peek(r);
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    ++r.at;
    c = rd_peek(r);
  }
  u64 v = 0;
  int digits = 0;
  bool over = false;
  if (c == '0') {
    ++r.at;
    digits = 1;
    c = rd_peek(r);
    if (c == 'x' || c == 'X') {
      ++r.at;
      c = rd_peek(r);
    }
  }
  for (int d; (d = hex_digit(c)) >= 0; c = rd_peek(r)) {
    if (v >> 60) over = true;
    v = (v << 4) | u64(d);
    ++digits;
    ++r.at;
  }
  if (!digits) return 0;
  if (over) v = ~u64(0);
  if (negative) v = u64(0) - v;
  *out = u32(v);
  return 1;
}

// Reads of addresses the host models itself are never replayed.
int env_keep(u32 a) {
  if (a >= 0x0D000002u && a <= 0x0D000007u) return 0;
  if (vdl_chips_owns(a) || vdl_screen_owns(a)) return 0;
  if (a >= 0x06A08000u && a <= 0x06A087FFu) return 0;
  return 1;
}

size_t env_parse(env_reader& r) {
  std::free(env);
  env = nullptr;
  env_n = env_cap = env_pos = 0;
  for (;;) {
    u32 addr, unused, value, extra;
    if (!read_tag(r) || !read_hex(r, &addr) || !read_hex(r, &unused) || !read_hex(r, &value) || !read_hex(r, &extra))
      break;
    if (!env_keep(addr)) continue;
    if (env_n == env_cap) {
      const size_t room = env_cap ? env_cap * 2 : ENV_FIRST_ROOM;
      void* grown = room <= SIZE_MAX / sizeof(env_entry) ? std::realloc(env, room * sizeof(env_entry)) : nullptr;
      if (!grown) {
        vdl_log("[VDL] no memory for more device reads to replay, keeping %zu\n", env_n);
        break;
      }
      env = static_cast<env_entry*>(grown);
      env_cap = room;
    }
    env[env_n++] = env_entry{addr, value, extra, 0};
  }
  return env_n;
}

void env_load_file() {
  env_loaded = 1;
  const char* path = vdl_env("VDL_ENV");
  if (!path) return;
  int err = 0;
  const char* kind = nullptr;
  FILE* f = vdl_open_regular(path, &err, &kind);
  if (!f) {
    if (kind)
      vdl_log("[VDL] VDL_ENV %s is %s, not a regular file: ignored\n", path, kind);
    else
      vdl_log("[VDL] cannot open %s (%s)\n", path, std::strerror(err));
    return;
  }
  env_reader r{nullptr, nullptr, f};
  const size_t n = env_parse(r);
  std::fclose(f);
  vdl_log("[VDL] %zu device reads to replay from %s\n", n, path);
}

}  // namespace

size_t vdl_env_load_text(const char* text, size_t len) {
  env_loaded = 1;
  const u8* at = reinterpret_cast<const u8*>(text);
  env_reader r{at, len ? at + len : at, nullptr};
  return env_parse(r);
}

int env_take(u32 phys, u32* value) {
  if (!env_loaded) env_load_file();
  if (env_n == 0) return 0;
  const size_t end = env_n - env_pos > ENV_WINDOW ? env_pos + ENV_WINDOW : env_n;
  for (size_t i = env_pos; i < end; ++i) {
    env_entry& e = env[i];
    if (e.taken || e.addr != phys) continue;
    e.taken = 1;
    *value = e.value;
    ++vdl_env_hits;
    while (env_pos < env_n && env[env_pos].taken) ++env_pos;
    return 1;
  }
  ++vdl_env_miss;
  return 0;
}
