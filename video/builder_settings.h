// The polygon builder's settings from the environment, read at the first
// build (and again after builder_settings_reload).
#pragma once
#include "core/types.h"

namespace pbld {

struct builder_settings {
  bool loaded = false;
  int flash_override = -1;  // "ENG_GUN_FLASH" level, -1 when unset
  float znear = 0.0001f;
  float zreject = -1.0f;
  float xycull = 4096.0f;
  bool xycull_all = false;
  s32 zjitter = 0;
  long polydump_build = -1;  // dump the N-th build
  long polydump_frame = -1;  // dump the build at frame N
  long k5m1_from = -1, k5m1_to = -1;
  long k5m1_dump = -1;
  long uvlog_model = -1;
  s32 zfight = -1;
};
extern builder_settings settings;

// Reads the settings unless they are loaded.
void load_settings();

}  // namespace pbld
