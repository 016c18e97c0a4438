// The polygon builder's settings from the environment: whole-string numbers
// only; a bad value is logged and the default kept.
#include "video/builder_settings.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/env.h"
#include "core/log.h"
#include "video/build_steps.h"
#include "video/builder.h"

namespace pbld {

// Fills one shared settings record from environment variables and hands it to the rest of the
// builder as a plain global. load_settings does the work once and returns at once while the loaded
// flag is set; builder_settings_reload clears that flag so the next call reads the environment
// again. The readers leave their target alone on unset or bad text, so the member initialisers in
// the header supply the defaults.
builder_settings settings;

namespace {

// Whole-string numbers only; anything else is reported and ignored.
bool parse_double(const char* text, double* out) {
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  while (end && (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')) ++end;
  // No digits leaves end at text. The isfinite test is needed because strtod also accepts "inf"
  // and "nan".
  if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool parse_long(const char* text, long* out) {
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  while (end && (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')) ++end;
  if (end == text || *end != '\0' || errno == ERANGE) return false;
  *out = v;
  return true;
}

void bad_setting(const char* name, const char* value, const char* fallback) {
  vdl_log("[3D] %s=\"%s\" is not a usable value; using %s\n", name, value, fallback);
}

// Reads a float setting; keeps the default on a bad value.
void float_setting(const char* name, float* value, const char* fallback) {
  const char* text = vdl_env(name);
  if (!text) return;
  double v;
  // The 1e30 bound keeps the narrowing to float in range.
  if (parse_double(text, &v) && std::fabs(v) < 1e30)
    *value = float(v);
  else
    bad_setting(name, text, fallback);
}

// Reads a non-negative integer setting into `value` (left as is when unset or bad).
void long_setting(const char* name, long* value, long max, const char* fallback) {
  const char* text = vdl_env(name);
  if (!text) return;
  long v;
  if (parse_long(text, &v) && v >= 0 && v <= max)
    *value = v;
  else
    bad_setting(name, text, fallback);
}

}  // namespace

void load_settings() {
  if (settings.loaded) return;
  // Starting from a fresh record makes a reload drop values whose variables have since been unset.
  settings = builder_settings{};
  settings.loaded = true;
  if (const char* t = vdl_env("ENG_GUN_FLASH")) {
    // Levels are percentages, except that 1 means fully on: 0.5 gives 0, 1 gives 100, 1.5 gives 1,
    // 50 gives 50 and 250 gives 100.
    double v;
    if (!parse_double(t, &v))
      bad_setting("ENG_GUN_FLASH", t, "the menu's level");
    else if (v < 1.0)
      settings.flash_override = 0;
    else if (v == 1.0 || v >= 100.0)
      settings.flash_override = 100;
    else
      settings.flash_override = int(v);
  }
  float_setting("VDL_ZNEAR", &settings.znear, "0.0001");
  float_setting("VDL_ZREJECT", &settings.zreject, "-1 (off)");
  float_setting("VDL_XYCULL", &settings.xycull, "4096");
  settings.xycull_all = vdl_env_set("VDL_XYCULL_ALL") != 0;
  long j = 0;
  long_setting("VDL_ZJITTER", &j, long(MAX_DEPTH), "0");
  settings.zjitter = s32(j);
  if (const char* t = vdl_env("VDL_POLYDUMP")) {
    long v;
    // "120" selects build 120, "f120" selects frame 120; a lone "f" leaves no digits and is
    // reported.
    const bool by_frame = (t[0] == 'f');
    if (parse_long(t + (by_frame ? 1 : 0), &v) && v >= 0)
      (by_frame ? settings.polydump_frame : settings.polydump_build) = v;
    else
      bad_setting("VDL_POLYDUMP", t, "off");
  }
  if (const char* t = vdl_env("VDL_K5M1FRAMES")) {
    long a, b;
    // Catches trailing text: "10:20" converts two items, "10:20x" three, and so is refused.
    char tail;
    if (std::sscanf(t, "%ld:%ld%c", &a, &b, &tail) == 2)
      settings.k5m1_from = a, settings.k5m1_to = b;
    else
      bad_setting("VDL_K5M1FRAMES", t, "off");
  }
  long_setting("VDL_K5M1DUMP", &settings.k5m1_dump, 0x7FFFFFFF, "off");
  long_setting("VDL_UVLOG", &settings.uvlog_model, 0xFFFF, "off");
  // Starts at -1 because long_setting refuses negatives and leaves it untouched, which keeps
  // "off".
  long zf = -1;
  long_setting("VDL_ZFIGHT", &zf, long(MAX_DEPTH), "off");
  settings.zfight = s32(zf);
}

}  // namespace pbld

using namespace pbld;

void builder_settings_reload() { settings.loaded = false; }
