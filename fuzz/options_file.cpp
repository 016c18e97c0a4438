// Fuzz target for the options file: any bytes load without a fault, every
// field ends inside its range, and what is saved loads back the same.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/options.h"

namespace {

const std::string& work_dir() {
  static std::string dir = [] {
    char templ[] = "/tmp/vdl-fuzz-options-XXXXXX";
    const char* d = mkdtemp(templ);
    if (!d) std::abort();
    return std::string(d);
  }();
  return dir;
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
  const std::string path = work_dir() + "/quest-options.cfg";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  qoptions o;
  qoptions_load(path.c_str(), &o);
  check_ranges(o);
  if (!qoptions_save(path.c_str(), &o)) std::abort();
  qoptions back;
  qoptions_load(path.c_str(), &back);
  if (std::memcmp(&o, &back, sizeof o) != 0) std::abort();
  return 0;
}
