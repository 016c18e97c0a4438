// Scripted inputs. Each setting is a list of entries separated by ",". An
// entry is read from its start; the list ends at the first entry that gives
// fewer than its required fields, and after an entry the text is skipped up
// to and past the next ",".
#include "core/scripted_inputs.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/descriptor.h"
#include "core/env.h"
#include "core/inputs.h"
#include "core/log.h"
#include "core/scan_text.h"
#include "sound/h8_host.h"

namespace {

struct press_entry {  // "%x@%u+%u"
  u32 bits, first, count;
};
struct aim_entry {  // "%f:%f@%u"
  float x, y;
  u32 first;
};
struct analog_entry {  // "%u:%x@%u"
  u32 channel, value, frame;
};
struct reel_entry {  // "%d@%u+%u"
  s32 amount;
  u32 first, count;
};

bool loaded;
bool press_on;
std::vector<press_entry> press;
std::vector<aim_entry> aim;
std::vector<analog_entry> analog;
std::vector<reel_entry> reel;

// Each reader returns the number of fields it got, as formatted input counts.
int read_press(const char** p, press_entry* e) {
  if (!scan_u32(p, 16, &e->bits)) return 0;
  if (!scan_lit(p, '@') || !scan_u32(p, 10, &e->first)) return 1;
  e->count = 1;
  if (!scan_lit(p, '+') || !scan_u32(p, 10, &e->count)) return 2;
  return 3;
}

int read_aim(const char** p, aim_entry* e) {
  if (!scan_f32(p, &e->x)) return 0;
  if (!scan_lit(p, ':') || !scan_f32(p, &e->y)) return 1;
  if (!scan_lit(p, '@') || !scan_u32(p, 10, &e->first)) return 2;
  // A position that is no number cannot be placed on the gun range.
  if (!std::isfinite(e->x) || !std::isfinite(e->y)) return 2;
  return 3;
}

int read_analog(const char** p, analog_entry* e) {
  if (!scan_u32(p, 10, &e->channel)) return 0;
  if (!scan_lit(p, ':') || !scan_u32(p, 16, &e->value)) return 1;
  if (!scan_lit(p, '@') || !scan_u32(p, 10, &e->frame)) return 2;
  return 3;
}

int read_reel(const char** p, reel_entry* e) {
  if (!scan_s32(p, &e->amount)) return 0;
  if (!scan_lit(p, '@') || !scan_u32(p, 10, &e->first)) return 1;
  e->count = 1;
  if (!scan_lit(p, '+') || !scan_u32(p, 10, &e->count)) return 2;
  return 3;
}

template <class Entry>
void parse_list(const char* name, const char* text, int required, int (*read)(const char**, Entry*),
                std::vector<Entry>* out) {
  out->clear();
  if (!text) return;
  const char* p = text;
  while (p) {
    Entry e{};
    const char* q = p;
    if (read(&q, &e) < required) {
      // The end of the text, or a trailing ",", ends the list quietly.
      const char* s = p + std::strspn(p, " \t");
      if (*s) {
        const size_t len = std::strcspn(s, ",");
        vdl_log("[VDL] %s: entry \"%.*s\" is malformed; the list ends there\n", name, int(len > 64 ? 64 : len), s);
      }
      break;
    }
    out->push_back(e);
    p = std::strchr(p, ',');
    if (p) ++p;
  }
}

void load() {
  loaded = true;
  press_on = vdl_env_set("VDL_PRESS");
  if (!press_on) return;
  parse_list("VDL_PRESS", vdl_env("VDL_PRESS"), 2, read_press, &press);
  parse_list("VDL_AIM", vdl_env("VDL_AIM"), 3, read_aim, &aim);
  parse_list("VDL_ANALOG", vdl_env("VDL_ANALOG"), 3, read_analog, &analog);
  parse_list("VDL_REEL", vdl_env("VDL_REEL"), 2, read_reel, &reel);
}

// first <= frame < first + count, without wrapping past the largest frame.
bool in_span(u32 frame, u32 first, u32 count) { return frame >= first && frame - first < count; }

// A fraction of the gun range in the I/O board's units, truncated; positions
// beyond the 16-bit range stop at its ends.
u16 gun_unit(float fraction, u16 span, u16 origin) {
  const float v = fraction * float(span) + float(origin);
  if (!(v >= 0.0f)) return 0;
  if (v >= 65535.0f) return 65535;
  return u16(v);
}

}  // namespace

void scripted_inputs_frame(u32 frame) {
  if (!loaded) load();
  if (!press_on) return;
  u16 word = 0;
  for (const press_entry& e : press)
    if (in_span(frame, e.first, e.count)) word = u16(word | e.bits);
  vdl_inputs = word;
  for (const aim_entry& e : aim) {
    if (frame < e.first) continue;
    g_pz31_gun_x = gun_unit(e.x, vdl_game.gun_x_span, vdl_game.gun_x0);
    g_pz31_gun_y = gun_unit(e.y, vdl_game.gun_y_span, vdl_game.gun_y0);
  }
  for (const analog_entry& e : analog)
    if (frame == e.frame && e.channel < 8) vdl_analog_in[e.channel] = u16(e.value);
  for (const reel_entry& e : reel)
    if (in_span(frame, e.first, e.count)) vdl_reel_wind(e.amount);
}

void scripted_inputs_reset() {
  loaded = false;
  press_on = false;
  press.clear();
  aim.clear();
  analog.clear();
  reel.clear();
}
