// Fuzz target for the options file: any bytes load without a fault, every
// field ends inside its range, and what is saved loads back the same.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/options.h"

namespace {

char work_dir[64];

void remove_work_dir() {
  const std::string dir = work_dir;
  std::remove((dir + "/quest-options.cfg").c_str());
  std::remove((dir + "/quest-options.cfg.tmp").c_str());
  rmdir(dir.c_str());
}

// A folder of its own for the file, removed when the fuzzer ends.
const char* file_path() {
  static std::string path = [] {
    std::snprintf(work_dir, sizeof work_dir, "/tmp/vdl-fuzz-options-XXXXXX");
    if (!mkdtemp(work_dir)) std::abort();
    return std::string(work_dir) + "/quest-options.cfg";
  }();
  static const int registered = std::atexit(remove_work_dir);
  (void)registered;
  return path.c_str();
}

void check_ranges(const qoptions& o) {
  auto in = [](int v, int lo, int hi) {
    if (v < lo || v > hi) std::abort();
  };
  in(o.laser_enabled, 0, 1);
  in(o.physical_crouch, 0, 1);
  in(o.left_handed, 0, 1);
  in(o.gun_pitch, -60, 60);
  in(o.world_scale, 25, 400);
  in(o.view_distance, 0, 100);
  in(o.tracer_enabled, 0, 1);
  in(o.gun_offset_y_mm, -200, 200);
  in(o.gun_offset_z_mm, -200, 200);
  in(o.player_side, 1, 2);
  in(o.texture_filtering, 0, 1);
  in(o.resolution, 0, 5);
  in(o.game_volume, 0, 100);
  in(o.skip_startup, 0, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const char* path = file_path();
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  qoptions o;
  qoptions_load(path, &o);
  check_ranges(o);
  if (!qoptions_save(path, &o)) std::abort();
  qoptions back;
  qoptions_load(path, &back);
  if (std::memcmp(&o, &back, sizeof o) != 0) std::abort();
  return 0;
}
