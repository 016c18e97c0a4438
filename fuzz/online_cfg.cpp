// Fuzz target for "online.cfg": any bytes load without a fault, every setting
// ends inside its rules, and what is saved loads back the same.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "online/online_settings.h"
#include "online/rooms.h"
#include "online/session.h"

namespace {

char work_dir[64];

void remove_work_dir() {
  std::remove(ONLINE_CFG_FILE);
  std::remove(ONLINE_CFG_FILE ".tmp");
  if (chdir("/") == 0) rmdir(work_dir);
}

// The settings file lives in a folder of its own, the working directory.
void enter_work_dir() {
  std::snprintf(work_dir, sizeof work_dir, "/tmp/vdl-fuzz-online-XXXXXX");
  if (!mkdtemp(work_dir) || chdir(work_dir) != 0) std::abort();
  std::atexit(remove_work_dir);
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
}

void check(const online_settings& c) {
  const size_t n = strnlen(c.name, sizeof c.name);
  if (n < 1 || n > 12 || c.name[n - 1] == ' ') std::abort();
  for (size_t i = 0; i < n; ++i) {
    const char ch = c.name[i];
    if (!((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ' || ch == '-' || ch == '_')) std::abort();
  }
  for (const char* p = c.server; *p; ++p)
    if (*p < 0x20 || *p > 0x7E) std::abort();
  if (strnlen(c.server, sizeof c.server) > 63) std::abort();
  if (c.join_port < 1 || c.join_port > 65535 || c.cfg_volume < 0 || c.cfg_volume > 200) std::abort();
  if (c.last_room_id < 0) std::abort();
  if (c.last_room_id > 0) {
    if (!vdl_room_code_valid(c.last_code) || (c.last_side != 1 && c.last_side != 2)) std::abort();
    for (const char* p = c.last_partner; *p; ++p)
      if (*p < 0x20 || *p > 0x7E) std::abort();
  }
}

void load() {
  online_settings_reset();
  vdl_online_init();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static const bool ready = (enter_work_dir(), true);
  (void)ready;
  std::FILE* f = std::fopen(ONLINE_CFG_FILE, "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  load();
  check(online_cfg);

  online_settings first = online_cfg;
  if (!save_cfg()) std::abort();
  load();
  const online_settings& again = online_cfg;
  if (std::strcmp(first.name, again.name) || std::strcmp(first.server, again.server) ||
      std::memcmp(first.join_ip, again.join_ip, 4) || first.join_port != again.join_port ||
      first.cfg_voice != again.cfg_voice || first.cfg_muted != again.cfg_muted ||
      first.cfg_volume != again.cfg_volume || first.cfg_ptt != again.cfg_ptt ||
      first.cfg_join_credit != again.cfg_join_credit || first.last_room_id != again.last_room_id)
    std::abort();
  return 0;
}
