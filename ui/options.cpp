// The options file "quest-options.cfg": one "key=value" line a setting.
// Loading starts from the defaults and takes each valid line on its own, so a
// damaged file still gives every setting it holds intact. Saving writes the
// whole record to "<path>.tmp" and renames it over the file, so that a crash
// or a full disk in the middle of a save leaves the previous file whole; a
// folder, device or read-only file at the path is never replaced.
#include "ui/options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/file_kind.h"
#include "core/file_notice.h"
#include "core/file_replace.h"
#include "core/log.h"
#include "core/text_lines.h"

const qres_preset resolution_presets[6] = {
    {0, 0}, {1280, 1344}, {1680, 1760}, {2550, 2640}, {2940, 3080}, {3360, 3520},
};

namespace {

enum Width { U8, S32 };

// The longest line that is judged; a longer one is ignored whole.
constexpr size_t kLineMax = 127;

struct Key {
  const char* name;
  size_t offset;
  Width width;
  s32 lo, hi;
};

// In the order the file is written.
const Key kKeys[] = {
    {"resolution", offsetof(qoptions, resolution), S32, 0, 5},
    {"texture_filtering", offsetof(qoptions, texture_filtering), U8, 0, 1},
    {"laser_enabled", offsetof(qoptions, laser_enabled), U8, 0, 1},
    {"physical_crouch", offsetof(qoptions, physical_crouch), U8, 0, 1},
    {"left_handed", offsetof(qoptions, left_handed), U8, 0, 1},
    {"gun_pitch", offsetof(qoptions, gun_pitch), S32, -60, 60},
    {"world_scale", offsetof(qoptions, world_scale), S32, 25, 400},
    {"view_distance", offsetof(qoptions, view_distance), S32, 0, 100},
    {"tracer_enabled", offsetof(qoptions, tracer_enabled), U8, 0, 1},
    {"gun_offset_y_mm", offsetof(qoptions, gun_offset_y_mm), S32, -200, 200},
    {"gun_offset_z_mm", offsetof(qoptions, gun_offset_z_mm), S32, -200, 200},
    {"player_side", offsetof(qoptions, player_side), S32, 1, 2},
    {"game_volume", offsetof(qoptions, game_volume), S32, 0, 100},
    {"skip_startup", offsetof(qoptions, skip_startup), U8, 0, 1},
};

void set_defaults(qoptions* o) {
  std::memset(o, 0, sizeof *o);
  o->laser_enabled = 1;
  o->physical_crouch = 0;
  o->left_handed = 0;
  o->gun_pitch = 0;
  o->world_scale = 100;
  o->view_distance = 0;
  o->tracer_enabled = 0;
  o->gun_offset_y_mm = 0;
  o->gun_offset_z_mm = 0;
  o->player_side = 1;
  o->texture_filtering = 1;
  o->resolution = 0;
  o->game_volume = 100;
  o->skip_startup = 0;
}

void store(qoptions* o, const Key& k, s32 v) {
  u8* field = reinterpret_cast<u8*>(o) + k.offset;
  if (k.width == U8) {
    *field = u8(v);
  } else {
    std::memcpy(field, &v, 4);
  }
}

s32 fetch(const qoptions* o, const Key& k) {
  const u8* field = reinterpret_cast<const u8*>(o) + k.offset;
  if (k.width == U8) return *field ? 1 : 0;
  s32 v;
  std::memcpy(&v, field, 4);
  return v;
}

// The value text after "=": a decimal integer with optional leading white
// space and sign, and nothing but white space after it. 0 when it is not one
// or does not fit.
int parse_value(const char* text, long* out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (end == text || errno == ERANGE) return 0;
  while (*end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  if (*end) return 0;
  *out = v;
  return 1;
}

// What one line is: a setting taken, a key with an unusable value, a key
// that is none of the table's, or no "key=value" line at all (blank lines
// are nothing to say).
enum Verdict { TAKEN, BAD_VALUE, UNKNOWN_KEY, NO_SETTING, BLANK };

Verdict apply_line(qoptions* o, const char* line, int* key) {
  for (int i = 0; i < int(sizeof kKeys / sizeof kKeys[0]); ++i) {
    const Key& k = kKeys[i];
    const size_t n = std::strlen(k.name);
    if (std::strncmp(line, k.name, n) != 0 || line[n] != '=') continue;
    *key = i;
    long v = 0;
    if (!parse_value(line + n + 1, &v) || v < k.lo || v > k.hi) return BAD_VALUE;
    store(o, k, s32(v));
    return TAKEN;
  }
  if (line[std::strspn(line, " \t")] == 0) return BLANK;
  return std::strchr(line, '=') ? UNKNOWN_KEY : NO_SETTING;
}

// Says why a line is ignored, or that a key is set again, by its line.
void note_line(line_notes* notes, int line, const char* text, Verdict v, int key, int first_line) {
  char shown[48];
  vdl_line_shown(shown, sizeof shown, text, 40);
  if (v == BAD_VALUE) {
    const Key& k = kKeys[key];
    char takes[48];
    if (k.hi == k.lo + 1)
      std::snprintf(takes, sizeof takes, "%d or %d", int(k.lo), int(k.hi));
    else
      std::snprintf(takes, sizeof takes, "a whole number from %d to %d", int(k.lo), int(k.hi));
    vdl_line_note(notes, line, "%s ignored: %s takes %s", shown, k.name, takes);
  } else if (v == UNKNOWN_KEY) {
    const size_t n = std::strcspn(text, "=");
    vdl_line_shown(shown, sizeof shown, text, n < 40 ? n : 40);
    vdl_line_note(notes, line, "unknown key \"%s\" ignored", shown);
  } else if (v == NO_SETTING) {
    vdl_line_note(notes, line, "\"%s\" is no setting (key=value): ignored", shown);
  } else if (v == TAKEN && first_line) {
    vdl_line_note(notes, line, "%s set again (first on line %d): this later value is used", kKeys[key].name,
                  first_line);
  }
}

// The fourteen lines, in the order of the table.
int write_options(std::FILE* f, const void* data) {
  const qoptions* o = static_cast<const qoptions*>(data);
  s32 v[14];
  for (int i = 0; i < 14; ++i) v[i] = fetch(o, kKeys[i]);
  const int n = std::fprintf(f,
                             "resolution=%d\ntexture_filtering=%d\nlaser_enabled=%d\nphysical_crouch=%d\n"
                             "left_handed=%d\ngun_pitch=%d\nworld_scale=%d\nview_distance=%d\ntracer_enabled=%d\n"
                             "gun_offset_y_mm=%d\ngun_offset_z_mm=%d\nplayer_side=%d\ngame_volume=%d\n"
                             "skip_startup=%d\n",
                             v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13]);
  return n > 0 ? 0 : 1;
}

}  // namespace

