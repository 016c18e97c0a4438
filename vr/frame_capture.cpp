// Frame dumps. "VDL_FRAME_RANGE" ("first:last:step", defaults 1200, 28500,
// 300) chooses the frames; both settings are read once, at the first frame.
// A file that cannot be written skips that frame's dump; the assets file is
// tried again at the next frame in range.
#include "vr/frame_capture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/env.h"
#include "core/file_replace.h"
#include "core/file_notice.h"
#include "core/log.h"
#include "video/render.h"

namespace {

bool settings_read;
std::string dir;
u32 first = 1200, last = 28500, step = 300;
bool assets_written;

// One decimal field of the range; false when it is no number that fits.
bool parse_field(const char* begin, const char* end, u32* out) {
  if (begin == end || *begin < '0' || *begin > '9') return false;
  u64 v = 0;
  for (const char* p = begin; p < end; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + u64(*p - '0');
    if (v > 0xFFFFFFFFu) return false;
  }
  *out = u32(v);
  return true;
}

void read_settings() {
  settings_read = true;
  const char* d = vdl_env("VDL_FRAME_CAPTURE");
  dir = d ? d : "";
  const char* range = vdl_env("VDL_FRAME_RANGE");
  if (!range) return;
  u32* fields[3] = {&first, &last, &step};
  const char* p = range;
  for (int i = 0; i < 3 && p; ++i) {
    const char* colon = std::strchr(p, ':');
    const char* end = colon ? colon : p + std::strlen(p);
    if (!parse_field(p, end, fields[i]))
      vdl_log("[VDLVR] VDL_FRAME_RANGE field %d is no number; keeping %u\n", i + 1, *fields[i]);
    p = colon ? colon + 1 : nullptr;
  }
}

// "<dir>/<name>" as the system takes a path; false when it is longer, said
// on the console with the folder's name.
bool build_path(char* out, const char* format, u32 n) {
  char name[32];
  std::snprintf(name, sizeof name, format, n);
  const int len = std::snprintf(out, VDL_PATH_MAX, "%s/%s", dir.c_str(), name);
  if (len < 0 || size_t(len) >= VDL_PATH_MAX) {
    vdl_file_notice(dir.c_str(),
                    "[VDLVR] no frame dump into the VDL_FRAME_CAPTURE folder %s: a file's path in it would be %d "
                    "characters long, more than the %zu the system takes\n",
                    dir.c_str(), len, VDL_PATH_MAX - 1);
    return false;
  }
  return true;
}

// A dump file that did not reach the disk: on the console once per file,
// in the log each time. Always false.
bool tell_not_written(const char* path, const char* why) {
  char folder[1200];
  vdl_file_folder(path, folder, sizeof folder);
  vdl_file_notice(path, "[VDLVR] cannot write the frame dump %s in the folder %s (%s)\n", path, folder, why);
  return false;
}

struct render_assets {
  const u8* texture;
  const u32* tile_map;
  const u8* tile_attr;
};

int put_assets(std::FILE* f, const void* data) {
  const render_assets* a = static_cast<const render_assets*>(data);
  bool ok = std::fwrite(a->texture, 1, 0x2000000, f) == 0x2000000;
  ok = ok && std::fwrite(a->tile_map, 4, 0x200000, f) == 0x200000;
  ok = ok && std::fwrite(a->tile_attr, 1, 0x200000, f) == 0x200000;
  return ok ? 0 : 1;
}

bool write_assets() {
  render_assets a = {};
  vdl_render_assets(&a.texture, &a.tile_map, &a.tile_attr);
  if (!a.texture || !a.tile_map || !a.tile_attr) return false;
  char path[VDL_PATH_MAX];
  if (!build_path(path, "assets.bin", 0)) return false;
  const file_replace step = {
      .path = path,
      .write = put_assets,
      .data = &a,
      .keep_temp_after_failed_rename = 0,
      .lock = 0,
  };
  char why[sizeof file_replace_outcome::why + 8];
  if (!vdl_file_replace_told(&step, why, sizeof why)) return tell_not_written(path, why);
  assets_written = true;
  return true;
}

}  // namespace

void vdl_capture_frame(const built_frame* frame, u32 n) {
  if (!settings_read) read_settings();
  if (dir.empty() || step == 0 || n < first || n > last || (n - first) % step != 0) return;
  if (!assets_written && !write_assets()) return;
  char path[VDL_PATH_MAX];
  if (!build_path(path, "frame-%06u.bin", n)) return;
  char why[sizeof file_replace_outcome::why + 8];
  if (!vdl_file_write_whole(path, frame, sizeof *frame, why, sizeof why)) tell_not_written(path, why);
}

void frame_capture_reset() {
  settings_read = false;
  dir.clear();
  first = 1200;
  last = 28500;
  step = 300;
  assets_written = false;
}
