// The backup-RAM file. Bank 0 of video RAM is the board's battery-backed RAM;
// it is loaded from a "VDLBKUP1" file at power-on and written back whole, only
// when it changed, through a temporary file that is renamed over the old one.
//
// File layout (65,548 bytes): "VDLBKUP1", the 65,536 bank bytes in guest
// order, then the sum of those bytes as a big-endian u32.
#include "core/backup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/descriptor.h"
#include "core/env.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/startup.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

const char kMagic[8] = {'V', 'D', 'L', 'B', 'K', 'U', 'P', '1'};

// "%s.tmp" of the path must stay within 1,099 characters, so the path itself
// may have at most 1,095.
constexpr size_t kTmpMax = 1099;
constexpr size_t kPathMax = kTmpMax - 4;
constexpr size_t kDefaultMax = 63;

char path_buf[kPathMax + 1];
const char* backup_path;  // null: the backup file is off
u8 backup_on;             // 1 while saving is allowed
u8 backup_saved[BACKUP_DATA];

u8* bank0() { return vram_mem; }

u32 bank_sum(const u8* data) {
  u32 sum = 0;
  for (u32 i = 0; i < BACKUP_DATA; ++i) sum += data[i];
  return sum;
}

// Reads up to one whole file image; returns the byte count.
size_t read_image(std::FILE* f, u8* image) { return std::fread(image, 1, BACKUP_FILE, f); }

// Replaces the file at the path by the temporary file in one step, so that a
// good file stays under the final name whatever happens to the process.
int replace_file(const char* tmp, const char* path) {
  if (std::rename(tmp, path) == 0) return 0;
#ifdef _WIN32
  // This C library cannot rename over an existing file.
  std::remove(path);
  return std::rename(tmp, path);
#else
  return -1;
#endif
}

// Writes the bank to the open temporary file; 0 when every step succeeded.
int write_image(std::FILE* f, const u8* data) {
  u8 sum[4];
  be32_store(sum, bank_sum(data));
  int bad = 0;
  if (std::fwrite(kMagic, 1, sizeof kMagic, f) != sizeof kMagic) bad = 1;
  if (std::fwrite(data, 1, BACKUP_DATA, f) != BACKUP_DATA) bad = 1;
  if (std::fwrite(sum, 1, sizeof sum, f) != sizeof sum) bad = 1;
  if (std::fflush(f) != 0) bad = 1;
#ifndef _WIN32
  // On the disk before the rename makes it the file in use.
  if (!bad && fsync(fileno(f)) != 0 && errno != EINVAL && errno != ENOTSUP) bad = 1;
#endif
  if (std::fclose(f) != 0) bad = 1;
  return bad;
}

}  // namespace

int vdl_backup_parse(const u8* bytes, size_t len, const u8** data) {
  if (!bytes || len < BACKUP_FILE) return 0;
  if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return 0;
  const u8* body = bytes + sizeof kMagic;
  if (bank_sum(body) != be32_load(body + BACKUP_DATA)) return 0;
  if (data) *data = body;
  return 1;
}

void vdl_backup_reset() {
  path_buf[0] = 0;
  backup_path = nullptr;
  backup_on = 0;
  std::memset(backup_saved, 0, sizeof backup_saved);
}

const char* vdl_backup_path() { return backup_path; }

void vdl_backup_load(int window) {
  backup_path = nullptr;
  backup_on = 0;
  std::memcpy(backup_saved, bank0(), BACKUP_DATA);

  const char* env = vdl_env("VDL_BACKUP");
  if (env && env[0]) {
    const size_t n = std::strlen(env);
    if (n > kPathMax) {
      // A cut-down name would be another file: refuse rather than guess.
      vdl_log("[NV] VDL_BACKUP is %zu characters long (at most %zu): the backup file is off\n", n, kPathMax);
      return;
    }
    std::memcpy(path_buf, env, n + 1);
  } else if (window == 1) {
    const int n = std::snprintf(path_buf, sizeof path_buf, "%s%s_backup.nv", vdl_game.prefix, vdl_instance());
    if (n < 0 || size_t(n) > kDefaultMax) {
      vdl_log("[NV] the backup file name is too long: the backup file is off\n");
      return;
    }
  } else {
    return;
  }
  backup_path = path_buf;
  backup_on = 1;

  const char* from = backup_path;
  std::FILE* f = std::fopen(backup_path, "rb");
  const int open_err = f ? 0 : errno;
  char first[kDefaultMax + 1];
  if (!f && open_err == ENOENT && !env && vdl_instance()[0]) {
    // A further copy without a file of its own starts from the first copy's
    // file; it still saves to its own.
    const int n = std::snprintf(first, sizeof first, "%s_backup.nv", vdl_game.prefix);
    if (n > 0 && size_t(n) <= kDefaultMax && (f = std::fopen(first, "rb")) != nullptr) {
      vdl_log("[NV] no %s yet: starting from %s\n", backup_path, first);
      from = first;
    }
  }
  if (!f) {
    if (open_err != ENOENT) {
      // The file is there but unreadable: saving would replace data never
      // seen, so it stays as it is for this run.
      vdl_log("[NV] cannot open %s (%s): the backup RAM starts blank and is not saved in this run\n", backup_path,
              std::strerror(open_err));
      backup_on = 0;
      return;
    }
    vdl_log("[NV] no %s yet: the backup RAM starts blank (the game sets its defaults)\n", backup_path);
    return;
  }

  static u8 image[BACKUP_FILE];
  const size_t got = read_image(f, image);
  std::fclose(f);
  const u8* data = nullptr;
  if (vdl_backup_parse(image, got, &data)) {
    std::memcpy(bank0(), data, BACKUP_DATA);
    std::memcpy(backup_saved, data, BACKUP_DATA);
    vdl_log("[NV] backup RAM loaded from %s\n", from);
  } else {
    vdl_log("[NV] %s is damaged or not ours: ignored (the backup RAM starts blank)\n", from);
  }
}

void vdl_backup_save(int) {
  if (backup_on != 1 || !backup_path || vdl_crashing) return;
  const u8* bank = bank0();
  if (std::memcmp(bank, backup_saved, BACKUP_DATA) == 0) return;

  char tmp[kTmpMax + 1];
  std::snprintf(tmp, sizeof tmp, "%s.tmp", backup_path);  // fits: the path length was checked at load
  std::FILE* f = std::fopen(tmp, "wb");
  if (!f) {
    vdl_log("[NV] cannot write %s\n", tmp);
    backup_on = 0;
    return;
  }
  if (write_image(f, bank) != 0) {
    std::remove(tmp);
    vdl_log("[NV] writing %s failed\n", tmp);
    return;
  }
  if (replace_file(tmp, backup_path) != 0) {
    vdl_log("[NV] cannot replace %s\n", backup_path);
    return;
  }
  std::memcpy(backup_saved, bank, BACKUP_DATA);
  vdl_log("[NV] backup RAM saved to %s\n", backup_path);
}