void qoptions_load(const char* path, qoptions* o) {
  set_defaults(o);
  if (!path) return;
  vdl_replace_clear_leftovers(path, 0, "[OPTIONS]");
  int err = 0;
  const char* kind = nullptr;
  std::FILE* f = vdl_open_regular(path, &err, &kind);
  if (!f) {
    if (kind)
      vdl_log("[OPTIONS] %s is %s, not a settings file: the defaults stand\n", path, kind);
    else if (err != ENOENT)
      vdl_log("[OPTIONS] cannot read %s (%s): the defaults stand\n", path, std::strerror(err));
    return;
  }
  char buf[128];
  size_t len = 0;
  int long_lines = 0, line = 0, first_long = 0;
  int seen[sizeof kKeys / sizeof kKeys[0]] = {};  // the first line of each key, 0 when none yet
  line_notes notes = {.tag = "[OPTIONS]", .file = path, .limit = 32, .told = 0, .untold = 0};
  while (vdl_read_line(f, buf, sizeof buf, &len)) {
    ++line;
    if (len > kLineMax) {
      // Judged in pieces, the tail of a long comment could pass for a setting.
      if (!long_lines++) first_long = line;
      continue;
    }
    int key = -1;
    const Verdict v = apply_line(o, buf, &key);
    note_line(&notes, line, buf, v, key, key >= 0 ? seen[key] : 0);
    if (key >= 0 && !seen[key]) seen[key] = line;
  }
  std::fclose(f);
  vdl_line_notes_end(&notes);
  if (long_lines)
    vdl_log("[OPTIONS] %s: %d line(s) longer than %zu characters ignored whole (the first is line %d)\n", path,
            long_lines, kLineMax, first_long);
}

bool qoptions_save(const char* path, const qoptions* o) {
  if (!path || !*path) return false;
  const file_replace step = {
      .path = path,
      .write = write_options,
      .data = o,
      .keep_temp_after_failed_rename = 0,
      .lock = 1,
  };
  file_replace_outcome out;
  const int r = vdl_file_replace(&step, &out);
  if (r == REPLACE_OK) return true;
  char folder[1200];
  vdl_file_folder(path, folder, sizeof folder);
  if (r == REPLACE_IN_USE)
    // Saving over the other copy's file would undo its changes.
    vdl_file_notice(path,
                    "[OPTIONS] %s in the folder %s %s: this copy does not save to it, and the settings changed now "
                    "last only until the program ends\n",
                    path, folder, out.why);
  else if (r == REPLACE_REFUSED)
    vdl_log("[OPTIONS] %s %s: it is not replaced, and the settings changed now last only until the program ends\n",
            path, out.why);
  else if (r == REPLACE_NO_TEMP)
    vdl_file_notice(path, "[OPTIONS] cannot write %s in the folder %s (%s): the settings changed now are not saved\n",
                    out.temp, folder, out.why);
  else
    vdl_file_notice(path, "[OPTIONS] saving %s in the folder %s failed (%s): the settings changed now are not saved\n",
                    path, folder, out.why);
  return false;
}

void qcover_calibrate(qcover* c, float head_height) {
  if (!std::isfinite(head_height)) return;
  c->upright = head_height;
  c->calibrated = 1;
  c->crouched = 0;
}

bool qcover_pedal(qcover* c, float head_height, bool enabled) {
  if (!enabled || !c->calibrated || !std::isfinite(head_height)) return false;
  const float drop = c->upright - head_height;
  if (drop >= 0.20f) {
    c->crouched = 1;
    return false;
  }
  if (drop <= 0.12f) {
    c->crouched = 0;
    return true;
  }
  return !c->crouched;
}
