// Stand-in for the front end's input, pause, start-up skip, recoil, scene,
// batch, gun and menu-host modules until they are built: the shared state
// and the rules every module applies, with effects that do nothing.
#include <SDL.h>

#include <cstring>

#include "core/inputs.h"
#include "core/log.h"
#include "online/online_menu.h"
#include "sound/audio_out.h"
#include "vr/front_end_internal.h"
#include "vr/gl_batch.h"
#include "vr/gun.h"
#include "vr/input_word.h"
#include "vr/menu_host.h"
#include "vr/neighbours.h"
#include "vr/pause.h"
#include "vr/recoil.h"
#include "vr/scene.h"
#include "vr/startup_skip.h"

// Holds the front end's shared state and its table of services, with small versions of the
// functions that work on them. State is reset once during static initialisation, so fe is usable
// before main runs. Pause, input and volume follow real rules on fe, while drawing, gun and recoil
// calls return fixed values or do nothing.
front_end_state fe;

namespace {
u64 sdl_counter() { return SDL_GetPerformanceCounter(); }
u64 sdl_frequency() { return SDL_GetPerformanceFrequency(); }
u64 sdl_ticks_ms() { return SDL_GetTicks64(); }
bool no_session() { return false; }
int no_window() { return 0; }
void nothing() {}
void nothing_int(int) {}
void nothing_view(online_view*) {}
void nothing_hand(u32) {}
// Runs after fe is set up but before fe_svc further down is initialised, so fe_state_reset must
// not call a service.
struct initial_state {
  initial_state() { fe_state_reset(); }
} initial_state_at_start;
}  // namespace

// Each entry gets a callable function, so callers need no null test. Only the volume and the three
// SDL clock entries lead to something outside this table's no-ops.
fe_services fe_services_default() {
  fe_services s;
  s.online_session = no_session;
  s.online_startup_left = no_window;
  s.online_startup_skipping = nothing;
  s.online_set_startup_skip = nothing_int;
  s.online_restart_game = nothing;
  s.online_leave = nothing;
  s.online_set_volume = nothing_int;
  s.online_get_view = nothing_view;
  s.audio_volume = vdl_audio_volume;
  s.gl_set_filter = nothing_int;
  s.haptic_pulse = nothing_hand;
  s.haptic_stop = nothing_hand;
  s.set_performance = nothing_int;
  s.counter = sdl_counter;
  s.frequency = sdl_frequency;
  s.ticks_ms = sdl_ticks_ms;
  return s;
}
fe_services fe_svc = fe_services_default();

void fe_state_reset() {
  std::memset(&fe, 0, sizeof fe);
  // The options must be loaded before the lines below, which derive the weapon hand and the boot
  // copies from them.
  qoptions_load(nullptr, &fe.options);
  fe.options_saved = 1;
  fe.active_weapon_hand = fe.options.left_handed ? 0 : 1;
  // With w = 1 and the rest 0 this is the identity rotation; four zeros would not be a rotation.
  fe.gun_rotation[3] = 1;
  // Copies of the loaded values, which later option changes leave alone.
  fe.boot_player_side = fe.options.player_side;
  fe.boot_resolution = fe.options.resolution;
}
void fe_apply_volume() {
  // Pausing mutes the game unless an online session is running. A game_volume of 80 is sent as 0
  // while paused offline, and as 80 again on resume if focused and not skipping.
  const bool heard = (fe.focused || fe.desktop) && !fe.skipping && (!fe.paused || fe_svc.online_session());
  fe_svc.audio_volume(heard ? fe.options.game_volume : 0);
}
void fe_inputs_neutral() {
  fe.pedal = fe.trigger = 0.0f;
  fe.fire_output_down = fe.shot_needs_release = fe.shot_pending = 0;
  // During a replay the input word belongs to the replay and is left untouched.
  if (!fe.replay_input) vdl_inputs = 0;
}

void pz31_input_update() {
  if (fe.replay_input) return;
  u16 word = 0;
  // The word is rebuilt from 0 on each call, so letting go clears the bit. A pull of exactly 0.55
  // does not yet fire.
  if (fe.focused && !fe.paused && fe.trigger > 0.55f) word |= IN_TRIGGER;
  fe.fire_output_down = (word & IN_TRIGGER) ? 1 : 0;
  g_pz31_gun_off = fe.aim_valid ? 0 : 1;
  vdl_inputs = word;
}
// A repeated request restarts the count at 48 instead of adding to it.
void fe_coin_request() { fe.coin_frames = 48; }

void set_paused(int open, int) {
  // Tested before fe.paused changes, so only a real opening asks for a new placement; opening an
  // open menu leaves the panel where it is.
  if (open && !fe.paused) fe.menu_placed = 0;
  fe.paused = open ? 1 : 0;
  fe.game_deadline = 0;
  fe_inputs_neutral();
}
void fe_resume() { set_paused(0, -1); }
void qhost_online_menu(bool open) { set_paused(open, 4); }
bool qhost_online_menu_open() { return fe.paused; }
void qhost_test(const char*, const char*) {}

u8 skip_update() { return 0; }
recoil_values recoil_frame(u64) { return recoil_values{0, 0, 0}; }

float qvr_world_scale = 1.0f;
float qvr_view_distance = 0.0f;
int qvr_flat_view = 0;
float qvr_units_per_meter = 2.0f / 3.0f;
bool qvr_flat_camera(float* cx, float* cy, float* f) {
  *cx = 320;
  *cy = 240;
  *f = 500;
  return false;
}
bool qvr_aim(const float*, const float*, float*, float*, float*) { return false; }

u8 qgl_init() { return 1; }
void qgl_shutdown() {}
void qgl_target(int, GLuint) {}
void qgl_eye(const float*, const float*) {}
void qgl_flat_camera(float, float, float) {}
void qgl_pointer(const float*, const float*) {}
void qgl_tracer(const float*, const float*, float) {}
void qgl_flush() {}

u8 qgun_load_weapon(int, const char*) { return 1; }
u8 qgun_init(const char*) { return 1; }
void qgun_shutdown() {}
// 12 bytes are three floats: the muzzle is put at the gun's own position.
void qgun_muzzle(float out[3], const float position[3], const float*) { std::memcpy(out, position, 12); }
void qgun_draw(const float*, const float*, float*, float*, float, float, float) {}

qmenu_host menu_host;
int menu_get(int) { return 0; }
void menu_set(int item, int value) {
  // Only the aiming item is handled. Value 0 selects the laser, 1 the tracer, and any other value,
  // such as 2, turns both off, so the two flags are never set together here.
  if (item != 1) return;
  fe.options.laser_enabled = value == 0;
  fe.options.tracer_enabled = value == 1;
  // Ends a tracer still on show from the previous choice.
  fe.tracer.active = 0;
  // Saving comes first because the log line prints the result it leaves in options_saved.
  fe_save_options();
  vdl_log("[OPTIONS] aiming %s; saved %d\n", value == 0 ? "LASER" : value == 1 ? "TRACER" : "OFF", fe.options_saved);
}
void menu_action(int) {}
void menu_host_status() {}
u8 fe_save_options() {
  fe.options_saved = qoptions_save(FE_OPTIONS_FILE, &fe.options) ? 1 : 0;
  return fe.options_saved;
}
