// The front end's shared state, the table of the neighbours it calls, and the
// two rules every module applies alike: the audible volume and the neutral
// inputs.
#include <SDL.h>

#include <cstring>

#include "core/env.h"
#include "core/inputs.h"
#include "online/online_menu.h"
#include "vr/front_end_internal.h"
#include "vr/neighbours.h"

// All zero until initial_state_at_start below runs fe_state_reset, still before main. Start-up
// code of other source files must not count on its contents.
front_end_state fe;

namespace {

u64 sdl_counter() { return SDL_GetPerformanceCounter(); }
u64 sdl_frequency() { return SDL_GetPerformanceFrequency(); }
u64 sdl_ticks_ms() { return SDL_GetTicks64(); }

struct initial_state {
  initial_state() { fe_state_reset(); }
} initial_state_at_start;

}  // namespace

// The local table starts uninitialised, so a member added to fe_services needs its line here or it
// holds a stray pointer.
fe_services fe_services_default() {
  fe_services s;
  s.online_session = vdl_online_session;
  s.online_startup_left = vdl_online_startup_left;
  s.online_startup_skipping = vdl_online_startup_skipping;
  s.online_set_startup_skip = vdl_online_set_startup_skip;
  s.online_restart_game = vdl_online_restart_game;
  s.online_leave = vdl_online_leave;
  s.online_set_volume = vdl_online_set_volume;
  s.online_get_view = vdl_online_get_view;
  s.audio_volume = vdl_audio_volume;
  s.gl_set_filter = vdl_gl_set_filter;
  s.haptic_pulse = xr_haptic_pulse;
  s.haptic_vibrate = xr_haptic_vibrate;
  s.haptic_stop = xr_haptic_stop;
  s.set_performance = xr_set_performance;
  s.counter = sdl_counter;
  s.frequency = sdl_frequency;
  s.ticks_ms = sdl_ticks_ms;
  return s;
}

fe_services fe_svc = fe_services_default();

void fe_state_reset() {
  // Clearing by bytes works only while front_end_state stays plain data. The options must be
  // loaded next, because the weapon hand and boot values are taken from them.
  std::memset(&fe, 0, sizeof fe);
  qoptions_load(nullptr, &fe.options);
  fe.options_saved = 1;
  fe.active_weapon_hand = fe.options.left_handed ? 0 : 1;
  // x, y, z, w = 0, 0, 0, 1 is no rotation; all zeros would be no valid rotation.
  fe.gun_rotation[3] = 1;
  fe.boot_player_side = fe.options.player_side;
  fe.boot_resolution = fe.options.resolution;
}

void fe_apply_volume() {
  // Paused and focused without an online session gives 0; the same pause within a session keeps
  // game_volume.
  const bool heard = (fe.focused || fe.desktop) && !fe.skipping && (!fe.paused || fe_svc.online_session());
  fe_svc.audio_volume(heard ? fe.options.game_volume : 0);
}

u8 fe_inputs_given() { return (vdl_env_set("VDL_REPLAY") || vdl_env_set("VDL_PRESS")) ? 1 : 0; }

void fe_inputs_neutral() {
  fe.pedal = fe.trigger = 0.0f;
  fe.fire_output_down = fe.shot_needs_release = fe.shot_pending = 0;
  if (!fe.replay_input) vdl_inputs = 0;
}
